/*
 * Tests the compaction (BaseDefrag) and archive copy (BaseArchiw) of a database file, together
 * with the helpers that decide when maintenance is due and that name work files and copies. Each
 * test gets a fresh temporary folder holding dane/Firma.mdb, a work folder and an archive folder,
 * a registry entry for Firma and a database list with that one file. A fake desktop fixes the
 * clock at Teraz, records every message box and answers them in turn from msgAnswers. Errors are
 * recorded as procedure names in m_bledy. Failures are injected through KonserwacjaHookSet, whose
 * callback gets each step's name and throws a disk-full DzError at the chosen one. cleanup must
 * remove that hook, and it checks that the busy pointer was released.
 */
#include "DzError.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "KonserwacjaFixture.h"
#include "ModSysBaza.h"
#include "ModSysBazyLista.h"
#include "ModSysKonserwacja.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "jet/dao/DBEngine.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Compacting and archive copies: the due rule, the names of the work files and copies, and the data
// safety of every file step, with failures injected at each step and a child process killed in the middle.
class TestModSysKonserwacja : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void termin_data();
    void termin();
    void nazwy();
    void nazwaDlaDwochBazOTejSamejNazwie();
    void folderRoboczyPrywatny();

    void defragUdana();
    void defragNieRusza();
    void defragBladKroku_data();
    void defragBladKroku();
    void defragBezPrzywrocenia();
    void defragDrugiePolaczenie();
    void defragDrugiejNazwy();
    void przerwanyProces_data();
    void przerwanyProces();

    void archiwDziennaKopia();
    void archiwBladZostawiaPoprzednia();
    void archiwBezFolderu();
    void archiwDwieBazyOTejSamejNazwie();

    void dziennikObcyNazwany_data();
    void dziennikObcyNazwany();

private:
    // Every path a test uses lies inside the per-test temporary folder, so tests cannot see each
    // other's files.
    QString sciezka(const QString& nazwa) const { return m_dir->filePath(nazwa); }
    QStringList teksty() const;
    QStringList plikiMdb(const QString& folder) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeMainWindow* m_okno = nullptr;
    FakeDesktop* m_desktop = nullptr;
    // Holds the procedure names that the error handler installed in init received, in the order
    // they arrived.
    QStringList m_bledy;
    // Holds the handler that was active before init, so that cleanup can put it back.
    ErrorHandler m_poprzedni;
    QString m_baza;
    QString m_robocze;
    QString m_archiwum;
};

namespace {
// The fixed clock for every run. Dates written during a run therefore read 13.12.2026 09:30:00,
// and daily copies carry 13-12-2026.
const QDateTime Teraz(QDate(2026, 12, 13), QTime(9, 30));
}

void TestModSysKonserwacja::initTestCase()
{
    // The package registry key is created and opened once for the whole run; the per-database keys
    // are reset in init.
    RegPakietKeyCreate();
    RegPakietKeyOpen();
}

void TestModSysKonserwacja::init()
{
    // Replacing the unique_ptr destroys the previous QTemporaryDir, which removes that test's
    // folder by default.
    m_dir = std::make_unique<QTemporaryDir>();
    m_okno = new FakeMainWindow;
    m_desktop = new FakeDesktop;
    m_desktop->now = Teraz;
    m_bledy.clear();
    // Only the procedure name is kept, so tests compare the exact list of procedures that reported
    // an error.
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    m_robocze = sciezka(QStringLiteral("robocze"));
    m_archiwum = sciezka(QStringLiteral("archiwum"));
    QDir().mkpath(m_robocze);
    QDir().mkpath(m_archiwum);
    // The global work and archive folders point into the temporary folder; folderRoboczyPrywatny
    // and archiwBezFolderu change them.
    FolderRoboczy = m_robocze;
    FolderArchiwum = m_archiwum;
    QDir().mkpath(sciezka(QStringLiteral("dane")));
    // Filled by KonserwacjaBaza with its default contents; the tests below count 2000 rows in it.
    m_baza = KonserwacjaBaza(sciezka(QStringLiteral("dane/Firma.mdb")));
    // Clears the settings left by earlier tests (dates, the daily-copy flag, the copy folder)
    // before Firma is registered again.
    RegKeyDeleteTree(SuiteKey, QStringLiteral("Bazy danych"));
    RegBaseKeySave(QStringLiteral("Firma"), m_baza);
    // KonserwacjaNazwa depends on which names in this list clash, so the list is reset to the one
    // database.
    BazaLista.clear();
    BazaLista.append(KonserwacjaWpis(m_baza));
}

