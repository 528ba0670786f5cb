#include "BazyFixture.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "KonserwacjaFixture.h"
#include "ModSysBaza.h"
#include "ModSysBazyLista.h"
#include "ModSysForm.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "ParBazyPanel.h"
#include "VorClick.h"
#include "VorNumber.h"
#include "WindowRegistry.h"
#include "dlgBazaHaslo.h"
#include "dlgBazaWlas.h"
#include "jet/dao/DBEngine.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A list window; with refuse set it keeps itself open when asked to close.
class OknoListy : public QWidget
{
public:
    explicit OknoListy(bool refuse = false) : m_refuse(refuse) { setObjectName(QStringLiteral("karTest")); }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (m_refuse)
            e->ignore();
    }

private:
    bool m_refuse;
};

} // namespace

// The database properties dialog over a real database: loading, the archival switch, the password, the
// maintenance buttons with other windows open, and the rename.
class TestDlgBazaWlas : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void zaladowanie();
    void trybArchiwalny();
    void haslo();
    void hasloOdmowaGdyWspoldzielona();
    void defragZOknemListy();
    void nieudaneOtwarciePoPowrocie();
    void nieudaneOtwarciePoZmianieTrybu();
    void kopiaDoFolderuZakladki();
    void zmianaNazwy();

private:
    template <typename T> T* c(QWidget* dlg, const char* nazwa) const
    {
        T* w = dlg->findChild<T*>(QString::fromLatin1(nazwa));
        if (!w)
            qFatal("brak kontrolki %s", nazwa);
        return w;
    }
    QString tylkoOdczytZapisany();

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeMainWindow* m_okno = nullptr;
    FakeDesktop* m_desktop = nullptr;
    QStringList m_bledy;
    ErrorHandler m_poprzedni;
    SelektorTest m_cmb;
    QString m_baza;
};

void TestDlgBazaWlas::initTestCase()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
}

void TestDlgBazaWlas::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_okno = new FakeMainWindow;
    m_desktop = new FakeDesktop;
    m_bledy.clear();
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    FolderRoboczy = m_dir->filePath(QStringLiteral("robocze"));
    FolderArchiwum = m_dir->filePath(QStringLiteral("archiwum"));
    QDir().mkpath(FolderRoboczy);
    QDir().mkpath(FolderArchiwum);
    m_baza = KonserwacjaBaza(m_dir->filePath(QStringLiteral("Firma.mdb")), 100);
    RegKeyDeleteTree(SuiteKey, QStringLiteral("Bazy danych"));
    RegBaseKeySave(QStringLiteral("Firma"), m_baza);
    BazaLista.clear();
    BazaLista.append(KonserwacjaWpis(m_baza));
    m_cmb = SelektorTest();
    m_cmb.pozycje = {{QStringLiteral("Firma"), m_baza}};
    m_cmb.indeks = 0;
    QVERIFY(BaseConnect(m_baza, QString()));
}

void TestDlgBazaWlas::cleanup()
{
    dlgBazaWlas::PolaczenieSet(nullptr);
    FormCloseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!MousePointerIsBusy());
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
    delete m_desktop;
    delete m_okno;
}

QString TestDlgBazaWlas::tylkoOdczytZapisany()
{
    jet::Database db = jet::DBEngine::OpenDatabase(m_baza, false, true);
    jet::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Wartosc FROM dbpar WHERE Indpar = 'BaseReadOnly'"), jet::dbOpenSnapshot);
    const QString v = rs.Eof() ? QStringLiteral("<brak>") : rs.Fields(0).Value().toString();
    rs.Close();
    db.Close();
    return v;
}

