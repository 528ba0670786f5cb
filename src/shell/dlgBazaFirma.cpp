/*
 * Edits the single company row of table dbfir and the envelope signature parameter in a five-tab
 * dialog. The constructor builds the controls, most of them one-line boxes made from the Pola
 * table and reached by column name through m_pola. It then loads rights, selectors, the row
 * (FirmaOdczyt) and the signature while m_wczytywanie keeps Zmiana silent, so Zastosuj starts
 * disabled. From then on an enabled Zastosuj marks unsaved changes. Zapisz writes the row and the
 * signature in one transaction, and closing asks about unsaved changes. m_logo records whether the
 * logo was replaced or removed; otherwise the stored logo column is not written.
 */
#include "dlgBazaFirma.h"

#include "AppInfo.h"
#include "BazaTransakcja.h"
#include "DialogLook.h"
#include "DzError.h"
#include "EnterDomyslny.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysRst.h"
#include "ModSysUprawnienia.h"
#include "Twips.h"
#include "VorCombo.h"
#include "VorDate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString Tytul = QStringLiteral("Dane firmy");
// Parameter key under which BaseParRead and BaseParSave keep the signature text.
const QString KluczSygnatury = QStringLiteral("SYGOPLATY");

// One text box: its dbfir column, the tab index 0–4 it goes to, its maximum length, and its label,
// where & marks the mnemonic.
struct Pole
{
    const char* kolumna;
    int zakladka;
    int dlugosc;
    const char* etykieta;
};

// The one-line text boxes in the order of the row; the name, dates and selectors are built apart.
const Pole Pola[] = {
    {"Skrot", 0, 60, "Nazwa &skrócona"},
    {"NIP", 0, 13, "NIP"},
    {"NIPU", 0, 13, "NIP unijny"},
    {"Regon", 0, 20, "Regon"},
    {"PESEL", 0, 11, "PESEL"},
    {"DokNumer", 0, 20, "Seria i numer"},
    {"Kraj", 1, 20, "K&raj"},
    {"Wojewodztwo", 1, 40, "Województwo"},
    {"Powiat", 1, 40, "Powiat"},
    {"Gmina", 1, 40, "Gmina"},
    {"Ulica", 1, 40, "Ulica"},
    {"Nrdomu", 1, 10, "Nr domu"},
    {"Nrlokalu", 1, 10, "Nr lokalu"},
    {"Kod", 1, 10, "Kod pocztowy"},
    {"Miejscowosc", 1, 40, "Miejscowość"},
    {"Poczta", 1, 40, "Poczta"},
    {"Telefon", 2, 150, "&Telefon"},
    {"Faks", 2, 50, "Faks"},
    {"Www", 2, 255, "Strona internetowa firmy (www...)"},
    {"Email", 2, 255, "Adres poczty elektronicznej firmy"},
    {"Naglowek1", 3, 255, "Linia &1 (Nazwa firmy)"},
    {"Naglowek2", 3, 255, "Linia &2 (Adres siedziby)"},
    {"Naglowek3", 3, 255, "Linia &3 (Telefon, faks, inne)"},
};

// Keeps a several-line box within its length.
void limit(QPlainTextEdit* box, int length)
{
    // Cuts typed or pasted text over the limit. setPlainText fires textChanged once more, but the
    // text then fits, so the second round does nothing.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, length] {
        const QString text = box->toPlainText();
        if (text.size() > length)
            box->setPlainText(text.left(length));
    });
}

// "*.bmp", "*.png"...: the picture formats this machine reads.
QStringList wzoryGrafiki()
{
    QStringList wzory;
    // Each reader format name becomes a pattern, for example "png" gives "*.png".
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        wzory << QStringLiteral("*.") + QString::fromLatin1(format);
    return wzory;
}

} // namespace

QString dlgBazaFirma::FiltrGrafiki()
{
    const QStringList wzory = wzoryGrafiki();
    // Produces the description|patterns pairs the desktop's FileOpen receives. For formats bmp and
    // png the result is "Pliki grafiki (*.bmp;*.png)|*.bmp;*.png|Wszystkie pliki (*.*)|*.*".
    return QStringLiteral("Pliki grafiki (%1)|%2|Wszystkie pliki (*.*)|*.*")
        .arg(wzory.join(u';'), wzory.join(u';'));
}

