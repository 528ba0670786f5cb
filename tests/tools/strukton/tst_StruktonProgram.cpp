#include "../../support/BazaUcieta.h"
#include "../../support/SondaStartu.h"
#include "StruktonFixture.h"
#include "jet/dao/DBEngine.h"

#include <QProcess>

// The structure tool as a program: its command line, its status and its repair of a damaged file.
class TestStruktonProgram : public StruktonFixture
{
    Q_OBJECT
private slots:
    void program_data();
    void program();
    void wierszPolecen_data();
    void wierszPolecen();
    void uszkodzona_data();
    void uszkodzona();
    void naprawaBezWidoku();
    void lokalizacjaStartu_data();
    void lokalizacjaStartu();

private:
    // The tool started as from a terminal without a display.
    static void bezEkranu(QProcess& p);
};

void TestStruktonProgram::bezEkranu(QProcess& p)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* zmienna : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(zmienna));
    p.setProcessEnvironment(env);
}

void TestStruktonProgram::program_data()
{
    QTest::addColumn<QString>("plik");     // created beforehand at this version ("" none, "x" not a database)
    QTest::addColumn<QString>("argument"); // %1: the path
    QTest::addColumn<int>("kod");
    QTest::addColumn<QString>("stan"); // the status value afterwards

    QTest::newRow("aktualizacja") << QStringLiteral("2.0") << QStringLiteral("A|%1") << 0
                                  << QStringLiteral("Ok");
    QTest::newRow("aktualna") << QStringLiteral("2.3") << QStringLiteral("A|%1") << 0 << QStringLiteral("Ok");
    QTest::newRow("brak pliku") << QString() << QStringLiteral("A|%1") << 1 << QStringLiteral("Error");
    QTest::newRow("nie baza") << QStringLiteral("x") << QStringLiteral("A|%1") << 1
                              << QStringLiteral("Error");
    QTest::newRow("pusta ścieżka") << QString() << QStringLiteral("A|") << 2 << QStringLiteral("Error");
    QTest::newRow("tworzenie") << QString() << QStringLiteral("%1") << 0 << QStringLiteral("?");
    QTest::newRow("tworzenie na istniejącym")
        << QStringLiteral("x") << QStringLiteral("%1") << 1 << QStringLiteral("?");
}

void TestStruktonProgram::program()
{
    QFETCH(QString, plik);
    QFETCH(QString, argument);
    QFETCH(int, kod);
    QFETCH(QString, stan);

    const QString sciezkaBazy = sciezka(QStringLiteral("program-%1.mdb").arg(QTest::currentDataTag()));
    if (plik == QLatin1String("x")) {
        QFile f(sciezkaBazy);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("to nie jest baza");
    } else if (!plik.isEmpty()) {
        StruktonUtworz(sciezkaBazy,
                       SchemaWersja{plik.section(u'.', 0, 0).toInt(), plik.section(u'.', 1).toInt()});
    }
    RegSave(StruktonStatusKlucz(), StruktonStatusWartosc(), QStringLiteral("?"));

    QProcess p;
    bezEkranu(p);
    p.start(QStringLiteral(STRUKTON_PROGRAM),
            {argument.contains(QLatin1String("%1")) ? argument.arg(sciezkaBazy) : argument});
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == kod, p.readAllStandardError().constData());
    QCOMPARE(status(), stan);

    if (kod == 0) {
        jet::Workspace ws = jet::DBEngine::CreateWorkspace();
        jet::Database db = ws.OpenDatabase(sciezkaBazy);
        QCOMPARE(StruktonWersja(db), std::optional<SchemaWersja>(SchemaWersjaProgramu));
        db.Close();
        ws.Close();
    }
}

// Options and names the tool must not take for a database file; nothing is created in the working folder.
void TestStruktonProgram::wierszPolecen_data()
{
    QTest::addColumn<QStringList>("argumenty");
    QTest::addColumn<int>("kod");
    QTest::addColumn<QString>("wyjscie"); // a text of standard output
    QTest::addColumn<QString>("bledy");   // a text of standard error

    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("Użycie:")
                            << QString();
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << QStringLiteral("Użycie:") << QString();
    QTest::newRow("nazwa od minusa") << QStringList{QStringLiteral("-baza.mdb")} << 2 << QString()
                                     << QStringLiteral("nie może zaczynać się od znaku \"-\"");
    QTest::newRow("bez argumentów i ekranu") << QStringList{} << 2 << QString() << QStringLiteral("Użycie:");
    QTest::newRow("dwa argumenty") << QStringList{QStringLiteral("a.mdb"), QStringLiteral("b.mdb")} << 2
                                   << QString() << QStringLiteral("Użycie:");
}