void TestDlgBazaWlas::zaladowanie()
{
    dlgBazaWlas dlg(m_cmb);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Właściwości: Firma"));
    QCOMPARE(c<QLineEdit>(&dlg, "txtNazwaBazy")->text(), QStringLiteral("Firma"));
    QCOMPARE(c<QLineEdit>(&dlg, "txtSciezkaBazy")->text(), m_baza);
    QVERIFY(c<QListWidget>(&dlg, "lstProgramy")->count() > 0);
    QVERIFY(c<QListWidget>(&dlg, "lstProgramy")->item(0)->text().contains(QLatin1String(" w. ")));
    QCOMPARE(c<VorNumber>(&dlg, "txtRozBazy")->Value().toDouble(),
             double(QFileInfo(m_baza).size()) / 1048576.0);
    // The free space is a 64-bit count: a volume with more than 4 GB free shows all of it.
    const qint64 wolne = QStorageInfo(m_dir->path()).bytesAvailable();
    QVERIFY(qAbs(dlgBazaWlas::WolneMiejsce(m_baza) - wolne) < (qint64(256) << 20));
    // Other programs write to the volume meanwhile.
    QVERIFY(qAbs(c<VorNumber>(&dlg, "txtRozWolne")->Value().toDouble() - double(wolne) / 1048576.0) < 256.0);
    if (wolne > (qint64(4) << 30))
        QVERIFY(c<VorNumber>(&dlg, "txtRozWolne")->Value().toDouble() > 4096.0);
    auto* tabs = c<QTabWidget>(&dlg, "tabBazaWlas");
    QVERIFY(!tabs->isTabVisible(4));
    QVERIFY(!c<QLabel>(&dlg, "labHasloBrak")->isHidden());
    QVERIFY(c<QLabel>(&dlg, "labHasloJest")->isHidden());
    QCOMPARE(c<QPushButton>(&dlg, "cmdHaslo")->text(), QStringLiteral("Wprowadź hasło..."));
    QVERIFY(!c<QCheckBox>(&dlg, "cbTylkoOdczyt")->isChecked());
    // Shown, the dialog keeps one size on every tab.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QSize rozmiar = dlg.size();
    for (int i = tabs->count() - 1; i >= 0; --i) {
        if (!tabs->isTabVisible(i))
            continue;
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QCOMPARE(dlg.size(), rozmiar);
    }
    dlg.hide();
}

// To archival and back, then a switch whose reopen fails: the stored value is written while the
// database is writable, and a failed switch leaves it as it was; OK without a change reconnects nothing.
void TestDlgBazaWlas::trybArchiwalny()
{
    QStringList polaczenia;
    dlgBazaWlas::PolaczenieSet([&](const QString& p, const QString& h, bool ro, bool ex) {
        polaczenia << (ro ? QStringLiteral("odczyt") : QStringLiteral("zapis"));
        return BaseConnect(p, h, ro, ex);
    });
    {
        dlgBazaWlas dlg(m_cmb);
        dlg.cmbOk_Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(polaczenia.isEmpty());
        QVERIFY(m_desktop->msgBoxes.isEmpty());
    }
    {
        dlgBazaWlas dlg(m_cmb);
        c<QCheckBox>(&dlg, "cbTylkoOdczyt")->click();
        dlg.cmbOk_Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QCOMPARE(polaczenia, QStringList{QStringLiteral("odczyt")});
    QVERIFY(BazaTylkoOdczyt && BazaLista.first().TylkoOdczyt);
    BaseDisconnect();
    QCOMPARE(tylkoOdczytZapisany(), QStringLiteral("1"));
    QVERIFY(BaseConnect(m_baza, QString(), true));
    {
        dlgBazaWlas dlg(m_cmb);
        QVERIFY(c<QCheckBox>(&dlg, "cbTylkoOdczyt")->isChecked());
        c<QCheckBox>(&dlg, "cbTylkoOdczyt")->click();
        dlg.cmbOk_Click();
    }
    QVERIFY(!BazaTylkoOdczyt && !BazaLista.first().TylkoOdczyt);
    BaseDisconnect();
    QCOMPARE(tylkoOdczytZapisany(), QStringLiteral("0"));
    QVERIFY(BaseConnect(m_baza, QString()));

    // The read-only reopen fails: back to writable, the stored value as before, the dialog stays open.
    polaczenia.clear();
    dlgBazaWlas::PolaczenieSet([&](const QString& p, const QString& h, bool ro, bool ex) {
        polaczenia << (ro ? QStringLiteral("odczyt") : QStringLiteral("zapis"));
        return !ro && BaseConnect(p, h, ro, ex);
    });
    {
        dlgBazaWlas dlg(m_cmb);
        c<QCheckBox>(&dlg, "cbTylkoOdczyt")->click();
        QVERIFY(!dlg.TrybDostepuZmien());
    }
    QCOMPARE(polaczenia, (QStringList{QStringLiteral("odczyt"), QStringLiteral("zapis")}));
    QVERIFY(BazaPolaczona && !BazaTylkoOdczyt && !BazaLista.first().TylkoOdczyt);
    BaseDisconnect();
    QCOMPARE(tylkoOdczytZapisany(), QStringLiteral("0"));
}

// Set, then remove: the engine's password follows, the labels and the button follow, the database is
// open again with the password it now has.
void TestDlgBazaWlas::haslo()
{
    dlgBazaWlas dlg(m_cmb);
    ModalDriver modal;
    modal.expect<dlgBazaHaslo>([](dlgBazaHaslo* d) {
        d->txtOpis()->setText(QStringLiteral("tajne"));
        d->txtHaslo()->setText(QStringLiteral("tajne"));
        d->cmdOK_Click();
    });
    dlg.HasloZmiana();
    QVERIFY(modal.done());
    QCOMPARE(BazaLista.first().Haslo, QStringLiteral("tajne"));
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaHaslo, QStringLiteral("tajne"));
    QVERIFY(!c<QLabel>(&dlg, "labHasloJest")->isHidden());
    QCOMPARE(c<QPushButton>(&dlg, "cmdHaslo")->text(), QStringLiteral("Usuń hasło..."));
    BaseDisconnect();
    QVERIFY_THROWS_EXCEPTION(DzError, jet::DBEngine::OpenDatabase(m_baza, false, true).Close());
    QVERIFY(BaseConnect(m_baza, QStringLiteral("tajne")));

    m_desktop->msgAnswers = {MsgAnswer::Yes};
    dlg.HasloZmiana();
    QCOMPARE(m_desktop->msgBoxes.first().text,
             QStringLiteral("Zabezpieczenie bazy hasłem zostanie usunięte. Usunąć hasło bazy danych?"));
    QCOMPARE(BazaLista.first().Haslo, QString());
    QVERIFY(BazaPolaczona);
    QCOMPARE(c<QPushButton>(&dlg, "cmdHaslo")->text(), QStringLiteral("Wprowadź hasło..."));
    BaseDisconnect();
    jet::DBEngine::OpenDatabase(m_baza, false, true).Close();
    QVERIFY(m_bledy.isEmpty());
}

