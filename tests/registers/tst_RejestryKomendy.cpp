/*
 * Qt Test suite that drives the program's main window through its menu commands and checks how the
 * registers subsystem responds. It covers the register selector, the current register key, the
 * print and edit commands, and the register setting written at exit. Each test builds a
 * ShellFixture for its desktop and databases, installs a local RejestrySerwisy as the register
 * services along with the command sets it needs, and starts the program through Main or
 * BaseConnect. The helpers below add register rows, start on database "Alfa", capture debug
 * output, turn maintenance into a no-op and compare the screen with a fresh paint. Scope guards
 * call ShellFixture::zamknijOkno and clear the register services, so the next test starts without
 * this one's globals.
 */
#include "BazaKomendy.h"
#include "IBazaKonserwacja.h"
#include "IListCommands.h"
#include "ModPrgMain.h"
#include "ModPrgMenu.h"
#include "ModPrgRejestr.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "ModalDriver.h"
#include "PanelDrzewoWidok.h"
#include "PanelKomendy.h"
#include "PracownicyKomendy.h"
#include "PrzedmiotyKomendy.h"
#include "RejestrBiezacy.h"
#include "RejestryKomendy.h"
#include "RejestrySerwisy.h"
#include "ShellFixture.h"
#include "UzytkownicyKomendy.h"
#include "VorCombo.h"
#include "VorList.h"
#include "WindowRegistry.h"
#include "dlgUserHaslo.h"
#include "dlgUserLista.h"
#include "jet/dao/DBEngine.h"
#include "karKVPAN.h"
#include "kreRejkvi.h"
#include "mdiMenu.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Maintenance that leaves the closed file as it is: the command only disconnects and reopens it.
class KonserwacjaPusta : public IBazaKonserwacja
{
public:
    // Installs itself as the maintenance hook and keeps the hook it replaced; the destructor puts
    // that one back, so the stub lasts only as long as the object's scope.
    KonserwacjaPusta() { m_prev = BazaKonserwacjaSet(this); }
    ~KonserwacjaPusta() override { BazaKonserwacjaSet(m_prev); }
    // The empty bodies ignore whatever file names and flag the maintenance commands pass.
    void BaseDefrag(const QString&, const QString&, bool) override {}
    void BaseArchiw(const QString&, const QString&, bool) override {}

private:
    IBazaKonserwacja* m_prev = nullptr;
};

// The debug lines written while it lives (the skipped errors among them).
class DziennikKomunikatow
{
public:
    // QtMessageHandler is a plain function pointer, so the handler must be a captureless lambda;
    // it reaches this object's list through the static s_linie instead. The previous handler is
    // not chained, so messages are only collected while the object lives.
    DziennikKomunikatow()
    {
        s_linie = &linie;
        m_prev = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& tekst) { s_linie->append(tekst); });
    }
    // The old handler is restored before s_linie is cleared, so no message can reach the lambda
    // while the pointer is null.
    ~DziennikKomunikatow()
    {
        qInstallMessageHandler(m_prev);
        s_linie = nullptr;
    }
    QStringList linie;

private:
    // Shared by every instance, so only one collector can be active at a time.
    static inline QStringList* s_linie = nullptr;
    QtMessageHandler m_prev = nullptr;
};

// Adds a row to swrkv in the database BazaDatabase currently has open, with the name bound as a
// parameter so Polish letters need no escaping. Nothing is refreshed here: tests call RejestrLista
// or RejestryListyOdswiez before they look at the selector.
void rejestrDodaj(const QString& nazwa)
{
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO swrkv (nazwa, Rodzaj, NumSzablon) VALUES (?, 'S', 'Numer')"), {nazwa});
}

// Starts the program on a new database "Alfa" with the administrator AD logged in; returns its path.
QString uruchom(ShellFixture& fx)
{
    // The new file is registered under the name "Alfa", and the user and database settings are
    // written, so Main can log in and open it without asking. When Main fails the result is an
    // empty string; callers here check BazaPolaczona instead.
    const QString baza = fx.nowaBaza(QStringLiteral("Alfa.mdb"));
    fx.znanaBaza(QStringLiteral("Alfa"), baza);
    const QString program = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz");
    RegSave(program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
    RegSave(program, QStringLiteral("Baza"), QStringLiteral("Alfa"));
    if (!Main())
        return QString();
    return baza;
}

// What the screen shows of the widget (its window's backing store) is what the widget paints now: no
// text of an earlier state is left standing until something else repaints it.
bool ekranAktualny(QWidget* w)
{
    // Pending events are processed first, so queued repaints reach the backing store before it is
    // grabbed.
    QCoreApplication::processEvents();
    QWidget* okno = w->window();
    // grabWindow takes a rectangle relative to the top-level window, so the widget's origin is
    // mapped into that window's coordinates.
    const QPoint p = w->mapTo(okno, QPoint(0, 0));
    const QImage ekran =
        okno->screen()->grabWindow(okno->winId(), p.x(), p.y(), w->width(), w->height()).toImage();
    // grab() renders the widget as it paints now. Both images are converted to RGB32 so that only
    // pixel values are compared, not image formats.
    const QImage teraz = w->grab().toImage();
    return ekran.convertToFormat(QImage::Format_RGB32) == teraz.convertToFormat(QImage::Format_RGB32);
}

// True only when the selector exists and has an item with exactly this text; false when
// RejestrSelektor returns null.
bool wSelektorze(const QString& nazwa)
{
    VorCombo* s = RejestrSelektor();
    return s && s->findText(nazwa) >= 0;
}

} // namespace

