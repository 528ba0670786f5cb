// Compact, copy and repair: new files replace old ones only when complete; the only good copy stays.
#include "JetTestDb.h"
#include "TestFileSystem.h"
#include "jet/FileLock.h"
#include "jet/JetErrorNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace jet;

class tst_JetMaintenance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_n = 0;

    QString path(const QString& name) { return m_dir.filePath(name); }

    QString filledDb(const QString& password = QString(), int rows = 200)
    {
        const QString p = path(QStringLiteral("baza%1.mdb").arg(++m_n));
        Database db = DBEngine::CreateDatabase(p, password);
        db.CreateTable(itemTable());
        db.Execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                           "INSERT INTO kvkar (Nazwa, Ilosc, Uwagi) SELECT 'N' & x, x, ? FROM c"),
            {rows, QString(300, QLatin1Char('u'))});
        db.Execute(QStringLiteral("DELETE FROM kvkar WHERE Ilosc > ?"), {rows / 2});
        db.Close();
        return p;
    }

    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static qint64 rows(const QString& p, const QString& password = QString())
    {
        Database db = DBEngine::OpenDatabase(p, false, true, password);
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT count(*), max(indkvi) FROM kvkar"), dbOpenSnapshot);
        return rs.Fields(0).Value().toLongLong();
    }

    // Files in the folder apart from lock files.
    QStringList files() const
    {
        QStringList out;
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (!f.endsWith(QLatin1String(".lck")))
                out << f;
        return out;
    }

    // The file and every journal beside it, by name (those present).
    static QMap<QString, QByteArray> withJournals(const QString& p)
    {
        QMap<QString, QByteArray> out;
        for (const char* j : {"", "-wal", "-shm", "-journal"})
            if (QFile::exists(p + QLatin1String(j)))
                out.insert(QLatin1String(j), contents(p + QLatin1String(j)));
        return out;
    }

    // Runs statements on the file with SQLite and leaves what they wrote in its write-ahead log, as a
    // program killed before writing it back would.
    static void leftInTheLog(const QString& p, const char* sql)
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(p).constData(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The name sorts last in the layer's order as in this one.
        sqlite3_create_collation(db, "JETPL", SQLITE_UTF8, nullptr,
                                 [](void*, int n, const void* a, int m, const void* b) {
                                     const int c = std::memcmp(a, b, size_t(std::min(n, m)));
                                     return c != 0 ? c : n - m;
                                 });
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        QVERIFY(QFileInfo(p + QStringLiteral("-wal")).size() > 0);
        QVERIFY(QFile::exists(p + QStringLiteral("-shm")));
    }

    static void rowLeftInTheLog(const QString& p)
    {
        leftInTheLog(p, "INSERT INTO kvkar (Nazwa) VALUES ('Zdziennik')");
    }

