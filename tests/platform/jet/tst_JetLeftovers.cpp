// Two logins with primary groups of their own who share a register through a third group, in a folder of
// that group without the setgid bit: what one of them leaves beside it (his crash, his idle session
// killed, his lock file) never locks the other out, and a login who may only read it leaves nothing there.
#include "JetMaintenanceFixture.h"

#include <QtTest>

#include <sys/wait.h>

namespace {

struct stat statOf(const QString& p)
{
    struct stat st = {};
    ::stat(QFile::encodeName(p).constData(), &st);
    return st;
}

// What his session leaves when it is killed: his last commit in its log, or (idle) an empty log and its
// shared memory, or (his register closed, his lock still held) his lock file alone.
enum class Left { Crash, Idle, LockOnly };

// The rows where the condition holds, read-only; -1 when the register cannot be read (a failure of the test
// that runs as another login, which must not leave his credentials to the rest).
qint64 count(const QString& p, const QString& where)
{
    try {
        Database db = DBEngine::OpenDatabase(p, false, true);
        return db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar WHERE ") + where, dbOpenSnapshot)
            .Fields(0)
            .Value()
            .toLongLong();
    } catch (const DzError& e) {
        qWarning("%ld %s", e.number(), qPrintable(e.description()));
        return -1;
    }
}

// Opens the register to be written and adds an item named name (none when empty); false, told, when it fails.
bool herWrite(const QString& p, const QString& name)
{
    try {
        Database db = DBEngine::OpenDatabase(p);
        if (!name.isEmpty())
            db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES (?)"), {name});
        db.Close();
        return true;
    } catch (const DzError& e) {
        qWarning("%ld %s", e.number(), qPrintable(e.description()));
        return false;
    }
}

} // namespace

class TestJetLeftovers : public JetMaintenanceFixture
{
    Q_OBJECT

    SharedLogins m_logins;

    template <typename F> void asHer(F&& f)
    {
        RunAsLoginOf(m_logins.her, m_logins.herGroup, {m_logins.shared}, f);
    }
    template <typename F> void asHim(F&& f)
    {
        RunAsLoginOf(m_logins.his, m_logins.hisGroup, {m_logins.shared}, f);
    }

    // A folder of the shared group (0770, or 01770 with the sticky bit; no setgid bit) holding her filled
    // register, of the shared group too, with the mode given.
    QString sharedRegister(bool sticky, mode_t mode)
    {
        const QString folder = path(QStringLiteral("wspólny %1").arg(++m_n));
        const QString p = folder + QStringLiteral("/rejestr.mdb");
        const bool made = QDir().mkpath(folder) &&
                          ::chown(QFile::encodeName(folder).constData(), 0, m_logins.shared) == 0 &&
                          ::chmod(QFile::encodeName(folder).constData(), sticky ? 01770 : 0770) == 0 &&
                          QFile::rename(filledDb(), p) &&
                          ::chown(QFile::encodeName(p).constData(), m_logins.her, m_logins.shared) == 0 &&
                          ::chmod(QFile::encodeName(p).constData(), mode) == 0;
        return made ? p : QString();
    }

