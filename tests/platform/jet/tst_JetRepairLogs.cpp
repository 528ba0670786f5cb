// The repair of a file whose log was kept aside: the file is read with the log and without it, and the
// reading that saves more rows is kept; the log stays aside byte for byte either way.
#include "JetMaintenanceFixture.h"

#include <QtTest>

#include "jet/JetSideLogs.h"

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

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void logSetAsideWeighed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("własny -wal, plik zmieniony po awarii") << QStringLiteral("własny -wal");
        QTest::newRow("własny gorący -journal, plik zmieniony po awarii") << QStringLiteral("własny -journal");
        QTest::newRow("-wal innego rejestru") << QStringLiteral("-wal innego rejestru");
    }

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
        // A leaf the log does not give damaged, the file written since (as a new file: one written in place
        // after a kill inside the program's own write of it is not told from that write): the log is of the
        // file's earlier content, and SQLite does not read the file through it whole.
        const quint32 leaf = leafNotInLog(p, logOf(p + suffix), 80);
        QVERIFY(leaf > 0);
        const QString changed = p + QStringLiteral(".zmieniony");
        QVERIFY(QFile::copy(p, changed));
        damageCells(changed, leaf, 8);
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
            QVERIFY(!detail::settleSideLogs(q).setAside.isEmpty());
            DBEngine::TakeSetAsideLogs();
            const RepairResult again = DBEngine::RepairDatabase(q, {itemTable()});
            QVERIFY(again.setAside.isEmpty());
            QCOMPARE(again.weighed.size(), 1);
            QCOMPARE(rows(q), with);
        }
    }
};

QTEST_GUILESS_MAIN(TestJetRepairLogs)
#include "tst_JetRepairLogs.moc"