// The main window's register commands reach the registers subsystem's windows.
class TestRejestryKomendy : public QObject
{
    Q_OBJECT
private slots:
    void komendyDochodzaDoOkien();
    void selektorPoPonownymOtwarciu();
    void rejestrPoPonownymStarcie();
    void rejestrPoOdtworzeniu();
    void drukowanieZaRejestremIUzytkownikiem();
    void selektoryPokazujaBiezace();
    // Supplies the rows for selektorNaKazdejDrodze; QtTest runs that test once per row, each time
    // with a fresh fixture.
    void selektorNaKazdejDrodze_data();
    void selektorNaKazdejDrodze();
    void podgladBezEdycji();
};

void TestRejestryKomendy::komendyDochodzaDoOkien()
{
    ShellFixture fx;
    RejestrySerwisy rejestry;
    RegisterServicesSet(&rejestry);
    RejestryKomendyInstaluj();
    // The menu is created directly rather than through Main, so no database is opened by the
    // program here.
    auto* m = new mdiMenu;
    MenuBazaEnable(true);

    // No register is current: the parameters ask for one; No opens nothing.
    fx.desktop.msgAnswers = {MsgAnswer::No};
    m->RunCommand(QStringLiteral("mnuParRejestr"));
    QCOMPARE(fx.desktop.msgBoxes.size(), 1);
    QVERIFY(fx.desktop.msgBoxes[0].text.startsWith(QStringLiteral("Dla wykonania operacji niezbędne")));

    // The wizard opens (or the user is told he may not change registers); it is never "not available".
    ModalDriver modal;
    // Any modal window without an expectation is closed at once and reported as handled; its name
    // lands in seen, which the check below relies on.
    modal.other = [](QWidget* w) {
        w->close();
        return true;
    };
    m->RunCommand(QStringLiteral("mnuNarzKreRejestr"));
    QVERIFY(modal.seen.contains(QStringLiteral("kreRejkvi")) ||
            fx.desktop.msgBoxes.last().text == QStringLiteral("Nie masz uprawnień do zmiany rejestrów."));
    // Every box shown during the test is checked, including the one from the parameters command
    // above.
    for (const auto& box : fx.desktop.msgBoxes)
        QVERIFY2(!box.text.contains(QStringLiteral("nie jest jeszcze dostępne")), qPrintable(box.text));

    ShellFixture::zamknijOkno();
    RegisterServicesSet(nullptr);
}

// The maintenance commands reopen the file as a new connection: the register selector then reads that one,
// at the next change of user and when the register windows reload it, and nothing is skipped.
void TestRejestryKomendy::selektorPoPonownymOtwarciu()
{
    // Keeps QApplication from quitting when the main window closes, so later steps and tests can
    // still run the event loop.
    qApp->setQuitOnLastWindowClosed(false);
    ShellFixture fx;
    RejestrySerwisy rejestry;
    RegisterServicesSet(&rejestry);
    // The guard also runs when a failed QVERIFY returns early. It is declared before the
    // maintenance stub, so it runs after the stub has restored the previous hook.
    const auto koniec = qScopeGuard([] {
        ShellFixture::zamknijOkno();
        RegisterServicesSet(nullptr);
    });
    // From here on the maintenance commands only disconnect and reopen the file.
    KonserwacjaPusta konserwacja;
    uruchom(fx);
    QVERIFY(BazaPolaczona);
    rejestrDodaj(QStringLiteral("Sprzęt"));
    // Fills the selector from the connection that is open now, before the first reopen.
    RejestrLista();
    QVERIFY(wSelektorze(QStringLiteral("Sprzęt")));

    // Created after setup, so it holds only the lines written from the first maintenance command
    // on; they are printed if a later check fails.
    DziennikKomunikatow dziennik;
    mdiMenu::Instance()->RunCommand(QStringLiteral("mnuNarzDefrag"));
    QVERIFY(BazaPolaczona);

    // Zmień użytkownika: the administrator logs in again.
    rejestrDodaj(QStringLiteral("Meble"));
    ModalDriver modal;
    // The two dialogs are expected in this order: the user list picks AD and confirms, then the
    // password dialog is confirmed as it stands.
    modal.expect(QStringLiteral("dlgUserLista"), [](QWidget* okno) {
        auto* lista = qobject_cast<dlgUserLista*>(okno);
        lista->lstUzyt()->SetSelectedKey(QStringLiteral("AD"));
        lista->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    });
    modal.expect(QStringLiteral("dlgUserHaslo"),
                 [](QWidget* okno) { qobject_cast<dlgUserHaslo*>(okno)->HasloOkClick(); });
    mdiMenu::Instance()->RunCommand(QStringLiteral("mnuNarzZmienUzyt"));
    // done() confirms that both expected dialogs appeared and were handled.
    QVERIFY(modal.done());
    QVERIFY2(wSelektorze(QStringLiteral("Meble")), qPrintable(dziennik.linie.join(u'\n')));

    // The register wizard's reload after another reopen.
    mdiMenu::Instance()->RunCommand(QStringLiteral("mnuNarzDefrag"));
    // Added after the second reopen, so RejestryListyOdswiez must reload through that connection
    // to show it.
    rejestrDodaj(QStringLiteral("Narzędzia"));
    RejestryListyOdswiez();
    QVERIFY(wSelektorze(QStringLiteral("Narzędzia")));

    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u'\n')));
    // Only lines containing "Pominięty błąd" fail this check; other debug output is allowed.
    QVERIFY2(dziennik.linie.filter(QStringLiteral("Pominięty błąd")).isEmpty(),
             qPrintable(dziennik.linie.join(u'\n')));
    QVERIFY(modal.unexpected.isEmpty());
}

