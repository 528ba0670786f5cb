// Databases, recordsets, storage rules, transactions, passwords and locks.
#include "JetTestDb.h"
#include "jet/files/FileLock.h"
#include "jet/sql/JetErrorNumbers.h"
#include "jet/dao/JetPassword.h"
#include "jet/sql/JetWatch.h"
#include "jet/dao/RecordsetPause.h"
#include "jet/dao/Workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

#include <sqlite3.h>

using namespace jet;

namespace {

// Child mode: opens a file (exclusively when asked), says "ready" and holds it until stdin closes.
int holdDatabase(const QString& path, bool exclusive)
{
    // A DzError from the open lands in the catch, which prints "error <number>" instead of
    // "ready"; the parent reads one line and expects "ready".
    try {
        // The third argument false opens for writing, so the child holds the file as a writer
        // would.
        Database db = DBEngine::OpenDatabase(path, exclusive, false);
        std::printf("ready\n");
        std::fflush(stdout);
        char buf[16];
        // Blocks until the parent closes its write channel; whatever arrives is thrown away, and
        // the file stays open all that time.
        while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
        }
        // Closing before returning means exit code 0 shows the file was released normally;
        // locksAcrossProcesses checks that code.
        db.Close();
        return 0;
    } catch (const DzError& e) {
        // Exit code 1 together with this line makes the parent's comparison with "ready" fail.
        std::printf("error %ld\n", e.number());
        return 1;
    }
}

// Child mode: another program's SQLite connection, with none of this layer's locks, writes a table into the
// file (in the journal mode given, "wal" or "delete"; in "delete" mode the write's transaction stays
// open), says "ready" and holds the file until stdin closes or it is killed.
int holdWithSqlite(const QString& path, const QByteArray& mode)
{
    sqlite3* db = nullptr;
    const QByteArray sql = "PRAGMA journal_mode = " + mode + ";" +
                           (mode == "wal" ? QByteArray() : QByteArray("BEGIN IMMEDIATE;")) +
                           "CREATE TABLE obcy (x); INSERT INTO obcy VALUES (1);";
    // If the open or the statements fail, the handle is still closed and the error is reported
    // before any "ready" line.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::printf("error %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buf[16];
    // The same wait on stdin as holdDatabase; the parent may instead kill the process here, which
    // leaves the log beside the file.
    while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
    }
    // A clean close ends the open transaction of "delete" mode; a killed child never gets here.
    sqlite3_close(db);
    return 0;
}

} // namespace