// Another connection holds the file: the exclusive open is refused, the password stays as it was and the
// database is open again as before.
void TestDlgBazaWlas::hasloOdmowaGdyWspoldzielona()
{
    dlgBazaWlas dlg(m_cmb);
    jet::Database inna = jet::DBEngine::OpenDatabase(m_baza, false, true);
    ModalDriver modal;
    modal.expect<dlgBazaHaslo>([](dlgBazaHaslo* d) {
        d->txtOpis()->setText(QStringLiteral("tajne"));
        d->txtHaslo()->setText(QStringLiteral("tajne"));
        d->cmdOK_Click();
    });
    dlg.HasloZmiana();
    QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseConnect")});
    QCOMPARE(BazaLista.first().Haslo, QString());
    QVERIFY(BazaPolaczona);
    inna.Close();
    BaseDisconnect();
    jet::DBEngine::OpenDatabase(m_baza, false, true).Close();
}

// Compacting from the dialog with a list window open: No keeps everything; Yes closes the window first;
// a window that will not close stops the run before the file is touched.
void TestDlgBazaWlas::defragZOknemListy()
{
    QPointer<dlgBazaWlas> dlg = new dlgBazaWlas(m_cmb);
    FormLoad(dlg);
    QPointer<OknoListy> lista = new OknoListy;
    FormLoad(lista);
    m_desktop->msgAnswers = {MsgAnswer::No};
    dlg->cmbDefrag_Click();
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QVERIFY(
        m_desktop->msgBoxes.first().text.startsWith(QLatin1String("Przed wykonaniem defragmentacji bazy")));
    QVERIFY(WindowRegistry::IsLoaded(lista));
    QVERIFY(BazaPolaczona);

    auto* uparte = new OknoListy(true);
    FormLoad(uparte);
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    dlg->cmbDefrag_Click();
    QCOMPARE(m_desktop->msgBoxes.size(), 2);
    QVERIFY(BazaPolaczona);
    QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
    WindowRegistry::Forget(uparte);
    delete uparte;

    QPointer<OknoListy> druga = new OknoListy;
    FormLoad(druga);
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::OK};
    dlg->cmbDefrag_Click();
    QVERIFY(!WindowRegistry::IsLoaded(druga));
    QVERIFY(WindowRegistry::IsLoaded(dlg));
    QCOMPARE(m_desktop->msgBoxes.size(), 5);
    QVERIFY(m_desktop->msgBoxes.last().text.contains(QStringLiteral("została wykonana pomyślnie")));
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 100);
}

