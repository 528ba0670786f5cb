/*
 * Runs the report catalogue's queries against a small database built in initTestCase, then checks
 * the rows returned, the pages the layouts make of them and the numbers the exports write. stan
 * prepares a RepStan with its parameters on their defaults, and each test adjusts it. RepSQL then
 * turns it into a RepZapytanie, and RepDane reads that into rows for the layouts and exports. Tree
 * ordering is tested through the card queries and directly through KartaDrzewoPorzadek. A second
 * database from bazaKwot holds amounts chosen to end in half a grosz, to check rounding on pages
 * and exact decimals in exports.
 */
#include "ExportFormat.h"
#include "KartaDrzewo.h"
#include "ModSysBaza.h"
#include "ModSysUzytkownik.h"
#include "RejestrBiezacy.h"
#include "RepSQL.h"
#include "RepSzablony.h"
#include "ReportLayouter.h"
#include "Strukton.h"

#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"

#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Lets lists of ElementDrzewa be used as QTest data columns.
Q_DECLARE_METATYPE(ElementDrzewa)

namespace {

// Register 1 ("S") holds a nested set of employee 1 with an item that is its own parent, two items of
// employee 2, a set in the warehouse and one item in the bin; registers 2 and 3 share a name and hold one
// item each. Employee 3 has no group and is listed all the same.
struct Przedmiot
{
    // One item row: its key, register, name, owner (an employee key, 0 or -1) and Parent, which is
    // null for a root.
    int id;
    int rejestr;
    const char* nazwa;
    int wlasciciel;
    jet::Value parent;
};

// Register 1 holds eleven items: six of employee 1 (10 to 15), two of owner 0 (30, 31) and one of
// owner -1 (40). Items 50 and 70 lie in registers 2 and 3, making thirteen in all.
const QList<Przedmiot> Przedmioty{{10, 1, "Komputer", 1, jet::Value::null()},
                                  {11, 1, "Monitor", 1, 10},
                                  {12, 1, "Dysk", 1, 10},
                                  {13, 1, "Głowica", 1, 12},
                                  {14, 1, "Biurko", 1, jet::Value::null()},
                                  {15, 1, "Antena", 1, 15},
                                  {20, 1, "Krzesło", 2, jet::Value::null()},
                                  {21, 1, "Lampa", 2, jet::Value::null()},
                                  {30, 1, "Szafa", 0, jet::Value::null()},
                                  {31, 1, "Półka", 0, 30},
                                  {40, 1, "Drukarka", -1, jet::Value::null()},
                                  {50, 2, "Wiertarka", 1, jet::Value::null()},
                                  {70, 3, "Szlifierka", 2, jet::Value::null()}};

// Employee 2's surname and first names as the queries join them.
const QString NazwiskoDlugie = QStringLiteral("Kowalski-Wiśniewski Jan Bartłomiej");

// The query an employee list window hands over: its text with a bound filter value.
RepZapytanie listaPracownikow()
{
    // -1 is bound to the Aktywny filter, so this list holds only employees 1 and 3.
    RepZapytanie z;
    z.sql = QStringLiteral(
        "SELECT swpra.indpra, swpra.Aktywny, swgpc.nazwa, swkom.Nazwa, swpra.Nazwisko & ' ' & "
        "swpra.Imie As [NazwiskoImie], swpra.Numpok, swpra.Telefon, swpra.email, swpra.wzrost, "
        "swpra.kolnierz, swpra.obuwie, swpra.Uwagi FROM (swpra LEFT JOIN swgpc ON swpra.indgpc "
        "= swgpc.indgpc) LEFT JOIN swkom ON swpra.indkom = swkom.Indkom WHERE swpra.Aktywny = ? "
        "ORDER BY swpra.Nazwisko");
    z.params = {-1};
    return z;
}

RepZapytanie listaPrzedmiotow()
{
    // The item query's placeholder becomes a register condition, and register 1 is bound three
    // times; rows are ordered by column 13.
    QString sql = PrzedmiotySQL();
    sql.replace(QStringLiteral("warwhere"), QStringLiteral(" And kvkar.Indrkv = ?"));
    RepZapytanie z;
    z.sql = sql + QStringLiteral(" ORDER BY 13");
    z.params = {1, 1, 1};
    return z;
}

// The column headings a template's title promises in its brackets, in its order ("Nr kv.ser." names two
// columns, "..." says that more may follow); an abbreviation no heading answers comes back marked "?".
QStringList obiecane(const QString& tytul)
{
    static const QHash<QString, QStringList> naglowki{{"lp", {"Lp"}},
                                                      {"nazwisko", {"Nazwisko i imię"}},
                                                      {"nr pokoju", {"Nr pokoju"}},
                                                      {"telefon", {"Telefon"}},
                                                      {"dział", {"Dział"}},
                                                      {"podpis", {"Podpis"}},
                                                      {"wzrost", {"Wzrost"}},
                                                      {"obuwie", {"Obuwie"}},
                                                      {"nr", {"Nr kvolancyjny"}},
                                                      {"nr kv.", {"Nr kvolancyjny"}},
                                                      {"nr ser.", {"Nr seryjny"}},
                                                      {"ser.", {"Nr seryjny"}},
                                                      {"nr kv.ser.", {"Nr kvolancyjny", "Nr seryjny"}},
                                                      {"nazwa", {"Nazwa"}},
                                                      {"ilość", {"Ilość"}},
                                                      {"jm", {"J.m."}},
                                                      {"jm.", {"J.m."}},
                                                      {"cena", {"Cena"}},
                                                      {"wartość", {"Wartość"}},
                                                      {"stan", {"Stan"}},
                                                      {"uwagi", {"Uwagi"}},
                                                      {"użytkownik", {"Użytkownik"}},
                                                      {"rodzaj", {"Rodzaj"}},
                                                      {"liczba", {"Liczba"}}};
    // Takes the text between the last "[" and the last "]". A title with no "[" gives -1 here, so
    // reading starts at the beginning.
    const qsizetype od = tytul.lastIndexOf(QLatin1Char('['));
    QString w = tytul.mid(od + 1, tytul.lastIndexOf(QLatin1Char(']')) - od - 1);
    if (w.endsWith(QLatin1String("...")))
        w.chop(3);
    QStringList out;
    // For "[Lp, Nr kv.ser., Ilość, ...]" the trailing dots are dropped and the rest splits into
    // Lp, Nr kvolancyjny, Nr seryjny and Ilość.
    for (const QString& t : w.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString k = t.trimmed().toLower();
        out += naglowki.value(k, {QStringLiteral("?") + k});
    }
    return out;
}

// The width of a heading as printed, in twips.
double szerokoscTekstu(const report::PageItem& i)
{
    // Measures the text at 1000 pixels and scales by the point size, at 20 twips to the point. An
    // advance of 5000 in a 10-point font is 5000 × 10 × 20 / 1000 = 1000 twips.
    QFont f(i.font.family);
    f.setBold(i.font.bold);
    f.setPixelSize(1000);
    return QFontMetricsF(f).horizontalAdvance(i.text) * i.font.pointSize * 20 / 1000;
}

} // namespace