private slots:
    void damagedFileNamedInPolish()
    {
        const QString p = filledDb();
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 4 * 4096);
            f.seek(4096);
            f.write(QByteArray(int(f.size()) - 4096, '\xff'));
        }
        try {
            rows(p);
            QFAIL("no error");
        } catch (const DzError& e) {
            QCOMPARE(e.number(), ErrCannotOpenDatabase);
            QVERIFY2(e.description().contains(QFileInfo(p).absoluteFilePath()), qPrintable(e.description()));
            QVERIFY2(!e.description().contains(QLatin1String("malformed")), qPrintable(e.description()));
            QVERIFY2(e.source().startsWith(QLatin1String("DAO.")) &&
                         e.source().contains(QLatin1String("SQLite")),
                     qPrintable(e.source()));
        }
    }

    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void compactWritesANewFile()
    {
        const QString src = filledDb(QStringLiteral("haslo"));
        const QString dst = path(QStringLiteral("skompaktowana.mdb"));
        QVERIFY_JET_ERROR(DBEngine::CompactDatabase(src, dst, QStringLiteral("zle")), ErrWrongPassword);
        QVERIFY(!QFile::exists(dst));
        {
            Database open = DBEngine::OpenDatabase(src, false, false, QStringLiteral("haslo"));
            QVERIFY_JET_ERROR(DBEngine::CompactDatabase(src, dst, QStringLiteral("haslo")), ErrFileInUse);
        }
        DBEngine::CompactDatabase(src, dst, QStringLiteral("haslo"));
        QVERIFY(QFileInfo(dst).size() < QFileInfo(src).size());
        // New files get the usual permissions, not those of a private temporary file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(src).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
        QCOMPARE(QFileInfo(dst).permissions(), QFileInfo(src).permissions());
        QCOMPARE(rows(dst, QStringLiteral("haslo")), 100);
        QVERIFY_JET_ERROR(rows(dst), ErrWrongPassword); // the password goes with the data
        QVERIFY_JET_ERROR(DBEngine::CompactDatabase(src, dst, QStringLiteral("haslo")), ErrDatabaseExists);
        // AutoNumber keys continue after the compact.
        Database db = DBEngine::OpenDatabase(dst, false, false, QStringLiteral("haslo"));
        Recordset rs = db.OpenRecordset(QStringLiteral("kvkar"));
        rs.AddNew();
        QVERIFY(rs.Fields(QStringLiteral("indkvi")).Value().toLongLong() > 200);
        rs.CancelUpdate();
        db.Close();
        QVERIFY(!files().join(QLatin1Char(' ')).contains(QLatin1String(".tmp")));
    }

    void copyOfALiveDatabase()
    {
        const QString src = filledDb();
        const QString dst = path(QStringLiteral("kopia.mdb"));
        Database live = DBEngine::OpenDatabase(src);
        live.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('otwarta')"));
        Recordset pending = live.OpenRecordset(QStringLiteral("kvkar"), dbOpenSnapshot);
        DBEngine::CopyDatabase(src, dst);
        QCOMPARE(rows(dst), 101);
        // A copy replaces an older copy in one step.
        live.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('druga')"));
        DBEngine::CopyDatabase(src, dst);
        QCOMPARE(rows(dst), 102);
        {
            Database busy = DBEngine::OpenDatabase(dst);
            QVERIFY_JET_ERROR(DBEngine::CopyDatabase(src, dst), ErrFileInUse);
        }
        live.Close();
        Database exclusive = DBEngine::OpenDatabase(src, true);
        QVERIFY_JET_ERROR(DBEngine::CopyDatabase(src, dst), ErrFileInUse);
    }

    void repairKeepsGoodData()
    {
        const QString p = filledDb();
        const RepairResult result = DBEngine::RepairDatabase(p);
        QCOMPARE(rows(p), 100);
        QVERIFY(result.losses.isEmpty());
        QVERIFY(result.original.isEmpty()); // nothing was damaged
        QVERIFY(!files().join(QLatin1Char('|')).contains(QStringLiteral("przed naprawą")));
    }

    // Rows of kvkar that can be read one by one by key in a damaged file.
    static qint64 readableByKey(const QString& p, int upTo)
    {
        Database db = DBEngine::OpenDatabase(p, false, true);
        qint64 n = 0;
        for (int k = 1; k <= upTo; ++k) {
            try {
                Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Nazwa FROM kvkar WHERE indkvi = ?"),
                                                {k}, dbOpenSnapshot);
                n += rs.Eof() ? 0 : 1;
            } catch (const DzError&) {
                ErrIgnore("a row on a damaged page is not readable");
            }
        }
        db.Close();
        return n;
    }

    // Overwrites the page holding the first occurrence of the marker.
    static void damagePageWith(const QString& p, const QByteArray& marker)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        const int page = (uchar(bytes.at(16)) << 8) | uchar(bytes.at(17));
        const qsizetype at = bytes.indexOf(marker);
        QVERIFY(at > page);
        f.seek(at / page * page);
        f.write(QByteArray(page, '\xff'));
    }

    // Every row that can still be read survives a damaged page in the middle of a table, the rows past
    // it too, and the loss is counted against what the table's index lists.
    void repairDamagedFile()
    {
        const QString p = filledDb(QString(), 3000);
        damagePageWith(p, QByteArrayLiteral("N750"));
        const qint64 readable = readableByKey(p, 1500);
        QVERIFY2(readable > 1400 && readable < 1500, qPrintable(QString::number(readable)));
        const QByteArray damaged = contents(p);
        const RepairResult result = DBEngine::RepairDatabase(p);
        QVERIFY2(result.original.startsWith(p.chopped(4) + QStringLiteral(" przed naprawą ")) &&
                     result.original.endsWith(QLatin1String(".mdb")),
                 qPrintable(result.original));
        QCOMPARE(contents(result.original), damaged);
        QCOMPARE(rows(p), readable);
        QCOMPARE(result.losses.size(), 1);
        QCOMPARE(result.losses.first().table, QStringLiteral("kvkar"));
        QCOMPARE(result.losses.first().held, 1500);
        QCOMPARE(result.losses.first().lost(), 1500 - readable);
        Database db = DBEngine::OpenDatabase(p);
        {
            Recordset last =
                db.OpenRecordset(QStringLiteral("SELECT max(indkvi) FROM kvkar"), dbOpenSnapshot);
            QCOMPARE(last.Fields(0).Value().toInt(), 1500);
        }
        db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa, Srodek) VALUES ('naprawiona', 5)"));
        // The repaired file keeps the Yes/No rule.
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT Srodek + 0 FROM kvkar WHERE Nazwa = 'naprawiona'"), dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toInt(), -1);
        rs.Close();
        db.Close();
        // A later repair of the file keeps its own original and leaves the earlier one as it was.
        damagePageWith(p, QByteArrayLiteral("N1200"));
        const RepairResult again = DBEngine::RepairDatabase(p);
        QVERIFY(!again.original.isEmpty());
        QVERIFY(again.original != result.original);
        QCOMPARE(contents(result.original), damaged);
    }

    // A damaged file with rows left in its log: the original kept beside the repaired file is the file as
    // found, its log and shared memory kept beside it under matching names; the rows of the log are saved.
    void repairKeepsTheFileAsFound()
    {
        const QString p = filledDb(QString(), 3000);
        rowLeftInTheLog(p);
        damagePageWith(p, QByteArrayLiteral("N750"));
        const QMap<QString, QByteArray> found = withJournals(p);
        QCOMPARE(found.keys(), QStringList({QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}));
        const RepairResult result = DBEngine::RepairDatabase(p);
        QVERIFY(!result.original.isEmpty());
        QVERIFY(withJournals(result.original) == found);
        Database db = DBEngine::OpenDatabase(p, false, true);
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar WHERE Nazwa = 'Zdziennik'"),
                                        dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toInt(), 1);
    }

    // A write-ahead log of another database: a program's whole other file, one whose header checksum
    // fails, one of another page size.
    QByteArray otherLog(const QString& kind)
    {
        const QString other = path(QStringLiteral("inna%1.db").arg(++m_n));
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(other).constData(), &db) != SQLITE_OK)
            return {};
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const QByteArray sql =
            (kind == QLatin1String("rozmiar") ? QByteArray("PRAGMA page_size = 1024;") : QByteArray()) +
            "PRAGMA journal_mode = WAL; CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50) "
            "INSERT INTO notes (body) SELECT 'notatka ' || x FROM c;";
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QByteArray log = rc == SQLITE_OK ? contents(other + QStringLiteral("-wal")) : QByteArray();
        if (kind == QLatin1String("suma") && log.size() > 32)
            log[17] = char(log.at(17) ^ 0x01); // the salt, under the header's checksum
        return log;
    }

    // A log beside a file is applied only when it belongs to it: another program's log (the same page
    // size, its checksums holding), one whose checksum fails and one of another page size are set aside,
    // kept as found and named, and the file keeps every row it holds.
    void repairSetsAForeignLogAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("baza innego programu") << "obca";
        QTest::newRow("zła suma kontrolna nagłówka") << "suma";
        QTest::newRow("inny rozmiar strony") << "rozmiar";
    }

    void repairSetsAForeignLogAside()
    {
        QFETCH(QString, kind);
        const QString p = filledDb();
        const QByteArray log = otherLog(kind);
        QVERIFY(log.size() > 32);
        {
            QFile f(p + QStringLiteral("-wal"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(log);
        }
        const QMap<QString, QByteArray> found = withJournals(p);
        const RepairResult result = DBEngine::RepairDatabase(p);
        QVERIFY(!result.original.isEmpty());
        QVERIFY(withJournals(result.original) == found);
        QCOMPARE(result.setAside, QStringList{result.original + QStringLiteral("-wal")});
        QVERIFY(result.whole());
        QVERIFY(!QFile::exists(p + QStringLiteral("-wal")));
        QCOMPARE(rows(p), 100);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(p).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'notes'", -1, &st, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        const int notes = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        QCOMPARE(notes, 0);
    }

    // A file cut by a tenth with its own committed log beside it: the rows only the log holds are read
    // from the log's frames (the newest committed frame of each page), and the log is applied to a sound
    // file too.
    void repairReadsTheFilesOwnLog_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("plik ucięty o jedną dziesiątą") << true;
        QTest::newRow("plik cały") << false;
    }

    void repairReadsTheFilesOwnLog()
    {
        QFETCH(bool, cut);
        const QString p = filledDb(QString(), 3000);
        leftInTheLog(p, "PRAGMA wal_autocheckpoint = 0;"
                        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 60) "
                        "INSERT INTO kvkar (Nazwa, Uwagi) SELECT 'W' || x, hex(zeroblob(200)) FROM c;"
                        "UPDATE kvkar SET Uwagi = 'zmieniona w dzienniku' WHERE indkvi = 1;");
        if (cut) {
            QFile f(p);
            const qint64 page = 4096;
            QVERIFY(f.resize(f.size() * 9 / 10 / page * page));
        }
        const RepairResult result = DBEngine::RepairDatabase(p);
        QVERIFY(result.setAside.isEmpty());
        QVERIFY(!QFile::exists(p + QStringLiteral("-wal")));
        Database db = DBEngine::OpenDatabase(p, false, true);
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT count(*) FROM kvkar WHERE Nazwa LIKE 'W*' AND Len(Uwagi) = 400"), dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toInt(), 60);
        Recordset first =
            db.OpenRecordset(QStringLiteral("SELECT Uwagi FROM kvkar WHERE indkvi = 1"), dbOpenSnapshot);
        QCOMPARE(first.Fields(0).Value().toString(), QStringLiteral("zmieniona w dzienniku"));
        if (!cut)
            QCOMPARE(rows(p), 1560);
    }

    // A header whose format versions SQLite never writes (a read version of 0 among them) is not
    // rewritten by an open: the open refuses the file and the repair keeps it byte for byte as made.
    void unknownHeaderVersionKeptAsFound_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::newRow("wersja odczytu 0") << 19 << 0;
        QTest::newRow("wersja zapisu 0") << 18 << 0;
        QTest::newRow("wersja odczytu 3") << 19 << 3;
    }

    void unknownHeaderVersionKeptAsFound()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        const QString p = filledDb();
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(offset));
            QVERIFY(f.putChar(char(value)));
        }
        const QByteArray made = contents(p);
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(p), ErrCannotOpenDatabase);
        QCOMPARE(contents(p), made);
        const RepairResult result = DBEngine::RepairDatabase(p);
        QVERIFY(!result.original.isEmpty());
        QCOMPARE(contents(result.original), made);
        QCOMPARE(rows(p), 100);
    }

    // The ordinary open of a damaged file writes nothing into it: not the journal mode of its header, not
    // the layer's tables into its catalogue, not the rows of a log left beside it.
    void openWritesNothingIntoADamagedFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("old journal mode") << "mode";
        QTest::newRow("without the layer's tables") << "tables";
        QTest::newRow("without the layer's tables, rows in its log") << "log";
    }

    void openWritesNothingIntoADamagedFile()
    {
        QFETCH(QString, kind);
        const QString p = filledDb(QString(), 3000);
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(p).constData(), &db), SQLITE_OK);
            const char* sql =
                kind == QLatin1String("mode") ? "PRAGMA journal_mode = DELETE" : "DROP TABLE dzsys_fields";
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        if (kind == QLatin1String("log"))
            rowLeftInTheLog(p);
        damagePageWith(p, QByteArrayLiteral("N750"));
        QMap<QString, QByteArray> found = withJournals(p);
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(p), ErrCannotOpenDatabase);
        QMap<QString, QByteArray> after = withJournals(p);
        if (kind == QLatin1String("log")) { // the log's index in shared memory is rebuilt by every reader
            QVERIFY(after.remove(QStringLiteral("-shm")));
            QVERIFY(found.remove(QStringLiteral("-shm")));
        }
        QCOMPARE(after.keys(), found.keys());
        QVERIFY(after == found);
        QVERIFY(!QFile::exists(FileLock::lockPathFor(p)));
    }

    // A copy under a new name into a folder no file can be made in fails at once, naming the folder.
    void copyToNewNameInAFolderThatCannotBeWritten()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("baza.mdb"));
        QVERIFY(QFile::copy(filledDb(), source));
        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QString folder = dir.filePath(QStringLiteral("robocze"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        RunAsAnotherUser(dir.path(), [&] {
            try {
                DBEngine::CopyFileToNewName(source, folder + QStringLiteral("/baza przed naprawą"),
                                            QStringLiteral(".mdb"));
                QFAIL("copied");
            } catch (const DzError& e) {
                QCOMPARE(e.number(), ErrFolderNotWritable);
                QVERIFY2(e.description().startsWith(QStringLiteral("Nie można zapisać pliku w folderze '") +
                                                    folder + QStringLiteral("'.")),
                         qPrintable(e.description()));
            }
        });
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A lock file made on a full disk (its mark not written, or cut short) is still taken away by its
    // last holder, and so is one a run killed there left.
    void lockFileOnAFullDisk()
    {
        const QString p = filledDb();
        const QString lck = FileLock::lockPathFor(p);
        RunOnFullDisk([&] {
            Database db = DBEngine::DefaultWorkspace().InspectDatabase(p);
            QVERIFY(QFile::exists(lck));
            QCOMPARE(QFileInfo(lck).size(), 0); // the mark could not be written
            db.Close();
        });
        QVERIFY(!QFile::exists(lck));
        for (const QByteArray& left : {QByteArray(), QByteArray("Deruroraz: blo")}) {
            QFile f(lck);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(left);
            f.close();
            DBEngine::OpenDatabase(p, false, true).Close();
            QVERIFY2(!QFile::exists(lck), left.constData());
        }
    }

    // Two names of one file (a hard link): while a connection holds one name, no maintenance replaces,
    // moves or compacts the file through the other, and what the holder writes stays in the file both
    // names give.
    void hardLinkSharesTheLock()
    {
        const QString p = filledDb();
        const QString other = path(QStringLiteral("twarde dowiazanie.mdb"));
        QVERIFY(::link(QFile::encodeName(p).constData(), QFile::encodeName(other).constData()) == 0);
        Database held = DBEngine::OpenDatabase(other);
        held.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('pierwszy')"));
        FileHold hold;
        QVERIFY(!hold.acquire(p));
        QVERIFY_JET_ERROR(DBEngine::CopyDatabase(filledDb(), p), ErrFileInUse);
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(p), ErrFileInUse);
        QVERIFY_JET_ERROR(DBEngine::CompactDatabase(p, path(QStringLiteral("zbita2.mdb"))), ErrFileInUse);
        QVERIFY_JET_ERROR(DBEngine::RenameDatabase(p, path(QStringLiteral("inna.mdb")), false), ErrFileInUse);
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(p, true), ErrFileInUse);
        held.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('drugi')"));
        held.Close();
        QCOMPARE(rows(p), 102);
        // Free again: the holder took its lock of the file away.
        QCOMPARE(FileLock::inodeLockPathFor(p), FileLock::inodeLockPathFor(other));
        QVERIFY(hold.acquire(p));
        hold.release();
        QVERIFY(!QFile::exists(FileLock::inodeLockPathFor(p)));
        QVERIFY(QFile::remove(other));
    }

    void refusesWhatItCannotRepair()
    {
        const QString text = path(QStringLiteral("notatki.mdb"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("notatki");
        f.close();
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(text), ErrUnrecognizedFormat);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("notatki"));
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(path(QStringLiteral("brak.mdb"))), ErrFileNotFound);
        const QString p = filledDb();
        Database open = DBEngine::OpenDatabase(p);
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(p), ErrFileInUse);
    }

    // A hold is refused while anyone has the file open; while held, this process's own steps pass.
    void holdForAMaintenanceRun()
    {
        const QString p = filledDb();
        {
            Database open = DBEngine::OpenDatabase(p);
            FileHold hold;
            QVERIFY(!hold.acquire(p));
            QVERIFY(!FileHold::heldHere(p));
        }
        FileHold hold;
        QVERIFY(hold.acquire(p));
        QVERIFY(
            FileHold::heldHere(QDir(m_dir.path()).filePath(QStringLiteral("./") + QFileInfo(p).fileName())));
        const QString copy = path(QStringLiteral("kopia trzymanej.mdb"));
        DBEngine::CopyDatabase(p, copy);
        QCOMPARE(rows(p), 100);
        hold.release();
        QVERIFY(!FileHold::heldHere(p));
        Database again = DBEngine::OpenDatabase(p, true);
        FileHold refused;
        QVERIFY(!refused.acquire(p));
    }

    // What a killed run left is removed only when its name carries the layer's mark, its content is the
    // layer's (empty as made, or a database with the layer's metadata), and no one holds any of its
    // targets; a user's look-alike files are never touched.
    void staleTemporariesOfTargetsNoOneHolds()
    {
        QTemporaryDir dir;
        const QString ours = filledDb();
        const QString foreign = dir.filePath(QStringLiteral("obca"));
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE notatki (tekst TEXT)", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        const auto make = [&](const char* name, const QString& from) {
            const QString f = dir.filePath(QString::fromUtf8(name));
            if (from.isEmpty()) {
                QFile out(f);
                QVERIFY(out.open(QIODevice::WriteOnly));
            } else if (from == QLatin1String("zero")) {
                QFile out(f);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(QByteArray(4096, '\0') + contents(ours).mid(4096, 3 * 4096));
            } else if (from == QLatin1String("tekst")) {
                QFile out(f);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write("notatki użytkownika");
            } else {
                QVERIFY(QFile::copy(from, f));
            }
        };
        Database open = DBEngine::CreateDatabase(dir.filePath(QStringLiteral("zajeta.mdb")));
        make(".kopia.mdb.~dz~AbC123.tmp", ours);                        // ours: removed
        make(".kopia.mdb.~dz~AbC123.tmp-journal", QString());           // with its journal
        make(".kopia.mdb.~dz~Qw9876.tmp", QString());                   // made, nothing written yet: removed
        make(".kopia.mdb.~dz~Zr0001.tmp", QStringLiteral("zero"));      // killed before its first page: removed
        make(".kopia.mdb.~dz~Zr0001.tmp-journal", QStringLiteral("tekst"));
        make("..kopia.mdb.~dz~Xy0001.odtwarzana.~dz~Zz0002.tmp", ours); // a restore's copy being written
        make(".kopia.mdb.~dz~Xy0001.odtwarzana", ours);
        make(".zajeta.mdb.~dz~Zz1234.tmp", ours); // its target is held: stays
        make("..zajeta.mdb.~dz~Zz1234.odtwarzana.~dz~Aa0001.tmp", ours);
        make(".inna.mdb.~dz~AbC123.tmp", ours);                     // another prefix
        make(".kopia.mdb.~dz~Tt0001.tmp", QStringLiteral("tekst")); // a user's text under our mark
        make(".kopia.mdb.~dz~Tt0002.tmp", foreign); // another program's database under our mark
        make(".kopia.mdb.backup.tmp", ours);        // a user's files that look alike
        make(".kopia.mdb.AbC123.tmp", ours);
        make(".kopia.mdb.AbC123.odtwarzana", ours);
        make(".kopia.mdb.notatki", ours);
        const QStringList look = {".kopia.mdb.AbC123.odtwarzana", ".kopia.mdb.AbC123.tmp",
                                  ".kopia.mdb.backup.tmp",        ".kopia.mdb.notatki",
                                  ".kopia.mdb.~dz~Tt0001.tmp",    ".kopia.mdb.~dz~Tt0002.tmp"};
        const auto sorted = [](QStringList l) {
            l.sort();
            return l;
        };
        const auto left = [&] {
            return sorted(QDir(dir.path())
                              .entryList(QDir::Files | QDir::Hidden)
                              .filter(QRegularExpression(QStringLiteral("^\\.|^kopia"))));
        };
        QCOMPARE(DBEngine::RemoveStaleTemporaries(dir.path(), QStringLiteral("kopia")), 5);
        QCOMPARE(left(), sorted(look + QStringList({".inna.mdb.~dz~AbC123.tmp", ".zajeta.mdb.~dz~Zz1234.tmp",
                                                    "..zajeta.mdb.~dz~Zz1234.odtwarzana.~dz~Aa0001.tmp"})));
        QCOMPARE(DBEngine::RemoveStaleTemporaries(dir.path(), QString()), 1);
        open.Close();
        QCOMPARE(DBEngine::RemoveStaleTemporaries(dir.path(), QStringLiteral("zajeta")), 2);
        QCOMPARE(left(), sorted(look));
        // No lock file of ours is left beside the targets checked.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.lck")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // Every path to one file shares its lock: a holder through a link or another spelling of the path
    // keeps maintenance off the file, and the other way round.
    void lockOfTheRealFile()
    {
        const QString p = filledDb();
        const QString name = QFileInfo(p).fileName();
        QDir().mkpath(path(QStringLiteral("pod")));
        const QString link = path(QStringLiteral("dowiazanie.mdb"));
        QVERIFY(QFile::link(p, link));
        const QString folderLink = path(QStringLiteral("folder"));
        QVERIFY(QFile::link(m_dir.path(), folderLink));
        const QStringList others = {link, m_dir.path() + QStringLiteral("/pod/../") + name,
                                    folderLink + QLatin1Char('/') + name};
        for (const QString& other : others) {
            {
                Database held = DBEngine::OpenDatabase(other);
                FileHold hold;
                QVERIFY2(!hold.acquire(p), qPrintable(other));
                QVERIFY_JET_ERROR(DBEngine::RepairDatabase(p), ErrFileInUse);
                QVERIFY_JET_ERROR(DBEngine::CompactDatabase(p, path(QStringLiteral("zbita.mdb"))),
                                  ErrFileInUse);
            }
            FileHold hold;
            QVERIFY(hold.acquire(p));
            QVERIFY2(FileHold::heldHere(other), qPrintable(other));
            hold.release();
            Database exclusive = DBEngine::OpenDatabase(p, true);
            QVERIFY_JET_ERROR(DBEngine::OpenDatabase(other), ErrFileInUse);
        }
        QCOMPARE(FileLock::lockPathFor(link), QFileInfo(p).canonicalFilePath() + QStringLiteral(".lck"));
        // A file written over a link goes into the file the link names; the link stays.
        DBEngine::CopyDatabase(filledDb(QString(), 50), link);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(rows(p), 25);
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::remove(folderLink));
    }

    // Only lock files this layer made are removed, by their last holder; another program's lock file of
    // the same name stays as it was.
    void lockFilesOfOthersStay()
    {
        const QString p = filledDb();
        const QString lck = FileLock::lockPathFor(p);
        {
            Database a = DBEngine::OpenDatabase(p);
            Database b = DBEngine::OpenDatabase(p);
            QVERIFY(QFile::exists(lck));
            a.Close();
            QVERIFY(QFile::exists(lck)); // b still holds it
            FileLock::removeUnused(p);
            QVERIFY(QFile::exists(lck));
        }
        QVERIFY(!QFile::exists(lck)); // the last holder took it away
        {
            QFile f(lck);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("inny program");
        }
        {
            Database db = DBEngine::OpenDatabase(p);
            FileHold refused;
            QVERIFY(!refused.acquire(p)); // it locks as well
        }
        FileLock::removeUnused(p);
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(path(QStringLiteral("brak.mdb"))), ErrFileNotFound);
        QFile f(lck);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("inny program"));
        f.close();
        QVERIFY(f.remove());
    }

    void renameMovesTheFileInOneStep()
    {
        const QString p = filledDb(QStringLiteral("haslo"));
        {
            // Rows left in the journal go with the file.
            Database db = DBEngine::OpenDatabase(p, false, false, QStringLiteral("haslo"));
            db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('dziennik')"));
            db.Close();
        }
        const QString q = path(QStringLiteral("nowa nazwa.mdb"));
        DBEngine::RenameDatabase(p, q, false);
        QVERIFY(!QFile::exists(p));
        QCOMPARE(rows(q, QStringLiteral("haslo")), 101);
        // An existing target is replaced only when asked; an open one never.
        const QString other = filledDb();
        QVERIFY_JET_ERROR(DBEngine::RenameDatabase(q, other, false), ErrDatabaseExists);
        {
            Database busy = DBEngine::OpenDatabase(other);
            QVERIFY_JET_ERROR(DBEngine::RenameDatabase(q, other, true), ErrFileInUse);
        }
        QVERIFY(QFile::exists(q));
        DBEngine::RenameDatabase(q, other, true);
        QVERIFY(!QFile::exists(q));
        QCOMPARE(rows(other, QStringLiteral("haslo")), 101);
    }
};

QTEST_GUILESS_MAIN(tst_JetMaintenance)
#include "tst_JetMaintenance.moc"
