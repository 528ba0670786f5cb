/*
 * Tests the automatic number of a new item. NumerNowy builds it from the current register's
 * template, the monthly and group flags, the purchase date and the group, and reports whether the
 * result is valid. The data-driven slots fill a fresh register with existing numbers and compare
 * the number produced. Other slots check that NumerLicznikSql reads counters in SQL exactly as
 * NumerLicznikOdczyt does, and that numbers follow changes to the rows made between calls. The
 * last slot counts SQLite steps through jet::Watch to show that a second number does not rescan
 * the scope.
 */
#include "NumerSzablon.h"
#include "PrzedmiotNumer.h"
#include "PrzedmiotyFixture.h"
#include "jet/dao/DBEngine.h"
#include "jet/sql/JetWatch.h"

// The automatic number of a new item: the scope of the counter, the composition and its failures.
class TestPrzedmiotNumer : public QObject
{
    Q_OBJECT
private slots:
    void zakresy_data();
    void zakresy();
    void bezNumeracji();
    void licznikSqlJakOdczyt_data();
    void licznikSqlJakOdczyt();
    void zmianyMiedzyNumerami_data();
    void zmianyMiedzyNumerami();
    void drugiNumerNieRosnie();
};

namespace {

// These dates appear in numbers as months "03" and "04" of 2024.
const QDate Marzec(2024, 3, 5);
const QDate Kwiecien(2024, 4, 9);

// An existing item to place in the register: its number, purchase date and group.
struct Numer
{
    QString numkvi; // "" for Null
    QDate datazak;
    qint32 grupa = 0;
};

} // namespace

// Registers the type so it can be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Numer>)

void TestPrzedmiotNumer::zakresy_data()
{
    QTest::addColumn<QString>("szablon");
    QTest::addColumn<bool>("miesieczna");
    QTest::addColumn<bool>("grupowa");
    QTest::addColumn<QList<Numer>>("istniejace");
    QTest::addColumn<QDate>("datazak");
    QTest::addColumn<qint32>("grupa");
    QTest::addColumn<QString>("numer");
    QTest::addColumn<bool>("poprawny");

    // March holds counters 1 and 2 and April holds 1, so April gives 2 and May, which is still
    // empty, gives 1.
    const QList<Numer> miesiace = {{"1/03/2024", Marzec}, {"2/03/2024", Marzec}, {"1/04/2024", Kwiecien}};
    const QString mies = QStringLiteral("Numer/Miesiąc/Rok[4]");
    QTest::newRow("month: April") << mies << true << false << miesiace << Kwiecien << 0 << "2/04/2024"
                                  << true;
    QTest::newRow("month: May") << mies << true << false << miesiace << QDate(2024, 5, 2) << 0 << "1/05/2024"
                                << true;
    // The register is both monthly and grouped, and group 7 is ignored: the counter comes from
    // April alone.
    QTest::newRow("month wins over group")
        << mies << true << true << miesiace << Kwiecien << 7 << "2/04/2024" << true;
    QTest::newRow("no purchase date") << mies << true << false << miesiace << QDate() << 0 << "?" << false;

    // Group 5 holds counter 3 and a Null number, while group 6's 9 is outside the scope, so the
    // next number is 4.
    const QList<Numer> grupy = {{"3-05", Marzec, 5}, {"9-06", Marzec, 6}, {"", Marzec, 5}};
    QTest::newRow("group") << "Numer-Grupa" << false << true << grupy << Kwiecien << 5 << "4-05" << true;
    QTest::newRow("group below 1: counter 1, marker")
        << "Numer-Grupa" << false << true << grupy << Kwiecien << 0 << "? - Błędna grupa" << false;

    // Items without a purchase date (year 0) never count in a yearly scope.
    const QList<Numer> lata = {
        {"10000/2024", Marzec},         {"99999999999/2024", Marzec}, // beyond 32 bits: counts 0
        {"12/2023", QDate(2023, 1, 1)}, {"50000", QDate()},           {"", Marzec}, {"x/2024", Marzec}};
    // Counters are 10000, an overflowing value read as 0, and "x". 12 belongs to 2023, 50000 has
    // year 0, and one number is Null, so the maximum in 2024 is 10000 and the next is 10001.
    QTest::newRow("year past 9999") << "Numer/Rok[4]" << false << false << lata << Kwiecien << 0
                                    << "10001/2024" << true;
    // The counter is read after the year, so 12 becomes 13, written as "0013". The bare "2024"
    // adds nothing.
    QTest::newRow("year: counter second")
        << "Rok[4]/Numer" << false << false << QList<Numer>{{"2024/0012", Marzec}, {"2024", Marzec}}
        << Kwiecien << 0 << "2024/0013" << true;
    // The highest counter, 12, decides the next number, not the last one added (9).
    QTest::newRow("counter alone") << "Numer" << false << false
                                   << QList<Numer>{{"7", Marzec}, {"12", Marzec}, {"9", Marzec}} << Kwiecien
                                   << 0 << "13" << true;
    // Nothing comes after 32767, so the result is the marker "?" and flagged invalid.
    QTest::newRow("counter 32767 is the last")
        << "Numer" << false << false << QList<Numer>{{"32767", Marzec}} << Kwiecien << 0 << "?" << false;
    // Only Null numbers exist, so the count starts at 1, and Rok[2] writes the year as "24".
    QTest::newRow("only Null numbers")
        << "Numer/Rok[2]" << false << false << QList<Numer>{{"", Marzec}} << Kwiecien << 0 << "1/24" << true;
}