void TestModSysKonserwacja::cleanup()
{
    // Without this, a hook that throws would stay installed and break the tests that follow.
    KonserwacjaHookSet(nullptr);
    // Every path through BaseDefrag and BaseArchiw, including the failing ones, must leave the
    // pointer not busy.
    QVERIFY(!MousePointerIsBusy());
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
    delete m_desktop;
    delete m_okno;
}

QStringList TestModSysKonserwacja::teksty() const
{
    QStringList t;
    // The texts come back in the order the boxes were shown, so last() is the final message of a
    // run.
    for (const auto& m : m_desktop->msgBoxes)
        t << m.text;
    return t;
}

QStringList TestModSysKonserwacja::plikiMdb(const QString& folder) const
{
    // Only *.mdb files, sorted by name. The listing shows what a user would see as copies, without
    // .tmp or -wal files.
    return QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
}

void TestModSysKonserwacja::termin_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("coDni");
    QTest::addColumn<QDateTime>("teraz");
    QTest::addColumn<bool>("wymagana");
    const QString listopad = QStringLiteral("13.11.2026 10:00:00");
    // 13.11 plus 30 days is 13.12. The time of day is ignored, so the run falls due at midnight,
    // not at 10:00.
    QTest::newRow("30 dni: dzień przed")
        << listopad << "30" << QDateTime(QDate(2026, 12, 12), QTime(23, 59)) << false;
    QTest::newRow("30 dni: od północy")
        << listopad << "30" << QDateTime(QDate(2026, 12, 13), QTime(0, 0, 1)) << true;
    QTest::newRow("3 dni") << "10.12.2026 18:00:00"
                           << "3" << QDateTime(QDate(2026, 12, 13), QTime(0, 1)) << true;
    QTest::newRow("pusty odstęp") << "13.12.2026 09:00:00"
                                  << "" << QDateTime(QDate(2026, 12, 13), QTime(9, 1)) << true;
    // Only the leading 7 is read. 1.12 plus 7 days is 8.12, so 7.12 at noon is not yet due.
    QTest::newRow("tekst po liczbie") << "01.12.2026"
                                      << "7 dni" << QDateTime(QDate(2026, 12, 7), QTime(12, 0)) << false;
    // 1.5 days from midnight of 1.12 is 2.12 at 12:00. A comma and a point both work, so 11:00 is
    // before that time and 13:00 is after it.
    QTest::newRow("ułamek: przed") << "01.12.2026"
                                   << "1.5" << QDateTime(QDate(2026, 12, 2), QTime(11, 0)) << false;
    QTest::newRow("ułamek: po") << "01.12.2026"
                                << "1,5" << QDateTime(QDate(2026, 12, 2), QTime(13, 0)) << true;
    // A missing or unreadable last date counts as due.
    QTest::newRow("pusta data") << ""
                                << "30" << Teraz << true;
    QTest::newRow("nie data") << "wczoraj"
                              << "30" << Teraz << true;
    // The date text the program writes must read back exactly: one hour after it, a one-day
    // interval is not due.
    QTest::newRow("zapis programu") << KonserwacjaDataTekst(Teraz) << "1" << Teraz.addSecs(3600) << false;
}

void TestModSysKonserwacja::termin()
{
    QFETCH(QString, data);
    QFETCH(QString, coDni);
    QFETCH(QDateTime, teraz);
    QFETCH(bool, wymagana);
    QCOMPARE(KonserwacjaTermin(data, coDni, teraz), wymagana);
}

