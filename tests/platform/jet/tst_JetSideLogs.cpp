// The -wal and -journal beside a database, judged on every route before anything opens, copies or changes
// the file: one that belongs is applied as SQLite applies it, one that does not is kept aside and named,
// a live one is left alone and the route refused.
#include "JetMaintenanceFixture.h"

#include <QtTest>

#include <set>

#include "jet/files/JetSideFiles.h"
#include "jet/files/JetSideLogs.h"
#include "jet/pages/JetPageFile.h"
#include "jet/pages/JetSalvageTrees.h"

namespace {

// What the file's own log does: adds five items, edits one, deletes twenty.
const char* const kOwnWork =
    "PRAGMA wal_autocheckpoint = 0;"
    "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1), ('Zw2', 1), ('Zw3', 1), ('Zw4', 1), ('Zw5', 1);"
    "UPDATE kvkar SET Uwagi = 'zmieniona w dzienniku' WHERE indkvi = 1;"
    "DELETE FROM kvkar WHERE indkvi BETWEEN 31 AND 50;";

} // namespace

class TestJetSideLogs : public JetMaintenanceFixture
{
    Q_OBJECT

    // A file's state at the moment a transaction has written part of its pages: the file and its hot
    // journal copied to target while the transaction is open; the source is then rolled back. Committed:
    // the file copied once the transaction wrote all its pages, before the journal went (the source
    // keeps the change; setUp turns the journal's syncs off, so that its records count to its end).
    static void copyWithHotJournal(const QString& source, const QString& target, const char* setUp,
                                   const char* work, bool committed = false)
    {
        sqlite3* db = openRaw(source);
        QVERIFY(db);
        QVERIFY(runSql(db, setUp));
        QVERIFY(runSql(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN;"));
        QVERIFY(runSql(db, work));
        QVERIFY(QFileInfo(source + QStringLiteral("-journal")).size() > 0);
        QVERIFY(QFile::copy(source + QStringLiteral("-journal"), target + QStringLiteral("-journal")));
        if (committed)
            QVERIFY(runSql(db, "COMMIT"));
        QVERIFY(QFile::copy(source, target));
        if (!committed)
            QVERIFY(runSql(db, "ROLLBACK"));
        sqlite3_close(db);
    }

    // Another program's database; its log (with wal) or the hot journal of an unfinished change of it.
    QByteArray otherProgramsLog(bool wal)
    {
        const QString other = path(QStringLiteral("notatki%1.db").arg(++m_n));
        sqlite3* db = openRaw(other);
        if (wal) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            runSql(db, "PRAGMA journal_mode = WAL; CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
                       "INSERT INTO notes (body) SELECT printf('%0300d', x) FROM c;");
            sqlite3_close(db);
            return contents(other + QStringLiteral("-wal"));
        }
        runSql(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
                   "INSERT INTO notes (body) SELECT printf('%0300d', x) FROM c;");
        sqlite3_close(db);
        const QString copy = path(QStringLiteral("notatki%1.db").arg(++m_n));
        copyWithHotJournal(other, copy, "SELECT 1", "UPDATE notes SET body = 'zmiana' || body;");
        return contents(copy + QStringLiteral("-journal"));
    }

    static void write(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // The root of the items table and the pages from it down its rightmost way to a leaf.
    static std::pair<quint32, int> itemsRootAndDepth(const QString& p)
    {
        detail::PageFile file;
        if (!file.open(p))
            return {0, 0};
        std::vector<detail::CatalogueEntry> catalogue;
        detail::TreeSalvage(file).readCatalogue(catalogue);
        quint32 root = 0;
        for (const detail::CatalogueEntry& e : catalogue)
            if (e.type == QLatin1String("table") && e.name == QLatin1String("kvkar"))
                root = e.root;
        int depth = 1;
        std::vector<detail::PageFile::Child> children;
        for (quint32 page = root; file.tableChildren(page, children) && depth < 10; ++depth)
            page = children.back().page;
        return {root, depth};
    }

    static qint64 count(const QString& p, const QString& where)
    {
        Database db = DBEngine::OpenDatabase(p, false, true);
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar WHERE ") + where, dbOpenSnapshot);
        return rs.Fields(0).Value().toLongLong();
    }

    // Runs a route on p; gives the file the route left the register in.
    QString route(const QString& name, const QString& p)
    {
        RepairResult result;
        const QString out = runRoute(name, p, result);
        m_setAside = result.setAside;
        m_applied = result.applied;
        return out;
    }

    QStringList m_setAside;
    QStringList m_applied;
    QString m_large; // a register of many pages, made once

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // One table of logs, run on every route: the own log (of a killed session) applied as SQLite applies
    // it; with no one to ask (no question handler), one of unknown origin is never applied because plain
    // SQLite finds the file read through it consistent, only where the file alone is not, nor one of the
    // file's earlier content: kept aside byte for byte (and named), the register as it stands; a live one
    // left alone.
    void logsOnEveryRoute_data()
    {
        QTest::addColumn<QString>("routeName");
        QTest::addColumn<QString>("kind");
        const QStringList routes = {QStringLiteral("sprawdzenie"),    QStringLiteral("otwarcie"),
                                    QStringLiteral("defragmentacja"), QStringLiteral("kopia"),
                                    QStringLiteral("zmiana nazwy"),   QStringLiteral("naprawa")};
        const QStringList kinds = {
            QStringLiteral("-wal innego programu"),
            QStringLiteral("-journal innego programu"),
            QStringLiteral("-wal innego rejestru"),
            QStringLiteral("-wal kopii rejestru"),
            QStringLiteral("-wal obok przywróconej kopii"),
            QStringLiteral("gorący -journal kopii"),
            QStringLiteral("własny -wal"),
            QStringLiteral("własny gorący -journal"),
            QStringLiteral("własny -wal z uszkodzoną wersją"),
            QStringLiteral("żywy -wal innego procesu"),
            QStringLiteral("własny -wal, uszkodzony liść"),
            QStringLiteral("-wal innego rejestru, uszkodzony liść"),
        };
        for (const QString& r : routes)
            for (const QString& k : kinds)
                // A damaged file is taken by the repair alone.
                if (r == QLatin1String("naprawa") || !k.contains(QStringLiteral("liść")))
                    QTest::newRow(qPrintable(r + QStringLiteral(": ") + k)) << r << k;
    }

    void logsOnEveryRoute()
    {
        QFETCH(QString, routeName);
        QFETCH(QString, kind);
        m_setAside.clear();
        m_applied.clear();
        for (const QString& f : keptAside())
            QFile::remove(f);
        DBEngine::TakeSetAsideLogs();
        DBEngine::TakeAppliedLogs();
        QString p = filledDb();
        QString suffix = QStringLiteral("-wal");
        bool own = false;
        if (kind == QLatin1String("-wal innego programu")) {
            write(p + suffix, otherProgramsLog(true));
        } else if (kind == QLatin1String("-journal innego programu")) {
            suffix = QStringLiteral("-journal");
            write(p + suffix, otherProgramsLog(false));
        } else if (kind.startsWith(QLatin1String("-wal innego rejestru"))) {
            // Bigger, with free pages.
            const QString other = filledDb(QString(), 600);
            killedSession(other, kOwnWork);
            write(p + suffix, contents(other + suffix));
        } else if (kind == QLatin1String("-wal kopii rejestru")) {
            const QString twin = twinWithLog(p);
            QVERIFY(!twin.isEmpty());
            write(p + suffix, contents(twin + suffix));
        } else if (kind == QStringLiteral("-wal obok przywróconej kopii")) {
            // A backup written over the register (its inode kept) with the crash's -wal beside it.
            const QByteArray backup = contents(p);
            DBEngine::OpenDatabase(p).Execute(
                QStringLiteral("DELETE FROM kvkar WHERE indkvi BETWEEN 60 AND 70"));
            killedSession(p, kOwnWork);
            write(p, backup);
        } else if (kind == QStringLiteral("gorący -journal kopii")) {
            suffix = QStringLiteral("-journal");
            const QString copy = path(QStringLiteral("gorąca%1.mdb").arg(++m_n));
            copyWithHotJournal(
                p, copy, "SELECT 1",
                "CREATE TABLE niedokonczona (x);"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                "INSERT INTO niedokonczona SELECT zeroblob(500) FROM c;"
                "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zj', 1);");
            p = copy;
        } else if (kind == QStringLiteral("własny gorący -journal")) {
            suffix = QStringLiteral("-journal");
            killedSession(
                p,
                "CREATE TABLE niedokonczona (x);"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                "INSERT INTO niedokonczona SELECT zeroblob(500) FROM c;"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                "INSERT INTO kvkar (Nazwa, Ilosc, Uwagi) SELECT 'Zj', 1, printf('%0300d', x) FROM c;",
                true);
            own = true;
        } else if (kind.startsWith(QStringLiteral("własny -wal"))) {
            killedSession(p, kOwnWork);
            own = !kind.contains(QStringLiteral("wersją"));
        } else if (kind == QStringLiteral("żywy -wal innego procesu")) {
            leftInTheLog(p, kOwnWork);
        }
        if (kind.contains(QStringLiteral("wersją"))) {
            // The log's header damaged after its writer was killed: SQLite reads none of it.
            QByteArray log = contents(p + suffix);
            log[5] = char(log.at(5) ^ 0x40);
            write(p + suffix, log);
        }
        if (kind.contains(QStringLiteral("liść"))) {
            const quint32 leaf = leafNotInLog(p, logOf(p + suffix), 80);
            QVERIFY(leaf > 0);
            keepingTime(p, [&] { damageCells(p, leaf, 8); });
        }
        const QByteArray log = contents(p + suffix);
        const QByteArray file = contents(p);
        // What plain SQLite reads through the log and from the file alone.
        const Plain through = plainRead(p, suffix, true);
        const Plain alone = plainRead(p, suffix, false);
        // Only the own log is applied on its origin: soundness is not origin. With no one to ask, one of
        // unknown origin is applied only where its reading alone is whole (a copy's hot journal undoing the
        // change that left the copy half written).
        const bool hotCopy = kind == QStringLiteral("gorący -journal kopii");
        const bool applies = own || (hotCopy && !alone.sound && through.sound);
        // A copy's -wal leaves the file consistent, its items changed; it is still not applied.
        if (kind == QStringLiteral("-wal kopii rejestru"))
            QVERIFY2(through.sound && through.rows >= 0 && through.rows != alone.rows,
                     qPrintable(QStringLiteral("%1 %2").arg(through.sound).arg(through.rows)));

        // Another process has the file open in a write transaction: its log is live.
        int toChild[2] = {-1, -1};
        int fromChild[2] = {-1, -1};
        pid_t child = -1;
        if (kind.startsWith(QStringLiteral("żywy"))) {
            QCOMPARE(::pipe(toChild), 0);
            QCOMPARE(::pipe(fromChild), 0);
            const QByteArray name = QFile::encodeName(p);
            child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(toChild[1]);
                ::close(fromChild[0]);
                ::alarm(60); // never outlives a test that failed to end it
                sqlite3* db = openRaw(QString::fromLocal8Bit(name));
                const bool ok = runSql(db, "BEGIN IMMEDIATE; UPDATE kvkar SET Ilosc = 2 WHERE indkvi = 2;");
                char c = ok ? '1' : '0';
                [[maybe_unused]] ssize_t n = ::write(fromChild[1], &c, 1);
                n = ::read(toChild[0], &c, 1); // until the test ends
                _exit(0);
            }
            ::close(toChild[0]);
            ::close(fromChild[1]);
            char c = 0;
            QCOMPARE(::read(fromChild[0], &c, 1), ssize_t(1));
            QCOMPARE(c, '1');
        }
        const auto endChild = [&] {
            if (child <= 0)
                return;
            ::close(toChild[1]);
            ::close(fromChild[0]);
            int status = 0;
            ::waitpid(child, &status, 0);
            child = -1;
        };

        QString result;
        long error = 0;
        try {
            result = route(routeName, p);
        } catch (const DzError& e) {
            error = e.number();
        }
        if (child > 0) {
            // Left alone, the route refused as the file in use.
            QCOMPARE(error, ErrFileInUse);
            QCOMPARE(contents(p + suffix), log);
            QCOMPARE(contents(p), file);
            QVERIFY(keptAside().isEmpty());
            endChild();
            return;
        }
        QCOMPARE(error, 0L);
        const QStringList applied =
            routeName == QLatin1String("naprawa") ? m_applied : DBEngine::TakeAppliedLogs();
        QStringList setAside = m_setAside;
        if (routeName != QLatin1String("naprawa"))
            for (const SetAsideLog& l : DBEngine::TakeSetAsideLogs())
                setAside << l.keptAs;
        const bool damagedLeaf = kind.contains(QStringLiteral("liść"));
        if (!applies) {
            // Kept aside byte for byte under its own name, named, and the register as it stands.
            const QStringList kept = keptAside();
            QCOMPARE(kept.size(), 1);
            QVERIFY(kept.first().endsWith(QStringLiteral(".mdb") + suffix));
            QCOMPARE(contents(kept.first()), log);
            QVERIFY(!QFileInfo::exists(p + suffix));
            QCOMPARE(setAside, kept);
            QVERIFY(applied.isEmpty());
            // The repair reads the file as it stands page by page: the rows of the table's tree (a file an
            // unfinished transaction left half written may have an index that lacks some).
            if (!damagedLeaf)
                QCOMPARE(rows(result), routeName == QLatin1String("naprawa") ? alone.inTree : alone.rows);
            QCOMPARE(count(result, QStringLiteral("Nazwa LIKE 'Zw*'")), 0);
            if (kind == QStringLiteral("-wal kopii rejestru")) {
                // The register's own newest items stay; the copy's are not in.
                QCOMPARE(count(result, QStringLiteral("Nazwa LIKE 'R*'")), 30);
                QCOMPARE(count(result, QStringLiteral("Nazwa LIKE 'K*'")), 0);
            }
            return;
        }
        QVERIFY(keptAside().isEmpty());
        QVERIFY(setAside.isEmpty());
        // The own log is the user's work, applied silently; the copy's is named as applied.
        QCOMPARE(applied, own ? QStringList() : QStringList{FileLock::realPath(p) + suffix});
        QVERIFY(!QFileInfo::exists(p + QStringLiteral("-journal")));
        if (!damagedLeaf)
            QCOMPARE(rows(result), through.rows);
        if (suffix == QLatin1String("-journal")) {
            // Rolled back: none of the unfinished insert stays.
            QCOMPARE(rows(result), 100);
            QCOMPARE(count(result, QStringLiteral("Nazwa = 'Zj'")), 0);
            QVERIFY(!DBEngine::OpenDatabase(result, false, true)
                         .TableDefs()
                         .Contains(QStringLiteral("niedokonczona")));
            return;
        }
        if (kind.startsWith(QStringLiteral("własny"))) {
            QCOMPARE(count(result, QStringLiteral("Nazwa LIKE 'Zw*'")), 5);
            QCOMPARE(count(result, QStringLiteral("indkvi BETWEEN 31 AND 50")), 0);
            QCOMPARE(count(result, QStringLiteral("Uwagi = 'zmieniona w dzienniku'")), 1);
        }
    }

    // The own log of a register of many pages is known from a few small reads: nothing of the register's
    // pages is read (but once, after a kill inside the program's own write of it), and nothing written but
    // what a rollback writes back. Counted, not timed.
    void ownLogKnownInFewReads_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("-wal") << false << false;
        QTest::newRow("-wal, uszkodzony liść") << false << true;
        QTest::newRow("gorący -journal") << true << false;
    }