void TestPrzedmiotNumer::zakresy()
{
    QFETCH(QString, szablon);
    QFETCH(bool, miesieczna);
    QFETCH(bool, grupowa);
    QFETCH(QList<Numer>, istniejace);
    QFETCH(QDate, datazak);
    QFETCH(qint32, grupa);

    // The first register gets a number of 900 in the same group. The register made current next
    // must not see it.
    PrzedmiotyFixture f;
    // Items of another register never count.
    PrzedmiotyFixture::Item obcy;
    obcy.numkvi = QStringLiteral("900/03/2024");
    obcy.datazak = Kwiecien;
    obcy.grupa = grupa;
    obcy.rejestr = RejestrBiezacy.Indrkv;
    f.przedmiot(obcy);
    f.rejestrBiezacy(f.rejestr(QStringLiteral("S"), szablon, miesieczna, grupowa));
    for (const Numer& n : istniejace) {
        PrzedmiotyFixture::Item p;
        p.numkvi = n.numkvi.isEmpty() ? jet::Value::null() : jet::Value(n.numkvi);
        p.datazak = n.datazak;
        p.grupa = n.grupa;
        f.przedmiot(p);
    }
    const NumerNowyWynik w = NumerNowy(datazak, grupa);
    QTEST(w.Numer, "numer");
    QTEST(w.Poprawny, "poprawny");
    // Every case, including the invalid ones, must finish without reporting an error.
    QVERIFY(f.bledy.isEmpty());
}

void TestPrzedmiotNumer::bezNumeracji()
{
    PrzedmiotyFixture f;
    // When automatic numbering is off, the result is an empty number that is still valid.
    f.rejestrBiezacy(f.rejestr(QStringLiteral("L"), QStringLiteral("Numer"), false, false, false));
    const NumerNowyWynik w = NumerNowy(Marzec, 0);
    QCOMPARE(w.Numer, QString());
    QVERIFY(w.Poprawny);
    // A register that no longer exists has no template.
    RejestrBiezacy.Indrkv = 999;
    QCOMPARE(NumerNowy(Marzec, 0).Numer, QStringLiteral("?"));
}

// The query reads each number's counter as the program reads one number.
void TestPrzedmiotNumer::licznikSqlJakOdczyt_data()
{
    QTest::addColumn<QString>("szablon");
    // The templates put the counter first, last, in the middle, next to fixed text, or leave it
    // out.
    for (const char* s : {"Numer", "Numer/Rok[4]", "Rok[4]/Numer", "Rok[2]-Miesiąc-Numer", "Grupa:Numer/AB",
                          "Rok[4]", "Miesiąc#Rok[2]#Numer"})
        QTest::newRow(s) << QString::fromUtf8(s);
}