void TestModSysKonserwacja::nazwy()
{
    // Empty and blank names are rejected, as are path separators, dot names, characters reserved
    // in Windows file names and a tab.
    const std::pair<const char*, bool> nazwyBaz[] = {
        {"Firma 2027", true}, {"Zakład", true}, {"", false},    {"  ", false},
        {"a/b", false},       {"a\\b", false},  {"..", false},  {"a..b", false},
        {".", false},         {"a:b", false},   {"a*b", false}, {"a?b", false},
        {"a\"b", false},      {"a<b>", false},  {"a|b", false}, {"a\tb", false},
    };
    for (const auto& [nazwa, poprawna] : nazwyBaz)
        QVERIFY2(KonserwacjaNazwaPoprawna(QString::fromUtf8(nazwa)) == poprawna, nazwa);

    // A trailing .mdb in any case becomes lowercase .mdb. Any other ending gets .mdb appended. A
    // folder named stare.mdb does not count as the extension.
    const std::pair<const char*, const char*> rozszerzenia[] = {
        {"/d/Kopia", "/d/Kopia.mdb"},
        {"/d/Kopia.MDB", "/d/Kopia.mdb"},
        {"/d/Kopia.Mdb", "/d/Kopia.mdb"},
        {"/d/Kopia.mdb", "/d/Kopia.mdb"},
        {"/d/Kopia.mdb.bak", "/d/Kopia.mdb.bak.mdb"},
        {"/d/stare.mdb/Kopia", "/d/stare.mdb/Kopia.mdb"},
        {"/d/mdb", "/d/mdb.mdb"},
    };
    for (const auto& [wybrana, cel] : rozszerzenia)
        QCOMPARE(KonserwacjaRozszerzenie(QString::fromUtf8(wybrana)), QString::fromUtf8(cel));

    QVERIFY(KonserwacjaTenSamPlik(m_baza, sciezka(QStringLiteral("dane/../dane/./Firma.mdb"))));
    // QFile::link makes a symbolic link here, so the check must resolve linked folders as well as
    // . and .. parts.
    QFile::link(sciezka(QStringLiteral("dane")), sciezka(QStringLiteral("dowiazanie")));
    QVERIFY(KonserwacjaTenSamPlik(m_baza, sciezka(QStringLiteral("dowiazanie/Firma.mdb"))));
    // A name that differs only in case is a different file here.
    QVERIFY(!KonserwacjaTenSamPlik(m_baza, sciezka(QStringLiteral("dane/firma.mdb"))));
}

// Two known databases of one file name in two folders get distinct work-file and copy names; a name that
// no other database shares stays as it is.
void TestModSysKonserwacja::nazwaDlaDwochBazOTejSamejNazwie()
{
    QCOMPARE(KonserwacjaNazwa(m_baza), QStringLiteral("Firma"));
    const QString druga = sciezka(QStringLiteral("inna/Firma.mdb"));
    // The second database need not exist on disk; only its entry in the list matters for naming.
    BazaLista.append(KonserwacjaWpis(druga));
    const QString a = KonserwacjaNazwa(m_baza);
    const QString b = KonserwacjaNazwa(druga);
    QVERIFY(a.startsWith(QLatin1String("Firma [")) && b.startsWith(QLatin1String("Firma [")));
    QVERIFY(a != b);
    QCOMPARE(KonserwacjaNazwa(m_baza), a); // the same every time
}

void TestModSysKonserwacja::folderRoboczyPrywatny()
{
    // An empty setting makes KonserwacjaFolderRoboczy pick a folder under the cache location and
    // store it in FolderRoboczy.
    FolderRoboczy.clear();
    const QString folder = KonserwacjaFolderRoboczy();
    QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    QVERIFY(QFileInfo(folder).isDir());
    // 0x0077 covers the group and other read, write and execute bits of QFile::Permissions, so
    // only the owner may enter the folder.
    QCOMPARE(int(QFile::permissions(folder)) & 0x0077, 0);
    QCOMPARE(FolderRoboczy, folder);
    // A setting naming a folder that is gone falls back as well, but keeps the setting.
    FolderRoboczy = sciezka(QStringLiteral("brak"));
    QCOMPARE(KonserwacjaFolderRoboczy(), folder);
    QCOMPARE(FolderRoboczy, sciezka(QStringLiteral("brak")));
}

