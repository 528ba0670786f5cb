/*
 * Edits the list of known databases that is kept as subkeys in the settings store. The constructor
 * fills the check list from the registry, and m_klucze holds each entry's subkey by list index. It
 * then reads the shared ParBazyPanel for the selected entry and lists the program structures found
 * in that entry's file. Every refill of the list runs inside a Blokada, so the list's own signals
 * stay quiet while the code moves its selection. Adding and removing rewrite the registry and then
 * rebuild the whole list from it instead of editing the list in place.
 */
#include "dlgBazaRejestr.h"
#include "ui_dlgBazaRejestr.h"

#include "DialogLook.h"
#include "DzError.h"
#include "IDesktop.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazyLista.h"
#include "ModSysFile.h"
#include "ModSysForm.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "ParBazyPanel.h"
#include "VorListCheck.h"
#include "WindowRegistry.h"
#include "dlgBazaHaslo.h"
#include "jet/dao/DBEngine.h"
#include "jet/sql/JetErrorNumbers.h"
#include "jet/dao/Recordset.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// Blocks the list's events while the program fills it.
class Blokada
{
public:
    // Keeps the list's previous blocking state and restores it in the destructor, so a nested
    // Blokada does not unblock the list too early.
    explicit Blokada(VorListCheck* l) : m_l(l), m_bylo(l->BlockClick()) { m_l->SetBlockClick(true); }
    ~Blokada() { m_l->SetBlockClick(m_bylo); }

private:
    VorListCheck* m_l;
    bool m_bylo;
};

} // namespace

dlgBazaRejestr::dlgBazaRejestr(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgBazaRejestr>())
{
    ui->setupUi(this);
    // The panel widget itself stays hidden. Only its frames are moved into this dialog's two tab
    // layouts.
    m_panel = new ParBazyPanel(this);
    m_panel->hide();
    m_panel->SetOkno(ParBazyPanel::Okno::BazaRejestr);
    ui->layOgolne->addWidget(m_panel->fraPlik());
    ui->layOgolne->addWidget(m_panel->fraDefrag());
    ui->layOgolne->addWidget(m_panel->fraArchiw());
    ui->layOgolne->addStretch();
    ui->layReplika->addWidget(m_panel->fraReplika());
    ui->layReplika->addStretch();
    ui->labNieAktywna->hide();

    connect(ui->lbBazy, &VorListCheck::SelectionChanged, this, &dlgBazaRejestr::lbBazy_Selection);
    connect(ui->lbBazy, &VorListCheck::TickChanged, this, &dlgBazaRejestr::lbBazy_Tick);
    connect(ui->cmdDodaj, &QPushButton::clicked, this, &dlgBazaRejestr::cmdDodaj_Click);
    connect(ui->cmdUsun, &QPushButton::clicked, this, &dlgBazaRejestr::cmdUsun_Click);
    connect(ui->cmdZapisz, &QPushButton::clicked, this, &dlgBazaRejestr::cmdZapisz_Click);
    connect(ui->cmdZamknij, &QPushButton::clicked, this, &dlgBazaRejestr::cmdZamknij_Click);

    {
        // While the list is filled and the panel read, SetListIndex inside ListaBazOdczyt cannot
        // reach lbBazy_Selection. That handler would save the panel before anything had been read
        // into it.
        Blokada b(ui->lbBazy);
        ListaBazOdczyt();
        panelOdczyt();
    }
    // Runs after the block ends. If the selected entry yields no path, OdczytProgramy returns
    // without touching the structures list.
    OdczytProgramy(ui->lbBazy->ItemValue(ui->lbBazy->ListIndex()).toString());
    DialogLookSet(this);
    MousePointerDefault();
}

dlgBazaRejestr::~dlgBazaRejestr() = default;

QString dlgBazaRejestr::kluczWpisu(int index) const
{
    // QStringList::value gives an empty string for an index out of range, such as -1 when nothing
    // is selected. Callers treat an empty key as no entry.
    return m_klucze.value(index);
}