void TestPrzedmiotNumer::licznikSqlJakOdczyt()
{
    QFETCH(QString, szablon);
    PrzedmiotyFixture f;
    // The numbers include padded, empty, malformed, fractional and overflowing ones, so the two
    // readings must agree on edge cases too.
    const QStringList numery = {"12",    "0012/2024", "2024/0012", "24-03-0007", "05:0031/AB",
                                "x/5",   "5//",       "",          "  4 2/1",    "/",
                                "2024/", "7-1",       "03#24#123", "1.5/2",      "99999999999/1"};
    for (const QString& n : numery) {
        PrzedmiotyFixture::Item p;
        p.numkvi = n;
        f.przedmiot(p);
    }
    QList<jet::Value> p;
    // Returns an SQL expression over the column numkvi and appends any values it needs to p.
    const QString wyr = NumerLicznikSql(szablon, QStringLiteral("numkvi"), p);
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT numkvi, %1 FROM kvkar").arg(wyr), p,
                                                   jet::dbOpenSnapshot);
    int n = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++n) {
        const QString numer = rs.Fields(0).Value().toString();
        // The SQL value may come back as a double, so it is rounded to the nearest integer before
        // being compared with the C++ reading.
        QCOMPARE(qint32(std::nearbyint(rs.Fields(1).Value().toDouble())), NumerLicznikOdczyt(numer, szablon));
    }
    // Every inserted item was checked.
    QCOMPARE(n, numery.size());
}

namespace {

// What happens between two numbers of the same scope.
enum class Zmiana {
    WlasnyWyzszy,      // this connection saves an item with a higher number
    ObcyWyzszy,        // another connection does
    UsunietyNajw,      // the item with the highest number is deleted
    ObnizonyNajw,      // its number is changed to a lower one
    PrzeniesionyNajw,  // it is moved out of the scope (another year, month or group)
    WszystkieUsuniete, // every item deleted at once
    Wycofany,          // a higher number saved, a number given, then the save rolled back
    InnyZakres,        // an item with a higher number saved in another scope
    InnySzablon,       // the register's template changed (the counter now stands after the year)
};

} // namespace

Q_DECLARE_METATYPE(Zmiana)

