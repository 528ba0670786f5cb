/*
 * Tests the numbering module's template reading, its empty-register check and its building of
 * document keys against one database created once for the whole class. initTestCase builds the
 * file, installs an error recorder and adds a dokum table with four documents of register 1. init
 * only clears the recorded errors, so rows added by one slot stay for the next, which QtTest runs
 * in declaration order.
 */
#include "ErrorShow.h"
#include "ModPrgNumer.h"
#include "ModSysBaza.h"
#include "Strukton.h"

#include <QTemporaryDir>
#include <QtTest>

// Numbering parameters, empty registers and document keys read from a database made by the creator.
class TestModPrgNumer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void szablonOdczyt();
    void pustaKartoteka();
    void numDokKlucz_data();
    void numDokKlucz();
    void zlaNazwaTabeliNieDocieraDoSql();

private:
    qint32 rejestr(const QString& nazwa, const jet::Value& szablon);

    QTemporaryDir m_dir;
    QStringList m_bledy;
    ErrorHandler m_poprzedni;
};

void TestModPrgNumer::initTestCase()
{
    const QString sciezka = m_dir.filePath(QStringLiteral("numery.mdb"));
    StruktonUtworz(sciezka);
    QVERIFY(BaseConnect(sciezka, QString()));
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    // dokum exists only for these tests; each row holds a register key, year, month and number
    // text.
    BazaDatabase.Execute(
        QStringLiteral("CREATE TABLE dokum (Indrkv LONG, Rok LONG, Miesiac LONG, Numer TEXT(20))"));
    const QList<QList<jet::Value>> dokumenty = {
        {1, 2019, 3, "12/2019"}, {1, 2020, 11, "7"}, {1, 2021, 1, "123456/2021"}, {1, 2022, 2, "O'Brien/1"}};
    for (const auto& d : dokumenty)
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO dokum (Indrkv, Rok, Miesiac, Numer) VALUES (?, ?, ?, ?)"), d,
            jet::dbFailOnError);
}

void TestModPrgNumer::cleanupTestCase()
{
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
}

void TestModPrgNumer::init()
{
    m_bledy.clear();
}

// Adds an L-type register with automatic, grouped numbering and the given template, which may be
// null, and returns its key read after AddNew.
qint32 TestModPrgNumer::rejestr(const QString& nazwa, const jet::Value& szablon)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("swrkv"), jet::dbOpenTable);
    rs.AddNew();
    const qint32 klucz = rs.Fields(QStringLiteral("Indrkv")).Value().toInt();
    rs.Fields(QStringLiteral("nazwa")) = nazwa;
    rs.Fields(QStringLiteral("Rodzaj")) = QStringLiteral("L");
    rs.Fields(QStringLiteral("NumSzablon")) = szablon;
    rs.Fields(QStringLiteral("NumAuto")) = true;
    rs.Fields(QStringLiteral("NumGrupa")) = true;
    rs.Update();
    rs.Close();
    return klucz;
}

void TestModPrgNumer::szablonOdczyt()
{
    const qint32 zwykly = rejestr(QStringLiteral("Sprzęt"), QStringLiteral("Grupa/Numer"));
    const qint32 pusty = rejestr(QStringLiteral("Bez szablonu"), jet::Value::null());

    NumerParametry p;
    p.NumSzablon = QStringLiteral("nietknięty");
    // A null key returns false and leaves the parameters untouched.
    QVERIFY(!NumerSzablonOdczyt(QStringLiteral("swrkv"), jet::Value::null(), p));
    QCOMPARE(p.NumSzablon, QStringLiteral("nietknięty"));

    // A key with no row returns false but resets the template to Numer.
    QVERIFY(!NumerSzablonOdczyt(QStringLiteral("swrkv"), 999999, p));
    QCOMPARE(p.NumSzablon, QStringLiteral("Numer"));

    QVERIFY(NumerSzablonOdczyt(QStringLiteral("swrkv"), zwykly, p));
    QCOMPARE(p.NumSzablon, QStringLiteral("Grupa/Numer"));
    QVERIFY(p.NumAuto && p.NumGrupa && !p.NumMiesieczna && !p.NumEdycja);

    NumerParametry q;
    // A row whose template is null returns false with an empty template.
    QVERIFY(!NumerSzablonOdczyt(QStringLiteral("swrkv"), pusty, q));
    QCOMPARE(q.NumSzablon, QString());
    QVERIFY(q.NumAuto && q.NumGrupa); // the row's flags are copied even without a template

    QVERIFY(m_bledy.isEmpty());
    // A key that is not a number returns false and records one error named after the procedure and
    // table.
    QVERIFY(!NumerSzablonOdczyt(QStringLiteral("swrkv"), QStringLiteral("abc"), q));
    QCOMPARE(m_bledy, QStringList{QStringLiteral("NumerSzablonOdczyt:swrkv")});
}