void dlgBazaRejestr::ListaBazOdczyt()
{
    QStringList klucze;
    IgnoreErrors("an unreadable list shows empty", [&] { RegEnumKeys(BazyDanychKlucz(), klucze); });
    if (!klucze.isEmpty())
        klucze.removeLast(); // the spare element
    ui->lbBazy->Clear();
    m_klucze.clear();
    int wybrany = -1;
    for (const QString& klucz : std::as_const(klucze)) {
        IgnoreErrors("an entry that cannot be read is left out", [&] {
            // The Folder value holds the full file path. It is split only to get the file name.
            const QString sciezka = RegRead(RegBaseKeyPath(klucz), QStringLiteral("Folder"), QString());
            QString folder;
            QString plik;
            PathSplit(sciezka, folder, plik);
            // A name shorter than four characters cannot lose the four-character extension that is
            // cut off below (for example "Baza.mdb" shows as "Baza"). Such an entry is skipped and
            // gets no slot in m_klucze.
            if (plik.size() < 4)
                return;
            ui->lbBazy->AddItem(plik.left(plik.size() - 4), sciezka);
            // Appended only for entries that reach the list, which keeps m_klucze aligned with the
            // list indices.
            m_klucze << klucz;
            // Every active entry is ticked. When several are active, the last one read becomes the
            // selection.
            if (RegRead(RegBaseKeyPath(klucz), QStringLiteral("Aktywna"), QString()) == QLatin1String("1")) {
                wybrany = ui->lbBazy->ListCount() - 1;
                ui->lbBazy->SetItemChecked(wybrany, true);
            }
        });
    }
    // With no active entry the first one is selected. An empty list keeps -1.
    if (wybrany < 0 && ui->lbBazy->ListCount() > 0)
        wybrany = 0;
    ui->lbBazy->SetListIndex(wybrany);
}

void dlgBazaRejestr::panelOdczyt()
{
    const int i = ui->lbBazy->ListIndex();
    // The settings tabs show for an active entry or for an empty list. An unticked entry shows
    // only the not-active label.
    const bool aktywna = i >= 0 && ui->lbBazy->ItemChecked(i);
    ui->tabWlas->setVisible(i < 0 || aktywna);
    ui->labNieAktywna->setVisible(i >= 0 && !aktywna);
    if (i >= 0)
        m_panel->ParBazyOdczyt(kluczWpisu(i));
    else
        m_panel->KluczUstaw(QString()); // nothing to save into (the last entry was removed)
    // The replica tab is shown only by the program structures of the file.
    ui->tabWlas->setTabVisible(1, false);
}

void dlgBazaRejestr::lbBazy_Selection()
{
    // The panel is first saved under the key it was last read with, then read again for the new
    // selection. Any error skips the remaining steps.
    IgnoreErrors("a selection that fails leaves the panel as it was", [this] {
        m_panel->ParBazyZapisz();
        panelOdczyt();
        OdczytProgramy(ui->lbBazy->ItemValue(ui->lbBazy->ListIndex()).toString());
    });
    MousePointerDefault();
}

void dlgBazaRejestr::lbBazy_Tick(int index)
{
    const QString klucz = kluczWpisu(index);
    if (klucz.isEmpty())
        return;
    // The tick is written straight to the entry's Aktywna value as "1" or "0", with no Save
    // needed. An index without a subkey is ignored.
    RegSave(RegBaseKeyPath(klucz), QStringLiteral("Aktywna"),
            ui->lbBazy->ItemChecked(index) ? QStringLiteral("1") : QStringLiteral("0"));
}

void dlgBazaRejestr::OdczytProgramy(const QString& sciezka)
{
    if (sciezka.isEmpty())
        return;
    // The old list is cleared only when there is a path to read.
    ui->lstProgramy->clear();
    QString haslo;
    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db;
    // The first try uses no password. Each wrong-password error asks the user and retries with the
    // new entry. Any other error, a cancelled dialog or an empty entry ends the read with nothing
    // listed.
    for (;;) {
        try {
            db = ws.InspectDatabase(sciezka, haslo);
            break;
        } catch (...) {
            const ErrInfo blad = ErrCurrent();
            if (blad.Number != jet::ErrWrongPassword) {
                ErrIgnore("a file that cannot be opened lists no structures");
                return;
            }
        }
        // Only the password of this file is asked for: no login, no change to the running program.
        dlgBazaHaslo dlg(this);
        dlg.NoweHaslo(false);
        dlg.txtOpis()->setText(QFileInfo(sciezka).completeBaseName());
        MousePointerDefault();
        dlg.exec();
        if (!dlg.Zapisz() || dlg.txtHaslo()->text().isEmpty())
            return;
        haslo = dlg.txtHaslo()->text();
    }
    bool replika = false;
    IgnoreErrors("the structures are listed as far as they can be read", [&] {
        // Each dbprg row is listed as its name, " w. ", then VerMajor and VerMinor joined by a
        // dot; VerMajor 3 and VerMinor 1 give "... w. 3.1".
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM dbprg"), jet::dbOpenSnapshot);
        while (!rs.Eof()) {
            const QString nazwa = rs.Fields(QStringLiteral("Nazwa")).Value().toString();
            ui->lstProgramy->addItem(
                nazwa + QStringLiteral(" w. ") + rs.Fields(QStringLiteral("VerMajor")).Value().toString() +
                QLatin1Char('.') + rs.Fields(QStringLiteral("VerMinor")).Value().toString());
            // replika is assigned on every row, so only the last row read decides it. That row
            // must be named Halwent and the path must not contain "Replika".
            replika = nazwa == QLatin1String("Halwent") && !sciezka.contains(QLatin1String("Replika"));
            rs.MoveNext();
        }
        rs.Close();
    });
    // Also runs after a read that failed part-way, using whatever replika held by then.
    ui->tabWlas->setTabVisible(1, replika);
    IgnoreErrors("closing a private read", [&] {
        db.Close();
        ws.Close();
    });
}

