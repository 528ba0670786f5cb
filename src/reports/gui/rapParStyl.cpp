/*
 * Edits a working copy of the report style: the frame, the logo, the lines and the font setting of
 * each report element. Each control writes its own field of the copy and calls Zmiana, which marks
 * the copy as a user's style and redraws the sample page. Pokaz and ElementPokaz work the other
 * way, from the copy into the controls, under the m_wczytywanie guard so that loading is not taken
 * as an edit. The standard box swaps the copy between the standard style and the user's saved one.
 * OK saves the copy and puts it in force.
 */
#include "rapParStyl.h"
#include "ui_rapParStyl.h"

#include "DialogLook.h"
#include "ModSysBaza.h"
#include "ModSysFile.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "RapStylWzor.h"
#include "RapUstaw.h"

#include <QPainter>

namespace {

// A style colour picker left at its default gives the system colour of window frames.
constexpr qint32 KolorRamekOkna = qint32(0x80000006);

// Picker value 1 is the picker's default and becomes KolorRamekOkna in the record. doPickera turns
// it back, so a record holding KolorRamekOkna shows the picker's default. Any other colour passes
// both ways unchanged.
qint32 zPickera(qint64 v)
{
    return v == 1 ? KolorRamekOkna : qint32(v);
}

qint64 doPickera(qint32 v)
{
    return v == KolorRamekOkna ? 1 : v;
}

void wypelnijStyle(VorCombo* c)
{
    c->AddEntry(0, QStringLiteral("(brak)"));
    c->AddEntry(1, QStringLiteral("Ciągła"));
    c->AddEntry(3, QStringLiteral("Przerywana"));
    c->AddEntry(4, QStringLiteral("Punktowa"));
}

// The sample logo when the database holds none, so that its place, frame and shadow show.
QImage logoProbne()
{
    QImage obraz(140, 86, QImage::Format_RGB32);
    obraz.fill(QColor(220, 220, 220));
    QPainter p(&obraz);
    p.setPen(Qt::darkGray);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
    p.drawText(obraz.rect(), Qt::AlignCenter, QStringLiteral("Logo"));
    return obraz;
}

} // namespace