dlgBazaFirma::dlgBazaFirma(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgBazaFirma"));
    setWindowTitle(Tytul);
    setMinimumSize(TwipsToSize(6450, 4980));

    m_tabDane = new QTabWidget(this);
    m_tabDane->setObjectName(QStringLiteral("tabDane"));
    // The captions show whole: the dialog is as wide as its tabs need.
    m_tabDane->setElideMode(Qt::ElideNone);
    m_tabDane->setUsesScrollButtons(false);
    // formy[i] is the form of tab i, and Pole::zakladka indexes into it.
    QFormLayout* formy[5];
    const char* zakladki[] = {"Dane &identyfikacyjne", "A&dres", "&Kontakt", "&Nagłówek, logo", "&Inne"};
    for (int i = 0; i < 5; ++i) {
        auto* strona = new QWidget(m_tabDane);
        formy[i] = new QFormLayout(strona);
        m_tabDane->addTab(strona, QString::fromUtf8(zakladki[i]));
    }

    m_obFirma = new QRadioButton(QStringLiteral("Płatnik nie będący osobą &fizyczną"));
    m_obFirma->setObjectName(QStringLiteral("obFirma"));
    m_obOsoba = new QRadioButton(QStringLiteral("&Osoba fizyczna"));
    m_obOsoba->setObjectName(QStringLiteral("obOsoba"));
    // Firma is the default. FirmaOdczyt switches to Osoba when the stored row says so.
    m_obFirma->setChecked(true);
    auto* opcje = new QHBoxLayout;
    opcje->addWidget(m_obFirma);
    opcje->addWidget(m_obOsoba);
    formy[0]->addRow(opcje);
    m_txtNazwa = new QPlainTextEdit;
    m_txtNazwa->setObjectName(QStringLiteral("txtNazwa"));
    m_txtNazwa->setTabChangesFocus(true);
    m_txtNazwa->setFixedHeight(TwipsToPixelsY(600));
    limit(m_txtNazwa, 255);
    EnterDomyslny(m_txtNazwa);
    m_labNazwa = new QLabel(QStringLiteral("&Pełna nazwa firmy"));
    m_labNazwa->setObjectName(QStringLiteral("labNazwa"));
    m_labNazwa->setBuddy(m_txtNazwa);
    formy[0]->addRow(m_labNazwa, m_txtNazwa);

    for (const Pole& p : Pola) {
        auto* box = new QLineEdit;
        const QString kolumna = QString::fromLatin1(p.kolumna);
        box->setObjectName(QStringLiteral("txt") + kolumna);
        box->setMaxLength(p.dlugosc);
        // m_pola is the only route from a column name to its box; loading, saving and OsobaUstaw
        // all go through it.
        m_pola.insert(kolumna, box);
        connect(box, &QLineEdit::textChanged, this, &dlgBazaFirma::Zmiana);
        // The birth date and document type controls are created inside this loop, just above the
        // PESEL and DokNumer rows. They exist only while Pola keeps both columns, and the
        // connections below and OsobaUstaw rely on them.
        if (kolumna == QLatin1String("PESEL")) {
            m_txtDataur = new VorDate;
            m_txtDataur->setObjectName(QStringLiteral("txtDataur"));
            formy[0]->addRow(QStringLiteral("Data urodzenia"), m_txtDataur);
        }
        if (kolumna == QLatin1String("DokNumer")) {
            m_cmbDokRodzaj = new VorCombo;
            m_cmbDokRodzaj->setObjectName(QStringLiteral("cmbDokRodzaj"));
            formy[0]->addRow(QStringLiteral("Rodzaj dokumentu"), m_cmbDokRodzaj);
        }
        formy[p.zakladka]->addRow(QString::fromUtf8(p.etykieta), box);
    }
    m_cmbIndusk = new VorCombo;
    m_cmbIndusk->setObjectName(QStringLiteral("cmbIndusk"));
    // Added after the loop, so the tax office selector is the last row of the address tab.
    formy[1]->addRow(QStringLiteral("Urząd skarbowy"), m_cmbIndusk);
    connect(m_txtDataur, &VorDate::Changed, this, &dlgBazaFirma::Zmiana);
    connect(m_cmbDokRodzaj, &VorCombo::ValueChanged, this, &dlgBazaFirma::Zmiana);
    connect(m_cmbIndusk, &VorCombo::ValueChanged, this, &dlgBazaFirma::Zmiana);
    connect(m_txtNazwa, &QPlainTextEdit::textChanged, this, &dlgBazaFirma::Zmiana);
    // clicked fires only on a user's click, not on setChecked during loading. The labels are
    // updated first, then the change is marked.
    for (QRadioButton* ob : {m_obFirma, m_obOsoba})
        connect(ob, &QRadioButton::clicked, this, [this] {
            OsobaUstaw();
            Zmiana();
        });

    m_picLogo = new QLabel;
    m_picLogo->setObjectName(QStringLiteral("picLogo"));
    m_picLogo->setFrameShape(QFrame::Box);
    // The picture is stretched to the fixed 2400×1200-twip frame, which is why the hint asks for a
    // 2:1 logo.
    m_picLogo->setScaledContents(true);
    m_picLogo->setFixedSize(TwipsToSize(2400, 1200));
    m_cmdLogo = new QPushButton(QStringLiteral("&Wczytaj..."));
    m_cmdLogo->setObjectName(QStringLiteral("cmdLogo"));
    m_cmdLogoUsun = new QPushButton(QStringLiteral("&Usuń"));
    m_cmdLogoUsun->setObjectName(QStringLiteral("cmdLogoUsun"));
    connect(m_cmdLogo, &QPushButton::clicked, this, &dlgBazaFirma::WczytajLogo);
    connect(m_cmdLogoUsun, &QPushButton::clicked, this, &dlgBazaFirma::UsunLogo);
    auto* logo = new QGridLayout;
    logo->addWidget(m_picLogo, 0, 0, 2, 1);
    logo->addWidget(m_cmdLogo, 0, 1);
    logo->addWidget(m_cmdLogoUsun, 1, 1);
    formy[3]->addRow(logo);
    // The hint names the formats this machine reads, as the file filter does.
    auto* labLogo = new QLabel(QStringLiteral("Logo firmy. Pliki: %1. Dla zachowania kształtu logo powinno "
                                              "być w formacie 2:1 (Szer.:Wys.).")
                                   .arg(wzoryGrafiki().join(QStringLiteral(", "))));
    labLogo->setObjectName(QStringLiteral("labLogo"));
    labLogo->setWordWrap(true);
    formy[3]->addRow(labLogo);

    m_txtSygnatura = new QPlainTextEdit;
    m_txtSygnatura->setObjectName(QStringLiteral("txtSygnatura"));
    m_txtSygnatura->setTabChangesFocus(true);
    limit(m_txtSygnatura, 255);
    EnterDomyslny(m_txtSygnatura);
    connect(m_txtSygnatura, &QPlainTextEdit::textChanged, this, &dlgBazaFirma::Zmiana);
    auto* labSygnatura = new QLabel(QStringLiteral("&Sygnatura opłaty za przesyłkę - nadruk na kopercie"));
    labSygnatura->setBuddy(m_txtSygnatura);
    formy[4]->addRow(labSygnatura);
    formy[4]->addRow(m_txtSygnatura);
    formy[4]->addRow(new QLabel(QStringLiteral("Nowa linia: Ctrl + Enter")));

    m_cmdZapisz = new QPushButton(QStringLiteral("OK"));
    m_cmdZapisz->setObjectName(QStringLiteral("cmdZapisz"));
    m_cmdZapisz->setDefault(true);
    m_cmdZamknij = new QPushButton(QStringLiteral("Anuluj"));
    m_cmdZamknij->setObjectName(QStringLiteral("cmdZamknij"));
    m_cmdZastosuj = new QPushButton(QStringLiteral("&Zastosuj"));
    m_cmdZastosuj->setObjectName(QStringLiteral("cmdZastosuj"));
    // OK closes only after a successful save. Zastosuj saves and keeps the dialog open.
    connect(m_cmdZapisz, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            accept();
    });
    connect(m_cmdZastosuj, &QPushButton::clicked, this, [this] { Zapisz(); });
    // Anuluj goes through the overridden reject, which asks about unsaved changes first.
    connect(m_cmdZamknij, &QPushButton::clicked, this, &dlgBazaFirma::reject);
    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(m_cmdZapisz);
    przyciski->addWidget(m_cmdZamknij);
    przyciski->addWidget(m_cmdZastosuj);
    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(m_tabDane);
    uklad->addLayout(przyciski);

    // Load: rights, selectors, the row and the signature.
    m_wczytywanie = true;
    // A true answer means the user may only view, as Zapisz also reads it. The logo buttons and OK
    // are then disabled.
    m_tylkoOdczyt = UprCheck(QString(), 0);
    for (QWidget* w : {static_cast<QWidget*>(m_cmdLogo), static_cast<QWidget*>(m_cmdLogoUsun),
                       static_cast<QWidget*>(m_cmdZapisz)})
        w->setEnabled(!m_tylkoOdczyt);
    IgnoreErrors("an unreadable tax office list leaves the selector empty", [this] {
        m_cmbIndusk->SetCanBeNull(true);
        m_cmbIndusk->SetNullString(QStringLiteral("(brak)"));
        // The tax office list comes from swusk sorted by name, with a null entry shown as
        // "(brak)".
        m_cmbIndusk->SetSql(QStringLiteral("SELECT indusk, nazwa FROM swusk ORDER BY nazwa"));
        m_cmbIndusk->SetSlownik(QStringLiteral("SWUSK"));
        m_cmbIndusk->SetDatabase(BazaDatabase);
        m_cmbIndusk->Refresh();
    });
    // The empty key gives the "(brak)" entry, which FirmaOdczyt selects for a null DokRodzaj.
    m_cmbDokRodzaj->AddEntry(QString(), QStringLiteral("(brak)"));
    m_cmbDokRodzaj->AddEntry(QStringLiteral("Dowód"), QStringLiteral("Dowód osobisty"));
    m_cmbDokRodzaj->AddEntry(QStringLiteral("Paszport"), QStringLiteral("Paszport"));
    FirmaOdczyt();
    IgnoreErrors("a signature that cannot be read leaves the box empty", [this] {
        m_txtSygnatura->setPlainText(BaseParRead(BazaDatabase, KluczSygnatury, QString()));
    });
    m_wczytywanie = false;
    // Zastosuj must start disabled, because its enabled state is the unsaved-changes flag that
    // zamknijPytaj reads.
    m_cmdZastosuj->setEnabled(false);
    // A user who may only view (or a register open read-only) sees the data as it is stored: nothing in
    // the dialog can be changed.
    if (m_tylkoOdczyt) {
        // findChildren covers every box, including all those made from Pola.
        for (QLineEdit* e : findChildren<QLineEdit*>())
            e->setReadOnly(true);
        for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>())
            e->setReadOnly(true);
        for (QWidget* w : {static_cast<QWidget*>(m_obOsoba), static_cast<QWidget*>(m_obFirma),
                           static_cast<QWidget*>(m_txtDataur), static_cast<QWidget*>(m_cmbDokRodzaj),
                           static_cast<QWidget*>(m_cmbIndusk)})
            w->setEnabled(false);
    }
    DialogLookSet(this);
}