// With the settings as they come ("Zapisz przy wyjsciu" off) the register the user picked is the one the next
// start selects, and the panel shows its items.
void TestRejestryKomendy::rejestrPoPonownymStarcie()
{
    qApp->setQuitOnLastWindowClosed(false);
    ShellFixture fx;
    RejestrySerwisy rejestry;
    RegisterServicesSet(&rejestry);
    const auto koniec = qScopeGuard([] {
        ShellFixture::zamknijOkno();
        RegisterServicesSet(nullptr);
    });
    // Installs the panel's commands; the panel window checked after the restart comes from these.
    PanelKomendyInstaluj();
    const QString program = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz");
    const QString baza = fx.nowaBaza(QStringLiteral("Alfa.mdb"));
    // Connects without Main to seed the data; the second argument is left empty.
    QVERIFY(BaseConnect(baza, QString()));
    rejestrDodaj(QStringLiteral("Meble"));
    rejestrDodaj(QStringLiteral("Sprzęt"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie) VALUES ('Nowak', 'Anna')"));
    // Adds one item "Biurko" to register "Sprzęt" for the employee with the highest Indpra, the
    // one just inserted, with Indoso 'AD'.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Indoso) SELECT Indrkv, "
                                        "'Biurko', (SELECT Max(Indpra) FROM swpra), 'AD' FROM swrkv "
                                        "WHERE nazwa = 'Sprzęt'"));
    // The file is closed so that Main opens it itself, as at a real start.
    BaseDisconnect();
    fx.znanaBaza(QStringLiteral("Alfa"), baza);
    RegSave(program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
    QVERIFY(Main());
    QVERIFY(BazaPolaczona);
    VorCombo* selektor = RejestrSelektor();
    // No register has been stored yet, so the first start selects none.
    QVERIFY(selektor->currentText().isEmpty());
    // Picking the item by index is what makes the register current; its key is read back for the
    // later checks.
    selektor->setCurrentIndex(selektor->findText(QStringLiteral("Sprzęt")));
    const qint32 sprzet = RegisterServices().RejestrBiezacyIndrkv();
    QVERIFY(sprzet > 0);

    // The main window is removed with deleteLater, so the deferred deletions are flushed before
    // mdiMenu::Instance() is checked for null.
    mdiMenu::Instance()->RunCommand(QStringLiteral("mnuZakoncz"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!mdiMenu::Instance());
    // The default "0" makes this pass when the setting is missing or holds anything but "1".
    QVERIFY(RegRead(program, QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("0")) != QStringLiteral("1"));
    // The chosen register's key is stored even though saving at exit is off.
    QCOMPARE(RegRead(program, QStringLiteral("Rejestr"), QString()), QString::number(sprzet));

    // A new process knows nothing but the settings.
    BaseDisconnect();
    RejestrBiezacy = {};
    // With "Okno start" set to "Panel", the start opens the panel window that FormFind looks up
    // below.
    RegSave(program, QStringLiteral("Okno start"), QStringLiteral("Panel"));
    QVERIFY(Main());
    QCOMPARE(RejestrSelektor()->currentText(), QStringLiteral("Sprzęt"));
    QCOMPARE(RegisterServices().RejestrBiezacyIndrkv(), sprzet);
    QWidget* okno = nullptr;
    QVERIFY(FormFind(QStringLiteral("karKVPAN"), okno));
    auto* panel = static_cast<karKVPAN*>(okno);
    qint32 indpra = 0;
    QString tekst;
    QVERIFY(panel->PracownikWybrany(indpra, tekst));
    QCOMPARE(tekst, QStringLiteral("Nowak Anna"));
    // QTRY_COMPARE keeps processing events until the tree reaches one node or the timeout passes,
    // since it may fill after Main returns.
    QTRY_COMPARE(panel->treeSprzet()->LiczbaWezlow(), 1);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u'\n')));
}

