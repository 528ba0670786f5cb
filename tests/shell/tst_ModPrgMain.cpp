#include "DesktopGui.h"
#include "KoniecTestowy.h"
#include "ModPrgBazy.h"
#include "ModPrgMain.h"
#include "ModSysBaza.h"
#include "ModSysBazy.h"
#include "ModSysForm.h"
#include "ModSysKoniec.h"
#include "ModSysLayout.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "ShellFixture.h"
#include "StatusPanels.h"
#include "Strukton.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "frmSplash.h"
#include "mdiMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

const QString Program = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz");

QString pierwszaBaza()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Deruroraz.mdb"));
}

void zepsuj(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
}

// A start window made as the list windows are: its making may let events run (where an end asked for
// arrives, see KoniecTestowy.h), and then it reads the database as a list's query does.
class OknoStartowe : public QWidget
{
public:
    static inline bool zdarzenia = false;         // its making lets events run
    static inline int zrobione = 0;               // made
    static inline int pokazane = 0;               // shown
    static inline bool bazaPoZdarzeniach = true;  // the database could be read after the events
    static inline std::function<void()> wTrakcie; // runs while it is made

    OknoStartowe()
    {
        ++zrobione;
        if (wTrakcie)
            wTrakcie();
        if (zdarzenia)
            QCoreApplication::processEvents();
        bool czyta = false;
        try {
            jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT Count(*) FROM dbprg"));
            czyta = !rs.Eof();
            rs.Close();
        } catch (...) {
            ErrIgnore("a closed database is what the test looks for");
        }
        bazaPoZdarzeniach = bazaPoZdarzeniach && BazaPolaczona && czyta;
    }

    static void zeruj()
    {
        zdarzenia = false;
        zrobione = pokazane = 0;
        bazaPoZdarzeniach = true;
        wTrakcie = {};
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        ++pokazane;
        QWidget::showEvent(event);
    }
};

const char* const KomendyStartu[] = {"mnuKarDeruroraz", "mnuKarPrzedmioty", "mnuSloPracownicy"};

void komendyStartu(bool testowe)
{
    for (const char* nazwa : KomendyStartu) {
        mdiMenu::CommandHandlerSet(QLatin1String(nazwa), testowe ? mdiMenu::CommandHandler([](mdiMenu&) {
                                       FormShowMdi([](QWidget*) -> QWidget* { return new OknoStartowe; },
                                                   QStringLiteral("karTEST"));
                                   })
                                                                 : mdiMenu::CommandHandler());
    }
}

bool widoczneOkna()
{
    const QList<QWidget*> okna = QApplication::topLevelWidgets();
    return std::any_of(okna.begin(), okna.end(), [](QWidget* w) { return w->isVisible(); });
}

} // namespace

// The start-up: first use, one known database, a failing one; the start window; closing.
class TstModPrgMain : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    QStringList run;

    mdiMenu* m() const { return mdiMenu::Instance(); }
    bool on(const char* name) const { return m()->Command(QLatin1String(name))->isEnabled(); }

    void bezBazy()
    {
        QVERIFY(!BazaPolaczona);
        for (const char* name : {"mnuKartoteka", "mnuSlownik", "mnuParametry", "mnuRaport", "mnuBazaNazwa",
                                 "mnuBazaDrukuj", "mnuNarzZmienUzyt"})
            QVERIFY2(!on(name), name);
        for (const char* name : {"mnuBazaOtworz", "mnuZakoncz", "mnuPomoc"})
            QVERIFY2(on(name), name);
    }

