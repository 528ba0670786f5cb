// The Jet dialect: texts as the program writes them, run against a real database.
#include "JetTestDb.h"
#include "jet/sql/JetErrorNumbers.h"
#include "jet/sql/JetSql.h"

#include <QDate>

using namespace jet;

// Qt Test case for the Jet SQL dialect, run against one database built in initTestCase. Every slot
// shares m_db, so changes must be undone: programQueries resets y on id 8, and
// yesNoHoldsMinusOneOrZero deletes its yn rows. Several expected counts assume exactly the eight
// seeded rows of t, so a slot that leaves rows behind breaks later ones.
class tst_JetSql : public QObject
{
    Q_OBJECT

private:
    // Holds the database file; as a member it outlives every slot, and QTemporaryDir removes the
    // directory when the test object is destroyed.
    QTemporaryDir m_dir;
    // Created in initTestCase and closed in cleanupTestCase; every slot reads and writes through
    // this one connection.
    Database m_db;

    // Opens a snapshot and renders each field of the current row through show. It never calls
    // MoveNext, so only the first row is compared and any later rows are ignored.
    QStringList firstRow(const QString& sql)
    {
        Recordset rs = m_db.OpenRecordset(sql, dbOpenSnapshot);
        QStringList out;
        // Eof straight after opening means an empty result; the "<no rows>" marker makes such a
        // result fail against any expected list, instead of yielding an empty list.
        if (rs.Eof())
            return {QStringLiteral("<no rows>")};
        for (int i = 0; i < rs.FieldCount(); ++i)
            out << show(rs.Fields(i).Value());
        return out;
    }

    // Walks every row but keeps only field 0; an empty result gives an empty list.
    QStringList column(const QString& sql)
    {
        Recordset rs = m_db.OpenRecordset(sql, dbOpenSnapshot);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << show(rs.Fields(0).Value());
        return out;
    }

private slots:
    // Builds the schema and rows the other slots rely on; each table must exist before its INSERTs
    // run.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("sql.mdb")));
        TableDef t;
        t.Name = QStringLiteral("t");
        t.Fields << FieldDef::AutoNumber(QStringLiteral("id")) << FieldDef::Text(QStringLiteral("a"), 50)
                 << FieldDef::Text(QStringLiteral("b"), 50) << FieldDef::Long(QStringLiteral("n"))
                 << FieldDef::Date(QStringLiteral("d")) << FieldDef::YesNo(QStringLiteral("y"));
        // Fields[1] is "a", since index 0 is the autonumber "id".
        t.Fields[1].AllowZeroLength = true;
        m_db.CreateTable(t);
        // Values follow the INSERT column list (a, b, n, d, y). The autonumber gives ids 1 to 8 in
        // list order, and the tests use those ids: id 1 is "Łódź", id 2 is "lis" with Null n, id 8
        // is "Środa 12". Three rows have y true and three have a date.
        const QList<QList<Value>> rows = {
            {QStringLiteral("Łódź"), Value::null(), 5, QDate(2000, 9, 6), true},
            {QStringLiteral("lis"), QStringLiteral("x"), Value::null(), Value::null(), false},
            {QStringLiteral("Ąkacja"), QStringLiteral("y"), 7, QDate(2001, 1, 2), true},
            {QStringLiteral("ala"), QStringLiteral("z"), 1, QDate(1999, 12, 31), false},
            {QStringLiteral("Łoś"), Value::null(), 2, Value::null(), true},
            {QStringLiteral("mak"), QStringLiteral("w"), 3, Value::null(), false},
            {QStringLiteral("Sowa"), Value::null(), 4, Value::null(), false},
            {QStringLiteral("Środa 12"), Value::null(), 6, Value::null(), false},
        };
        // The five ? placeholders are bound from r in order; Value::null() binds a SQL Null.
        for (const auto& r : rows)
            m_db.Execute(QStringLiteral("INSERT INTO t (a, b, n, d, y) VALUES (?, ?, ?, ?, ?)"), r);

