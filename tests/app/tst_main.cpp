#include "ModSysBazaStrony.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "SettingsStore.h"
#include "Strukton.h"
#include "jet/files/FileLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Program = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz");

struct Przebieg
{
    bool uruchomiony = false; // the start-up ended with the main window shown
    QProcess::ExitStatus stan = QProcess::CrashExit;
    int kod = -1;
    QString bledy;
};

} // namespace

// The program and the creator tool run as a user runs them, in a process of their own with their own
// settings and folders, and ended as a user ends them: every way out ends the process normally with
// status 0 and leaves the register closed, nothing beside it, so that the next start finds it closed
// cleanly.
class TstMain : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dom;

    QString folder(const QString& nazwa) const { return m_dom->filePath(nazwa); }

    // Writes the child's settings store from this process.
    void ustawienia(const std::function<void()>& zapis)
    {
        SettingsStore::instance().setPath(folder(QStringLiteral("config/Deruroraz/settings.db")));
        zapis();
        SettingsStore::instance().setPath(QString());
    }

    QProcessEnvironment srodowisko(const QString& koniec, const QString& krok = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dom->path());
        for (const char* nazwa : {"config", "data", "cache"})
            env.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(nazwa).toUpper()),
                       folder(QLatin1String(nazwa)));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder(QStringLiteral("runtime")));
        env.insert(QStringLiteral("TMPDIR"), folder(QStringLiteral("tmp")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!koniec.isEmpty())
            env.insert(QStringLiteral("DZ_TEST_KONIEC"), koniec);
        if (!krok.isEmpty())
            env.insert(QStringLiteral("DZ_TEST_KONIEC_KROK"), krok);
        return env;
    }

    // Starts the program and, once its start-up ended, ends it the way koniec names (its standard input
    // closed is the signal); a start-up that ends the program by itself is waited for as it is.
    Przebieg uruchom(const QString& program, const QStringList& argumenty, const QString& koniec,
                     QProcess* p = nullptr, const QString& krok = QString())
    {
        QProcess wlasny;
        if (!p)
            p = &wlasny;
        p->setProcessEnvironment(srodowisko(koniec, krok));
        p->start(program, argumenty);
        Przebieg wynik;
        if (!p->waitForStarted(60000))
            return wynik;
        QByteArray wyjscie;
        const QDeadlineTimer czas(120000);
        while (!koniec.isEmpty() && !wyjscie.contains("uruchomiony\n") && p->state() == QProcess::Running &&
               !czas.hasExpired()) {
            p->waitForReadyRead(1000);
            wyjscie += p->readAllStandardOutput();
        }
        wynik.uruchomiony = wyjscie.contains("uruchomiony\n");
        if (p == &wlasny)
            zakoncz(*p, wynik);
        return wynik;
    }

    static void zakoncz(QProcess& p, Przebieg& wynik)
    {
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            p.kill();
        wynik.stan = p.exitStatus();
        wynik.kod = p.exitCode();
        wynik.bledy = QString::fromUtf8(p.readAllStandardError());
    }

    // The process ended normally with status 0 and the register is closed: no lock file, log or shared
    // memory beside it, and nothing that makes the next open take it as left open.
    static void czysto(const Przebieg& p, const QString& baza)
    {
        QVERIFY2(p.stan == QProcess::NormalExit, qPrintable(p.bledy));
        QVERIFY2(p.kod == 0, qPrintable(p.bledy));
        QVERIFY(QFile::exists(baza));
        for (const char* obok : {".lck", "-wal", "-shm", "-journal"})
            QVERIFY2(!QFile::exists(baza + QLatin1String(obok)), obok);
        QVERIFY(!jet::FileLock::leftOpen(baza));
    }

    QString pierwszaBaza() const
    {
        QDirIterator it(folder(QStringLiteral("data")), {QStringLiteral("*.mdb")}, QDir::Files,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

private slots:
    void init()
    {
        m_dom = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dom->isValid());
        for (const char* nazwa : {"config", "data", "cache", "tmp"})
            QVERIFY(QDir().mkpath(folder(QLatin1String(nazwa))));
        QVERIFY(QDir().mkdir(folder(QStringLiteral("runtime"))));
        QVERIFY(QFile::setPermissions(folder(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void program_data()
    {
        QTest::addColumn<QString>("baza");   // the known register: "" none (the first start makes one);
                                             // "brak" a file that is gone; else the user remembered
                                             // ("nikt": none, the login asks)
        QTest::addColumn<QString>("koniec"); // "menu": Baza › Zakończ; "okno": the main window closed
        QTest::addColumn<QString>("okno");   // a text of the window the start-up shows ("" none)

        const QString menu = QStringLiteral("menu");
        const QString zamkniecie = QStringLiteral("okno");
        QTest::newRow("pierwszy start, Zakończ") << QString() << menu << QString();
        QTest::newRow("zamknięcie okna") << QStringLiteral("AD") << zamkniecie << QString();
        QTest::newRow("koniec sesji") << QStringLiteral("AD") << QStringLiteral("sesja") << QString();
        QTest::newRow("SIGTERM") << QStringLiteral("AD") << QStringLiteral("sygnal") << QString();
        QTest::newRow("odmowa logowania")
            << QStringLiteral("nikt") << menu << QStringLiteral("okno: Logowanie do: Firma");
        QTest::newRow("brak pliku bazy") << QStringLiteral("brak") << zamkniecie
                                         << QStringLiteral("okno: Deruroraz: Brak dostępu do pliku bazy");
    }

    void program()
    {
        QFETCH(QString, baza);
        QFETCH(QString, koniec);
        QFETCH(QString, okno);

        QString sciezka;
        const bool brak = baza == QLatin1String("brak");
        if (!baza.isEmpty()) {
            sciezka = folder(QStringLiteral("Firma.mdb"));
            if (!brak)
                StruktonUtworz(sciezka);
            ustawienia([&] {
                RegBaseKeySave(QStringLiteral("Firma"), sciezka);
                RegSave(Program, QStringLiteral("Uzytkownik"),
                        brak                            ? QStringLiteral("AD")
                        : baza == QLatin1String("nikt") ? QString()
                                                        : baza);
            });
        }

        const Przebieg p = uruchom(QStringLiteral(DZ_PROGRAM), {}, koniec);
        QVERIFY2(p.uruchomiony, qPrintable(p.bledy));
        if (brak) {
            QVERIFY2(p.stan == QProcess::NormalExit && p.kod == 0, qPrintable(p.bledy));
            QCOMPARE(QDir(m_dom->path()).entryList({QStringLiteral("Firma.mdb*")}), QStringList());
        } else {
            if (sciezka.isEmpty())
                sciezka = pierwszaBaza();
            czysto(p, sciezka);
            if (QTest::currentTestFailed())
                return;
        }
        if (!okno.isEmpty()) {
            QVERIFY2(p.bledy.contains(okno), qPrintable(p.bledy));
            return; // a start that failed
        }
        QVERIFY2(!p.bledy.contains(QLatin1String("okno: ")), qPrintable(p.bledy));

        // The next start opens it as closed cleanly: nothing to check, no message.
        const Przebieg nastepny = uruchom(QStringLiteral(DZ_PROGRAM), {}, QStringLiteral("menu"));
        QVERIFY(nastepny.uruchomiony);
        czysto(nastepny, sciezka);
        QVERIFY2(!nastepny.bledy.contains(QLatin1String("okno: ")), qPrintable(nastepny.bledy));
        ustawienia([&] { QCOMPARE(BazaStronyPowod(sciezka), QString()); });
    }

    // The end asked for during the start-up, before each of its steps and while the start window is made:
    // the steps left do not run, the process ends normally with status 0, the register is closed with
    // nothing beside it, and the database remembered stays for the next start.
    void koniecWStarcie_data()
    {
        QTest::addColumn<QString>("krok");       // "przed:<step>" or "w:<step>" (KoniecTestowy.h)
        QTest::addColumn<QString>("jak");        // the way out (KoniecTestowy.h)
        QTest::addColumn<QString>("start");      // "Okno start"
        QTest::addColumn<QString>("uzytkownik"); // remembered; "" the login asks

        const QString przedmioty = QStringLiteral("Przedmioty");
        const QString ad = QStringLiteral("AD");
        struct Wiersz
        {
            const char* nazwa;
            const char* krok;
            const char* jak;
            const char* start;
        };
        const Wiersz wiersze[] = {
            {"przed obiektem aplikacji, SIGTERM", "przed:aplikacja", "sygnal", "Przedmioty"},
            {"przed kluczami, SIGTERM", "przed:klucze", "sygnal", "Przedmioty"},
            {"przed kluczami, koniec sesji", "przed:klucze", "sesja", "Przedmioty"},
            {"przed sprawdzeniem kopii", "przed:instancja", "sesja", "Przedmioty"},
            {"przed oknem głównym", "przed:okno", "sygnal", "Przedmioty"},
            {"przed listą baz", "przed:bazy", "menu", "Przedmioty"},
            {"przed połączeniem", "przed:polaczenie", "okno", "Przedmioty"},
            {"przed odczytem rejestru", "przed:rejestr", "sesja", "Przedmioty"},
            {"przed użytkownikiem", "przed:uzytkownik", "sygnal", "Przedmioty"},
            {"przed oknem startowym: przedmioty", "przed:okno start", "menu", "Przedmioty"},
            {"przed oknem startowym: panel", "przed:okno start", "okno", "Panel"},
            {"przed oknem startowym: pracownicy", "przed:okno start", "sesja", "Pracownicy"},
            {"w trakcie okna startowego: przedmioty", "w:okno start", "menu", "Przedmioty"},
            {"w trakcie okna startowego: panel", "w:okno start", "okno", "Panel"},
            {"w trakcie okna startowego: pracownicy", "w:okno start", "sygnal", "Pracownicy"},
            {"przed zegarem", "przed:zegar", "menu", "Przedmioty"},
        };
        for (const Wiersz& w : wiersze)
            QTest::newRow(w.nazwa) << QString::fromUtf8(w.krok) << QString::fromLatin1(w.jak)
                                   << QString::fromLatin1(w.start) << ad;
        // The login asks (no user remembered) and the end comes while it waits.
        QTest::newRow("w trakcie logowania")
            << QStringLiteral("w:bazy") << QStringLiteral("sesja") << przedmioty << QString();
    }

    void koniecWStarcie()
    {
        QFETCH(QString, krok);
        QFETCH(QString, jak);
        QFETCH(QString, start);
        QFETCH(QString, uzytkownik);
        const QString sciezka = folder(QStringLiteral("Firma.mdb"));
        StruktonUtworz(sciezka);
        ustawienia([&] {
            RegBaseKeySave(QStringLiteral("Firma"), sciezka);
            RegSave(Program, QStringLiteral("Uzytkownik"), uzytkownik);
            RegSave(Program, QStringLiteral("Okno start"), start);
            RegSave(Program, QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("1"));
            RegSave(Program, QStringLiteral("Baza"), QStringLiteral("Firma"));
        });

        QProcess proces;
        Przebieg p = uruchom(QStringLiteral(DZ_PROGRAM), {}, jak, &proces, krok);
        zakoncz(proces, p);
        QVERIFY2(!p.uruchomiony, qPrintable(p.bledy)); // the start-up never ended with a main window
        czysto(p, sciezka);
        if (QTest::currentTestFailed())
            return;
        // Nothing asked and no error told after the end (the login's own wait aside).
        if (!uzytkownik.isEmpty())
            QVERIFY2(!p.bledy.contains(QLatin1String("okno: ")), qPrintable(p.bledy));
        QVERIFY2(!p.bledy.contains(QStringLiteral("Pominięty błąd")), qPrintable(p.bledy));
        ustawienia([&] {
            QCOMPARE(RegRead(Program, QStringLiteral("Baza"), QString()), QStringLiteral("Firma"));
            QCOMPARE(BazaStronyPowod(sciezka), QString());
        });
    }

    // A second copy refused by the single-instance lock ends at once, normally, and the first one's
    // register stays as it was until that one ends.
    void drugaKopia()
    {
        const QString sciezka = folder(QStringLiteral("Firma.mdb"));
        StruktonUtworz(sciezka);
        ustawienia([&] {
            RegBaseKeySave(QStringLiteral("Firma"), sciezka);
            RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
            RegSave(Program, QStringLiteral("Instancje"), QStringLiteral("0"));
        });
        QProcess pierwsza;
        Przebieg p = uruchom(QStringLiteral(DZ_PROGRAM), {}, QStringLiteral("menu"), &pierwsza);
        QVERIFY(p.uruchomiony);

        const Przebieg druga = uruchom(QStringLiteral(DZ_PROGRAM), {}, QStringLiteral("menu"));
        QVERIFY(!druga.uruchomiony);
        QVERIFY2(druga.stan == QProcess::NormalExit && druga.kod == 0, qPrintable(druga.bledy));
        QVERIFY2(druga.bledy.contains(QStringLiteral("została już uruchomiona")), qPrintable(druga.bledy));
        QVERIFY(QFile::exists(sciezka + QStringLiteral(".lck"))); // the first copy holds it still

        zakoncz(pierwsza, p);
        czysto(p, sciezka);
    }

    // The creator tool: its window closed, its command line creating and upgrading a register.
    void strukton_data()
    {
        QTest::addColumn<QStringList>("argumenty"); // %1: the register
        QTest::addColumn<QString>("wersja");        // the register made beforehand ("" none)

        QTest::newRow("okno zamknięte") << QStringList{} << "2.0";
        QTest::newRow("tworzenie") << QStringList{QStringLiteral("%1")} << QString();
        QTest::newRow("aktualizacja") << QStringList{QStringLiteral("A|%1")} << "2.0";
    }

    void strukton()
    {
        QFETCH(QStringList, argumenty);
        QFETCH(QString, wersja);
        const QString sciezka = folder(QStringLiteral("Nowa.mdb"));
        if (!wersja.isEmpty())
            StruktonUtworz(sciezka,
                           SchemaWersja{wersja.section(u'.', 0, 0).toInt(), wersja.section(u'.', 1).toInt()});
        for (QString& a : argumenty)
            a = a.arg(sciezka);
        const Przebieg p = uruchom(QStringLiteral(DZ_STRUKTON), argumenty,
                                   argumenty.isEmpty() ? QStringLiteral("okno") : QString());
        QCOMPARE(p.uruchomiony, argumenty.isEmpty());
        czysto(p, sciezka);
    }

    // The program killed after its start: at the next start its own log is applied as SQLite applies it,
    // with no word and nothing set aside, and that start ends cleanly.
    void zabityProgram()
    {
        const QString sciezka = folder(QStringLiteral("Firma.mdb"));
        StruktonUtworz(sciezka);
        ustawienia([&] {
            RegBaseKeySave(QStringLiteral("Firma"), sciezka);
            RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        });
        QProcess pierwszy;
        const Przebieg p = uruchom(QStringLiteral(DZ_PROGRAM), {}, QStringLiteral("menu"), &pierwszy);
        QVERIFY2(p.uruchomiony, qPrintable(p.bledy));
        pierwszy.kill();
        QVERIFY(pierwszy.waitForFinished(60000));
        QVERIFY(QFileInfo(sciezka + QStringLiteral("-wal")).size() > 0);

        const Przebieg nastepny = uruchom(QStringLiteral(DZ_PROGRAM), {}, QStringLiteral("menu"));
        QVERIFY2(nastepny.uruchomiony, qPrintable(nastepny.bledy));
        czysto(nastepny, sciezka);
        QVERIFY2(!nastepny.bledy.contains(QLatin1String("okno: ")), qPrintable(nastepny.bledy));
        QCOMPARE(QDir(m_dom->path()).entryList({QStringLiteral("*dziennik obcy*")}, QDir::Files),
                 QStringList());
        ustawienia([&] { QCOMPARE(BazaStronyPowod(sciezka), QString()); });
    }

    // The program's connection still open when main() returns (nothing closed it before the process's
    // statics go): the process still ends normally and the register is closed with it.
    void polaczenieDoKonca()
    {
        const QString sciezka = folder(QStringLiteral("Firma.mdb"));
        StruktonUtworz(sciezka);
        const Przebieg p =
            uruchom(QStringLiteral(DZ_SONDA_STARTU), {QStringLiteral("polaczenie"), sciezka}, QString());
        czysto(p, sciezka);
    }
};

QTEST_MAIN(TstMain)
#include "tst_main.moc"