    // His session on p killed (in a child process as him), leaving what left says.
    void hisSessionKilled(const QString& p, Left left)
    {
        if (left == Left::Crash) {
            asHim([&] {
                killedSession(p, "PRAGMA wal_autocheckpoint = 0; INSERT INTO kvkar (Nazwa, Ilosc) "
                                 "SELECT 'Jego ' || indkvi, 1 FROM kvkar WHERE indkvi <= 40;");
            });
            return;
        }
        asHim([&] {
            const QByteArray name = QFile::encodeName(p);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                FileLock lock;
                sqlite3* db = layerSession(name, lock);
                if (sqlite3_exec(db, "SELECT count(*) FROM kvkar", nullptr, nullptr, nullptr) != SQLITE_OK)
                    ::_exit(5);
                if (left == Left::LockOnly)
                    sqlite3_close(db);
                ::kill(::getpid(), SIGKILL);
                ::_exit(6);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status));
        });
    }

    // His files beside p given his own group, as a program that does not give them the register's leaves
    // them (the folder has no setgid bit).
    void inHisGroup(const QString& p)
    {
        for (const char* suffix : {".lck", "-wal", "-shm"}) {
            const QByteArray f = QFile::encodeName(p + QLatin1String(suffix));
            if (QFileInfo::exists(QString::fromLocal8Bit(f)))
                QVERIFY(::chown(f.constData(), m_logins.his, m_logins.hisGroup) == 0);
        }
    }

    // The rows of p read by plain SQLite through its -wal, in a copy (nothing beside p touched).
    qint64 plainRows(const QString& p)
    {
        const QString folder = path(QStringLiteral("sqlite %1").arg(++m_n));
        const QString copy = folder + QStringLiteral("/kopia.db");
        if (!QDir().mkpath(folder) || !QFile::copy(p, copy))
            return -1;
        if (QFileInfo::exists(p + QStringLiteral("-wal")) &&
            !QFile::copy(p + QStringLiteral("-wal"), copy + QStringLiteral("-wal")))
            return -1;
        sqlite3* db = openRaw(copy);
        sqlite3_stmt* st = nullptr;
        qint64 n = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM kvkar", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }

    QStringList filesOf(const QString& folder, uid_t owner)
    {
        QStringList out;
        for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (statOf(QDir(folder).filePath(f)).st_uid == owner)
                out << f;
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!MakeSharedLogins(m_logins))
            QSKIP("no two logins with groups of their own and a shared group on this machine (not root, or "
                  "useradd/groupadd refused)");
        if (!OthersReach(m_dir.path()))
            QSKIP("the test folder lies under a folder other logins cannot search (a private checkout)");
        QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
    }

    void leftovers_data()
    {
        QTest::addColumn<bool>("sticky");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("hisGroup");   // his files left in his own group
        QTest::addColumn<bool>("repair");     // her route is the repair, else her opening
        QTest::addColumn<QString>("refusal"); // the cause 3994 names beside him; "" the register opens
        const QString folder = QStringLiteral("tylko ich właściciel");
        QTest::newRow("jego awaria") << false << int(Left::Crash) << false << false << QString();
        QTest::newRow("jego awaria, jego grupa") << false << int(Left::Crash) << true << false << QString();
        QTest::newRow("jego zabita bezczynna sesja, jego grupa")
            << false << int(Left::Idle) << true << false << QString();
        QTest::newRow("jego plik blokady, jego grupa")
            << false << int(Left::LockOnly) << true << false << QString();
        QTest::newRow("folder lepki: jego awaria") << true << int(Left::Crash) << false << false << QString();
        QTest::newRow("folder lepki: jego awaria, jego grupa")
            << true << int(Left::Crash) << true << false << folder;
        QTest::newRow("folder lepki: jego zabita bezczynna sesja, jego grupa")
            << true << int(Left::Idle) << true << false << folder;
        QTest::newRow("folder lepki: jego plik blokady, jego grupa")
            << true << int(Left::LockOnly) << true << false << folder;
        QTest::newRow("folder lepki: naprawa po jego awarii, jego grupa")
            << true << int(Left::Crash) << true << true << folder;
    }

    // What his session left beside her register: where the folder lets her replace his files, her opening
    // is read-write and keeps every row of his committed work that the register's own log holds (as plain
    // SQLite reads it), and her own crash after it leaves a log known as the register's, not asked about.
    // Where it does not (the sticky bit), the register opens read-only as it stands, and a route that
    // would write it is refused with 3994 naming him; his files stay as they were.
    void leftovers()
    {
        QFETCH(bool, sticky);
        QFETCH(int, left);
        QFETCH(bool, hisGroup);
        QFETCH(bool, repair);
        QFETCH(QString, refusal);
        // His log takes the register's permission bits: one he left in his own group she reads through
        // "others" (her crash log of a register 0660 she could not even read).
        const QString p = sharedRegister(sticky, hisGroup && left == int(Left::Crash) ? 0664 : 0660);
        QVERIFY(!p.isEmpty());
        const qint64 before = rows(p);
        hisSessionKilled(p, Left(left));
        QVERIFY(QFileInfo::exists(FileLock::lockPathFor(p)));
        if (hisGroup)
            inHisGroup(p);
        const qint64 plain = plainRows(p);
        QCOMPARE(plain, before + (left == int(Left::Crash) ? 40 : 0));
        bool asked = false;
        DBEngine::SetLogQuestion([&asked](const LogChanges&) {
            asked = true;
            return LogReading::Alone;
        });
        const auto noQuestion = qScopeGuard([] { DBEngine::SetLogQuestion({}); });
        const auto his = withJournals(p);
        const QByteArray hisLock = contents(FileLock::lockPathFor(p));
        long got = 0;
        QString description;
        asHer([&] {
            try {
                if (repair) {
                    DBEngine::RepairDatabase(p, {itemTable()});
                } else {
                    Database db = DBEngine::OpenDatabase(p);
                    QCOMPARE(db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar"), dbOpenSnapshot)
                                 .Fields(0)
                                 .Value()
                                 .toLongLong(),
                             plain);
                    db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('Jej')"));
                    db.Close();
                }
            } catch (const DzError& e) {
                got = e.number();
                description = e.description();
            }
        });
        QVERIFY(!asked);
        if (!refusal.isEmpty()) {
            QVERIFY2(got == ErrForeignLogKept,
                     qPrintable(QString::number(got) + QLatin1Char(' ') + description));
            QVERIFY2(description.contains(QStringLiteral("użytkownika dzon")) &&
                         description.contains(refusal) && description.contains(QDir::toNativeSeparators(p)),
                     qPrintable(description));
            // Who can settle it, never that anything of his be removed.
            QVERIFY2(
                !description.contains(QStringLiteral("innej bazy")) &&
                    !description.contains(QStringLiteral("o usunięcie")) &&
                    description.contains(QStringLiteral("albo administratora, by otworzył ją w programie")),
                qPrintable(description));
            // Read-only, as it stands: nothing of his touched.
            asHer([&] { QCOMPARE(count(p, QStringLiteral("1 = 1")), before); });
            QCOMPARE(withJournals(p), his);
            QCOMPARE(contents(FileLock::lockPathFor(p)), hisLock);
            return;
        }
        QVERIFY2(got == 0, qPrintable(QString::number(got) + QLatin1Char(' ') + description));
        // Her own crash: its log is the register's, beside the lock file that was his.
        asHer([&] { killedSession(p, "INSERT INTO kvkar (Nazwa) VALUES ('Jej awaria')"); });
        QCOMPARE(detail::logOrigin(FileLock::realPath(p), QStringLiteral("-wal")), detail::LogOrigin::Own);
        asHer([&] {
            QVERIFY(herWrite(p, QString()));
            QCOMPARE(count(p, QStringLiteral("Nazwa IN ('Jej', 'Jej awaria')")), 2);
            QCOMPARE(count(p, QStringLiteral("1 = 1")), plain + 2);
        });
        QVERIFY(!asked);
        const QStringList aside =
            QDir(QFileInfo(p).absolutePath()).entryList({QStringLiteral("* dziennik obcy *")}, QDir::Files);
        QVERIFY2(aside.isEmpty(), qPrintable(aside.join(QStringLiteral(", "))));
    }

    // While his session holds her register with a lock file she cannot write, her session could not be
    // recorded: the register opens read-only, naming him and his open session.
    void hisLiveSession()
    {
        const QString p = sharedRegister(false, 0660);
        QVERIFY(!p.isEmpty());
        int ready[2];
        int done[2];
        QVERIFY(::pipe(ready) == 0 && ::pipe(done) == 0);
        pid_t child = -1;
        asHim([&] {
            child = ::fork();
            if (child == 0) {
                FileLock lock;
                if (!lock.acquire(p, FileLock::Shared))
                    ::_exit(2);
                (void)!::write(ready[1], "x", 1);
                char c;
                (void)!::read(done[0], &c, 1);
                ::_exit(0);
            }
        });
        QVERIFY(child > 0);
        char c;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        inHisGroup(p);
        long got = 0;
        QString description;
        asHer([&] {
            try {
                DBEngine::OpenDatabase(p).Close();
            } catch (const DzError& e) {
                got = e.number();
                description = e.description();
            }
            QCOMPARE(count(p, QStringLiteral("1 = 1")), 100);
        });
        QCOMPARE(::write(done[1], "x", 1), ssize_t(1));
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(got == ErrForeignLogKept, qPrintable(QString::number(got) + QLatin1Char(' ') + description));
        QVERIFY2(description.contains(QStringLiteral("użytkownika dzon")) &&
                     description.contains(QStringLiteral("ma teraz tę bazę otwartą")),
                 qPrintable(description));
        for (int fd : {ready[0], ready[1], done[0], done[1]})
            ::close(fd);
    }

    // A connection of the layer writes nothing it could not record: beside another login's lock file she
    // cannot write, her write is refused, whether it goes to a new -wal (its header) or straight into the
    // register (no log: the file's own write), and nothing is written, no log of unknown origin made.
    void unrecordedWriteRefused_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("-wal") << QByteArray();
        QTest::newRow("zapis pliku bazy bez dziennika") << QByteArray("PRAGMA journal_mode = MEMORY;");
    }

    void unrecordedWriteRefused()
    {
        QFETCH(QByteArray, mode);
        const QString p = sharedRegister(false, 0660);
        QVERIFY(!p.isEmpty());
        hisSessionKilled(p, Left::LockOnly);
        inHisGroup(p);
        const QByteArray before = contents(p);
        asHer([&] {
            FileLock lock;
            QVERIFY(lock.acquire(p, FileLock::Shared));
            detail::useLogOrigin();
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(p).constData(), &db), SQLITE_OK);
            plainCollation(db);
            const QByteArray sql = mode + "INSERT INTO kvkar (Nazwa) VALUES ('Bez zapisu')";
            const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_close(db);
            QCOMPARE(rc & 0xff, SQLITE_READONLY);
        });
        QVERIFY(QFileInfo(p + QStringLiteral("-wal")).size() <= 0);
        QVERIFY(QFileInfo(p + QStringLiteral("-journal")).size() <= 0);
        QCOMPARE(contents(p), before);
    }

    void readerLeavesNothing_data()
    {
        QTest::addColumn<QString>("routeName");
        QTest::addColumn<QString>("log");
        for (const char* log :
             {"jej dziennik", "jej dziennik bez indeksu", "dziennik nieznany, Tak", "dziennik nieznany, Nie"})
            for (const char* r : {"sprawdzenie", "otwarcie do odczytu", "otwarcie", "kopia", "defragmentacja",
                                  "zmiana nazwy", "naprawa"})
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(r), QLatin1String(log))))
                    << QString::fromLatin1(r) << QString::fromUtf8(log);
    }

    // He may only read her register (0640, the shared group) in a folder he may write: whatever route he
    // runs and whatever he answers, no file of his is left beside it, and she then writes it.
    void readerLeavesNothing()
    {
        QFETCH(QString, routeName);
        QFETCH(QString, log);
        const QString p = sharedRegister(false, 0640);
        QVERIFY(!p.isEmpty());
        const QString folder = QFileInfo(p).absolutePath();
        if (log.startsWith(QLatin1String("jej"))) {
            asHer([&] { killedSession(p, "INSERT INTO kvkar (Nazwa) VALUES ('Jej awaria')"); });
            if (log.endsWith(QLatin1String("bez indeksu")))
                QVERIFY(QFile::remove(p + QStringLiteral("-shm")));
        } else {
            asHer([&] { rowLeftInTheLog(p); });
        }
        const bool yes = log.endsWith(QLatin1String("Tak"));
        DBEngine::SetLogQuestion(
            [yes](const LogChanges&) { return yes ? LogReading::WithLog : LogReading::Alone; });
        const auto noQuestion = qScopeGuard([] { DBEngine::SetLogQuestion({}); });
        const QString his = path(QStringLiteral("jego %1").arg(++m_n));
        QVERIFY(QDir().mkpath(his));
        QVERIFY(::chown(QFile::encodeName(his).constData(), m_logins.his, m_logins.hisGroup) == 0);
        const QString out =
            (routeName == QLatin1String("zmiana nazwy") ? folder : his) + QStringLiteral("/wynik.mdb");
        asHim([&] {
            try {
                jet::RepairResult repaired;
                if (routeName == QLatin1String("otwarcie do odczytu"))
                    DBEngine::OpenDatabase(p, false, true).Close();
                else if (routeName == QLatin1String("kopia"))
                    DBEngine::CopyDatabase(p, out);
                else if (routeName == QLatin1String("defragmentacja"))
                    DBEngine::CompactDatabase(p, out);
                else if (routeName == QLatin1String("zmiana nazwy"))
                    DBEngine::RenameDatabase(p, out, false);
                else
                    runRoute(routeName, p, repaired);
            } catch (const DzError& e) {
                qInfo("%s: %ld %s", qPrintable(routeName), e.number(), qPrintable(e.description()));
            }
        });
        QVERIFY2(filesOf(folder, m_logins.his).isEmpty(),
                 qPrintable(filesOf(folder, m_logins.his).join(", ")));
        const QString now = QFileInfo::exists(p) ? p : out;
        asHer([&] { QVERIFY(herWrite(now, QStringLiteral("Jej"))); });
    }
};

QTEST_GUILESS_MAIN(TestJetLeftovers)
#include "tst_JetLeftovers.moc"