void dlgBazaFirma::FirmaOdczyt()
{
    jet::Recordset rs;
    IgnoreErrors("a missing table or column leaves the controls empty", [&] {
        // Only the first row is read. A snapshot is enough because nothing is written here.
        rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM dbfir"), QList<jet::Value>{},
                                        jet::dbOpenSnapshot);
        // An empty table leaves the defaults (Firma, empty boxes), and Zapisz will then add the
        // row.
        if (rs.Eof())
            return;
        // Each column is read in its own IgnoreErrors, so one missing column leaves only its own
        // control empty.
        auto pole = [&](const char* kolumna, auto&& ustaw) {
            IgnoreErrors("a missing column leaves its control empty",
                         [&] { ustaw(rs.Fields(QString::fromLatin1(kolumna))); });
        };
        pole("OsobaFizyczna", [&](const jet::Field& f) { m_obOsoba->setChecked(f.Value().toBool()); });
        pole("nazwa", [&](const jet::Field& f) { m_txtNazwa->setPlainText(RstToText(f).toString()); });
        for (const Pole& p : Pola)
            pole(p.kolumna, [&](const jet::Field& f) {
                m_pola.value(QString::fromLatin1(p.kolumna))->setText(RstToText(f).toString());
            });
        pole("Dataur", [&](const jet::Field& f) { m_txtDataur->SetValue(f.Value().toVariant()); });
        pole("DokRodzaj", [&](const jet::Field& f) {
            const jet::Value v = f.Value();
            // A null document type becomes "" so that the "(brak)" entry is selected.
            m_cmbDokRodzaj->SetValue(v.isNothing() ? QVariant(QString()) : v.toVariant());
        });
        pole("Indusk", [&](const jet::Field& f) { m_cmbIndusk->SetValue(f.Value().toVariant()); });
        pole("Logo", [&](const jet::Field& f) {
            const jet::Value v = f.Value();
            // A null logo becomes empty bytes, which pokazLogo shows as a cleared frame.
            pokazLogo(v.isNothing() ? QByteArray() : v.toVariant().toByteArray());
        });
    });
    // The snapshot is closed even when reading stopped on an error.
    IgnoreErrors("closing a read-only snapshot", [&] {
        if (rs)
            rs.Close();
    });
    // Runs after loading, so the labels and enabled states follow the stored OsobaFizyczna.
    OsobaUstaw();
}