void TestModPrgNumer::pustaKartoteka()
{
    const qint32 r = rejestr(QStringLiteral("Z przedmiotami"), QStringLiteral("Numer"));
    qint32 ilosc = -7;
    // On an empty register the result is true and the count is not written.
    QVERIFY(PustaKartoteka(QStringLiteral("kvkar"), QStringLiteral("swrkv"), r, ilosc));
    QCOMPARE(ilosc, -7);
    // A null register key also counts as empty.
    QVERIFY(PustaKartoteka(QStringLiteral("kvkar"), QStringLiteral("swrkv"), jet::Value::null(), ilosc));
    for (int i = 0; i < 3; ++i)
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra) VALUES (?, 'Krzesło', 0)"), {r},
            jet::dbFailOnError);
    QVERIFY(!PustaKartoteka(QStringLiteral("kvkar"), QStringLiteral("swrkv"), r, ilosc));
    QCOMPARE(ilosc, 3);
    QVERIFY(m_bledy.isEmpty());
}

void TestModPrgNumer::numDokKlucz_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<bool>("wynik");
    QTest::addColumn<QString>("klucz");
    // The key is the year, a two-digit month and the number padded to five digits: 2019, 03,
    // 00012.
    QTest::newRow("numer z rokiem") << "12/2019" << true << "20190300012";
    QTest::newRow("sam numer") << "7" << true << "20201100007";
    // Six digits are not padded to five, so the key is longer and the result false, though the key
    // is still written.
    QTest::newRow("szesc cyfr nie scala") << "123456/2021" << false << "202101123456";
    // A number part that is not digits gives 00000.
    QTest::newRow("apostrof") << "O'Brien/1" << true << "20220200000";
    // With no matching document the key is left unchanged.
    QTest::newRow("brak dokumentu") << "99/1999" << false << "bez zmian";
}

void TestModPrgNumer::numDokKlucz()
{
    QFETCH(QString, numer);
    QFETCH(bool, wynik);
    QFETCH(QString, klucz);
    QString k = QStringLiteral("bez zmian");
    QCOMPARE(NumDokKlucz(QStringLiteral("dokum"), QStringLiteral("swrkv"), 1, numer, k), wynik);
    QCOMPARE(k, klucz);
}

void TestModPrgNumer::zlaNazwaTabeliNieDocieraDoSql()
{
    qint32 ilosc = 0;
    // The table name carrying a second statement is refused with one recorded error, and swrkv
    // still holds the rows added by earlier slots.
    QVERIFY(!PustaKartoteka(QStringLiteral("kvkar; DELETE FROM swrkv"), QStringLiteral("swrkv"), 1, ilosc));
    QCOMPARE(m_bledy.size(), 1);
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Count(*) FROM swrkv"), jet::dbOpenSnapshot);
    QVERIFY(rs.Fields(0).Value().toInt() > 0);
}

QTEST_GUILESS_MAIN(TestModPrgNumer)
#include "tst_ModPrgNumer.moc"
