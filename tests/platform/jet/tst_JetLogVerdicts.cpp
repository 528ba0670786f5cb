// What every route does with a log beside a register, by where the log comes from and what the user
// answers: the own one applied; one of the file's earlier content never applied, kept aside byte for byte
// and named as such; one of unknown origin never applied on its soundness: both readings of the file (alone,
// and through the log) are checked, the user is shown whether each is whole and what the log changes in
// each table, and the reading taken is the one he chooses or, where no answer comes, the one that is
// whole. Items are counted against what plain SQLite reads from copies of the file, with the log and
// without it.
#include "JetMaintenanceFixture.h"

#include <QtTest>

#include "PrzerwanaZmiana.h"
#include "StruktonWspolne.h"
#include "jet/files/JetSideLogs.h"

namespace {

// The own log's work: five items added, twenty deleted.
const char* const kOwnWork =
    "PRAGMA wal_autocheckpoint = 0;"
    "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1), ('Zw2', 1), ('Zw3', 1), ('Zw4', 1), ('Zw5', 1);"
    "DELETE FROM kvkar WHERE indkvi BETWEEN 31 AND 50;";

const QString kValues = QStringLiteral("-wal zmieniający tylko wartości");
const QString kContinued = QStringLiteral("-wal kopii używanej dalej po zmianie rejestru");
const QString kHotJournal = QStringLiteral("gorący -journal innego programu");
// Another program's change of remarks interrupted with pages of it in the register: the torn register
// passes SQLite's check, and its journal is of unknown origin (the lock file is gone).
const QString kTornWhole = QStringLiteral("gorący -journal innego programu, baza rozdarta, lecz cała");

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