private slots:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        // As the program: a signal ends it as the session's end does.
        KoniecSygnalyInstaluj();
    }
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        QFile::remove(pierwszaBaza());
        RegSave(Program, QStringLiteral("Folder pakiet"), QStringLiteral(STRUKTON_DIR));
        run.clear();
        mdiMenu::CommandHandlerSet(QStringLiteral("mnuKarDeruroraz"), [this](mdiMenu&) { run << "panel"; });
    }
    void cleanup()
    {
        komendyStartu(false);
        OknoStartowe::zeruj();
        qunsetenv("DZ_TEST_KONIEC");
        qunsetenv("DZ_TEST_KONIEC_KROK");
        fx.reset();
    }

    void firstUseMakesAndOpensADatabase()
    {
        RegSave(Program, QStringLiteral("Okno start"), QStringLiteral("Panel"));
        QVERIFY(Main());
        QVERIFY(m());
        QVERIFY(m()->isVisible());
        QVERIFY(BazaPolaczona);
        QCOMPARE(QDir::cleanPath(BazaDatabase.Name()), QDir::cleanPath(pierwszaBaza()));
        QCOMPARE(m()->cmbBaza()->Text(), QStringLiteral("Deruroraz"));
        QCOMPARE(RegRead(RegBaseKeyPath(QStringLiteral("Deruroraz")), QStringLiteral("Folder"), QString()),
                 BazaDatabase.Name());
        QCOMPARE(UzytIndoso, QStringLiteral("AD"));
        QCOMPARE(m()->StatusMenu()->text(2).trimmed(), QStringLiteral("Programu Administrator"));
        QVERIFY(on("mnuKartoteka"));
        QVERIFY(!on("mnuBazaDrukuj")); // no list window is active
        QCOMPARE(run, QStringList{"panel"});
        // The settings keys and options were read on the way.
        QCOMPARE(ProgramKey, Program);
        QCOMPARE(KolorTla, KolorTlaDomyslny);
        QCOMPARE(RegRead(Program, QStringLiteral("Kolor tla"), QString()), KolorTlaDomyslny);
        QVERIFY(AppHelpFile.endsWith(QStringLiteral("Deruroraz.html")));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<frmSplash*>(w) || !w->isVisible());
        QVERIFY(fx->errors.isEmpty());
    }

    void firstUseWithoutTheCreatorLeavesOnlyOpening()
    {
        RegSave(Program, QStringLiteral("Folder pakiet"), fx->dir());
        RegSave(Program, QStringLiteral("Okno start"), QStringLiteral("Panel"));
        QVERIFY(Main());
        bezBazy();
        QVERIFY(!m()->cmbBaza()->isEnabled());
        QVERIFY(run.isEmpty());
        QVERIFY(!m()->mdiTimer()->isActive());
    }

    void oneKnownDatabase()
    {
        const QString p = fx->nowaBaza(QStringLiteral("Firma.mdb"));
        fx->znanaBaza(QStringLiteral("Firma"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Auto Refresh"), QStringLiteral("5"));
        QVERIFY(Main());
        QVERIFY(BazaPolaczona);
        QCOMPARE(BazaDatabase.Name(), p);
        QCOMPARE(m()->cmbBaza()->Text(), QStringLiteral("Firma"));
        QCOMPARE(BazaLista.size(), 1);
        QCOMPARE(BazaLista.at(0).Uzytkownik, QStringLiteral("AD"));
        QVERIFY(on("mnuSlownik"));
        QVERIFY(m()->mdiTimer()->isActive());
        QCOMPARE(m()->mdiTimer()->interval(), 60000);
        QVERIFY(!QFile::exists(pierwszaBaza()));
        QVERIFY(run.isEmpty()); // no "Okno start"
        QVERIFY(fx->errors.isEmpty());
    }

    // Every known database was removed by the user: no first database is made again, only opening one
    // is offered.
    void noFirstDatabaseAfterTheListWasEmptied()
    {
        BazyListaZnanaZapisz();
        QVERIFY(Main());
        bezBazy();
        QVERIFY(!QFile::exists(pierwszaBaza()));
        QVERIFY(fx->desktop.programRuns.isEmpty());
    }

    // The first database is tested like any other file: an older one left by an earlier first start is
    // offered the upgrade.
    void firstDatabaseGoesThroughTheCheck()
    {
        QDir().mkpath(QFileInfo(pierwszaBaza()).path());
        StruktonUtworz(pierwszaBaza(), {2, 2});
        fx->desktop.msgAnswers = {MsgAnswer::No};
        QVERIFY(Main());
        bezBazy();
        QCOMPARE(fx->desktop.msgBoxes.size(), 1);
        QVERIFY(fx->desktop.msgBoxes.first().text.contains(
            QStringLiteral("posiada strukturę danych w wersji: 2.2")));
        // The file is known now: the next start makes nothing.
        QVERIFY(BazyListaZnana());
    }

    // The user closes the main window while the start-up waits for the structure upgrade: the start-up
    // stops and the program ends with the window.
    void closingTheWindowDuringTheUpgradeStopsTheStart()
    {
        const QString p = fx->path(QStringLiteral("Stara.mdb"));
        StruktonUtworz(p, {2, 2});
        fx->znanaBaza(QStringLiteral("Stara"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Baza"), QStringLiteral("Stara"));
        // Another known database, which its check would name as no database of the program.
        const QString zepsuta = fx->path(QStringLiteral("Zepsuta.mdb"));
        zepsuj(zepsuta);
        fx->znanaBaza(QStringLiteral("Zepsuta"), zepsuta);
        fx->desktop.msgAnswers = {MsgAnswer::Yes};
        fx->desktop.onRunProgram = [this](const ProgramRun&) -> std::optional<ProgramResult> {
            m()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return std::nullopt; // the tool runs on
        };
        QVERIFY(!Main());
        QVERIFY(!m());
        // No other database was checked after the window closed.
        for (const auto& pytanie : fx->desktop.msgBoxes)
            QVERIFY2(!pytanie.text.contains(QStringLiteral("Zepsuta")), qPrintable(pytanie.text));
        QCOMPARE(fx->desktop.programResults.size(), 1);
        QVERIFY(fx->desktop.programResults.first().Ok());
        QVERIFY(!BazaPolaczona);
        QVERIFY(run.isEmpty());
    }

    // The splash steps aside for any window that shows (a message, a login), real ones included.
    void splashNeverCoversAMessage()
    {
        auto* s = new frmSplash;
        QPointer<frmSplash> guard(s);
        s->show();
        QVERIFY(s->isVisible());
        bool splashSeen = true;
        QTimer::singleShot(0, [&splashSeen] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    splashSeen = false;
                    for (QWidget* o : QApplication::topLevelWidgets())
                        splashSeen = splashSeen || (qobject_cast<frmSplash*>(o) && o->isVisible());
                    box->buttons().first()->click();
                }
            }
        });
        DesktopGui().MsgBox(QStringLiteral("Komunikat"));
        QVERIFY(!splashSeen);
        QVERIFY(guard);
        QVERIFY(!s->isVisible());
        delete s;

        s = new frmSplash;
        s->show();
        QDialog logowanie;
        logowanie.show();
        QVERIFY(!s->isVisible());
        delete s;
    }

    void failingKnownDatabase()
    {
        const QString p = fx->path(QStringLiteral("Zepsuta.mdb"));
        zepsuj(p);
        fx->znanaBaza(QStringLiteral("Zepsuta"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Okno start"), QStringLiteral("Panel"));
        QVERIFY(Main());
        bezBazy();
        QVERIFY(run.isEmpty());
        // A file in which no database of the program can be found is told as such, naming it.
        const auto powiedziano =
            std::any_of(fx->desktop.msgBoxes.begin(), fx->desktop.msgBoxes.end(), [&](const auto& m) {
                return m.text.startsWith(QStringLiteral("Plik: ") + QDir::toNativeSeparators(p) +
                                         QStringLiteral(" nie jest bazą"));
            });
        QVERIFY(powiedziano);
        QVERIFY(!QFile::exists(pierwszaBaza())); // a known database is no first use
    }

    void closing_data()
    {
        QTest::addColumn<QString>("zapisz");
        QTest::newRow("not saved") << "0";
        QTest::newRow("saved") << "1";
    }
    void closing()
    {
        QFETCH(QString, zapisz);
        const QString p = fx->nowaBaza(QStringLiteral("Firma.mdb"));
        fx->znanaBaza(QStringLiteral("Firma"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Zapisz przy wyjsciu"), zapisz);
        QVERIFY(Main());
        RegParProgSave(QStringLiteral("Okno testu"), QStringLiteral("x"));
        QStringList log;
        RejestryTestowe rejestry(&log, 3, 11, 2024);
        m()->RunCommand(QStringLiteral("mnuZakoncz"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m());
        // The connection ended with the window: the register closed, nothing left beside it.
        QVERIFY(!BazaPolaczona);
        for (const char* obok : {".lck", "-wal", "-shm"})
            QVERIFY2(!QFile::exists(p + QLatin1String(obok)), obok);
        const bool saved = zapisz == QLatin1String("1");
        QCOMPARE(RegRead(Program, QStringLiteral("Baza"), QStringLiteral("?")),
                 saved ? QStringLiteral("Firma") : QString());
        const auto wartosc = [](const char* name) {
            return RegValueGet(Program, QLatin1String(name)).toString();
        };
        QCOMPARE(wartosc("Rejestr"), saved ? QStringLiteral("3") : QString());
        QCOMPARE(wartosc("Miesiac"), saved ? QStringLiteral("11") : QString());
        QCOMPARE(wartosc("Rok"), saved ? QStringLiteral("2024") : QString());
        QCOMPARE(RegValueGet(Program, QStringLiteral("Okno testu")).isValid(), saved);
        // The band widths are saved either way, under the caption and the screen width.
        const QString bar = Program + QStringLiteral("\\Bar Deruroraz\\") + QString::number(ScreenWidth());
        for (int i = 1; i <= 4; ++i)
            QVERIFY(RegValueGet(bar, QStringLiteral("Bar %1 Width").arg(i)).isValid());
    }

    // The end asked for during the start-up, before a step or while the start window is made, in each way a
    // user or the system ends the program: the steps left do not run and no window shows after it; the
    // start window's making still reads an open database, and the window is never shown; the main window
    // closes, the register with it, and the database remembered stays for the next start.
    void koniecWStarcie_data()
    {
        QTest::addColumn<QString>("krok");       // "przed:<step>" or "w:<step>" (KoniecTestowy.h)
        QTest::addColumn<QString>("jak");        // the way out (KoniecTestowy.h)
        QTest::addColumn<bool>("zdarzenia");     // the start window's making lets events run
        QTest::addColumn<QStringList>("zaszlo"); // what ran before the end; nothing else did

        const QStringList okno{"okno", "główne"};
        const QStringList lista = okno + QStringList{"lista"};
        const QStringList rejestr = lista + QStringList{"rejestr"};
        const QStringList uzytkownik = rejestr + QStringList{"uzytkownik"};
        const QStringList start = uzytkownik + QStringList{"okno start"};
        QTest::newRow("przed kluczami") << "przed:klucze"
                                        << "sygnal" << false << QStringList();
        QTest::newRow("przed sprawdzeniem kopii") << "przed:instancja"
                                                  << "sesja" << false << QStringList();
        QTest::newRow("przed oknem głównym") << "przed:okno"
                                             << "sygnal" << false << QStringList();
        // Asked for while the main window lays itself out, before it shows: it never does.
        QTest::newRow("w trakcie okna głównego") << "w:okno"
                                                 << "sesja" << false << QStringList{"okno"};
        QTest::newRow("przed listą baz") << "przed:bazy"
                                         << "menu" << false << okno;
        QTest::newRow("przed połączeniem") << "przed:polaczenie"
                                           << "okno" << false << lista;
        QTest::newRow("przed odczytem rejestru") << "przed:rejestr"
                                                 << "sesja" << false << lista;
        QTest::newRow("przed użytkownikiem") << "przed:uzytkownik"
                                             << "menu" << false << rejestr;
        QTest::newRow("przed oknem startowym") << "przed:okno start"
                                               << "okno" << false << uzytkownik;
        QTest::newRow("w zdarzeniach okna startowego") << "w:okno start"
                                                       << "menu" << true << start;
        // Maximised in the window area, it shows before the events run.
        QTest::newRow("po dodaniu okna startowego") << "w:okno start"
                                                    << "sesja" << false << start + QStringList{"pokazane"};
        QTest::newRow("w zdarzeniach okna startowego, SIGTERM") << "w:okno start"
                                                                << "sygnal" << true << start;
        QTest::newRow("przed zegarem") << "przed:zegar"
                                       << "okno" << false << start + QStringList{"pokazane"};
    }
    void koniecWStarcie()
    {
        QFETCH(QString, krok);
        QFETCH(QString, jak);
        QFETCH(bool, zdarzenia);
        QFETCH(QStringList, zaszlo);
        const QString p = fx->nowaBaza(QStringLiteral("Firma.mdb"));
        fx->znanaBaza(QStringLiteral("Firma"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Okno start"), QStringLiteral("Przedmioty"));
        RegSave(Program, QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("1"));
        RegSave(Program, QStringLiteral("Baza"), QStringLiteral("Firma"));
        QStringList log;
        RejestryTestowe rejestry(&log);
        UzytIndoso.clear();
        komendyStartu(true);
        OknoStartowe::zdarzenia = zdarzenia;
        qputenv("DZ_TEST_KONIEC", jak.toUtf8());
        qputenv("DZ_TEST_KONIEC_KROK", krok.toUtf8());

        // Whether the main window ever showed.
        struct Pokazy : QObject
        {
            bool glowne = false;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                glowne = glowne || (e->type() == QEvent::Show && qobject_cast<mdiMenu*>(o));
                return false;
            }
        } pokazy;
        qApp->installEventFilter(&pokazy);
        const bool uruchomiony = Main();
        qApp->removeEventFilter(&pokazy);
        QVERIFY(!uruchomiony);
        QVERIFY(!m());
        QVERIFY(!widoczneOkna());
        QVERIFY(!KoniecZadany());
        QVERIFY(!BazaPolaczona);
        for (const char* obok : {".lck", "-wal", "-shm"})
            QVERIFY2(!QFile::exists(p + QLatin1String(obok)), obok);
        QVERIFY(fx->desktop.msgBoxes.isEmpty());
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        QCOMPARE(RegRead(Program, QStringLiteral("Baza"), QString()), QStringLiteral("Firma"));

        const QString pasek = Program + QStringLiteral("\\Bar Deruroraz\\") + QString::number(ScreenWidth());
        QStringList stalo;
        if (RegValueGet(pasek, QStringLiteral("Bar 1 Width")).isValid())
            stalo << "okno"; // saved by its closing
        if (pokazy.glowne)
            stalo << "główne";
        if (!BazaLista.isEmpty())
            stalo << "lista";
        if (log.contains(QStringLiteral("BazaOdczyt")))
            stalo << "rejestr";
        if (UzytIndoso == QLatin1String("AD"))
            stalo << "uzytkownik";
        if (OknoStartowe::zrobione > 0)
            stalo << "okno start";
        if (OknoStartowe::pokazane > 0)
            stalo << "pokazane";
        QCOMPARE(stalo, zaszlo);
        QVERIFY(OknoStartowe::bazaPoZdarzeniach);
    }

    // Modal windows of the start-up (a login, a question, a progress window): the one open when the end is
    // asked for and every one that opens afterwards is refused as Esc refuses it, so the start-up never
    // waits on one after the main window went.
    void koniecOdrzucaOknaModalne()
    {
        const QString p = fx->nowaBaza(QStringLiteral("Firma.mdb"));
        fx->znanaBaza(QStringLiteral("Firma"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Okno start"), QStringLiteral("Przedmioty"));
        komendyStartu(true);
        QList<int> wyniki;
        bool przerwany = false;
        bool glowneWidoczne = true;
        OknoStartowe::wTrakcie = [&] {
            // The windows are real; a refusal that never comes ends them after a while, failing the test.
            QTimer bezpiecznik;
            bezpiecznik.setInterval(5000);
            QObject::connect(&bezpiecznik, &QTimer::timeout, [] {
                if (QWidget* w = QApplication::activeModalWidget())
                    static_cast<QDialog*>(w)->done(2);
            });
            bezpiecznik.start();
            // A progress window open when the end is asked for, read as the start-up's readings read theirs.
            QProgressDialog postep(QStringLiteral("Odczytywanie..."), QStringLiteral("Przerwij"), 0, 100);
            postep.setWindowModality(Qt::ApplicationModal);
            postep.show();
            QTimer::singleShot(0, [] { KoniecTestowyZakoncz(); });
            QDeadlineTimer czas(5000);
            while (!postep.wasCanceled() && !czas.hasExpired())
                QCoreApplication::processEvents();
            przerwany = postep.wasCanceled();
            glowneWidoczne = m() && m()->isVisible();
            // Windows that open afterwards: a dialog and a question.
            QDialog okno;
            wyniki << okno.exec();
            QMessageBox pytanie(QMessageBox::Question, QStringLiteral("Pytanie"), QStringLiteral("Dalej?"),
                                QMessageBox::Yes | QMessageBox::No);
            wyniki << pytanie.exec();
        };
        qputenv("DZ_TEST_KONIEC", "sesja");
        QVERIFY(!Main());
        QVERIFY(przerwany);
        QCOMPARE(wyniki, (QList<int>{QDialog::Rejected, QMessageBox::No}));
        QVERIFY(!glowneWidoczne); // hidden as soon as the end was asked for
        QCOMPARE(OknoStartowe::pokazane, 0);
        QVERIFY(!m());
        QVERIFY(!BazaPolaczona);
    }

    // A window kept open when the end is carried out (the user kept its unsaved changes): the main window
    // shows again and the start-up goes on with the steps left.
    void koniecCofnietyPrzezOkno()
    {
        const QString p = fx->nowaBaza(QStringLiteral("Firma.mdb"));
        fx->znanaBaza(QStringLiteral("Firma"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Auto Refresh"), QStringLiteral("5"));
        RegSave(Program, QStringLiteral("Okno start"), QStringLiteral("Przedmioty"));
        komendyStartu(true);
        struct Zmienione : QWidget
        {
            void closeEvent(QCloseEvent* e) override { e->ignore(); }
        };
        QPointer<Zmienione> karta;
        OknoStartowe::wTrakcie = [&] {
            karta = new Zmienione;
            karta->setObjectName(QStringLiteral("karTESTKARTA"));
            WindowRegistry::Load(karta);
            KoniecTestowyZakoncz();
        };
        qputenv("DZ_TEST_KONIEC", "menu");
        QVERIFY(Main());
        QVERIFY(m() && m()->isVisible());
        QVERIFY(!KoniecZadany());
        QVERIFY(BazaPolaczona);
        QCOMPARE(OknoStartowe::pokazane, 0);  // made while the end was asked for
        QVERIFY(m()->mdiTimer()->isActive()); // the step after the start window ran
        QVERIFY(karta);
        WindowRegistry::Forget(karta);
        delete karta.data();
    }

    // After the start-up, the end asked for while a list window is made: the window is never shown, its
    // making reads an open database, and once it returned the main window closes, the register with it,
    // and the program's event loop ends as with the last window closed.
    void koniecWTrakcieOtwieraniaOkna()
    {
        const QString p = fx->nowaBaza(QStringLiteral("Firma.mdb"));
        fx->znanaBaza(QStringLiteral("Firma"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        QVERIFY(Main());
        komendyStartu(true);
        OknoStartowe::zdarzenia = true;
        bool poKomendzie = false;
        OknoStartowe::wTrakcie = [] { QTimer::singleShot(0, [] { KoniecTestowyZakoncz(); }); };
        qputenv("DZ_TEST_KONIEC", "menu");
        QTimer::singleShot(0, [&] {
            m()->RunCommand(QStringLiteral("mnuKarPrzedmioty"));
            // The window's making returned: the main window waits hidden, the database still open.
            poKomendzie = m() && !m()->isVisible() && BazaPolaczona;
        });
        // A loop that does not end fails the test instead of hanging it.
        QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
        qApp->setQuitOnLastWindowClosed(true);
        const int kod = QCoreApplication::exec();
        qApp->setQuitOnLastWindowClosed(false);
        QCOMPARE(kod, 0);
        QVERIFY(poKomendzie);
        QCOMPARE(OknoStartowe::zrobione, 1);
        QCOMPARE(OknoStartowe::pokazane, 0);
        QVERIFY(OknoStartowe::bazaPoZdarzeniach);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m());
        QVERIFY(!BazaPolaczona);
        for (const char* obok : {".lck", "-wal", "-shm"})
            QVERIFY2(!QFile::exists(p + QLatin1String(obok)), obok);
    }

    void helpFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("plik");
        QTest::newRow("program folder")
            << "" << QCoreApplication::applicationDirPath() + "/Help/Deruroraz.html";
        QTest::newRow("help folder") << "/srv/Pomoc"
                                     << "/srv/Pomoc/Deruroraz.html";
    }
    void helpFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, plik);
        FolderPomoc = folder;
        HelpFileUstaw();
        QCOMPARE(AppHelpFile, QDir::toNativeSeparators(plik));
        FolderPomoc.clear();
    }

    void splashClosesOnAClickAndShowsTheVersion()
    {
        auto* s = new frmSplash;
        s->show();
        QVERIFY(s->lblWersja()->text().startsWith(QStringLiteral("Wersja ")));
        QCOMPARE(s->lblWersja()->text().count(QLatin1Char('.')), 2);
        QPointer<frmSplash> guard(s);
        QTest::keyClick(s, Qt::Key_Escape);
        QVERIFY(s->isVisible());
        QTest::mouseClick(s, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }
};

QTEST_MAIN(TstModPrgMain)
#include "tst_ModPrgMain.moc"
