/*
 * Shows and changes the properties of the database chosen in the IBazaSelektor: its name and path,
 * the file size and the free space on its volume, the program rows of table dbprg, read-only
 * access, the password and the maintenance actions (compacting, archive copy, rename). The
 * constructor fills every field once and then sets m_zaladowany. OK saves the ParBazyPanel
 * settings and then calls TrybDostepuZmien, which may reconnect. Actions that reconnect ask to
 * close the other windows when there are any, disconnect, do their work and reopen through polacz.
 * polacz uses the function set by PolaczenieSet, or BaseConnect when none is set. The selector's
 * BazaInfo entry, found by wpis, supplies the password and read-only flag for each reconnect and
 * is updated when they change; when no connection is left, bezBazy closes all forms.
 */
#include "dlgBazaWlas.h"
#include "ui_dlgBazaWlas.h"

#include "DialogLook.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IBazaSelektor.h"
#include "IDesktop.h"
#include "ModSysBaza.h"
#include "ModSysBazyLista.h"
#include "ModSysForm.h"
#include "ModSysKonserwacja.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "ParBazyPanel.h"
#include "VorNumber.h"
#include "WindowRegistry.h"
#include "dlgBazaHaslo.h"
#include "jet/dao/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QStorageInfo>
#include <QTimer>

namespace {

// A function-local static, built on first use and empty until PolaczenieSet fills it, so polacz
// falls back to BaseConnect.
dlgBazaWlas::Polaczenie& polaczenie()
{
    static dlgBazaWlas::Polaczenie p;
    return p;
}

// Maps the selector's current index to its BazaLista entry. It returns nullptr for -1 (nothing
// chosen) or any index outside the list; callers read a null entry as no password and writable
// access.
BazaInfo* wpis(IBazaSelektor& cmbBaza)
{
    const int i = cmbBaza.ListIndex();
    return i >= 0 && i < BazaLista.size() ? &BazaLista[i] : nullptr;
}

const QString TytulHasla = QStringLiteral("Zapisanie nowego hasła");

} // namespace

// Returns the function that was set before, so a caller can put it back; an empty function makes
// the dialog use BaseConnect again.
dlgBazaWlas::Polaczenie dlgBazaWlas::PolaczenieSet(Polaczenie polacz)
{
    Polaczenie poprzednie = std::move(polaczenie());
    polaczenie() = std::move(polacz);
    return poprzednie;
}

dlgBazaWlas::dlgBazaWlas(IBazaSelektor& cmbBaza, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgBazaWlas>()), m_cmbBaza(cmbBaza)
{
    ui->setupUi(this);
    // The panel itself stays hidden; only its frames are moved onto the tabs below, and its
    // settings are read and saved through it.
    m_panel = new ParBazyPanel(this);
    m_panel->hide();
    m_panel->SetOkno(ParBazyPanel::Okno::BazaWlas);
    // The panel's parts stand on the tabs, above each tab's button.
    ui->layKopia->insertWidget(0, m_panel->fraArchiw());
    ui->layDefrag->insertWidget(0, m_panel->fraDefrag());
    ui->layReplika->insertWidget(0, m_panel->fraReplika());
    // The stretch is added after the frame and the tab's own widgets, so they stay at the top of
    // the tab.
    for (QVBoxLayout* l : {ui->layKopia, ui->layDefrag, ui->layReplika})
        l->addStretch();
    ui->labHasloJest->hide();

    connect(ui->cmbOk, &QPushButton::clicked, this, &dlgBazaWlas::cmbOk_Click);
    connect(ui->cbAnuluj, &QPushButton::clicked, this, &dlgBazaWlas::cbAnuluj_Click);
    connect(ui->cmbDefrag, &QPushButton::clicked, this, &dlgBazaWlas::cmbDefrag_Click);
    connect(ui->cmdKopiuj, &QPushButton::clicked, this, &dlgBazaWlas::cmdKopiuj_Click);
    connect(ui->cmdZmienNazwe, &QPushButton::clicked, this, &dlgBazaWlas::cmdZmienNazwe_Click);
    connect(ui->cmdReplika, &QPushButton::clicked, this, &dlgBazaWlas::cmdReplika_Click);
    connect(ui->cmdHaslo, &QPushButton::clicked, this, &dlgBazaWlas::HasloZmiana);
    // The wanted mode follows only user clicks: clicked is not emitted by setChecked, which is why
    // loading sets m_tylkoOdczyt itself.
    connect(ui->cbTylkoOdczyt, &QCheckBox::clicked, this, [this](bool on) { m_tylkoOdczyt = on; });
    // The replica button's enabled state is driven by the panel.
    connect(m_panel, &ParBazyPanel::ReplikaEnable, ui->cmdReplika, &QWidget::setEnabled);

    // Loading.
    setWindowTitle(QStringLiteral("Właściwości: ") + m_cmbBaza.Text());
    if (const BazaInfo* b = wpis(m_cmbBaza); b && b->TylkoOdczyt) {
        ui->cbTylkoOdczyt->setChecked(true);
        m_tylkoOdczyt = true;
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->txtRozBazy), static_cast<QWidget*>(ui->txtRozWolne),
                       static_cast<QWidget*>(ui->txtNazwaBazy), static_cast<QWidget*>(ui->txtSciezkaBazy)})
        ControlEnable(w, false);
    // Runs after the size fields are locked, so it fills read-only fields.
    RozmiarOdczyt();
    // Locked but enabled, so that its text can be selected.
    ui->txtNazwaBazy->setEnabled(true);
    ui->txtNazwaBazy->setText(m_cmbBaza.Text());
    ui->txtSciezkaBazy->setText(m_cmbBaza.Value());
    OdczytProgramy();
    HasloWidok();
    // The panel reads the maintenance settings kept under the database's name.
    m_panel->ParBazyOdczyt(m_cmbBaza.Text());
    ui->tabBazaWlas->setTabVisible(ui->tabBazaWlas->indexOf(ui->tabReplika), false);
    DialogLookSet(this);
    MousePointerDefault();
    // Set last, so TrybDostepuZmien does nothing while the dialog is still being built.
    m_zaladowany = true;
}