void TestModSysKonserwacja::defragUdana()
{
    jet::Database db = jet::DBEngine::OpenDatabase(m_baza);
    // Deleting half the rows leaves free space, so a successful compaction must make the file
    // smaller.
    db.Execute(QStringLiteral("DELETE FROM kvtest WHERE id > 1000"));
    db.Close();
    const qint64 przed = QFileInfo(m_baza).size();
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseDefrag(m_baza, QString(), true);
    QCOMPARE(KonserwacjaWiersze(m_baza), 1000);
    QVERIFY(QFileInfo(m_baza).size() < przed);
    QVERIFY(m_bledy.isEmpty());
    QCOMPARE(m_desktop->msgBoxes.size(), 2);
    QCOMPARE(
        m_desktop->msgBoxes.at(0).text,
        QStringLiteral("Wykonana zostanie defragmentacja bazy: Firma. Defragmentacja tej bazy nie była dotąd "
                       "wykonywana. Wykonać defragmentację teraz?"));
    // The question makes the second button (No) the default.
    QCOMPARE(m_desktop->msgBoxes.at(0).style, Msg::YesNo | Msg::Question | Msg::Default2);
    QCOMPARE(m_desktop->msgBoxes.at(1).text,
             QStringLiteral("Defragmentacja bazy: Firma została wykonana pomyślnie."));
    QCOMPARE(m_desktop->msgBoxes.at(1).title, QStringLiteral("Sukces"));
    // The date comes from the fake clock and is written only after success.
    QCOMPARE(
        RegRead(RegBaseKeyPath(QStringLiteral("Firma")), QStringLiteral("Defragmentacja data"), QString()),
        QStringLiteral("13.12.2026 09:30:00"));
    // The work files of a run that succeeded are removed; nothing is left beside the database.
    QCOMPARE(plikiMdb(m_robocze), QStringList());
    QCOMPARE(QDir(sciezka(QStringLiteral("dane")))
                 .entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
             QStringList());
    // A successful run leaves status panel 1 empty.
    QCOMPARE(m_okno->StatusPanelText(1), QString());

    // The next question names the run just made.
    m_desktop->msgAnswers = {MsgAnswer::No};
    BaseDefrag(m_baza, QString(), true);
    QCOMPARE(m_desktop->msgBoxes.size(), 3);
    QCOMPARE(m_desktop->msgBoxes.at(2).text,
             QStringLiteral("Wykonana zostanie defragmentacja bazy: Firma. Ostatni raz defragmentacja została "
                            "wykonana: 13.12.2026 09:30:00. Wykonać defragmentację teraz?"));
}

// Off and not forced: nothing at all. Not due: only the status text is cleared. Answer No: nothing is
// written or touched.
void TestModSysKonserwacja::defragNieRusza()
{
    const QString klucz = RegBaseKeyPath(QStringLiteral("Firma"));
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    m_okno->StatusPanelSetText(1, QStringLiteral("stan"));
    // The database has no Defragmentacja setting and the call is not forced, so even the status
    // text stays.
    BaseDefrag(m_baza, QString(), false);
    QCOMPARE(m_okno->StatusPanelText(1), QStringLiteral("stan"));

    RegSave(klucz, QStringLiteral("Defragmentacja"), QStringLiteral("1"));
    RegSave(klucz, QStringLiteral("Defragmentacja data"), QStringLiteral("01.12.2026 10:00:00"));
    BaseDefrag(m_baza, QString(), false);
    QCOMPARE(m_okno->StatusPanelText(1), QString());

    RegSave(klucz, QStringLiteral("Defragmentacja potwierdz"), QStringLiteral("1"));
    // An unreadable date makes the run due again (see termin), so the question comes even though
    // the call is not forced.
    RegSave(klucz, QStringLiteral("Defragmentacja data"), QStringLiteral("zła data"));
    m_okno->StatusPanelSetText(1, QStringLiteral("stan"));
    m_desktop->msgAnswers = {MsgAnswer::No};
    BaseDefrag(m_baza, QString(), false);
    QCOMPARE(teksty().size(), 1);
    QVERIFY(teksty().at(0).contains(QStringLiteral("wykonana: zła data.")));
    QCOMPARE(m_okno->StatusPanelText(1), QStringLiteral("stan"));
    QCOMPARE(RegRead(klucz, QStringLiteral("Defragmentacja data"), QString()), QStringLiteral("zła data"));
    // Answering No leaves the file byte-identical: KonserwacjaSkrot compares digests of its
    // contents.
    QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
    QCOMPARE(plikiMdb(m_robocze), QStringList());
}