    void ownLogKnownInFewReads()
    {
        QFETCH(bool, journal);
        QFETCH(bool, damaged);
        if (m_large.isEmpty())
            m_large = filledDb(QString(), 40000);
        const QString p = path(QStringLiteral("duża%1.mdb").arg(++m_n));
        QVERIFY(QFile::copy(m_large, p));
        const char* work = "PRAGMA wal_autocheckpoint = 0;"
                           "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1);"
                           "UPDATE kvkar SET Uwagi = 'zmieniona' WHERE indkvi = 7;";
        const QString suffix = journal ? QStringLiteral("-journal") : QStringLiteral("-wal");
        killedSession(p, work, journal);
        const detail::SideLog log = logOf(p + suffix);
        QVERIFY(!log.at.empty());
        if (damaged) {
            const quint32 leaf = leafNotInLog(p, log, 15000);
            QVERIFY(leaf > 0);
            keepingTime(p, [&] { damageCells(p, leaf, 8); });
        }
        const qint64 fileSize = QFileInfo(p).size();
        const qint64 logSize = QFileInfo(p + suffix).size();

        const std::uint64_t decodedBefore = detail::PageFile::pagesDecoded();
        const qint64 readBefore = ProcessIo("rchar");
        const qint64 writtenBefore = ProcessIo("wchar");
        const detail::SideLogs settled = detail::settleSideLogs(p);
        const qint64 decoded = qint64(detail::PageFile::pagesDecoded() - decodedBefore);
        const qint64 read = ProcessIo("rchar") - readBefore;
        const qint64 written = ProcessIo("wchar") - writtenBefore;

        // Applied: a -wal left for SQLite, a journal rolled back; nothing named.
        QVERIFY(settled.setAside.isEmpty());
        QVERIFY(detail::takeApplied().isEmpty());
        QVERIFY(keptAsideOf(p).isEmpty());
        if (journal)
            QVERIFY(!QFileInfo::exists(p + suffix));
        else
            QCOMPARE(settled.belonging, QStringList{suffix});
        QCOMPARE(decoded, 0);
        // The log itself is read; of the register, its header and the lock file's record. A hot journal is a
        // transaction whose pages reached the file, a write of the program's own not settled: the file is
        // read whole once for it, to know it by its content.
        QVERIFY(read >= 0 && logSize * 20 < fileSize);
        const qint64 most = logSize + 16384 + (journal ? fileSize + logSize : 0);
        QVERIFY2(read <= most, qPrintable(QStringLiteral("%1 > %2").arg(read).arg(most)));
        const qint64 allowed = (journal ? logSize : 0) + 4096;
        QVERIFY2(written >= 0 && written <= allowed,
                 qPrintable(QStringLiteral("%1 > %2").arg(written).arg(allowed)));
        if (!damaged)
            QCOMPARE(rows(p), journal ? 20000 : 20001);
        // The last holder's clean close takes the lock file and its record away.
        QVERIFY(damaged || !QFileInfo::exists(p + QStringLiteral(".lck")));
    }