dlgBazaWlas::~dlgBazaWlas() = default;

// The volume is looked up from the folder holding the path, so the file itself need not exist. A
// relative path is resolved against the current directory.
qint64 dlgBazaWlas::WolneMiejsce(const QString& sciezka)
{
    const QStorageInfo wolumin(QFileInfo(sciezka).absolutePath());
    return wolumin.isValid() ? wolumin.bytesAvailable() : -1;
}

// Both sizes are shown in megabytes: for example, 5 242 880 bytes / 1024 / 1024 gives 5. A missing
// file leaves the size field unchanged, while free space is still shown whenever the volume
// resolves.
void dlgBazaWlas::RozmiarOdczyt()
{
    const QString sciezka = m_cmbBaza.Value();
    const QFileInfo plik(sciezka);
    if (plik.isFile())
        ui->txtRozBazy->SetValue(double(plik.size()) / 1024.0 / 1024.0);
    const qint64 wolne = WolneMiejsce(sciezka);
    if (wolne >= 0)
        ui->txtRozWolne->SetValue(double(wolne) / 1024.0 / 1024.0);
}

// Each dbprg row becomes "Nazwa w. VerMajor.VerMinor"; for example, name P with versions 2 and 5
// shows "P w. 2.5". Any exception is reported through ErrorShow, and the rows added so far stay in
// the list.
void dlgBazaWlas::OdczytProgramy()
{
    try {
        jet::Recordset rs =
            BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM dbprg"), jet::dbOpenSnapshot);
        while (!rs.Eof()) {
            ui->lstProgramy->addItem(
                rs.Fields(QStringLiteral("Nazwa")).Value().toString() + QStringLiteral(" w. ") +
                rs.Fields(QStringLiteral("VerMajor")).Value().toString() + QLatin1Char('.') +
                rs.Fields(QStringLiteral("VerMinor")).Value().toString());
            rs.MoveNext();
        }
        rs.Close();
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":OdczytProgramy"));
    }
}

// With no entry, the dialog shows the no-password state and offers to set one.
void dlgBazaWlas::HasloWidok()
{
    const BazaInfo* b = wpis(m_cmbBaza);
    const bool jest = b && !b->Haslo.isEmpty();
    ui->labHasloBrak->setVisible(!jest);
    ui->labHasloJest->setVisible(jest);
    ui->cmdHaslo->setText(jest ? QStringLiteral("Usuń hasło...") : QStringLiteral("Wprowadź hasło..."));
}

