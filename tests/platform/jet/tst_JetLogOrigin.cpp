// The origin of a log beside a register: the record in the lock file tells the log of the file's content
// as it is (its own) from one of the file's earlier content and from one of unknown origin.
#include "OwnWriteKill.h"

#include <QtTest>

#include <QDateTime>
#include <QScopeGuard>

#include <sys/syscall.h>

#include "jet/files/JetOriginRecord.h"
#include "jet/files/JetSideLogs.h"

namespace {

using detail::LogOrigin;

// What the file's own log does: adds five items, edits one, deletes twenty.
const char* const kOwnWork =
    "PRAGMA wal_autocheckpoint = 0;"
    "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1), ('Zw2', 1), ('Zw3', 1), ('Zw4', 1), ('Zw5', 1);"
    "UPDATE kvkar SET Uwagi = 'zmieniona w dzienniku' WHERE indkvi = 1;"
    "DELETE FROM kvkar WHERE indkvi BETWEEN 31 AND 50;";

// The database's fsync watched: the record's file line each time the file was synced whole.
struct SyncWatch
{
    bool on = false;
    dev_t dev = 0;
    ino_t ino = 0;
    QString lockPath;
    QList<QByteArray> lines;
} g_sync;

QByteArray fileLineOf(const QString& lockPath)
{
    QFile f(lockPath);
    const qsizetype at = detail::lockFileMark().size() + detail::kFileLineAt;
    return f.open(QIODevice::ReadOnly) && f.seek(at) ? f.read(detail::kFileLineSize) : QByteArray();
}

} // namespace

// Every fsync of the process passes here on its way to the system.
extern "C" int fsync(int fd)
{
    struct stat st;
    if (g_sync.on && ::fstat(fd, &st) == 0 && st.st_dev == g_sync.dev && st.st_ino == g_sync.ino)
        g_sync.lines << fileLineOf(g_sync.lockPath);
    return int(::syscall(SYS_fsync, fd));
}