    // The items the log adds, removes and changes (by key, any value differing), as plain SQLite reads a
    // copy with it and one without it.
    struct Diff
    {
        qint64 added = -1;
        qint64 removed = -1;
        qint64 changed = -1;
    };
    Diff plainDiff(const QString& p, const QString& suffix)
    {
        Diff out;
        const QString a = plainCopy(p, suffix, false);
        const QString b = plainCopy(p, suffix, true);
        sqlite3* db = a.isEmpty() || b.isEmpty() ? nullptr : openRaw(a);
        if (!db)
            return out;
        const QByteArray attach = "ATTACH '" + QFile::encodeName(b).replace('\'', "''") + "' AS w";
        QStringList differs;
        if (runSql(db, attach.constData())) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "PRAGMA main.table_info(kvkar)", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString c =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                differs << QStringLiteral("x.\"%1\" IS NOT y.\"%1\"").arg(c);
            }
            sqlite3_finalize(st);
        }
        const auto number = [db](const QString& sql) {
            sqlite3_stmt* st = nullptr;
            qint64 n = -1;
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            return n;
        };
        if (!differs.isEmpty()) {
            out.added =
                number(QStringLiteral("SELECT count(*) FROM w.kvkar WHERE rowid NOT IN (SELECT rowid FROM "
                                      "main.kvkar)"));
            out.removed =
                number(QStringLiteral("SELECT count(*) FROM main.kvkar WHERE rowid NOT IN (SELECT rowid "
                                      "FROM w.kvkar)"));
            out.changed =
                number(QStringLiteral("SELECT count(*) FROM main.kvkar x JOIN w.kvkar y ON x.rowid = "
                                      "y.rowid WHERE ") +
                       differs.join(QStringLiteral(" OR ")));
        }
        sqlite3_close(db);
        removeCopy(a);
        removeCopy(b);
        return out;
    }

    // The cases: the log beside p, made as the user meets it; gives the register (another file for a
    // hot journal: the copy made while the change was under way).
    QString makeCase(const QString& kind, const QString& p)
    {
        if (kind == QLatin1String("-wal kopii rejestru")) {
            const QString twin = twinWithLog(p);
            if (twin.isEmpty())
                return QString();
            write(p + QStringLiteral("-wal"), contents(twin + QStringLiteral("-wal")));
        } else if (kind == QLatin1String("-wal innego rejestru (VACUUM)")) {
            // Another register of 30 items, rewritten whole in its log.
            const QString other = filledDb(QString(), 60);
            leftInTheLog(other, "PRAGMA wal_autocheckpoint = 0; UPDATE kvkar SET Nazwa = 'Zw' || indkvi; VACUUM;");
            write(p + QStringLiteral("-wal"), contents(other + QStringLiteral("-wal")));
        } else if (kind.startsWith(QStringLiteral("własny -wal bez pliku blokady"))) {
            killedSession(p, kOwnWork);
            QFile::remove(p + QStringLiteral(".lck"));
        } else if (kind == kValues) {
            // Remarks written on half the items, nine moved to another employee: no item added or removed.
            killedSession(p, "PRAGMA wal_autocheckpoint = 0;"
                             "UPDATE kvkar SET Uwagi = 'uwaga ' || indkvi WHERE indkvi % 2 = 0;"
                             "UPDATE kvkar SET Indpra = 7 WHERE indkvi <= 9;");
            QFile::remove(p + QStringLiteral(".lck"));
        } else if (kind == kContinued) {
            // A copy taken away and used on; the register renamed its items meanwhile; the copy's session
            // killed with its renaming of other items in its -wal, which lands beside the register.
            const QString twin = path(QStringLiteral("kopia%1.mdb").arg(++m_n));
            if (!QFile::copy(p, twin))
                return QString();
            DBEngine::OpenDatabase(p).Execute(
                QStringLiteral("UPDATE kvkar SET Nazwa = 'R' & indkvi WHERE indkvi <= 1200"));
            killedSession(twin, "PRAGMA wal_autocheckpoint = 0;"
                                "UPDATE kvkar SET Nazwa = 'T' || indkvi WHERE indkvi BETWEEN 1000 AND 1600;");
            write(p + QStringLiteral("-wal"), contents(twin + QStringLiteral("-wal")));
        } else if (kind == kHotJournal) {
            // Another SQLite program's change of the register, under way: the register and its hot journal
            // as a crash left them, the register half written.
            const QString copy = path(QStringLiteral("przerwana%1.mdb").arg(++m_n));
            sqlite3* db = openRaw(p);
            const bool made =
                runSql(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN;"
                           "UPDATE kvkar SET Nazwa = 'Zmiana' || indkvi, Uwagi = NULL;") &&
                QFileInfo(p + QStringLiteral("-journal")).size() > 0 && QFile::copy(p, copy) &&
                QFile::copy(p + QStringLiteral("-journal"), copy + QStringLiteral("-journal")) &&
                runSql(db, "ROLLBACK");
            sqlite3_close(db);
            return made ? copy : QString();
        } else if (kind == kTornWhole) {
            if (!PrzerwanaZmiana(p, "UPDATE kvkar SET Uwagi = 'zmiana ' || indkvi;"))
                return QString();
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
                if (!QFile::rename(p, path(QStringLiteral("stara%1.mdb").arg(++m_n))) ||
                    !QFile::rename(fresh, p))
                    return QString();
            }
        }
        return p;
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

    // One table: the log, the answer the user gives ("": no one to ask; "Przerwij": the reading stopped at
    // once; "Przerwij w połowie": stopped once the file alone's check would end, where both readings are
    // known where the log touches them; "Przerwij po sprawdzeniu": stopped once both readings were checked),
    // every route.
    void logsByOrigin_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("routeName");
        const QStringList routes = {QStringLiteral("sprawdzenie"),    QStringLiteral("otwarcie"),
                                    QStringLiteral("defragmentacja"), QStringLiteral("kopia"),
                                    QStringLiteral("zmiana nazwy"),   QStringLiteral("naprawa")};
        const QString none;
        const QString tak = QStringLiteral("Tak");
        const QString nie = QStringLiteral("Nie");
        const QString stop = QStringLiteral("Przerwij");
        const QString late = QStringLiteral("Przerwij po sprawdzeniu");
        const QString half = QStringLiteral("Przerwij w połowie");
        const QList<QPair<QString, QStringList>> cases = {
            {QStringLiteral("-wal kopii rejestru"), {none, nie, tak, stop}},
            {QStringLiteral("-wal innego rejestru (VACUUM)"), {none, nie, tak}},
            {QStringLiteral("własny -wal bez pliku blokady"), {none, nie, tak, stop, half, late}},
            {kValues, {nie, tak}},
            {kContinued, {none, nie, tak}},
            {kHotJournal, {none, nie, tak, stop, late}},
            {kTornWhole, {none, nie, tak, stop, half, late}},
            {QStringLiteral("kopia zapasowa przywrócona na miejscu"), {none, tak}},
            {QStringLiteral("kopia zapasowa przywrócona jako nowy plik"), {none, tak}},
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
        const QString p = makeCase(kind, filledDb(QString(), kind == kContinued   ? 4000
                                                             : kind == kTornWhole ? 2000
                                                                                  : 200));
        QVERIFY(!p.isEmpty());
        const QString suffix =
            kind == kHotJournal || kind == kTornWhole ? QStringLiteral("-journal") : QStringLiteral("-wal");
        const bool journal = suffix == QLatin1String("-journal");
        const QByteArray log = contents(p + suffix);
        const QByteArray file = contents(p);
        QVERIFY(!log.isEmpty());
        const Plain alone = plainRead(p, suffix, false);
        const Plain through = plainRead(p, suffix, true);
        const Diff diff = plainDiff(p, suffix);
        QVERIFY(alone.rows != through.rows || diff.changed > 0);
        // The cases are what they say.
        if (kind == kValues)
            QVERIFY(alone.sound && through.sound && diff.added == 0 && diff.removed == 0 && diff.changed > 0);
        if (kind == kContinued)
            QVERIFY2(alone.sound && !through.sound,
                     "the copy's log read with the register must not be whole");
        if (kind == kHotJournal)
            QVERIFY2(!alone.sound && through.sound, "the register half written must not be whole");
        if (kind == kTornWhole)
            QVERIFY2(alone.sound && through.sound && diff.added == 0 && diff.removed == 0 && diff.changed > 0,
                     "the torn register must pass the check and hold part of the change");
        const bool earlier = kind.startsWith(QLatin1String("kopia zapasowa"));
        const bool half = answer == QStringLiteral("Przerwij w połowie");
        // Stopped before it is known which reading is the default: at once, or, for a hot journal whose
        // reading decides, once the file alone was checked. A -wal's default is known then (the file alone
        // is whole).
        const bool stopped = answer == QLatin1String("Przerwij");
        const bool late = answer == QLatin1String("Przerwij po sprawdzeniu") || half;
        // The default is the reading that is whole: a hot journal's reading where it is (SQLite rolls it
        // back), else the file alone where both or neither are.
        const LogReading byDefault =
            through.sound && (journal || !alone.sound) ? LogReading::WithLog : LogReading::Alone;
        const LogReading taken = answer == QLatin1String("Tak")   ? LogReading::WithLog
                                 : answer == QLatin1String("Nie") ? LogReading::Alone
                                                                  : byDefault;
        const bool damaged = !(taken == LogReading::WithLog ? through.sound : alone.sound);

        m_questions = 0;
        qint64 told = -1;
        qint64 toldAll = -1;
        bool toldEnded = false;
        if (!answer.isEmpty()) {
            DBEngine::SetLogQuestion([&](const LogChanges& c) {
                ++m_questions;
                m_asked = c;
                toldEnded = told == toldAll;
                return answer == QLatin1String("Tak") ? LogReading::WithLog : LogReading::Alone;
            });
            DBEngine::SetLogCheck([&](qint64 done, qint64 all) {
                told = done;
                toldAll = all;
                return answer == QLatin1String("Przerwij") ? done == 0
                       : half                              ? done < all / 4
                                                           : !late || done < all / 2;
            });
        }
        RepairResult repaired;
        QString result;
        long error = 0;
        QString description;
        try {
            result = runRoute(routeName, p, repaired);
        } catch (const DzError& e) {
            error = e.number();
            description = e.description();
        }
        const bool repair = routeName == QLatin1String("naprawa");
        const QStringList applied = repair ? repaired.applied : DBEngine::TakeAppliedLogs();
        const QList<SetAsideLog> setAside =
            repair ? DBEngine::SetAsideLogsNamed(repaired.setAside) : DBEngine::TakeSetAsideLogs();
        const QString name = QFileInfo(p).fileName();
        const QString message = DziennikiPrzyjeteTekst(name, applied) + DziennikiObceTekst(name, setAside);
        const QString beside = QStringLiteral(" Obok bazy ") + name +
                               QStringLiteral(" leżał dziennik zmian (") + name + suffix +
                               QStringLiteral("), o którym nie wiadomo, skąd pochodzi.");

        if (stopped && !earlier) {
            // Stopped before it was known which reading is whole: the log stays where it is, unread, the
            // register is read as it stands, every route that would write it or make something of it is
            // refused naming the log and why.
            QCOMPARE(m_questions, 0);
            QCOMPARE(contents(p + suffix), log);
            QCOMPARE(contents(p), file);
            QVERIFY(keptAside().isEmpty());
            QVERIFY(applied.isEmpty());
            QVERIFY(setAside.isEmpty());
            QCOMPARE(error, routeName == QLatin1String("sprawdzenie") ? 0L : ErrForeignLogKept);
            if (error)
                QVERIFY2(description.contains(QDir::toNativeSeparators(p + suffix)) &&
                             description.contains(QStringLiteral("przerwano")) &&
                             description.contains(QStringLiteral("odczyta ją razem z nim ponownie")),
                         qPrintable(description));
            return;
        }
        // Asked once by the route (it judges the file more than once), never about the earlier content's,
        // the reading's progress told ended first.
        QCOMPARE(m_questions,
                 !earlier && (answer == QLatin1String("Tak") || answer == QLatin1String("Nie")) ? 1 : 0);
        if (m_questions) {
            QVERIFY(toldEnded);
            QCOMPARE(m_asked.file, FileLock::realPath(p));
            QCOMPARE(m_asked.log, FileLock::realPath(p) + suffix);
            QVERIFY(m_asked.written.isValid());
            QCOMPARE(m_asked.journal, journal);
            QCOMPARE(m_asked.aloneWhole, alone.sound);
            QCOMPARE(m_asked.withWhole, through.sound);
            QCOMPARE(m_asked.byDefault, byDefault);
            const auto items = std::find_if(m_asked.changed.begin(), m_asked.changed.end(),
                                            [](const LogTableRows& t) { return t.table == QLatin1String("kvkar"); });
            QVERIFY(items != m_asked.changed.end());
            // A table's rows are counted where that reads no more than the log's pages.
            if (through.sound && items->with != LogTableRows::kNotCounted)
                QCOMPARE(items->with, through.rows);
            if (alone.sound && through.sound) {
                // Compared by key and content: rows added, removed and changed, as plain SQLite finds them.
                if (items->without != LogTableRows::kNotCounted)
                    QCOMPARE(items->without, alone.rows);
                QCOMPARE(items->added, diff.added);
                QCOMPARE(items->removed, diff.removed);
                QCOMPARE(items->changed, diff.changed);
            }
        }
        if (earlier) {
            QCOMPARE(error, 0L);
            const QStringList kept = keptAside();
            QCOMPARE(kept.size(), 1);
            QCOMPARE(contents(kept.first()), log);
            QVERIFY(applied.isEmpty());
            QCOMPARE(rows(result), alone.rows);
            QCOMPARE(message,
                     QStringLiteral(" Obok bazy ") + name + QStringLiteral(" leżał dziennik zmian (") + name +
                         suffix +
                         QStringLiteral(") zapisany przez program dla wcześniejszej zawartości tej bazy "
                                        "(baza została od tego czasu zastąpiona lub zmieniona). Zmiany z "
                                        "niego nie zostały przyjęte. Został odłożony bez zmian jako: ") +
                         QDir::toNativeSeparators(kept.first()) + QLatin1Char('.'));
            return;
        }
        // A reading taken that is not whole is never left without a word: the route raises the damage
        // error that offers the repair (the repair itself goes on).
        QCOMPARE(error, damaged && !repair ? ErrCannotOpenDatabase : 0L);
        const QString why = answer.isEmpty() ? QStringLiteral(" Nie było kogo zapytać")
                            : late           ? QStringLiteral(" Odczyt bazy razem z nim przerwano")
                                             : QString();
        if (taken == LogReading::WithLog) {
            // Applied as the own log is, and named as applied once it was: a journal rolled back at once,
            // a -wal once the route read the file through it (the check reads a -wal without its shared
            // memory as the file stands).
            QVERIFY(keptAside().isEmpty());
            QVERIFY(setAside.isEmpty());
            QVERIFY(!journal || !QFileInfo::exists(p + suffix));
            const bool read = journal || (!damaged && routeName != QLatin1String("sprawdzenie")) || repair;
            if (routeName != QLatin1String("sprawdzenie") || journal)
                QCOMPARE(applied, read ? QStringList{FileLock::realPath(p) + suffix} : QStringList());
            if (!damaged)
                QCOMPARE(rows(result), through.rows);
            // Every row as it was before the interrupted change, nothing of it.
            if (kind == kTornWhole)
                QCOMPARE(count(result, QStringLiteral("Uwagi = '") + QString(300, QLatin1Char('u')) +
                                           QLatin1Char('\'')),
                         through.rows);
            if (applied.isEmpty())
                return;
            const QString done = journal
                                     ? QStringLiteral("przerwana zmiana bazy została według niego cofnięta")
                                     : QStringLiteral("zmiany z niego zostały przyjęte");
            QString expected;
            if (answer == QLatin1String("Tak"))
                expected = journal
                               ? QStringLiteral(" Na pytanie, czy cofnąć według niego przerwaną zmianę bazy, "
                                                "wybrano odpowiedź Tak, więc ")
                               : QStringLiteral(" Na pytanie, czy przyjąć zmiany z niego, wybrano odpowiedź "
                                                "Tak, więc ");
            else
                expected =
                    why + (late ? QStringLiteral(" po sprawdzeniu obu odczytów") : QString()) +
                    (alone.sound ? QStringLiteral("; baza odczytana bez niego może zawierać część przerwanej "
                                                  "zmiany, a razem z nim jest cała, więc ")
                                 : QStringLiteral("; baza odczytana bez niego nie jest cała, a razem z "
                                                  "nim jest, więc "));
            expected += done + QLatin1Char('.');
            if (damaged)
                expected += QStringLiteral(" Baza odczytana razem z nim nie jest cała (wymaga naprawy).");
            QCOMPARE(message, beside + expected);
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
        if (!damaged) {
            QCOMPARE(rows(result), alone.rows);
            QCOMPARE(count(result, QStringLiteral("Nazwa LIKE 'Zw*'")), 0);
        }
        if (kind == QLatin1String("-wal kopii rejestru")) {
            // The register's own newest items stay, the copy's are not in.
            QCOMPARE(count(result, QStringLiteral("Nazwa LIKE 'R*'")), 30);
            QCOMPARE(count(result, QStringLiteral("Nazwa LIKE 'K*'")), 0);
        }
        const QString question = journal ? QStringLiteral("czy cofnąć według niego przerwaną zmianę bazy")
                                         : QStringLiteral("czy przyjąć zmiany z niego");
        QString expected;
        if (answer == QLatin1String("Nie"))
            expected =
                QStringLiteral(" Na pytanie, ") + question + QStringLiteral(", wybrano odpowiedź Nie") +
                (damaged ? QStringLiteral(", choć baza odczytana bez niego nie jest cała (wymaga naprawy).")
                 : journal
                     ? QStringLiteral(". Baza odczytana bez niego może zawierać część przerwanej zmiany.")
                     : QStringLiteral("."));
        else
            expected =
                why + (late ? QStringLiteral(" przed końcem") : QStringLiteral(", ") + question) +
                QStringLiteral("; baza odczytana bez niego jest cała, więc została odczytana bez niego.");
        QCOMPARE(message, beside + expected + QStringLiteral(" Został odłożony bez zmian jako: ") +
                              QDir::toNativeSeparators(kept.first()) + QLatin1Char('.'));
    }

    // Both readings of a file with a log of unknown origin are checked and compared in a few passes over
    // the file, and no copy of it is written: counted in bytes read and written, and in the files of the
    // folder while the question is asked.
    void unknownLogReadInFewPasses()
    {
        const QString p = filledDb(QString(), 40000);
        killedSession(p, kOwnWork);
        QFile::remove(p + QStringLiteral(".lck"));
        const qint64 fileSize = QFileInfo(p).size();
        const qint64 logSize = QFileInfo(p + QStringLiteral("-wal")).size();
        const QStringList before = files();
        qint64 told = 0;
        QStringList atQuestion;
        DBEngine::SetLogCheck([&](qint64 done, qint64 all) {
            told = all > 0 && done <= all ? told + 1 : -1000000;
            return true;
        });
        DBEngine::SetLogQuestion([&](const LogChanges&) {
            atQuestion = files();
            return LogReading::Alone;
        });
        const qint64 read0 = ProcessIo("rchar");
        const qint64 written0 = ProcessIo("wchar");
        const detail::SideLogs settled = detail::settleSideLogs(p);
        const qint64 read = ProcessIo("rchar") - read0;
        const qint64 written = ProcessIo("wchar") - written0;
        QCOMPARE(settled.setAside.size(), 1);
        QVERIFY(told > 0);
        QCOMPARE(atQuestion, before);
        QVERIFY2(written < logSize, qPrintable(QStringLiteral("%1 bytes written").arg(written)));
        // Each reading checked once and walked once.
        QVERIFY2(read > 0 && read <= 5 * fileSize + 4 * logSize + (1 << 20),
                 qPrintable(QStringLiteral("%1 of a file of %2").arg(read).arg(fileSize)));
    }

    // Where each reading was checked where the log touches it, not whole, the question says so, and a table
    // whose rows were not counted shows the rows added, removed and changed alone.
    void questionSaysWhatWasChecked()
    {
        const QString p = filledDb(QString(), 4000);
        killedSession(p, kOwnWork);
        QFile::remove(p + QStringLiteral(".lck"));
        LogChanges asked;
        DBEngine::SetLogQuestion([&asked](const LogChanges& c) {
            asked = c;
            return LogReading::Alone;
        });
        detail::settleSideLogs(p);
        QVERIFY(asked.touchedOnly);
        QVERIFY(asked.aloneWhole && asked.withWhole);
        QCOMPARE(asked.changed.size(), 1);
        const LogTableRows& items = asked.changed.first();
        QCOMPARE(items.added, 5);
        QCOMPARE(items.removed, 20);
        QCOMPARE(items.without, LogTableRows::kNotCounted);
        const QString text = DziennikPytanieTekst(asked);
        QVERIFY2(text.contains(
                     QStringLiteral("Sprawdzono strony, które dziennik zmienia, drogi do nich od korzeni "
                                    "drzew bazy i wpisy indeksów zmienionych wierszy; pozostałe strony są "
                                    "w obu odczytach takie same.")),
                 qPrintable(text));
        QVERIFY2(text.contains(
                     QStringLiteral(": dodane 5, usunięte 20, zmienione 0; liczby wierszy nie policzono")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("→")), qPrintable(text));
    }

    // Where no byte more can be written (the disk full), the question is still asked and answered: its
    // reading writes nothing.
    void askedOnFullDisk()
    {
        const QString p = filledDb(QString(), 4000);
        killedSession(p, kOwnWork);
        QFile::remove(p + QStringLiteral(".lck"));
        int questions = 0;
        DBEngine::SetLogQuestion([&questions](const LogChanges&) {
            ++questions;
            return LogReading::Alone;
        });
        long error = 0;
        detail::SideLogs settled;
        RunOnFullDisk([&] {
            try {
                settled = detail::settleSideLogs(p);
            } catch (const DzError& e) {
                error = e.number();
            }
        });
        QCOMPARE(error, 0L);
        QCOMPARE(questions, 1);
        QCOMPARE(settled.setAside.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestJetLogVerdicts)
#include "tst_JetLogVerdicts.moc"