void TestStruktonProgram::wierszPolecen()
{
    QFETCH(QStringList, argumenty);
    QFETCH(int, kod);
    QFETCH(QString, wyjscie);
    QFETCH(QString, bledy);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess p;
    bezEkranu(p);
    p.setWorkingDirectory(folder.path());
    p.start(QStringLiteral(STRUKTON_PROGRAM), argumenty);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitCode() == kod, qPrintable(err));
    QVERIFY2(out.contains(wyjscie), qPrintable(out));
    QVERIFY2(err.contains(bledy), qPrintable(err));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestStruktonProgram::uszkodzona_data()
{
    QTest::addColumn<bool>("nasza"); // a file of this program, else another program's SQLite file
    QTest::newRow("baza programu ucięta") << true;
    QTest::newRow("plik SQLite innego programu ucięty") << false;
}

// "A|" on a file cut short: this program's file is repaired (the loss and the kept original told) and
// upgraded; another program's file is refused and stays byte for byte as it was.
void TestStruktonProgram::uszkodzona()
{
    QFETCH(bool, nasza);
    const QString plik = sciezka(QStringLiteral("ucieta-%1.mdb").arg(nasza));
    if (nasza) {
        QVERIFY(!BazaUcietaUtworz(plik).isEmpty());
    } else {
        sqlite(plik, "CREATE TABLE dane (a INTEGER PRIMARY KEY, b TEXT); "
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                     "INSERT INTO dane SELECT x, printf('%.200c', 'w') FROM c");
        QVERIFY(PlikUtnij(plik));
    }
    const QByteArray przed = zawartosc(plik);
    RegSave(StruktonStatusKlucz(), StruktonStatusWartosc(), QStringLiteral("?"));

    QProcess p;
    bezEkranu(p);
    p.start(QStringLiteral(STRUKTON_PROGRAM), {QStringLiteral("A|") + plik});
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (!nasza) {
        QCOMPARE(p.exitCode(), int(StruktonKodBlad));
        QVERIFY2(err.contains(QStringLiteral("nie jest bazą danych programu")), qPrintable(err));
        QCOMPARE(status(), QStringLiteral("Error"));
        QCOMPARE(zawartosc(plik), przed);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("ucieta-0*")}, QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(plik).fileName()});
        return;
    }
    QVERIFY2(p.exitCode() == StruktonKodOk, qPrintable(err));
    QCOMPARE(status(), QStringLiteral("Ok"));
    const QString znacznik =
        QStringLiteral(". Nienaruszona kopia bazy sprzed naprawy znajduje się w pliku: ");
    QVERIFY2(out.startsWith(QStringLiteral("Naprawa bazy: ") + plik +
                            QStringLiteral(" nie odzyskała wszystkich danych.")) &&
                 out.contains(znacznik),
             qPrintable(out));
    const QString kopia =
        out.mid(out.indexOf(znacznik) + znacznik.size()).section(QLatin1Char('\n'), 0, 0).chopped(1);
    // Kept once, beside the file.
    const QStringList obok =
        QDir(m_dir.path())
            .entryList({QStringLiteral("ucieta-1 przed naprawą *")}, QDir::Files | QDir::Hidden);
    QCOMPARE(obok.size(), 1);
    QCOMPARE(kopia, QDir(m_dir.path()).filePath(obok.first()));
    QCOMPARE(zawartosc(kopia), przed);
    const qint64 przedmioty = BazaPrzedmiotow(plik);
    QVERIFY2(przedmioty > 3000 * 8 / 10 && przedmioty < 3000, qPrintable(QString::number(przedmioty)));
}

// "A|" on a file whose only damage is a view the repair cannot make again: every row is saved, the view is
// named, and the word "sukces" is not said.
void TestStruktonProgram::naprawaBezWidoku()
{
    const QString plik = sciezka(QStringLiteral("bez-widoku.mdb"));
    StruktonUtworz(plik);
    QVERIFY(WidokZepsuj(plik));
    QProcess p;
    bezEkranu(p);
    p.start(QStringLiteral(STRUKTON_PROGRAM), {QStringLiteral("A|") + plik});
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == StruktonKodOk, p.readAllStandardError().constData());
    QVERIFY2(
        out.startsWith(QStringLiteral("Naprawa bazy: ") + plik +
                       QStringLiteral(" odzyskała wszystkie wiersze. Nie odtworzono elementów bazy, których "
                                      "opis był uszkodzony: widok „Zestawienie”.")) &&
            !out.contains(QStringLiteral("sukces")),
        qPrintable(out));
}

void TestStruktonProgram::lokalizacjaStartu_data()
{
    QTest::addColumn<QStringList>("argumenty");
    QTest::newRow("wiersz poleceń") << QStringList{QStringLiteral("--help")};
    QTest::newRow("okno") << QStringList{};
}

// The tool's own start-up, in a process without this test's locale set-up, under a Polish system locale:
// numbers in the C library with a point, for its command line and its window.
void TestStruktonProgram::lokalizacjaStartu()
{
    QFETCH(QStringList, argumenty);
    QCOMPARE(SondaLcNumeric({QStringLiteral("kontrola")}), QByteArray("pl_PL.UTF-8"));
    QCOMPARE(SondaLcNumeric(QStringList{QStringLiteral("strukton")} + argumenty), QByteArray("C"));
}

QTEST_GUILESS_MAIN(TestStruktonProgram)
#include "tst_StruktonProgram.moc"
