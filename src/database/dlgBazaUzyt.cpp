/*
 * Implements the users dialog's database-users page and the plumbing it shares with the
 * program-users page. The constructor wires the card's editors to Zmiana, which enables cmdDodaj.
 * That button's enabled state is the dirty flag Zmiany reads, and pokaz clears it after each load.
 * m_ladowanie keeps WyborUzytBazy quiet while the code refreshes or reselects lists, and
 * m_bezZmian keeps the card's own fills from counting as edits. Leaving a dirty card by a new
 * selection, Nowy or closing asks whether to save, and DodajUzytBazy writes through a dynaset
 * inside a workspace transaction.
 */
#include "dlgBazaUzyt.h"
#include "ui_dlgBazaUzyt.h"

#include "DialogLook.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysHaslo.h"
#include "ModSysRst.h"
#include "ModSysUprawnienia.h"
#include "ModSysUzytkownicy.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "WindowRegistry.h"
#include "dlgBazaHaslo.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QPointer>
#include <QRegularExpressionValidator>

namespace {

const QString kZmiany = QStringLiteral("Dane zostały zmienione. Zapisać zmiany?");

// The key of each row is indoso. The shown text is the id, then "(A)" for an administrator, then a
// tab and the surname and first name.
const QString kUzytBazy =
    QStringLiteral("SELECT indoso, indoso & iif(dboso.Admin,'(A)','') & Chr(9) & nazwisko & ' ' & imie "
                   "FROM dboso ORDER BY nazwisko, imie");

const QString kDzialy = QStringLiteral("SELECT indkom, nazwa FROM swkom ORDER BY nazwa");

// Fields of a dboso row that has the department.
constexpr int kPolaZDzialem = 9;

QString tekstPola(const jet::Recordset& rs, const char* pole)
{
    return RstToText(rs.Fields(QString::fromLatin1(pole))).toString();
}

void zamknij(jet::Recordset& rs)
{
    IgnoreErrors("the failure that stopped the work is the one to report", [&] {
        // Closes only a recordset that was actually opened, so it can be called from any catch.
        if (rs && rs.IsOpen())
            rs.Close();
    });
}

} // namespace

