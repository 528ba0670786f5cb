// The record of the logs' origin kept up at the cost of SQLite's own work: a checkpoint and a rollback
// journal's commit read no more than SQLite's "unix" VFS reads on the same work, whatever the free list; the
// free leaves the file keeps are its content's; a torn rollback is judged without the free pages it reused;
// what the process knows of the file's pages is forgotten once another process writes the file.
#include "JetMaintenanceFixture.h"
#include "KillAfterWrite.h"

#include "jet/files/JetContentDigest.h"
#include "jet/files/JetOriginRecord.h"

#include <QtTest>

#include <sys/xattr.h>

namespace {

using detail::ContentDigest;
using detail::LogOrigin;

// Bytes this thread has asked the system to read so far ("rchar" of its /proc io, the page cache
// included), the reading of the counter itself left out; -1 when the system does not tell.
qint64 bytesReadSoFar()
{
    const auto counter = [] {
        QFile f(QStringLiteral("/proc/thread-self/io"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return qint64(-1);
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        return qint64(-1);
    };
    static const qint64 own = [&] {
        const qint64 a = counter();
        return counter() - a;
    }();
    static qint64 readings = 0;
    const qint64 n = counter();
    return n < 0 ? -1 : n - own * ++readings;
}

// A connection as the layer makes one (the file's lock and the record's VFS), or plain SQLite's own.
struct Session
{
    FileLock lock;
    sqlite3* db = nullptr;

    bool open(const QString& p, bool layer)
    {
        if (layer && !lock.acquire(p, FileLock::Shared))
            return false;
        return sqlite3_open_v2(QFile::encodeName(p).constData(), &db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               layer ? nullptr : "unix") == SQLITE_OK;
    }
    bool run(const QByteArray& sql) const { return runSql(db, sql.constData()); }
    // The connection closed (the lock, the layer's and not SQLite's, kept).
    bool closeConnection()
    {
        const bool ok = sqlite3_close(db) == SQLITE_OK;
        db = nullptr;
        return ok;
    }
    bool close()
    {
        const bool ok = closeConnection();
        lock.release();
        return ok;
    }
    ~Session() { sqlite3_close(db); }
};

const QByteArray kTable = "CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v TEXT);";

// Rows from to to of 1200 bytes (three a page) into table.
QByteArray insertRows(int from, int to, const char* table = "t")
{
    return QByteArrayLiteral("WITH RECURSIVE c(x) AS (SELECT ") + QByteArray::number(from) +
           " UNION ALL SELECT x + 1 FROM c WHERE x < " + QByteArray::number(to) + ") INSERT INTO " + table +
           " (id, v) SELECT x, printf('%01200d', x) FROM c;";
}

// The file read by blocks, those past its end as zeros.
struct FileBlocks
{
    QFile file;
    explicit FileBlocks(const QString& p) : file(p) { file.open(QIODevice::ReadOnly); }
    bool operator()(char* buffer, qint64 size, qint64 offset)
    {
        std::fill(buffer, buffer + size, '\0');
        return file.seek(offset) && file.read(buffer, size) >= 0;
    }
    QByteArray page(quint32 n)
    {
        QByteArray bytes(4096, '\0');
        return (*this)(bytes.data(), 4096, qint64(n - 1) * 4096) ? bytes : QByteArray();
    }
};

// The free leaves of the file as it is (pages of 4 KB), the list walked as the judgement walks it.
std::vector<quint32> freeLeavesOf(const QString& p)
{
    FileBlocks file(p);
    const auto leaves =
        detail::freeLeaves([&](quint32 n) { return file.page(n); }, quint32(QFileInfo(p).size() / 4096));
    return leaves ? *leaves : std::vector<quint32>{quint32(0)};
}

// Copies the register and the files beside it with their times kept (cp -a) into folder: the record's
// device and inode are not the copy's, so only its content can show a log its own. Gives the copy.
QString copiedWithTimes(const QString& p, const QString& folder)
{
    QDir().mkpath(folder);
    const QString q = folder + QLatin1Char('/') + QFileInfo(p).fileName();
    for (const char* s : {"", "-wal", "-journal", ".lck"}) {
        const QString from = p + QLatin1String(s);
        if (!QFileInfo::exists(from))
            continue;
        struct stat st;
        if (!QFile::copy(from, q + QLatin1String(s)) || ::stat(QFile::encodeName(from).constData(), &st) != 0)
            return QString();
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::utimensat(AT_FDCWD, QFile::encodeName(q + QLatin1String(s)).constData(), times, 0) != 0)
            return QString();
    }
    return q;
}

} // namespace

class TestJetOriginUpkeep : public JetMaintenanceFixture
{
    Q_OBJECT