void TestModSysKonserwacja::defragBladKroku_data()
{
    QTest::addColumn<QString>("krok");
    QTest::addColumn<bool>("bezZmian"); // the database file is byte-identical afterwards
    QTest::addColumn<QString>("blad");  // the procedure reported to the error reporter
    QTest::addColumn<QString>("komunikat");
    // A failed first copy is not sent to the error reporter; it shows a copy-error message
    // instead.
    QTest::newRow("kopia") << "kopia" << true << ""
                           << "Błąd kopiowania pliku";
    // Failures in compacting or in the test of the compacted file go to the error reporter as
    // BaseDefrag, with no extra message checked.
    QTest::newRow("kompaktowanie") << "kompaktowanie" << true << "BaseDefrag"
                                   << "";
    QTest::newRow("test") << "test" << true << "BaseDefrag"
                          << "";
    // After the swap has begun, the user is told that the last version will be restored.
    QTest::newRow("zamiana") << "zamiana" << true << ""
                             << "Zostanie przywrócona ostatnia wersja bazy.";
    // Once the swap has happened, the restored file may differ byte for byte, so only the row
    // count is checked.
    QTest::newRow("test po zamianie") << "test po zamianie" << false << ""
                                      << "Zostanie przywrócona ostatnia wersja bazy.";
}

// Each file step failing in turn: the database keeps every row (byte for byte until the swap), no date
// is written, and the user is told.
void TestModSysKonserwacja::defragBladKroku()
{
    QFETCH(QString, krok);
    QFETCH(bool, bezZmian);
    QFETCH(QString, blad);
    QFETCH(QString, komunikat);
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    // The hook throws only when the step name equals this row's step; every other step runs
    // normally.
    KonserwacjaHookSet([krok](const QString& k) {
        if (k == krok)
            throw DzError(jet::ErrDiskFull, QStringLiteral("Dysk jest pełny."));
    });
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseDefrag(m_baza, QString(), true);
    // Every row from KonserwacjaBaza is still there whichever step failed.
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    if (bezZmian)
        QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
    // An empty blad means no procedure may have reported an error at all.
    QCOMPARE(m_bledy, blad.isEmpty() ? QStringList() : QStringList{blad});
    if (!komunikat.isEmpty())
        QVERIFY2(teksty().last().contains(komunikat), qPrintable(teksty().join('\n')));
    QCOMPARE(teksty().filter(QStringLiteral("pomyślnie")), QStringList());
    QCOMPARE(
        RegRead(RegBaseKeyPath(QStringLiteral("Firma")), QStringLiteral("Defragmentacja data"), QString()),
        QString());
    QCOMPARE(m_okno->StatusPanelText(1), QString());
}

// The swapped file fails its test and the copy taken first cannot be put back either: the message
// names the file that holds every row.
void TestModSysKonserwacja::defragBezPrzywrocenia()
{
    // The restore step fails too, so the copy taken before compaction is the only one known to be
    // good.
    KonserwacjaHookSet([](const QString& k) {
        if (k == QLatin1String("test po zamianie") || k == QLatin1String("przywrocenie"))
            throw DzError(jet::ErrDiskFull, QStringLiteral("Dysk jest pełny."));
    });
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseDefrag(m_baza, QString(), true);
    // That copy is in the work folder under the database's name plus " przed defrag", and the
    // message must start with its path.
    const QString przed = QDir(m_robocze).filePath(QStringLiteral("Firma przed defrag.mdb"));
    QVERIFY(teksty().last().startsWith(QStringLiteral("Nie można przywrócić ostatniej wersji bazy. Plik bazy "
                                                      "znajduje się w folderze: ") +
                                       przed));
    // Both the kept copy and the database file still hold all 2000 rows.
    QCOMPARE(KonserwacjaWiersze(przed), 2000);
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseDefrag")});
}

// A second connection holds the file: refused with a message, the file untouched; the same for the copy.
void TestModSysKonserwacja::defragDrugiePolaczenie()
{
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    QVERIFY(BaseConnect(m_baza, QString()));
    // The answers are Yes to the compaction question, OK to its error, then Yes to the copy
    // question.
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK, MsgAnswer::Yes};
    BaseDefrag(m_baza, QString(), true);
    BaseArchiw(m_baza, QString(), true);
    // The boxes alternate, question then refusal, so the refusals are at indices 1 and 3.
    QCOMPARE(teksty().size(), 4);
    for (int i : {1, 3})
        QVERIFY2(teksty().at(i).contains(QStringLiteral("jest otwarta przez innego użytkownika")),
                 qPrintable(teksty().at(i)));
    QCOMPARE(m_desktop->msgBoxes.at(1).title, QStringLiteral("Błąd defragmentacji bazy"));
    QCOMPARE(m_desktop->msgBoxes.at(3).title, QStringLiteral("Błąd kopiowania bazy"));
    BaseDisconnect();
    QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
    QCOMPARE(plikiMdb(m_archiwum), QStringList());
}