// A restored copy without the current register leaves no register current: nothing is written into a register
// the file no longer has.
void TestRejestryKomendy::rejestrPoOdtworzeniu()
{
    qApp->setQuitOnLastWindowClosed(false);
    ShellFixture fx;
    RejestrySerwisy rejestry;
    RegisterServicesSet(&rejestry);
    // The global folders are saved here and put back by the guard, which captures them by
    // reference.
    const QString folderRoboczy = FolderRoboczy;
    const QString folderArchiwum = FolderArchiwum;
    const auto koniec = qScopeGuard([&] {
        ShellFixture::zamknijOkno();
        RegisterServicesSet(nullptr);
        FolderRoboczy = folderRoboczy;
        FolderArchiwum = folderArchiwum;
    });
    BazaKomendyInstaluj();
    const QString baza = uruchom(fx);
    QVERIFY(BazaPolaczona);
    rejestrDodaj(QStringLiteral("Sprzęt"));

    QTemporaryDir foldery;
    FolderRoboczy = foldery.filePath(QStringLiteral("robocze"));
    FolderArchiwum = foldery.filePath(QStringLiteral("archiwum"));
    QVERIFY(QDir().mkpath(FolderRoboczy) && QDir().mkpath(FolderArchiwum));
    // The copy is taken while only "Sprzęt" exists, so it lacks the "Meble" register added below.
    const QString kopia = QDir(FolderArchiwum).filePath(QStringLiteral("Kopia Alfa.mdb"));
    // The file is closed before it is copied and reopened right after.
    BaseDisconnect();
    jet::DBEngine::CopyDatabase(baza, kopia);
    QVERIFY(BaseConnect(baza, QString()));

    rejestrDodaj(QStringLiteral("Meble"));
    // The highest Indrkv is taken as the key of "Meble", the row inserted last.
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT Max(Indrkv) FROM swrkv"),
                                                   QList<jet::Value>{}, jet::dbOpenSnapshot);
    const qint32 meble = qint32(rs.GetInt64(0));
    rs.Close();
    RejestrLista();
    // Setting the value by key and then calling RejestrWczytaj makes "Meble" current, which the
    // next line checks.
    RejestrSelektor()->SetValue(meble);
    RejestrWczytaj();
    QCOMPARE(RegisterServices().RejestrBiezacyIndrkv(), meble);

    // The open dialog answers with the copy and the question that follows is answered Yes; each
    // queued answer is used once.
    fx.desktop.fileOpenAnswers = {kopia};
    fx.desktop.msgAnswers = {MsgAnswer::Yes};
    mdiMenu::Instance()->RunCommand(QStringLiteral("mnuNarzOdtworz"));
    QVERIFY(BazaPolaczona);
    QCOMPARE(fx.desktop.fileOpens.size(), 1);
    // The restored file has no "Meble", so the current key falls to 0 and the selector holds a
    // null value rather than a stale key.
    QCOMPARE(RegisterServices().RejestrBiezacyIndrkv(), 0);
    QVERIFY(RejestrSelektor()->Value().isNull());
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u'\n')));
}

// The item list opened before any register was chosen: its print commands follow the register chosen
// afterwards and a change of user at once, as they follow its activation.
void TestRejestryKomendy::drukowanieZaRejestremIUzytkownikiem()
{
    qApp->setQuitOnLastWindowClosed(false);
    ShellFixture fx;
    RejestrySerwisy rejestry;
    RegisterServicesSet(&rejestry);
    const auto koniec = qScopeGuard([] {
        ShellFixture::zamknijOkno();
        RegisterServicesSet(nullptr);
    });
    PracownicyKomendyInstaluj();
    PrzedmiotyKomendyInstaluj();
    uruchom(fx);
    QVERIFY(BazaPolaczona);
    mdiMenu* m = mdiMenu::Instance();
    // True only when both print commands and every toolbar action labelled "Drukuj..." are
    // enabled; if there is no such action, the two commands alone decide.
    const auto drukuj = [m] {
        bool wlaczone = m->Command(QStringLiteral("mnuBazaDrukuj"))->isEnabled() &&
                        m->Command(QStringLiteral("mnuRSDrukuj"))->isEnabled();
        for (QAction* b : m->ToolButtons(QStringLiteral("Drukuj...")))
            wlaczone = wlaczone && b->isEnabled();
        return wlaczone;
    };
    // The item list is opened while no register is current.
    m->RunCommand(QStringLiteral("mnuKarPrzedmioty"));
    QWidget* lista = nullptr;
    QVERIFY(FormFind(QStringLiteral("karKVKAR"), lista));
    // Waits until the list has enabled its search command, so the print state is read only after
    // the window has set up its commands.
    QTRY_VERIFY(m->Command(QStringLiteral("mnuKarZnajdz"))->isEnabled());
    QVERIFY(!drukuj());

    rejestrDodaj(QStringLiteral("Sprzęt"));
    // The selector is refreshed so that it offers the new register.
    RejestryListyOdswiez();
    VorCombo* selektor = RejestrSelektor();
    selektor->setCurrentIndex(selektor->findText(QStringLiteral("Sprzęt")));
    QVERIFY(RegisterServices().RejestrBiezacyIndrkv() > 0);
    QVERIFY(drukuj());

    // A user who may only view, then the administrator again.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) VALUES "
                                        "('JP', 'Podgląd', 'Jan', True, False)"));
    // The user changes on the open database; the list window stays as it is, so the print state
    // must follow without reactivating it.
    BaseSetUser(BazaDatabase, QStringLiteral("JP"));
    QVERIFY(!drukuj());
    BaseSetUser(BazaDatabase, QStringLiteral("AD"));
    QVERIFY(drukuj());
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u'\n')));
}