void dlgBazaRejestr::cmdDodaj_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Wskaż bazę danych programu");
    o.initDir = FolderBaza;
    o.fileName = QStringLiteral("*.mdb");
    o.filter = QStringLiteral("Baza danych MS Access (*.mdb)|*.mdb");
    const QString sciezka = Desktop().FileOpen(o);
    // A cancelled file dialog, or a bare file name with no folder, is rejected.
    if (sciezka.isEmpty() || QFileInfo(sciezka).fileName() == sciezka)
        return;
    MousePointerBusy();
    QString haslo;
    bool tylkoOdczyt = false;
    QString uzytkownik;
    // The file is checked with an empty password before anything is written. A file that fails the
    // check is not added.
    const bool dobra = BaseCheck(sciezka, haslo, tylkoOdczyt, uzytkownik, false, false, false);
    MousePointerDefault();
    if (!dobra)
        return;
    MousePointerBusy();
    const QString plik = QFileInfo(sciezka).fileName();
    // The entry is named after the file name without its last four characters, the same cut
    // ListaBazOdczyt makes.
    RegBaseKeySave(plik.left(plik.size() - 4), sciezka);
    {
        Blokada b(ui->lbBazy);
        ListaBazOdczyt();
        // The new entry is found by its full path. The loop does not stop at a match, so a
        // duplicate path leaves the last match selected.
        for (int i = 0; i < ui->lbBazy->ListCount(); ++i)
            if (ui->lbBazy->ItemValue(i).toString() == sciezka)
                ui->lbBazy->SetListIndex(i);
        panelOdczyt();
    }
    OdczytProgramy(sciezka);
    MousePointerDefault();
}

void dlgBazaRejestr::cmdUsun_Click()
{
    const int i = ui->lbBazy->ListIndex();
    if (i < 0)
        return;
    if (Desktop().MsgBox(
            QStringLiteral("Wskazanie do bazy: ") + ui->lbBazy->ItemText(i) +
                QStringLiteral(" zostanie usunięte z podręcznej listy baz programu. Usunąć wskazanie do "
                               "bazy danych?"),
            Msg::YesNo | Msg::Question | Msg::Default2) != MsgAnswer::Yes)
        return;
    // Deletes the selected entry's whole subkey. The list is then rebuilt from the registry, so
    // the indices and m_klucze line up again.
    RegKeyDeleteTree(BazyDanychKlucz(), kluczWpisu(i));
    {
        Blokada b(ui->lbBazy);
        ListaBazOdczyt();
        panelOdczyt();
    }
    // Cleared here because OdczytProgramy returns without clearing when the list is left empty.
    ui->lstProgramy->clear();
    OdczytProgramy(ui->lbBazy->ItemValue(ui->lbBazy->ListIndex()).toString());
}

void dlgBazaRejestr::cmdZapisz_Click()
{
    // Saves the panel for the selected entry. Ticks, additions and removals were already written
    // when they happened.
    m_panel->ParBazyZapisz();
    accept();
}

void dlgBazaRejestr::cmdZamknij_Click()
{
    // Closing discards only unsaved panel edits. Registry changes from adding, removing and
    // ticking remain.
    reject();
}

void BazaRejestrPokaz(QWidget* owner)
{
    MousePointerBusy();
    dlgBazaRejestr dlg(owner);
    FormLoad(&dlg);
    MousePointerDefault();
    dlg.exec();
    // The dialog lives on the stack, so it is dropped from WindowRegistry, if still registered,
    // before it goes away.
    if (WindowRegistry::IsLoaded(&dlg))
        WindowRegistry::Forget(&dlg);
}
