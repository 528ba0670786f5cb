// What every route does with a log beside a register, by where the log comes from: the own one applied;
// one of the file's earlier content never applied, kept aside byte for byte and named as such; one of
// unknown origin never applied on its soundness: kept aside unless the user, shown what it changes,
// accepts it, and kept aside where no one can be asked or the reading is stopped. Items are counted
// against the file alone and against what plain SQLite reads with the log.
#include "JetMaintenanceFixture.h"

#include <QtTest>

#include "StruktonWspolne.h"
#include "jet/files/JetSideLogs.h"

namespace {

// The own log's work: five items added, twenty deleted.
const char* const kOwnWork =
    "PRAGMA wal_autocheckpoint = 0;"
    "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1), ('Zw2', 1), ('Zw3', 1), ('Zw4', 1), ('Zw5', 1);"
    "DELETE FROM kvkar WHERE indkvi BETWEEN 31 AND 50;";

} // namespace

class TestJetLogVerdicts : public JetMaintenanceFixture
{
    Q_OBJECT

    static void write(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    static qint64 count(const QString& p, const QString& where)
    {
        Database db = DBEngine::OpenDatabase(p, false, true);
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar WHERE ") + where, dbOpenSnapshot);
        return rs.Fields(0).Value().toLongLong();
    }

    // The cases: the -wal beside p, made as the user meets it.
    void makeCase(const QString& kind, const QString& p)
    {
        if (kind == QLatin1String("-wal kopii rejestru")) {
            const QString twin = twinWithLog(p);
            QVERIFY(!twin.isEmpty());
            write(p + QStringLiteral("-wal"), contents(twin + QStringLiteral("-wal")));
        } else if (kind == QLatin1String("-wal innego rejestru (VACUUM)")) {
            // Another register of 30 items, rewritten whole in its log.
            const QString other = filledDb(QString(), 60);
            leftInTheLog(other, "PRAGMA wal_autocheckpoint = 0; UPDATE kvkar SET Nazwa = 'Zw' || indkvi; VACUUM;");
            write(p + QStringLiteral("-wal"), contents(other + QStringLiteral("-wal")));
        } else if (kind.startsWith(QStringLiteral("własny -wal bez pliku blokady"))) {
            killedSession(p, kOwnWork);
            QFile::remove(p + QStringLiteral(".lck"));
        } else if (kind.startsWith(QLatin1String("kopia zapasowa"))) {
            // A backup copied back over the register whose crash log and lock file lie beside it.
            const QByteArray backup = contents(p);
            DBEngine::OpenDatabase(p).Execute(QStringLiteral("DELETE FROM kvkar WHERE indkvi BETWEEN 60 AND 70"));
            killedSession(p, kOwnWork);
            QTest::qSleep(20);
            if (kind.endsWith(QLatin1String("na miejscu"))) {
                write(p, backup);
            } else {
                const QString fresh = path(QStringLiteral("przywracana%1.mdb").arg(++m_n));
                write(fresh, backup);
                QVERIFY(QFile::rename(p, path(QStringLiteral("stara%1.mdb").arg(++m_n))));
                QVERIFY(QFile::rename(fresh, p));
            }
        }
    }

    int m_questions = 0;
    LogChanges m_asked;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        DBEngine::SetLogQuestion({});
        DBEngine::SetLogCheck({});
        DBEngine::TakeSetAsideLogs();
        DBEngine::TakeAppliedLogs();
    }