// The register selector shows the register current now, none after a database without registers is opened,
// and the same one after the users dialog and a change of user.
void TestRejestryKomendy::selektoryPokazujaBiezace()
{
    qApp->setQuitOnLastWindowClosed(false);
    ShellFixture fx;
    RejestrySerwisy rejestry;
    RegisterServicesSet(&rejestry);
    const auto koniec = qScopeGuard([] {
        ShellFixture::zamknijOkno();
        RegisterServicesSet(nullptr);
    });
    KonserwacjaPusta konserwacja;
    BazaKomendyInstaluj();
    UzytkownicyKomendyInstaluj();
    uruchom(fx);
    QVERIFY(BazaPolaczona);
    mdiMenu* m = mdiMenu::Instance();
    rejestrDodaj(QStringLiteral("Meble"));
    rejestrDodaj(QStringLiteral("Sprzęt"));
    RejestryListyOdswiez();
    VorCombo* selektor = RejestrSelektor();
    selektor->setCurrentIndex(selektor->findText(QStringLiteral("Sprzęt")));
    const qint32 sprzet = RegisterServices().RejestrBiezacyIndrkv();
    QVERIFY(sprzet > 0);
    // Text, current key and selector value must all agree; with key 0 the value must be null, not
    // 0, and the text empty.
    const auto pokazuje = [selektor](const QString& nazwa, qint32 klucz) {
        return selektor->currentText() == nazwa && RegisterServices().RejestrBiezacyIndrkv() == klucz &&
               (klucz ? selektor->Value().toInt() == klucz : selektor->Value().isNull());
    };
    QVERIFY2(pokazuje(QStringLiteral("Sprzęt"), sprzet), qPrintable(selektor->currentText()));

    // Użytkownicy closed with OK, then a change of user: the register stays.
    ModalDriver modal;
    // Any modal window is closed through its cmdZamknij button when it has one, otherwise with
    // close().
    modal.other = [](QWidget* w) {
        if (auto* zamknij = w->findChild<QPushButton*>(QStringLiteral("cmdZamknij")))
            zamknij->click();
        else
            w->close();
        return true;
    };
    m->RunCommand(QStringLiteral("mnuBazaUzyt"));
    QVERIFY2(pokazuje(QStringLiteral("Sprzęt"), sprzet), qPrintable(selektor->currentText()));
    BaseSetUser(BazaDatabase, QStringLiteral("AD"));
    QVERIFY2(pokazuje(QStringLiteral("Sprzęt"), sprzet), qPrintable(selektor->currentText()));
    // With the maintenance stub this is only a disconnect and reopen of Alfa.
    m->RunCommand(QStringLiteral("mnuNarzDefrag"));
    QVERIFY2(pokazuje(QStringLiteral("Sprzęt"), sprzet), qPrintable(selektor->currentText()));

    // Another database without registers: nothing current, nothing shown.
    const QString beta = fx.nowaBaza(QStringLiteral("Beta.mdb"));
    fx.desktop.fileOpenAnswers = {beta};
    // The question asked while opening the file is answered No.
    fx.desktop.msgAnswers = {MsgAnswer::No};
    m->RunCommand(QStringLiteral("mnuBazaOtworz"));
    QVERIFY(BazaPolaczona);
    QCOMPARE(QFileInfo(BazaDatabase.Name()).fileName(), QStringLiteral("Beta.mdb"));
    // The database combo follows the opened file's base name.
    QCOMPARE(m->cmbBaza()->Text(), QStringLiteral("Beta"));
    QVERIFY2(pokazuje(QString(), 0), qPrintable(selektor->currentText()));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u'\n')));
}