dlgBazaUzyt::dlgBazaUzyt(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgBazaUzyt>())
{
    ui->setupUi(this);
    DialogLookSet(this);
    ui->tabUzyt->setCurrentIndex(0);
    ui->tabWlas->setCurrentIndex(0);
    ui->cmbIndkom->SetSlownik(QStringLiteral("swkom"));
    ui->cmbIndkom->SetCanBeNull(true);
    ui->cmbIndkom->SetNullString(QStringLiteral("(brak)"));
    // The program users page follows every change of the users.
    ui->lstUzytBazy2->SetSlownik(QStringLiteral("DBOSO"));
    ui->lstUzytProg->SetSlownik(QStringLiteral("DBOSO"));
    // Limits the id to at most two characters, each a letter of any alphabet or a digit.
    ui->txtIndoso->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\p{L}0-9]{0,2}")), ui->txtIndoso));

    connect(ui->lstUzytBazy, &VorList::SelectionChanged, this, &dlgBazaUzyt::WyborUzytBazy);
    for (QLineEdit* e : {ui->txtIndoso, ui->txtImie, ui->txtNazwisko, ui->txtTelefon, ui->txtEmail})
        connect(e, &QLineEdit::textChanged, this, &dlgBazaUzyt::Zmiana);
    for (QCheckBox* c : {ui->cbAktywny, ui->cbAdmin})
        connect(c, &QCheckBox::toggled, this, &dlgBazaUzyt::Zmiana);
    connect(ui->cmbIndkom, &VorCombo::ValueChanged, this, &dlgBazaUzyt::Zmiana);
    connect(ui->cmdDodaj, &QPushButton::clicked, this, &dlgBazaUzyt::DodajUzytBazy);
    connect(ui->cmdNowy, &QPushButton::clicked, this, &dlgBazaUzyt::NowyClick);
    connect(ui->cmdUsun, &QPushButton::clicked, this, &dlgBazaUzyt::UsunUzytBazy);
    connect(ui->cmdHaslo, &QPushButton::clicked, this, &dlgBazaUzyt::HasloClick);
    connect(ui->cmdHasloUsun, &QPushButton::clicked, this, &dlgBazaUzyt::HasloUsunClick);
    // The close button goes through Zamykanie, the same check reject makes.
    connect(ui->cmdZamknij, &QPushButton::clicked, this, [this] {
        if (Zamykanie())
            accept();
    });

    connect(ui->cmdWpiszUrz, &QPushButton::clicked, this, &dlgBazaUzyt::WpiszUzytProg);
    connect(ui->lstUzytBazy2, &VorList::DoubleClick, this, &dlgBazaUzyt::WpiszUzytProg);
    connect(ui->cmdUsunUrz, &QPushButton::clicked, this, &dlgBazaUzyt::UsunUzytProg);
    connect(ui->lstUzytProg, &VorList::DoubleClick, this, &dlgBazaUzyt::UsunUzytProg);
    connect(ui->lstUzytProg, &VorList::SelectionChanged, this, &dlgBazaUzyt::OdczytUpraw);
    // A change of rights level first updates the own-documents box and then stores the level.
    // ZapiszUpraw skips the store while the rights are only being shown.
    connect(ui->cmbUpraw, &VorCombo::ValueChanged, this, [this] {
        WlasneUstaw();
        ZapiszUpraw();
    });
    connect(ui->cbWlasne, &QCheckBox::toggled, this, &dlgBazaUzyt::WlasneZapisz);
    connect(ui->cmdRejestry, &QPushButton::clicked, this, &dlgBazaUzyt::RejestryClick);

    try {
        // Allowed only when a working database is open and the current user is an administrator. A
        // failed check leaves m_dozwolony false, and the users tab stays disabled and empty.
        m_dozwolony = !BazaDatabase.isNothing() && UzytAdministrator(UzytIndoso);
    } catch (...) {
        ErrorShow(blad("Load"));
    }
    ui->tabUzyt->setEnabled(m_dozwolony);
    if (m_dozwolony)
        Ladowanie();
    MousePointerDefault();
}

dlgBazaUzyt::~dlgBazaUzyt() = default;

QTabWidget* dlgBazaUzyt::tabUzyt() const
{
    return ui->tabUzyt;
}
VorList* dlgBazaUzyt::lstUzytBazy() const
{
    return ui->lstUzytBazy;
}
VorList* dlgBazaUzyt::lstUzytBazy2() const
{
    return ui->lstUzytBazy2;
}
VorList* dlgBazaUzyt::lstUzytProg() const
{
    return ui->lstUzytProg;
}
VorCombo* dlgBazaUzyt::cmbUpraw() const
{
    return ui->cmbUpraw;
}
VorCombo* dlgBazaUzyt::cmbIndkom() const
{
    return ui->cmbIndkom;
}
QCheckBox* dlgBazaUzyt::cbWlasne() const
{
    return ui->cbWlasne;
}
QLineEdit* dlgBazaUzyt::txtIndoso() const
{
    return ui->txtIndoso;
}

QString dlgBazaUzyt::blad(const char* procedura) const
{
    // Error context in the form "title:procedure".
    return windowTitle() + QLatin1Char(':') + QString::fromLatin1(procedura);
}