// The program's connection holds the file under another name of it (a hard link): compacting through
// this name is refused with the message, and what the connection writes afterwards is in the file.
void TestModSysKonserwacja::defragDrugiejNazwy()
{
    const QString druga = sciezka(QStringLiteral("dane/Druga.mdb"));
    // A hard link gives the same file a second name. A check by path alone would treat them as two
    // files.
    QVERIFY(::link(QFile::encodeName(m_baza).constData(), QFile::encodeName(druga).constData()) == 0);
    QVERIFY(BaseConnect(druga, QString()));
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK};
    BaseDefrag(m_baza, QString(), true);
    QCOMPARE(teksty().size(), 2);
    QVERIFY2(teksty().at(1).contains(QStringLiteral("jest otwarta przez innego użytkownika")),
             qPrintable(teksty().at(1)));
    // The row is written through the connection opened under the other name.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO kvtest (tekst) VALUES ('po defragmentacji')"));
    BaseDisconnect();
    // Reading through m_baza finds the new row, so the file under both names is still the one the
    // connection holds.
    QCOMPARE(KonserwacjaWiersze(m_baza), 2001);
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysKonserwacja::przerwanyProces_data()
{
    QTest::addColumn<QString>("operacja");
    QTest::addColumn<QString>("krok");
    for (const char* k : {"kopia", "kompaktowanie", "test", "zamiana", "test po zamianie"})
        QTest::newRow(k) << "defrag" << k;
    QTest::newRow("kopia archiwalna") << "archiw"
                                      << "kopia";
    for (const char* k : {"odtworzenie", "zapis", "zamiana"})
        QTest::newRow(qPrintable(QStringLiteral("odtworzenie: ") + QLatin1String(k))) << "odtworz" << k;
    for (const char* k : {"kopia", "zmiana nazwy"})
        QTest::newRow(qPrintable(QStringLiteral("zmiana nazwy: ") + QLatin1String(k))) << "zmien" << k;
}

// A child process running the operation is killed at a step: the database path holds a whole database
// with every row, the chosen copy is untouched, and the next compaction or copy in this process succeeds.
void TestModSysKonserwacja::przerwanyProces()
{
    QFETCH(QString, operacja);
    QFETCH(QString, krok);
    // The chosen copy lives in the archive folder with 100 rows, so any change to it shows in its
    // row count.
    const QString kopia = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 100);
    QProcess p;
    // The helper's error output passes through to the test log.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper binary's path comes from the DZ_POMOCNIK macro. Its arguments are the operation,
    // database, step, work folder, archive folder and copy.
    p.start(QStringLiteral(DZ_POMOCNIK), {operacja, m_baza, krok, m_robocze, m_archiwum, kopia});
    QVERIFY(p.waitForStarted());
    QByteArray wyjscie;
    // readAllStandardOutput returns only new bytes, so the output is gathered until it contains
    // "krok". The wait lasts up to 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT((wyjscie += p.readAllStandardOutput()).contains("krok"), 60000);
    // On Unix QProcess::kill sends SIGKILL, so the helper gets no chance to clean up after itself.
    p.kill();
    QVERIFY(p.waitForFinished());
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    QCOMPARE(KonserwacjaWiersze(kopia), 100);
    // For restore and rename, the check is only that the files are whole and unchanged.
    if (operacja == QLatin1String("odtworz") || operacja == QLatin1String("zmien"))
        return; // the file keeps its name and its rows: the kill came before the step
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    if (operacja == QLatin1String("defrag"))
        BaseDefrag(m_baza, QString(), true);
    else
        BaseArchiw(m_baza, QString(), true);
    // A new run in this process must succeed despite anything the killed process left behind.
    QVERIFY2(teksty().last().contains(QStringLiteral(" została wykonana")), qPrintable(teksty().join('\n')));
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
}

