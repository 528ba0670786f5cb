/*
 * Each test gets a fresh temporary folder, a fake desktop and main window, and four database keys:
 * Alfa and Beta with real files, Beta marked inactive, Gamma pointing to a file that is never
 * made, and Delta holding only a copy setting. Errors are collected by procedure name instead of
 * being shown, so a test can assert that none were reported. Cleanup requires the busy pointer to
 * be off and no user entries to be left, then disconnects and puts back the earlier error handler.
 * Values the dialog stored are read back through the settings helpers to check what it wrote and
 * when.
 */
#include "BazyFixture.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "ModSysBaza.h"
#include "ModSysBazyLista.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "ParBazyPanel.h"
#include "VorListCheck.h"
#include "dlgBazaRejestr.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// The known-databases dialog over a temporary settings store: the list and its ticks, the panel saved
// on a selection change and on OK, adding and removing entries, and a protected file's structures.
class TestDlgBazaRejestr : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lista();
    void tickZapisanyOdRazu();
    void panelZapisanyPrzyZmianie();
    void dodaj();
    void usun();
    void hasloTylkoDlaListy();

private:
    // Returns "<brak>" when the value is absent, so a test can tell a missing value from an empty
    // one.
    QString wartosc(const char* klucz, const char* nazwa) const
    {
        const QVariant v = RegValueGet(RegBaseKeyPath(QString::fromUtf8(klucz)), QString::fromUtf8(nazwa));
        return v.isValid() ? v.toString() : QStringLiteral("<brak>");
    }
    // Finds a child control by object name and aborts the whole run with qFatal if it is missing,
    // so a renamed control fails loudly instead of leaving a null pointer.
    template <typename T> T* c(QWidget* w, const char* nazwa) const
    {
        T* x = w->findChild<T*>(QString::fromLatin1(nazwa));
        if (!x)
            qFatal("brak kontrolki %s", nazwa);
        return x;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeMainWindow* m_okno = nullptr;
    FakeDesktop* m_desktop = nullptr;
    QStringList m_bledy;
    // The handler in place before init replaced it; cleanup restores it.
    ErrorHandler m_poprzedni;
};

void TestDlgBazaRejestr::initTestCase()
{
    // Runs once for all tests: the package key must exist and be open before any key below it is
    // written.
    RegPakietKeyCreate();
    RegPakietKeyOpen();
}

void TestDlgBazaRejestr::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_okno = new FakeMainWindow;
    m_desktop = new FakeDesktop;
    m_bledy.clear();
    // Only the procedure name is kept, so tests can compare m_bledy against an exact list.
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    RegSave(ProgramKey, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
    FolderBaza = m_dir->path();
    // Drops keys left by earlier tests; the counts and indexes below depend on exactly these four
    // keys.
    RegKeyDeleteTree(SuiteKey, QStringLiteral("Bazy danych"));
    RegBaseKeySave(QStringLiteral("Alfa"), BazaUtworz(m_dir->filePath(QStringLiteral("Alfa.mdb"))));
    RegBaseKeySave(QStringLiteral("Beta"), BazaUtworz(m_dir->filePath(QStringLiteral("Beta.mdb"))));
    // Beta is stored as inactive, so its entry starts unticked.
    RegSave(RegBaseKeyPath(QStringLiteral("Beta")), QStringLiteral("Aktywna"), QStringLiteral("0"));
    // Only the key is made for Gamma, not a file, so its program list stays empty.
    RegBaseKeySave(QStringLiteral("Gamma"), m_dir->filePath(QStringLiteral("Gamma.mdb")));
    // A key without a file path (made by the properties dialog) has no entry.
    RegSave(RegBaseKeyPath(QStringLiteral("Delta")), QStringLiteral("Kopia"), QStringLiteral("1"));
    // Cleanup checks that this list is still empty after each test.
    UzytIndoso.clear();
}

void TestDlgBazaRejestr::cleanup()
{
    QVERIFY(!MousePointerIsBusy());
    QVERIFY(UzytIndoso.isEmpty());
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
    delete m_desktop;
    delete m_okno;
}

