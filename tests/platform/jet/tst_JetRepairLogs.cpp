// The repair of a file whose log was kept aside: the file is read with the log and without it, and the
// reading with the log is kept only when it loses strictly fewer rows; a file that reads whole is kept as
// it stands. The log stays aside byte for byte either way.
#include "JetMaintenanceFixture.h"

#include <QtTest>

#include "jet/files/JetSideLogs.h"

namespace {

// A session's work: fifty items added.
const char* const kAdded = "PRAGMA wal_autocheckpoint = 0;"
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50) "
                           "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'Zw' || x, 1 FROM c;";

} // namespace

class TestJetRepairLogs : public JetMaintenanceFixture
{
    Q_OBJECT

    // The items a repair saves from a copy of the file, read with the log as plain SQLite reads it (the
    // log written into the copy by SQLite's checkpoint, or a hot journal rolled back) or without it.
    qint64 repairedCopy(const QString& p, const QString& log, const QString& suffix, bool withLog)
    {
        const QString q = path(QStringLiteral("porównanie%1.mdb").arg(++m_n));
        if (!QFile::copy(p, q))
            return -1;
        if (withLog) {
            if (!QFile::copy(log, q + suffix))
                return -1;
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(q).constData(), &db);
            // A checkpoint copies the log's pages; a read rolls a hot journal back. Neither walks a tree.
            sqlite3_exec(db, suffix == QLatin1String("-wal") ? "PRAGMA wal_checkpoint(TRUNCATE)"
                                                              : "SELECT count(*) FROM sqlite_master",
                         nullptr, nullptr, nullptr);
            sqlite3_close(db);
            for (const char* s : {"-wal", "-shm", "-journal"})
                QFile::remove(q + QLatin1String(s));
        }
        DBEngine::RepairDatabase(q, {itemTable()});
        DBEngine::TakeSetAsideLogs();
        return rows(q);
    }

    static qint64 count(const QString& p, const QString& where)
    {
        Database db = DBEngine::OpenDatabase(p, false, true);
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar WHERE ") + where, dbOpenSnapshot);
        return rs.Fields(0).Value().toLongLong();
    }

    // The items plain SQLite reads in a copy of the file with the -wal beside it.
    qint64 plainWithWal(const QString& p, const QString& wal, const char* where)
    {
        const QString q = path(QStringLiteral("zwykły%1.mdb").arg(++m_n));
        if (!QFile::copy(p, q) || !QFile::copy(wal, q + QStringLiteral("-wal")))
            return -1;
        sqlite3* db = nullptr;
        qint64 n = -1;
        if (sqlite3_open(QFile::encodeName(q).constData(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            const QByteArray sql = QByteArray("SELECT count(*) FROM kvkar WHERE ") + where;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return n;
    }

    // A table leaf of the items in the file that holds key and that the log writes too; 0: none.
    static quint32 leafInLog(const QString& p, const detail::SideLog& log, qint64 key)
    {
        detail::PageFile file;
        if (!file.open(p))
            return 0;
        std::vector<detail::PageRow> rows;
        for (quint32 n = 2; n <= file.pageCount(); ++n) {
            if (!log.at.count(n) || !file.tableRows(n, rows))
                continue;
            for (const detail::PageRow& r : rows)
                if (r.rowid == key)
                    return n;
        }
        return 0;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void logSetAsideWeighed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("rejestr uszkodzony, własny -wal") << QStringLiteral("własny -wal");
        QTest::newRow("rejestr uszkodzony, własny gorący -journal") << QStringLiteral("własny -journal");
        QTest::newRow("rejestr uszkodzony, -wal innego rejestru") << QStringLiteral("-wal innego rejestru");
    }

    // The register damaged after its session was killed (the file written since, so the log's origin
    // cannot be shown), in a leaf no log gives, so that SQLite does not read it through the log whole. The
    // register's own log also gives a second damaged leaf: the reading with it loses fewer rows and is
    // kept. Another register's log does not: the register alone is kept.
    void logSetAsideWeighed()
    {
        QFETCH(QString, kind);
        DBEngine::TakeSetAsideLogs();
        const QString p = filledDb(QString(), 400);
        QString suffix = QStringLiteral("-wal");
        if (kind == QStringLiteral("własny -wal")) {
            killedSession(p, kAdded);
        } else if (kind == QStringLiteral("własny -journal")) {
            suffix = QStringLiteral("-journal");
            killedSession(p,
                          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                          "INSERT INTO kvkar (Nazwa, Ilosc, Uwagi) SELECT 'Zj', 1, printf('%0300d', x) FROM c;",
                          true);
        } else {
            const QString other = filledDb(QString(), 600);
            killedSession(other, kAdded);
            QFile log(p + suffix);
            QVERIFY(log.open(QIODevice::WriteOnly));
            log.write(contents(other + suffix));
        }
        // Leaves damaged, the file written since (as a new file: one written in place after a kill inside the
        // program's own write of it is not told from that write): the log is of the file's earlier content.
        // Beside the register's own log a leaf the log gives is damaged too, so that its reading loses fewer.
        const quint32 leaf = leafNotInLog(p, logOf(p + suffix), 80);
        QVERIFY(leaf > 0);
        const QString changed = p + QStringLiteral(".zmieniony");
        QVERIFY(QFile::copy(p, changed));
        damageCells(changed, leaf, 8);
        if (kind != QStringLiteral("-wal innego rejestru")) {
            const quint32 logged = leafInLog(p, logOf(p + suffix), 200);
            QVERIFY(logged > 0 && logged != leaf);
            damageCells(changed, logged, 8);
        }
        QCOMPARE(::rename(QFile::encodeName(changed).constData(), QFile::encodeName(p).constData()), 0);
        const QByteArray logBytes = contents(p + suffix);
        const QString bare = path(QStringLiteral("bez%1.mdb").arg(++m_n));
        QVERIFY(QFile::copy(p, bare));
        const QString logCopy = path(QStringLiteral("dziennik%1").arg(++m_n));
        QVERIFY(QFile::copy(p + suffix, logCopy));
        const qint64 alone = repairedCopy(bare, logCopy, suffix, false);
        const qint64 with = repairedCopy(bare, logCopy, suffix, true);
        QVERIFY(alone > 0 && with > 0);

        const RepairResult result = DBEngine::RepairDatabase(p, {itemTable()});
        const QStringList kept = keptAsideOf(p);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(result.setAside, kept);
        QCOMPARE(contents(kept.first()), logBytes);
        QCOMPARE(result.weighed, kept);
        if (kind == QStringLiteral("własny -wal")) {
            // The session's work is kept: the fifty items it added.
            QVERIFY2(with > alone, qPrintable(QStringLiteral("%1 %2").arg(with).arg(alone)));
            QCOMPARE(result.readWith, kept.first());
            QCOMPARE(rows(p), with);
            QCOMPARE(count(p, QStringLiteral("Nazwa LIKE 'Zw*'")), 50);
        } else if (kind == QStringLiteral("własny -journal")) {
            // The unfinished change is rolled back, as SQLite would: none of its rows stay.
            QVERIFY2(with > alone, qPrintable(QStringLiteral("%1 %2").arg(with).arg(alone)));
            QCOMPARE(result.readWith, kept.first());
            QCOMPARE(rows(p), with);
            QCOMPARE(count(p, QStringLiteral("Nazwa = 'Zj'")), 0);
        } else {
            // Another register's pages do not take the place of the register's.
            QCOMPARE(result.readWith, QString());
            QCOMPARE(rows(p), alone);
            QCOMPARE(count(p, QStringLiteral("Nazwa LIKE 'Zw*'")), 0);
        }
        // The original kept as found has no log beside it that opening it would apply.
        QVERIFY(!result.original.isEmpty());
        for (const char* s : {"-wal", "-journal"})
            QVERIFY(!QFileInfo::exists(result.original + QLatin1String(s)));

        // A log set aside by an earlier route of this process (its message already shown) is weighed too.
        if (kind == QStringLiteral("własny -wal")) {
            const QString q = path(QStringLiteral("druga%1.mdb").arg(++m_n));
            QVERIFY(QFile::copy(bare, q));
            QVERIFY(QFile::copy(kept.first(), q + suffix));
            // Neither the file alone nor its reading with the log is whole: the log is set aside (the file
            // alone is the default) and the damage is raised.
            QVERIFY_JET_ERROR(detail::settleSideLogs(q), ErrCannotOpenDatabase);
            QCOMPARE(keptAsideOf(q).size(), 1);
            DBEngine::TakeSetAsideLogs();
            const RepairResult again = DBEngine::RepairDatabase(q, {itemTable()});
            QVERIFY(again.setAside.isEmpty());
            QCOMPARE(again.weighed.size(), 1);
            QCOMPARE(rows(q), with);
        }
    }

    // A register that reads whole, with another copy's -wal set aside by an opening: whatever the rows
    // that log holds, the register is kept as it stands, its own items and its deletions since.
    void wholeRegisterKept_data()
    {
        QTest::addColumn<int>("deleted");
        QTest::newRow("-wal innej kopii") << 0;
        QTest::newRow("-wal innej kopii, 50 pozycji usuniętych potem") << 50;
    }

    void wholeRegisterKept()
    {
        QFETCH(int, deleted);
        DBEngine::TakeSetAsideLogs();
        const QString p = filledDb(QString(), 400);
        const QString copy = path(QStringLiteral("kopia%1.mdb").arg(++m_n));
        QVERIFY(QFile::copy(p, copy));
        // The register's own work, saved and closed cleanly; the copy's, left in its log.
        {
            Database db = DBEngine::OpenDatabase(p);
            db.Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 40) "
                                      "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'Wl' & x, 1 FROM c"));
            db.Close();
        }
        killedSession(copy, "PRAGMA wal_autocheckpoint = 0;"
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 60) "
                            "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'Ko' || x, 1 FROM c;");
        QVERIFY(QFile::copy(copy + QStringLiteral("-wal"), p + QStringLiteral("-wal")));
        const QByteArray logBytes = contents(p + QStringLiteral("-wal"));
        // The opening sets it aside: of unknown origin, and no one to ask.
        const detail::SideLogs settled = detail::settleSideLogs(p, {QStringLiteral("kvkar")});
        QCOMPARE(settled.setAside.size(), 1);
        const QString aside = settled.setAside.first();
        DBEngine::TakeSetAsideLogs();
        if (deleted > 0) {
            Database db = DBEngine::OpenDatabase(p);
            db.Execute(QStringLiteral("DELETE FROM kvkar WHERE indkvi <= ?"), {deleted});
            db.Close();
        }
        const qint64 alone = rows(p);
        QCOMPARE(alone, 200 + 40 - deleted);
        // Plain SQLite reads the register through that log otherwise: the copy's items, not the register's.
        QCOMPARE(plainWithWal(p, aside, "Nazwa LIKE 'Ko%'"), 60);
        QCOMPARE(plainWithWal(p, aside, "Nazwa LIKE 'Wl%'"), 0);

        const RepairResult result = DBEngine::RepairDatabase(p, {itemTable()}, true);
        QCOMPARE(result.weighed, QStringList{aside});
        QCOMPARE(result.readWith, QString());
        QVERIFY(result.whole());
        QCOMPARE(rows(p), alone);
        QCOMPARE(count(p, QStringLiteral("Nazwa LIKE 'Wl*'")), 40);
        QCOMPARE(count(p, QStringLiteral("Nazwa LIKE 'Ko*'")), 0);
        QCOMPARE(count(p, QStringLiteral("indkvi <= %1").arg(deleted)), 0);
        QCOMPARE(contents(aside), logBytes);
    }
};

QTEST_GUILESS_MAIN(TestJetRepairLogs)
#include "tst_JetRepairLogs.moc"
