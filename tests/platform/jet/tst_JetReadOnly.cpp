// Registers the user may not change as the engine meets them: a folder where no file can be made with
// logs beside the register, a read-only register with its own unfinished transaction, another login's
// register that a route would replace.
#include "JetMaintenanceFixture.h"
#include "PrzerwanaZmiana.h"

#include <QtTest>

namespace {

// Another program's change of the register (its remarks) interrupted with pages of it in the file.
const QString kInterrupted = QStringLiteral("przerwana zmiana innego programu");
const char* const kInterruptedChange = "UPDATE kvkar SET Uwagi = 'zmiana ' || indkvi;";
// The register's own journal as its session killed inside a transaction left it, with its lock file.
const QString kOwnJournal = QStringLiteral("własny gorący -journal");

struct stat statOf(const QString& p)
{
    struct stat st = {};
    ::stat(QFile::encodeName(p).constData(), &st);
    return st;
}

} // namespace

class TestJetReadOnly : public JetMaintenanceFixture
{
    Q_OBJECT

    // The file and its hot journal as a transaction left them half written: copied to target while the
    // transaction is open; the source is then rolled back.
    static void copyWithHotJournal(const QString& source, const QString& target, const char* work)
    {
        sqlite3* db = openRaw(source);
        QVERIFY(runSql(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN;"));
        QVERIFY(runSql(db, work));
        QVERIFY(QFileInfo(source + QStringLiteral("-journal")).size() > 0);
        QVERIFY(QFile::copy(source, target));
        QVERIFY(QFile::copy(source + QStringLiteral("-journal"), target + QStringLiteral("-journal")));
        QVERIFY(runSql(db, "ROLLBACK"));
        sqlite3_close(db);
    }

    // Another program's database with its -wal (wal) or the hot journal of an unfinished change of it.
    QByteArray otherProgramsLog(bool wal)
    {
        const QString other = path(QStringLiteral("notatki%1.db").arg(++m_n));
        sqlite3* db = openRaw(other);
        const char* fill = "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
                           "INSERT INTO notes (body) SELECT printf('%0300d', x) FROM c;";
        if (wal) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            runSql(db, "PRAGMA journal_mode = WAL");
            runSql(db, fill);
            sqlite3_close(db);
            return contents(other + QStringLiteral("-wal"));
        }
        runSql(db, fill);
        sqlite3_close(db);
        const QString copy = path(QStringLiteral("notatki%1.db").arg(++m_n));
        copyWithHotJournal(other, copy, "UPDATE notes SET body = 'zmiana' || body;");
        return contents(copy + QStringLiteral("-journal"));
    }

    static void write(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    static QStringList listing(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    static qint64 count(const QString& p, const QString& where)
    {
        Workspace ws = DBEngine::CreateWorkspace();
        Database db = ws.InspectDatabase(p);
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar WHERE ") + where, dbOpenSnapshot);
        return rs.Fields(0).Value().toLongLong();
    }

    // Runs a route on p; an output file goes to out.
    static void route(const QString& name, const QString& p, const QString& out)
    {
        if (name == QLatin1String("sprawdzenie")) {
            Workspace ws = DBEngine::CreateWorkspace();
            ws.InspectDatabase(p).Close();
            ws.Close();
        } else if (name == QLatin1String("otwarcie")) {
            DBEngine::OpenDatabase(p).Close();
        } else if (name == QLatin1String("otwarcie do odczytu")) {
            DBEngine::OpenDatabase(p, false, true).Close();
        } else if (name == QLatin1String("defragmentacja")) {
            DBEngine::CompactDatabase(p, out);
        } else if (name == QLatin1String("kopia")) {
            DBEngine::CopyDatabase(p, out);
        } else if (name == QLatin1String("zmiana nazwy")) {
            DBEngine::RenameDatabase(p, out, false);
        } else {
            DBEngine::RepairDatabase(p, {itemTable()});
        }
    }

    // A folder with the sticky bit that the machine's second login owns, holding a filled register named
    // rejestr.mdb; empty when the test is skipped (no such login, or it cannot reach the test folder) or
    // failed.
    QString stickyFolder(uid_t& his, gid_t& group)
    {
        if (!OtherLogin(his, group)) {
            QTest::qSkip("no second login on this machine (not root, or useradd refused): another login's "
                         "files cannot be made",
                         __FILE__, __LINE__);
            return QString();
        }
        if (!OthersReach(m_dir.path())) {
            QTest::qSkip(
                "the test folder lies under a folder other logins cannot search (a private checkout)",
                __FILE__, __LINE__);
            return QString();
        }
        const QString folder = path(QStringLiteral("wspólny %1").arg(++m_n));
        const bool made = ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0 &&
                          QDir().mkpath(folder) &&
                          ::chown(QFile::encodeName(folder).constData(), his, group) == 0 &&
                          ::chmod(QFile::encodeName(folder).constData(), 01777) == 0 &&
                          QFile::rename(filledDb(), folder + QStringLiteral("/rejestr.mdb"));
        if (!made) {
            QTest::qFail("the shared folder cannot be made", __FILE__, __LINE__);
            return QString();
        }
        return folder;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readOnlyFolderOnEveryRoute_data()
    {
        QTest::addColumn<QString>("routeName");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("folder"); // the folder may not be written; else the register alone
        QTest::addColumn<long>("error");  // the route's refusal; 0: it reads the register as it stands
        const QStringList kinds = {
            QStringLiteral("-journal innego programu"), QStringLiteral("-wal innego programu"),
            QStringLiteral("-wal innego rejestru"), QStringLiteral("własny -wal"), kInterrupted};
        const QList<QPair<QString, long>> inFolder = {
            {QStringLiteral("sprawdzenie"), 0},
            {QStringLiteral("otwarcie do odczytu"), 0},
            {QStringLiteral("otwarcie"), ErrForeignLogKept},
            {QStringLiteral("kopia"), ErrForeignLogKept},
            {QStringLiteral("defragmentacja"), ErrForeignLogKept},
            {QStringLiteral("zmiana nazwy"), ErrFolderNotWritable},
            {QStringLiteral("naprawa"), ErrFolderNotWritable},
        };
        for (const QString& k : kinds + QStringList{kOwnJournal})
            for (const auto& [r, e] : inFolder)
                QTest::newRow(
                    qPrintable(QStringLiteral("folder tylko do odczytu, ") + r + QStringLiteral(": ") + k))
                    << r << k << true << e;
        // A register the user may only read, in a folder he may write: he applies no log and leaves
        // nothing beside it.
        for (const QString& k : kinds)
            for (const auto& [r, e] : inFolder)
                if (r != QLatin1String("naprawa"))
                    QTest::newRow(
                        qPrintable(QStringLiteral("plik tylko do odczytu, ") + r + QStringLiteral(": ") + k))
                        << r << k << false << (e ? ErrForeignLogKept : 0L);
    }

    // Where no file can be made, or the register may only be read, a log that is not the register's own
    // (the register's own left by plain SQLite has no record of its origin) is never applied, nothing is
    // asked and nothing is written into the register or beside it: a route reads the register as it stands
    // or is refused naming the log, its owner and the true cause (or the folder it cannot deal with). A hot
    // journal of the register's interrupted change is read as SQLite reads it, the change rolled back in the
    // reading: the register is never shown torn, and the refusal says who can finish the change.
    void readOnlyFolderOnEveryRoute()
    {
        QFETCH(QString, routeName);
        QFETCH(QString, kind);
        QFETCH(bool, folder);
        QFETCH(long, error);
        const QString where = path(QStringLiteral("tylko do odczytu %1").arg(++m_n));
        QVERIFY(QDir().mkpath(where));
        const QString p = where + QStringLiteral("/rejestr.mdb");
        QVERIFY(QFile::rename(filledDb(), p));
        QString suffix = QStringLiteral("-wal");
        // The user would accept any log: he is not asked.
        int questions = 0;
        DBEngine::SetLogQuestion([&questions](const LogChanges&) {
            ++questions;
            return LogReading::WithLog;
        });
        const auto noQuestion = qScopeGuard([] { DBEngine::SetLogQuestion({}); });
        if (kind == QStringLiteral("-journal innego programu")) {
            suffix = QStringLiteral("-journal");
            write(p + suffix, otherProgramsLog(false));
        } else if (kind == QStringLiteral("-wal innego programu")) {
            write(p + suffix, otherProgramsLog(true));
        } else if (kind == QStringLiteral("-wal innego rejestru")) {
            const QString other = filledDb(QString(), 600);
            leftInTheLog(other, "DELETE FROM kvkar WHERE indkvi BETWEEN 31 AND 50;"
                                "INSERT INTO kvkar (Nazwa) VALUES ('Zw1'), ('Zw2');");
            write(p + suffix, contents(other + suffix));
        } else if (kind == kInterrupted) {
            suffix = QStringLiteral("-journal");
            QVERIFY(PrzerwanaZmiana(p, kInterruptedChange));
            QVERIFY(plainRows(p, suffix, false, "Uwagi LIKE 'zmiana%'") > 0);
        } else if (kind == kOwnJournal) {
            suffix = QStringLiteral("-journal");
            killedSession(p, kInterruptedChange, true);
            QVERIFY(plainRows(p, suffix, false, "Uwagi LIKE 'zmiana%'") > 0);
        } else {
            leftInTheLog(p, "DELETE FROM kvkar WHERE indkvi BETWEEN 31 AND 50;");
        }
        const auto before = withJournals(p);
        const QStringList was = listing(where);
        const QByteArray lockedPath = QFile::encodeName(folder ? where : p);
        const mode_t locked = folder ? 0555 : 0444;
        const mode_t open = folder ? 0755 : 0644;
        QVERIFY(::chmod(lockedPath.constData(), locked) == 0);
        const QString out = path(QStringLiteral("wynik%1.mdb").arg(++m_n));
        long got = 0;
        QString description;
        RunAsAnotherUser(m_dir.path(), [&] {
            try {
                route(routeName, p, out);
            } catch (const DzError& e) {
                got = e.number();
                description = e.description();
            }
        });
        QVERIFY(::chmod(lockedPath.constData(), open) == 0);
        QVERIFY2(got == error, qPrintable(QString::number(got) + QLatin1Char(' ') + description));
        QCOMPARE(questions, 0);
        if (error == ErrForeignLogKept) {
            const QString cause = folder ? QStringLiteral("Nie masz prawa zapisu w folderze '") +
                                               QDir::toNativeSeparators(where) + QLatin1Char('\'')
                                         : QStringLiteral("Nie masz prawa zapisu w pliku bazy");
            QVERIFY2(description.contains(QDir::toNativeSeparators(p + suffix)) &&
                         description.contains(QStringLiteral("(jego właściciel: użytkownik ") +
                                              QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name) +
                                              QLatin1Char(')')) &&
                         description.contains(kind == kOwnJournal
                                                  ? QStringLiteral("jej własny dziennik")
                                                  : QStringLiteral("o którym nie wiadomo, skąd pochodzi")) &&
                         description.contains(cause) && !description.contains(QStringLiteral("o usunięcie")),
                     qPrintable(description));
            if (kind == kInterrupted || kind == kOwnJournal)
                QVERIFY2(
                    description.contains(QStringLiteral("To dziennik wycofania przerwanej zmiany bazy")) &&
                        description.contains(QStringLiteral("w postaci sprzed przerwanej zmiany")) &&
                        description.contains(QStringLiteral("o otwarcie bazy w programie: przerwana "
                                                            "zmiana zostanie wtedy cofnięta.")),
                    qPrintable(description));
        }
        if (error == ErrFolderNotWritable)
            QVERIFY2(description.contains(QDir::toNativeSeparators(where)), qPrintable(description));
        QCOMPARE(withJournals(p), before);
        QCOMPARE(listing(where), was);
        QVERIFY(!QFileInfo::exists(out));
        if (error == 0) {
            // What the route read is the register as it stands: none of the log.
            QVERIFY(::chmod(lockedPath.constData(), locked) == 0);
            RunAsAnotherUser(m_dir.path(), [&] {
                QCOMPARE(count(p, QStringLiteral("indkvi BETWEEN 31 AND 50")), 20);
                QCOMPARE(count(p, QStringLiteral("1 = 1")), 100);
                // The interrupted change rolled back in the reading: every remark as it was.
                if (kind == kInterrupted || kind == kOwnJournal)
                    QCOMPARE(count(p, QStringLiteral("Uwagi = '") + QString(300, QLatin1Char('u')) +
                                          QLatin1Char('\'')),
                             100);
            });
            QVERIFY(::chmod(lockedPath.constData(), open) == 0);
            QCOMPARE(withJournals(p), before);
            QCOMPARE(questions, 0);
        }
    }

    // The user's own read-only register with its own unfinished transaction: the journal cannot be rolled
    // back, so the register is read as SQLite reads it, read-only, the change rolled back in the reading;
    // every other route but the repair is refused naming the journal and why; nothing is written. The repair
    // reads it as after the rollback.
    void readOnlyRegisterWithItsOwnHotJournal()
    {
        const QString p = filledDb();
        killedSession(p,
                      "DELETE FROM kvkar WHERE indkvi <= 60;"
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                      "INSERT INTO kvkar (Nazwa, Ilosc, Uwagi) SELECT 'Zj', 1, printf('%0300d', x) FROM c;",
                      true);
        QVERIFY(::chmod(QFile::encodeName(p).constData(), 0444) == 0);
        const auto before = withJournals(p);
        const QStringList was = files();
        for (const char* name :
             {"sprawdzenie", "otwarcie", "otwarcie do odczytu", "kopia", "defragmentacja"}) {
            const bool reads =
                std::strcmp(name, "sprawdzenie") == 0 || std::strcmp(name, "otwarcie do odczytu") == 0;
            long got = 0;
            QString description;
            RunAsAnotherUser(m_dir.path(), [&] {
                try {
                    route(QLatin1String(name), p, path(QStringLiteral("wynik%1.mdb").arg(++m_n)));
                } catch (const DzError& e) {
                    got = e.number();
                    description = e.description();
                }
            });
            QVERIFY2(got == (reads ? 0 : ErrForeignLogKept),
                     qPrintable(QLatin1String(name) + QLatin1Char(' ') + QString::number(got) + description));
            if (!reads)
                QVERIFY2(description.contains(p + QStringLiteral("-journal")) &&
                             description.contains(QStringLiteral("jej własny dziennik")) &&
                             description.contains(
                                 QStringLiteral("To dziennik wycofania przerwanej zmiany bazy")) &&
                             description.contains(QStringLiteral("Nie masz prawa zapisu w pliku bazy")),
                         qPrintable(description));
            QCOMPARE(withJournals(p), before);
            QCOMPARE(files(), was);
        }
        // Read as SQLite reads it: the interrupted change rolled back in the reading.
        RunAsAnotherUser(m_dir.path(), [&] {
            QCOMPARE(count(p, QStringLiteral("1 = 1")), 100);
            QCOMPARE(count(p, QStringLiteral("Nazwa = 'Zj'")), 0);
        });
        QCOMPARE(withJournals(p), before);
        RunAsAnotherUser(m_dir.path(), [&] { route(QStringLiteral("naprawa"), p, QString()); });
        QCOMPARE(count(p, QStringLiteral("1 = 1")), 100);
        QCOMPARE(count(p, QStringLiteral("Nazwa = 'Zj'")), 0);
        QCOMPARE(statOf(p).st_mode & 07777, mode_t(0444));
    }

    // A route that would put a file of this user's in the place of another login's register is refused
    // before anything is written, naming the file and its owner; the register stays his, the same file.
    void anotherLoginsRegister_data()
    {
        QTest::addColumn<QString>("routeName");
        QTest::newRow("kopia w jego miejsce") << "kopia";
        QTest::newRow("zmiana nazwy na jego") << "zmiana nazwy";
        QTest::newRow("naprawa") << "naprawa";
    }

    void anotherLoginsRegister()
    {
        QFETCH(QString, routeName);
        const QString p = filledDb();
        const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
        QVERIFY(::chown(QFile::encodeName(p).constData(), other, gid_t(-1)) == 0);
        QVERIFY(::chmod(QFile::encodeName(p).constData(), 0666) == 0);
        const QString mine = filledDb(QString(), 50);
        const struct stat before = statOf(p);
        const QByteArray bytes = contents(p);
        const QStringList was = files();
        long got = 0;
        QString description;
        try {
            if (routeName == QLatin1String("kopia"))
                DBEngine::CopyDatabase(mine, p);
            else if (routeName == QLatin1String("zmiana nazwy"))
                DBEngine::RenameDatabase(mine, p, true);
            else
                DBEngine::RepairDatabase(p, {itemTable()}, true);
        } catch (const DzError& e) {
            got = e.number();
            description = e.description();
        }
        QCOMPARE(got, ErrNotOwner);
        QVERIFY2(description.contains(QLatin1Char('\'') + p + QStringLiteral("': należy on do użytkownika ")),
                 qPrintable(description));
        const struct stat after = statOf(p);
        QCOMPARE(after.st_uid, other);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(contents(p), bytes);
        QCOMPARE(files(), was);
        QCOMPARE(rows(mine), 25);
    }

    // A shared folder with the sticky bit that is another login's: beside the owner's register, a log of
    // his that the program could neither move aside nor remove once applied. The owner is not asked about
    // it (she would accept it); a route reads the register as it stands or is refused naming the log, its
    // owner and the true cause (3994); the log stays byte for byte.
    void stickyFolderOnEveryRoute_data()
    {
        QTest::addColumn<QString>("routeName");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<long>("error");
        const QList<QPair<QString, long>> routes = {
            {QStringLiteral("sprawdzenie"), 0},
            {QStringLiteral("otwarcie do odczytu"), 0},
            {QStringLiteral("otwarcie"), ErrForeignLogKept},
            {QStringLiteral("kopia"), ErrForeignLogKept},
            {QStringLiteral("defragmentacja"), ErrForeignLogKept},
            {QStringLiteral("zmiana nazwy"), ErrForeignLogKept},
            {QStringLiteral("naprawa"), ErrForeignLogKept},
            {QStringLiteral("kopia w jego miejsce"), ErrForeignLogKept},
        };
        for (const QString& k : {QStringLiteral("-journal innego programu"),
                                 QStringLiteral("-wal innego programu"), kInterrupted})
            for (const auto& [r, e] : routes)
                QTest::newRow(qPrintable(r + QStringLiteral(": ") + k)) << r << k << e;
    }

    void stickyFolderOnEveryRoute()
    {
        QFETCH(QString, routeName);
        QFETCH(QString, kind);
        QFETCH(long, error);
        uid_t his = 0;
        gid_t group = 0;
        const QString folder = stickyFolder(his, group);
        if (folder.isEmpty())
            return;
        const QString p = folder + QStringLiteral("/rejestr.mdb");
        const QString suffix =
            kind.startsWith(QLatin1String("-wal")) ? QStringLiteral("-wal") : QStringLiteral("-journal");
        if (kind == kInterrupted) {
            // His plain SQLite change of her register interrupted: the journal is his.
            QVERIFY(PrzerwanaZmiana(p, kInterruptedChange));
            QVERIFY(::chown(QFile::encodeName(p + suffix).constData(), his, group) == 0);
        } else {
            const QByteArray log = otherProgramsLog(suffix == QLatin1String("-wal"));
            RunAsOtherLogin(his, group, [&] { write(p + suffix, log); });
        }
        const auto before = withJournals(p);
        const QStringList was = listing(folder);
        const QString out = path(QStringLiteral("wynik%1.mdb").arg(++m_n));
        const QString mine = filledDb(QString(), 50);
        int questions = 0;
        DBEngine::SetLogQuestion([&questions](const LogChanges&) {
            ++questions;
            return LogReading::WithLog;
        });
        const auto noQuestion = qScopeGuard([] { DBEngine::SetLogQuestion({}); });
        long got = 0;
        QString description;
        RunAsOwnerOnly([&] {
            try {
                if (routeName == QLatin1String("kopia w jego miejsce"))
                    DBEngine::CopyDatabase(mine, p);
                else
                    route(routeName, p, out);
            } catch (const DzError& e) {
                got = e.number();
                description = e.description();
            }
        });
        QVERIFY2(got == error, qPrintable(QString::number(got) + QLatin1Char(' ') + description));
        QCOMPARE(questions, 0);
        const QString login = QString::fromLocal8Bit(::getpwuid(his)->pw_name);
        if (error == ErrForeignLogKept)
            QVERIFY2(description.contains(QDir::toNativeSeparators(p + suffix)) &&
                         description.contains(QStringLiteral("(jego właściciel: użytkownik ") + login +
                                              QLatin1Char(')')) &&
                         description.contains(QStringLiteral("o którym nie wiadomo, skąd pochodzi")) &&
                         description.contains(QStringLiteral("Dziennik należy do użytkownika ") + login +
                                              QStringLiteral(", a w folderze '") +
                                              QDir::toNativeSeparators(folder) +
                                              QStringLiteral("' (ma on atrybut sticky")) &&
                         !description.contains(QStringLiteral("prawa zapisu w folderze")) &&
                         !description.contains(QStringLiteral("o usunięcie")),
                     qPrintable(description));
        if (error == ErrForeignLogKept && kind == kInterrupted &&
            routeName != QLatin1String("kopia w jego miejsce"))
            QVERIFY2(description.contains(QStringLiteral("To dziennik wycofania przerwanej zmiany bazy")) &&
                         description.contains(QStringLiteral("poproś użytkownika ") + login +
                                              QStringLiteral(" (właściciela dziennika) lub administratora o "
                                                             "otwarcie bazy w programie: przerwana zmiana "
                                                             "zostanie wtedy cofnięta.")),
                     qPrintable(description));
        QCOMPARE(withJournals(p), before);
        QCOMPARE(listing(folder), was);
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(rows(mine), 25);
        // She reads her register as SQLite would, his interrupted change rolled back in the reading, and
        // again on her next opening.
        if (kind == kInterrupted && error == 0)
            RunAsOwnerOnly([&] {
                for (int i = 0; i < 2; ++i) {
                    QCOMPARE(count(p, QStringLiteral("1 = 1")), 100);
                    QCOMPARE(count(p, QStringLiteral("Uwagi = '") + QString(300, QLatin1Char('u')) +
                                          QLatin1Char('\'')),
                             100);
                }
            });
    }

    // The refusal by a log that stays names it as what it is: the register's own, its earlier content's,
    // or one of unknown origin; never "another database's or program's" for the register's own.
    void keptLogNamedByOrigin_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("routeName");
        QTest::addColumn<QString>("named");
        const QString own = QStringLiteral("jej własny dziennik, zapisany przez program dla tej bazy");
        const QString earlier =
            QStringLiteral("zapisany przez program dla wcześniejszej zawartości tej bazy");
        const QString unknown = QStringLiteral("o którym nie wiadomo, skąd pochodzi");
        QTest::newRow("własny, kopia w jego miejsce") << "własny"
                                                      << "kopia w jego miejsce" << own;
        QTest::newRow("wcześniejszej zawartości, kopia w jego miejsce") << "wcześniejszej zawartości"
                                                                        << "kopia w jego miejsce" << earlier;
        QTest::newRow("wcześniejszej zawartości, otwarcie") << "wcześniejszej zawartości"
                                                            << "otwarcie" << earlier;
        QTest::newRow("nieznany, kopia w jego miejsce") << "nieznany"
                                                        << "kopia w jego miejsce" << unknown;
        QTest::newRow("nieznany, otwarcie") << "nieznany"
                                            << "otwarcie" << unknown;
    }

    void keptLogNamedByOrigin()
    {
        QFETCH(QString, origin);
        QFETCH(QString, routeName);
        QFETCH(QString, named);
        uid_t his = 0;
        gid_t group = 0;
        const QString folder = stickyFolder(his, group);
        if (folder.isEmpty())
            return;
        const QString p = folder + QStringLiteral("/rejestr.mdb");
        QVERIFY(::chmod(QFile::encodeName(p).constData(), 0666) == 0);
        const QByteArray others = otherProgramsLog(true);
        // A backup of the register before his work that reached the file.
        const QByteArray earlier = contents(p);
        RunAsOtherLogin(his, group, [&] {
            if (origin == QLatin1String("nieznany")) {
                write(p + QStringLiteral("-wal"), others);
                return;
            }
            if (origin == QStringLiteral("wcześniejszej zawartości"))
                DBEngine::OpenDatabase(p).Execute(
                    QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('Wcześniej')"));
            killedSession(p, "INSERT INTO kvkar (Nazwa) VALUES ('Jego');");
        });
        if (origin == QStringLiteral("wcześniejszej zawartości")) {
            // That backup put back in the register's place since, as a new file.
            const QString backup = folder + QStringLiteral("/przywracana.mdb");
            QTest::qSleep(20);
            write(backup, earlier);
            QVERIFY(::chmod(QFile::encodeName(backup).constData(), 0666) == 0);
            QVERIFY(::rename(QFile::encodeName(backup).constData(), QFile::encodeName(p).constData()) == 0);
        }
        const QString mine = filledDb(QString(), 50);
        long got = 0;
        QString description;
        RunAsOwnerOnly([&] {
            try {
                if (routeName == QLatin1String("otwarcie"))
                    DBEngine::OpenDatabase(p).Close();
                else
                    DBEngine::CopyDatabase(mine, p);
            } catch (const DzError& e) {
                got = e.number();
                description = e.description();
            }
        });
        QVERIFY2(got == ErrForeignLogKept, qPrintable(QString::number(got) + QLatin1Char(' ') + description));
        QVERIFY2(description.contains(QDir::toNativeSeparators(p + QStringLiteral("-wal"))) &&
                     description.contains(named) && !description.contains(QStringLiteral("innej bazy")) &&
                     description.contains(QStringLiteral("(ma on atrybut sticky")),
                 qPrintable(description));
    }

    // After another login's crash in a shared folder with the sticky bit, the owner's opening applies his
    // log; his log, its shared memory and his lock file stay, as the owner cannot remove them, but once the
    // owner's connection closes the log holds nothing and the register no longer looks left open.
    void anotherLoginsCrashInStickyFolder()
    {
        uid_t his = 0;
        gid_t group = 0;
        const QString folder = stickyFolder(his, group);
        if (folder.isEmpty())
            return;
        const QString p = folder + QStringLiteral("/rejestr.mdb");
        QVERIFY(::chmod(QFile::encodeName(p).constData(), 0666) == 0);
        RunAsOtherLogin(his, group, [&] { killedSession(p, "INSERT INTO kvkar (Nazwa) VALUES ('Jego');"); });
        QCOMPARE(statOf(p + QStringLiteral("-wal")).st_uid, his);
        RunAsOwnerOnly([&] {
            QVERIFY(FileLock::leftOpen(p));
            Database db = DBEngine::OpenDatabase(p);
            QCOMPARE(db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar WHERE Nazwa = 'Jego'"),
                                      dbOpenSnapshot)
                         .Fields(0)
                         .Value()
                         .toLongLong(),
                     1LL);
            db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('Moje')"));
            db.Close();
            QVERIFY(QFileInfo::exists(p + QStringLiteral("-wal")));
            QVERIFY(QFileInfo::exists(FileLock::lockPathFor(p)));
            QCOMPARE(QFileInfo(p + QStringLiteral("-wal")).size(), 0);
            QVERIFY(!FileLock::leftOpen(p));
            QCOMPARE(count(p, QStringLiteral("Nazwa IN ('Jego', 'Moje')")), 2);
        });
    }
};

QTEST_GUILESS_MAIN(TestJetReadOnly)
#include "tst_JetReadOnly.moc"