int dlgBazaUzyt::exec()
{
    if (!m_dozwolony) {
        Desktop().MsgBox(
            QStringLiteral("Użytkowników bazy i ich uprawnienia może zmieniać tylko administrator."),
            Msg::OK | Msg::Information);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

bool dlgBazaUzyt::Zmiany() const
{
    // The enabled Zapisz button doubles as the dirty flag. Zmiana sets it, and pokaz or a
    // successful save clears it.
    return ui->cmdDodaj->isEnabled();
}

bool dlgBazaUzyt::nowyUzytkownik() const
{
    // The id field is enabled only on a card started by NowyClick. pokaz always disables it again.
    return ui->txtIndoso->isEnabled();
}

void dlgBazaUzyt::Ladowanie()
{
    MousePointerBusy();
    m_ladowanie = true;
    // Each step catches and shows its own error, so a failing department list does not stop the
    // users list. m_ladowanie keeps SetListIndex from running WyborUzytBazy, and the card is read
    // once afterwards.
    const auto krok = [this](auto&& f) {
        try {
            f();
        } catch (...) {
            ErrorShow(blad("Load"));
        }
    };
    krok([this] {
        ui->cmbIndkom->SetDatabase(BazaDatabase);
        ui->cmbIndkom->SetSql(kDzialy);
        ui->cmbIndkom->Refresh();
    });
    krok([this] {
        ui->lstUzytBazy->SetDatabase(BazaDatabase);
        ui->lstUzytBazy->SetSql(kUzytBazy);
        ui->lstUzytBazy->Refresh();
        if (ui->lstUzytBazy->ListCount() > 0)
            ui->lstUzytBazy->SetListIndex(0);
    });
    OdczytUzytBazy();
    LadowanieProgram();
    m_ladowanie = false;
    MousePointerDefault();
}

void dlgBazaUzyt::Zmiana()
{
    // Ignored while pokaz fills the card.
    if (!m_bezZmian)
        ui->cmdDodaj->setEnabled(true);
}

void dlgBazaUzyt::wybierzUzytBazy(const QVariant& klucz)
{
    // Moves the list's selection without the change handler reading the card. The previous flag is
    // restored, so this works inside a load as well.
    const bool ladowanie = m_ladowanie;
    m_ladowanie = true;
    ui->lstUzytBazy->SetSelectedKey(klucz);
    m_ladowanie = ladowanie;
}

void dlgBazaUzyt::WyborUzytBazy()
{
    if (m_ladowanie)
        return;
    // The list has already moved when this runs, so the new key is taken before any message box.
    const QVariant wybrany = ui->lstUzytBazy->SelectedKey();
    if (Zmiany()) {
        const MsgAnswer odp = Desktop().MsgBox(kZmiany, Msg::YesNoCancel | Msg::Question, windowTitle());
        if (odp == MsgAnswer::Cancel || (odp == MsgAnswer::Yes && !DodajUzytBazy())) {
            // The card stays with its user and its edits.
            wybierzUzytBazy(m_pokazany);
            return;
        }
        // The save refreshes the list and may move its selection, so the chosen key is selected
        // again. After No, the edits are dropped when the chosen card is read.
        wybierzUzytBazy(wybrany);
    }
    OdczytUzytBazy();
}

void dlgBazaUzyt::OdczytUzytBazy()
{
    pokaz(ui->lstUzytBazy->SelectedKey());
}

void dlgBazaUzyt::pokaz(const QVariant& klucz)
{
    MousePointerBusy();
    jet::Recordset rs;
    try {
        rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM dboso WHERE Indoso = ?"),
                                        {klucz.toString()}, jet::dbOpenSnapshot);
        // No such row: Usun is disabled, and the password buttons are disabled only if no user has
        // been shown yet. m_pokazany keeps the previous user.
        if (rs.Eof()) {
            ui->cmdUsun->setEnabled(false);
            if (m_pokazany.toString().isEmpty()) {
                ui->cmdHaslo->setEnabled(false);
                ui->cmdHasloUsun->setEnabled(false);
            }
        } else {
            m_bezZmian = true;
            ui->txtIndoso->setText(tekstPola(rs, "Indoso"));
            ui->txtNazwisko->setText(tekstPola(rs, "Nazwisko"));
            ui->txtImie->setText(tekstPola(rs, "Imie"));
            ui->txtTelefon->setText(tekstPola(rs, "Telefon"));
            ui->txtEmail->setText(tekstPola(rs, "Email"));
            ui->cbAktywny->setChecked(rs.Fields(QStringLiteral("Aktywny")).Value().toBool());
            ui->cbAdmin->setChecked(rs.Fields(QStringLiteral("Admin")).Value().toBool());
            // The department field exists only in tables with at least kPolaZDzialem fields.
            // Otherwise the label and the combo are hidden.
            const bool dzial = rs.FieldCount() >= kPolaZDzialem;
            ui->labIndkom->setVisible(dzial);
            ui->cmbIndkom->setVisible(dzial);
            if (dzial)
                ui->cmbIndkom->SetValue(RstToText(rs.Fields(QStringLiteral("Indkom"))));
            // Removing the password is offered only when the stored password is not Null.
            ui->cmdHasloUsun->setEnabled(!rs.Fields(QStringLiteral("Haslo")).Value().isNothing());
            m_bezZmian = false;
            m_pokazany = rs.Fields(QStringLiteral("Indoso")).Value().toString();
            ui->cmdUsun->setEnabled(true);
            ui->cmdHaslo->setEnabled(true);
        }
        rs.Close();
    } catch (...) {
        // Reset so that later edits still count even though the fill threw.
        m_bezZmian = false;
        ErrorShow(blad("OdczytUzytBazy"));
        zamknij(rs);
    }
    // Runs on every path, so any read, even a failed one, leaves the card unchanged and the id
    // field locked.
    ui->cmdDodaj->setEnabled(false);
    ControlEnable(ui->txtIndoso, false);
    MousePointerDefault();
}

void dlgBazaUzyt::NowyClick()
{
    // Pending edits are saved first. A failed save keeps the current card.
    if (Zmiany() && !DodajUzytBazy())
        return;
    // Enabling the id field is what marks the card as new for nowyUzytkownik and DodajUzytBazy.
    // Each reset below that actually changes a value fires Zmiana, so the blank card counts as
    // changed.
    ControlEnable(ui->txtIndoso, true);
    for (QLineEdit* e : {ui->txtIndoso, ui->txtImie, ui->txtNazwisko, ui->txtTelefon, ui->txtEmail})
        e->clear();
    ui->cmbIndkom->SetValue(QVariant());
    ui->cbAktywny->setChecked(true);
    ui->cbAdmin->setChecked(false);
    ui->txtIndoso->setFocus();
    ui->cmdHaslo->setEnabled(false);
    ui->cmdHasloUsun->setEnabled(false);
}

bool dlgBazaUzyt::odmowaAdministratora(const QString& tekst)
{
    // Returns true, after the message, when UzytAdminInny returns false for the shown user's id.
    // The caller must then stop.
    if (UzytAdminInny(m_pokazany.toString()))
        return false;
    MousePointerDefault();
    Desktop().MsgBox(
        QStringLiteral("Baza danych musi posiadać przynajmniej jednego użytkownika z uprawnieniami "
                       "administratora. ") +
            tekst,
        Msg::OK | Msg::Exclamation);
    return true;
}

bool dlgBazaUzyt::sprawdzSymbol(const QString& indoso)
{
    QString tekst;
    // An empty id is left to the table's own check.
    if (!indoso.isEmpty() && !UzytIndosoPoprawny(indoso))
        tekst = QStringLiteral("Symbol użytkownika może składać się tylko z liter i cyfr.");
    else if (!indoso.isEmpty() && UzytIndosoIstnieje(indoso))
        tekst = QStringLiteral("Użytkownik o symbolu %1 już istnieje. Wprowadź inny symbol.").arg(indoso);
    if (tekst.isEmpty())
        return true;
    MousePointerDefault();
    Desktop().MsgBox(tekst, Msg::OK | Msg::Information);
    ui->txtIndoso->setFocus();
    return false;
}

bool dlgBazaUzyt::DodajUzytBazy()
{
    MousePointerBusy();
    jet::Recordset rs;
    try {
        const bool nowy = nowyUzytkownik();
        // An existing user who would stop being an active administrator goes through the
        // administrator check first. If refused, the card is reloaded from the table and the edits
        // are lost.
        if (!nowy && !(ui->cbAktywny->isChecked() && ui->cbAdmin->isChecked()) &&
            odmowaAdministratora(QStringLiteral("Dane nie mogą zostać zmienione."))) {
            pokaz(m_pokazany);
            return false;
        }
        // A new user's id comes trimmed from the field. An existing user keeps the shown id,
        // because the field is locked.
        const QString indoso = nowy ? ui->txtIndoso->text().trimmed() : m_pokazany.toString();
        if (nowy && !sprawdzSymbol(indoso))
            return false;

        // A dynaset over the one row. For a new id it is empty, and AddNew adds the row.
        rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM dboso WHERE Indoso = ?"), {indoso},
                                        jet::dbOpenDynaset);
        if (nowy) {
            rs.AddNew();
            rs.Fields(QStringLiteral("Indoso")) = EmptyToNull(indoso);
        } else {
            // The shown user's row is gone. This is thrown as a DAO error so the outer catch
            // reports it like any other.
            if (rs.Eof())
                throw DzError(jet::ErrNoCurrentRecord, QStringLiteral("Brak bieżącego rekordu."),
                              QStringLiteral("DAO.Recordset"));
            rs.Edit();
        }
        rs.Fields(QStringLiteral("Nazwisko")) = EmptyToNull(ui->txtNazwisko->text());
        rs.Fields(QStringLiteral("Imie")) = EmptyToNull(ui->txtImie->text());
        rs.Fields(QStringLiteral("Telefon")) = EmptyToNull(ui->txtTelefon->text());
        rs.Fields(QStringLiteral("Email")) = EmptyToNull(ui->txtEmail->text());
        rs.Fields(QStringLiteral("Aktywny")) = ui->cbAktywny->isChecked();
        rs.Fields(QStringLiteral("Admin")) = ui->cbAdmin->isChecked();
        if (rs.FieldCount() >= kPolaZDzialem)
            rs.Fields(QStringLiteral("Indkom")) = EmptyToNull(ui->cmbIndkom->Value());

        // If RstCheck rejects the pending row against DBOSO, the edit is cancelled and nothing is
        // written.
        if (!RstCheck(BazaDatabase, rs, QStringLiteral("DBOSO"))) {
            rs.CancelUpdate();
            ui->txtImie->setFocus();
            rs.Close();
            MousePointerDefault();
            return false;
        }
        // Clearing an old id's rights and writing the row are committed together or rolled back
        // together. The rethrow reaches the outer catch.
        BazaWorkspace.BeginTrans();
        try {
            // Rights a former user of the same id left behind are not inherited.
            if (nowy)
                UzytProgramUsun(indoso, true);
            rs.Update();
            BazaWorkspace.CommitTrans();
        } catch (...) {
            IgnoreErrors("the failed save is the error to report", [] { BazaWorkspace.Rollback(); });
            throw;
        }
        rs.Close();

        // The refresh runs silenced. Otherwise its selection change would re-enter WyborUzytBazy
        // and ask about the card, which is still marked dirty.
        m_ladowanie = true;
        ui->lstUzytBazy->Refresh();
        m_ladowanie = false;
        ComboRefreshBySlownik(QStringLiteral("DBOSO"));
        // Only a new user needs to be selected and shown. An edited user's card already holds what
        // was saved.
        if (nowy) {
            wybierzUzytBazy(indoso);
            pokaz(indoso);
        }
        ui->cmdDodaj->setEnabled(false);
        MousePointerDefault();
        return true;
    } catch (...) {
        m_ladowanie = false;
        ErrorShow(blad("DodajUzytBazy"));
        zamknij(rs);
        MousePointerDefault();
        return false;
    }
}