// The password and read-only flag are read from the entry at call time, so a caller that wants to
// reconnect in another mode changes the entry first. The result is the connect function's result.
bool dlgBazaWlas::polacz(bool wylacznie)
{
    const BazaInfo* b = wpis(m_cmbBaza);
    const QString haslo = b ? b->Haslo : QString();
    const bool tylkoOdczyt = b && b->TylkoOdczyt;
    if (polaczenie())
        return polaczenie()(m_cmbBaza.Value(), haslo, tylkoOdczyt, wylacznie);
    return BaseConnect(m_cmbBaza.Value(), haslo, tylkoOdczyt, wylacznie);
}

// Counts registered forms other than this dialog and other than those of kind "mdi". A result of 0
// means nothing else has to be closed before a reconnect.
int dlgBazaWlas::innychOkien() const
{
    int n = 0;
    for (QWidget* w : WindowRegistry::Forms())
        if (w != this && WindowRegistry::FormKind(w) != QLatin1String("mdi"))
            ++n;
    return n;
}

// Windows besides the main window and this dialog are closed on the user's consent; a window that
// refuses to close (its own question answered Anuluj) stops the operation.
bool dlgBazaWlas::oknaZamknij(const QString& pytanie)
{
    // With nothing else open, there is no need to ask the user.
    if (innychOkien() == 0)
        return true;
    if (Desktop().MsgBox(pytanie, Msg::YesNo | Msg::Question | Msg::Default2, QStringLiteral("Komunikat")) !=
        MsgAnswer::Yes)
        return false;
    FormCloseAll(this);
    return innychOkien() == 0;
}

// A failed reopen leaves the main window alone: the windows, this dialog too, close once the click
// handler has returned.
void dlgBazaWlas::poBledzieOtwarcia(const QString& komunikat)
{
    Desktop().MsgBox(komunikat, Msg::OK | Msg::Critical, QStringLiteral("Błąd otwarcia bazy"));
    bezBazy();
}

// With no database open (BaseConnect has reported why) the dialog has nothing left to work on.
void dlgBazaWlas::bezBazy()
{
    // The call is posted to the application object rather than to this dialog, so it still runs
    // after this dialog has been destroyed, and it runs only after the current handler returns.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { FormCloseAll(); });
}

bool dlgBazaWlas::TrybDostepuZmien()
{
    // Before loading has finished, nothing is switched and the dialog may close.
    if (!m_zaladowany)
        return true;
    BazaInfo* b = wpis(m_cmbBaza);
    // When there is no entry or the mode is unchanged, there is nothing to reopen.
    if (!b || m_tylkoOdczyt == b->TylkoOdczyt) {
        MousePointerDefault();
        return true;
    }
    if (innychOkien() > 0) {
        if (Desktop().MsgBox(
                QStringLiteral("Zmiana dostępu do bazy wymaga zamknięcia bazy i ponownego jej otwarcia. "
                               "Wszystkie otwarte okna programu zostaną zamknięte. Kontynuować?"),
                Msg::YesNo | Msg::Question | Msg::Default2, QStringLiteral("Zmiana trybu dostępu do bazy")) != MsgAnswer::Yes)
            return false;
        FormCloseAll(this);
    }
    MousePointerBusy();
    bool wynik = true;
    const QString wartosc = ui->cbTylkoOdczyt->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // The stored value is written while the database is writable; a failed switch puts back the value
    // that was there before.
    QString poprzednia;
    bool zapisana = false;
    // The parameter can only be written while the database is open for writing. When switching
    // from writable to read-only, "1" is stored now, and the old value (default "0") is kept for a
    // rollback.
    if (!b->TylkoOdczyt) {
        IgnoreErrors("the switch goes on without the stored value", [&] {
            poprzednia = BaseParRead(BazaDatabase, QStringLiteral("BaseReadOnly"), QStringLiteral("0"));
            zapisana = BaseParSave(BazaDatabase, QStringLiteral("BaseReadOnly"), wartosc);
        });
    }
    BaseDisconnect();
    // The entry's flag is flipped before polacz, because polacz reads the mode from the entry.
    b->TylkoOdczyt = !b->TylkoOdczyt;
    // If the new mode fails, the flag is flipped back and the old mode is reopened. The false
    // result keeps the dialog open. For example, with a failed switch to read-only, the database
    // reopens writable and the saved "0" is written back.
    if (!polacz()) {
        b->TylkoOdczyt = !b->TylkoOdczyt;
        polacz();
        wynik = false;
        if (zapisana && BazaPolaczona && !b->TylkoOdczyt)
            IgnoreErrors("BaseParSave reports its own errors",
                         [&] { BaseParSave(BazaDatabase, QStringLiteral("BaseReadOnly"), poprzednia); });
    } else if (!b->TylkoOdczyt) {
        IgnoreErrors("BaseParSave reports its own errors",
                     [&] { BaseParSave(BazaDatabase, QStringLiteral("BaseReadOnly"), wartosc); });
    }
    // After any reconnect the user is set again; if no connection is left, all forms are closed.
    if (BazaPolaczona)
        IgnoreErrors("BaseSetUser reports its own errors", [&] { BaseSetUser(BazaDatabase, b->Uzytkownik); });
    else
        bezBazy();
    MousePointerDefault();
    return wynik;
}

