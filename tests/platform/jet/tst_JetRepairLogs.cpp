// The repair of a register beside which a log was set aside: the register is read through such a log only
// where the lock file's record shows it to be the register's own as it is, found beside the file whichever
// run set it aside; a reading with it is kept only when it loses strictly fewer rows, the rows of the file
// it lacks counted as lost; a file that reads whole is kept as it stands. The log stays aside byte for byte.
#include "JetMaintenanceFixture.h"

#include <QtTest>

#include "StruktonWspolne.h"
#include "jet/files/JetSideLogs.h"

namespace {

// A register's items: their names by key.
using Items = QMap<qint64, QString>;

// Runs a route that sets one log aside, for the reason why, in this process or "after a restart": in a
// child process, so that nothing this process keeps in memory knows of it. False when the route failed.
bool setAsideBy(bool restart, LogAside why, const std::function<void()>& route)
{
    const auto run = [&] {
        route();
        const QList<SetAsideLog> told = DBEngine::TakeSetAsideLogs(); // the route's message shown
        return told.size() == 1 && told.first().why == why;
    };
    if (!restart)
        return run();
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60);
        try {
            ::_exit(run() ? 0 : 3);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

class TestJetRepairLogs : public JetMaintenanceFixture
{
    Q_OBJECT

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

    // The items plain SQLite reads in a copy of the file (with the log beside it, when given).
    Items items(const QString& p, const QString& wal = QString())
    {
        Items out;
        const QString q = path(QStringLiteral("odczyt%1.mdb").arg(++m_n));
        if (!QFile::copy(p, q) || (!wal.isEmpty() && !QFile::copy(wal, q + QStringLiteral("-wal"))))
            return out;
        sqlite3* db = openRaw(q);
        sqlite3_stmt* st = nullptr;
        if (db && sqlite3_prepare_v2(db, "SELECT indkvi, Nazwa FROM kvkar", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out.insert(sqlite3_column_int64(st, 0),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    // The most rows of the items the repair told lost (0: none told).
    static qint64 toldLost(const RepairResult& r)
    {
        for (const RepairLoss& l : r.losses)
            if (l.table.compare(QLatin1String("kvkar"), Qt::CaseInsensitive) == 0)
                return l.exact ? l.lost() : l.most >= 0 ? l.most : std::numeric_limits<qint64>::max();
        return 0;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void onlyOwnLogRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("restart");
        for (const bool restart : {false, true}) {
            const char* when = restart ? ", po ponownym uruchomieniu" : ", w tej sesji";
            for (const char* kind :
                 {"-wal innej kopii, nie było kogo zapytać", "-wal innej kopii, odpowiedź Nie",
                  "własny -wal rejestru zastąpionego kopią", "własny -wal, zapis to potwierdza"})
                QTest::newRow((QString::fromUtf8(kind) + QString::fromUtf8(when)).toUtf8().constData())
                    << QString::fromUtf8(kind) << restart;
        }
    }

    // A register damaged (as the disk damages it) in a leaf that a log set aside beside it holds whole: the
    // log of another copy (set aside by an opening, with no one to ask or the user saying Nie) or of the
    // register's earlier content (kept aside when a copy replaced the file) is never read, so none of its
    // items come in; the register's own, set aside while its record could not be read (the lock file
    // away), is read, found beside the file whichever run set it aside, and the rows of the file its
    // reading lacks (the session deleted them) are told lost. Nothing of the register is lost untold.
    void onlyOwnLogRead()
    {
        QFETCH(QString, kind);
        QFETCH(bool, restart);
        const bool own = kind.startsWith(QStringLiteral("własny -wal, zapis"));
        const QString p = filledDb(QString(), 400);
        const auto addItems = [](const QString& file, const char* name, int n) {
            DBEngine::OpenDatabase(file).Execute(
                QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                               "INSERT INTO kvkar (Nazwa, Ilosc) SELECT '%2' & x, 1 FROM c")
                    .arg(n)
                    .arg(QLatin1String(name)));
        };
        // The other content's work: sixty items, left in the log of a killed session.
        const char* const kOthers =
            "PRAGMA wal_autocheckpoint = 0;"
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 60) "
            "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'Ko' || x, 1 FROM c;";
        std::function<void()> route;
        LogAside why = LogAside::Unasked;
        if (kind.startsWith(QLatin1String("-wal innej kopii"))) {
            // Another copy of the register, its log put beside the register, which has forty items of its
            // own.
            const QString copy = path(QStringLiteral("kopia%1.mdb").arg(++m_n));
            QVERIFY(QFile::copy(p, copy));
            addItems(p, "Wl", 40);
            killedSession(copy, kOthers);
            QVERIFY(QFile::copy(copy + QStringLiteral("-wal"), p + QStringLiteral("-wal")));
            const bool asked = kind.endsWith(QLatin1String("Nie"));
            why = asked ? LogAside::Declined : LogAside::Unasked;
            route = [p, asked] {
                if (asked)
                    DBEngine::SetLogQuestion([](const LogChanges&) { return LogReading::Alone; });
                const auto unset = qScopeGuard([] { DBEngine::SetLogQuestion({}); });
                detail::settleSideLogs(p, {QStringLiteral("kvkar")});
            };
        } else if (!own) {
            // The register's own crash log; then a copy of its earlier state, with forty items of its own,
            // made in its place ("Utwórz kopię" onto the file).
            const QString earlier = path(QStringLiteral("wcześniejsza%1.mdb").arg(++m_n));
            QVERIFY(QFile::copy(p, earlier));
            killedSession(p, kOthers);
            addItems(earlier, "Wl", 40);
            route = [p, earlier] { DBEngine::CopyDatabase(earlier, p); };
            why = LogAside::Replaced;
        } else {
            // The register's own crash log (its session deleted two items and added fifty), set aside while
            // the lock file was away, so its record could not be read.
            killedSession(p, "PRAGMA wal_autocheckpoint = 0; DELETE FROM kvkar WHERE indkvi <= 2;"
                             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50) "
                             "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'Zw' || x, 1 FROM c;");
            const QString lck = p + QStringLiteral(".lck");
            QVERIFY(QFile::rename(lck, lck + QStringLiteral(".gdzie indziej")));
            route = [p] { detail::settleSideLogs(p, {QStringLiteral("kvkar")}); };
        }
        QVERIFY(setAsideBy(restart, why, route));
        if (own)
            QVERIFY(QFile::rename(p + QStringLiteral(".lck.gdzie indziej"), p + QStringLiteral(".lck")));
        const QStringList kept = keptAsideOf(p);
        QCOMPARE(kept.size(), 1);
        const QString aside = kept.first();
        const QByteArray logBytes = contents(aside);

        // The truth: the register's items as the file holds them, and, for its own log, as plain SQLite
        // reads them through it.
        const Items file = items(p);
        const Items withOwnLog = own ? items(p, aside) : Items();
        QVERIFY(file.size() >= 200);
        if (own)
            QCOMPARE(withOwnLog.size(), file.size() - 2 + 50);
        else
            QCOMPARE(items(p, aside).size(), 200 + 60); // plain SQLite would read the other content's items
        // The damaged leaf: the last of the file's items, which the log gives too, with more rows than the
        // own log's session deleted.
        const quint32 leaf = leafInLog(p, logOf(aside), 200);
        QVERIFY(leaf > 0);
        {
            detail::PageFile pages;
            std::vector<detail::PageRow> onLeaf;
            QVERIFY(pages.open(p) && pages.tableRows(leaf, onLeaf));
            QVERIFY(onLeaf.size() > 2);
        }
        keepingTime(p, [&] { damageCells(p, leaf, 8); });

        const RepairResult result = DBEngine::RepairDatabase(p, {itemTable()});
        const Items saved = items(p);
        QVERIFY(!saved.isEmpty());
        // Nothing but the register's own items, and every item of the file not saved told lost.
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            QVERIFY2(file.value(it.key()) == it.value() || (own && withOwnLog.value(it.key()) == it.value()),
                     qPrintable(QStringLiteral("%1 %2").arg(it.key()).arg(it.value())));
        qint64 untold = 0;
        for (auto it = file.cbegin(); it != file.cend(); ++it)
            untold += saved.value(it.key()) == it.value() ? 0 : 1;
        QVERIFY2(untold <= toldLost(result),
                 qPrintable(QStringLiteral("%1 %2").arg(untold).arg(toldLost(result))));
        // The message says which reading was kept, or that the log was not read, naming it.
        const QString message = NaprawaStratyTekst(QStringLiteral("baza.mdb"), result);
        const QString named = QDir::toNativeSeparators(aside);
        QVERIFY2(own ? message.contains(QStringLiteral("razem z odłożonym dziennikiem zmian: ") + named +
                                        QStringLiteral(", zapisanym przez program dla tej bazy")) &&
                           message.contains(QStringLiteral("Przedmioty: 2."))
                     : message.contains(named + QStringLiteral(". Naprawa nie odczytała bazy razem z nim.")),
                 qPrintable(message));
        if (own) {
            // The session's work is kept, its deletions told.
            QCOMPARE(result.readWith, aside);
            QCOMPARE(result.weighed, QStringList{aside});
            QVERIFY(result.notRead.isEmpty());
            QCOMPARE(saved, withOwnLog);
            QCOMPARE(toldLost(result), 2);
        } else {
            QCOMPARE(result.readWith, QString());
            QVERIFY(result.weighed.isEmpty());
            QCOMPARE(result.notRead, QStringList{aside});
            QCOMPARE(count(p, QStringLiteral("Nazwa LIKE 'Ko*'")), 0);
            QVERIFY(count(p, QStringLiteral("Nazwa LIKE 'Wl*'")) > 0);
        }
        QCOMPARE(contents(aside), logBytes);
        // The original kept as found has no log beside it that opening it would apply.
        QVERIFY(!result.original.isEmpty());
        for (const char* s : {"-wal", "-journal"})
            QVERIFY(!QFileInfo::exists(result.original + QLatin1String(s)));
        DBEngine::TakeSetAsideLogs();
    }

    // The register's own crash log beside a register whose header was damaged after the crash (two bytes
    // SQLite refuses the file for): the file changed since the record, yet the log the record names as the
    // register's current one is read by the repair, and the reading with it, which loses nothing, is kept:
    // the items only the log holds come back.
    void ownLogBesideDamagedHeader()
    {
        DBEngine::TakeSetAsideLogs();
        const QString p = filledDb(QString(), 1000);
        QCOMPARE(rows(p), 500);
        killedSession(p, "PRAGMA wal_autocheckpoint = 0;"
                         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
                         "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'Zw' || x, 1 FROM c;");
        const QString wal = p + QStringLiteral("-wal");
        QCOMPARE(plainWithWal(p, wal, "1"), 800);
        QTest::qSleep(20);
        {
            // The maximum and minimum embedded payload fractions, which SQLite takes only as 64 and 32.
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(21));
            QCOMPARE(f.write("\x41\x21", 2), qint64(2));
        }
        QCOMPARE(plainRows(p, QStringLiteral("-wal"), false), -1); // SQLite refuses the file alone
        const RepairResult result = DBEngine::RepairDatabase(p, {itemTable()});
        const QStringList aside = keptAsideOf(p);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(result.readWith, aside.first());
        QVERIFY(result.notRead.isEmpty());
        QCOMPARE(rows(p), 800);
        QCOMPARE(count(p, QStringLiteral("Nazwa LIKE 'Zw*'")), 300);
        const QString message = NaprawaStratyTekst(QStringLiteral("baza.mdb"), result);
        // The repair set it aside itself and names it once.
        QCOMPARE(result.setAside, aside);
        QVERIFY2(message.contains(
                     QStringLiteral("Został odłożony bez zmian jako: ") +
                     QDir::toNativeSeparators(aside.first()) +
                     QStringLiteral(". Naprawa odczytała bazę także razem z tym dziennikiem, zapisanym "
                                    "przez program dla tej bazy. Samej bazy SQLite nie odczytuje w "
                                    "całości")),
                 qPrintable(message));
        DBEngine::TakeSetAsideLogs();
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
            db.Execute(
                QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 40) "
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
        QVERIFY(result.weighed.isEmpty());
        QCOMPARE(result.notRead, QStringList{aside});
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