    // One table: the log, the answer the user gives ("": no one to ask; "Przerwij": the reading stopped),
    // every route.
    void logsByOrigin_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("routeName");
        const QStringList routes = {QStringLiteral("sprawdzenie"),    QStringLiteral("otwarcie"),
                                    QStringLiteral("defragmentacja"), QStringLiteral("kopia"),
                                    QStringLiteral("zmiana nazwy"),   QStringLiteral("naprawa")};
        const QList<QPair<QString, QStringList>> cases = {
            {QStringLiteral("-wal kopii rejestru"), {QString(), QStringLiteral("Nie"), QStringLiteral("Tak")}},
            {QStringLiteral("-wal innego rejestru (VACUUM)"), {QString(), QStringLiteral("Nie"), QStringLiteral("Tak")}},
            {QStringLiteral("własny -wal bez pliku blokady"),
             {QString(), QStringLiteral("Nie"), QStringLiteral("Tak"), QStringLiteral("Przerwij")}},
            {QStringLiteral("kopia zapasowa przywrócona na miejscu"), {QString(), QStringLiteral("Tak")}},
            {QStringLiteral("kopia zapasowa przywrócona jako nowy plik"), {QString(), QStringLiteral("Tak")}},
        };
        for (const auto& [kind, answers] : cases)
            for (const QString& answer : answers)
                for (const QString& r : routes)
                    QTest::newRow(qPrintable(kind + QStringLiteral(", ") +
                                             (answer.isEmpty() ? QStringLiteral("nikt nie odpowiada") : answer) +
                                             QStringLiteral(": ") + r))
                        << kind << answer << r;
    }

    void logsByOrigin()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(QString, routeName);
        for (const QString& f : keptAside())
            QFile::remove(f);
        const QString p = filledDb();
        const QString suffix = QStringLiteral("-wal");
        makeCase(kind, p);
        const QByteArray log = contents(p + suffix);
        QVERIFY(!log.isEmpty());
        const qint64 alone = plainRows(p, suffix, false);
        const qint64 through = plainRows(p, suffix, true);
        QVERIFY(alone >= 0 && through >= 0 && alone != through);
        const bool earlier = kind.startsWith(QLatin1String("kopia zapasowa"));

        m_questions = 0;
        if (!answer.isEmpty()) {
            DBEngine::SetLogQuestion([&](const LogChanges& c) {
                ++m_questions;
                m_asked = c;
                return answer == QLatin1String("Tak");
            });
            DBEngine::SetLogCheck([&](qint64 done, qint64) { return answer != QLatin1String("Przerwij") || done == 0; });
        }
        RepairResult repaired;
        const QString result = runRoute(routeName, p, repaired);
        const bool repair = routeName == QLatin1String("naprawa");
        const QStringList applied = repair ? repaired.applied : DBEngine::TakeAppliedLogs();
        const QList<SetAsideLog> setAside =
            repair ? DBEngine::SetAsideLogsNamed(repaired.setAside) : DBEngine::TakeSetAsideLogs();
        const QString message = DziennikiPrzyjeteTekst(QFileInfo(p).fileName(), applied) +
                                DziennikiObceTekst(QFileInfo(p).fileName(), setAside);
        const QString beside = QStringLiteral(" Obok bazy ") + QFileInfo(p).fileName() +
                               QStringLiteral(" leżał dziennik zmian (") + QFileInfo(p).fileName() + suffix + ')';

        // Asked once by the route (it judges the file more than once), never about the earlier content's.
        QCOMPARE(m_questions, !earlier && (answer == QLatin1String("Tak") || answer == QLatin1String("Nie")) ? 1 : 0);
        if (m_questions) {
            // What the log changes: the items without it and with it, and when it was written.
            QCOMPARE(m_asked.file, FileLock::realPath(p));
            QVERIFY(m_asked.written.isValid());
            const auto items = std::find_if(m_asked.changed.begin(), m_asked.changed.end(),
                                            [](const LogTableRows& t) { return t.table == QLatin1String("kvkar"); });
            QVERIFY(items != m_asked.changed.end());
            QCOMPARE(items->without, alone);
            QCOMPARE(items->with, through);
        }
        if (!earlier && answer == QLatin1String("Tak")) {
            // Applied as the own log is: the items plain SQLite reads through it; named as accepted.
            QVERIFY(keptAside().isEmpty());
            QVERIFY(setAside.isEmpty());
            QCOMPARE(applied, QStringList{FileLock::realPath(p) + suffix});
            QCOMPARE(rows(result), through);
            QCOMPARE(message, beside + QStringLiteral(", o którym nie wiadomo, skąd pochodzi. Na pytanie, czy "
                                                      "przyjąć zmiany z niego, wybrano odpowiedź Tak, więc "
                                                      "zostały przyjęte."));
            return;
        }
        // Kept aside byte for byte, the register as it stands, the reason named.
        const QStringList kept = keptAside();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(contents(kept.first()), log);
        QVERIFY(!QFileInfo::exists(p + suffix));
        QVERIFY(applied.isEmpty());
        QCOMPARE(setAside.size(), 1);
        QCOMPARE(setAside.first().file, FileLock::realPath(p));
        QCOMPARE(setAside.first().keptAs, kept.first());
        QCOMPARE(rows(result), alone);
        QCOMPARE(count(result, QStringLiteral("Nazwa LIKE 'Zw*'")), 0);
        if (kind == QLatin1String("-wal kopii rejestru")) {
            // The register's own newest items stay, the copy's are not in.
            QCOMPARE(count(result, QStringLiteral("Nazwa LIKE 'R*'")), 30);
            QCOMPARE(count(result, QStringLiteral("Nazwa LIKE 'K*'")), 0);
        }
        QString why;
        if (earlier)
            why = QStringLiteral(" zapisany przez program dla wcześniejszej zawartości tej bazy (baza została od "
                                 "tego czasu zastąpiona lub zmieniona). Zmiany z niego nie zostały przyjęte.");
        else if (answer.isEmpty())
            why = QStringLiteral(", o którym nie wiadomo, skąd pochodzi. Nie było kogo zapytać, czy przyjąć "
                                 "zmiany z niego, więc nie zostały przyjęte.");
        else if (answer == QLatin1String("Nie"))
            why = QStringLiteral(", o którym nie wiadomo, skąd pochodzi. Na pytanie, czy przyjąć zmiany z niego, "
                                 "wybrano odpowiedź Nie.");
        else
            why = QStringLiteral(", o którym nie wiadomo, skąd pochodzi. Odczyt bazy razem z nim przerwano przed "
                                 "końcem, więc zmiany z niego nie zostały przyjęte.");
        QCOMPARE(message, beside + why + QStringLiteral(" Został odłożony bez zmian jako: ") +
                              QDir::toNativeSeparators(kept.first()) + QLatin1Char('.'));
    }

    // What a log of unknown origin changes is read in a few passes over the file (the copy read through
    // it, the rows counted in the copy and in the file), not a whole check: counted in bytes read.
    void unknownLogReadInFewPasses()
    {
        const QString p = filledDb(QString(), 40000);
        killedSession(p, kOwnWork);
        QFile::remove(p + QStringLiteral(".lck"));
        const qint64 fileSize = QFileInfo(p).size();
        const qint64 logSize = QFileInfo(p + QStringLiteral("-wal")).size();
        qint64 told = 0;
        DBEngine::SetLogCheck([&](qint64 done, qint64 all) {
            told = all > 0 && done <= all ? told + 1 : -1000000;
            return true;
        });
        DBEngine::SetLogQuestion([](const LogChanges&) { return false; });
        const qint64 before = ProcessIo("rchar");
        const detail::SideLogs settled = detail::settleSideLogs(p);
        const qint64 read = ProcessIo("rchar") - before;
        QCOMPARE(settled.setAside.size(), 1);
        QVERIFY(told > 0);
        QVERIFY2(read > 0 && read <= 3 * fileSize + 2 * logSize + (1 << 20),
                 qPrintable(QStringLiteral("%1 of a file of %2").arg(read).arg(fileSize)));
    }
};

QTEST_GUILESS_MAIN(TestJetLogVerdicts)
#include "tst_JetLogVerdicts.moc"