void TestPrzedmiotNumer::zmianyMiedzyNumerami_data()
{
    QTest::addColumn<QString>("szablon");
    QTest::addColumn<bool>("miesieczna");
    QTest::addColumn<bool>("grupowa");
    QTest::addColumn<Zmiana>("zmiana");
    QTest::addColumn<QString>("przed");
    QTest::addColumn<QString>("po");

    const QString rok = QStringLiteral("Numer/Rok[4]");
    const QString mies = QStringLiteral("Numer/Miesiąc/Rok[4]");
    const QString grupa = QStringLiteral("Numer-Grupa");
    // The scope starts with counters 1, 3 and 2, so before any change the next number is 4.
    QTest::newRow("year: own save") << rok << false << false << Zmiana::WlasnyWyzszy << "4/2024"
                                    << "21/2024";
    // A row saved through another connection is seen at once: 30 gives 31.
    QTest::newRow("year: another connection") << rok << false << false << Zmiana::ObcyWyzszy << "4/2024"
                                              << "31/2024";
    // When counter 3 is deleted, lowered or moved away, the highest left is 2, so the next number
    // is 3.
    QTest::newRow("year: highest deleted") << rok << false << false << Zmiana::UsunietyNajw << "4/2024"
                                           << "3/2024";
    QTest::newRow("year: highest lowered") << rok << false << false << Zmiana::ObnizonyNajw << "4/2024"
                                           << "3/2024";
    QTest::newRow("year: highest moved") << rok << false << false << Zmiana::PrzeniesionyNajw << "4/2024"
                                         << "3/2024";
    // With every row gone, counting starts again at 1.
    QTest::newRow("year: all deleted") << rok << false << false << Zmiana::WszystkieUsuniete << "4/2024"
                                       << "1/2024";
    // The rolled-back 20 is gone, so the number stays 4.
    QTest::newRow("year: rolled back") << rok << false << false << Zmiana::Wycofany << "4/2024"
                                       << "4/2024";
    // Under "Rok[4]/Numer", "1/2024" reads 2024 as its counter. The maximum is therefore 2024,
    // giving "2024/2025".
    QTest::newRow("year: template changed") << rok << false << false << Zmiana::InnySzablon << "4/2024"
                                            << "2024/2025";
    QTest::newRow("month: own save") << mies << true << false << Zmiana::WlasnyWyzszy << "4/04/2024"
                                     << "21/04/2024";
    QTest::newRow("month: highest deleted") << mies << true << false << Zmiana::UsunietyNajw << "4/04/2024"
                                            << "3/04/2024";
    QTest::newRow("month: highest moved") << mies << true << false << Zmiana::PrzeniesionyNajw << "4/04/2024"
                                          << "3/04/2024";
    // An item in May and group 6 changes nothing in April's scope.
    QTest::newRow("month: another month") << mies << true << false << Zmiana::InnyZakres << "4/04/2024"
                                          << "4/04/2024";
    QTest::newRow("group: another connection") << grupa << false << true << Zmiana::ObcyWyzszy << "4-05"
                                               << "31-05";
    QTest::newRow("group: highest moved") << grupa << false << true << Zmiana::PrzeniesionyNajw << "4-05"
                                          << "3-05";
    QTest::newRow("group: another group") << grupa << false << true << Zmiana::InnyZakres << "4-05"
                                          << "4-05";
    QTest::newRow("group: rolled back") << grupa << false << true << Zmiana::Wycofany << "4-05"
                                        << "4-05";
}

// A number given once is given again as the scope's rows stand then, whatever changed them in between.
void TestPrzedmiotNumer::zmianyMiedzyNumerami()
{
    QFETCH(QString, szablon);
    QFETCH(bool, miesieczna);
    QFETCH(bool, grupowa);
    QFETCH(Zmiana, zmiana);

    PrzedmiotyFixture f;
    const qint32 rejestr = f.rejestr(QStringLiteral("S"), szablon, miesieczna, grupowa);
    f.rejestrBiezacy(rejestr);
    auto przedmiot = [&](const QString& numer, const QDate& data = Kwiecien, qint32 grupa = 5) {
        PrzedmiotyFixture::Item p;
        p.numkvi = numer;
        p.datazak = data;
        p.grupa = grupa;
        return f.przedmiot(p);
    };
    // Counters 1, 3 (the highest) and 2 in the scope (April 2024, group 5).
    const QString wzor = szablon == u"Numer-Grupa" ? QStringLiteral("%1-05")
                         : miesieczna              ? QStringLiteral("%1/04/2024")
                                                   : QStringLiteral("%1/2024");
    // The highest counter is saved second, not last, so the maximum cannot come from the last row
    // added.
    przedmiot(wzor.arg(1));
    const qint32 najwyzszy = przedmiot(wzor.arg(3));
    przedmiot(wzor.arg(2));
    QTEST(NumerNowy(Kwiecien, 5).Numer, "przed");

    switch (zmiana) {
    case Zmiana::WlasnyWyzszy:
        przedmiot(wzor.arg(20));
        break;
    case Zmiana::ObcyWyzszy: {
        // A separate jet connection on the same database file.
        jet::Database obca = jet::DBEngine::OpenDatabase(BazaDatabase.Name());
        obca.Execute(QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Numkvi, Indgkv, Miesiac, Rok) "
                                    "VALUES (?, 'Obcy', 0, ?, 5, 4, 2024)"),
                     {rejestr, wzor.arg(30)});
        obca.Close();
        break;
    }
    case Zmiana::UsunietyNajw:
        BazaDatabase.Execute(QStringLiteral("DELETE FROM kvkar WHERE indkvi = ?"), {najwyzszy});
        break;
    case Zmiana::ObnizonyNajw:
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Numkvi = ? WHERE indkvi = ?"),
                             {wzor.arg(1), najwyzszy});
        break;
    case Zmiana::PrzeniesionyNajw:
        // May 2023 in group 6 takes the item out of the year, month and group scopes at once.
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Miesiac = 5, Rok = 2023, Indgkv = 6 "
                                            "WHERE indkvi = ?"),
                             {najwyzszy});
        break;
    case Zmiana::WszystkieUsuniete:
        BazaDatabase.Execute(QStringLiteral("DELETE FROM kvkar"));
        break;
    case Zmiana::Wycofany:
        // Inside the transaction the saved 20 is visible and gives 21. After the rollback it must
        // stop counting.
        BazaWorkspace.BeginTrans();
        przedmiot(wzor.arg(20));
        QVERIFY(NumerNowy(Kwiecien, 5).Numer.startsWith(u"21"));
        BazaWorkspace.Rollback();
        break;
    case Zmiana::InnyZakres:
        przedmiot(wzor.arg(20), QDate(2024, 5, 2), 6);
        break;
    case Zmiana::InnySzablon:
        BazaDatabase.Execute(QStringLiteral("UPDATE swrkv SET NumSzablon = 'Rok[4]/Numer' WHERE Indrkv = ?"),
                             {rejestr});
        break;
    }
    // Nothing is saved between this call and the next, so both must give the same number.
    QTEST(NumerNowy(Kwiecien, 5).Numer, "po");
    // And once more, from what the first call after the change kept.
    QTEST(NumerNowy(Kwiecien, 5).Numer, "po");
    QVERIFY(f.bledy.isEmpty());
}