void dlgBazaWlas::HasloZmiana()
{
    BazaInfo* b = wpis(m_cmbBaza);
    if (!b)
        return;
    QString nowe;
    try {
        // Without a password, the dialog asks for a new one. With one, it asks to confirm removal,
        // and nowe stays empty, which removes it.
        if (b->Haslo.isEmpty()) {
            MousePointerBusy();
            dlgBazaHaslo dlg(this);
            dlg.NoweHaslo(true);
            MousePointerDefault();
            dlg.exec();
            // Zapisz is false when the password dialog was left without saving; nothing has been
            // changed at that point.
            if (!dlg.Zapisz())
                return;
            nowe = dlg.txtHaslo()->text();
        } else if (Desktop().MsgBox(
                       QStringLiteral("Zabezpieczenie bazy hasłem zostanie usunięte. Usunąć hasło bazy "
                                      "danych?"),
                       Msg::YesNo | Msg::Question | Msg::Default2, TytulHasla) != MsgAnswer::Yes) {
            return;
        }
        if (innychOkien() > 0) {
            if (Desktop().MsgBox(
                    QStringLiteral("Zmiana hasła wymaga zamknięcia bazy i ponownego jej otwarcia w trybie "
                                   "wyłączności. Wszystkie otwarte okna programu zostaną zamknięte. "
                                   "Kontynuować?"),
                    Msg::YesNo | Msg::Question | Msg::Default2, TytulHasla) != MsgAnswer::Yes)
                return;
            FormCloseAll(this);
        }
    } catch (...) {
        MousePointerDefault();
        ErrorShow(windowTitle() + QStringLiteral(":HasloZmiana"));
        return;
    }

    MousePointerBusy();
    // The password the database is open with now; the entry's may differ only after a failed change.
    const QString stare = BazaPolaczona ? BazaHaslo : b->Haslo;
    BaseDisconnect();
    const QString sciezka = m_cmbBaza.Value();
    // NewPassword needs an exclusive, writable connection opened with the current password. If
    // that open fails, the entry and its password are left as they were.
    const bool wylacznie =
        polaczenie() ? polaczenie()(sciezka, stare, false, true) : BaseConnect(sciezka, stare, false, true);
    if (wylacznie) {
        try {
            BazaDatabase.NewPassword(stare, nowe);
            // The entry takes the new password only after NewPassword has succeeded, so the
            // reconnect below uses the new password on success and the old one on failure.
            b->Haslo = nowe;
        } catch (...) {
            ErrorShow(windowTitle() + QStringLiteral(":HasloZmiana"));
        }
        BaseDisconnect();
    }
    // Reopens in the normal, non-exclusive mode with the entry's password; if that fails, the
    // forms are closed.
    if (!polacz())
        bezBazy();
    HasloWidok();
    MousePointerDefault();
}

void dlgBazaWlas::konserwacja(bool defrag)
{
    if (!oknaZamknij(defrag ? QStringLiteral("Przed wykonaniem defragmentacji bazy wymagane jest zamknięcie "
                                             "wszystkich okien programu. Zamknąć okna i kontynuować?")
                            : QStringLiteral("Przed wykonaniem archiwizacji bazy wymagane jest zamknięcie "
                                             "wszystkich okien programu. Zamknąć okna i kontynuować?")))
        return;
    // The password is taken from the entry before the connection is closed. The operation then
    // runs with this program's connection closed.
    const BazaInfo* b = wpis(m_cmbBaza);
    const QString haslo = b ? b->Haslo : QString();
    BaseDisconnect();
    MousePointerBusy();
    if (defrag)
        BaseDefrag(m_cmbBaza.Value(), haslo, true);
    else
        BaseArchiw(m_cmbBaza.Value(), haslo, true);
    MousePointerDefault();
    // Whatever the operation's outcome, the database is reopened; if that fails, the user is told
    // to restart and all forms are closed.
    if (!polacz())
        poBledzieOtwarcia(defrag ? QStringLiteral("Ponowne otwarcie bazy po defragmentacji nie powiodło się. "
                                                  "Zamknij i uruchom program ponownie.")
                                 : QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom "
                                                  "program ponownie."));
}