    // The register made for work through the layer or plain SQLite: "punkt", in WAL mode, 1,500 rows
    // written back into the file; else in rollback journal mode, with about free free pages (their content
    // left in them, as SQLite built without secure deletion leaves it).
    static bool made(const QString& p, bool layer, const QString& work, int free)
    {
        Session s;
        if (work == QLatin1String("punkt"))
            return s.open(p, layer) && s.run("PRAGMA journal_mode = WAL;" + kTable + insertRows(1, 1500)) &&
                   s.run("PRAGMA wal_checkpoint(TRUNCATE)") && s.close();
        return s.open(p, layer) &&
               s.run("PRAGMA journal_mode = DELETE; PRAGMA secure_delete = OFF;" + kTable +
                     insertRows(1, (free + 300) * 3)) &&
               s.run("DELETE FROM t WHERE id > 900") && s.close();
    }

    // The rows plain SQLite reads from a copy of the file with its log.
    qint64 plainRowsThrough(const QString& p, const QString& suffix)
    {
        const QString q = plainCopy(p, suffix, true);
        sqlite3* db = q.isEmpty() ? nullptr : openRaw(q);
        const qint64 n = db ? plainCount(db, "SELECT count(*) FROM t") : -1;
        sqlite3_close(db);
        removeCopy(q);
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        detail::useLogOrigin();
        QVERIFY(bytesReadSoFar() >= 0);
    }

    // The bytes the layer reads for a piece of work, beside what plain SQLite reads for the same work on a
    // register made the same way: a session's checkpoint of the pages it read and changed and of new ones,
    // and a rollback journal's commit (a connection's first or next) with a free list short or long.
    void bytesRead_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<int>("free");
        QTest::newRow("punkt kontrolny") << QStringLiteral("punkt") << 0;
        QTest::newRow("transakcja, 300 wolnych stron") << QStringLiteral("transakcja") << 300;
        QTest::newRow("transakcja, 3000 wolnych stron") << QStringLiteral("transakcja") << 3000;
        QTest::newRow("następna transakcja, 3000 wolnych stron") << QStringLiteral("nastepna") << 3000;
    }

    void bytesRead()
    {
        QFETCH(QString, work);
        QFETCH(int, free);
        qint64 read[2] = {-1, -1};
        for (const bool layer : {true, false}) {
            const QString p = path(QStringLiteral("odczyt%1.mdb").arg(++m_n));
            QVERIFY(made(p, layer, work, free));
            Session s;
            QVERIFY(s.open(p, layer));
            qint64 before = 0;
            if (work == QLatin1String("punkt")) {
                // Every page read and changed, and as many new ones.
                QVERIFY(s.run("PRAGMA wal_autocheckpoint = 0;"
                              "UPDATE t SET v = printf('%01200d', id + 1) WHERE id % 3 = 0;" +
                              insertRows(1501, 3000)));
                QVERIFY(QFileInfo(p + QStringLiteral("-wal")).size() > 900 * 4096);
                before = bytesReadSoFar();
                QVERIFY(s.run("PRAGMA wal_checkpoint(TRUNCATE)"));
                QCOMPARE(QFileInfo(p + QStringLiteral("-wal")).size(), 0);
            } else {
                if (work == QLatin1String("nastepna"))
                    QVERIFY(s.run("UPDATE t SET v = 'pierwsza' WHERE id = 3"));
                before = bytesReadSoFar();
                QVERIFY(s.run("UPDATE t SET v = 'zmieniona' WHERE id = 5"));
                QVERIFY(s.closeConnection());
                QVERIFY(!QFileInfo::exists(p + QStringLiteral("-journal")));
            }
            read[layer ? 0 : 1] = bytesReadSoFar() - before;
        }
        QVERIFY(read[1] > 0);
        QVERIFY2(read[0] <= read[1] * 11 / 10,
                 qPrintable(QStringLiteral("warstwa %1 B, SQLite %2 B").arg(read[0]).arg(read[1])));
    }

