/*
 * Loads the program settings into the dialog's controls and writes them back on save. The settings
 * come from the program key and from the running program's globals. The Foldery table drives all
 * six folder boxes the same way in the constructor, in Ladowanie and in Zapisz. The constructor
 * wires every change signal to Zmiana before Ladowanie fills the controls, so Ladowanie ends by
 * disabling Zastosuj again. Zapisz first checks the folders, then writes every setting in one
 * transaction, copies the values into the globals and applies them to the running program.
 */
#include "dlgParPakiet.h"
#include "ui_dlgParPakiet.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModPrgFun.h"
#include "ModPrgMain.h"
#include "ModSysBaza.h"
#include "ModSysFolder.h"
#include "ModSysForm.h"
#include "ModSysProgram.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "OleColor.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QToolButton>

namespace {

const QString TytulFolderu = QStringLiteral("Błąd zapisu folderu");

// The folder boxes in the order they are checked, each with its picker title and its message.
struct Folder
{
    // A pointer to a member of the generated form, read as ui.get()->*box, so one table can serve
    // every folder box.
    VorClick* Ui::dlgParPakiet::*box;
    // The running program's folder value: it fills the box on load, is overwritten after a
    // successful save, and its address keys the map passed to RegPakietKeyWrite.
    QString* stan;
    const char16_t* tytul;
    const char16_t* blad;
};
// The order matters: Zapisz reports only the first wrong folder in this order.
const Folder Foldery[] = {
    {&Ui::dlgParPakiet::txtFolderPakiet, &FolderPakiet, u"Wybierz folder", u"Błędny folder programu."},
    {&Ui::dlgParPakiet::txtFolderBaza, &FolderBaza, u"Wybierz folder baz danych", u"Błędny folder bazy."},
    {&Ui::dlgParPakiet::txtFolderArch, &FolderArchiwum, u"Wybierz folder", u"Błędny folder archiwum."},
    {&Ui::dlgParPakiet::txtFolderTemp, &FolderRoboczy, u"Wybierz folder roboczy", u"Błędny folder roboczy."},
    {&Ui::dlgParPakiet::txtFolderDokum, &FolderDokumenty, u"Wybierz folder dokumentów",
     u"Błędny folder dokumentów."},
    {&Ui::dlgParPakiet::txtFolderPomoc, &FolderPomoc, u"Wybierz folder plików pomocy",
     u"Błędny folder plików pomocy."},
};

// A check box setting: "1" ticked, "0" clear.
QString zaznaczenie(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// True when the trimmed text reads as a nonzero integer: " 1 " and "2" give true, while "0", ""
// and "abc" give false.
bool jeden(const QString& tekst)
{
    return tekst.trimmed().toInt() != 0;
}

// A selector's key as a setting: the empty text when nothing is chosen.
QString klucz(const VorCombo* combo)
{
    // An invalid or null value, such as a null entry chosen in cmbUzyt or cmbRozmiar, is saved as
    // empty text.
    const QVariant v = combo->Value();
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// A colour number as the setting holds it: signed 32-bit decimal ("1" is the window background).
QString kolorTekst(qint64 ole)
{
    // Keeps the low 32 bits and reads them as signed. Values below 2^31 stay unchanged, while
    // 2147483653 (0x80000005) becomes -2147483643.
    return QString::number(static_cast<qint32>(static_cast<quint32>(ole)));
}

// Clears the list first, so calling it again does not add duplicates; entries are added as value
// then caption, in the order given.
void lista(VorCombo* combo, const QList<std::pair<const char*, const char*>>& wpisy)
{
    combo->Clear();
    for (const auto& [wartosc, tekst] : wpisy)
        combo->AddEntry(QString::fromUtf8(wartosc), QString::fromUtf8(tekst));
}

} // namespace

// Exists and is a directory: a path naming a file fails.
bool dlgParPakiet::FolderSprawdz(const QString& folder)
{
    if (folder.isEmpty())
        return true;
    return QFileInfo(QDir::fromNativeSeparators(folder)).isDir();
}

dlgParPakiet::dlgParPakiet(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgParPakiet>())
{
    ui->setupUi(this);
    ui->txtPole->setPlainText(QStringLiteral("Nieaktywne pola służą do wyświetlania tekstu. Tekst w polu "
                                             "nieaktywnym nie może być edytowany.\n"));
    // The preview shows its whole text without scrolling.
    ui->txtPole->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->txtPole->setMaximumHeight(QWIDGETSIZE_MAX);
    // Four text lines plus 12 pixels of frame, so a 16-pixel line spacing gives 76 pixels.
    ui->txtPole->setFixedHeight(ui->txtPole->fontMetrics().lineSpacing() * 4 + 12);
    // Zero means the refresh is off: AutoRefreshUstaw stores 0 when the box is cleared, and
    // Ladowanie ticks the box only for values above zero.
    ui->txtAutoRefresh->setRange(0, 60);
    ui->cmbUzyt->SetCanBeNull(true);
    ui->cmbUzyt->SetNullString(QStringLiteral("(brak)"));
    ui->cmbRozmiar->SetCanBeNull(true);
    ui->cmbRozmiar->SetNullString(QStringLiteral("(rozmiar ekranu)"));
    DialogLookSet(this);

    for (const Folder& f : Foldery) {
        VorClick* box = ui.get()->*f.box;
        box->Button()->setText(QStringLiteral("Przeglądaj..."));
        const QString tytul = QString::fromUtf16(f.tytul);
        // The title is captured by value because the lambda outlives the loop variable.
        connect(box, &VorClick::ButtonClick, this, [this, box, tytul] { FolderWybierz(box, tytul); });
        connect(box, &VorClick::TextChanged, this, &dlgParPakiet::Zmiana);
    }
    for (QCheckBox* c : {ui->cbZapiszWyjscie, ui->cbInstancje, ui->cbPopraw, ui->cbNieZamykaj})
        connect(c, &QCheckBox::toggled, this, &dlgParPakiet::Zmiana);
    for (VorCombo* c :
         {ui->cmbUzyt, ui->cmbOkno, ui->cmbKarFontSize, ui->cmbSloFontSize, ui->cmbRozmiar, ui->cmbPoczta})
        connect(c, &VorCombo::ValueChanged, this, &dlgParPakiet::Zmiana);
    // The automatic refresh is saved by OK, but neither the box nor the minutes enable Zastosuj.
    connect(ui->cbAutoRefresh, &QCheckBox::toggled, this, &dlgParPakiet::AutoRefreshUstaw);
    // The preview is recoloured before Zmiana marks the dialog as changed.
    connect(ui->kolTlo, &VorColor::ValueChanged, this, [this] {
        KolorPodglad();
        Zmiana();
    });
    connect(ui->cmdOk, &QPushButton::clicked, this, &dlgParPakiet::OkClick);
    connect(ui->cmdZastosuj, &QPushButton::clicked, this, &dlgParPakiet::Zapisz);
    // Zamknij goes through reject and saves nothing.
    connect(ui->cmdZamknij, &QPushButton::clicked, this, &dlgParPakiet::reject);

    Ladowanie();
}

dlgParPakiet::~dlgParPakiet() = default;

void dlgParPakiet::Ladowanie()
{
    // Every step on its own: a failing one leaves its controls as designed.
    IgnoreErrors("an unreadable setting leaves its box clear", [this] {
        // A missing value reads as "0", which leaves the box clear.
        ui->cbZapiszWyjscie->setChecked(
            jeden(RegRead(ProgramKey, QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("0"))));
    });
    IgnoreErrors("an unreadable setting leaves its box clear", [this] {
        // A missing value reads as "1", which ticks the box.
        ui->cbInstancje->setChecked(
            jeden(RegRead(ProgramKey, QStringLiteral("Instancje"), QStringLiteral("1"))));
    });
    IgnoreErrors("the mail routes are a fixed list", [this] {
        lista(ui->cmbPoczta, {{"0", "Outlook Express"},
                              {"1", "Inny program pocztowy"},
                              {"2", "Outlook"},
                              {"3", "Outlook 2010"}});
        ui->cmbPoczta->SetValue(OptBezMapi);
    });
    IgnoreErrors("the refresh minutes are a number", [this] {
        // Text such as "abc" or "0" leaves the box clear, the minutes disabled and set to zero;
        // "15" ticks the box and shows 15.
        const int minuty = OptAutoRefresh.trimmed().toInt();
        ui->cbAutoRefresh->setChecked(minuty > 0);
        AutoRefreshUstaw(minuty > 0);
        if (minuty > 0)
            ui->txtAutoRefresh->SetValue(minuty);
    });
    IgnoreErrors("the window sizes are a fixed list", [this] {
        lista(ui->cmbRozmiar, {{"640x480", "640x480"}, {"800x600", "800x600"}, {"1024x768", "1024x768"}});
        ui->cmbRozmiar->SetValue(RozmiarMdi);
    });
    ui->cbPopraw->setChecked(jeden(OptPopraw2Click));
    ui->cbNieZamykaj->setChecked(jeden(OptNieZamykaj));
    IgnoreErrors("an unreadable colour keeps the picker's own", [this] {
        qint64 kolor = 0;
        // If the stored text does not parse, the default text is parsed instead; if that also
        // fails, kolor stays 0.
        if (!OleColorParse(RegRead(ProgramKey, QStringLiteral("Kolor tla"), KolorTlaDomyslny), kolor))
            OleColorParse(KolorTlaDomyslny, kolor);
        ui->kolTlo->SetValue(kolor);
    });
    KolorPodglad();
    IgnoreErrors("the font sizes are a fixed list", [this] {
        const QList<std::pair<const char*, const char*>> rozmiary = {
            {"8", "8 - standardowy"}, {"10", "10"}, {"12", "12"}, {"14", "14"}, {"15", "15"}, {"17", "17"}};
        lista(ui->cmbKarFontSize, rozmiary);
        lista(ui->cmbSloFontSize, rozmiary);
        ui->cmbKarFontSize->SetValue(FontKartoteka);
        ui->cmbSloFontSize->SetValue(FontSlownik);
    });
    // The folder boxes show the globals held in memory, not a fresh read of the program key.
    for (const Folder& f : Foldery)
        (ui.get()->*f.box)->SetText(*f.stan);
    IgnoreErrors("without an open database the user list stays empty", [this] {
        if (!BazaDatabase || !BazaDatabase.IsOpen())
            return;
        ui->cmbUzyt->SetDatabase(BazaDatabase);
        // Each user once, also an administrator with rights rows of several programs.
        ui->cmbUzyt->SetSql(
            BaseUzytkownicyProgramuSql(QStringLiteral("dboso.indoso, dboso.nazwisko & ' ' & dboso.imie")));
        ui->cmbUzyt->Refresh();
    });
    IgnoreErrors("an unreadable default user leaves none chosen", [this] {
        const QString uzytkownik = RegRead(ProgramKey, QStringLiteral("Uzytkownik"), QString());
        ui->cmbUzyt->SetValue(uzytkownik.isEmpty() ? QVariant() : QVariant(uzytkownik));
        // A user the open database does not list (or no database open) is kept, not cleared by a save.
        if (!uzytkownik.isEmpty() && klucz(ui->cmbUzyt) != uzytkownik) {
            ui->cmbUzyt->AddEntry(uzytkownik, uzytkownik);
            ui->cmbUzyt->SetValue(uzytkownik);
        }
    });
    IgnoreErrors("an unreadable start window leaves none chosen", [this] {
        StartOknoLista(*ui->cmbOkno);
        ui->cmbOkno->SetValue(RegRead(ProgramKey, QStringLiteral("Okno start"), QString()));
    });
    // Undoes the Zmiana calls fired while the controls were being filled.
    ui->cmdZastosuj->setEnabled(false);
    MousePointerDefault();
}

void dlgParPakiet::Zmiana()
{
    ui->cmdZastosuj->setEnabled(true);
}

void dlgParPakiet::AutoRefreshUstaw(bool on)
{
    ControlEnable(ui->txtAutoRefresh, on);
    // Clearing the box also zeroes the minutes, so Zapisz stores "0" for the automatic refresh.
    if (!on)
        ui->txtAutoRefresh->SetValue(0);
}

void dlgParPakiet::KolorPodglad()
{
    QPalette p = ui->txtPole->palette();
    p.setColor(QPalette::Base, ui->kolTlo->Color());
    ui->txtPole->setPalette(p);
}

void dlgParPakiet::FolderWybierz(VorClick* box, const QString& title)
{
    // The working directory is restored after the picker, whether the picker succeeded, was
    // cancelled or failed.
    const QString katalog = QDir::currentPath();
    IgnoreErrors("a failing folder picker leaves the box as it was", [&] {
        // A cancelled picker returns empty text, which leaves the box unchanged.
        const QString folder = BrowseForFolder(this, title, 1, 17, box->Text());
        if (!folder.isEmpty())
            box->SetText(folder);
    });
    QDir::setCurrent(katalog);
    // Enables Zastosuj even when the picker was cancelled.
    Zmiana();
}

bool dlgParPakiet::Zapisz()
{
    MousePointerBusy();
    // Every folder is checked before anything is written, so that a refused save changes nothing.
    for (const Folder& f : Foldery) {
        VorClick* box = ui.get()->*f.box;
        if (FolderSprawdz(box->Text()))
            continue;
        MousePointerDefault();
        Desktop().MsgBox(QString::fromUtf16(f.blad) +
                             QStringLiteral(" Wprowadź istniejący folder i spróbuj ponownie."),
                         Msg::OK | Msg::Exclamation, TytulFolderu);
        // The folder boxes are on the second tab.
        ui->tabPar->setCurrentIndex(1);
        box->setFocus();
        return false;
    }
    try {
        const QString kolor = kolorTekst(ui->kolTlo->Value());
        // The value is 0 when the automatic refresh is off, because AutoRefreshUstaw zeroes the
        // minutes.
        const QString minuty = QString::number(ui->txtAutoRefresh->Value());
        const std::pair<const char*, QString> opcje[] = {
            {"Kolor tla", kolor},
            {"Zapisz przy wyjsciu", zaznaczenie(ui->cbZapiszWyjscie)},
            {"Instancje", zaznaczenie(ui->cbInstancje)},
            {"Bez MAPI", klucz(ui->cmbPoczta)},
            {"Popraw2Click", zaznaczenie(ui->cbPopraw)},
            {"Nie zamykaj", zaznaczenie(ui->cbNieZamykaj)},
            {"Auto Refresh", minuty},
            {"Rozmiar czcionki kartoteki", klucz(ui->cmbKarFontSize)},
            {"Rozmiar czcionki slownika", klucz(ui->cmbSloFontSize)},
            {"Uzytkownik", klucz(ui->cmbUzyt)},
            {"Okno start", klucz(ui->cmbOkno)},
            {"Rozmiar MDI", klucz(ui->cmbRozmiar)},
        };
        QHash<const QString*, QString> foldery;
        for (const Folder& f : Foldery)
            foldery.insert(f.stan, (ui.get()->*f.box)->Text());
        // Every setting or none; the running program takes the new values only once they are stored.
        SettingsStore::instance().transaction([&] {
            for (const auto& [nazwa, wartosc] : opcje)
                RegSave(ProgramKey, QString::fromLatin1(nazwa), wartosc);
            RegPakietKeyWrite(foldery);
        });

        // The globals are updated only after the transaction succeeds.
        KolorTla = kolor;
        for (const Folder& f : Foldery)
            *f.stan = foldery.value(f.stan);
        OptPopraw2Click = zaznaczenie(ui->cbPopraw);
        OptNieZamykaj = zaznaczenie(ui->cbNieZamykaj);
        OptBezMapi = klucz(ui->cmbPoczta);
        OptAutoRefresh = minuty;
        FontKartoteka = klucz(ui->cmbKarFontSize);
        FontSlownik = klucz(ui->cmbSloFontSize);
        RozmiarMdi = klucz(ui->cmbRozmiar);

        // HelpFileUstaw takes no arguments, so it runs after the folders have been copied into the
        // globals.
        HelpFileUstaw();
        TimerSet(ui->txtAutoRefresh->Value());
        ui->cmdZastosuj->setEnabled(false);
        WindowSize(RozmiarMdi);
        MousePointerDefault();
        // Open list windows pick up the new font sizes.
        GridRefreshAll();
    } catch (...) {
        MousePointerDefault();
        ErrorShow(windowTitle() + QStringLiteral(":Zapisz"));
        return false;
    }
    return true;
}

void dlgParPakiet::OkClick()
{
    // The dialog closes only on a successful save; a refused or failed save keeps it open for
    // correction.
    if (Zapisz())
        accept();
}

void ParPakietPokaz(QWidget* parent)
{
    // The busy pointer covers construction, where Ladowanie reads the settings and may query the
    // database, and Ladowanie itself resets it.
    MousePointerBusy();
    dlgParPakiet dialog(parent);
    MousePointerDefault();
    dialog.exec();
}
