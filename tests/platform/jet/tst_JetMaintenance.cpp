// Compact, copy and repair: new files replace old ones only when complete; the only good copy stays.
#include "JetMaintenanceFixture.h"

class tst_JetMaintenance : public JetMaintenanceFixture
{
    Q_OBJECT

private slots:
    void damagedFileNamedInPolish()
    {
        const QString p = filledDb();
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 4 * 4096);
            f.seek(4096);
            f.write(QByteArray(int(f.size()) - 4096, '\xff'));
        }
        try {
            rows(p);
            QFAIL("no error");
        } catch (const DzError& e) {
            QCOMPARE(e.number(), ErrCannotOpenDatabase);
            QVERIFY2(e.description().contains(QFileInfo(p).absoluteFilePath()), qPrintable(e.description()));
            QVERIFY2(!e.description().contains(QLatin1String("malformed")), qPrintable(e.description()));
            QVERIFY2(e.source().startsWith(QLatin1String("DAO.")) &&
                         e.source().contains(QLatin1String("SQLite")),
                     qPrintable(e.source()));
        }
    }

    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void compactWritesANewFile()
    {
        const QString src = filledDb(QStringLiteral("haslo"));
        const QString dst = path(QStringLiteral("skompaktowana.mdb"));
        QVERIFY_JET_ERROR(DBEngine::CompactDatabase(src, dst, QStringLiteral("zle")), ErrWrongPassword);
        QVERIFY(!QFile::exists(dst));
        {
            Database open = DBEngine::OpenDatabase(src, false, false, QStringLiteral("haslo"));
            QVERIFY_JET_ERROR(DBEngine::CompactDatabase(src, dst, QStringLiteral("haslo")), ErrFileInUse);
        }
        DBEngine::CompactDatabase(src, dst, QStringLiteral("haslo"));
        QVERIFY(QFileInfo(dst).size() < QFileInfo(src).size());
        // New files get the usual permissions, not those of a private temporary file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(src).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
        QCOMPARE(QFileInfo(dst).permissions(), QFileInfo(src).permissions());
        QCOMPARE(rows(dst, QStringLiteral("haslo")), 100);
        QVERIFY_JET_ERROR(rows(dst), ErrWrongPassword); // the password goes with the data
        QVERIFY_JET_ERROR(DBEngine::CompactDatabase(src, dst, QStringLiteral("haslo")), ErrDatabaseExists);
        // AutoNumber keys continue after the compact.
        Database db = DBEngine::OpenDatabase(dst, false, false, QStringLiteral("haslo"));
        Recordset rs = db.OpenRecordset(QStringLiteral("kvkar"));
        rs.AddNew();
        QVERIFY(rs.Fields(QStringLiteral("indkvi")).Value().toLongLong() > 200);
        rs.CancelUpdate();
        db.Close();
        QVERIFY(!files().join(QLatin1Char(' ')).contains(QLatin1String(".tmp")));
    }

    // A catalogue entry whose type reads "Table" is damage: the compaction neither leaves that table out
    // with its rows (a table without indexes) nor stumbles on its indexes naming it; it refuses the file
    // as damaged and makes nothing.
    void compactOfAMisspeltCatalogue_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("z indeksami") << "kvkar";
        QTest::newRow("bez indeksów") << "notatki";
    }

    void compactOfAMisspeltCatalogue()
    {
        QFETCH(QString, table);
        const QString src = filledDb();
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(src).constData(), &db), SQLITE_OK);
            const QByteArray sql =
                "CREATE TABLE notatki (tekst TEXT); INSERT INTO notatki VALUES ('pierwsza');"
                "PRAGMA writable_schema = ON;"
                "UPDATE sqlite_master SET type = 'Table' WHERE name = '" +
                table.toUtf8() + "'; PRAGMA writable_schema = OFF;";
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const QByteArray before = contents(src);
        const QString dst = path(QStringLiteral("zbita %1.mdb").arg(table));
        try {
            DBEngine::CompactDatabase(src, dst);
            QFAIL("compacted");
        } catch (const DzError& e) {
            QCOMPARE(e.number(), ErrCannotOpenDatabase);
            QVERIFY2(e.description().contains(QFileInfo(src).absoluteFilePath()),
                     qPrintable(e.description()));
        }
        QVERIFY(!QFile::exists(dst));
        QCOMPARE(contents(src), before);
        QVERIFY(!files().join(QLatin1Char(' ')).contains(QLatin1String(".tmp")));
    }

    void copyOfALiveDatabase()
    {
        const QString src = filledDb();
        const QString dst = path(QStringLiteral("kopia.mdb"));
        Database live = DBEngine::OpenDatabase(src);
        live.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('otwarta')"));
        Recordset pending = live.OpenRecordset(QStringLiteral("kvkar"), dbOpenSnapshot);
        DBEngine::CopyDatabase(src, dst);
        QCOMPARE(rows(dst), 101);
        // A copy replaces an older copy in one step.
        live.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('druga')"));
        DBEngine::CopyDatabase(src, dst);
        QCOMPARE(rows(dst), 102);
        {
            Database busy = DBEngine::OpenDatabase(dst);
            QVERIFY_JET_ERROR(DBEngine::CopyDatabase(src, dst), ErrFileInUse);
        }
        live.Close();
        Database exclusive = DBEngine::OpenDatabase(src, true);
        QVERIFY_JET_ERROR(DBEngine::CopyDatabase(src, dst), ErrFileInUse);
    }

    void repairKeepsGoodData()
    {
        const QString p = filledDb();
        const RepairResult result = DBEngine::RepairDatabase(p);
        QCOMPARE(rows(p), 100);
        QVERIFY(result.losses.isEmpty());
        QVERIFY(result.original.isEmpty()); // nothing was damaged
        QVERIFY(!files().join(QLatin1Char('|')).contains(QStringLiteral("przed naprawą")));
    }

    // Rows of kvkar that can be read one by one by key in a damaged file.
    static qint64 readableByKey(const QString& p, int upTo)
    {
        Database db = DBEngine::OpenDatabase(p, false, true);
        qint64 n = 0;
        for (int k = 1; k <= upTo; ++k) {
            try {
                Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Nazwa FROM kvkar WHERE indkvi = ?"),
                                                {k}, dbOpenSnapshot);
                n += rs.Eof() ? 0 : 1;
            } catch (const DzError&) {
                ErrIgnore("a row on a damaged page is not readable");
            }
        }
        db.Close();
        return n;
    }

    // Overwrites the page holding the first occurrence of the marker.
    static void damagePageWith(const QString& p, const QByteArray& marker)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        const int page = (uchar(bytes.at(16)) << 8) | uchar(bytes.at(17));
        const qsizetype at = bytes.indexOf(marker);
        QVERIFY(at > page);
        f.seek(at / page * page);
        f.write(QByteArray(page, '\xff'));
    }

    // Every row that can still be read survives a damaged page in the middle of a table, the rows past
    // it too, and the loss is counted against what the table's index lists.
    void repairDamagedFile()
    {
        const QString p = filledDb(QString(), 3000);
        damagePageWith(p, QByteArrayLiteral("N750"));
        const qint64 readable = readableByKey(p, 1500);
        QVERIFY2(readable > 1400 && readable < 1500, qPrintable(QString::number(readable)));
        const QByteArray damaged = contents(p);
        const RepairResult result = DBEngine::RepairDatabase(p);
        QVERIFY2(result.original.startsWith(p.chopped(4) + QStringLiteral(" przed naprawą ")) &&
                     result.original.endsWith(QLatin1String(".mdb")),
                 qPrintable(result.original));
        QCOMPARE(contents(result.original), damaged);
        QCOMPARE(rows(p), readable);
        QCOMPARE(result.losses.size(), 1);
        QCOMPARE(result.losses.first().table, QStringLiteral("kvkar"));
        QCOMPARE(result.losses.first().held, 1500);
        QCOMPARE(result.losses.first().lost(), 1500 - readable);
        Database db = DBEngine::OpenDatabase(p);
        {
            Recordset last =
                db.OpenRecordset(QStringLiteral("SELECT max(indkvi) FROM kvkar"), dbOpenSnapshot);
            QCOMPARE(last.Fields(0).Value().toInt(), 1500);
        }
        db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa, Srodek) VALUES ('naprawiona', 5)"));
        // The repaired file keeps the Yes/No rule.
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT Srodek + 0 FROM kvkar WHERE Nazwa = 'naprawiona'"), dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toInt(), -1);
        rs.Close();
        db.Close();
        // A later repair of the file keeps its own original and leaves the earlier one as it was.
        damagePageWith(p, QByteArrayLiteral("N1200"));
        const RepairResult again = DBEngine::RepairDatabase(p);
        QVERIFY(!again.original.isEmpty());
        QVERIFY(again.original != result.original);
        QCOMPARE(contents(result.original), damaged);
    }

    // A damaged file with rows left in its log: the original kept beside the repaired file is the file as
    // found, its log and shared memory kept beside it under matching names; the rows of the log are saved.
    void repairKeepsTheFileAsFound()
    {
        const QString p = filledDb(QString(), 3000);
        killedSession(p, "INSERT INTO kvkar (Nazwa) VALUES ('Zdziennik')");
        keepingTime(p, [&] { damagePageWith(p, QByteArrayLiteral("N750")); });
        const QMap<QString, QByteArray> found = withJournals(p);
        QCOMPARE(found.keys(), QStringList({QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}));
        const RepairResult result = DBEngine::RepairDatabase(p);
        QVERIFY(!result.original.isEmpty());
        QVERIFY(withJournals(result.original) == found);
        Database db = DBEngine::OpenDatabase(p, false, true);
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT count(*) FROM kvkar WHERE Nazwa = 'Zdziennik'"), dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toInt(), 1);
    }

    // A write-ahead log of another database: a program's whole other file, one whose header checksum
    // fails, one of another page size.
    QByteArray otherLog(const QString& kind)
    {
        const QString other = path(QStringLiteral("inna%1.db").arg(++m_n));
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(other).constData(), &db) != SQLITE_OK)
            return {};
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const QByteArray sql =
            (kind == QLatin1String("rozmiar") ? QByteArray("PRAGMA page_size = 1024;") : QByteArray()) +
            "PRAGMA journal_mode = WAL; CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50) "
            "INSERT INTO notes (body) SELECT 'notatka ' || x FROM c;";
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QByteArray log = rc == SQLITE_OK ? contents(other + QStringLiteral("-wal")) : QByteArray();
        if (kind == QLatin1String("suma") && log.size() > 32)
            log[17] = char(log.at(17) ^ 0x01); // the salt, under the header's checksum
        return log;
    }

    // A log beside a file is applied only when it belongs to it: another program's log (the same page
    // size, its checksums holding), one whose checksum fails and one of another page size are set aside,
    // kept as found and named, and the file keeps every row it holds.
    void repairSetsAForeignLogAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("baza innego programu") << "obca";
        QTest::newRow("zła suma kontrolna nagłówka") << "suma";
        QTest::newRow("inny rozmiar strony") << "rozmiar";
    }

    void repairSetsAForeignLogAside()
    {
        QFETCH(QString, kind);
        const QString p = filledDb();
        const QByteArray log = otherLog(kind);
        QVERIFY(log.size() > 32);
        {
            QFile f(p + QStringLiteral("-wal"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(log);
        }
        const QByteArray file = contents(p);
        const RepairResult result = DBEngine::RepairDatabase(p);
        QCOMPARE(result.setAside.size(), 1);
        QVERIFY(result.setAside.first().contains(QStringLiteral(" dziennik obcy ")));
        QVERIFY(result.setAside.first().endsWith(QStringLiteral(".mdb-wal")));
        QCOMPARE(contents(result.setAside.first()), log);
        QVERIFY(result.original.isEmpty() || contents(result.original) == file);
        QVERIFY(result.whole());
        QVERIFY(!QFile::exists(p + QStringLiteral("-wal")));
        QCOMPARE(rows(p), 100);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(p).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'notes'", -1, &st,
                                    nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        const int notes = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        QCOMPARE(notes, 0);
    }

    // A file with its own committed log beside it: the rows only the log holds are read from the log's
    // frames (the newest committed frame of each page), and the log is applied to a sound file too. Cut
    // by a tenth since, the file is no longer the one the log was written over: the log, of unknown
    // origin now, is kept aside, and the repair saves what the file holds.
    void repairReadsTheFilesOwnLog_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("plik ucięty o jedną dziesiątą") << true;
        QTest::newRow("plik cały") << false;
    }

    void repairReadsTheFilesOwnLog()
    {
        QFETCH(bool, cut);
        const QString p = filledDb(QString(), 3000);
        killedSession(p, "PRAGMA wal_autocheckpoint = 0;"
                         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 60) "
                         "INSERT INTO kvkar (Nazwa, Uwagi) SELECT 'W' || x, hex(zeroblob(200)) FROM c;"
                         "UPDATE kvkar SET Uwagi = 'zmieniona w dzienniku' WHERE indkvi = 1;");
        if (cut) {
            keepingTime(p, [&] {
                QFile f(p);
                const qint64 page = 4096;
                QVERIFY(f.resize(f.size() * 9 / 10 / page * page));
            });
        }
        const RepairResult result = DBEngine::RepairDatabase(p);
        QCOMPARE(result.setAside.size(), cut ? 1 : 0);
        QVERIFY(!QFile::exists(p + QStringLiteral("-wal")));
        if (cut) {
            QVERIFY(rows(p) > 0);
            return;
        }
        Database db = DBEngine::OpenDatabase(p, false, true);
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT count(*) FROM kvkar WHERE Nazwa LIKE 'W*' AND Len(Uwagi) = 400"),
            dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toInt(), 60);
        Recordset first =
            db.OpenRecordset(QStringLiteral("SELECT Uwagi FROM kvkar WHERE indkvi = 1"), dbOpenSnapshot);
        QCOMPARE(first.Fields(0).Value().toString(), QStringLiteral("zmieniona w dzienniku"));
        if (!cut)
            QCOMPARE(rows(p), 1560);
    }

    // A header whose format versions SQLite never writes (a read version of 0 among them) is not
    // rewritten by an open: the open refuses the file and the repair keeps it byte for byte as made.
    void unknownHeaderVersionKeptAsFound_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::newRow("wersja odczytu 0") << 19 << 0;
        QTest::newRow("wersja zapisu 0") << 18 << 0;
        QTest::newRow("wersja odczytu 3") << 19 << 3;
        // The schema format, which says nothing of the pages: SQLite refuses it, its pages are read.
        QTest::newRow("format schematu 5") << 47 << 5;
        QTest::newRow("format schematu 255") << 47 << 0xff;
    }

    void unknownHeaderVersionKeptAsFound()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        const QString p = filledDb();
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(offset));
            QVERIFY(f.putChar(char(value)));
        }
        const QByteArray made = contents(p);
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(p), ErrCannotOpenDatabase);
        QCOMPARE(contents(p), made);
        const RepairResult result = DBEngine::RepairDatabase(p);
        QVERIFY(!result.original.isEmpty());
        QCOMPARE(contents(result.original), made);
        QCOMPARE(rows(p), 100);
    }

    // A file SQLite refuses with a log of its own beside it: the copy that reads it through the log
    // fails, and the file is read page by page, not refused.
    void refusedFileWithItsLogReadPageByPage()
    {
        const QString p = filledDb();
        rowLeftInTheLog(p);
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(47));
            QVERIFY(f.putChar(char(5)));
        }
        const QByteArray made = contents(p);
        RepairResult result;
        try {
            result = DBEngine::RepairDatabase(p);
        } catch (const DzError& e) {
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
        }
        QCOMPARE(contents(result.original), made);
        QVERIFY(rows(p) >= 100);
    }

    // The ordinary open of a damaged file writes nothing into it: not the journal mode of its header, not
    // the layer's tables into its catalogue, not the rows of a log left beside it.
    void openWritesNothingIntoADamagedFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("old journal mode") << "mode";
        QTest::newRow("without the layer's tables") << "tables";
        QTest::newRow("without the layer's tables, rows in its log") << "log";
    }

    void openWritesNothingIntoADamagedFile()
    {
        QFETCH(QString, kind);
        const QString p = filledDb(QString(), 3000);
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(p).constData(), &db), SQLITE_OK);
            const char* sql =
                kind == QLatin1String("mode") ? "PRAGMA journal_mode = DELETE" : "DROP TABLE dzsys_fields";
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        if (kind == QLatin1String("log"))
            killedSession(p, "INSERT INTO kvkar (Nazwa) VALUES ('Zdziennik')");
        keepingTime(p, [&] { damagePageWith(p, QByteArrayLiteral("N750")); });
        QMap<QString, QByteArray> found = withJournals(p);
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(p), ErrCannotOpenDatabase);
        QMap<QString, QByteArray> after = withJournals(p);
        if (kind == QLatin1String("log")) { // the log's index in shared memory is rebuilt by every reader
            QVERIFY(after.remove(QStringLiteral("-shm")));
            QVERIFY(found.remove(QStringLiteral("-shm")));
        }
        QCOMPARE(after.keys(), found.keys());
        QVERIFY(after == found);
        // The lock file of a killed session stays while the log it records lies beside the file.
        QCOMPARE(QFile::exists(FileLock::lockPathFor(p)), kind == QLatin1String("log"));
    }

    void refusesWhatItCannotRepair()
    {
        const QString text = path(QStringLiteral("notatki.mdb"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("notatki");
        f.close();
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(text), ErrUnrecognizedFormat);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("notatki"));
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(path(QStringLiteral("brak.mdb"))), ErrFileNotFound);
        const QString p = filledDb();
        Database open = DBEngine::OpenDatabase(p);
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(p), ErrFileInUse);
    }

    void renameMovesTheFileInOneStep()
    {
        const QString p = filledDb(QStringLiteral("haslo"));
        {
            // Rows left in the journal go with the file.
            Database db = DBEngine::OpenDatabase(p, false, false, QStringLiteral("haslo"));
            db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('dziennik')"));
            db.Close();
        }
        const QString q = path(QStringLiteral("nowa nazwa.mdb"));
        DBEngine::RenameDatabase(p, q, false);
        QVERIFY(!QFile::exists(p));
        QCOMPARE(rows(q, QStringLiteral("haslo")), 101);
        // An existing target is replaced only when asked; an open one never.
        const QString other = filledDb();
        QVERIFY_JET_ERROR(DBEngine::RenameDatabase(q, other, false), ErrDatabaseExists);
        {
            Database busy = DBEngine::OpenDatabase(other);
            QVERIFY_JET_ERROR(DBEngine::RenameDatabase(q, other, true), ErrFileInUse);
        }
        QVERIFY(QFile::exists(q));
        DBEngine::RenameDatabase(q, other, true);
        QVERIFY(!QFile::exists(q));
        QCOMPARE(rows(other, QStringLiteral("haslo")), 101);
    }
};

QTEST_GUILESS_MAIN(tst_JetMaintenance)
#include "tst_JetMaintenance.moc"