// Every route that opens a file or changes the registers leaves the selector showing exactly the current
// register (nothing when none is), and a file without the remembered register does not make the program
// forget it: Alfa holds "Meble" and "Sprzęt", Beta no register, "Zła" is not a database.
void TestRejestryKomendy::selektorNaKazdejDrodze_data()
{
    // droga selects the branches the test takes; oczekiwany is the register name the selector must
    // show afterwards, where empty means none.
    QTest::addColumn<QString>("droga");
    QTest::addColumn<QString>("oczekiwany");
    QTest::newRow("start z zapamiętanym") << "start"
                                          << "Sprzęt";
    QTest::newRow("Otwórz bez rejestrów") << "otworz"
                                          << "";
    QTest::newRow("Otwórz bez rejestrów i z powrotem") << "otworzPowrot"
                                                       << "Sprzęt";
    QTest::newRow("Otwórz, dodana do listy, i z powrotem") << "otworzListaPowrot"
                                                           << "Sprzęt";
    QTest::newRow("nieudana zmiana bazy") << "nieudana"
                                          << "Sprzęt";
    QTest::newRow("ponowny start po pliku bez rejestrów") << "restart"
                                                          << "Sprzęt";
    QTest::newRow("pierwszy rejestr z kreatora") << "kreator"
                                                 << "Nowy";
    QTest::newRow("kolejny rejestr z kreatora") << "kreatorKolejny"
                                                << "Sprzęt";
    QTest::newRow("usunięcie bieżącego rejestru") << "usun"
                                                  << "";
}