    // The record is hostile input: any doubt makes the log one of unknown origin. The header before the
    // current one is still known (a kill between the record and the log's header).
    void originRecordRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("known");
        QTest::newRow("bez zmian") << QString() << true;
        QTest::newRow("poprzedni nagłówek") << QStringLiteral("poprzedni") << true;
        QTest::newRow("wielkie litery") << QStringLiteral("wielkie") << false;
        QTest::newRow("ucięty zapis") << QStringLiteral("ucięty") << false;
        QTest::newRow("dłuższy plik") << QStringLiteral("dłuższy") << false;
        QTest::newRow("obca blokada") << QStringLiteral("znak") << false;
        QTest::newRow("plik zmieniony") << QStringLiteral("plik") << false;
        QTest::newRow("brak blokady") << QStringLiteral("brak") << false;
    }

    void originRecordRead()
    {
        QFETCH(QString, change);
        QFETCH(bool, known);
        const QString p = filledDb();
        killedSession(p, kOwnWork);
        const QString lck = p + QStringLiteral(".lck");
        QByteArray record = contents(lck);
        const QByteArray& mark = detail::lockFileMark();
        QCOMPARE(record.size(), mark.size() + detail::kOriginRecordSize);
        const qsizetype wal = mark.size() + 9; // after the format line
        if (change == QLatin1String("poprzedni")) {
            // current -> previous, a header not yet written as current
            const QByteArray current = record.mid(wal + 69, 64);
            record.replace(wal + 4, 64, current);
            record.replace(wal + 69, 64, QByteArray(64, 'a'));
        } else if (change == QLatin1String("wielkie")) {
            record.replace(wal + 4, 130, record.mid(wal + 4, 129).toUpper() + '\n');
        } else if (change == QStringLiteral("ucięty")) {
            record.truncate(record.size() - 1);
        } else if (change == QStringLiteral("dłuższy")) {
            record += 'x';
        } else if (change == QLatin1String("znak")) {
            record[0] = 'X';
        }
        if (change == QLatin1String("brak"))
            QVERIFY(QFile::remove(lck));
        else
            write(lck, record);
        if (change == QLatin1String("plik")) {
            // A byte of a page changed (a backup of the same size over it): the file's times change too.
            QTest::qSleep(20);
            QByteArray bytes = contents(p);
            bytes[4096 + 200] = char(bytes[4096 + 200] ^ 1);
            write(p, bytes);
        }
        QCOMPARE(detail::logOrigin(p, QStringLiteral("-wal")) == detail::LogOrigin::Own, known);
    }

    // A -wal may not take away a table the file holds (another register's log would); a journal's
    // rollback may (it takes away what its unfinished transaction made).
    void keptTables_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::newRow("-wal usuwa tabelę pliku") << false;
        QTest::newRow("gorący -journal cofa tabelę transakcji") << true;
    }

    void keptTables()
    {
        QFETCH(bool, journal);
        QString p = filledDb();
        sqlite3* db = openRaw(p);
        QVERIFY(runSql(db, "CREATE TABLE dodatkowa (x); INSERT INTO dodatkowa VALUES (1);"));
        sqlite3_close(db);
        if (journal) {
            const QString copy = path(QStringLiteral("gorąca%1.mdb").arg(++m_n));
            copyWithHotJournal(
                p, copy, "PRAGMA synchronous = OFF",
                "DROP TABLE dodatkowa; CREATE TABLE niedokonczona (x);"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400) "
                "INSERT INTO niedokonczona SELECT zeroblob(500) FROM c;",
                true);
            p = copy;
        } else {
            leftInTheLog(p, "DROP TABLE dodatkowa");
        }
        const QString suffix = journal ? QStringLiteral("-journal") : QStringLiteral("-wal");
        const QByteArray log = contents(p + suffix);
        // The copy's journal is of unknown origin: rolled back once the user accepts it.
        if (journal)
            DBEngine::SetLogQuestion([](const LogChanges&) { return LogReading::WithLog; });
        const detail::SideLogs settled = detail::settleSideLogs(p);
        DBEngine::SetLogQuestion({});
        detail::takeSetAside();
        QVERIFY(!QFileInfo::exists(p + suffix));
        const TableDefs tables = DBEngine::OpenDatabase(p, false, true).TableDefs();
        QVERIFY(tables.Contains(QStringLiteral("dodatkowa")));
        QVERIFY(!tables.Contains(QStringLiteral("niedokonczona")));
        if (journal) {
            QVERIFY(settled.setAside.isEmpty());
            QVERIFY(keptAsideOf(p).isEmpty());
        } else {
            QCOMPARE(settled.setAside.size(), 1);
            QCOMPARE(contents(settled.setAside.first()), log);
        }
    }

    // The layer rolls a hot journal it applies back itself, as SQLite does: the original pages
    // written back, the file cut to its original size, the journal gone; byte for byte what SQLite's
    // own rollback leaves.
    void ownHotJournalRolledBack_data()
    {
        QTest::addColumn<bool>("grows");
        QTest::newRow("zmienia strony") << false;
        QTest::newRow("powiększa plik") << true;
    }

    void ownHotJournalRolledBack()
    {
        QFETCH(bool, grows);
        const QString source = filledDb();
        const QString p = path(QStringLiteral("gorąca%1.mdb").arg(++m_n));
        copyWithHotJournal(
            source, p, "SELECT 1",
            grows ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 600) "
                    "INSERT INTO kvkar (Nazwa, Ilosc, Uwagi) SELECT 'Zj', 1, printf('%0300d', x) "
                    "FROM c;"
                  : "UPDATE kvkar SET Uwagi = 'zmieniona', Ilosc = Ilosc + 1;");
        const QByteArray original = contents(source); // SQLite's own rollback
        QVERIFY(contents(p) != original);
        QVERIFY(grows == (QFileInfo(p).size() > original.size()));
        // A copy's journal is of unknown origin: rolled back once the user accepts it.
        DBEngine::SetLogQuestion([](const LogChanges&) { return LogReading::WithLog; });
        const detail::SideLogs settled = detail::settleSideLogs(p);
        DBEngine::SetLogQuestion({});
        QVERIFY(settled.setAside.isEmpty());
        QVERIFY(!QFileInfo::exists(p + QStringLiteral("-journal")));
        QCOMPARE(QFileInfo(p).size(), qint64(original.size()));
        QVERIFY(contents(p) == original);
    }

    // The register's own -wal beside a file whose items table's root (a page the log does not give) is
    // damaged: the log is the user's latest work, applied, and the repair keeps it, at least what
    // SQLite's recovery saves reading through the log.
    void ownLogBesideDamagedRoot()
    {
        const QString p = filledDb(QString(), 400);
        killedSession(
            p, "PRAGMA wal_autocheckpoint = 0;"
               "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1), ('Zw2', 1), ('Zw3', 1), ('Zw4', 1),"
               " ('Zw5', 1);"
               "UPDATE kvkar SET Uwagi = 'zmieniona w dzienniku' WHERE indkvi = 1;");
        const auto [root, depth] = itemsRootAndDepth(p);
        QVERIFY(depth >= 2);
        QVERIFY(!logOf(p + QStringLiteral("-wal")).at.count(root));
        keepingTime(p, [&] { damageCells(p, root, 12); });

        // What SQLite saves reading the file through the log (from a copy): the items table cannot be
        // walked, its index on the names can, every item's key and name.
        const QString copy = path(QStringLiteral("kopia%1.mdb").arg(++m_n));
        QVERIFY(QFile::copy(p, copy));
        QVERIFY(QFile::copy(p + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
        sqlite3* db = openRaw(copy);
        QCOMPARE(sqlite3_exec(db, "SELECT count(Uwagi) FROM kvkar", nullptr, nullptr, nullptr),
                 SQLITE_CORRUPT);
        std::set<std::pair<qint64, QString>> saved;
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT indkvi, Nazwa FROM kvkar INDEXED BY \"kvkar:Nazwa\"", -1, &st,
                                    nullptr),
                 SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            saved.emplace(sqlite3_column_int64(st, 0),
                          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        sqlite3_finalize(st);
        sqlite3_close(db);
        QCOMPARE(saved.size(), std::size_t(200 + 5));

        DBEngine::TakeSetAsideLogs();
        const RepairResult result = DBEngine::RepairDatabase(p, {itemTable()});
        QVERIFY(result.setAside.isEmpty());
        QVERIFY(keptAsideOf(p).isEmpty());
        QCOMPARE(count(p, QStringLiteral("Nazwa LIKE 'Zw*'")), 5);
        QCOMPARE(count(p, QStringLiteral("Uwagi = 'zmieniona w dzienniku' AND indkvi = 1")), 1);
        Database repaired = DBEngine::OpenDatabase(p, false, true);
        Recordset rs =
            repaired.OpenRecordset(QStringLiteral("SELECT indkvi, Nazwa FROM kvkar"), dbOpenSnapshot);
        std::set<std::pair<qint64, QString>> kept;
        for (; !rs.Eof(); rs.MoveNext())
            kept.emplace(rs.Fields(0).Value().toLongLong(), rs.Fields(1).Value().toString());
        for (const auto& row : saved)
            QVERIFY2(kept.count(row), qPrintable(QString::number(row.first)));
    }

    // Another register's -wal beside a larger register whose pages lie otherwise: through the log the
    // file ends before pages its own trees point to, which is the log's doing, not damage of the file.
    void smallerRegistersLogSetAside()
    {
        const QString p = path(QStringLiteral("większa%1.mdb").arg(++m_n));
        {
            Database db = DBEngine::CreateDatabase(p);
            db.CreateTable(itemTable());
            db.Execute(QStringLiteral(
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
                "INSERT INTO kvkar (Nazwa, Ilosc, Uwagi) SELECT 'N' & x, x, 'krótsze' FROM c"));
        }
        const QString other = filledDb(QString(), 600);
        leftInTheLog(other, "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1);"
                            "UPDATE kvkar SET Uwagi = 'zmieniona' WHERE indkvi = 5;");
        const detail::SideLog log = logOf(other + QStringLiteral("-wal"));
        QVERIFY(log.pages > 0 && log.pages < QFileInfo(p).size() / 4096);
        write(p + QStringLiteral("-wal"), contents(other + QStringLiteral("-wal")));
        const QByteArray kept = contents(p + QStringLiteral("-wal"));
        {
            // SQLite finds the file read through it inconsistent (in a copy).
            const QString q = path(QStringLiteral("spójność%1.mdb").arg(++m_n));
            QVERIFY(QFile::copy(p, q));
            QVERIFY(QFile::copy(p + QStringLiteral("-wal"), q + QStringLiteral("-wal")));
            sqlite3* through = openRaw(q);
            sqlite3_stmt* st = nullptr;
            const bool consistent =
                sqlite3_prepare_v2(through, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW &&
                qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
            QVERIFY(!consistent);
            sqlite3_finalize(st);
            sqlite3_close(through);
        }
        const detail::SideLogs settled = detail::settleSideLogs(p);
        detail::takeSetAside();
        QCOMPARE(settled.setAside.size(), 1);
        QCOMPARE(contents(settled.setAside.first()), kept);
        QCOMPARE(rows(p), 20000);
    }
};

QTEST_GUILESS_MAIN(TestJetSideLogs)
#include "tst_JetSideLogs.moc"