void dlgBazaFirma::OsobaUstaw()
{
    const bool osoba = !m_obFirma->isChecked();
    m_labNazwa->setText(osoba ? QStringLiteral("Nazwisko, pierwsze imię")
                              : QStringLiteral("Pełna nazwa firmy"));
    m_tabDane->setTabText(1, osoba ? QStringLiteral("Adres zamieszkania") : QStringLiteral("Adres siedziby"));
    // A longer caption widens the dialog as far as its tabs need.
    if (layout()) {
        // The minimum width only ever grows here. Switching back to the shorter caption never
        // narrows the dialog.
        const int potrzeba = layout()->totalMinimumSize().width();
        if (minimumWidth() < potrzeba)
            setMinimumWidth(potrzeba);
    }
    // The birth date, document type, document number and PESEL apply only to a natural person and
    // are switched through ControlEnable.
    for (QWidget* w : {static_cast<QWidget*>(m_txtDataur), static_cast<QWidget*>(m_cmbDokRodzaj),
                       static_cast<QWidget*>(m_pola.value(QStringLiteral("DokNumer"))),
                       static_cast<QWidget*>(m_pola.value(QStringLiteral("PESEL")))})
        ControlEnable(w, osoba);
}

void dlgBazaFirma::Zmiana()
{
    // Edits made while loading, or by a user who may only view, never mark changes.
    if (!m_wczytywanie && !m_tylkoOdczyt)
        m_cmdZastosuj->setEnabled(true);
}

