/*
 * Runs the split dialog. Odczyt fills the boxes from the kvkar row and records the quantity before
 * the split in m_przed. Each change of the part's quantity recomputes what the item keeps and
 * whether OK may be pressed. OK passes the key, the part's quantity and the new numbers to the
 * free function PodzielZapisz, and the dialog closes only on a write or on no change. IloscZmiana
 * measures against m_przed, so Odczyt has to run before the part is edited.
 */
#include "frmPodziel.h"
#include "ui_frmPodziel.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "ModSysBaza.h"
#include "ModSysRst.h"
#include "ModSysUprawnienia.h"
#include "PrzedmiotKopia.h"
#include "desktop/IDesktop.h"

namespace {

// Captions of labStan: the first while the quantity is unchanged, the second once a part is taken
// from it.
const QString Stan = QStringLiteral("Stan");
const QString StanPo = QStringLiteral("Stan po podziale");

QString tekst(const jet::Recordset& rs, const char* pole)
{
    return RstToText(rs.Fields(QLatin1String(pole))).toString();
}

} // namespace

frmPodziel::frmPodziel(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmPodziel>())
{
    ui->setupUi(this);
    DialogLookSet(this);
    // With auto-default off, Cancel does not become the default button when it has focus, so Enter
    // does not cancel.
    ui->cmdAnuluj->setAutoDefault(false);
    connect(ui->txtIlosc2, &VorNumber::Changed, this, &frmPodziel::IloscZmiana);
    connect(ui->cmdZapisz, &QPushButton::clicked, this, &frmPodziel::ZapiszClick);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &frmPodziel::reject);
    // A failure to load the unit list is logged and passed over, so the dialog still opens.
    IgnoreErrors("the unit list stays empty when it cannot be read; it only shows the unit", [this] {
        ui->cmbIndjed->SetDatabase(BazaDatabase);
        ui->cmbIndjed->Refresh();
    });
}

frmPodziel::~frmPodziel() = default;

VorNumber* frmPodziel::txtIlosc() const
{
    return ui->txtIlosc;
}
VorNumber* frmPodziel::txtIlosc2() const
{
    return ui->txtIlosc2;
}
QLineEdit* frmPodziel::txtNumkvi2() const
{
    return ui->txtNumkvi2;
}
QLineEdit* frmPodziel::txtNumser2() const
{
    return ui->txtNumser2;
}
QLabel* frmPodziel::labStan() const
{
    return ui->labStan;
}
QPushButton* frmPodziel::cmdZapisz() const
{
    return ui->cmdZapisz;
}

void frmPodziel::Odczyt(qint32 par_numkvi)
{
    try {
        jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM kvkar WHERE indkvi = ?"),
                                                       {par_numkvi}, jet::dbOpenSnapshot);
        if (!rs.Eof()) {
            ui->txtIndkvi->setText(tekst(rs, "Indkvi"));
            ui->txtNazwa->setText(tekst(rs, "nazwa"));
            ui->txtIlosc->SetValue(rs.Fields(QStringLiteral("Ilosc")).Value().toVariant());
            ui->cmbIndjed->SetValue(rs.Fields(QStringLiteral("Indjed")).Value().toVariant());
            ui->txtNumkvi->setText(tekst(rs, "numkvi"));
            // The new item's register and serial boxes start as copies of the item's own, ready to
            // be edited.
            ui->txtNumkvi2->setText(tekst(rs, "numkvi"));
            ui->txtNumser->setText(tekst(rs, "numser"));
            ui->txtNumser2->setText(tekst(rs, "numser"));
            // Rounded the same way IloscZmiana rounds, so comparing against it finds no split
            // until the part box changes.
            m_przed = IloscZaokraglij(ui->txtIlosc->Value().toDouble());
        }
        rs.Close();
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":Odczyt"));
    }
}

void frmPodziel::IloscZmiana()
{
    const QVariant v = ui->txtIlosc2->Value();
    // An empty part box counts as 0. Example: with 10 before, a part of 3 leaves 7 and enables OK;
    // a part of 10 leaves 0 and keeps OK off; a part of 0 leaves 10 and the plain caption.
    const double czesc = v.isValid() ? IloscZaokraglij(v.toDouble()) : 0;
    const double zostaje = IloscZaokraglij(m_przed - czesc);
    ui->txtIlosc->SetValue(zostaje);
    const bool podzial = zostaje != m_przed;
    ui->labStan->setText(podzial ? StanPo : Stan);
    ui->cmdZapisz->setEnabled(podzial && czesc > 0 && zostaje > 0);
}

void frmPodziel::ZapiszClick()
{
    if (PodzielZapisz())
        accept();
}

bool frmPodziel::PodzielZapisz()
{
    bool ok = false;
    const qint32 klucz = ui->txtIndkvi->text().toInt(&ok);
    if (!ok)
        return true; // no item was shown: nothing to write
    try {
        qint32 nowy = 0;
        const SprzetWynik w = ::PodzielZapisz(klucz, ui->txtIlosc2->Value().toDouble(),
                                              ui->txtNumkvi2->text(), ui->txtNumser2->text(), &nowy);
        // The new key is kept only after a real write, so Nowy stays 0 for every other outcome.
        if (w == SprzetWynik::Zapisany)
            m_nowy = nowy;
        // The item is not the user's own, so a message is shown and the dialog stays open, because
        // this result is neither a write nor no change.
        if (w == SprzetWynik::NieWlasny)
            Desktop().MsgBox(UprWlasneTekst, Msg::Exclamation | Msg::OK);
        // The item gone: nothing written, the opener's tree is rebuilt all the same.
        return w == SprzetWynik::Zapisany || w == SprzetWynik::BezZmian;
    } catch (...) {
        // Any exception is shown and the dialog stays open.
        ErrorShow(windowTitle() + QStringLiteral(":PodzielZapisz"));
        return false;
    }
}
