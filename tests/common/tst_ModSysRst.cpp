/*
 * Tests the record helpers that run over a Jet database: RstCheck, RstToText, EmptyToNull and
 * RstNeighbourValue. initTestCase builds a single database with table swpra, its fields carrying
 * different Required and zero-length rules, and three rows that every test shares. Each test must
 * therefore leave those rows as they are, which is why edits end in CancelUpdate. Message boxes go
 * to a FakeDesktop for inspection, errors reported through ErrorShow are collected in m_errors,
 * and init clears that list.
 */
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "ModSysRst.h"
#include "jet/dao/DBEngine.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Takes the FieldDef by value, sets its Required, zero-length and validation-text rules, and
// returns it, so the table can be declared inline.
jet::FieldDef field(jet::FieldDef f, bool required, bool allowZeroLength, const QString& validationText = {})
{
    f.Required = required;
    f.AllowZeroLength = allowZeroLength;
    f.ValidationText = validationText;
    return f;
}

} // namespace

class TestModSysRst : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void rstCheck_data();
    void rstCheck();
    void rstCheckUnknownTableIsAnError();
    void rstToText();
    void emptyToNull();
    void neighbourValue_data();
    void neighbourValue();

private:
    // Lives as long as the test object and holds rst.mdb.
    QTemporaryDir m_dir;
    jet::Database m_db;
    QStringList m_errors;
};

// The Polish default locale fixes how RstToText formats numbers and dates. The third row gives no
// Aktywny, Dataur or Obuwie, so those fields are Null there.
void TestModSysRst::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_errors << proc; });
    m_db = jet::DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("rst.mdb")));
    jet::TableDef t;
    t.Name = QStringLiteral("swpra");
    jet::FieldDef key = jet::FieldDef::AutoNumber(QStringLiteral("indpra"));
    key.Required = true;
    t.Fields = {key,
                field(jet::FieldDef::Text(QStringLiteral("Nazwisko"), 30), true, false),
                field(jet::FieldDef::Text(QStringLiteral("Imie"), 20), true, true),
                field(jet::FieldDef::Text(QStringLiteral("Numpok"), 10), false, false),
                field(jet::FieldDef::Long(QStringLiteral("Wzrost")), true, false,
                      QStringLiteral("Wzrost pracownika")),
                jet::FieldDef::YesNo(QStringLiteral("Aktywny")),
                jet::FieldDef::Date(QStringLiteral("Dataur")),
                jet::FieldDef::Double(QStringLiteral("Obuwie"))};
    m_db.CreateTable(t);
    m_db.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie, Wzrost, Aktywny, Dataur, Obuwie) "
                                "VALUES ('Kowalski', 'Jan', 180, True, #2024-03-09#, 44.5)"));
    m_db.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie, Wzrost, Aktywny, Dataur, Obuwie) "
                                "VALUES ('Nowak', 'Anna', 165, False, #2024-03-09 14:05:00#, 1234567)"));
    m_db.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie, Wzrost) VALUES ('Zając', 'Ewa', 170)"));
}

void TestModSysRst::cleanupTestCase()
{
    m_db.Close();
    // Clears the handler so the lambda capturing this is not called after the test object is gone.
    ErrorShowSetHandler({});
}

void TestModSysRst::init()
{
    m_errors.clear();
}