// The number of a register's next item after a save reads the saved row, not the scope: SQLite's steps of
// it on 20,000 items are those on 2,000.
void TestPrzedmiotNumer::drugiNumerNieRosnie()
{
    // Steps counted for the second number at 2,000 and at 20,000 items.
    qint64 kroki[2] = {0, 0};
    const int rozmiary[2] = {2000, 20000};
    for (int r = 0; r < 2; ++r) {
        // Counting starts before the fixture is built, and the steps before the measured call are
        // subtracted.
        jet::WatchStart();
        PrzedmiotyFixture f;
        // A recursive query inserts N April 2024 items numbered 1/2024 to N/2024 in the current
        // register.
        BazaDatabase.Execute(
            QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                           "INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Numkvi, Miesiac, Rok) "
                           "SELECT ?, 'Przedmiot ' & i, 0, i & '/2024', 4, 2024 FROM c"),
            {rozmiary[r], RejestrBiezacy.Indrkv});
        QCOMPARE(NumerNowy(Kwiecien, 0).Numer, QStringLiteral("%1/2024").arg(rozmiary[r] + 1));
        PrzedmiotyFixture::Item p;
        p.numkvi = QStringLiteral("%1/2024").arg(rozmiary[r] + 1);
        p.datazak = Kwiecien;
        // The number just given is saved, so the next call must give N+2.
        f.przedmiot(p);
        const qint64 przed = jet::WatchSteps();
        QCOMPARE(NumerNowy(Kwiecien, 0).Numer, QStringLiteral("%1/2024").arg(rozmiary[r] + 2));
        kroki[r] = jet::WatchSteps() - przed;
        jet::WatchStop();
    }
    // Ten times as many items must not even double the steps: with 2,000 and 20,000 items, the
    // second count has to stay below twice the first.
    QVERIFY2(kroki[1] < 2 * kroki[0], qPrintable(QStringLiteral("%1 steps on %2 items, %3 on %4")
                                                     .arg(kroki[0])
                                                     .arg(rozmiary[0])
                                                     .arg(kroki[1])
                                                     .arg(rozmiary[1])));
}

QTEST_GUILESS_MAIN(TestPrzedmiotNumer)
#include "tst_PrzedmiotNumer.moc"