void dlgBazaFirma::pokazLogo(const QByteArray& bytes)
{
    QImage image;
    // loadFromData detects the format from the bytes. Bytes that cannot be decoded leave a null
    // image, and the frame is cleared.
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    if (image.isNull())
        m_picLogo->clear();
    else
        m_picLogo->setPixmap(QPixmap::fromImage(image));
}

void dlgBazaFirma::WczytajLogo()
{
    if (m_tylkoOdczyt)
        return;
    FileDialogOptions o;
    o.title = QStringLiteral("Wskaż plik logo ") + AppTitle();
    o.initDir = QCoreApplication::applicationDirPath();
    o.filter = FiltrGrafiki();
    const QString plik = Desktop().FileOpen(o);
    // An empty path means the user cancelled.
    if (plik.isEmpty())
        return;
    QFile file(plik);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QImage image;
    // Either the file could not be read or its contents are not a picture this machine decodes.
    if (bytes.isEmpty() || !image.loadFromData(bytes)) {
        // The previous logo stays, in the preview and in what a save stores.
        Desktop().MsgBox(QStringLiteral("Błąd wczytywania grafiki."), Msg::OK | Msg::Exclamation);
        return;
    }
    m_picLogo->setPixmap(QPixmap::fromImage(image));
    m_logo = Logo::Nowe;
    // The file's bytes are kept as read, not re-encoded, and are what Zapisz stores.
    m_logoBajty = bytes;
    m_cmdZastosuj->setEnabled(true);
}