// Field names in messages appear in upper case, or the validation text in upper case when one is
// set. Zero in Wzrost passes, but empty text fails even in the optional Numpok. With two fields
// missing, Nazwisko, declared first, is the one reported.
void TestModSysRst::rstCheck_data()
{
    QTest::addColumn<QVariant>("nazwisko");
    QTest::addColumn<QVariant>("imie");
    QTest::addColumn<QVariant>("numpok");
    QTest::addColumn<QVariant>("wzrost");
    QTest::addColumn<QString>("message"); // empty: the record passes

    const QVariant null = QVariant::fromValue(nullptr);
    const QString required = QStringLiteral("Wymagane jest wprowadzenie danych do pola [%1]. "
                                            "Wprowadź dane i spróbuj ponownie.");
    const QString empty = QStringLiteral("Pole [%1] nie może być puste. Wprowadź dane i spróbuj ponownie.");
    QTest::newRow("complete") << QVariant("Kowalski") << QVariant("Jan") << QVariant("12") << QVariant(180)
                              << QString();
    QTest::newRow("required zero-length allowed")
        << QVariant("Kowalski") << QVariant("") << null << QVariant(0) << QString();
    QTest::newRow("required missing")
        << null << QVariant("Jan") << null << QVariant(180) << required.arg("NAZWISKO");
    QTest::newRow("required empty text")
        << QVariant("") << QVariant("Jan") << null << QVariant(180) << empty.arg("NAZWISKO");
    QTest::newRow("not required empty text")
        << QVariant("Kowalski") << QVariant("Jan") << QVariant("") << QVariant(180) << empty.arg("NUMPOK");
    QTest::newRow("validation text names the field")
        << QVariant("Kowalski") << QVariant("Jan") << null << null << required.arg("WZROST PRACOWNIKA");
    QTest::newRow("first missing in field order")
        << null << QVariant("Jan") << null << null << required.arg("NAZWISKO");
}

// Runs the checks on a new record and then on the edited first row. The table name is passed in
// upper and then lower case, so it matches ignoring case. CancelUpdate keeps the shared rows
// unchanged.
void TestModSysRst::rstCheck()
{
    QFETCH(QVariant, nazwisko);
    QFETCH(QVariant, imie);
    QFETCH(QVariant, numpok);
    QFETCH(QVariant, wzrost);
    QFETCH(QString, message);
    FakeDesktop desktop;
    jet::Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM swpra"), jet::dbOpenDynaset);
    rs.AddNew(); // the AutoNumber key is the database's business
    rs.Fields(QStringLiteral("Nazwisko")).SetValue(jet::Value::fromVariant(nazwisko));
    rs.Fields(QStringLiteral("Imie")).SetValue(jet::Value::fromVariant(imie));
    rs.Fields(QStringLiteral("Numpok")).SetValue(jet::Value::fromVariant(numpok));
    rs.Fields(QStringLiteral("Wzrost")).SetValue(jet::Value::fromVariant(wzrost));

    QCOMPARE(RstCheck(m_db, rs, QStringLiteral("SWPRA")), message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(desktop.msgBoxes.size(), 0);
    } else {
        QCOMPARE(desktop.msgBoxes.size(), 1);
        QCOMPARE(desktop.msgBoxes.at(0).text, message);
        QCOMPARE(desktop.msgBoxes.at(0).style, int(Msg::OK | Msg::Information));
    }
    QVERIFY(m_errors.isEmpty());
    rs.CancelUpdate();

    // The same checks on an edited record.
    rs.MoveFirst();
    rs.Edit();
    rs.Fields(QStringLiteral("Nazwisko")).SetValue(jet::Value::fromVariant(nazwisko));
    rs.Fields(QStringLiteral("Imie")).SetValue(jet::Value::fromVariant(imie));
    rs.Fields(QStringLiteral("Numpok")).SetValue(jet::Value::fromVariant(numpok));
    rs.Fields(QStringLiteral("Wzrost")).SetValue(jet::Value::fromVariant(wzrost));
    QCOMPARE(RstCheck(m_db, rs, QStringLiteral("swpra")), message.isEmpty());
    rs.CancelUpdate();
    rs.Close();
}

// An unknown table and a closed recordset each return false, report the error under RstCheck and
// show no message box.
void TestModSysRst::rstCheckUnknownTableIsAnError()
{
    FakeDesktop desktop;
    jet::Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM swpra"), jet::dbOpenDynaset);
    QVERIFY(!RstCheck(m_db, rs, QStringLiteral("swbrak")));
    QCOMPARE(m_errors, QStringList({"RstCheck"}));
    rs.Close();
    m_errors.clear();
    QVERIFY(!RstCheck(m_db, rs, QStringLiteral("swpra"))); // a closed recordset
    QCOMPARE(m_errors, QStringList({"RstCheck"}));
    QCOMPARE(desktop.msgBoxes.size(), 0);
}