void TestDlgBazaRejestr::lista()
{
    dlgBazaRejestr dlg;
    auto* lb = c<VorListCheck>(&dlg, "lbBazy");
    // Three entries, not four: Delta has no file path.
    QCOMPARE(lb->ListCount(), 3);
    QCOMPARE(lb->ItemText(0), QStringLiteral("Alfa"));
    QCOMPARE(lb->ItemText(2), QStringLiteral("Gamma"));
    QCOMPARE(lb->ItemValue(1).toString(), m_dir->filePath(QStringLiteral("Beta.mdb")));
    QVERIFY(lb->ItemChecked(0) && !lb->ItemChecked(1) && lb->ItemChecked(2));
    QCOMPARE(lb->ListIndex(), 2); // the last ticked entry
    QCOMPARE(dlg.Panel()->Klucz(), QStringLiteral("Gamma"));
    QCOMPARE(c<QLineEdit>(&dlg, "txtFolderBazy")->text(), m_dir->filePath(QStringLiteral("Gamma.mdb")));
    QCOMPARE(c<QListWidget>(&dlg, "lstProgramy")->count(), 0); // no such file
    // Alfa is a real database file, so selecting it fills the program list.
    lb->SetListIndex(0);
    QVERIFY(c<QListWidget>(&dlg, "lstProgramy")->count() > 0);
    // Beta is inactive: the properties tabs are hidden and the inactive label is shown instead.
    lb->SetListIndex(1);
    QVERIFY(c<QTabWidget>(&dlg, "tabWlas")->isHidden());
    QVERIFY(!c<QLabel>(&dlg, "labNieAktywna")->isHidden());
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaRejestr::tickZapisanyOdRazu()
{
    dlgBazaRejestr dlg;
    auto* lb = c<VorListCheck>(&dlg, "lbBazy");
    // A tick is written to the key at once; closing the dialog afterwards does not undo it.
    lb->SetItemChecked(0, false);
    QCOMPARE(wartosc("Alfa", "Aktywna"), QStringLiteral("0"));
    lb->SetItemChecked(1, true);
    QCOMPARE(wartosc("Beta", "Aktywna"), QStringLiteral("1"));
    dlg.cmdZamknij_Click();
    QCOMPARE(wartosc("Alfa", "Aktywna"), QStringLiteral("0"));
}

// The panel of the entry left is saved when another is selected; OK saves the one shown; Anuluj drops it.
void TestDlgBazaRejestr::panelZapisanyPrzyZmianie()
{
    {
        dlgBazaRejestr dlg;
        auto* lb = c<VorListCheck>(&dlg, "lbBazy");
        lb->SetListIndex(0);
        c<QLineEdit>(&dlg, "txtDefragDni")->setText(QStringLiteral("9"));
        // Moving the selection saves the value typed for Alfa, the entry being left.
        lb->SetListIndex(2);
        QCOMPARE(wartosc("Alfa", "Defragmentacja co dni"), QStringLiteral("9"));
        c<QLineEdit>(&dlg, "txtDefragDni")->setText(QStringLiteral("11"));
        dlg.cmdZapisz_Click();
        QCOMPARE(wartosc("Gamma", "Defragmentacja co dni"), QStringLiteral("11"));
    }
    {
        dlgBazaRejestr dlg;
        // The dialog opens on Gamma, the last ticked entry, so closing without OK leaves its 11 in
        // place.
        c<QLineEdit>(&dlg, "txtDefragDni")->setText(QStringLiteral("77"));
        dlg.cmdZamknij_Click();
        QCOMPARE(wartosc("Gamma", "Defragmentacja co dni"), QStringLiteral("11"));
    }
    // The key without a path was not touched by any of it.
    QCOMPARE(wartosc("Delta", "Defragmentacja co dni"), QStringLiteral("<brak>"));
}

// Adding checks the file without touching the running program and makes its key; cancelling and a file
// that is no database add nothing.
void TestDlgBazaRejestr::dodaj()
{
    dlgBazaRejestr dlg;
    auto* lb = c<VorListCheck>(&dlg, "lbBazy");
    // No answer is queued, so the open is cancelled and the list keeps its three entries.
    dlg.cmdDodaj_Click();
    QCOMPARE(m_desktop->fileOpens.first().title, QStringLiteral("Wskaż bazę danych programu"));
    QCOMPARE(lb->ListCount(), 3);

    const QString nowa = BazaUtworz(m_dir->filePath(QStringLiteral("Nowa.mdb")));
    // The key name comes from the file's base name: Nowa.mdb makes the key "Nowa".
    m_desktop->fileOpenAnswers = {nowa};
    dlg.cmdDodaj_Click();
    QCOMPARE(lb->ListCount(), 4);
    QCOMPARE(lb->ItemValue(lb->ListIndex()).toString(), nowa);
    QCOMPARE(wartosc("Nowa", "Folder"), nowa);
    QCOMPARE(wartosc("Nowa", "Aktywna"), QStringLiteral("1"));
    // Checking the chosen file left the program unconnected.
    QVERIFY(!BazaPolaczona);

    const QString tekst = m_dir->filePath(QStringLiteral("Tekst.mdb"));
    // A file holding plain text with a database extension must be refused.
    QFile f(tekst);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("tekst");
    f.close();
    m_desktop->fileOpenAnswers = {tekst};
    dlg.cmdDodaj_Click();
    QCOMPARE(lb->ListCount(), 4);
    QCOMPARE(wartosc("Tekst", "Folder"), QStringLiteral("<brak>"));
}

void TestDlgBazaRejestr::usun()
{
    dlgBazaRejestr dlg;
    auto* lb = c<VorListCheck>(&dlg, "lbBazy");
    lb->SetListIndex(0);
    // No is answered first, so nothing is removed; Default2 makes the second button the default.
    m_desktop->msgAnswers = {MsgAnswer::No};
    dlg.cmdUsun_Click();
    QCOMPARE(lb->ListCount(), 3);
    QCOMPARE(
        m_desktop->msgBoxes.first().text,
        QStringLiteral("Wskazanie do bazy: Alfa zostanie usunięte z podręcznej listy baz programu. Usunąć "
                       "wskazanie do bazy danych?"));
    QCOMPARE(m_desktop->msgBoxes.first().style, Msg::YesNo | Msg::Question | Msg::Default2);
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    dlg.cmdUsun_Click();
    QCOMPARE(lb->ListCount(), 2);
    QVERIFY(!RegKeyExists(RegBaseKeyPath(QStringLiteral("Alfa"))));
    // Removing drops only the key; the database file stays on disk.
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("Alfa.mdb"))));
    // Removes the two remaining entries, each time the first one in the list.
    for (int i = 0; i < 2; ++i) {
        lb->SetListIndex(0);
        m_desktop->msgAnswers = {MsgAnswer::Yes};
        dlg.cmdUsun_Click();
    }
    QCOMPARE(lb->ListCount(), 0);
    dlg.cmdZapisz_Click();
    // Nothing is written back into a removed key.
    QVERIFY(!RegKeyExists(RegBaseKeyPath(QStringLiteral("Gamma"))));
}