void TestRejestryKomendy::selektorNaKazdejDrodze()
{
    QFETCH(QString, droga);
    QFETCH(QString, oczekiwany);
    qApp->setQuitOnLastWindowClosed(false);
    ShellFixture fx;
    RejestrySerwisy rejestry;
    RegisterServicesSet(&rejestry);
    const auto koniec = qScopeGuard([] {
        ShellFixture::zamknijOkno();
        RegisterServicesSet(nullptr);
    });
    BazaKomendyInstaluj();
    RejestryKomendyInstaluj();
    const QString program = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz");
    // Unlike rejestrPoPonownymStarcie, saving at exit is on here, which the restart route depends
    // on.
    RegSave(program, QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("1"));
    RegSave(program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));

    const QString alfa = fx.nowaBaza(QStringLiteral("Alfa.mdb"));
    const QString beta = fx.nowaBaza(QStringLiteral("Beta.mdb"));
    // Created as a valid database; the "nieudana" route overwrites it later.
    const QString zla = fx.nowaBaza(QStringLiteral("Zła.mdb"));
    QVERIFY(BaseConnect(alfa, QString()));
    rejestrDodaj(QStringLiteral("Meble"));
    rejestrDodaj(QStringLiteral("Sprzęt"));
    // The key of "Sprzęt" is looked up by name, because the stored register setting is compared
    // against it at the end.
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT Indrkv FROM swrkv WHERE nazwa = ?"),
                                                   {QStringLiteral("Sprzęt")}, jet::dbOpenSnapshot);
    const qint32 sprzet = qint32(rs.GetInt64(0));
    rs.Close();
    BaseDisconnect();
    fx.znanaBaza(QStringLiteral("Alfa"), alfa);
    fx.znanaBaza(QStringLiteral("Zła"), zla);
    fx.znanaBaza(QStringLiteral("Beta"), beta);
    // Only "kreator" starts on Beta, which has no register; for example "kreatorKolejny" and
    // "usun" start on Alfa like every other route.
    RegSave(program, QStringLiteral("Baza"),
            droga.startsWith(u"kreator") && droga != u"kreatorKolejny" ? QStringLiteral("Beta")
                                                                       : QStringLiteral("Alfa"));
    // Only the "start" route begins with a remembered register; all the others begin with none.
    if (droga == u"start")
        RegSave(program, QStringLiteral("Rejestr"), QString::number(sprzet));
    QVERIFY(Main());
    QVERIFY(BazaPolaczona);
    mdiMenu* m = mdiMenu::Instance();
    // Switches database through the combo, as the user would, and checks that the combo kept the
    // name.
    const auto baza = [&m](const QString& nazwa) {
        m->cmbBaza()->SetText(nazwa);
        QCOMPARE(m->cmbBaza()->Text(), nazwa);
    };
    const auto wybierz = [](const QString& nazwa) {
        VorCombo* s = RejestrSelektor();
        s->setCurrentIndex(s->findText(nazwa));
    };
    // Every route except "start" and "kreator" first picks "Sprzęt" by hand, so there is a current
    // register that the later steps must keep or drop.
    if (droga != u"start" && droga != u"kreator") {
        // No register remembered yet: the user picks one.
        QVERIFY(RejestrSelektor()->currentText().isEmpty());
        wybierz(QStringLiteral("Sprzęt"));
        QCOMPARE(RegisterServices().RejestrBiezacyIndrkv(), sprzet);
    }
    // The open routes and "restart" open Beta; only "otworzListaPowrot" answers the open command's
    // question with Yes.
    if (droga.startsWith(u"otworz") || droga == u"restart") {
        fx.desktop.fileOpenAnswers = {beta};
        fx.desktop.msgAnswers = {droga == u"otworzListaPowrot" ? MsgAnswer::Yes : MsgAnswer::No};
        m->RunCommand(QStringLiteral("mnuBazaOtworz"));
        QCOMPARE(QFileInfo(BazaDatabase.Name()).fileName(), QStringLiteral("Beta.mdb"));
        QVERIFY(RejestrSelektor()->currentText().isEmpty());
    }
    // "otworzPowrot" and "otworzListaPowrot" go back to Alfa through the combo.
    if (droga.endsWith(u"Powrot"))
        baza(QStringLiteral("Alfa"));
    if (droga == u"nieudana") {
        // The file has become unreadable since the start: the switch falls back to Alfa.
        QVERIFY(QFile::remove(zla));
        QFile f(zla);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        m->cmbBaza()->SetText(QStringLiteral("Zła"));
        QCOMPARE(m->cmbBaza()->Text(), QStringLiteral("Alfa"));
        QCOMPARE(BazaDatabase.Name(), alfa);
        // The errors are taken out of the fixture and cleared; each must name the broken file, so
        // the final empty-errors check sees only errors from later steps.
        for (const QString& e : std::exchange(fx.errors, {}))
            QVERIFY2(e.contains(QStringLiteral("Zła.mdb")), qPrintable(e));
    }
    if (droga == u"restart") {
        // The program ends in Beta and starts again there; the user returns to Alfa.
        m->RunCommand(QStringLiteral("mnuZakoncz"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!mdiMenu::Instance());
        BaseDisconnect();
        QVERIFY(Main());
        m = mdiMenu::Instance();
        QCOMPARE(m->cmbBaza()->Text(), QStringLiteral("Beta"));
        QVERIFY(RejestrSelektor()->currentText().isEmpty());
        baza(QStringLiteral("Alfa"));
    }
    // The wizard routes: "kreator" and "kreatorKolejny" add the register "Nowy", and "usun"
    // deletes "Sprzęt".
    if (droga.startsWith(u"kreator") || droga == u"usun") {
        ModalDriver modal;
        modal.expect(QStringLiteral("kreRejkvi"), [&droga, &fx](QWidget* okno) {
            auto* k = qobject_cast<kreRejkvi*>(okno);
            if (droga == u"usun") {
                // Deletion: choose the delete option, go on, pick "Sprzęt", queue Yes for the
                // confirmation before the next step, then step on twice to the end.
                k->findChild<QRadioButton*>(QStringLiteral("opUsun"))->setChecked(true);
                k->DalejClick();
                auto* lista = k->findChild<VorCombo*>(QStringLiteral("cmbRejestrUsun"));
                lista->SetText(QStringLiteral("Sprzęt"));
                fx.desktop.msgAnswers = {MsgAnswer::Yes};
                k->DalejClick();
                k->DalejClick();
            } else {
                // Creation: name "Nowy" and type "L", then five more steps. On Beta it becomes
                // current as the only register; on Alfa the current "Sprzęt" stays.
                k->DalejClick();
                k->findChild<QLineEdit*>(QStringLiteral("txtNazwa"))->setText(QStringLiteral("Nowy"));
                k->DalejClick();
                k->findChild<VorCombo*>(QStringLiteral("cmbRodzaj"))->SetValue(QStringLiteral("L"));
                for (int i = 0; i < 5; ++i)
                    k->DalejClick();
            }
            // Confirms that the clicks reached the wizard's last page before it is closed.
            QVERIFY(k->Plansze().Koniec());
            k->close();
        });
        m->RunCommand(QStringLiteral("mnuNarzKreRejestr"));
        QVERIFY(modal.done());
    }

    VorCombo* selektor = RejestrSelektor();
    // Both the displayed text and the combo's text must match, and ekranAktualny makes sure no
    // earlier text is left painted.
    QCOMPARE(selektor->ShownText(), oczekiwany);
    QCOMPARE(selektor->Text(), oczekiwany);
    QVERIFY(ekranAktualny(selektor));
    const qint32 biezacy = RegisterServices().RejestrBiezacyIndrkv();
    // A register is current exactly when a name is expected.
    QCOMPARE(biezacy > 0, !oczekiwany.isEmpty());
    // When none is current both sides are 0, so the selector value is compared only when a key
    // exists.
    QCOMPARE(biezacy > 0 ? selektor->Value().toInt() : 0, biezacy);
    // Except after the wizard routes, the stored register is still Sprzęt's key, even after Beta,
    // a file without it, was opened.
    if (droga != u"kreator" && droga != u"usun")
        QCOMPARE(RegParProgRead(QStringLiteral("Rejestr"), QString()), QString::number(sprzet));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u'\n')));
}