// Yes/No becomes 1 or 0 and Null becomes an invalid QVariant. A date without a time gives the
// locale's short date, and one with a time adds " 14:05:00". 44.5 prints as "44,5" and 1234567
// prints without grouping.
void TestModSysRst::rstToText()
{
    jet::Recordset rs =
        m_db.OpenRecordset(QStringLiteral("SELECT * FROM swpra ORDER BY indpra"), jet::dbOpenSnapshot);
    QCOMPARE(RstToText(rs.Fields(QStringLiteral("Nazwisko"))), QVariant(QStringLiteral("Kowalski")));
    QCOMPARE(RstToText(rs.Fields(QStringLiteral("Aktywny"))), QVariant(1));
    const QString date = QLocale().toString(QDate(2024, 3, 9), QLocale::ShortFormat);
    QCOMPARE(RstToText(rs.Fields(QStringLiteral("Dataur"))).toString(), date);
    QCOMPARE(RstToText(rs.Fields(QStringLiteral("Obuwie"))).toString(), QStringLiteral("44,5"));
    QCOMPARE(RstToText(rs.Fields(QStringLiteral("Numpok"))), QVariant());
    rs.MoveNext();
    QCOMPARE(RstToText(rs.Fields(QStringLiteral("Aktywny"))), QVariant(0));
    QCOMPARE(RstToText(rs.Fields(QStringLiteral("Dataur"))).toString(), date + QStringLiteral(" 14:05:00"));
    QCOMPARE(RstToText(rs.Fields(QStringLiteral("Obuwie"))).toString(), QStringLiteral("1234567"));
    rs.MoveNext();
    QCOMPARE(RstToText(rs.Fields(QStringLiteral("Dataur"))), QVariant());
    QVERIFY(m_errors.isEmpty());
    rs.MoveNext(); // no current record: the failure is reported with the field's name
    QCOMPARE(RstToText(rs.Fields(QStringLiteral("Imie"))), QVariant());
    QCOMPARE(m_errors, QStringList({"RstToText(swpra.Imie)"}));
    rs.Close();
}

// An empty string, an invalid QVariant or an empty Value becomes null, while a single space and 0
// are kept.
void TestModSysRst::emptyToNull()
{
    QVERIFY(EmptyToNull(QString()).isNull());
    QVERIFY(EmptyToNull(QStringLiteral("")).isNull());
    QVERIFY(EmptyToNull(QVariant()).isNull());
    QVERIFY(EmptyToNull(jet::Value()).isNull());
    QCOMPARE(EmptyToNull(QStringLiteral(" ")), jet::Value(QStringLiteral(" ")));
    QCOMPARE(EmptyToNull(jet::Value(0)), jet::Value(0));
    QVERIFY(EmptyToNull(jet::Value::null()).isNull());
    QCOMPARE(EmptyToNull(QVariant(12.5)), jet::Value(12.5));
}

// start is the row made current before the call, and expected is the Nazwisko of the next row, or
// of the previous row from the last one. "no rows" uses -1 so no Move is made.
void TestModSysRst::neighbourValue_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("expected"); // empty: no neighbour
    QTest::newRow("first of three") << QString() << 0 << QStringLiteral("Nowak");
    QTest::newRow("middle of three") << QString() << 1 << QStringLiteral("Zając");
    QTest::newRow("last of three") << QString() << 2 << QStringLiteral("Nowak");
    QTest::newRow("single row") << QStringLiteral(" WHERE indpra = 1") << 0 << QString();
    QTest::newRow("no rows") << QStringLiteral(" WHERE indpra = 0") << -1 << QString();
}

// When a neighbour exists, the current row is back at start after the call. When there is none,
// the recordset is left at Bof.
void TestModSysRst::neighbourValue()
{
    QFETCH(QString, where);
    QFETCH(int, start);
    QFETCH(QString, expected);
    jet::Recordset rs =
        m_db.OpenRecordset(QStringLiteral("SELECT * FROM swpra") + where + QStringLiteral(" ORDER BY indpra"),
                           jet::dbOpenDynaset);
    if (start > 0)
        rs.Move(start);
    const jet::Value v = RstNeighbourValue(rs, QStringLiteral("Nazwisko"));
    if (expected.isEmpty()) {
        QVERIFY(v.isEmpty());
        QVERIFY(rs.Bof());
    } else {
        QCOMPARE(v.toString(), expected);
        QCOMPARE(rs.AbsolutePosition(), qint64(start));
    }
    rs.Close();
}

QTEST_MAIN(TestModSysRst)
#include "tst_ModSysRst.moc"