class tst_JetDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_n = 0;

    // Each call gives a fresh name (db1.mdb, db2.mdb, …) in the test's temporary folder; the file
    // is not created here.
    QString newPath() { return m_dir.filePath(QStringLiteral("db%1.mdb").arg(++m_n)); }

    // An empty path means a new file; the caller either closes the returned database or keeps
    // using it.
    Database itemsDb(const QString& path = QString())
    {
        Database db = DBEngine::CreateDatabase(path.isEmpty() ? newPath() : path);
        db.CreateTable(itemTable());
        return db;
    }

    void addItem(Database& db, const QString& name, double qty = 1)
    {
        // Both values are bound in order; qty defaults to 1, the same value as the field's own
        // default.
        db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa, Ilosc) VALUES (?, ?)"), {name, qty});
    }

    // where is pasted after the table name, so it must start with WHERE; a snapshot is enough
    // because only one value is read.
    qint64 count(Database& db, const QString& where = QString())
    {
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar ") + where, dbOpenSnapshot);
        return rs.Fields(0).Value().toLongLong();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void tableDefsCarryTheMetadata()
    {
        Database db = itemsDb();
        const TableDefs defs = db.TableDefs();
        QCOMPARE(defs.Count(), 1); // the metadata tables stay hidden
        // The table is looked up as "KVKAR" and the field as "nazwa", so names match whatever
        // their case.
        const TableDef& t = defs[QStringLiteral("KVKAR")];
        // 10 is the number of fields itemTable builds.
        QCOMPARE(t.Fields.size(), 10);
        const FieldDef& nazwa = t.Field(QStringLiteral("nazwa"));
        QCOMPARE(nazwa.Type, dbText);
        QCOMPARE(nazwa.Size, 10);
        QVERIFY(nazwa.Required);
        QVERIFY(!nazwa.AllowZeroLength);
        QCOMPARE(nazwa.ValidationText, QStringLiteral("Nazwa przedmiotu"));
        const FieldDef& key = t.Field(QStringLiteral("indkvi"));
        QCOMPARE(key.Type, dbLong);
        // AutoNumber shows up as a Long with the auto-increment attribute, not as a type of its
        // own.
        QVERIFY(key.Attributes() & dbAutoIncrField);
        QCOMPARE(t.Field(QStringLiteral("Cenazak")).Type, dbCurrency);
        QCOMPARE(t.Field(QStringLiteral("Datazak")).Type, dbDate);
        QCOMPARE(t.Field(QStringLiteral("Srodek")).Type, dbBoolean);
        QCOMPARE(t.Field(QStringLiteral("Uwagi")).Type, dbMemo);
        QCOMPARE(t.Field(QStringLiteral("Ikona")).Type, dbLongBinary);
        QCOMPARE(t.Field(QStringLiteral("Ilosc")).DefaultValue, QStringLiteral("1"));
        QCOMPARE(t.Field(QStringLiteral("Ilosc")).ValidationRule, QStringLiteral(">=0"));
        QCOMPARE(t.Indexes.size(), 2);
        QCOMPARE(t.Indexes[0].Name, QStringLiteral("PrimaryKey"));
        QVERIFY(t.Indexes[0].Primary);
        QCOMPARE(t.Indexes[1].Name, QStringLiteral("Nazwa"));
        QCOMPARE(t.Indexes[1].Fields, QStringList{QStringLiteral("Nazwa")});
        // A missing name raises ErrItemNotFound instead of giving an empty definition.
        QVERIFY_JET_ERROR(defs[QStringLiteral("brak")], ErrItemNotFound);
        QVERIFY_JET_ERROR(db.CreateTable(itemTable()), ErrTableExists);

        // Structure changes keep data and metadata.
        addItem(db, QStringLiteral("Wiertarka"));
        db.AddField(QStringLiteral("kvkar"), FieldDef::Text(QStringLiteral("Numser"), 20));
        FieldDef required = FieldDef::Long(QStringLiteral("Indrkv"));
        required.Required = true;
        required.DefaultValue = QStringLiteral("1");
        // Adding a required field to a table that already has a row works because of the default;
        // the row then reads 1 there.
        db.AddField(QStringLiteral("kvkar"), required);
        TableDef wider = db.TableDefs()[QStringLiteral("kvkar")];
        for (FieldDef& f : wider.Fields) {
            if (f.Name == QLatin1String("Nazwa"))
                f.Size = 40;
        }
        // AlterTable takes the whole definition read back, with only Nazwa widened from 10 to 40.
        // Fields added earlier, the Required flag and both indexes must survive it, as the checks
        // below show.
        db.AlterTable(wider);
        const TableDef after = db.TableDefs()[QStringLiteral("kvkar")];
        QCOMPARE(after.Field(QStringLiteral("Nazwa")).Size, 40);
        QCOMPARE(after.Field(QStringLiteral("Numser")).Size, 20);
        QVERIFY(after.Field(QStringLiteral("Indrkv")).Required);
        QCOMPARE(after.Indexes.size(), 2);
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Nazwa, Indrkv FROM kvkar"), dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toString(), QStringLiteral("Wiertarka"));
        QCOMPARE(rs.Fields(1).Value().toInt(), 1);
        rs.Close();
        // "Wiertarka udarowa 750W" is 22 characters: too long for the old size 10, accepted at 40.
        db.Execute(QStringLiteral("UPDATE kvkar SET Nazwa = ?"), {QStringLiteral("Wiertarka udarowa 750W")});
        db.DeleteTable(QStringLiteral("kvkar"));
        QCOMPARE(db.TableDefs().Count(), 0);
    }

    void autoNumberBeforeUpdateNeverReused()
    {
        Database db = itemsDb();
        // indkvi = 0 matches no row, which gives an empty but updatable recordset to add to.
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM kvkar WHERE indkvi = 0"));
        rs.AddNew();
        // The AutoNumber is handed out when AddNew starts, before Update.
        const qint64 first = rs.Fields(QStringLiteral("indkvi")).Value().toLongLong();
        QVERIFY(first > 0);
        QCOMPARE(rs.Fields(QStringLiteral("Ilosc")).Value().toDouble(), 1.0); // default filled in
        QCOMPARE(rs.Fields(QStringLiteral("Srodek")).Value().toBool(), false);
        rs.CancelUpdate(); // the number stays used
        rs.AddNew();
        const qint64 second = rs.Fields(QStringLiteral("indkvi")).Value().toLongLong();
        // Example: first 1, second 2.
        QVERIFY(second > first);
        rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("Młotek");
        rs.Update();
        rs.SetBookmark(rs.LastModified());
        QCOMPARE(rs.Fields(QStringLiteral("indkvi")).Value().toLongLong(), second);
        QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("Młotek"));
        rs.Delete();
        rs.Close();
        // A statement insert and a later AddNew never meet a handed-out key.
        addItem(db, QStringLiteral("Piła"));
        Recordset again = db.OpenRecordset(QStringLiteral("kvkar"));
        again.AddNew();
        const qint64 third = again.Fields(QStringLiteral("indkvi")).Value().toLongLong();
        again.Fields(QStringLiteral("Nazwa")) = QStringLiteral("Klucz");
        again.Update();
        // With the example numbers, the statement insert takes 3 and this AddNew takes 4, so third
        // is more than second + 1.
        QVERIFY(third > second + 1);
        // A number nobody read before Update is taken by the insert: still the next one, never a used one.
        again.AddNew();
        again.Fields(QStringLiteral("Nazwa")) = QStringLiteral("Obcęgi");
        again.Update();
        again.SetBookmark(again.LastModified());
        const qint64 fourth = again.Fields(QStringLiteral("indkvi")).Value().toLongLong();
        QCOMPARE(fourth, third + 1);
        again.AddNew();
        // Reading the key of a fresh AddNew gives the next number; CancelUpdate then leaves that
        // number used.
        QCOMPARE(again.Fields(QStringLiteral("indkvi")).Value().toLongLong(), fourth + 1);
        again.CancelUpdate();
        // Outside AddNew or Edit, any assignment is refused first; inside Edit, the AutoNumber
        // field itself refuses the value.
        QVERIFY_JET_ERROR(again.Fields(QStringLiteral("indkvi")).SetValue(5), ErrUpdateWithoutEdit);
        again.MoveFirst();
        again.Edit();
        QVERIFY_JET_ERROR(again.Fields(QStringLiteral("indkvi")).SetValue(5), ErrCannotUpdateField);
        again.CancelUpdate();
    }

    void storageRules_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<Value>>("params");
        QTest::addColumn<long>("number");
        // 'sekret-12345' is 12 characters, 2 more than Nazwa's 10; "sekret" lets the test check
        // that messages never echo values.
        QTest::newRow("too long") << QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES (?)")
                                  << QList<Value>{QStringLiteral("sekret-12345")} << ErrFieldTooSmall;
        // Nazwa is left out, so the Required field stays Null.
        QTest::newRow("required") << QStringLiteral("INSERT INTO kvkar (Numkvi) VALUES ('1')")
                                  << QList<Value>{} << ErrRequiredNull;
        // Numkvi does not allow zero length, so '' is refused.
        QTest::newRow("zero length") << QStringLiteral("INSERT INTO kvkar (Nazwa, Numkvi) VALUES ('a', ?)")
                                     << QList<Value>{QStringLiteral("")} << ErrZeroLength;
        // -1 breaks Ilosc's rule, which has its own text.
        QTest::newRow("rule with text") << QStringLiteral("INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('a', -1)")
                                        << QList<Value>{} << ErrTableRule;
        // 5e6 is above Cenazak's 1000000.
        QTest::newRow("rule without text")
            << QStringLiteral("INSERT INTO kvkar (Nazwa, Cenazak) VALUES ('a', 5e6)") << QList<Value>{}
            << ErrFieldRule;
        // 3e9 is above 2147483647, the largest Long.
        QTest::newRow("long overflow")
            << QStringLiteral("INSERT INTO kvkar (Nazwa, Indpra) VALUES ('a', 3e9)") << QList<Value>{}
            << ErrNumericOverflow;
        // Each row added so far is 'Nożyce' (6 characters); & appends '-sekret' (7), giving 13,
        // more than 10.
        QTest::newRow("update too long") << QStringLiteral("UPDATE kvkar SET Nazwa = Nazwa & ?")
                                         << QList<Value>{QStringLiteral("-sekret")} << ErrFieldTooSmall;
        // The statement has one parameter and none is given.
        QTest::newRow("too few parameters")
            << QStringLiteral("UPDATE kvkar SET Nazwa = ?") << QList<Value>{} << ErrTooFewParameters;
        // Execute refuses a statement that returns rows.
        QTest::newRow("select") << QStringLiteral("SELECT * FROM kvkar") << QList<Value>{}
                                << ErrCannotExecuteSelect;
    }

    void storageRules()
    {
        QFETCH(QString, sql);
        QFETCH(QList<Value>, params);
        QFETCH(long, number);
        // One database shared by every data row; it is created on the first row only, and each row
        // adds one more 'Nożyce'.
        static Database db;
        if (!db)
            db = itemsDb();
        // Adds a row so that the UPDATE rows have something to change.
        addItem(db, QStringLiteral("Nożyce"));
        const qint64 before = count(db);
        try {
            // dbFailOnError makes the failure raise instead of skipping the row.
            db.Execute(sql, params, dbFailOnError);
            QFAIL("no error");
        } catch (const DzError& e) {
            QCOMPARE(e.number(), long(number));
            QCOMPARE(e.source(), QStringLiteral("DAO.Database"));
            QVERIFY(!e.description().contains(QLatin1String("sekret"))); // no values in messages
            if (number == ErrTableRule)
                QCOMPARE(e.description(), QStringLiteral("Ilość nie może być ujemna"));
        }
        QCOMPARE(count(db), before); // nothing written
        // Like uses * as its wildcard; no row may hold any part of the refused value.
        QCOMPARE(count(db, QStringLiteral("WHERE Nazwa Like '*sekret*'")), 0);
    }

    void recordsetFieldRules()
    {
        Database db = itemsDb();
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM kvkar"));
        rs.AddNew();
        // 11 characters is one more than Nazwa's 10, and the assignment itself raises before
        // Update.
        QVERIFY_JET_ERROR(rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("12345678901"),
                          ErrFieldTooSmall);
        // Nazwa is still Null at Update, so the Required rule refuses it.
        QVERIFY_JET_ERROR(rs.Update(), ErrRequiredNull);
        QCOMPARE(rs.EditMode(), int(dbEditAdd)); // the edit stays open after a refused Update
        rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("Łopata");
        rs.Fields(QStringLiteral("Srodek")) = true;
        // Read back as 6 September 2000, so the day comes first in this text.
        rs.Fields(QStringLiteral("Datazak")) = QStringLiteral("06.09.2000");
        // Currency keeps four decimals: 12.34567 is stored as 12.3457.
        rs.Fields(QStringLiteral("Cenazak")) = 12.34567;
        // A text that is no number is refused, and Indpra keeps its default.
        QVERIFY_JET_ERROR(rs.Fields(QStringLiteral("Indpra")) = QStringLiteral("abc"), ErrTypeConversion);
        rs.Update();
        QCOMPARE(rs.EditMode(), int(dbEditNone));

        // True is stored as -1 and read back as a Yes/No value; dates as ISO text.
        Recordset raw = db.OpenRecordset(
            QStringLiteral("SELECT Srodek = -1, Datazak = '2000-09-06', Cenazak FROM kvkar"), dbOpenSnapshot);
        // Each comparison in the query is true, and the raw query gives true as -1.
        QCOMPARE(raw.Fields(0).Value().toInt(), -1);
        QCOMPARE(raw.Fields(1).Value().toInt(), -1);
        QCOMPARE(raw.Fields(2).Value().toDouble(), 12.3457);
        Recordset typed = db.OpenRecordset(QStringLiteral("SELECT * FROM kvkar"), dbOpenSnapshot);
        const Value yes = typed.Fields(QStringLiteral("Srodek")).Value();
        // The typed read marks the value as Yes/No while it still converts to -1.
        QCOMPARE(yes.kind(), Value::Kind::Bool);
        QCOMPARE(yes.toLongLong(), -1);
        QCOMPARE(typed.Fields(QStringLiteral("Datazak")).Value().toDate(), QDate(2000, 9, 6));
        QCOMPARE(typed.Fields(QStringLiteral("Datazak")).Type(), int(dbDate));
        QCOMPARE(typed.Fields(QStringLiteral("Nazwa")).Size(), 10L);
        // Null and Empty stay apart.
        QVERIFY(typed.Fields(QStringLiteral("Uwagi")).Value().isNull());
        QVERIFY(!typed.Fields(QStringLiteral("Uwagi")).Value().isEmpty());
        QVERIFY(Value().isEmpty());
        // A snapshot refuses Edit and every assignment.
        QVERIFY_JET_ERROR(typed.Edit(), ErrReadOnly);
        QVERIFY_JET_ERROR(typed.Fields(QStringLiteral("Nazwa")) = QStringLiteral("x"), ErrReadOnly);
        // The Update above ended the edit, so a second Update finds none.
        QVERIFY_JET_ERROR(rs.Update(), ErrUpdateWithoutEdit);
        QVERIFY_JET_ERROR(rs.Fields(QStringLiteral("nie ma")), ErrItemNotFound);

        // A unique index compares in the Polish case-insensitive order.
        db.CreateIndex(QStringLiteral("kvkar"),
                       IndexDef{QStringLiteral("NazwaU"), {QStringLiteral("Nazwa")}, false, true});
        // "ŁOPATA" collides with "Łopata" only through the index, since the plain Nazwa index
        // stays.
        QVERIFY_JET_ERROR(addItem(db, QStringLiteral("ŁOPATA")), ErrDuplicateKey);
        db.DeleteIndex(QStringLiteral("kvkar"), QStringLiteral("NazwaU"));
        // Once the index is dropped, the same name goes in.
        addItem(db, QStringLiteral("ŁOPATA"));
    }

    void binaryChunks()
    {
        Database db = itemsDb();
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT indkvi, Nazwa, Ikona FROM kvkar"));
        rs.AddNew();
        rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("Logo");
        QByteArray data;
        // 40000 bytes repeating every 251, so a chunk stored at the wrong offset would not compare
        // equal.
        for (int i = 0; i < 40000; ++i)
            data.append(char(i % 251));
        // Three chunks: 16384, 16384 and 7232 bytes (40000 - 32768).
        for (qsizetype at = 0; at < data.size(); at += 16384)
            rs.Fields(QStringLiteral("Ikona")).AppendChunk(data.mid(at, 16384));
        rs.Update();
        rs.Close();
        Recordset back = db.OpenRecordset(QStringLiteral("SELECT Ikona FROM kvkar"), dbOpenSnapshot);
        Field f = back.Fields(0);
        QCOMPARE(f.FieldSize(), data.size());
        QByteArray read;
        // Reads at 0, 16384 and 32768; the last asks for 16384 bytes but gets the 7232 that are
        // left, which the comparison below requires.
        for (qint64 at = 0; at < f.FieldSize(); at += 16384)
            read += f.GetChunk(at, 16384);
        QCOMPARE(read, data);
    }

    void navigation()
    {
        Database db = itemsDb();
        // P1 to P5 with Ilosc 1 to 5, so ORDER BY Ilosc gives P1 first.
        for (int i = 1; i <= 5; ++i)
            addItem(db, QStringLiteral("P%1").arg(i), i);
        Recordset empty =
            db.OpenRecordset(QStringLiteral("SELECT * FROM kvkar WHERE indkvi = 0"), dbOpenSnapshot);
        // An empty recordset is at both ends at once, and moving or reading raises
        // ErrNoCurrentRecord.
        QVERIFY(empty.Eof() && empty.Bof());
        QCOMPARE(empty.RecordCount(), 0);
        QVERIFY_JET_ERROR(empty.MoveNext(), ErrNoCurrentRecord);
        QVERIFY_JET_ERROR(empty.Fields(0).Value(), ErrNoCurrentRecord);

        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM kvkar ORDER BY Ilosc"), dbOpenSnapshot);
        QVERIFY(!rs.Eof() && !rs.Bof());
        // AbsolutePosition counts from 0.
        QCOMPARE(rs.AbsolutePosition(), 0);
        QCOMPARE(rs.RecordCount(), 5);
        rs.MoveLast();
        QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("P5"));
        const Bookmark last = rs.GetBookmark();
        rs.MoveNext();
        QVERIFY(rs.Eof());
        // At Eof one more MoveNext raises, while MovePrevious steps back onto the last row
        // (position 4).
        QVERIFY_JET_ERROR(rs.MoveNext(), ErrNoCurrentRecord);
        rs.MovePrevious();
        QCOMPARE(rs.AbsolutePosition(), 4);
        rs.MoveFirst();
        rs.MovePrevious();
        // MovePrevious from the first row goes to Bof without an error.
        QVERIFY(rs.Bof());
        // From Bof, Move(3) lands on the third row: P3.
        rs.Move(3);
        QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("P3"));
        rs.SetBookmark(last);
        QCOMPARE(rs.AbsolutePosition(), 4);
        // Position 1 is the second row, Ilosc 2.
        rs.SetAbsolutePosition(1);
        QCOMPARE(rs.Fields(QStringLiteral("Ilosc")).Value().toDouble(), 2.0);
        // ValueAt reads row 2 (P3) by position without moving the current row.
        QCOMPARE(rs.ValueAt(2, rs.FieldIndex(QStringLiteral("Nazwa"))).toString(), QStringLiteral("P3"));
        QCOMPARE(rs.AbsolutePosition(), 1); // ValueAt does not move

        // Like 'p*' matches the upper-case P names, and Ilosc > 2 leaves P3 first and P4 next.
        QVERIFY(rs.FindFirst(QStringLiteral("Nazwa Like 'p*' And Ilosc > 2")));
        QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("P3"));
        QVERIFY(rs.FindNext(QStringLiteral("Nazwa Like 'p*' And Ilosc > 2")));
        QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("P4"));
        // A table-qualified bracketed name and a double-quoted string are accepted; "p1" matches
        // P1 at position 0.
        QVERIFY(rs.FindLast(QStringLiteral("[kvkar].[Nazwa] = \"p1\"")));
        QCOMPARE(rs.AbsolutePosition(), 0);
        QVERIFY(!rs.FindNext(QStringLiteral("Nazwa = 'p1'")));
        QVERIFY(rs.NoMatch());
        QCOMPARE(rs.AbsolutePosition(), 0); // unchanged after no match
        // From the first row no earlier row exists, so even True finds nothing.
        QVERIFY(rs.FindPrevious(QStringLiteral("True")) == false);
        // An unknown field in the criteria raises instead of matching nothing.
        QVERIFY_JET_ERROR(rs.FindFirst(QStringLiteral("Brak = 1")), ErrUnknownName);

        Recordset fwd = db.OpenRecordset(QStringLiteral("SELECT Nazwa FROM kvkar"), dbOpenForwardOnly);
        int n = 0;
        for (; !fwd.Eof(); fwd.MoveNext())
            ++n;
        QCOMPARE(n, 5);
        // A forward-only recordset counts all 5 rows but cannot step back.
        QVERIFY_JET_ERROR(fwd.MovePrevious(), ErrInvalidOperation);
    }

    void dynasetEditing()
    {
        Database db = itemsDb();
        for (int i = 1; i <= 3; ++i)
            addItem(db, QStringLiteral("P%1").arg(i), i);
        // With no type given, the recordset is an editable dynaset.
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM kvkar ORDER BY Ilosc"));
        QVERIFY(rs.Updatable());
        // Second row: P2.
        rs.MoveNext();
        rs.Edit();
        rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("Zmiana");
        QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("Zmiana"));
        rs.Update();
        // After Update the edited row is both current and LastModified.
        QCOMPARE(rs.GetBookmark(), rs.LastModified());
        // 'zmiana' in lower case still matches 'Zmiana'.
        QCOMPARE(count(db, QStringLiteral("WHERE Nazwa = 'zmiana'")), 1);
        rs.Edit();
        rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("Inna");
        rs.CancelUpdate();
        // CancelUpdate drops the change, so the saved value stays.
        QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("Zmiana"));
        rs.Delete();
        // The current row is now deleted, and reading it raises until the recordset moves.
        QVERIFY_JET_ERROR(rs.Fields(0).Value(), ErrRecordDeleted);
        rs.MoveNext();
        // MoveNext from the deleted row reaches P3.
        QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("P3"));
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(count(db), 2);
        // Joins and expressions are read-only.
        Recordset join = db.OpenRecordset(QStringLiteral("SELECT Nazwa, Ilosc * 2 FROM kvkar ORDER BY 1"));
        // The recordset as a whole stays updatable; it is the computed column that refuses an
        // edit.
        QVERIFY(join.Updatable());
        join.Edit();
        QVERIFY_JET_ERROR(join.Fields(1) = 5, ErrCannotUpdateField);
        join.CancelUpdate();
        Recordset grouped = db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar"));
        // An aggregate query gives a recordset that cannot be updated at all.
        QVERIFY(!grouped.Updatable());
        QVERIFY_JET_ERROR(grouped.AddNew(), ErrReadOnly);
    }

    void transactionsNest()
    {
        Workspace ws = DBEngine::CreateWorkspace();
        const QString path = newPath();
        // The file is created and closed first so that the workspace opens it itself.
        itemsDb(path).Close();
        Database db = ws.OpenDatabase(path);
        // A commit with no transaction raises.
        QVERIFY_JET_ERROR(ws.CommitTrans(), ErrNoTransaction);
        ws.BeginTrans();
        addItem(db, QStringLiteral("A"));
        ws.BeginTrans();
        addItem(db, QStringLiteral("B"));
        QCOMPARE(ws.TransactionLevel(), 2);
        // Rollback undoes only the inner level (B); the outer level keeps A, so the count is 1.
        ws.Rollback();
        QCOMPARE(count(db), 1);
        ws.BeginTrans();
        Recordset rs = db.OpenRecordset(QStringLiteral("kvkar"));
        rs.AddNew();
        rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("C");
        rs.Update();
        ws.CommitTrans();
        // The inner commit is seen at once on the same connection; the outer commit at 1116 makes
        // C and A last.
        QCOMPARE(count(db), 2);
        ws.CommitTrans();
        QCOMPARE(ws.TransactionLevel(), 0);
        ws.BeginTrans();
        db.Execute(QStringLiteral("DELETE FROM kvkar"));
        ws.Rollback();
        // The rollback brings back both deleted rows.
        QCOMPARE(count(db), 2);
        // An open transaction is rolled back when the database closes.
        ws.BeginTrans();
        db.Execute(QStringLiteral("DELETE FROM kvkar"));
        db.Close();
        Database again = DBEngine::OpenDatabase(path);
        // A new open outside the workspace sees the 2 rows, so the delete of the open transaction
        // was not kept.
        QCOMPARE(count(again), 2);
    }

    void passwords()
    {
        // RFC 7914, section 11.
        QCOMPARE(detail::pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
                 QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                            "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
        const QString path = newPath();
        DBEngine::CreateDatabase(path, QStringLiteral("Tajne1")).Close();
        try {
            // A wrong password raises ErrWrongPassword from DAO.Workspace without putting the
            // given text in the message.
            DBEngine::OpenDatabase(path, false, false, QStringLiteral("zle-haslo"));
            QFAIL("opened with a wrong password");
        } catch (const DzError& e) {
            QCOMPARE(e.number(), ErrWrongPassword);
            QCOMPARE(e.source(), QStringLiteral("DAO.Workspace"));
            QVERIFY(!e.description().contains(QLatin1String("zle-haslo")));
        }
        // No password at all counts as a wrong one.
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(path), ErrWrongPassword);
        Database db = DBEngine::OpenDatabase(path, false, false, QStringLiteral("Tajne1"));
        QVERIFY(db.HasPassword());
        // Changing the password needs an exclusive open.
        QVERIFY_JET_ERROR(db.NewPassword(QStringLiteral("Tajne1"), QStringLiteral("Nowe")),
                          ErrPasswordNeedsExclusive);
        db.Close();
        db = DBEngine::OpenDatabase(path, true, false, QStringLiteral("Tajne1"));
        // The old password given must match.
        QVERIFY_JET_ERROR(db.NewPassword(QStringLiteral("zle"), QStringLiteral("Nowe")), ErrWrongPassword);
        db.NewPassword(QStringLiteral("Tajne1"), QStringLiteral("Nowe"));
        // The pwd property reads empty, so the password is not given back.
        QCOMPARE(db.Property(QStringLiteral("pwd")), QString());
        db.Close();
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(path, false, false, QStringLiteral("Tajne1")),
                          ErrWrongPassword);
        db = DBEngine::OpenDatabase(path, true, false, QStringLiteral("Nowe"));
        // An empty new password removes the protection, so any password opens the file afterwards.
        db.NewPassword(QStringLiteral("Nowe"), QString());
        db.Close();
        DBEngine::OpenDatabase(path, false, false, QStringLiteral("cokolwiek")).Close(); // no protection left
        // The file keeps a salted hash, not the password.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("Tajne1"));
    }

    // A record of another hash length is damaged: refused at once, before any key is derived (a 32 KB
    // hash at the highest iteration count would take hours to derive), and not taken for a wrong password.
    void damagedPasswordRecords()
    {
        // 1000 iterations keeps this check fast.
        const QString dobry = detail::hashPassword(QStringLiteral("Tajne1"), 1000);
        QVERIFY(detail::passwordRecordValid(dobry));
        detail::requirePassword(QStringLiteral("Tajne1"), dobry, QStringLiteral("DAO.Workspace"));
        QVERIFY_JET_ERROR(
            detail::requirePassword(QStringLiteral("zle"), dobry, QStringLiteral("DAO.Workspace")),
            ErrWrongPassword);

        // Salt of 16 's' bytes, base64 encoded.
        const QString sol = QString::fromLatin1(QByteArray(16, 's').toBase64());
        // Builds "pbkdf2-sha256$iterations$salt$hash" with the hash in base64.
        const auto rekord = [&](const QString& iteracje, const QByteArray& skrot) {
            return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                .arg(iteracje, sol, QString::fromLatin1(skrot.toBase64()));
        };
        // Hashes of 32768, 16 and 0 bytes; a 32-byte hash that differs only by its iteration
        // count; a salt that is not base64 ("!!"); and another scheme name.
        const QStringList uszkodzone{
            rekord(QStringLiteral("10000000"), QByteArray(32768, 'x')),
            rekord(QStringLiteral("10000000"), QByteArray(16, 'x')),
            rekord(QStringLiteral("10000000"), QByteArray()),
            rekord(QStringLiteral("20000000"), QByteArray(32, 'x')),
            rekord(QStringLiteral("1000"), QByteArray(32, 'x')).replace(sol, QStringLiteral("!!")),
            QStringLiteral("md5$1$a$b"),
        };
        for (const QString& r : uszkodzone) {
            QVERIFY2(!detail::passwordRecordValid(r), qPrintable(r.left(60)));
            // A damaged record never verifies, and requirePassword reports it as damaged rather
            // than as a wrong password.
            QVERIFY(!detail::verifyPassword(QStringLiteral("x"), r));
            QVERIFY_JET_ERROR(
                detail::requirePassword(QStringLiteral("x"), r, QStringLiteral("DAO.Workspace")),
                ErrPasswordRecordDamaged);
        }
    }

    void locksInOneProcess()
    {
        const QString path = newPath();
        itemsDb(path).Close();
        Database shared1 = DBEngine::OpenDatabase(path);
        Database shared2 = DBEngine::OpenDatabase(path);
        // Two shared opens coexist, but an exclusive open is refused while either is open.
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(path, true), ErrFileInUse);
        shared1.Close();
        shared2.Close();
        Database exclusive = DBEngine::OpenDatabase(path, true);
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(path), ErrFileInUse);
        // Under an exclusive open, even a read-only open (third argument true) is refused.
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(path, false, true), ErrFileInUse);
        exclusive.Close();
        DBEngine::OpenDatabase(path).Close();
    }

    void locksAcrossProcesses()
    {
        const QString path = newPath();
        itemsDb(path).Close();
        QProcess child;
        // The child is this same test binary, which main sends to holdDatabase.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-exclusive"), path});
        QVERIFY(child.waitForStarted());
        // The test waits for "ready" so that the child holds the file before the checks run.
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(path), ErrFileInUse);
        // Compacting needs the file too and is refused while another process holds it.
        QVERIFY_JET_ERROR(DBEngine::CompactDatabase(path, m_dir.filePath(QStringLiteral("c.mdb"))),
                          ErrFileInUse);
        // Closing the channel ends the child's read loop; it closes the file and exits with 0.
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);

        // A normal open elsewhere refuses an exclusive open here; data written there is seen here.
        QProcess shared;
        shared.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-shared"), path});
        QVERIFY(shared.waitForReadyRead(20000));
        QCOMPARE(shared.readLine().trimmed(), QByteArray("ready"));
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(path, true), ErrFileInUse);
        // A second shared open beside the child works and can write.
        Database db = DBEngine::OpenDatabase(path);
        addItem(db, QStringLiteral("Obok"));
        db.Close();
        shared.closeWriteChannel();
        QVERIFY(shared.waitForFinished(20000));
    }

    // A file held open by a live program is not taken as left open by a dead one, whoever holds it: this
    // layer in another process, or another program's SQLite connection that takes none of its locks (a
    // log with content beside the file in either journal mode). Killed, each leaves it open.
    void leftOpenOnlyWhenNoOneHolds_data()
    {
        QTest::addColumn<QStringList>("child");
        QTest::newRow("this layer") << QStringList{QStringLiteral("--hold-shared")};
        QTest::newRow("SQLite, write-ahead log")
            << QStringList{QStringLiteral("--hold-sqlite"), QStringLiteral("wal")};
        QTest::newRow("SQLite, rollback journal")
            << QStringList{QStringLiteral("--hold-sqlite"), QStringLiteral("delete")};
    }

    void leftOpenOnlyWhenNoOneHolds()
    {
        QFETCH(QStringList, child);
        const QString path = newPath();
        {
            Database db = itemsDb(path);
            addItem(db, QStringLiteral("A"));
            db.Close();
        }
        // After a clean close the file is not taken as left open.
        QVERIFY(!FileLock::leftOpen(path));
        QProcess holder;
        // child << path appends the path, for example {"--hold-sqlite", "wal", path}, which
        // matches main's four-argument form.
        holder.start(QCoreApplication::applicationFilePath(), child << path);
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
        if (child.first() == QStringLiteral("--hold-sqlite")) {
            const QString log = path + (child.at(1) == QStringLiteral("wal") ? QStringLiteral("-wal")
                                                                             : QStringLiteral("-journal"));
            // A log with content beside the file could look like a leftover, yet the live holder
            // must still count as holding the file.
            QVERIFY2(QFileInfo(log).size() > 0, qPrintable(log));
        }
        QVERIFY(!FileLock::leftOpen(path));
        // kill() sends SIGKILL on Unix, so the holder closes nothing, and the file must then count
        // as left open.
        holder.kill();
        QVERIFY(holder.waitForFinished(20000));
        QVERIFY(FileLock::leftOpen(path));
    }

    void readOnlyRefusesWrites()
    {
        const QString path = newPath();
        Database w = itemsDb(path);
        addItem(w, QStringLiteral("A"));
        w.Close();
        // The third argument true opens read-only.
        Database db = DBEngine::OpenDatabase(path, false, true);
        QVERIFY(db.ReadOnly());
        QCOMPARE(count(db), 1);
        QVERIFY_JET_ERROR(db.Execute(QStringLiteral("DELETE FROM kvkar")), ErrReadOnly);
        Recordset rs = db.OpenRecordset(QStringLiteral("kvkar"));
        QVERIFY(!rs.Updatable());
        QVERIFY_JET_ERROR(rs.AddNew(), ErrReadOnly);
        QVERIFY_JET_ERROR(db.CreateTable(itemTable()), ErrReadOnly);
        Workspace ws = DBEngine::CreateWorkspace();
        Database viaWs = ws.OpenDatabase(path, false, true);
        ws.BeginTrans();
        // Inside a transaction of a workspace the write is refused as well, and 1305 shows the row
        // is unchanged.
        QVERIFY_JET_ERROR(viaWs.Execute(QStringLiteral("UPDATE kvkar SET Nazwa = 'B'")), ErrReadOnly);
        ws.Rollback();
        QCOMPARE(count(db, QStringLiteral("WHERE Nazwa = 'A'")), 1);
    }

    void filesThatAreNotDatabases()
    {
        const QString text = m_dir.filePath(QStringLiteral("tekst.mdb"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("To nie jest baza danych, tylko tekst.\n");
        f.close();
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(text), ErrUnrecognizedFormat);
        // The same text file is also not reported as a database.
        QVERIFY(!DBEngine::IsDatabaseFile(text));
        const QString empty = m_dir.filePath(QStringLiteral("pusty.mdb"));
        QFile e(empty);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.close();
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(empty), ErrUnrecognizedFormat);
        // The zero-byte file is refused and not turned into a database.
        QCOMPARE(QFileInfo(empty).size(), 0); // left as it was
        // A damaged database: the header survives, the pages do not.
        const QString damaged = newPath();
        itemsDb(damaged).Close();
        QFile d(damaged);
        QVERIFY(d.open(QIODevice::ReadWrite));
        d.seek(100);
        // Bytes 100 to 3099 are overwritten, past the 100-byte SQLite header.
        d.write(QByteArray(3000, '\x5a'));
        d.close();
        // The damage may show at the open or only at the first read, so the error is caught across
        // both, and either number is accepted.
        try {
            Database db = DBEngine::OpenDatabase(damaged);
            db.OpenRecordset(QStringLiteral("kvkar"));
            QFAIL("a damaged file opened");
        } catch (const DzError& err) {
            QVERIFY2(err.number() == ErrCannotOpenDatabase || err.number() == ErrUnrecognizedFormat,
                     qPrintable(err.description()));
        }
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(m_dir.filePath(QStringLiteral("brak.mdb"))),
                          ErrFileNotFound);
        // Creating over an existing file, here the text one, is refused.
        QVERIFY_JET_ERROR(DBEngine::CreateDatabase(text), ErrDatabaseExists);
    }

    void closedObjects()
    {
        Database db = itemsDb();
        Recordset rs = db.OpenRecordset(QStringLiteral("kvkar"));
        // Closing the database makes its recordsets unusable as well.
        db.Close();
        QVERIFY(!rs.IsOpen());
        QVERIFY_JET_ERROR(rs.MoveNext(), ErrObjectInvalid);
        QVERIFY_JET_ERROR(db.Execute(QStringLiteral("DELETE FROM kvkar")), ErrObjectInvalid);
        // A default-built Database is Nothing, and any use of it raises.
        Database nothing;
        QVERIFY(nothing.isNothing());
        QVERIFY_JET_ERROR(nothing.TableDefs(), ErrObjectInvalid);
    }

    void largeSnapshotOpensLazily()
    {
        Database db = itemsDb();
        // 20000 rows with Ilosc 0 to 19999; & joins 'N' with x Mod 1000.
        db.Execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 19999) "
                           "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'N' & (x Mod 1000), x FROM c"));
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM kvkar"), dbOpenSnapshot);
        // The first row can be read before the whole snapshot is read.
        QCOMPARE(rs.Fields(QStringLiteral("Ilosc")).Value().toInt(), 0);
        // A second reading opens beside it, both with rows pending; the write that follows settles both.
        Recordset drugi =
            db.OpenRecordset(QStringLiteral("SELECT Ilosc FROM kvkar ORDER BY Ilosc DESC"), dbOpenSnapshot);
        // DESC order gives 19999 first.
        QCOMPARE(drugi.Fields(0).Value().toInt(), 19999);
        QCOMPARE(rs.Fields(QStringLiteral("Ilosc")).Value().toInt(), 0);
        // Another statement on the same connection while rows are pending.
        addItem(db, QStringLiteral("Nowy"));
        QCOMPARE(drugi.RecordCount(), 20000);
        QCOMPARE(rs.RecordCount(), 20000); // the snapshot does not see the later row
        rs.MoveLast();
        // The last row of the snapshot is still 19999, not the row added later.
        QCOMPARE(rs.Fields(QStringLiteral("Ilosc")).Value().toInt(), 19999);
    }

    // A snapshot opened to be paused by writes is not read whole by them: its statement stops where the
    // reading stands and reads on past those rows afterwards, the rows then as the file holds them.
    void pausedSnapshotReadsOnAfterWrites()
    {
        const QString path = newPath();
        itemsDb(path).Close();
        // Steps are counted from here until WatchStop at 1420.
        WatchStart();
        Workspace ws = DBEngine::CreateWorkspace();
        Database db = ws.OpenDatabase(path);
        db.Execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 19999) "
                           "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'N', x FROM c"));
        // Read-only, and paused when a write comes, instead of being read whole first.
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Ilosc FROM kvkar ORDER BY Ilosc"),
                                        QList<Value>{}, dbOpenSnapshot, dbReadOnly | dbPauseOnWrite);
        // Moving 9 from row 0 lands on Ilosc 9.
        rs.Move(9);
        QCOMPARE(rs.Fields(0).Value().toInt(), 9);
        const qint64 before = WatchSteps();
        // Row x has the key x + 1: the last row moves further on, row 15 goes.
        db.Execute(QStringLiteral("UPDATE kvkar SET Ilosc = 30000 WHERE indkvi = 20000"));
        db.Execute(QStringLiteral("DELETE FROM kvkar WHERE indkvi = 16"));
        // Each write stops the reading at once; 20,000 rows read would be far more steps.
        QVERIFY2(WatchSteps() - before < 2000, qPrintable(QString::number(WatchSteps() - before)));
        QCOMPARE(rs.Fields(0).Value().toInt(), 9); // the rows read stay
        QList<int> dalej;
        for (rs.MoveNext(); !rs.Eof(); rs.MoveNext())
            dalej << rs.Fields(0).Value().toInt();
        // The rows 10 to 19999 are 19990, and with row 15 deleted 19989 remain.
        QCOMPARE(dalej.size(), 19999 - 10);
        QCOMPARE(dalej.first(), 10);
        // Items 4 and 5 are 14 and 16, because 15 was deleted.
        QCOMPARE(dalej.mid(4, 2), (QList<int>{14, 16}));
        // The last row is read as the file now holds it: 30000.
        QCOMPARE(dalej.last(), 30000);
        rs.MoveFirst();
        // The rows read before the pause are still there.
        QCOMPARE(rs.Fields(0).Value().toInt(), 0);
        // Paused again in a transaction that is rolled back: the reading goes on.
        Recordset drugi = db.OpenRecordset(QStringLiteral("SELECT Ilosc FROM kvkar ORDER BY Ilosc DESC"),
                                           QList<Value>{}, dbOpenSnapshot, dbReadOnly | dbPauseOnWrite);
        QCOMPARE(drugi.Fields(0).Value().toInt(), 30000);
        ws.BeginTrans();
        // Key 19999 holds Ilosc 19998; the deletion is rolled back, so the next row read is still
        // 19998.
        db.Execute(QStringLiteral("DELETE FROM kvkar WHERE indkvi = 19999"));
        ws.Rollback();
        drugi.MoveNext();
        QCOMPARE(drugi.Fields(0).Value().toInt(), 19998);
        // 20000 rows less the deleted row 15 gives 19999.
        QCOMPARE(drugi.RecordCount(), 19999);
        WatchStop();
    }
};

int main(int argc, char** argv)
{
    // --hold-sqlite takes the journal mode and then the path, four arguments in all.
    if (argc == 4 && qstrcmp(argv[1], "--hold-sqlite") == 0) {
        QCoreApplication app(argc, argv);
        return holdWithSqlite(QString::fromLocal8Bit(argv[3]), QByteArray(argv[2]));
    }
    // The two hold modes take only the path; each child mode builds its own application object and
    // never runs the tests.
    if (argc == 3 && (qstrcmp(argv[1], "--hold-exclusive") == 0 || qstrcmp(argv[1], "--hold-shared") == 0)) {
        QCoreApplication app(argc, argv);
        return holdDatabase(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[1], "--hold-exclusive") == 0);
    }
    // With no child mode given, the test class runs.
    QCoreApplication app(argc, argv);
    tst_JetDatabase t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_JetDatabase.moc"