class TestJetLogOrigin : public OwnWriteFixture
{
    Q_OBJECT

private slots:
    // One table on registers the program made: what was done to the register and the files beside it
    // after its session was killed, and the origin of the -wal beside it then.
    void origin_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<int>("expected");
        const int own = int(LogOrigin::Own);
        const int earlier = int(LogOrigin::Earlier);
        const int unknown = int(LogOrigin::Unknown);
        QTest::newRow("własny dziennik awarii") << QStringLiteral("własny") << own;
        QTest::newRow("kopia zapasowa przez cp na miejscu") << QStringLiteral("cp") << earlier;
        QTest::newRow("kopia zapasowa przez cp -p na miejscu") << QStringLiteral("cp -p") << earlier;
        QTest::newRow("kopia zapasowa jako nowy plik") << QStringLiteral("nowy plik") << earlier;
        QTest::newRow("rejestr z dziennikiem i blokadą skopiowany z czasami (cp -a)")
            << QStringLiteral("cp -a") << own;
        QTest::newRow("dowiązanie twarde, praca przez drugą nazwę")
            << QStringLiteral("dowiązanie") << earlier;
        QTest::newRow("-wal kopii kontynuowany, dziennik rejestru odnowiony")
            << QStringLiteral("kopia") << unknown;
        QTest::newRow("nadpisany plikiem tej samej wielkości") << QStringLiteral("nadpisany") << earlier;
        QTest::newRow("zabity w punkcie kontrolnym") << QStringLiteral("punkt") << own;
        QTest::newRow("zabity w wycofaniu transakcji (-journal)") << QStringLiteral("wycofanie") << own;
        QTest::newRow("zabity w punkcie kontrolnym, potem kopia przez cp -p")
            << QStringLiteral("punkt, cp -p") << earlier;
        QTest::newRow("zabity w punkcie kontrolnym, potem kopia jako nowy plik")
            << QStringLiteral("punkt, nowy plik") << earlier;
        QTest::newRow("zapis w dawnym formacie") << QStringLiteral("dawny") << own;
        // Copies that keep the file's time at their own precision.
        QTest::newRow("czas w całych sekundach (tar, ext2)") << QStringLiteral("tar") << own;
        QTest::newRow("czas FAT: nieparzysta sekunda ucięta do parzystej") << QStringLiteral("FAT") << own;
        QTest::newRow("czas zip: nieparzysta sekunda zaokrąglona w górę") << QStringLiteral("zip") << own;
        QTest::newRow("zmieniony później, czas w całych sekundach") << QStringLiteral("zmieniony") << earlier;
        // Copies that keep no time, known by the content the record's digest names.
        QTest::newRow("folder skopiowany przez cp -r (nowe czasy, nowy i-węzeł)")
            << QStringLiteral("cp -r") << own;
        QTest::newRow("te same bajty zapisane na miejscu") << QStringLiteral("te same bajty") << own;
        // The torn file of a killed write, known by its content.
        QTest::newRow("zabity w punkcie kontrolnym, potem cp -a na inny dysk")
            << QStringLiteral("punkt, inny dysk") << own;
        QTest::newRow("zabity w wycofaniu, potem cp -a na inny dysk")
            << QStringLiteral("wycofanie, inny dysk") << own;
        QTest::newRow("zabity w punkcie kontrolnym, zegar cofnięty") << QStringLiteral("punkt, zegar") << own;
        QTest::newRow("zabity w punkcie kontrolnym, potem kopia przez cp na miejscu")
            << QStringLiteral("punkt, cp") << earlier;
        // Logs the program applies become its own.
        QTest::newRow("Tak, praca, zabity") << QStringLiteral("Tak") << own;
        QTest::newRow("oryginał zachowany przez naprawę") << QStringLiteral("naprawa") << own;
    }

    void origin()
    {
        QFETCH(QString, made);
        QFETCH(int, expected);
        QString p = filledDb();
        // A backup with its times kept, made before work the program then wrote into the file.
        const QString backup = path(QStringLiteral("zapas%1.mdb").arg(++m_n));
        copyKeepingTimes(p, backup);
        QTest::qSleep(20); // the file system's clock moves on
        {
            Database db = DBEngine::OpenDatabase(p);
            db.Execute(QStringLiteral("UPDATE kvkar SET Ilosc = Ilosc + 1"));
            db.Close();
        }
        QVERIFY(contents(p) != contents(backup));
        QVERIFY(!QFileInfo::exists(p + QStringLiteral("-wal")));

        const QString lck = p + QStringLiteral(".lck");
        const QString wal = p + QStringLiteral("-wal");
        const bool journal = made.startsWith(QLatin1String("wycofanie"));
        // The recorded time, an odd second, for the copies that keep it at their own precision.
        const qint64 second = 1700000001;
        const bool coarse = QStringList{QStringLiteral("tar"), QStringLiteral("FAT"), QStringLiteral("zip"),
                                        QStringLiteral("zmieniony")}
                                .contains(made);
        if (coarse)
            setMtime(p, {second, 123456789});
        if (made.startsWith(QLatin1String("punkt")) || journal)
            killedInOwnWrite(p, journal);
        else
            killedSession(p, kOwnWork);
        QTest::qSleep(20);
        if (made == QLatin1String("cp") || made == QLatin1String("punkt, cp") ||
            made.endsWith(QLatin1String("cp -p"))) {
            write(p, contents(backup));
            if (made.endsWith(QLatin1String("cp -p")))
                setMtime(p, mtimeOf(backup));
        } else if (made.endsWith(QLatin1String("nowy plik"))) {
            const QString next = p + QStringLiteral(".nowy");
            QVERIFY(QFile::copy(backup, next));
            QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(p).constData()), 0);
        } else if (made == QLatin1String("cp -a")) {
            QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("gdzie indziej")));
            const QString q = path(QStringLiteral("gdzie indziej/") + QFileInfo(p).fileName());
            for (const char* s : {"", "-wal", ".lck"})
                copyKeepingTimes(p + QLatin1String(s), q + QLatin1String(s));
            QVERIFY(QFileInfo(q).fileName() == QFileInfo(p).fileName());
            p = q;
        } else if (made == QStringLiteral("dowiązanie")) {
            const QString link = path(QStringLiteral("dowiązanie%1.mdb").arg(++m_n));
            QCOMPARE(::link(QFile::encodeName(p).constData(), QFile::encodeName(link).constData()), 0);
            killedSession(link, "PRAGMA wal_autocheckpoint = 0; INSERT INTO kvkar (Nazwa) VALUES ('Zlink');"
                                "PRAGMA wal_checkpoint(PASSIVE);");
        } else if (made == QLatin1String("kopia")) {
            // A copy taken with its log and lock file, worked on elsewhere under its log's header; the
            // register's own log restarts once (a checkpoint, then new work) before the copy's is put back.
            QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("kopia")));
            const QString q = path(QStringLiteral("kopia/") + QFileInfo(p).fileName());
            for (const char* s : {"", "-wal", ".lck"})
                copyKeepingTimes(p + QLatin1String(s), q + QLatin1String(s));
            killedSession(q, "INSERT INTO kvkar (Nazwa) VALUES ('Zkopia')");
            QCOMPARE(contents(q + QStringLiteral("-wal")).left(32), contents(wal).left(32));
            killedSession(p, "PRAGMA wal_checkpoint(TRUNCATE); INSERT INTO kvkar (Nazwa) VALUES ('Zpo');");
            QVERIFY(contents(q + QStringLiteral("-wal")).left(32) != contents(wal).left(32));
            write(wal, contents(q + QStringLiteral("-wal")));
        } else if (made == QLatin1String("nadpisany")) {
            QByteArray bytes = contents(p);
            bytes[4096 + 200] = char(bytes[4096 + 200] ^ 1);
            write(p, bytes);
            QCOMPARE(QFileInfo(p).size(), qint64(bytes.size()));
        } else if (made == QLatin1String("dawny")) {
            // The record as the version before the digests wrote it: the same log lines, the file's line
            // without its witness and digests, its format line last.
            const QByteArray& mark = detail::lockFileMark();
            const QByteArray record = contents(lck);
            QVERIFY(record.size() >= mark.size() + detail::kOriginRecordSize);
            const QByteArray file = record.mid(mark.size() + detail::kFileLineAt, 71);
            QVERIFY(file.startsWith("baz ") || file.startsWith("zap "));
            write(lck, mark + record.mid(mark.size() + 9, 134 + 70) + file + '\n' + "zapis v2\n");
        } else if (coarse) {
            // Extracted, copied to a FAT stick or from a zip: the time to the second, to two seconds (cut
            // down or rounded up); or the file written since, its time now to the second.
            if (made == QLatin1String("zmieniony")) {
                QByteArray bytes = contents(p);
                bytes[4096 + 200] = char(bytes[4096 + 200] ^ 1);
                write(p, bytes);
            }
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            const qint64 kept = made == QLatin1String("tar")   ? second
                                : made == QLatin1String("FAT") ? second - 1
                                : made == QLatin1String("zip") ? second + 1
                                                               : now;
            setMtime(p, {kept, 0});
        } else if (made == QLatin1String("cp -r")) {
            // The folder copied with its log and lock file, every file with a new time and inode.
            QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("kopia folderu")));
            const QString q = path(QStringLiteral("kopia folderu/") + QFileInfo(p).fileName());
            QTest::qSleep(20);
            for (const char* s : {"", "-wal", "-shm", ".lck"})
                QVERIFY(QFile::copy(p + QLatin1String(s), q + QLatin1String(s)));
            QVERIFY(mtimeOf(q).tv_nsec != mtimeOf(p).tv_nsec || mtimeOf(q).tv_sec != mtimeOf(p).tv_sec);
            p = q;
        } else if (made == QLatin1String("te same bajty")) {
            write(p, contents(p));
        } else if (made.endsWith(QLatin1String("inny dysk"))) {
            p = copiedToAnotherDisk(p);
            QVERIFY(!p.isEmpty());
        } else if (made == QLatin1String("punkt, zegar")) {
            setMtime(p, {mtimeOf(p).tv_sec - 3600, 0});
        } else if (made == QLatin1String("Tak")) {
            // The own log whose lock file went: of unknown origin. The user opens the register, accepts
            // the log, works on in that session (thirty items) and the session is killed.
            QVERIFY(QFile::remove(lck));
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::alarm(60);
                int asked = 0;
                DBEngine::SetLogQuestion([&asked](const LogChanges&) {
                    ++asked;
                    return LogReading::WithLog;
                });
                try {
                    Database db = DBEngine::OpenDatabase(p);
                    if (asked != 1 || DBEngine::TakeAppliedLogs() != QStringList{FileLock::realPath(wal)})
                        ::_exit(3);
                    for (int i = 1; i <= 30; ++i)
                        db.Execute(
                            QStringLiteral("INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zpo%1', 1)").arg(i));
                    ::kill(::getpid(), SIGKILL); // the session still open
                } catch (const DzError&) {
                    ::_exit(4);
                }
                ::_exit(5);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(QString::number(status)));
        } else if (made == QLatin1String("naprawa")) {
            // The repair keeps the file as found with its own log beside it.
            const RepairResult repaired = DBEngine::RepairDatabase(p, {itemTable()}, true);
            QVERIFY(!repaired.original.isEmpty());
            QVERIFY(contents(repaired.original + QStringLiteral("-wal")).size() > 0);
            p = FileLock::realPath(repaired.original);
        }
        const QString suffix = journal ? QStringLiteral("-journal") : QStringLiteral("-wal");
        QCOMPARE(int(detail::logOrigin(p, suffix)), expected);
        if (made.endsWith(QLatin1String("inny dysk")) || made == QLatin1String("Tak")) {
            // The register then reads every committed item, as plain SQLite reads the file with its log.
            const qint64 through = plainRows(p, suffix, true);
            const qint64 changed =
                plainRows(p, suffix, true, journal ? "Uwagi = 'w wycofaniu'" : "Uwagi = 'w punkcie'");
            QVERIFY(through > 0);
            QCOMPARE(changed, journal || made == QLatin1String("Tak") ? 0 : 5);
            if (made == QLatin1String("Tak"))
                QCOMPARE(plainRows(p, suffix, true, "Nazwa LIKE 'Zpo%'"), 30);
            QCOMPARE(rows(p), through);
            QCOMPARE(count(p, journal ? "Uwagi = 'w wycofaniu'" : "Uwagi = 'w punkcie'"), changed);
            QCOMPARE(count(p, "Nazwa LIKE 'Zpo*'"), made == QLatin1String("Tak") ? 30 : 0);
        }
        if (made == QLatin1String("cp -r")) {
            // Every committed item, as plain SQLite reads the copy with its log.
            QCOMPARE(rows(p), plainRows(p, suffix, true));
            QCOMPARE(count(p, "Nazwa LIKE 'Zw*'"), 5);
            QCOMPARE(count(p, "Uwagi = 'zmieniona w dzienniku'"), 1);
        }
    }

    // The file's new time reaches the disk before the record names it: the database is synced whole
    // (fdatasync need not carry its time) while the record still announces the write, and the record then
    // names the time the file has.
    void fileTimeDurableBeforeRecord()
    {
        const QString p = filledDb();
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(p).constData(), &st), 0);
        g_sync = SyncWatch{false, st.st_dev, st.st_ino, p + QStringLiteral(".lck"), {}};
        FileLock lock;
        QVERIFY(lock.acquire(p, FileLock::Shared));
        detail::useLogOrigin();
        sqlite3* db = openRaw(p);
        QVERIFY(db);
        const auto close = qScopeGuard([&] { sqlite3_close(db); });
        QCOMPARE(
            sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0; UPDATE kvkar SET Uwagi = 'x' WHERE indkvi <= 5;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        g_sync.on = true;
        QCOMPARE(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
        g_sync.on = false;
        QVERIFY(!g_sync.lines.isEmpty());
        for (const QByteArray& line : std::as_const(g_sync.lines))
            QVERIFY2(line.startsWith("zap "), line.constData());
        QCOMPARE(::stat(QFile::encodeName(p).constData(), &st), 0);
        const QByteArray line = fileLineOf(p + QStringLiteral(".lck"));
        QVERIFY2(line.startsWith("baz "), line.constData());
        const quint64 mtime = quint64(st.st_mtim.tv_sec) * 1000000000u + quint64(st.st_mtim.tv_nsec);
        QCOMPARE(line.mid(4 + 3 * 17, 16), QByteArray::number(mtime, 16).rightJustified(16, '0'));
    }

    // The lock file is readable by every class that may read the register and writable by every one that
    // may write it, whatever the umask of the login that made it; one of this layer made narrower is
    // widened by its owner's next open.
    void lockFileModes()
    {
        const QString p = filledDb();
        QCOMPARE(::chmod(QFile::encodeName(p).constData(), 0664), 0);
        const mode_t umask = ::umask(077);
        killedSession(p, kOwnWork);
        ::umask(umask);
        const QByteArray lck = QFile::encodeName(p + QStringLiteral(".lck"));
        struct stat st;
        QCOMPARE(::stat(lck.constData(), &st), 0);
        QCOMPARE(st.st_mode & 0666, mode_t(0664));
        QCOMPARE(int(detail::logOrigin(p, QStringLiteral("-wal"))), int(LogOrigin::Own));

        QCOMPARE(::chmod(lck.constData(), 0620), 0);
        {
            FileLock lock;
            QVERIFY(lock.acquire(p, FileLock::Shared));
        }
        QCOMPARE(::stat(lck.constData(), &st), 0);
        QCOMPARE(st.st_mode & 0666, mode_t(0664));

        // Another program's file of that name stays as it is.
        const QString other = filledDb();
        const QByteArray otherLck = QFile::encodeName(other + QStringLiteral(".lck"));
        write(QString::fromLocal8Bit(otherLck), "inny program\n");
        QCOMPARE(::chmod(otherLck.constData(), 0600), 0);
        {
            FileLock lock;
            QVERIFY(lock.acquire(other, FileLock::Shared));
        }
        QCOMPARE(::stat(otherLck.constData(), &st), 0);
        QCOMPARE(st.st_mode & 0666, mode_t(0600));
    }
};

QTEST_GUILESS_MAIN(TestJetLogOrigin)
#include "tst_JetLogOrigin.moc"