void dlgBazaUzyt::UsunUzytBazy()
{
    // On a new, unsaved card, Usun just abandons it and reads the selected user again.
    if (nowyUzytkownik()) {
        OdczytUzytBazy();
        return;
    }
    const QString indoso = m_pokazany.toString();
    if (indoso.isEmpty())
        return;
    try {
        // The same administrator check as a save, made before the confirmation is asked.
        if (odmowaAdministratora(QStringLiteral("Użytkownik nie może zostać usunięty.")))
            return;
        const QString nazwa = ui->txtNazwisko->text() + QLatin1Char(' ') + ui->txtImie->text();
        if (Desktop().MsgBox(QStringLiteral("Usunąć użytkownika %1 (%2)?").arg(nazwa.trimmed(), indoso),
                             Msg::YesNo | Msg::Question | Msg::Default2, windowTitle()) != MsgAnswer::Yes)
            return;
        MousePointerBusy();
        // The old position lets the selection land on a neighbour, clamped to the last row. For
        // example, deleting the last of 5 rows, at index 4, leaves 4 rows and selects index 3.
        const int pozycja = ui->lstUzytBazy->ListIndex();
        UzytUsun(indoso);
        m_ladowanie = true;
        ui->lstUzytBazy->Refresh();
        if (!ui->lstUzytBazy->HasSelection() && ui->lstUzytBazy->ListCount() > 0)
            ui->lstUzytBazy->SetListIndex(qBound(0, pozycja, ui->lstUzytBazy->ListCount() - 1));
        m_ladowanie = false;
        OdczytUzytBazy();
        ComboRefreshBySlownik(QStringLiteral("DBOSO"));
    } catch (...) {
        m_ladowanie = false;
        ErrorShow(blad("UsunUzytBazy"));
    }
    MousePointerDefault();
}