    // After each of these writes, in sessions of their own or within one, the free leaves the file keeps are
    // those of its content: their digests summed, for the digest of the whole content. Pages are freed with
    // their content (as SQLite built without secure deletion frees them) but where said.
    void freeLeavesKept()
    {
        const QString p = path(QStringLiteral("wolne.mdb"));
        struct Step
        {
            bool newSession;
            QByteArray sql;
        };
        const QList<Step> steps = {
            {true, "PRAGMA journal_mode = DELETE;" + kTable + insertRows(1, 3000)},
            {true, "DELETE FROM t WHERE id <= 2000"}, // pages freed: a trunk and its leaves
            {false, insertRows(3001, 3500)},          // leaves taken again
            {true, "PRAGMA secure_delete = ON; DELETE FROM t WHERE id BETWEEN 2500 AND 2700"}, // zeroed
            {true, "CREATE TABLE u (id INTEGER PRIMARY KEY, v TEXT);" +
                       insertRows(1, 4500, "u")}, // the list used up
            {false, "DROP TABLE u"},              // two trunks
            {true, insertRows(4000, 4600)},       // taken from the list's first trunk
            {true,
             "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; DELETE FROM t WHERE id > 4300;" +
                 insertRows(5000, 5100) + "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE;"},
            {true, "UPDATE t SET v = 'a' WHERE id = 3100"}, // the list as it was
        };
        Session s;
        for (int i = 0; i < steps.size(); ++i) {
            if (steps[i].newSession) {
                if (s.db)
                    QVERIFY(s.close());
                QVERIFY(s.open(p, true));
            }
            QVERIFY(s.run("PRAGMA secure_delete = OFF;" + steps[i].sql));
            FileBlocks file(p);
            // An empty free list is known from the first page, which SQLite reads anyway: none is kept.
            if (qFromBigEndian<quint32>(file.page(1).constData() + 36) == 0)
                continue;
            // What the file keeps: "v1 <whole> <leaves> <count> <highest> <trunks>...".
            QByteArray kept(4096, '\0');
            const ssize_t n = ::getxattr(QFile::encodeName(p).constData(), "user.deruroraz.wolne",
                                         kept.data(), kept.size());
            QVERIFY2(n > 0, qPrintable(QString::number(i)));
            const QList<QByteArray> fields = kept.left(n).split(' ');
            QVERIFY(fields.size() >= 5);
            const auto whole = detail::digestRange(std::ref(file), 0, detail::blocksOf(QFileInfo(p).size()));
            QVERIFY(whole);
            QCOMPARE(fields[1], whole->toHex());
            ContentDigest leaves;
            for (const quint32 leaf : freeLeavesOf(p)) {
                QVERIFY2(leaf != 0, qPrintable(QString::number(i)));
                leaves += *detail::digestRange(std::ref(file), quint64(leaf - 1) * 8, quint64(leaf) * 8);
            }
            QVERIFY2(fields[2] == leaves.toHex(), qPrintable(QString::number(i)));
        }
        QVERIFY(freeLeavesOf(p).size() > 1022); // two trunks' worth were kept up along the way
    }

