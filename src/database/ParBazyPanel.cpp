/*
 * Shows and edits the maintenance settings of one database subkey, each kept as text in the
 * registry, with check boxes stored as "1" or "0". SetOkno sets the captions and which controls
 * are present, and should come before ParBazyOdczyt: only dlgBazaRejestr mode reads the database
 * folder, and only dlgBazaWlas mode reads and saves the daily copy. ParBazyOdczyt makes the subkey
 * current and fills the controls, and ParBazyZapisz writes them back one value at a time.
 * cbReplika_Click keeps the replica controls enabled in step with their boxes and reports the
 * state through ReplikaEnable.
 */
#include "ParBazyPanel.h"
#include "ui_ParBazyPanel.h"

#include "DzError.h"
#include "ModSysFolder.h"
#include "ModSysForm.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "VorClick.h"

#include <QDir>
#include <QToolButton>

namespace {

// Gives the same "1"/"0" form that ParBazyOdczyt compares against "1".
QString flaga(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

ParBazyPanel::ParBazyPanel(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::ParBazyPanel>())
{
    ui->setupUi(this);
    for (VorClick* box : {ui->txtKopiaFolder, ui->txtReplikaFolder})
        box->Button()->setText(QStringLiteral("Przeglądaj..."));
    // Both dates are only shown: ParBazyZapisz never writes them back.
    ControlEnable(ui->txtDefragData, false);
    ControlEnable(ui->txtKopiaData, false);

    // The two parent boxes are connected too, so that each confirmation box follows its own parent
    // as well as cbReplika.
    connect(ui->cbReplika, &QCheckBox::toggled, this, &ParBazyPanel::cbReplika_Click);
    connect(ui->cbRepAutoAktual, &QCheckBox::toggled, this, &ParBazyPanel::cbReplika_Click);
    connect(ui->cbRepAutoZapis, &QCheckBox::toggled, this, &ParBazyPanel::cbReplika_Click);
    // clicked, not toggled: the setChecked calls in ParBazyOdczyt do not fill in the folder, only
    // a user's click does.
    connect(ui->cbKopia, &QCheckBox::clicked, this, &ParBazyPanel::cbKopia_Click);
    connect(ui->txtKopiaFolder, &VorClick::ButtonClick, this, [this] { FolderWybierz(ui->txtKopiaFolder); });
    connect(ui->txtReplikaFolder, &VorClick::ButtonClick, this,
            [this] { FolderWybierz(ui->txtReplikaFolder); });

    // The panel starts in dlgBazaWlas mode; a dialog that needs the other mode calls SetOkno
    // again.
    SetOkno(Okno::BazaWlas);
    // Sets the starting enabled states. The ReplikaEnable it emits here has no receiver yet,
    // because nothing can connect before the constructor returns.
    cbReplika_Click();
}

ParBazyPanel::~ParBazyPanel() = default;

QWidget* ParBazyPanel::fraPlik() const
{
    return ui->fraPlik;
}

QGroupBox* ParBazyPanel::fraDefrag() const
{
    return ui->fraDefrag;
}

QGroupBox* ParBazyPanel::fraArchiw() const
{
    return ui->fraArchiw;
}

QGroupBox* ParBazyPanel::fraReplika() const
{
    return ui->fraReplika;
}

void ParBazyPanel::SetOkno(Okno okno)
{
    m_okno = okno;
    const bool wlas = okno == Okno::BazaWlas;
    ui->fraPlik->setVisible(!wlas);
    if (!wlas) {
        // Shown in the locked colours but enabled, so that the path can be selected.
        ControlEnable(ui->txtFolderBazy, false);
        ui->txtFolderBazy->setEnabled(true);
    }
    ui->cbKopiadzien->setVisible(wlas);
    ui->labKopiadzien->setVisible(wlas);
    // On dlgBazaWlas each part stands on a tab of its own; dlgBazaRejestr frames them.
    ui->fraDefrag->setTitle(wlas ? QString() : QStringLiteral("Defragmentacja"));
    ui->fraArchiw->setTitle(wlas ? QString() : QStringLiteral("Archiwizacja"));

    ui->cbDefrag->setText(wlas ? QStringLiteral("Defragmentuj bazę przy starcie programu co")
                               : QStringLiteral("Defragmentuj bazę co"));
    ui->cbKopia->setText(wlas ? QStringLiteral("Wykonuj kopię bazy przy starcie programu co")
                              : QStringLiteral("Wykonuj kopię bazy co"));
    ui->cbReplika->setText(wlas ? QStringLiteral("Zezwól na tworzenie replik na lokalnym dysku komputera")
                                : QStringLiteral("Twórz replikę bazy na dysku lokalnym komputera"));
    ui->labReplikaFolder->setText(wlas ? QStringLiteral("Twórz replikę w folderze")
                                       : QStringLiteral("Utwórz replikę w folderze"));
    ui->cbRepAutoOtworz->setText(
        wlas ? QStringLiteral("Automatycznie otwieraj replikę, gdy baza jest niedostępna")
             : QStringLiteral("Otwieraj replikę, gdy baza jest niedostępna"));
    ui->cbRepAutoAktual->setText(
        wlas ? QStringLiteral("Aktualizuj bazę danymi z repliki podczas startu programu ")
             : QStringLiteral(
                   "Automatycznie aktualizuj bazę danymi z repliki podczas uruchamiania programu "));
}

void ParBazyPanel::ParBazyOdczyt(const QString& nazwa)
{
    // The subkey becomes current before anything is read, so a later save goes to it even when the
    // reading fails.
    m_klucz = nazwa;
    const QString klucz = RegBaseKeyPath(nazwa);
    // A missing value reads as "", so a missing flag shows as unchecked and a missing number as an
    // empty field.
    auto czytaj = [&klucz](const char* wartosc) {
        return RegRead(klucz, QString::fromUtf8(wartosc), QString());
    };
    MousePointerBusy();
    try {
        // The folder field exists only in dlgBazaRejestr mode (fraPlik is hidden otherwise).
        if (m_okno == Okno::BazaRejestr)
            ui->txtFolderBazy->setText(czytaj("Folder"));
        ui->cbDefrag->setChecked(czytaj("Defragmentacja") == QLatin1String("1"));
        ui->cbDejragPot->setChecked(czytaj("Defragmentacja potwierdz") == QLatin1String("1"));
        ui->txtDefragDni->setText(czytaj("Defragmentacja co dni"));
        ui->txtDefragData->setText(czytaj("Defragmentacja data"));

        ui->cbKopia->setChecked(czytaj("Kopia") == QLatin1String("1"));
        ui->cbKopiaPot->setChecked(czytaj("Kopia potwierdz") == QLatin1String("1"));
        ui->txtKopiadni->setText(czytaj("Kopia co dni"));
        ui->txtKopiaData->setText(czytaj("Kopia data"));
        if (m_okno == Okno::BazaWlas)
            ui->cbKopiadzien->setChecked(czytaj("Kopia dzienna") == QLatin1String("1"));
        const QString kopiaFolder = czytaj("Kopia folder");
        // An empty stored copy folder shows FolderArchiwum instead.
        ui->txtKopiaFolder->SetText(kopiaFolder.isEmpty() ? FolderArchiwum : kopiaFolder);
        MousePointerDefault();

        ui->cbReplika->setChecked(czytaj("Replika") == QLatin1String("1"));
        ui->txtReplikaFolder->SetText(czytaj("Replika folder"));
        ui->cbRepAutoAktual->setChecked(czytaj("Replika aktualizacja") == QLatin1String("1"));
        ui->cbRepAutoAktualPot->setChecked(czytaj("Replika aktualizacja potwierdz") == QLatin1String("1"));
        ui->cbRepAutoZapis->setChecked(czytaj("Replika zapis") == QLatin1String("1"));
        ui->cbRepAutoZapisPot->setChecked(czytaj("Replika zapis potwierdz") == QLatin1String("1"));
        ui->cbRepAutoOtworz->setChecked(czytaj("Replika otworz") == QLatin1String("1"));
    } catch (...) {
        ErrIgnore("settings that cannot be read show as unset");
    }
    // Called explicitly because setChecked emits toggled only when the state changes; a box that
    // was already in its stored state would otherwise leave stale enabled states.
    cbReplika_Click();
    // Placed after the catch, so the busy pointer is reset even when the reading failed early.
    MousePointerDefault();
}

QString ParBazyPanel::KopiaFolder() const
{
    return ui->txtKopiaFolder->Text();
}

void ParBazyPanel::KopiaFolderZapisz()
{
    // Does nothing until a subkey has been read or set. Unlike ParBazyZapisz, a failing write
    // reaches the caller.
    if (!m_klucz.isEmpty())
        RegSave(RegBaseKeyPath(m_klucz), QStringLiteral("Kopia folder"), ui->txtKopiaFolder->Text());
}

void ParBazyPanel::ParBazyZapisz()
{
    // Before the first ParBazyOdczyt or KluczUstaw there is no subkey, so nothing is written.
    if (m_klucz.isEmpty())
        return;
    const QString klucz = RegBaseKeyPath(m_klucz);
    // Each write is wrapped on its own, so one failing value does not stop the values after it.
    auto zapisz = [&klucz](const char* wartosc, const QString& tekst) {
        IgnoreErrors("each setting is saved on its own",
                     [&] { RegSave(klucz, QString::fromUtf8(wartosc), tekst); });
    };
    zapisz("Defragmentacja", flaga(ui->cbDefrag));
    zapisz("Defragmentacja potwierdz", flaga(ui->cbDejragPot));
    zapisz("Defragmentacja co dni", ui->txtDefragDni->text());
    zapisz("Kopia", flaga(ui->cbKopia));
    zapisz("Kopia potwierdz", flaga(ui->cbKopiaPot));
    // The daily-copy box is visible only in dlgBazaWlas, so only that mode saves it.
    if (m_okno == Okno::BazaWlas)
        zapisz("Kopia dzienna", flaga(ui->cbKopiadzien));
    zapisz("Kopia co dni", ui->txtKopiadni->text());
    zapisz("Kopia folder", ui->txtKopiaFolder->Text());
    zapisz("Replika", flaga(ui->cbReplika));
    zapisz("Replika folder", ui->txtReplikaFolder->Text());
    zapisz("Replika aktualizacja", flaga(ui->cbRepAutoAktual));
    zapisz("Replika aktualizacja potwierdz", flaga(ui->cbRepAutoAktualPot));
    zapisz("Replika zapis", flaga(ui->cbRepAutoZapis));
    zapisz("Replika zapis potwierdz", flaga(ui->cbRepAutoZapisPot));
    zapisz("Replika otworz", flaga(ui->cbRepAutoOtworz));
}

// The replica controls follow cbReplika, and each confirmation box follows its own parent.
void ParBazyPanel::cbReplika_Click()
{
    // The same state is emitted at the end, so the dialog can enable its own replica command to
    // match.
    const bool on = ui->cbReplika->isChecked();
    ControlEnable(ui->txtReplikaFolder, on);
    for (QCheckBox* box : {ui->cbRepAutoAktual, ui->cbRepAutoOtworz, ui->cbRepAutoZapis})
        box->setEnabled(on);
    // A confirmation box can be ticked only while both the replica and its own parent box are on.
    ui->cbRepAutoAktualPot->setEnabled(on && ui->cbRepAutoAktual->isChecked());
    ui->cbRepAutoZapisPot->setEnabled(on && ui->cbRepAutoZapis->isChecked());
    emit ReplikaEnable(on);
}

void ParBazyPanel::cbKopia_Click()
{
    // This runs on every click, ticking or unticking. It fills an empty copy folder only in
    // dlgBazaRejestr mode; dlgBazaWlas already shows FolderArchiwum for an empty folder when
    // reading.
    if (m_okno == Okno::BazaRejestr && ui->txtKopiaFolder->Text().isEmpty())
        ui->txtKopiaFolder->SetText(FolderArchiwum);
}

void ParBazyPanel::FolderWybierz(VorClick* box)
{
    // The current directory is saved here and restored below, whether the dialog succeeds or
    // fails, so browsing cannot leave the program in another folder.
    const QString folder = QDir::currentPath();
    try {
        const QString wybrany =
            BrowseForFolder(window(), QStringLiteral("Wybierz folder"), 1, 17, box->Text());
        // An empty result (no folder chosen) leaves the field's text as it was.
        if (!wybrany.isEmpty())
            box->SetText(wybrany);
    } catch (...) {
        ErrIgnore("a folder dialog that fails leaves the folder as it was");
    }
    QDir::setCurrent(folder);
}