class tst_RepSQL : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The main database's path, kept so kartaDrzewa can open it again read-only.
    QString m_path;
    jet::Database m_db;

    void exec(const QString& sql, const QList<jet::Value>& p = {})
    {
        m_db.Execute(sql, p, jet::dbFailOnError);
    }

    // The print window's state for a set, the parameters on their defaults.
    RepStan stan(const QString& zestaw, const jet::Value& wlasciciel = jet::Value())
    {
        // Each call resets the global current register to register 1 of kind "S". ParRap[1]
        // carries the owner, or nothing when none is given. RepSzablony without a grid leaves
        // every parameter on its default.
        RejestrBiezacy = {};
        RejestrBiezacy.Indrkv = 1;
        RejestrBiezacy.Nazwa = QStringLiteral("Sprzęt biurowy");
        RejestrBiezacy.Rodzaj = QStringLiteral("S");
        RepStan s;
        s.MasSzab = zestaw;
        s.caption = QStringLiteral("Test zapytań ") + zestaw;
        s.ParRap[1] = wlasciciel;
        RepSzablony(s, nullptr);
        return s;
    }

    // Builds the query and reads its rows; the filter text RepSQL produces is copied out only when
    // asked for.
    report::ReportRows wiersze(RepStan& s, const QString& klucz, QString* filtr = nullptr)
    {
        QString f;
        const RepZapytanie z = RepSQL(s, klucz, f);
        if (filtr)
            *filtr = f;
        return RepDane(m_db, z);
    }

    // One field of every row as text, in row order.
    static QStringList kolumna(const report::ReportRows& r, const QString& pole)
    {
        QStringList l;
        for (qsizetype i = 0; i < r.count(); ++i)
            l << r.value(i, pole).toString();
        return l;
    }