    // A rollback journal's transaction killed once it had written reused free pages into the file (SQLite
    // does not journal them) leaves the journal the file's own: the free pages are no one's content. Judged
    // by content alone, the register copied with its times kept.
    void tornRollbackReusingFreeLeaves()
    {
        const QString p = path(QStringLiteral("wycofanie.mdb"));
        QVERIFY(made(p, true, QStringLiteral("transakcja"), 300));
        const std::vector<quint32> leaves = freeLeavesOf(p);
        QVERIFY(leaves.size() > 200 && leaves.front() != 0);
        const QByteArray before = contents(p);
        killedSession(p, insertRows(5001, 5600), true);
        const QByteArray after = contents(p);
        const bool reused = std::any_of(leaves.begin(), leaves.end(), [&](quint32 leaf) {
            return after.mid(qint64(leaf - 1) * 4096, 4096) != before.mid(qint64(leaf - 1) * 4096, 4096);
        });
        QVERIFY(reused);
        const QString q = copiedWithTimes(p, path(QStringLiteral("kopia wycofania")));
        QVERIFY(!q.isEmpty());
        QCOMPARE(int(detail::logOrigin(q, QStringLiteral("-journal"))), int(LogOrigin::Own));
        QCOMPARE(plainRowsThrough(q, QStringLiteral("-journal")), 900);
    }

    // Pages this process read, changed by another process's write (through the layer: the record knows the
    // new content) and freed; this process then takes them again without reading them and its checkpoint is
    // killed after its first write: the digest it announced is of the file as the other left it, so the torn
    // checkpoint is known as its own by content.
    void pagesForgottenAfterAnotherWrite()
    {
        const QString p = path(QStringLiteral("dwa procesy.mdb"));
        QVERIFY(made(p, true, QStringLiteral("punkt"), 0));
        const QByteArray name = QFile::encodeName(p);
        int ready[2];
        int go[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(go), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FileLock lock;
            sqlite3* db = layerSession(name, lock);
            char c = 0;
            if (sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0; SELECT sum(length(v)) FROM t", nullptr,
                             nullptr, nullptr) != SQLITE_OK ||
                ::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1 ||
                sqlite3_exec(db, insertRows(10001, 10300).constData(), nullptr, nullptr, nullptr) !=
                    SQLITE_OK)
                ::_exit(4);
            struct stat st;
            if (::stat(name.constData(), &st) != 0)
                ::_exit(5);
            killafterwrite::armFor(st);
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            ::_exit(6);
        }
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        // The other process: the pages' rows changed, then deleted (their pages freed as changed), all of it
        // written back into the file.
        const pid_t other = ::fork();
        QVERIFY(other >= 0);
        if (other == 0) {
            FileLock lock;
            sqlite3* db = layerSession(name, lock);
            const int rc =
                sqlite3_exec(db,
                             "UPDATE t SET v = printf('%01200d', id * 7) WHERE id BETWEEN 301 AND 600;"
                             "DELETE FROM t WHERE id BETWEEN 301 AND 600;"
                             "PRAGMA wal_checkpoint(TRUNCATE);",
                             nullptr, nullptr, nullptr);
            ::_exit(rc == SQLITE_OK && sqlite3_close(db) == SQLITE_OK ? 0 : 7);
        }
        int status = 0;
        QCOMPARE(::waitpid(other, &status, 0), other);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
        QCOMPARE(::write(go[1], "g", 1), ssize_t(1));
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(QString::number(status)));
        for (const int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
        QVERIFY(QFileInfo(p + QStringLiteral("-wal")).size() > 0);
        const QString q = copiedWithTimes(p, path(QStringLiteral("kopia punktu")));
        QVERIFY(!q.isEmpty());
        QCOMPARE(int(detail::logOrigin(q, QStringLiteral("-wal"))), int(LogOrigin::Own));
        QCOMPARE(plainRowsThrough(q, QStringLiteral("-wal")), 1500 - 300 + 300);
    }
};

QTEST_GUILESS_MAIN(TestJetOriginUpkeep)
#include "tst_JetOriginUpkeep.moc"
