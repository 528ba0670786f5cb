#include "NumerSzablon.h"
#include "PrzedmiotNumer.h"
#include "PrzedmiotyFixture.h"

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
};

namespace {

const QDate Marzec(2024, 3, 5);
const QDate Kwiecien(2024, 4, 9);

struct Numer
{
    QString numkvi; // "" for Null
    QDate datazak;
    qint32 grupa = 0;
};

} // namespace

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

    const QList<Numer> miesiace = {{"1/03/2024", Marzec}, {"2/03/2024", Marzec}, {"1/04/2024", Kwiecien}};
    const QString mies = QStringLiteral("Numer/Miesiąc/Rok[4]");
    QTest::newRow("month: April") << mies << true << false << miesiace << Kwiecien << 0 << "2/04/2024"
                                  << true;
    QTest::newRow("month: May") << mies << true << false << miesiace << QDate(2024, 5, 2) << 0 << "1/05/2024"
                                << true;
    QTest::newRow("month wins over group")
        << mies << true << true << miesiace << Kwiecien << 7 << "2/04/2024" << true;
    QTest::newRow("no purchase date") << mies << true << false << miesiace << QDate() << 0 << "?" << false;

    const QList<Numer> grupy = {{"3-05", Marzec, 5}, {"9-06", Marzec, 6}, {"", Marzec, 5}};
    QTest::newRow("group") << "Numer-Grupa" << false << true << grupy << Kwiecien << 5 << "4-05" << true;
    QTest::newRow("group below 1: counter 1, marker")
        << "Numer-Grupa" << false << true << grupy << Kwiecien << 0 << "? - Błędna grupa" << false;

    // Items without a purchase date (year 0) never count in a yearly scope.
    const QList<Numer> lata = {
        {"10000/2024", Marzec},         {"99999999999/2024", Marzec}, // beyond 32 bits: counts 0
        {"12/2023", QDate(2023, 1, 1)}, {"50000", QDate()},           {"", Marzec}, {"x/2024", Marzec}};
    QTest::newRow("year past 9999") << "Numer/Rok[4]" << false << false << lata << Kwiecien << 0
                                    << "10001/2024" << true;
    QTest::newRow("year: counter second")
        << "Rok[4]/Numer" << false << false << QList<Numer>{{"2024/0012", Marzec}, {"2024", Marzec}}
        << Kwiecien << 0 << "2024/0013" << true;
    QTest::newRow("counter alone") << "Numer" << false << false
                                   << QList<Numer>{{"7", Marzec}, {"12", Marzec}, {"9", Marzec}} << Kwiecien
                                   << 0 << "13" << true;
    QTest::newRow("counter 32767 is the last")
        << "Numer" << false << false << QList<Numer>{{"32767", Marzec}} << Kwiecien << 0 << "?" << false;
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
    QVERIFY(f.bledy.isEmpty());
}

void TestPrzedmiotNumer::bezNumeracji()
{
    PrzedmiotyFixture f;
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
    for (const char* s : {"Numer", "Numer/Rok[4]", "Rok[4]/Numer", "Rok[2]-Miesiąc-Numer", "Grupa:Numer/AB",
                          "Rok[4]", "Miesiąc#Rok[2]#Numer"})
        QTest::newRow(s) << QString::fromUtf8(s);
}

void TestPrzedmiotNumer::licznikSqlJakOdczyt()
{
    QFETCH(QString, szablon);
    PrzedmiotyFixture f;
    const QStringList numery = {"12",    "0012/2024", "2024/0012", "24-03-0007", "05:0031/AB",
                                "x/5",   "5//",       "",          "  4 2/1",    "/",
                                "2024/", "7-1",       "03#24#123", "1.5/2",      "99999999999/1"};
    for (const QString& n : numery) {
        PrzedmiotyFixture::Item p;
        p.numkvi = n;
        f.przedmiot(p);
    }
    QList<jet::Value> p;
    const QString wyr = NumerLicznikSql(szablon, QStringLiteral("numkvi"), p);
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT numkvi, %1 FROM kvkar").arg(wyr), p,
                                                   jet::dbOpenSnapshot);
    int n = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++n) {
        const QString numer = rs.Fields(0).Value().toString();
        QCOMPARE(qint32(std::nearbyint(rs.Fields(1).Value().toDouble())), NumerLicznikOdczyt(numer, szablon));
    }
    QCOMPARE(n, numery.size());
}

QTEST_GUILESS_MAIN(TestPrzedmiotNumer)
#include "tst_PrzedmiotNumer.moc"