private slots:
    void initTestCase()
    {
        m_path = m_dir.filePath(QStringLiteral("raporty.mdb"));
        StruktonUtworz(m_path);
        m_db = jet::DBEngine::OpenDatabase(m_path);
        // Employee 2 has Aktywny 0, so the list of active employees leaves them out.
        exec(QStringLiteral("INSERT INTO swrkv (Indrkv, nazwa, Rodzaj) VALUES (1, 'Sprzęt biurowy', 'S'), "
                            "(2, 'Narzędzia', 'L'), (3, 'Narzędzia', 'L')"));
        exec(QStringLiteral("INSERT INTO swgkv (Indgkv, Nazwa) VALUES (1, 'Meble'), (2, 'Elektronika')"));
        exec(QStringLiteral("INSERT INTO swskv (Indskv, Nazwa) VALUES (1, 'W użyciu'), (2, 'Uszkodzony')"));
        exec(QStringLiteral(
            "INSERT INTO swgpc (Indgpc, Nazwa) VALUES (1, 'Administracja'), (2, 'Produkcja')"));
        exec(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Kadry'), (2, 'Księgowość')"));
        exec(QStringLiteral(
            "INSERT INTO swpra (indpra, Nazwisko, Imie, Aktywny, Indgpc, Indkom) VALUES "
            "(1, 'Nowak', 'Anna', -1, 1, 1), (2, 'Kowalski-Wiśniewski', 'Jan Bartłomiej', 0, 2, 2), "
            "(3, 'Zieliński', 'Piotr', -1, NULL, 1)"));
        // Groups alternate by key: odd keys go to group 2 and even keys to group 1. Strord 99 and
        // Strpoz 7 are put in every row so kartaDrzewa can check that tree ordering writes nothing
        // back.
        for (const Przedmiot& p : Przedmioty)
            exec(QStringLiteral(
                     "INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indpra, Parent, Indgkv, Indskv, Ilosc, "
                     "Indjed, Cenazak, Numkvi, Strord, Strpoz) VALUES (?, ?, ?, ?, ?, ?, 1, 1, 'szt.', "
                     "10, ?, 99, 7)"),
                 {p.id, p.rejestr, QString::fromUtf8(p.nazwa), p.wlasciciel, p.parent, p.id % 2 + 1,
                  QStringLiteral("KV/%1").arg(p.id)});
    }

    // Every template the catalogue offers: its query runs with a known number of rows, and its layout lays
    // those rows out into pages that show them.
    void kazdySzablon_data()
    {
        QTest::addColumn<QString>("zestaw");
        QTest::addColumn<QString>("klucz");
        QTest::addColumn<QString>("papier");
        QTest::addColumn<QString>("tytul");
        struct Zestaw
        {
            const char* kod;
            jet::Value wlasciciel;
            int wierszy;
            const char* probka;
        };
        // Each set comes with the owner its state gets, the row count its templates must return
        // and a text the pages must show. The counts are 6 for employee 1 in register 1, 2 for
        // owner 0, 1 for owner -1, 11 for all of register 1, 2 active employees, 3 employees in
        // all and 13 statistics rows.
        const QList<Zestaw> zestawy{
            {"DOKPP", 1, 6, "Głowica"},    {"DOMAG", 0, 2, "Półka"},      {"DOKOS", -1, 1, "Drukarka"},
            {"KVKWP", 1, 6, "Głowica"},    {"MAKVI", 0, 2, "Półka"},      {"KOKVI", -1, 1, "Drukarka"},
            {"KVKAR", 0, 11, "Głowica"},   {"RPKAR", 0, 11, "Głowica"},   {"SWPRA", 1, 2, "Nowak Anna"},
            {"LIPRA", 0, 3, "Nowak Anna"}, {"RPPRA", 0, 3, "Nowak Anna"}, {"RPSTA", 0, 13, "Narzędzia"}};
        QSet<QString> klucze;
        for (const Zestaw& z : zestawy)
            for (const char* rodzaj : {"L", "S"}) {
                RejestrBiezacy.Rodzaj = QLatin1String(rodzaj);
                RepStan s;
                s.MasSzab = QLatin1String(z.kod);
                RepSzablony(s, nullptr);
                // A key already seen under an earlier set or kind is skipped, so each template
                // runs once, with that first set's owner, row count and sample.
                for (const RepSzablon& t : s.szablony)
                    if (!klucze.contains(t.klucz)) {
                        klucze.insert(t.klucz);
                        QTest::newRow(qPrintable(t.klucz))
                            << QString::fromLatin1(z.kod) << t.klucz << t.papier << t.tytul;
                        wlasciciele.insert(t.klucz, z.wlasciciel);
                        liczby.insert(t.klucz, z.wierszy);
                        probki.insert(t.klucz, QString::fromUtf8(z.probka));
                    }
            }
        // Fifty-three distinct keys, the count the layout test also expects.
        QCOMPARE(klucze.size(), 53);
    }

    void kazdySzablon()
    {
        QFETCH(QString, zestaw);
        QFETCH(QString, klucz);
        QFETCH(QString, papier);
        RepStan s = stan(zestaw, wlasciciele.value(klucz));
        // On its default "Z" the print range needs marked items and gives a message without them,
        // as zakresDrukowania shows; "W" lets the query run over the owner's rows.
        if (!s.params.isEmpty() && s.params[0].Nazwa == QLatin1String("Zakres drukowania"))
            s.params[0].Wartosc = jet::Value("W");
        // The employee set takes the list of active employees; every other set takes register 1's
        // item list.
        s.lista = zestaw == QLatin1String("SWPRA") ? listaPracownikow() : listaPrzedmiotow();
        QString filtr;
        const RepZapytanie z = RepSQL(s, klucz, filtr);
        QVERIFY2(z.komunikat.isEmpty(), qPrintable(z.komunikat));
        const report::ReportRows rows = RepDane(m_db, z);
        QCOMPARE(rows.count(), liczby.value(klucz));
        // A layout must exist for every catalogue key on the template's paper.
        std::optional<report::LayoutReport> r = RepDesigner(klucz, papier);
        QVERIFY(r);
        r->SetDataSource(rows);
        const report::PageModel model = report::layoutReport(*r);
        QVERIFY(!model.pages.isEmpty());
        QStringList teksty;
        for (int i = 0; i < model.pages.size(); ++i)
            teksty << model.texts(i);
        const QString probka = probki.value(klucz);
        // The sample is searched for inside every text, so it may be part of a longer one.
        QVERIFY2(teksty.filter(probka).size() > 0, qPrintable(probka + QStringLiteral(" missing")));

        // The first page heads, left to right, every column the title promises (the statistics show the
        // kind as the heading of each group), each heading whole within its column. A document's title
        // names its symbol.
        if (klucz.startsWith(QLatin1String("rapDOK")))
            return;
        QFETCH(QString, tytul);
        QList<report::PageItem> naglowki;
        bool grupy = false;
        // Headings are the first page's items whose names start with "kol". A "txtRodzaj" item
        // anywhere on the page marks the statistics' group headings.
        for (const report::PageItem& i : model.pages[0].items) {
            if (i.objectName.startsWith(QLatin1String("kol")))
                naglowki << i;
            grupy = grupy || i.objectName == QLatin1String("txtRodzaj");
        }
        // Sorting by left edge puts the headings in reading order.
        std::sort(naglowki.begin(), naglowki.end(), [](const report::PageItem& a, const report::PageItem& b) {
            return a.rect.left() < b.rect.left();
        });
        QStringList kolejne;
        for (const report::PageItem& i : naglowki) {
            kolejne << i.text;
            // The heading's measured width must not exceed its box.
            QVERIFY2(szerokoscTekstu(i) <= i.rect.width(), qPrintable(i.text + QStringLiteral(" clipped")));
        }
        // Each promised heading must come after the one before. indexOf gives -1 for a missing
        // heading, which is never above poprzedni, so absence and wrong order both fail. Only the
        // first occurrence of a repeated heading counts.
        qsizetype poprzedni = -1;
        for (const QString& n : obiecane(tytul)) {
            // The kind needs no column heading, only a group heading somewhere on the page.
            if (n == QLatin1String("Rodzaj")) {
                QVERIFY2(grupy, "no group heading");
                continue;
            }
            const qsizetype i = kolejne.indexOf(n);
            QVERIFY2(i > poprzedni, qPrintable(QStringLiteral("%1 missing or out of order in: %2")
                                                   .arg(n, kolejne.join(QStringLiteral(", ")))));
            poprzedni = i;
        }
    }

    // A tree card takes the order and depth of the owner's tree from the Parent links and writes nothing.
    void kartaDrzewa()
    {
        RepStan s = stan(QStringLiteral("KVKWP"), 1);
        // Employee 1's tree in register 1: the roots Biurko and Komputer by name, then Komputer's
        // children Dysk (with Głowica below it) and Monitor, then Antena, its own parent, after
        // the roots at depth 0. Strord numbers the result from 1.
        const report::ReportRows rows = wiersze(s, QStringLiteral("rapKVKSP1"));
        QCOMPARE(kolumna(rows, QStringLiteral("indkvi")), (QStringList{"14", "10", "12", "13", "11", "15"}));
        QCOMPARE(kolumna(rows, QStringLiteral("Strpoz")), (QStringList{"0", "0", "1", "2", "1", "0"}));
        QCOMPARE(kolumna(rows, QStringLiteral("Strord")), (QStringList{"1", "2", "3", "4", "5", "6"}));
        // Every row must still hold the planted Strord 99 and Strpoz 7, so the order is computed
        // and not stored.
        jet::Recordset rs =
            m_db.OpenRecordset(QStringLiteral("SELECT Count(*) FROM kvkar WHERE Strord <> 99 Or Strpoz <> 7"),
                               jet::dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toInt(), 0);
        rs.Close();

        // On a database opened read-only too.
        jet::Database tylkoOdczyt = jet::DBEngine::OpenDatabase(m_path, false, true);
        QString f;
        RepStan magazyn = stan(QStringLiteral("MAKVI"), 0);
        const report::ReportRows m = RepDane(tylkoOdczyt, RepSQL(magazyn, QStringLiteral("rapKVKSM2"), f));
        QCOMPARE(kolumna(m, QStringLiteral("Nazpra")), (QStringList{"[Magazyn]", "[Magazyn]"}));
        QCOMPARE(kolumna(m, QStringLiteral("Strpoz")), (QStringList{"0", "1"}));
        tylkoOdczyt.Close();
    }

    void porzadekDrzewa_data()
    {
        QTest::addColumn<QList<ElementDrzewa>>("elementy");
        QTest::addColumn<QString>("porzadek");
        const jet::Value n = jet::Value::null();
        // Siblings sort by name with Polish letters in place, "Ława" before "Zestaw" and "Stół"
        // before "Ściana". Each subtree is listed whole before the next sibling.
        QTest::newRow("siblings by name, depth first") << QList<ElementDrzewa>{{1, n, "Zestaw"},
                                                                               {2, 1, "Ściana"},
                                                                               {3, 1, "Stół"},
                                                                               {4, 3, "Noga"},
                                                                               {5, n, "Ława"}}
                                                       << "5:0 1:0 3:1 4:2 2:1";
        // Root B comes first. Then come the pair 2/3, the self-parented 4 and the cycle 6-7-8,
        // none of them reachable from a root, all at depth 0. Item 5, whose parent 99 does not
        // exist, comes last.
        QTest::newRow("loops after the roots, leftovers last")
            << QList<ElementDrzewa>{{1, n, "B"},        {2, 3, "Para2"}, {3, 2, "Para1"}, {4, 4, "Sam"},
                                    {5, 99, "Sierota"}, {6, 7, "Krąg1"}, {7, 8, "Krąg2"}, {8, 6, "Krąg3"}}
            << "1:0 3:0 2:0 4:0 6:0 7:0 8:0 5:0";
    }

    void porzadekDrzewa()
    {
        QFETCH(QList<ElementDrzewa>, elementy);
        QStringList l;
        // Each node is written as key:depth.
        for (const WezelDrzewa& w : KartaDrzewoPorzadek(elementy))
            l << QStringLiteral("%1:%2").arg(w.indkvi).arg(w.poziom);
        QTEST(l.join(QLatin1Char(' ')), "porzadek");
    }

    // "Wskazane wiersze" prints the marked items, and nothing with a message when none is marked.
    void zakresDrukowania()
    {
        RepStan s = stan(QStringLiteral("DOKPP"), 1);
        // The range's default is "Z", under which the marked keys are bound into the query.
        QCOMPARE(s.params[0].Wartosc.toString(), QStringLiteral("Z"));
        s.wybrane = {14, 10};
        QString f;
        const RepZapytanie z = RepSQL(s, QStringLiteral("rapDOKWP1"), f);
        // The two marked keys become two placeholders, and the rows come back in name order.
        QVERIFY(z.sql.contains(QStringLiteral(" And kvkar.indkvi in (?, ?)  ORDER BY kvkar.nazwa ")));
        QCOMPARE(kolumna(RepDane(m_db, z), QStringLiteral("kvkar.Nazwa")),
                 (QStringList{"Biurko", "Komputer"}));
        s.wybrane.clear();
        const RepZapytanie pusty = RepSQL(s, QStringLiteral("rapDOKWP1"), f);
        // With nothing marked, RepSQL returns no query and gives the message instead.
        QVERIFY(pusty.sql.isEmpty());
        QCOMPARE(pusty.komunikat, QStringLiteral("Nie zaznaczono przedmiotów do wydruku."));
    }

    // A print from a list without a current row, or a list template without its list, gives a message.
    void brakWiersza()
    {
        QString f;
        // No owner is given, so both the card template and the tree template return a message and
        // no query.
        RepStan s = stan(QStringLiteral("KVKWP"));
        for (const char* k : {"rapKVKWP1", "rapKVKSP3"}) {
            const RepZapytanie z = RepSQL(s, QLatin1String(k), f);
            QVERIFY(z.sql.isEmpty());
            QVERIFY(!z.komunikat.isEmpty());
        }
        RepStan lista = stan(QStringLiteral("SWPRA"));
        // The employee template needs the list's query. Given it, the one bound value passes
        // through, and the list's description becomes the filter text with a leading blank.
        QVERIFY(!RepSQL(lista, QStringLiteral("rapSWPRA1"), f).komunikat.isEmpty());
        lista.lista = listaPracownikow();
        lista.listaOpis = QStringLiteral("Aktywny = Tak; ");
        QCOMPARE(RepSQL(lista, QStringLiteral("rapSWPRA1"), f).params.size(), 1);
        QCOMPARE(f, QStringLiteral(" Aktywny = Tak; "));
        // A key the catalogue does not know gives an empty query.
        QCOMPARE(RepSQL(lista, QStringLiteral("rapNIEMA1"), f).sql, QString());
    }

    void raportPrzedmiotow()
    {
        RepStan s = stan(QStringLiteral("RPKAR"));
        // Parameter 1 is the user, and -1 picks the item of owner -1, Drukarka. The register text
        // and the user text make up the filter description in parameter order.
        s.params[0].Tekst = QStringLiteral("Sprzęt biurowy");
        s.params[1].Wartosc = jet::Value(-1);
        s.params[1].Tekst = QStringLiteral("[Kosz]");
        QString filtr;
        report::ReportRows r = wiersze(s, QStringLiteral("rapRPKAR1"), &filtr);
        QCOMPARE(kolumna(r, QStringLiteral("kvkar.Nazwa")), QStringList{"Drukarka"});
        QCOMPARE(filtr, QStringLiteral("Rejestr = Sprzęt biurowy; Użytkownik = [Kosz]"));

        // All registers, names descending.
        RepStan wszystkie = stan(QStringLiteral("RPKAR"));
        // A null register is the all-entry: all registers are printed and the register adds
        // nothing to the filter. Parameter 6 reverses the name order.
        wszystkie.params[0].Wartosc = jet::Value::null();
        wszystkie.params[6].Wartosc = jet::Value("DESC");
        r = wiersze(wszystkie, QStringLiteral("rapRPKAR7"), &filtr);
        const QStringList nazwy = kolumna(r, QStringLiteral("kvkar.Nazwa"));
        QCOMPARE(nazwy.size(), 13);
        QCOMPARE(nazwy.first(), QStringLiteral("Wiertarka"));
        // Names follow Polish order, so going down "Półka" comes after "Szafa".
        QCOMPARE(nazwy.mid(1, 3), (QStringList{"Szlifierka", "Szafa", "Półka"}));
        QCOMPARE(nazwy.last(), QStringLiteral("Antena"));
        QCOMPARE(filtr, QString());
    }

    void raportPracownikow()
    {
        RepStan s = stan(QStringLiteral("RPPRA"));
        QString filtr;
        const RepZapytanie z = RepSQL(s, QStringLiteral("rapRPPRA1"), filtr);
        // The default query ends with a non-null key condition and an ascending order on column 5.
        // It returns all three employees in name order, the inactive one included.
        QVERIFY(z.sql.endsWith(QStringLiteral("swpra.indpra Is Not Null ORDER BY 5 ASC")));
        QCOMPARE(kolumna(RepDane(m_db, z), QStringLiteral("NazwiskoImie")),
                 (QStringList{NazwiskoDlugie, "Nowak Anna", "Zieliński Piotr"}));
        // Parameter 1 picks employee 1 and parameter 4 the active ones; the filter names both, in
        // order.
        s.params[1].Wartosc = jet::Value(1);
        s.params[1].Tekst = QStringLiteral("Nowak Anna");
        s.params[4].Wartosc = jet::Value("-1");
        s.params[4].Tekst = QStringLiteral("Tak");
        const report::ReportRows r = wiersze(s, QStringLiteral("rapRPPRA2"), &filtr);
        QCOMPARE(kolumna(r, QStringLiteral("NazwiskoImie")), QStringList{"Nowak Anna"});
        QCOMPARE(filtr, QStringLiteral("Pracownik = Nowak Anna; Aktywny = Tak"));
    }

    // An item without a group or a state, or whose group is gone, is in every item report of its owner.
    void bezSlownikow_data()
    {
        QTest::addColumn<QString>("zestaw");
        QTest::addColumn<int>("wlasciciel");
        QTest::addColumn<QString>("klucz");
        QTest::addColumn<QStringList>("nazwy");
        const QStringList wszystkie{"Kabel", "Regał", "Stojak"};
        QTest::newRow("card") << "KVKWP" << 1 << "rapKVKWP2" << QStringList{"Stojak"};
        QTest::newRow("tree card") << "KVKWP" << 1 << "rapKVKSP5" << QStringList{"Stojak"};
        QTest::newRow("document") << "DOKPP" << 1 << "rapDOKWP1" << QStringList{"Stojak"};
        QTest::newRow("warehouse") << "MAKVI" << 0 << "rapMAKVI2" << QStringList{"Regał"};
        QTest::newRow("warehouse tree") << "MAKVI" << 0 << "rapKVKSM2" << QStringList{"Regał"};
        QTest::newRow("bin") << "KOKVI" << -1 << "rapKOKVI2" << QStringList{"Kabel"};
        QTest::newRow("item report") << "RPKAR" << 0 << "rapRPKAR4" << wszystkie;
    }

    void bezSlownikow()
    {
        QFETCH(QString, zestaw);
        QFETCH(int, wlasciciel);
        QFETCH(QString, klucz);
        QFETCH(QStringList, nazwy);
        // Stojak has no group or state, Regał has group 99, which does not exist, and Kabel has no
        // state. Each belongs to a different owner.
        exec(QStringLiteral(
            "INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indpra, Indgkv, Indskv, Ilosc, Cenazak) "
            "VALUES (60, 1, 'Stojak', 1, NULL, NULL, 2, 5), (61, 1, 'Regał', 0, 99, 1, 1, 5), "
            "(62, 1, 'Kabel', -1, 1, NULL, 3, 5)"));
        // The destructor deletes the three rows even when a failed check returns early, so the
        // next row starts from the same data.
        struct Sprzatanie
        {
            tst_RepSQL* t;
            ~Sprzatanie()
            {
                t->exec(QStringLiteral("DELETE FROM kvkar WHERE Indkvi >= 60 And Indkvi <= 62"));
            }
        } sprzatanie{this};
        RepStan s = stan(zestaw, wlasciciel);
        // The document prints on range "W", so it needs no marked items.
        if (zestaw == QLatin1String("DOKPP"))
            s.params[0].Wartosc = jet::Value("W");
        const report::ReportRows r = wiersze(s, klucz);
        QStringList znalezione;
        for (qsizetype i = 0; i < r.count(); ++i)
            if (r.value(i, QStringLiteral("indkvi")).toInt() >= 60) {
                znalezione << r.value(i, QStringLiteral("kvkar.Nazwa")).toString();
                // The value is the quantity times the price, whatever the group.
                QCOMPARE(r.value(i, QStringLiteral("Wartosc")).toDouble(),
                         r.value(i, QStringLiteral("Ilosc")).toDouble() * 5);
            }
        // Sorted, so the order the query returns does not matter.
        znalezione.sort();
        QCOMPARE(znalezione, nazwy);
    }

    void statystyka()
    {
        RepStan s = stan(QStringLiteral("RPSTA"));
        // Only the by-user section is switched on, and the query starts with its label. The owners
        // come sorted by name: -1 with 1 item, 0 with 2, employee 2 with three items across
        // registers and employee 1 with seven.
        for (int i : {0, 1, 3, 4})
            s.params[i].Tekst = QStringLiteral("Nie");
        s.params[2].Tekst = QStringLiteral("Tak");
        QString f;
        const RepZapytanie z = RepSQL(s, QStringLiteral("rapRPSTA1"), f);
        QVERIFY(z.sql.startsWith(QStringLiteral("SELECT '3. Wg użytkowników' As [Rodzaj], '[Magazyn]'")));
        const report::ReportRows r = RepDane(m_db, z);
        QCOMPARE(kolumna(r, QStringLiteral("Nazwa")),
                 (QStringList{"[Kosz]", "[Magazyn]", NazwiskoDlugie, "Nowak Anna"}));
        QCOMPARE(kolumna(r, QStringLiteral("Liczba")), (QStringList{"1", "2", "3", "7"}));

        // Registers of one name stay apart.
        s.params[0].Tekst = QStringLiteral("Tak");
        // With only the register section on, the two registers named "Narzędzia" give two rows,
        // not one merged row.
        s.params[2].Tekst = QStringLiteral("Nie");
        const report::ReportRows rej = wiersze(s, QStringLiteral("rapRPSTA1"));
        QCOMPARE(kolumna(rej, QStringLiteral("Nazwa")),
                 (QStringList{"Narzędzia", "Narzędzia", "Sprzęt biurowy"}));
        QCOMPARE(kolumna(rej, QStringLiteral("Elementy")), (QStringList{"0", "0", "5"}));

        // With every section off there is nothing to print, and no query.
        s.params[0].Tekst = QStringLiteral("Nie");
        QCOMPARE(RepSQL(s, QStringLiteral("rapRPSTA1"), f).sql, QString());
    }

    // A register the user's exclusion list names (written with a blank) is in no item report: not offered
    // by the "Rejestr" choice, not printed under "(wszystkie)" or when chosen, not counted by the
    // statistics.
    void wykluczoneRejestry()
    {
        // The exclusion list is read through the globals BazaDatabase and UzytIndoso, so both
        // point at the test database and a user key before the list is saved.
        BazaDatabase = m_db;
        UzytIndoso = QStringLiteral("JK");
        // The saved list names register 4, which does not exist, and register 2, written after a
        // blank.
        QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKJKswrkv"), QStringLiteral("4, 2,")));
        struct Sprzatanie
        {
            tst_RepSQL* t;
            // Deletes the saved list and clears both globals, even when a check fails first.
            ~Sprzatanie()
            {
                t->exec(QStringLiteral("DELETE FROM dbpar WHERE Indpar = 'WYKJKswrkv'"));
                BazaDatabase = jet::Database();
                UzytIndoso.clear();
            }
        } sprzatanie{this};

        RepStan s = stan(QStringLiteral("RPKAR"));
        QStringList oferowane;
        // The register parameter's Lista is a query, run here to see which registers are offered.
        jet::Recordset rs = m_db.OpenRecordset(s.params[0].Lista, jet::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            oferowane << rs.Fields(0).Value().toString();
        rs.Close();
        // Registers 3 and 1 are offered; register 2 is not.
        QCOMPARE(oferowane, (QStringList{"3", "1"}));

        s.params[0].Wartosc = jet::Value::null();
        QStringList nazwy = kolumna(wiersze(s, QStringLiteral("rapRPKAR1")), QStringLiteral("kvkar.Nazwa"));
        // All registers print twelve items, because register 2's Wiertarka is left out.
        QCOMPARE(nazwy.size(), 12);
        QVERIFY(!nazwy.contains(QStringLiteral("Wiertarka")));
        s.params[0].Wartosc = jet::Value(2);
        // Choosing the excluded register prints nothing.
        QCOMPARE(wiersze(s, QStringLiteral("rapRPKAR1")).count(), 0);

        RepStan st = stan(QStringLiteral("RPSTA"));
        // Sections 1, 3 and 4 are off, leaving registers and owners. Register 3 has one item and
        // register 1 has eleven, and employee 1 counts six without item 50.
        for (int i : {1, 3, 4})
            st.params[i].Tekst = QStringLiteral("Nie");
        const report::ReportRows r = wiersze(st, QStringLiteral("rapRPSTA1"));
        QStringList pary;
        for (qsizetype i = 0; i < r.count(); ++i)
            pary << r.value(i, QStringLiteral("Nazwa")).toString() + QLatin1Char('=') +
                        r.value(i, QStringLiteral("Liczba")).toString();
        QCOMPARE(pary, (QStringList{"Narzędzia=1", "Sprzęt biurowy=11", "[Kosz]=1", "[Magazyn]=2",
                                    NazwiskoDlugie + QStringLiteral("=3"), "Nowak Anna=6"}));
    }

    // Amounts are exact to the fourth decimal and print rounded half up to the grosz: values that end in
    // half a grosz (2,5 × 898,39 = 2 245,975) and sums that do (24 718,295 in the warehouse, 20 822,295 of a
    // group, 96 885,615 in all) print the grosz above; a thousand values of 3,9998 make 3 999,80.
    void kwoty_data()
    {
        QTest::addColumn<QString>("zestaw");
        QTest::addColumn<QString>("klucz");
        QTest::addColumn<int>("wlasciciel");
        QTest::addColumn<QStringList>("wartosci"); // numWartosc texts the pages hold (all, in order, or some)
        QTest::addColumn<QString>("suma");         // sumWartosc, empty when none
        const QStringList magazyn{"2 245,98", "22 472,32"};
        QTest::newRow("rapMAKVI3") << "MAKVI"
                                   << "rapMAKVI3" << 0 << magazyn << "24 718,30";
        QTest::newRow("rapKVKSM3") << "KVKWP"
                                   << "rapKVKSM3" << 0 << magazyn << "24 718,30";
        QTest::newRow("rapKVKSM4") << "KVKWP"
                                   << "rapKVKSM4" << 0 << magazyn << "24 718,30";
        QTest::newRow("rapRPKAR6") << "RPKAR"
                                   << "rapRPKAR6" << 0
                                   << QStringList{"2 245,98", "765,33", "17 811,00", "3,9998"} << "96 885,62";
        QTest::newRow("rapRPSTA1") << "RPSTA"
                                   << "rapRPSTA1" << 0 << QStringList{"96 885,62", "55 905,86", "20 822,30",
                                                                      "20 157,46", "3 999,80",  "24 718,30",
                                                                      "68 167,52", "68 167,52", "68 167,52"}
                                   << QString();
    }

    void kwoty()
    {
        QFETCH(QString, zestaw);
        QFETCH(QString, klucz);
        QFETCH(int, wlasciciel);
        QFETCH(QStringList, wartosci);
        QFETCH(QString, suma);
        // The amounts database is built on first use and shared by both amount tests.
        jet::Database& db = bazaKwot();
        RepStan s = stan(zestaw, wlasciciel);
        // Every statistics section is switched on.
        if (zestaw == QLatin1String("RPSTA"))
            for (RepParam& p : s.params)
                p.Tekst = QStringLiteral("Tak");
        QString f;
        const RepZapytanie z = RepSQL(s, klucz, f);
        QVERIFY2(z.komunikat.isEmpty(), qPrintable(z.komunikat));
        // RepDesigner is called here without a paper argument.
        std::optional<report::LayoutReport> r = RepDesigner(klucz);
        QVERIFY(r);
        r->SetDataSource(RepDane(db, z));
        const report::PageModel model = report::layoutReport(*r);
        QStringList naStronach;
        QString razem;
        for (const report::Page& strona : model.pages)
            for (const report::PageItem& i : strona.items) {
                if (i.objectName == QLatin1String("numWartosc"))
                    naStronach << i.text;
                if (i.objectName == QLatin1String("sumWartosc"))
                    razem = i.text;
            }
        if (zestaw == QLatin1String("RPKAR")) {
            // The price of the thousand cheap items prints to the grosz; their value is whole.
            for (const QString& w : wartosci.mid(0, 3))
                QVERIFY2(naStronach.contains(w), qPrintable(w + QStringLiteral(" missing")));
            QVERIFY(!naStronach.contains(wartosci.last()));
            QVERIFY(naStronach.contains(QStringLiteral("4,00")));
        } else {
            // Otherwise the page amounts must match exactly and in order. For the statistics these
            // are the total, groups 2, 1 and 3, owner -1, owner 0 and then employee 1 three times.
            // Employee 1's amount is 765.325 + 17 810.995 + 33 433.54 + 16 157.66 = 68 167.52, and
            // group 3's is 16 157.66 + 3 999.8 = 20 157.46.
            QCOMPARE(naStronach, wartosci);
        }
        // The sum item holds the report total; with no sum item, razem stays empty, as the
        // statistics expect.
        QCOMPARE(razem, suma);
    }

    // The data exports carry the exact decimals of the statistics' values, without binary noise.
    void kwotyEksportu_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("CSV") << int(report::fmt::Csv);
        QTest::newRow("XML") << int(report::fmt::Xml);
        QTest::newRow("DIF") << int(report::fmt::Dif);
        QTest::newRow("arkusz") << int(report::fmt::Excel80);
    }

    void kwotyEksportu()
    {
        QFETCH(int, format);
        jet::Database& db = bazaKwot();
        RepStan s = stan(QStringLiteral("RPSTA"));
        for (RepParam& p : s.params)
            p.Tekst = QStringLiteral("Tak");
        QString f;
        std::optional<report::LayoutReport> r = RepDesigner(QStringLiteral("rapRPSTA1"));
        QVERIFY(r);
        r->SetDataSource(RepDane(db, RepSQL(s, QStringLiteral("rapRPSTA1"), f)));
        report::ExportOptions o;
        o.FormatType = format;
        o.columns = r->columns;
        const QString plik = m_dir.filePath(QStringLiteral("statystyka%1").arg(format));
        // Exports the rows, the laid-out model and the layout's columns to a file named by the
        // format number.
        report::ExportReport(r->rows(), report::layoutReport(*r), o, plik);
        QStringList liczby;
        if (format == report::fmt::Excel80) {
            // The spreadsheet is a zip archive. unzip -p writes the first sheet's XML to standard
            // output, and its numeric cells are read from the <v> elements.
            QProcess p;
            p.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), plik, QStringLiteral("xl/worksheets/sheet1.xml")});
            // waitForFinished waits up to a minute and returns false when the tool cannot run,
            // which fails the test.
            QVERIFY(p.waitForFinished(60000));
            const QString arkusz = QString::fromUtf8(p.readAllStandardOutput());
            static const QRegularExpression liczba(QStringLiteral("<v>([-0-9.E+]+)</v>"));
            for (auto m = liczba.globalMatch(arkusz); m.hasNext();)
                liczby << m.next().captured(1);
        } else {
            QFile plikDanych(plik);
            QVERIFY(plikDanych.open(QIODevice::ReadOnly));
            // In the text formats only numbers with a decimal point are collected. The look-behind
            // stops a match from starting inside a longer run of digits.
            static const QRegularExpression liczba(QStringLiteral("(?<![0-9])-?[0-9]+\\.[0-9]+"));
            const QString tekst = QString::fromUtf8(plikDanych.readAll());
            for (auto m = liczba.globalMatch(tekst); m.hasNext();)
                liczby << m.next().captured(0);
        }
        // The exact amounts are the total, group 2, owner -1, owner 0 and group 1; the last two
        // end in half a grosz.
        for (const char* w : {"96885.615", "55905.86", "3999.8", "24718.295", "20822.295"})
            QVERIFY2(liczby.contains(QLatin1String(w)),
                     qPrintable(QLatin1String(w) + QStringLiteral(" not in ") + liczby.join(u' ')));
        // No number carries more than the four decimals of an amount.
        for (const QString& l : liczby)
            QVERIFY2(l.section(u'.', 1).size() <= 4, qPrintable(l));
    }