void dlgBazaUzyt::HasloClick()
{
    const QString indoso = m_pokazany.toString();
    if (indoso.isEmpty() || nowyUzytkownik())
        return;
    // No password is ever read back: the entry starts empty and an empty entry changes nothing.
    dlgBazaHaslo dlg(this);
    dlg.NoweHaslo(true);
    dlg.setWindowTitle(QStringLiteral("Hasło: ") + ui->txtNazwisko->text() + QLatin1Char(' ') +
                       ui->txtImie->text());
    dlg.exec();
    const QString haslo = dlg.Zapisz() ? dlg.txtHaslo()->text() : QString();
    if (haslo.isEmpty())
        return;
    try {
        // Stores the HasloKoduj form of the entry rather than the entry itself.
        BazaDatabase.Execute(QStringLiteral("UPDATE dboso SET Haslo = ? WHERE Indoso = ?"),
                             {HasloKoduj(haslo), indoso}, jet::dbFailOnError);
        ui->cmdHasloUsun->setEnabled(true);
    } catch (...) {
        ErrorShow(blad("ZapiszHaslo"));
    }
}

void dlgBazaUzyt::HasloUsunClick()
{
    const QString indoso = m_pokazany.toString();
    if (indoso.isEmpty() || nowyUzytkownik())
        return;
    if (Desktop().MsgBox(
            QStringLiteral("Usunąć hasło użytkownika %1? Będzie on mógł logować się bez hasła.").arg(indoso),
            Msg::YesNo | Msg::Question | Msg::Default2, windowTitle()) != MsgAnswer::Yes)
        return;
    try {
        // A Null password lets the user log in without one.
        BazaDatabase.Execute(QStringLiteral("UPDATE dboso SET Haslo = Null WHERE Indoso = ?"), {indoso},
                             jet::dbFailOnError);
        ui->cmdHasloUsun->setEnabled(false);
    } catch (...) {
        ErrorShow(blad("ZapiszHaslo"));
    }
}