void dlgBazaWlas::cmbDefrag_Click()
{
    konserwacja(true);
}

void dlgBazaWlas::cmdKopiuj_Click()
{
    // The copy goes to the folder this tab shows: a folder typed here is saved first, when the user agrees.
    const QString folder = m_panel->KopiaFolder().trimmed();
    if (folder.isEmpty()) {
        Desktop().MsgBox(QStringLiteral("Wpisz lub wybierz folder kopiowania w polu „Kopiuj bazę do folderu” na tej "
                                        "zakładce."),
                         Msg::OK | Msg::Exclamation, QStringLiteral("Kopia bazy"));
        return;
    }
    // A typed folder differing from the one stored for this database path is saved only with
    // consent. If the save throws, no copy is made.
    if (folder != KopiaFolder(m_cmbBaza.Value())) {
        if (Desktop().MsgBox(QStringLiteral("Folder kopiowania ") + QDir::toNativeSeparators(folder) +
                                 QStringLiteral(" nie jest jeszcze zapisany. Zapisać go i wykonać kopię bazy do "
                                                "tego folderu?"),
                             Msg::YesNo | Msg::Question, QStringLiteral("Kopia bazy")) != MsgAnswer::Yes)
            return;
        try {
            m_panel->KopiaFolderZapisz();
        } catch (...) {
            ErrorShow(QStringLiteral("cmdKopiuj_Click"));
            return;
        }
    }
    konserwacja(false);
}

void dlgBazaWlas::cmdZmienNazwe_Click()
{
    // The user's cancel gives no value, and an empty name is ignored too; in both cases nothing is
    // closed or renamed.
    const std::optional<QString> nazwa = Desktop().InputBox(QStringLiteral("Podaj nazwę bazy danych"),
                                                            QStringLiteral("Zmiana nazwy bazy danych"),
                                                            m_cmbBaza.Text(), mapToGlobal(QPoint(100, 100)));
    if (!nazwa || nazwa->isEmpty())
        return;
    if (!oknaZamknij(
            QStringLiteral("Aby zmienić nazwę bazy wymagane jest zamknięcie wszystkich okien programu. "
                           "Zamknąć okna i kontynuować?")))
        return;
    // BaseRename gets the selector itself, and the path is read from the selector again below, so
    // the fields show the renamed database.
    if (!BaseRename(m_cmbBaza, m_cmbBaza.Value(), m_cmbBaza.Text(), *nazwa))
        return;
    ui->txtNazwaBazy->setText(*nazwa);
    setWindowTitle(QStringLiteral("Właściwości: ") + *nazwa);
    ui->txtSciezkaBazy->setText(m_cmbBaza.Value());
    // The settings confirmed with OK go to the database's new key.
    m_panel->KluczUstaw(*nazwa);
}

void dlgBazaWlas::cmdReplika_Click()
{
    // No replica is made by this program; the button stands on the hidden tab.
}

void dlgBazaWlas::cmbOk_Click()
{
    // The panel settings are saved before the access switch, even when the switch is then refused
    // and the dialog stays open.
    m_panel->ParBazyZapisz();
    if (TrybDostepuZmien())
        accept();
}

void dlgBazaWlas::cbAnuluj_Click()
{
    reject();
}

void BazaWlasPokaz(IBazaSelektor& cmbBaza, QWidget* owner)
{
    MousePointerBusy();
    // The QPointer becomes null if the dialog is destroyed while it is shown, for example when all
    // forms are closed after a failed reopen; then the dialog is not unloaded a second time.
    QPointer<dlgBazaWlas> dlg = new dlgBazaWlas(cmbBaza, owner);
    FormLoad(dlg);
    MousePointerDefault();
    FormShowModal(dlg, owner);
    if (dlg && WindowRegistry::IsLoaded(dlg))
        FormUnload(dlg);
}