void dlgBazaFirma::UsunLogo()
{
    if (m_tylkoOdczyt)
        return;
    m_picLogo->clear();
    // Usuniete makes Zapisz write null to the Logo column.
    m_logo = Logo::Usuniete;
    m_logoBajty.clear();
    m_cmdZastosuj->setEnabled(true);
}

bool dlgBazaFirma::Zapisz()
{
    // Rights are checked again at save time. A user who has become view-only is switched to
    // read-only, loses Zastosuj, and gets false, so OK does not close.
    if (UprCheck(QString(), 0)) {
        m_tylkoOdczyt = true;
        m_cmdZastosuj->setEnabled(false);
        return false;
    }
    // The wait cursor is restored on both the success path and the exception path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    jet::Recordset rs;
    bool zapisane = false;
    try {
        // The row and the signature together or neither: a signature that cannot be stored (reported by
        // BaseParSave) leaves the row as it was and the dialog open with its edits.
        zapisane = BazaTransakcja([&] {
            // A dynaset allows editing. An empty table gets the row by AddNew; otherwise the first
            // row is edited.
            rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM dbfir"), jet::dbOpenDynaset);
            if (rs.Eof())
                rs.AddNew();
            else
                rs.Edit();
            rs.Fields(QStringLiteral("OsobaFizyczna")) = m_obOsoba->isChecked();
            // EmptyToNull stores empty texts as null rather than as "".
            rs.Fields(QStringLiteral("nazwa")) = EmptyToNull(m_txtNazwa->toPlainText());
            for (const Pole& p : Pola) {
                const QString kolumna = QString::fromLatin1(p.kolumna);
                rs.Fields(kolumna) = EmptyToNull(m_pola.value(kolumna)->text());
            }
            rs.Fields(QStringLiteral("Dataur")) = jet::Value::fromVariant(m_txtDataur->Value());
            rs.Fields(QStringLiteral("DokRodzaj")) = jet::Value::fromVariant(m_cmbDokRodzaj->Value());
            rs.Fields(QStringLiteral("Indusk")) = EmptyToNull(m_cmbIndusk->Value());
            // The Logo column is written only after a replace or a remove, so an untouched logo
            // keeps its stored bytes.
            if (m_logo == Logo::Nowe)
                rs.Fields(QStringLiteral("Logo")) = jet::Value(m_logoBajty);
            else if (m_logo == Logo::Usuniete)
                rs.Fields(QStringLiteral("Logo")) = jet::Value::null();
            rs.Update();
            rs.Close();
            return BaseParSave(BazaDatabase, KluczSygnatury, m_txtSygnatura->toPlainText());
        });
    } catch (...) {
        // On an exception the error is shown under the dialog's title plus ":Zapisz". The
        // recordset, if still open, is then closed, and the dialog stays open.
        QApplication::restoreOverrideCursor();
        ErrorShow(windowTitle() + QStringLiteral(":Zapisz"));
        IgnoreErrors("the failure was reported; closing the recordset after it may fail too", [&] {
            if (rs)
                rs.Close();
        });
        return false;
    }
    QApplication::restoreOverrideCursor();
    // Only a successful save clears the unsaved-changes flag.
    if (zapisane)
        m_cmdZastosuj->setEnabled(false);
    return zapisane;
}

bool dlgBazaFirma::zamknijPytaj()
{
    // With no unsaved changes the dialog closes at once.
    if (!m_cmdZastosuj->isEnabled())
        return true;
    // Tak closes only if the save succeeds, Nie discards the edits, and Anuluj or any other answer
    // keeps the dialog open.
    switch (Desktop().MsgBox(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"),
                             Msg::YesNoCancel | Msg::Question)) {
    case MsgAnswer::Yes:
        return Zapisz();
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

// QDialog routes Escape and the title bar's close button through reject, so every way of closing
// asks here.
void dlgBazaFirma::reject()
{
    if (zamknijPytaj())
        QDialog::reject();
}

void BazaFirmaPokaz(QWidget* parent)
{
    // The wait cursor covers the constructor's database reads and is restored before the modal
    // loop starts.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    dlgBazaFirma dialog(parent);
    QApplication::restoreOverrideCursor();
    dialog.exec();
}