rapParStyl::rapParStyl(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::rapParStyl>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("rapParStyl"));
    ui->picStrona->hide();
    DialogLookSet(this);

    wypelnijStyle(ui->cmbObraStylLini);
    wypelnijStyle(ui->cmbLinieStyl);
    const QStringList grubosci = {QStringLiteral("Włos"),    QStringLiteral("0.5 pkt"),
                                  QStringLiteral("1.0 pkt"), QStringLiteral("1.5 pkt"),
                                  QStringLiteral("2 pkt"),   QStringLiteral("2.5 pkt"),
                                  QStringLiteral("3.0 pkt"), QStringLiteral("3.5 pkt")};
    // Thickness codes are the index times ten: "Włos" is 0 and "1.5 pkt" is 30.
    for (int i = 0; i < grubosci.size(); ++i)
        ui->cmbObraBrubLini->AddEntry(i * 10, grubosci[i]);
    // The empty place code stands for no logo.
    ui->cmbLogoMiejsce->AddEntry(QStringLiteral(""), QStringLiteral("(brak)"));
    ui->cmbLogoMiejsce->AddEntry(QStringLiteral("Lewy"), QStringLiteral("W lewym rogu"));
    ui->cmbLogoMiejsce->AddEntry(QStringLiteral("Prawy"), QStringLiteral("W prawym rogu"));
    for (const RapStylElement& e : RapStylElementy())
        ui->listElementy->AddEntry(e.klucz, e.opis);

    // Each style control writes its own field of the copy.
    auto pole = [this](auto* kontrolka, auto sygnal, auto zapis) {
        connect(kontrolka, sygnal, this, [this, zapis] {
            if (m_wczytywanie)
                return;
            zapis();
            Zmiana();
        });
    };
    pole(ui->cmbObraStylLini, &VorCombo::ValueChanged,
         [this] { m_styl.RapRamStyl = qint16(ui->cmbObraStylLini->Value().toInt()); });
    pole(ui->cmbObraBrubLini, &VorCombo::ValueChanged,
         [this] { m_styl.RapRamGrub = qint16(ui->cmbObraBrubLini->Value().toInt()); });
    pole(ui->colObraKolLini, &VorColor::ValueChanged,
         [this] { m_styl.RapRamKolLini = zPickera(ui->colObraKolLini->Value()); });
    pole(ui->colObraKolTla, &VorColor::ValueChanged,
         [this] { m_styl.RapRamKolTla = zPickera(ui->colObraKolTla->Value()); });
    pole(ui->cbObraCien, &QCheckBox::toggled, [this] { m_styl.RapRamCien = ui->cbObraCien->isChecked(); });
    pole(ui->cmbLogoMiejsce, &VorCombo::ValueChanged,
         [this] { m_styl.RapLogoMiejsce = ui->cmbLogoMiejsce->Value().toString(); });
    pole(ui->cbLogoRamka, &QCheckBox::toggled,
         [this] { m_styl.RapLogoRamka = ui->cbLogoRamka->isChecked(); });
    pole(ui->colLogoKolRamki, &VorColor::ValueChanged,
         [this] { m_styl.RapLogoKolRamki = zPickera(ui->colLogoKolRamki->Value()); });
    pole(ui->cbLogoCien, &QCheckBox::toggled, [this] { m_styl.RapLogoCien = ui->cbLogoCien->isChecked(); });
    pole(ui->cmbLinieStyl, &VorCombo::ValueChanged,
         [this] { m_styl.RapLinieStyl = qint16(ui->cmbLinieStyl->Value().toInt()); });
    pole(ui->colLinie, &VorColor::ValueChanged,
         [this] { m_styl.RapLinieKolor = zPickera(ui->colLinie->Value()); });

    for (QToolButton* b : {ui->cbWlasBold, ui->cbWlasItalic, ui->cbWlasUnder})
        connect(b, &QToolButton::toggled, this, &rapParStyl::FontZmiana);
    connect(ui->colWlasKolor, &VorColor::ValueChanged, this, &rapParStyl::FontZmiana);
    connect(ui->listElementy, &VorList::SelectionChanged, this, &rapParStyl::ElementPokaz);
    connect(ui->cbStandard, &QCheckBox::clicked, this, &rapParStyl::StandardKlik);
    connect(ui->cmdZapisz, &QPushButton::clicked, this, &rapParStyl::OkClick);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &rapParStyl::reject);
    connect(ui->cmdPodglad, &QPushButton::clicked, this, &rapParStyl::PodgladKlik);

    // The copy of the style as the database holds it; the style in force stays as it is.
    MousePointerBusy();
    // The copy starts from the style in force. With a database open, it is overwritten by what the
    // database stores, and the logo is read as raw bytes and decoded.
    m_styl = RapStyl;
    if (!BazaDatabase.isNothing()) {
        RepStyleRead(m_styl, BazaDatabase);
        QByteArray bajty;
        if (LogoReadBytes(BazaDatabase, bajty))
            m_logo = QImage::fromData(bajty);
    }
    // No database, no logo bytes, or bytes that do not decode all leave a null image, and the
    // drawn sample takes its place.
    if (m_logo.isNull())
        m_logo = logoProbne();
    // A record that is not a user's style is shown as the standard one, with the standard values
    // filled in.
    if (!m_styl.uzytkownika()) {
        m_styl.RapStandard = QStringLiteral("1");
        RapStylStandardowy(m_styl);
    }
    // Saving needs an open database that can be written and a user whom UprCheck does not
    // restrict. Without these, Zapisz never becomes enabled.
    m_mozeZapisac = !BazaDatabase.isNothing() && !BazaDatabase.ReadOnly() && !UprCheck(QString(), 0);
    ui->listElementy->SetValue(RapStylElementy().first().klucz);
    Pokaz();
    ui->cmdZapisz->setEnabled(false);
    MousePointerDefault();
}

rapParStyl::~rapParStyl() = default;

// The record into the controls, without change handling.
void rapParStyl::Pokaz()
{
    m_wczytywanie = true;
    ui->cmbObraStylLini->SetValue(int(m_styl.RapRamStyl));
    ui->cmbObraBrubLini->SetValue(int(m_styl.RapRamGrub));
    ui->colObraKolLini->SetValue(doPickera(m_styl.RapRamKolLini));
    ui->colObraKolTla->SetValue(doPickera(m_styl.RapRamKolTla));
    // The flags are stored as numbers; only the value 1 checks a box.
    ui->cbObraCien->setChecked(m_styl.RapRamCien == 1);
    ui->cmbLogoMiejsce->SetValue(m_styl.RapLogoMiejsce);
    ui->cbLogoRamka->setChecked(m_styl.RapLogoRamka == 1);
    ui->colLogoKolRamki->SetValue(doPickera(m_styl.RapLogoKolRamki));
    ui->cbLogoCien->setChecked(m_styl.RapLogoCien == 1);
    ui->cmbLinieStyl->SetValue(int(m_styl.RapLinieStyl));
    ui->colLinie->SetValue(doPickera(m_styl.RapLinieKolor));
    ui->cbStandard->setChecked(!m_styl.uzytkownika());
    m_wczytywanie = false;
    // Called after the guard is dropped, because ElementPokaz raises the guard on its own and then
    // redraws the sample.
    ElementPokaz();
}