// A user who may only view: "Nowy", "Popraw" and "Usuń" of the item list and the employee list are
// disabled, in the buttons and the pop-up menu, and a command that still reaches a list says why in Polish
// and changes nothing; the administrator gets them back at once.
void TestRejestryKomendy::podgladBezEdycji()
{
    qApp->setQuitOnLastWindowClosed(false);
    ShellFixture fx;
    RejestrySerwisy rejestry;
    RegisterServicesSet(&rejestry);
    const auto koniec = qScopeGuard([] {
        ShellFixture::zamknijOkno();
        RegisterServicesSet(nullptr);
    });
    PracownicyKomendyInstaluj();
    PrzedmiotyKomendyInstaluj();
    uruchom(fx);
    QVERIFY(BazaPolaczona);
    mdiMenu* m = mdiMenu::Instance();
    rejestrDodaj(QStringLiteral("Sprzęt"));
    RejestryListyOdswiez();
    VorCombo* selektor = RejestrSelektor();
    selektor->setCurrentIndex(selektor->findText(QStringLiteral("Sprzęt")));
    const qint32 sprzet = RegisterServices().RejestrBiezacyIndrkv();
    QVERIFY(sprzet > 0);
    // One item "Biurko" in "Sprzęt" with Indpra 0, so the item list has a row to edit or delete.
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Indoso) VALUES (?, 'Biurko', 0, 'AD')"),
        {sprzet});
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie) VALUES ('Nowak', 'Anna')"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) VALUES "
                                        "('JP', 'Podgląd', 'Jan', True, False)"));
    // Returns the first column of a count query, used to show that nothing was added or deleted.
    const auto liczba = [](const QString& sql) {
        jet::Recordset rs = BazaDatabase.OpenRecordset(sql, QList<jet::Value>{}, jet::dbOpenSnapshot);
        const qint64 n = rs.GetInt64(0);
        rs.Close();
        return n;
    };

    // One list under test: the command that opens it, its window name, the expected refusal text
    // and the query that counts its rows.
    struct Lista
    {
        const char* komenda;
        const char* okno;
        QString odmowa;
        QString licz;
    };
    for (const Lista& l : {Lista{"mnuKarPrzedmioty", "karKVKAR",
                                 QStringLiteral("Nie masz uprawnień do zmiany danych w tym rejestrze."),
                                 QStringLiteral("SELECT Count(*) FROM kvkar")},
                           Lista{"mnuSloPracownicy", "karSWPRA",
                                 QStringLiteral("Nie masz uprawnień do zmiany danych pracowników."),
                                 QStringLiteral("SELECT Count(*) FROM swpra")}}) {
        // Each pass starts as the administrator, so the list opens with editing enabled.
        BaseSetUser(BazaDatabase, QStringLiteral("AD"));
        m->RunCommand(QLatin1String(l.komenda));
        QWidget* okno = nullptr;
        QVERIFY(FormFind(QLatin1String(l.okno), okno));
        // Returns -1 when the button and the menu entry disagree, otherwise 1 or 0, so a single
        // compare checks both agreement and state.
        const auto wlaczone = [m, okno](const char* przycisk, const char* wpis) {
            const bool b = okno->findChild<QPushButton*>(QLatin1String(przycisk))->isEnabled();
            const bool w = m->Command(QLatin1String(wpis))->isEnabled();
            if (b != w)
                return -1;
            return b ? 1 : 0;
        };
        // Waits for the newly opened window to enable its commands.
        QTRY_COMPARE(wlaczone("cmdNowy", "mnuRSNowy"), 1);
        QCOMPARE(wlaczone("cmdPopraw", "mnuRSPopraw"), 1);
        QCOMPARE(wlaczone("cmdUsun", "mnuRSUsun"), 1);

        BaseSetUser(BazaDatabase, QStringLiteral("JP"));
        QCOMPARE(wlaczone("cmdNowy", "mnuRSNowy"), 0);
        QCOMPARE(wlaczone("cmdPopraw", "mnuRSPopraw"), 0);
        QCOMPARE(wlaczone("cmdUsun", "mnuRSUsun"), 0);

        // Reached all the same (a key, a window opened before): the user is told why; nothing changes.
        const qint64 przed = liczba(l.licz);
        // Both list windows are used through IListCommands, so the handlers can be called
        // directly, past the disabled buttons.
        auto* komendy = dynamic_cast<IListCommands*>(okno);
        // Yes is queued in case a confirmation is asked, so the single box shown must be the
        // refusal.
        for (const auto& polecenie : {&IListCommands::cmdNowy_Click, &IListCommands::cmdUsun_Click}) {
            fx.desktop.msgBoxes.clear();
            fx.desktop.msgAnswers = {MsgAnswer::Yes};
            (komendy->*polecenie)();
            QCOMPARE(fx.desktop.msgBoxes.size(), 1);
            QCOMPARE(fx.desktop.msgBoxes[0].text, l.odmowa);
        }
        QCOMPARE(liczba(l.licz), przed);
        // Neither window named here may have been opened by the refused commands.
        QVERIFY(!FormFind(QStringLiteral("dokKVKAR"), okno) && !FormFind(QStringLiteral("dokSWPRA"), okno));

        BaseSetUser(BazaDatabase, QStringLiteral("AD"));
        // The list is still open, and after switching back to the administrator its Delete is
        // enabled again at once.
        QVERIFY(FormFind(QLatin1String(l.okno), okno));
        QCOMPARE(wlaczone("cmdUsun", "mnuRSUsun"), 1);
        // The list is unloaded so that the next pass opens its own window.
        WindowRegistry::Unload(okno);
    }
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u'\n')));
}

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(TestRejestryKomendy)
#include "tst_RejestryKomendy.moc"