bool dlgBazaUzyt::Zamykanie()
{
    if (!Zmiany())
        return true;
    // Yes closes only if the save succeeds. No closes without saving. Cancel or any other answer
    // keeps the dialog open.
    switch (Desktop().MsgBox(kZmiany, Msg::YesNoCancel | Msg::Question, windowTitle())) {
    case MsgAnswer::Yes:
        return DodajUzytBazy();
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

void dlgBazaUzyt::reject()
{
    // Escape and the window's close button also end in reject, so they ask about unsaved edits
    // too.
    if (Zamykanie())
        QDialog::reject();
}

void UzytkownicyPokaz(QWidget* owner)
{
    MousePointerBusy();
    auto* dlg = new dlgBazaUzyt(owner);
    // The QPointer becomes null if the dialog is destroyed during the modal run, so the cleanup
    // below touches only a live dialog.
    QPointer<dlgBazaUzyt> straz(dlg);
    // A refused user goes through exec, which shows the notice and returns without opening the
    // dialog.
    if (dlg->Dozwolony()) {
        FormLoad(dlg);
        FormShowModal(dlg, owner);
    } else {
        dlg->exec();
    }
    if (straz) {
        WindowRegistry::Forget(straz);
        straz->deleteLater();
    }
    MousePointerDefault();
    if (!BazaDatabase.isNothing())
        BaseSetUser(BazaDatabase, UzytIndoso);
}