        // The column names match the queries in programQueries; swpra.indgkv points at
        // swgkv.Indgkv by value only, since no relation is declared here.
        TableDef p;
        p.Name = QStringLiteral("swpra");
        p.Fields << FieldDef::AutoNumber(QStringLiteral("indpra"))
                 << FieldDef::Text(QStringLiteral("Nazwisko"), 50)
                 << FieldDef::Text(QStringLiteral("Imie"), 30) << FieldDef::Text(QStringLiteral("Email"), 100)
                 << FieldDef::Long(QStringLiteral("indgkv"));
        // Fields[3] is Email; without zero-length allowed, the Adamski row below with '' as Email
        // would be refused.
        p.Fields[3].AllowZeroLength = true;
        m_db.CreateTable(p);
        TableDef g;
        g.Name = QStringLiteral("swgkv");
        g.Fields << FieldDef::AutoNumber(QStringLiteral("Indgkv"))
                 << FieldDef::Text(QStringLiteral("nazwa"), 50);
        m_db.CreateTable(g);
        // swgkv gets a single row, so its Indgkv is 1, which every swpra row uses. The UNION arms
        // "FROM swgkv" therefore each yield exactly one row.
        m_db.Execute(QStringLiteral("INSERT INTO swgkv (nazwa) VALUES ('Narzędzia')"));
        // The swpra rows get indpra 1, 2 and 3 in this order: a full row, then one with Null Imie
        // and Email, then one with an empty Email.
        m_db.Execute(QStringLiteral(
            "INSERT INTO swpra (Nazwisko, Imie, Email, indgkv) VALUES ('Żak', 'Jan', 'j@x.pl', 1)"));
        m_db.Execute(QStringLiteral(
            "INSERT INTO swpra (Nazwisko, Imie, Email, indgkv) VALUES ('Nowak', Null, Null, 1)"));
        m_db.Execute(QStringLiteral(
            "INSERT INTO swpra (Nazwisko, Imie, Email, indgkv) VALUES ('Adamski', 'Ewa', '', 1)"));
    }

    // Closes the shared connection after the last slot.
    void cleanupTestCase() { m_db.Close(); }

    // Each row pairs a statement with the values show should give for its first result row;
    // expressions runs them all through firstRow.
    void expressions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        // Only registers the row; naming it keeps each case easy to find in the test log.
        auto row = [](const char* name, const QString& sql, const QStringList& expected) {
            QTest::newRow(name) << sql << expected;
        };
        // "&": Null counts as empty, Null only when every part is; below arithmetic, above comparison.
        row("amp nulls", QStringLiteral("SELECT 'a' & Null & 'b', Null & Null, Null & 5"),
            {QStringLiteral("ab"), QStringLiteral("<Null>"), QStringLiteral("5")});
        // Arithmetic binds first: 1 + 2 gives 3, and 3 & 3 gives "33". Joining binds before "=",
        // so 'ab' = 'ab' is true and IIf yields 1.
        row("amp precedence", QStringLiteral("SELECT 1 + 2 & 3, IIf('a' & 'b' = 'ab', 1, 0)"),
            {QStringLiteral("33"), QStringLiteral("1")});
        // id 1 has b Null, so the join ends at the slash: "Łódź/".
        row("amp columns", QStringLiteral("SELECT a & '/' & b FROM t WHERE id = 1"),
            {QStringLiteral("Łódź/")});
        // id 2 joins "lis" and "x", so Len returns 4.
        row("amp in function", QStringLiteral("SELECT Len(a & b) FROM t WHERE id = 2"),
            {QStringLiteral("4")});
        // Literals
        row("double quoted", QStringLiteral("SELECT \"it's\", 'say \"hi\"'"),
            {QStringLiteral("it's"), QStringLiteral("say \"hi\"")});
        // Every token that would be rewritten outside quotes (brackets, #dates#, &, True, ?, Mod)
        // must come back unchanged.
        row("literal untouched", QStringLiteral("SELECT '[x] #1/2/2000# & True * ? Mod'"),
            {QStringLiteral("[x] #1/2/2000# & True * ? Mod")});
        row("true false", QStringLiteral("SELECT True, False, Not True"),
            {QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("0")});
        // # literals read month first, so 09/06/2000 is 6 September; a time part makes show add
        // seconds.
        row("date us", QStringLiteral("SELECT #09/06/2000#, #9/6/2000 10:30#"),
            {QStringLiteral("2000-09-06"), QStringLiteral("2000-09-06 10:30:00")});
        row("date iso", QStringLiteral("SELECT #2000-09-06#"), {QStringLiteral("2000-09-06")});
        // Only 2000-09-06 falls in the range; 1999-12-31 and 2001-01-02 lie outside, and Null
        // dates never match.
        row("date compare",
            QStringLiteral("SELECT count(*) FROM t WHERE d >= #1/1/2000# And d < #12/31/2000#"),
            {QStringLiteral("1")});
        row("brackets", QStringLiteral("SELECT [a] AS [Nazwa pola] FROM [t] WHERE [t].[id] = 1"),
            {QStringLiteral("Łódź")});
        // 7 Mod 3 leaves 1.
        row("mod", QStringLiteral("SELECT 7 Mod 3"), {QStringLiteral("1")});
        row("distinctrow", QStringLiteral("SELECT DISTINCTROW a FROM t WHERE id = 3"),
            {QStringLiteral("Ąkacja")});
        // The largest n is 7 ("Ąkacja"); the expected value shows that the Null n of id 2 does not
        // sort ahead of it in DESC order.
        row("top", QStringLiteral("SELECT TOP 1 a FROM t ORDER BY n DESC"), {QStringLiteral("Ąkacja")});
        // Three seeded rows have y true.
        row("yes no", QStringLiteral("SELECT count(*) FROM t WHERE y = True"), {QStringLiteral("3")});
        // Only id 1 has both a Null b and a date.
        row("is null", QStringLiteral("SELECT count(*) FROM t WHERE b Is Null And d Is Not Null"),
            {QStringLiteral("1")});
        // Functions
        row("text functions",
            QStringLiteral("SELECT Len('Łódź'), Left('abcdef', 2), Right('abcdef', 2), Mid('abcdef', 2, 3), "
                           "Mid('abcdef', 3), InStr('abcabc', 'C'), InStr(3, 'abcabc', 'b')"),
            {QStringLiteral("4"), QStringLiteral("ab"), QStringLiteral("ef"), QStringLiteral("bcd"),
             QStringLiteral("cdef"), QStringLiteral("3"), QStringLiteral("5")});
        // UCase and LCase must also change the case of the Polish letters.
        row("trim case",
            QStringLiteral(
                "SELECT Trim('  x  '), LTrim('  x '), RTrim(' x  '), UCase('łódź'), LCase('ŁÓDŹ')"),
            {QStringLiteral("x"), QStringLiteral("x "), QStringLiteral(" x"), QStringLiteral("ŁÓDŹ"),
             QStringLiteral("łódź")});
        // Val reads the leading number and skips spaces, so ' 1 2 3' gives 123 and 'x' gives 0.
        // Str puts a space before non-negative numbers. CStr writes a decimal comma and CDbl reads
        // one. CLng rounds halves to even, so 2.5 gives 2 and 3.5 gives 4.
        row("conversions",
            QStringLiteral(
                "SELECT Val('12.5abc'), Val(' 1 2 3'), Val('x'), Str(5), Str(-5), CStr(1.5), CLng(2.5), "
                "CLng(3.5), CInt('7'), CDbl('1,5')"),
            {QStringLiteral("12.5"), QStringLiteral("123"), QStringLiteral("0"), QStringLiteral(" 5"),
             QStringLiteral("-5"), QStringLiteral("1,5"), QStringLiteral("2"), QStringLiteral("4"),
             QStringLiteral("7"), QStringLiteral("1.5")});
        // Chr and Asc use one single-byte code table, so Chr(165) and Asc('Ą') agree and Chr(129)
        // survives the round trip; Chr(9) is a tab.
        row("chr asc",
            QStringLiteral("SELECT Chr(65), Chr(165), Asc('Ą'), 'a' & Chr(9) & 'b', Asc(Chr(129)), Asc('€')"),
            {QStringLiteral("A"), QStringLiteral("Ą"), QStringLiteral("165"), QStringLiteral("a\tb"),
             QStringLiteral("129"), QStringLiteral("128")});
        // Nz returns its second argument only when the first is Null; IsNull returns a truth
        // value, -1 or 0.
        row("nz isnull", QStringLiteral("SELECT Nz(Null, 'z'), Nz('q', 'z'), IsNull(Null), IsNull(1)"),
            {QStringLiteral("z"), QStringLiteral("q"), QStringLiteral("-1"), QStringLiteral("0")});
        // For id 1, b is Null so the first IIf gives 0, and n is 5.
        row("iif isnull val",
            QStringLiteral("SELECT iif(isnull(b),0,val(b)), iif(isnull(n),0,n) FROM t WHERE id = 1"),
            {QStringLiteral("0"), QStringLiteral("5")});
        // DateValue reads 'dd.mm.yyyy' day first, unlike # literals. In Format, "mm" is the month
        // and "nn" the minutes.
        row("dates",
            QStringLiteral(
                "SELECT Year(d), Month(d), Day(d), DateValue('06.09.2000'), Format(d, 'dd.mm.yyyy'), "
                "Format(d, 'yyyy-mm-dd'), Format(#2000-09-06 14:05:00#, 'hh:nn') FROM t WHERE id = 1"),
            {QStringLiteral("2000"), QStringLiteral("9"), QStringLiteral("6"), QStringLiteral("2000-09-06"),
             QStringLiteral("06.09.2000"), QStringLiteral("2000-09-06"), QStringLiteral("14:05")});
        // Only 2001-01-02 is later than 2000-09-06.
        row("date filters", QStringLiteral("SELECT count(*) FROM t WHERE d > DateValue('06.09.2000')"),
            {QStringLiteral("1")});
        // Today's date is written day first so DateValue parses it; both comparisons must give -1.
        row("today",
            QStringLiteral("SELECT Date() = DateValue('%1'), Year(Now()) >= 2024")
                .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
            {QStringLiteral("-1"), QStringLiteral("-1")});
        // Grouping uses a no-break space and the decimals a comma; '0%' multiplies by 100, so 0.5
        // gives 50%, and '000' pads 3 to three digits.
        row("format numbers",
            QStringLiteral("SELECT Format(1234.5, '#,##0.00'), Format(0.5, '0%'), Format(3, '000')"),
            {QStringLiteral("1\u00a0234,50"), QStringLiteral("50%"), QStringLiteral("003")});
        // Polish text rules
        row("equal ignores case", QStringLiteral("SELECT id FROM t WHERE a = 'ŁÓDŹ'"), {QStringLiteral("1")});
        // Case is ignored, so 'ł*' matches "Łódź" and "Łoś".
        row("like star", QStringLiteral("SELECT count(*) FROM t WHERE a Like 'ł*'"), {QStringLiteral("2")});
        // A double-quoted pattern is also a string; ? matches the single "Ł".
        row("like question", QStringLiteral("SELECT count(*) FROM t WHERE a Like \"?ÓDŹ\""),
            {QStringLiteral("1")});
        // The set matches either letter in any case: "Ąkacja" and "Środa 12".
        row("like set", QStringLiteral("SELECT count(*) FROM t WHERE a Like '[ąś]*'"), {QStringLiteral("2")});
        // Eight rows, two starting with Ł, leaves 6.
        row("like not set", QStringLiteral("SELECT count(*) FROM t WHERE a Like '[!ł]*'"),
            {QStringLiteral("6")});
        // Each # matches one digit, so only a name ending in two digits matches.
        row("like digit", QStringLiteral("SELECT a FROM t WHERE a Like '*##'"), {QStringLiteral("Środa 12")});
        // % is an ordinary character in this Like, so 'l%' matches nothing.
        row("like percent literal", QStringLiteral("SELECT count(*) FROM t WHERE a Like 'l%'"),
            {QStringLiteral("0")});
        // Only "Łódź", "lis" and "Łoś" contain no a in any case; "Ąkacja" still contains a plain
        // a.
        row("not like", QStringLiteral("SELECT count(*) FROM t WHERE a NOT LIKE '*a*'"),
            {QStringLiteral("3")});
        // Truth values are -1 and 0 wherever a test is used as a value.
        row("truth values",
            QStringLiteral(
                "SELECT 1 = 1, 1 = 2, Not 0, Not -1, 1 < 2 And 2 < 3, 1 > 2 Or 0 = 1, 'abc' Like 'A*', "
                "Null Is Null, 1 Is Not Null, 3 In (1, 3), 2 Not In (1, 3), 2 Between 1 And 3"),
            {QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("0"),
             QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("-1"),
             QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("-1")});
        // (1 = 1) is -1 in arithmetic, Abs turns true into 1, and summing three true tests gives
        // -3.
        row("truth in arithmetic", QStringLiteral("SELECT (1 = 1) + 0, Abs(2 > 1), Sum(y = True) FROM t"),
            {QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("-3")});
        // A test compared with True works because both are -1.
        row("test compared with True", QStringLiteral("SELECT Nazwisko FROM swpra WHERE (indpra = 1) = True"),
            {QStringLiteral("Żak")});
        // Rows where the truth of n > 4 equals y: ids 1, 3, 4, 6 and 7 give 5. In id 2, n is Null,
        // so the test is Null and the row is not counted.
        row("truth stored", QStringLiteral("SELECT count(*) FROM t WHERE (n > 4) = y"),
            {QStringLiteral("5")});
        // Text comparison ignores case everywhere, with the Polish letters.
        row("literals ignore case",
            QStringLiteral("SELECT IIf('ab' = 'AB', 1, 0), 'Łódź' = 'ŁÓDŹ', 'a' < 'B', 'ą' = 'a', 'ą' > 'Z'"),
            {QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("0"),
             QStringLiteral("0")});
        // Nowak's Null Imie joins to '', which is not 'JAN', so only Żak matches.
        row("joined text ignores case", QStringLiteral("SELECT Nazwisko FROM swpra WHERE Imie & '' = 'JAN'"),
            {QStringLiteral("Żak")});
        // UCase gives "ŁÓDŹ", which still equals 'łódź' because the comparison ignores case.
        row("function ignores case", QStringLiteral("SELECT count(*) FROM t WHERE UCase(a) = 'łódź'"),
            {QStringLiteral("1")});
        // In matches "Łódź" and "lis" (2) and Between matches "mak" (1), giving 3.
        row("in and between ignore case",
            QStringLiteral(
                "SELECT count(*) FROM t WHERE a & '' In ('ŁÓDŹ', 'LIS') Or Trim(a) Between 'MAK' And "
                "'MAKI'"),
            {QStringLiteral("3")});
        // Amounts: the value exact to the fourth decimal (half up), sums of amounts exact; Null as sum() has
        // it.
        row("amount values",
            QStringLiteral(
                "SELECT CurMul(2.5, 898.39), CurMul(2.5, 306.13), CurMul(0.5, 0.0001), CurMul(Null, 1)"),
            {QStringLiteral("2245.975"), QStringLiteral("765.325"), QStringLiteral("0.0001"),
             QStringLiteral("<Null>")});
        // For n = 1 and 2: 24718.295 + 49436.59 = 74154.885, kept exact. CurSum of only Nulls is
        // Null.
        row("amount sums",
            QStringLiteral(
                "SELECT CurSum(CurMul(n, 24718.295)), CurSum(Null), Count(*) FROM t WHERE n In (1, 2)"),
            {QStringLiteral("74154.885"), QStringLiteral("<Null>"), QStringLiteral("2")});
        // Result names
        row("expression names", QStringLiteral("SELECT -1, '[Kosz]' FROM t WHERE id = 1"),
            {QStringLiteral("-1"), QStringLiteral("[Kosz]")});
    }

    // Data-driven: runs once for each row of expressions_data.
    void expressions()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        QCOMPARE(firstRow(sql), expected);
    }

    // The expected order is the Polish alphabet with case ignored: A, Ą, …, L, Ł, …, S, Ś, and o
    // before ó within "Łoś"/"Łódź".
    void polishOrder()
    {
        QCOMPARE(column(QStringLiteral("SELECT a FROM t ORDER BY a")),
                 (QStringList{QStringLiteral("ala"), QStringLiteral("Ąkacja"), QStringLiteral("lis"),
                              QStringLiteral("Łoś"), QStringLiteral("Łódź"), QStringLiteral("mak"),
                              QStringLiteral("Sowa"), QStringLiteral("Środa 12")}));
        // An expression column sorts in the same order ("ORDER BY 2" on a join of texts).
        QCOMPARE(column(QStringLiteral("SELECT a & '' AS x, a FROM t ORDER BY 1 DESC")).first(),
                 QStringLiteral("Środa 12"));
        // Both conditions select the same row, id 1, which must appear once.
        QCOMPARE(column(QStringLiteral("SELECT DISTINCT a FROM t WHERE a = 'łódź' OR a = 'ŁÓDŹ'")).size(), 1);
        // ComparePolish returns zero for case-only differences and a negative value when the first
        // text sorts earlier.
        QVERIFY(ComparePolish(QStringLiteral("łódź"), QStringLiteral("ŁÓDŹ")) == 0);
        QVERIFY(ComparePolish(QStringLiteral("Ą"), QStringLiteral("B")) < 0);
        QVERIFY(ComparePolish(QStringLiteral("A"), QStringLiteral("Ą")) < 0);
        // Ł is a separate letter after L, so "Lz" sorts before "Ła" even though z is the last
        // letter.
        QVERIFY(ComparePolish(QStringLiteral("Lz"), QStringLiteral("Ła")) < 0);
        QVERIFY(ComparePolish(QStringLiteral("Sz"), QStringLiteral("Śa")) < 0);
    }

    // The queries here are taken unchanged from the texts the program sends.
    void programQueries()
    {
        // Texts as the program writes them.
        QCOMPARE(column(QStringLiteral(
                     "SELECT -1, '[Kosz]' FROM swgkv UNION SELECT 0, '[Magazyn]' FROM swgkv UNION "
                     "SELECT indpra, nazwisko & ' ' & imie FROM swpra ORDER BY 2")),
                 (QStringList{QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("3"),
                              QStringLiteral("2"), QStringLiteral("1")}));
        // Nowak's Null Email has no positive length and Adamski's is empty, so only Żak is
        // returned.
        QCOMPARE(
            firstRow(QStringLiteral("SELECT Email, Nazwisko & ' ' & imie & ' [' & email & ']' FROM swpra "
                                    "WHERE len(Email) > 0 ORDER BY nazwisko, imie")),
            (QStringList{QStringLiteral("j@x.pl"), QStringLiteral("Żak Jan [j@x.pl]")}));
        // Row indpra 2 is Nowak, whose Imie is Null.
        Recordset rs = m_db.OpenRecordset(
            QStringLiteral(
                "SELECT swpra.indpra, swgkv.nazwa, swpra.Nazwisko & ' ' & swpra.Imie As [NazwiskoImie] "
                "FROM swpra INNER JOIN swgkv ON swpra.indgkv = swgkv.Indgkv WHERE swpra.indpra = 2"),
            dbOpenSnapshot);
        // & treats the Null Imie as empty, which leaves a trailing space.
        QCOMPARE(show(rs.Fields(QStringLiteral("NazwiskoImie")).Value()), QStringLiteral("Nowak "));
        QCOMPARE(show(rs.Fields(QStringLiteral("nazwa")).Value()), QStringLiteral("Narzędzia"));
        // id 2 has a Null n, so no swpra row joins and every swpra column comes back Null.
        Recordset left = m_db.OpenRecordset(
            QStringLiteral("SELECT t.*, swpra.* FROM t LEFT JOIN swpra ON t.n = swpra.indpra WHERE t.id = 2"),
            dbOpenSnapshot);
        QVERIFY(left.Fields(QStringLiteral("Nazwisko")).Value().isNull());
        // RecordsAffected reports the rows changed by the last Execute; the second UPDATE restores
        // id 8 so later counts stay the same.
        m_db.Execute(QStringLiteral("UPDATE t SET y = True WHERE id = 8"));
        QCOMPARE(m_db.RecordsAffected(), 1);
        m_db.Execute(QStringLiteral("UPDATE t SET y = False WHERE id = 8"));
    }

    // Column names unique in the result keep their bare name. A clash ignores case (indgkv vs
    // Indgkv), and both clashing columns then get the table prefix. Lookup by name also ignores
    // case. Unnamed expressions are numbered from Expr1000 in column order, while an AS alias
    // keeps its own name.
    void sameNamesTakeTheTable()
    {
        Recordset rs = m_db.OpenRecordset(
            QStringLiteral("SELECT t.a, swgkv.nazwa, t.n, swpra.indgkv, swgkv.Indgkv FROM t, swgkv, swpra "
                           "WHERE t.id = 1 AND swpra.indpra = 1"),
            dbOpenSnapshot);
        QCOMPARE(rs.FieldNames(),
                 (QStringList{QStringLiteral("a"), QStringLiteral("nazwa"), QStringLiteral("n"),
                              QStringLiteral("swpra.indgkv"), QStringLiteral("swgkv.Indgkv")}));
        QCOMPARE(rs.Fields(QStringLiteral("SWPRA.INDGKV")).Value().toInt(), 1);
        Recordset expr = m_db.OpenRecordset(QStringLiteral("SELECT -1, '[Kosz]', a & b, a & b AS ab FROM t"),
                                            dbOpenSnapshot);
        QCOMPARE(expr.FieldNames(), (QStringList{QStringLiteral("Expr1000"), QStringLiteral("Expr1001"),
                                                 QStringLiteral("Expr1002"), QStringLiteral("ab")}));
    }

    // Tests TranslateSql's output as text; on failure QVERIFY2 prints the translated statement.
    void columnTestsStayPlain()
    {
        // A test on a column keeps the column's own order and the plain form, so indexes still serve.
        const QString out = TranslateSql(
            QStringLiteral("SELECT a FROM t WHERE n = 5 AND a = 'x' AND t.id IN (1, 2) AND b Is Null"));
        QVERIFY2(!out.contains(QLatin1String("COLLATE")) && !out.contains(QLatin1String("-(")),
                 qPrintable(out));
    }

    // Any nonzero value written to a YesNo field reads back as -1, and Null or 0 as 0. This holds
    // for INSERT, UPDATE, Edit and AddNew alike.
    void yesNoHoldsMinusOneOrZero()
    {
        m_db.Execute(QStringLiteral("INSERT INTO t (a, y) VALUES ('yn1', 1)"));
        m_db.Execute(QStringLiteral("INSERT INTO t (a, y) VALUES ('yn2', 7)"));
        m_db.Execute(QStringLiteral("INSERT INTO t (a, y) VALUES ('yn3', Null)"));
        // yn3 was inserted as Null but adds to 0, so Null was stored as 0.
        QCOMPARE(column(QStringLiteral("SELECT y + 0 FROM t WHERE a Like 'yn*' ORDER BY a")),
                 (QStringList{QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("0")}));
        // Not flips each stored value, so the next read must be the reverse of the first.
        m_db.Execute(QStringLiteral("UPDATE t SET y = Not y WHERE a Like 'yn*'"));
        QCOMPARE(column(QStringLiteral("SELECT y + 0 FROM t WHERE a Like 'yn*' ORDER BY a")),
                 (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("-1")}));
        // UPDATE, Edit and AddNew each write a value other than 0 or -1, to check every write
        // path.
        m_db.Execute(QStringLiteral("UPDATE t SET y = 2 WHERE a = 'yn1'"));
        {
            // Opened without a type; Edit and AddNew are used here. The braces end rs before the
            // counts run.
            Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT a, y FROM t WHERE a = 'yn2'"));
            rs.Edit();
            rs.Fields(1) = 5;
            rs.Update();
            rs.AddNew();
            rs.Fields(0) = QStringLiteral("yn4");
            rs.Fields(1) = 3;
            rs.Update();
        }
        // No row may hold a value other than 0 or -1, or a Null.
        QCOMPARE(firstRow(QStringLiteral("SELECT count(*) FROM t WHERE y Not In (0, -1) Or y Is Null")),
                 QStringList{QStringLiteral("0")});
        // yn1, yn2 and yn4 got nonzero values and yn3 became -1 through Not, so all four are true.
        QCOMPARE(firstRow(QStringLiteral("SELECT count(*) FROM t WHERE a Like 'yn*' And y = True")),
                 QStringList{QStringLiteral("4")});
        // Removes the rows added here, so other slots still see only the seeded rows.
        m_db.Execute(QStringLiteral("DELETE FROM t WHERE a Like 'yn*'"));
    }

    // Typed reads by ordinal: a Null text reads as a null QString, a date as ISO text, and a true
    // YesNo as -1.
    void typedReads()
    {
        Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT id, a, b, n, d, y FROM t WHERE id = 1"));
        QCOMPARE(rs.GetInt64(0), 1);
        QCOMPARE(rs.GetText(1), QStringLiteral("Łódź"));
        QCOMPARE(QString::fromUtf8(rs.GetUtf8(1)), QStringLiteral("Łódź"));
        QVERIFY(rs.IsNull(2) && !rs.IsNull(1));
        QCOMPARE(rs.GetText(2), QString());
        QCOMPARE(rs.GetDouble(3), 5.0);
        QCOMPARE(rs.GetText(4), QStringLiteral("2000-09-06"));
        QCOMPARE(rs.GetInt64(5), -1);
        // While editing, the edited value is read.
        rs.Edit();
        // Until Update or CancelUpdate, the typed getters return the edit buffer.
        rs.Fields(3) = 9;
        rs.Fields(1) = QStringLiteral("Łódka");
        QCOMPARE(rs.GetInt64(3), 9);
        QCOMPARE(QString::fromUtf8(rs.GetUtf8(1)), QStringLiteral("Łódka"));
        // Discards the edit; the stored n is still 5.
        rs.CancelUpdate();
        QCOMPARE(rs.GetInt64(3), 5);
        // Ordinal 9 is past the six columns.
        QVERIFY_JET_ERROR(rs.GetInt64(9), ErrItemNotFound);
        // The query has one row, so this reaches Eof and no current record remains to read.
        rs.MoveNext();
        QVERIFY_JET_ERROR(rs.GetText(1), ErrNoCurrentRecord);
    }

    // Checks how each DDL type maps to a field: COUNTER to AutoIncrement, NOT NULL to Required,
    // SHORT to dbInteger, YESNO to dbBoolean. The primary key and the UNIQUE constraint give two
    // indexes.
    void dataDefinition()
    {
        m_db.Execute(QStringLiteral(
            "CREATE TABLE ddl (id COUNTER CONSTRAINT pk PRIMARY KEY, nazwa TEXT(5) NOT NULL, opis MEMO, "
            "ile SHORT, cena CURRENCY, kiedy DATETIME, aktywny YESNO, CONSTRAINT uq UNIQUE (nazwa))"));
        const TableDef t = m_db.TableDefs()[QStringLiteral("ddl")];
        QVERIFY(t.findField(QStringLiteral("id"))->AutoIncrement);
        QCOMPARE(t.findField(QStringLiteral("nazwa"))->Type, dbText);
        QCOMPARE(t.findField(QStringLiteral("nazwa"))->Size, 5);
        QVERIFY(t.findField(QStringLiteral("nazwa"))->Required);
        QCOMPARE(t.findField(QStringLiteral("opis"))->Type, dbMemo);
        QCOMPARE(t.findField(QStringLiteral("ile"))->Type, dbInteger);
        QCOMPARE(t.findField(QStringLiteral("cena"))->Type, dbCurrency);
        QCOMPARE(t.findField(QStringLiteral("aktywny"))->Type, dbBoolean);
        QCOMPARE(t.Indexes.size(), 2);

        // The unique index ignores case, so 'ŁÓDŹ' clashes with 'Łódź'. Six characters overflow
        // TEXT(5), and leaving out nazwa breaks NOT NULL.
        m_db.Execute(QStringLiteral("INSERT INTO ddl (nazwa, aktywny) VALUES ('Łódź', 1)"));
        QVERIFY_JET_ERROR(m_db.Execute(QStringLiteral("INSERT INTO ddl (nazwa) VALUES ('ŁÓDŹ')")),
                          ErrDuplicateKey);
        QVERIFY_JET_ERROR(m_db.Execute(QStringLiteral("INSERT INTO ddl (nazwa) VALUES ('abcdef')")),
                          ErrFieldTooSmall);
        QVERIFY_JET_ERROR(m_db.Execute(QStringLiteral("INSERT INTO ddl (opis) VALUES ('x')")),
                          ErrRequiredNull);
        // show renders the stored YesNo as "True", unlike the -1 that a test used as a value
        // gives.
        QCOMPARE(firstRow(QStringLiteral("SELECT id, aktywny FROM ddl WHERE nazwa = 'łódź'")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("True")}));

        m_db.Execute(QStringLiteral("ALTER TABLE ddl ADD COLUMN uwagi TEXT(20)"));
        m_db.Execute(QStringLiteral("CREATE INDEX ByUwagi ON ddl (uwagi DESC)"));
        QVERIFY(m_db.TableDefs()[QStringLiteral("ddl")].findField(QStringLiteral("uwagi")));
        // A column used by an index cannot be dropped until the index is gone.
        QVERIFY_JET_ERROR(m_db.Execute(QStringLiteral("ALTER TABLE ddl DROP COLUMN uwagi")), ErrFieldInIndex);
        m_db.Execute(QStringLiteral("DROP INDEX ByUwagi ON ddl"));
        m_db.Execute(QStringLiteral("ALTER TABLE ddl DROP COLUMN uwagi"));
        QVERIFY(!m_db.TableDefs()[QStringLiteral("ddl")].findField(QStringLiteral("uwagi")));
        // Dropping a column keeps the remaining data.
        QCOMPARE(firstRow(QStringLiteral("SELECT nazwa FROM ddl")), QStringList{QStringLiteral("Łódź")});
        m_db.Execute(QStringLiteral("DROP TABLE ddl"));
        QVERIFY(!m_db.TableDefs().Contains(QStringLiteral("ddl")));
    }

    // Each refused statement must raise its error number and leave no table "r" behind.
    void dataDefinitionRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<long>("number");
        QTest::newRow("relation") << QStringLiteral(
                                         "CREATE TABLE r (id LONG, p LONG REFERENCES swpra (indpra))")
                                  << ErrNotSupported;
        QTest::newRow("decimal") << QStringLiteral("CREATE TABLE r (id DECIMAL)") << ErrNotSupported;
        QTest::newRow("seed") << QStringLiteral("CREATE TABLE r (id COUNTER(100, 5))") << ErrNotSupported;
        QTest::newRow("view") << QStringLiteral("CREATE VIEW v AS SELECT * FROM t") << ErrNotSupported;
        QTest::newRow("text too long") << QStringLiteral("CREATE TABLE r (a TEXT(300))") << ErrFieldSyntax;
        QTest::newRow("no fields") << QStringLiteral("CREATE TABLE r") << ErrCreateTableSyntax;
        QTest::newRow("drop") << QStringLiteral("DROP TABLE") << ErrDropSyntax;
        // "t" already exists from initTestCase.
        QTest::newRow("exists") << QStringLiteral("CREATE TABLE t (a TEXT)") << ErrTableExists;
    }

    // Also checks that a refused CREATE leaves no partly made table.
    void dataDefinitionRefused()
    {
        QFETCH(QString, sql);
        QFETCH(long, number);
        QVERIFY_JET_ERROR(m_db.Execute(sql), number);
        QVERIFY(!m_db.TableDefs().Contains(QStringLiteral("r")));
    }

    // Each statement must fail in OpenRecordset with the given number.
    void translatorErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<long>("number");
        QTest::newRow("open quote") << QStringLiteral("SELECT 'abc FROM t") << ErrQuerySyntax;
        QTest::newRow("open bracket") << QStringLiteral("SELECT [a FROM t") << ErrQuerySyntax;
        QTest::newRow("parenthesis") << QStringLiteral("SELECT (1 FROM t") << ErrQuerySyntax;
        QTest::newRow("bad date") << QStringLiteral("SELECT #13/45/2000#") << ErrQuerySyntax;
        // Text after the first statement is refused, so the DELETE never runs.
        QTest::newRow("second statement")
            << QStringLiteral("SELECT 1; DELETE FROM t") << ErrCharactersAfterEnd;
        QTest::newRow("unknown table") << QStringLiteral("SELECT * FROM nic") << ErrTableNotFound;
        // An unknown name is reported as a missing parameter, not as an unknown field.
        QTest::newRow("unknown column") << QStringLiteral("SELECT nic FROM t") << ErrTooFewParameters;
        QTest::newRow("unknown function") << QStringLiteral("SELECT Nic(1) FROM t") << ErrUndefinedFunction;
        QTest::newRow("syntax") << QStringLiteral("SELECT FROM WHERE") << ErrQuerySyntax;
    }

    void translatorErrors()
    {
        QFETCH(QString, sql);
        QFETCH(long, number);
        QVERIFY_JET_ERROR(m_db.OpenRecordset(sql, dbOpenSnapshot), number);
    }

    // Checks the translated text directly; the literal must appear byte for byte.
    void translationKeepsLiterals()
    {
        // The translator never touches text inside string literals.
        const QString out =
            TranslateSql(QStringLiteral("SELECT a FROM t WHERE a = 'x & y #1/1/2000# [n] True'"));
        QVERIFY(out.contains(QLatin1String("'x & y #1/1/2000# [n] True'")));
    }

    // Calls LikeMatch without SQL; case is ignored, but an accented letter is not the same letter
    // as its plain form.
    void likeMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        QTest::newRow("star") << QStringLiteral("Kowalski") << QStringLiteral("*kow*") << true;
        QTest::newRow("polish case") << QStringLiteral("ŻÓŁW") << QStringLiteral("żół?") << true;
        QTest::newRow("range") << QStringLiteral("b1") << QStringLiteral("[a-c]#") << true;
        // In Polish order ą lies between a and b, so it falls inside [a-b].
        QTest::newRow("range polish") << QStringLiteral("ą") << QStringLiteral("[a-b]") << true;
        QTest::newRow("negated") << QStringLiteral("x") << QStringLiteral("[!xyz]") << false;
        QTest::newRow("literal star") << QStringLiteral("a*b") << QStringLiteral("a[*]b") << true;
        QTest::newRow("no match") << QStringLiteral("abc") << QStringLiteral("ab") << false;
        // Stars may match nothing, so trailing ones still match the end of the text.
        QTest::newRow("trailing stars") << QStringLiteral("ab") << QStringLiteral("ab**") << true;
        QTest::newRow("accent differs") << QStringLiteral("ala") << QStringLiteral("ąla") << false;
    }

    // Data-driven over likeMatch_data.
    void likeMatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        QCOMPARE(LikeMatch(text, pattern), match);
    }
};

// Runs without a GUI application; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_JetSql)
#include "tst_JetSql.moc"