private:
    // Register 1 of its own database: the warehouse holds 2,5 × 898,39 and 22 472,32, employee 1 four
    // items, the bin a thousand of 3,9998; three item groups.
    jet::Database& bazaKwot()
    {
        // Built once; later calls return the database already open.
        if (m_kwoty.IsOpen())
            return m_kwoty;
        const QString sciezka = m_dir.filePath(QStringLiteral("kwoty.mdb"));
        StruktonUtworz(sciezka);
        m_kwoty = jet::DBEngine::OpenDatabase(sciezka);
        const auto wykonaj = [&](const QString& sql, const QList<jet::Value>& p = {}) {
            m_kwoty.Execute(sql, p, jet::dbFailOnError);
        };
        wykonaj(
            QStringLiteral("INSERT INTO swrkv (Indrkv, nazwa, Rodzaj) VALUES (1, 'Sprzęt biurowy', 'S')"));
        wykonaj(QStringLiteral(
            "INSERT INTO swgkv (Indgkv, Nazwa) VALUES (1, 'Meble'), (2, 'Elektronika'), (3, 'Narzędzia')"));
        wykonaj(QStringLiteral("INSERT INTO swskv (Indskv, Nazwa) VALUES (1, 'W użyciu')"));
        wykonaj(QStringLiteral("INSERT INTO swgpc (Indgpc, Nazwa) VALUES (1, 'Administracja')"));
        wykonaj(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Kadry')"));
        wykonaj(QStringLiteral("INSERT INTO swpra (indpra, Nazwisko, Imie, Aktywny, Indgpc, Indkom) VALUES "
                               "(1, 'Nowak', 'Anna', -1, 1, 1)"));
        // Every item has state 1 and unit "szt.", its Strord equals its key, and Strpoz is 0.
        const QString wstaw =
            QStringLiteral("INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indpra, Indgkv, Indskv, Ilosc, Indjed, "
                           "Cenazak, Numkvi, "
                           "Strord, Strpoz) VALUES (?, 1, ?, ?, ?, 1, ?, 'szt.', ?, ?, ?, 0)");
        struct Pozycja
        {
            int wlasciciel;
            int grupa;
            double ilosc;
            double cena;
        };
        // Each entry is {owner, group, quantity, price}. Owner 0 has 2.5 × 898.39 = 2245.975 and
        // 22 472.32. Employee 1 has four items, of which 2.5 × 306.13 = 765.325 and 0.5 × 35
        // 621.99 = 17 810.995 also end in half a grosz.
        const QList<Pozycja> pozycje{{0, 1, 2.5, 898.39},   {0, 2, 1, 22472.32}, {1, 1, 2.5, 306.13},
                                     {1, 1, 0.5, 35621.99}, {1, 2, 1, 33433.54}, {1, 3, 1, 16157.66}};
        int id = 0;
        for (const Pozycja& p : pozycje) {
            ++id;
            wykonaj(wstaw, {id, QStringLiteral("Pozycja %1").arg(id), p.wlasciciel, p.grupa, p.ilosc, p.cena,
                            QStringLiteral("KV/%1").arg(id), id});
        }
        // The thousand screws, keys 7 to 1006, go to owner -1 and group 3 at 3.9998 each, inserted
        // in one transaction of the default workspace.
        jet::DBEngine::DefaultWorkspace().BeginTrans();
        for (int i = 0; i < 1000; ++i) {
            ++id;
            wykonaj(wstaw, {id, QStringLiteral("Wkręt %1").arg(id), -1, 3, 1, 3.9998,
                            QStringLiteral("KV/%1").arg(id), id});
        }
        jet::DBEngine::DefaultWorkspace().CommitTrans();
        return m_kwoty;
    }

    // Opened by bazaKwot on first use; IsOpen tells whether it has been built yet.
    jet::Database m_kwoty;
    // Per template key, kazdySzablon_data writes the owner, the row count and the sample text, and
    // kazdySzablon reads them.
    QHash<QString, jet::Value> wlasciciele;
    QHash<QString, int> liczby;
    QHash<QString, QString> probki;
};

QTEST_MAIN(tst_RepSQL)
#include "tst_RepSQL.moc"