// A protected file asks for its password only to list its structures: the program's connection and
// user stay as they were.
void TestDlgBazaRejestr::hasloTylkoDlaListy()
{
    const QString alfa = m_dir->filePath(QStringLiteral("Alfa.mdb"));
    // The program is connected to Alfa first, so the test can check that this connection survives.
    QVERIFY(BaseConnect(alfa, QString()));
    // Tajna is protected with the password "tajne".
    const QString tajna = BazaUtworz(m_dir->filePath(QStringLiteral("Tajna.mdb")), SchemaWersjaProgramu,
                                     QStringLiteral("tajne"));
    RegBaseKeySave(QStringLiteral("Tajna"), tajna);
    RegSave(RegBaseKeyPath(QStringLiteral("Tajna")), QStringLiteral("Aktywna"), QStringLiteral("0"));
    dlgBazaRejestr dlg;
    // Answers password prompts from odpowiedzi in order, records each prompt's description and
    // collects any prompt it had no answer for.
    HasloSkrypt skrypt;
    skrypt.odpowiedzi = {QStringLiteral("tajne")};
    auto* lb = c<VorListCheck>(&dlg, "lbBazy");
    // Index 3 is Tajna, after Alfa, Beta and Gamma.
    lb->SetListIndex(3);
    QCOMPARE(skrypt.opisy, QStringList{QStringLiteral("Tajna")});
    QVERIFY(skrypt.nieoczekiwane.isEmpty());
    QVERIFY(c<QListWidget>(&dlg, "lstProgramy")->count() > 0);
    QVERIFY(BazaPolaczona);
    // The program is still on Alfa with no password; the password for Tajna was used only to read
    // its list.
    QCOMPARE(BazaDatabase.Name(), alfa);
    QCOMPARE(BazaHaslo, QString());
}

QTEST_MAIN(TestDlgBazaRejestr)
#include "tst_dlgBazaRejestr.moc"