// "Kopiuj bazę..." copies into the folder the tab shows: a folder just typed is saved first when the user
// agrees; refused, nothing is copied or saved.
void TestDlgBazaWlas::kopiaDoFolderuZakladki()
{
    QPointer<dlgBazaWlas> dlg = new dlgBazaWlas(m_cmb);
    FormLoad(dlg);
    const QString inny = m_dir->filePath(QStringLiteral("inny"));
    QDir().mkpath(inny);
    c<VorClick>(dlg, "txtKopiaFolder")->SetText(inny);
    const QString klucz = RegBaseKeyPath(QStringLiteral("Firma"));
    const QString zapisany = RegRead(klucz, QStringLiteral("Kopia folder"), QString());

    m_desktop->msgAnswers = {MsgAnswer::No};
    dlg->cmdKopiuj_Click();
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QVERIFY(m_desktop->msgBoxes[0].text.contains(QDir::toNativeSeparators(inny)));
    QCOMPARE(RegRead(klucz, QStringLiteral("Kopia folder"), QString()), zapisany);
    QVERIFY(QDir(inny).isEmpty());

    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::OK};
    dlg->cmdKopiuj_Click();
    QCOMPARE(RegRead(klucz, QStringLiteral("Kopia folder"), QString()), inny);
    QVERIFY(QFileInfo::exists(QDir(inny).filePath(QStringLiteral("Kopia Firma.mdb"))));
    QVERIFY(!QFileInfo::exists(QDir(FolderArchiwum).filePath(QStringLiteral("Kopia Firma.mdb"))));
    QVERIFY(BazaPolaczona);
    QVERIFY(m_bledy.isEmpty());
}

// A failed reopen after compacting: the message, then the windows close once the click has returned;
// the dialog is alive until then.
void TestDlgBazaWlas::nieudaneOtwarciePoPowrocie()
{
    QPointer<dlgBazaWlas> dlg = new dlgBazaWlas(m_cmb);
    FormLoad(dlg);
    dlgBazaWlas::PolaczenieSet([](const QString&, const QString&, bool, bool) { return false; });
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    dlg->cmbDefrag_Click();
    QVERIFY(dlg);
    QCOMPARE(m_desktop->msgBoxes.last().text,
             QStringLiteral("Ponowne otwarcie bazy po defragmentacji nie powiodło "
                            "się. Zamknij i uruchom program ponownie."));
    QCOMPARE(m_desktop->msgBoxes.last().title, QStringLiteral("Błąd otwarcia bazy"));
    QTRY_VERIFY(!dlg || !WindowRegistry::IsLoaded(dlg));
}

// Neither the new nor the former access mode opens: with no database left the dialog closes with the
// other windows, as after a failed compaction.
void TestDlgBazaWlas::nieudaneOtwarciePoZmianieTrybu()
{
    QPointer<dlgBazaWlas> dlg = new dlgBazaWlas(m_cmb);
    FormLoad(dlg);
    dlgBazaWlas::PolaczenieSet([](const QString&, const QString&, bool, bool) { return false; });
    c<QCheckBox>(dlg, "cbTylkoOdczyt")->click();
    QVERIFY(!dlg->TrybDostepuZmien());
    QVERIFY(!BazaPolaczona);
    QTRY_VERIFY(!dlg || !WindowRegistry::IsLoaded(dlg));
}

// Rename from the dialog: the name box, the caption and the path box follow, and OK saves the settings
// under the database's new key.
void TestDlgBazaWlas::zmianaNazwy()
{
    dlgBazaWlas dlg(m_cmb);
    m_desktop->inputAnswers = {QStringLiteral("Zakład")};
    dlg.cmdZmienNazwe_Click();
    QCOMPARE(m_desktop->inputs.first().defaultText, QStringLiteral("Firma"));
    QCOMPARE(m_desktop->inputs.first().prompt, QStringLiteral("Podaj nazwę bazy danych"));
    const QString nowa = m_dir->filePath(QStringLiteral("Zakład.mdb"));
    QCOMPARE(c<QLineEdit>(&dlg, "txtNazwaBazy")->text(), QStringLiteral("Zakład"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Właściwości: Zakład"));
    QCOMPARE(c<QLineEdit>(&dlg, "txtSciezkaBazy")->text(), nowa);
    QVERIFY(BazaPolaczona);
    c<QLineEdit>(&dlg, "txtDefragDni")->setText(QStringLiteral("12"));
    dlg.cmbOk_Click();
    QCOMPARE(
        RegRead(RegBaseKeyPath(QStringLiteral("Zakład")), QStringLiteral("Defragmentacja co dni"), QString()),
        QStringLiteral("12"));
    QVERIFY(!RegKeyExists(RegBaseKeyPath(QStringLiteral("Firma"))));
}

QTEST_MAIN(TestDlgBazaWlas)
#include "tst_dlgBazaWlas.moc"