QString* rapParStyl::Element()
{
    const QString klucz = ui->listElementy->SelectedKey().toString();
    for (const RapStylElement& e : RapStylElementy())
        if (e.klucz == klucz)
            return &(m_styl.*e.pole);
    return nullptr;
}

// The selected element's font setting into the font controls; an empty setting shows no flags and the
// layout's colour, and stays empty until a font control is changed.
void rapParStyl::ElementPokaz()
{
    const QString* ustawienie = Element();
    const RapFontSpec f = RapFontSpecCzytaj(ustawienie ? *ustawienie : QString());
    m_wczytywanie = true;
    ui->cbWlasBold->setChecked(f.bold);
    ui->cbWlasItalic->setChecked(f.italic);
    ui->cbWlasUnder->setChecked(f.underline);
    ui->colWlasKolor->SetValue(f.kolor);
    ui->txtWlasWidok->setText(ui->listElementy->SelectedText());
    QFont font = ui->txtWlasWidok->font();
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    ui->txtWlasWidok->setFont(font);
    QPalette paleta = ui->txtWlasWidok->palette();
    // Colour 1 is the picker's default and is shown in the dialog's own text colour; any other
    // value is shown as the picker's colour.
    paleta.setColor(QPalette::Text,
                    f.kolor == 1 ? palette().color(QPalette::WindowText) : ui->colWlasKolor->Color());
    ui->txtWlasWidok->setPalette(paleta);
    m_wczytywanie = false;
    ProbkaOdswiez();
}

void rapParStyl::FontZmiana()
{
    if (m_wczytywanie)
        return;
    // The four font controls are written as one setting text. Without a selected element nothing
    // is stored, but the sample still redraws and the change is still marked.
    if (QString* ustawienie = Element())
        *ustawienie = RapFontSpecTekst(ui->cbWlasBold->isChecked(), ui->cbWlasItalic->isChecked(),
                                       ui->cbWlasUnder->isChecked(), ui->colWlasKolor->Value());
    // ElementPokaz re-reads the text just written, so the sample label shows the setting exactly
    // as stored.
    ElementPokaz();
    Zmiana();
}

// After a change of the user's style: the standard style is left and the sample drawn again.
void rapParStyl::Zmiana()
{
    m_styl.RapStandard = QStringLiteral("0");
    m_wczytywanie = true;
    ui->cbStandard->setChecked(false);
    m_wczytywanie = false;
    // Zapisz follows m_mozeZapisac, so a user who cannot save can still try styles on the sample.
    ui->cmdZapisz->setEnabled(m_mozeZapisac);
    ProbkaOdswiez();
}

void rapParStyl::StandardKlik(bool zaznaczony)
{
    MousePointerBusy();
    if (zaznaczony) {
        m_styl.RapStandard = QStringLiteral("1");
        RapStylStandardowy(m_styl);
    } else {
        // Back to the user's style as it was saved last.
        if (!BazaDatabase.isNothing())
            RepStyleRead(m_styl, BazaDatabase);
        m_styl.RapStandard = QStringLiteral("0");
    }
    Pokaz();
    // Either direction counts as a change to save.
    ui->cmdZapisz->setEnabled(m_mozeZapisac);
    MousePointerDefault();
}

void rapParStyl::OkClick()
{
    if (!m_mozeZapisac)
        return;
    m_styl.RapStandard = ui->cbStandard->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    MousePointerBusy();
    const bool zapisany = RepStyleSave(m_styl, BazaDatabase);
    MousePointerDefault();
    // A failed save keeps the window open and leaves the style in force untouched.
    if (!zapisany)
        return;
    // Only at this point does the edited copy replace the global style.
    RapStyl = m_styl;
    ui->cmdZapisz->setEnabled(false);
    accept();
}

void rapParStyl::PodgladKlik()
{
    // The sample is drawn only while visible, so showing the preview draws the copy as it stands.
    // adjustSize then grows or shrinks the window around it.
    const bool pokaz = ui->picStrona->isHidden();
    ui->picStrona->setVisible(pokaz);
    ui->cmdPodglad->setText(pokaz ? QStringLiteral("<< Podgląd") : QStringLiteral("Podgląd >>"));
    ProbkaOdswiez();
    adjustSize();
}

void rapParStyl::ProbkaOdswiez()
{
    if (ui->picStrona->isVisible())
        ui->picStrona->Pokaz(RapStylWzor(m_styl, m_logo));
}