// A forced copy with the daily copy on 13 December 2026 writes both copies; a second one the same day
// replaces both.
void TestModSysKonserwacja::archiwDziennaKopia()
{
    const QString klucz = RegBaseKeyPath(QStringLiteral("Firma"));
    // With the daily-copy flag set, each copy run also writes a second copy named with the day's
    // date.
    RegSave(klucz, QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseArchiw(m_baza, QString(), true);
    // The daily copy's name carries the date as dd-MM-yyyy from the fake clock.
    QCOMPARE(plikiMdb(m_archiwum), (QStringList{QStringLiteral("Kopia Firma z dnia 13-12-2026.mdb"),
                                                QStringLiteral("Kopia Firma.mdb")}));
    // With no earlier copy date, the question shows "?" in its place.
    QCOMPARE(teksty().first(),
             QStringLiteral("Wykonana zostanie kopia bazy: Firma. Ostatni raz kopia została "
                            "wykonana: ?. Wykonać kopię teraz?"));
    QCOMPARE(teksty().last(),
             QStringLiteral("Kopia bazy: Firma została wykonana poprawnie. Kopia znajduje się "
                            "w katalogu: ") +
                 m_archiwum);
    QCOMPARE(RegRead(klucz, QStringLiteral("Kopia data"), QString()), QStringLiteral("13.12.2026 09:30:00"));

    // Five extra rows make the second run's copies tell apart from the first run's.
    KonserwacjaDodaj(m_baza, 5);
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseArchiw(m_baza, QString(), true);
    // Still two files, each with 2005 rows: the same-day run replaced both copies instead of
    // adding new ones.
    QCOMPARE(plikiMdb(m_archiwum).size(), 2);
    for (const QString& f : plikiMdb(m_archiwum))
        QCOMPARE(KonserwacjaWiersze(QDir(m_archiwum).filePath(f)), 2005);
    QVERIFY(m_bledy.isEmpty());
}

// A copy that fails leaves the previous copy whole under its own name; nothing partial appears among
// the .mdb files the restore dialog lists; no date is written.
void TestModSysKonserwacja::archiwBladZostawiaPoprzednia()
{
    const QString klucz = RegBaseKeyPath(QStringLiteral("Firma"));
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    // The first run writes only the main copy and sets the date that the failing runs must leave
    // alone.
    BaseArchiw(m_baza, QString(), true);
    const QString data = RegRead(klucz, QStringLiteral("Kopia data"), QString());
    KonserwacjaDodaj(m_baza, 5);
    // The next day, a daily copy name that did not exist before is needed.
    m_desktop->now = Teraz.addDays(1);
    RegSave(klucz, QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    // The first failure is in the main copy, the second in the daily copy; each has its own
    // message text.
    const QList<QPair<const char*, QString>> kroki = {
        {"kopia",
         QStringLiteral("Kopiowanie bazy: Firma nie powiodło się. Błąd kopiowania pliku. Sprawdź, czy "
                        "baza nie jest otwarta przez innego użytkownika lub program. Sprawdź ilość "
                        "wolnego miejsca na dysku.")},
        {"kopia dzienna", QStringLiteral("Kopiowanie pliku dziennego bazy: Firma nie powiodło się. Błąd "
                                         "kopiowania pliku. Sprawdź ilość wolnego miejsca na dysku.")}};
    for (const auto& [krok, tekst] : kroki) {
        KonserwacjaHookSet([krok](const QString& k) {
            if (k == QLatin1String(krok))
                throw DzError(jet::ErrDiskFull, QStringLiteral("Dysk jest pełny."));
        });
        m_desktop->msgAnswers = {MsgAnswer::Yes};
        BaseArchiw(m_baza, QString(), true);
        QCOMPARE(teksty().last(), tekst);
        QCOMPARE(m_desktop->msgBoxes.last().title, QStringLiteral("Błąd kopiowania bazy"));
        QCOMPARE(RegRead(klucz, QStringLiteral("Kopia data"), QString()), data);
    }
    // Neither failing run leaves a daily copy file.
    QCOMPARE(plikiMdb(m_archiwum), QStringList{QStringLiteral("Kopia Firma.mdb")});
    // The main copy was replaced whole before the daily copy failed.
    QCOMPARE(KonserwacjaWiersze(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb"))), 2005);
    // Hidden files are listed too, so no leftover .tmp file of a failed copy can hide in the
    // folder.
    QCOMPARE(QDir(m_archiwum).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
             QStringList());
}

void TestModSysKonserwacja::archiwBezFolderu()
{
    // With both the database's own copy folder and the global one empty, there is nowhere to copy
    // to.
    RegSave(RegBaseKeyPath(QStringLiteral("Firma")), QStringLiteral("Kopia folder"), QString());
    // FolderArchiwum is restored by the next init.
    FolderArchiwum.clear();
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseArchiw(m_baza, QString(), true);
    QCOMPARE(
        teksty().last(),
        QStringLiteral("Ustaw folder kopiowania. Menu Baza, polecenie Właściwości, zakładka Kopia bazy."));
    QCOMPARE(plikiMdb(m_archiwum), QStringList());
    QCOMPARE(m_okno->StatusPanelText(1), QString());
}

// Two known databases named Firma.mdb in different folders copied into one folder: neither copy
// overwrites the other.
void TestModSysKonserwacja::archiwDwieBazyOTejSamejNazwie()
{
    QDir().mkpath(sciezka(QStringLiteral("inna")));
    const QString druga = KonserwacjaBaza(sciezka(QStringLiteral("inna/Firma.mdb")), 10);
    BazaLista.append(KonserwacjaWpis(druga));
    // The answers are Yes to the first question, OK to its success message, then Yes to the second
    // question.
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK, MsgAnswer::Yes};
    BaseArchiw(m_baza, QString(), true);
    BaseArchiw(druga, QString(), true);
    const QStringList kopie = plikiMdb(m_archiwum);
    QCOMPARE(kopie.size(), 2);
    QList<qint64> wiersze;
    for (const QString& f : kopie)
        wiersze << KonserwacjaWiersze(QDir(m_archiwum).filePath(f));
    // The copy names are not fixed, so the row counts are sorted before they are compared.
    std::sort(wiersze.begin(), wiersze.end());
    QCOMPARE(wiersze, (QList<qint64>{10, 2000}));
}

void TestModSysKonserwacja::dziennikObcyNazwany_data()
{
    QTest::addColumn<bool>("defragmentacja");
    QTest::newRow("Defragmentuj") << true;
    QTest::newRow("Utwórz kopię") << false;
}

// Another program's log found beside the register is kept aside under its own name before the run, and
// the run's message names that file; the register's rows stay as they are.
void TestModSysKonserwacja::dziennikObcyNazwany()
{
    QFETCH(bool, defragmentacja);
    // KonserwacjaDziennikObcy places beside the database a -wal log that comes from the database
    // inna.db.
    QVERIFY(KonserwacjaDziennikObcy(m_baza, sciezka(QStringLiteral("inna.db"))));
    // The digest is taken before the run, so the set-aside file can be shown to be byte-identical.
    const QByteArray dziennik = KonserwacjaSkrot(m_baza + QStringLiteral("-wal"));
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    if (defragmentacja)
        BaseDefrag(m_baza, QString(), true);
    else
        BaseArchiw(m_baza, QString(), true);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    // The set-aside log keeps the -wal ending behind the database's name and "dziennik obcy".
    const QStringList obce = QDir(sciezka(QStringLiteral("dane")))
                                 .entryList({QStringLiteral("Firma dziennik obcy *.mdb-wal")}, QDir::Files);
    QCOMPARE(obce.size(), 1);
    const QString obcy = sciezka(QStringLiteral("dane/") + obce.first());
    QCOMPARE(KonserwacjaSkrot(obcy), dziennik);
    // The message gives the path with native separators and ends with a full stop.
    QVERIFY(teksty().last().endsWith(
        QStringLiteral(
            ". Obok bazy Firma.mdb leżał dziennik zmian (Firma.mdb-wal), o którym nie wiadomo, skąd "
            "pochodzi. Bazy nie da się odczytać razem z nim, więc zmiany z niego nie zostały przyjęte. "
            "Został odłożony bez zmian jako: ") +
        QDir::toNativeSeparators(obcy) + QLatin1Char('.')));
    QCOMPARE(m_desktop->msgBoxes.last().title, QStringLiteral("Sukces"));
    // The row count is unchanged, so none of the foreign log's changes reached the database.
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
}

QTEST_MAIN(TestModSysKonserwacja)
#include "tst_ModSysKonserwacja.moc"
