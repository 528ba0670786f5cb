// Repair of a register whose free pages still hold rows deleted before the damage: a deleted row comes
// back only with the words that rows may be old, a table is named only where it lost rows, and the
// catalogue only where it lost an entry or the file cannot show that it lost none (saying why).
#include "BazyFixture.h"
#include "DzError.h"
#include "PageBytes.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/sql/JetSqlInternal.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <set>

namespace {

using pagebytes::be16;
using pagebytes::be32;
using pagebytes::put16;
using pagebytes::put32;
using pagebytes::Rows;
using pagebytes::Sql;

const QStringList TabeleDanych{QStringLiteral("kvkar"), QStringLiteral("swpra"), QStringLiteral("swgkv"),
                               QStringLiteral("swskv"), QStringLiteral("swgpc"), QStringLiteral("dbpar")};

const QString Katalog = QStringLiteral("Katalog bazy (opisy tabel i innych elementów)");

// The catalogue's entries ("type name").
std::set<QString> obiekty(const QString& sciezka)
{
    std::set<QString> out;
    for (const auto& [n, w] : Sql(sciezka).rows(QStringLiteral("SELECT 0, type, name FROM sqlite_master")))
        out.insert(QString::fromUtf8(w));
    return out;
}

// A file's pages, edited in memory.
struct Strony
{
    QByteArray b;
    int rozmiar = 0;
    int at(int s) const { return (s - 1) * rozmiar; }
    int naglowek(int s) const { return at(s) + (s == 1 ? 100 : 0); }
    int typ(int s) const { return uchar(b[naglowek(s)]); }
    int komorek(int s) const { return be16(b, naglowek(s) + 3); }
    bool lisc(int s) const { return typ(s) == 13 || typ(s) == 10; }
    int wskaznik(int s, int c) const { return naglowek(s) + (lisc(s) ? 8 : 12) + 2 * c; }
    // Where the page's cell c is in the file (an interior page's: its child's number).
    int komorka(int s, int c) const { return at(s) + be16(b, wskaznik(s, c)); }
    QByteArray strona(int s) const { return b.mid(at(s), rozmiar); }
    // The key of the page's cell c: a leaf's row's, or an interior cell's bound.
    qint64 klucz(int s, int c) const
    {
        int i = komorka(s, c) + (lisc(s) ? 0 : 4);
        const auto varint = [&] {
            qint64 v = 0;
            for (int n = 0; n < 9; ++n) {
                const uchar x = uchar(b[i++]);
                if (n == 8)
                    return (v << 8) | x;
                v = (v << 7) | (x & 0x7f);
                if (x < 0x80)
                    break;
            }
            return v;
        };
        if (lisc(s))
            varint(); // the payload's size
        return varint();
    }
    void zamien(int a, int c)
    {
        const QByteArray x = strona(a);
        b.replace(at(a), rozmiar, strona(c));
        b.replace(at(c), rozmiar, x);
    }
    // The pages the freelist lists.
    std::set<int> wolne() const
    {
        std::set<int> out;
        for (int pien = int(be32(b, 32)); pien > 0 && !out.count(pien);) {
            out.insert(pien);
            const int n = int(be32(b, at(pien) + 4));
            for (int i = 0; i < n; ++i)
                out.insert(int(be32(b, at(pien) + 8 + 4 * i)));
            pien = int(be32(b, at(pien)));
        }
        return out;
    }
};

Strony wczytaj(const QString& sciezka, int rozmiar)
{
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(sciezka));
    return {f.readAll(), rozmiar};
}

void zapisz(const QString& sciezka, const Strony& s)
{
    QFile f(sciezka);
    if (!f.open(QIODevice::WriteOnly) || f.write(s.b) != s.b.size())
        qFatal("cannot write %s", qPrintable(sciezka));
}

} // namespace

class TestJetSalvageUsuniete : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void uszkodzenia_data();
    void uszkodzenia();

private:
    QTemporaryDir m_dir;
    QString m_wzor;
    int m_rozmiar = 0;
    std::map<QString, Rows> m_wiersze;                // the live rows of each table
    std::map<QString, Rows> m_usuniete;               // the rows deleted
    std::map<QString, std::set<int>> m_dawne;         // b-tree -> its pages before the deletion
    std::map<QString, std::vector<int>> m_strony;     // b-tree -> its pages after it, root first
    std::map<QString, std::map<int, int>> m_liscie;   // table -> its leaves in key order -> their cells
    std::map<QString, std::map<qint64, int>> m_gdzie; // table -> key -> its leaf
};

// A register with dictionaries, database parameters, employees and items (an index on the items' numbers
// among the items' indexes); a block of items and one of employees deleted, whose rows stay on free pages.
void TestJetSalvageUsuniete::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_wzor = BazaUtworz(m_dir.filePath(QStringLiteral("wzor.mdb")));
    {
        jet::Database db = jet::DBEngine::OpenDatabase(m_wzor);
        const auto wypelnij = [&](const char* sql, int n) { BazaWypelnij(db, sql, n); };
        wypelnij("INSERT INTO swgkv (Nazwa) SELECT 'Grupa ' & x FROM c", 6);
        wypelnij("INSERT INTO swskv (Nazwa) SELECT 'Stan ' & x FROM c", 4);
        wypelnij("INSERT INTO swgpc (Nazwa) SELECT 'Zespół ' & x FROM c", 5);
        wypelnij("INSERT INTO swrkv (nazwa, Rodzaj) SELECT 'Rejestr ' & x, 'K' FROM c", 2);
        wypelnij("INSERT INTO dbpar (Indpar, Wartosc) SELECT 'Parametr' & x, 'wartość ' & x FROM c", 50);
        wypelnij("INSERT INTO swpra (Nazwisko, Imie, Aktywny, Indgpc, Uwagi) SELECT 'Nowak ' & x, 'Jan', -1, "
                 "x % 5 + 1, hex(randomblob(40)) FROM c",
                 300);
        wypelnij("INSERT INTO kvkar (Indrkv, Nazwa, Indgkv, Indskv, Indpra, Ilosc, Numkvi, Uwagi) SELECT "
                 "x % 2 + 1, 'Przedmiot ' & x, x % 6 + 1, x % 4 + 1, x % 300 + 1, x, 'KV/' & (10000 + x), "
                 "hex(randomblob(50)) FROM c",
                 2000);
        db.Close();
    }
    std::map<QString, Rows> wszystkie;
    {
        Sql przed(m_wzor);
        for (const auto& [n, w] : przed.rows(QStringLiteral("SELECT pageno, name FROM dbstat")))
            m_dawne[QString::fromUtf8(w.mid(2).chopped(1))].insert(int(n));
        for (const QString& t : TabeleDanych)
            wszystkie[t] = przed.table(t);
    }
    {
        // Deleted with the layer's collation and functions, the rows left on the pages they free (SQLite
        // here may be built to overwrite them).
        sqlite3* db = nullptr;
        QVERIFY(sqlite3_open(QFile::encodeName(m_wzor).constData(), &db) == SQLITE_OK);
        jet::detail::registerFunctions(db);
        const int rc = sqlite3_exec(db,
                                    "PRAGMA secure_delete = OFF;"
                                    "DELETE FROM kvkar WHERE Indkvi BETWEEN 801 AND 1200;"
                                    "DELETE FROM swpra WHERE indpra BETWEEN 101 AND 200;",
                                    nullptr, nullptr, nullptr);
        const QString blad = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        QVERIFY2(rc == SQLITE_OK, qPrintable(blad));
    }
    QVERIFY(!QFile::exists(m_wzor + QStringLiteral("-wal")));
    Sql s(m_wzor);
    m_rozmiar = int(s.rows(QStringLiteral("SELECT page_size FROM pragma_page_size")).front().first);
    for (const QString& t : TabeleDanych) {
        m_wiersze[t] = s.table(t);
        for (const auto& [k, w] : wszystkie[t]) {
            if (!m_wiersze[t].count(k))
                m_usuniete[t][k] = w;
        }
    }
    QCOMPARE(m_usuniete[QStringLiteral("kvkar")].size(), std::size_t(400));
    QCOMPARE(m_usuniete[QStringLiteral("swpra")].size(), std::size_t(100));
    for (const auto& [n, w] : s.rows(QStringLiteral("SELECT pageno, name FROM dbstat ORDER BY name, path")))
        m_strony[QString::fromUtf8(w.mid(2).chopped(1))].push_back(int(n));
    for (const QString& t : TabeleDanych) {
        auto klucz = m_wiersze[t].begin();
        for (const auto& [n, w] :
             s.rows(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = '%1' AND "
                                   "pagetype = 'leaf' ORDER BY path")
                        .arg(t))) {
            m_liscie[t][int(n)] = w.mid(2).chopped(1).toInt();
            for (int c = w.mid(2).chopped(1).toInt(); c > 0 && klucz != m_wiersze[t].end(); --c, ++klucz)
                m_gdzie[t][klucz->first] = int(n);
        }
        QCOMPARE(m_gdzie[t].size(), m_wiersze[t].size());
    }
    QCOMPARE(m_wiersze[QStringLiteral("dbpar")].size(), std::size_t(50));
}

void TestJetSalvageUsuniete::uszkodzenia_data()
{
    QTest::addColumn<QString>("szkoda");
    QTest::addColumn<bool>("sukces"); // every row back, nothing said lost or old
    // The pointer of the items' number index to the leaf before the deleted block aimed at a free leaf of
    // that index that still lists the deleted numbers: an index page on the free list is no witness.
    QTest::newRow("indeks numerów wskazuje swój wolny liść") << QStringLiteral("indeks na wolny") << true;
    // A free leaf of deleted employees swapped with a leaf of the items' number index: nothing tells
    // its rows from live ones the tree lost, so they come back, said.
    QTest::newRow("wolny liść pracowników zamieniony z liściem indeksu przedmiotów")
        << QStringLiteral("wolny z indeksem") << false;
    // The employees' last leaf's bytes on a free leaf: with no index, its rows are the live ones as they
    // fill the range its parent gives, up to the AutoNumber counter.
    QTest::newRow("ostatni liść pracowników skopiowany na wolny")
        << QStringLiteral("kopia ostatniego") << true;
    // A free leaf of deleted employees copied over a live leaf of the items: the items lost its rows, the
    // employees nothing (the copy holds the free page's rows); also where the header counts a free page
    // more than the freelist lists.
    QTest::newRow("wolny liść pracowników na żywym liściu przedmiotów")
        << QStringLiteral("wolny na zywym") << false;
    QTest::newRow("wolny liść pracowników na żywym liściu przedmiotów, licznik wolnych stron zawyżony")
        << QStringLiteral("wolny na zywym, licznik") << false;
    // A free leaf of the items whose keys lie on both sides of the bound the parent gives the live leaf
    // before the deleted block, swapped with that leaf, the items' indexes unreadable: the live rows, on a
    // listed page fitting that range, come back; the deleted ones the tree now reaches only with the
    // words that rows may be old.
    QTest::newRow("wolny liść przedmiotów przez granicę zamieniony z żywym, indeksy nieczytelne")
        << QStringLiteral("wolny przez granice") << false;
    // Two cell pointers of a live leaf out of order: every row is still there.
    QTest::newRow("dwa wskaźniki komórek liścia pracowników zamienione")
        << QStringLiteral("wskazniki") << true;
    // The catalogue's root written over with random bytes from its cells on: the parameters' rows, on a
    // page of their own, stay.
    for (const int ziarno : {1, 2, 3}) {
        QTest::newRow(qPrintable(QStringLiteral("korzeń katalogu losowymi bajtami %1").arg(ziarno)))
            << QStringLiteral("katalog losowo %1").arg(ziarno) << false;
        // And the catalogue's leaf naming the parameters zeroed: their table stands on the root the
        // structure gives it.
        QTest::newRow(qPrintable(
            QStringLiteral("korzeń katalogu losowymi bajtami %1, jego liść wyzerowany").arg(ziarno)))
            << QStringLiteral("katalog losowo %1 lisc").arg(ziarno) << false;
    }
    // A leaf of the items zeroed: its parent names it, no catalogue entry can have been there.
    QTest::newRow("liść przedmiotów wyzerowany") << QStringLiteral("lisc zero") << false;
}

// Every row saved is its table's own (a deleted one only where the loss says rows may be old); the
// loss said is never below the loss; the catalogue is named only where an entry is missing or with why.
void TestJetSalvageUsuniete::uszkodzenia()
{
    QFETCH(QString, szkoda);
    QFETCH(bool, sukces);
    const QString p = m_dir.filePath(QStringLiteral("uszkodzona.mdb"));
    QFile::remove(p);
    QVERIFY(QFile::copy(m_wzor, p));
    QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Strony f = wczytaj(p, m_rozmiar);
    const std::set<int> wolne = f.wolne();
    // The free pages that were pages of a b-tree before the deletion, and are still of its kind.
    const auto wolneZ = [&](const QString& drzewo, int typ) {
        std::vector<int> out;
        for (const int s : m_dawne[drzewo]) {
            if (wolne.count(s) && f.typ(s) == typ && f.komorek(s) > 0)
                out.push_back(s);
        }
        return out;
    };
    const std::vector<int>& numery = m_strony[QStringLiteral("kvkar:Numkvi")];
    std::set<qint64> mogaPrzepasc;
    if (szkoda == QLatin1String("indeks na wolny")) {
        const std::vector<int> kandydaci = wolneZ(QStringLiteral("kvkar:Numkvi"), 10);
        QVERIFY(!kandydaci.empty());
        // The root's cell pointing to the leaf holding the numbers just before the block.
        const int korzen = numery.front();
        QCOMPARE(f.typ(korzen), 2);
        int cel = -1;
        for (int c = 0; c < f.komorek(korzen) && cel < 0; ++c) {
            if (f.strona(int(be32(f.b, f.komorka(korzen, c)))).contains("KV/10800"))
                cel = f.komorka(korzen, c);
        }
        QVERIFY(cel >= 0);
        put32(f.b, cel, quint32(kandydaci.front()));
    } else if (szkoda == QLatin1String("wolny z indeksem")) {
        const std::vector<int> kandydaci = wolneZ(QStringLiteral("swpra"), 13);
        QVERIFY(!kandydaci.empty());
        int lisc = -1;
        for (const int s : numery) {
            if (f.typ(s) == 10)
                lisc = s;
        }
        QVERIFY(lisc > 0);
        f.zamien(kandydaci.front(), lisc);
    } else if (szkoda.startsWith(QLatin1String("wolny na zywym"))) {
        const std::vector<int> kandydaci = wolneZ(QStringLiteral("swpra"), 13);
        QVERIFY(!kandydaci.empty());
        const int lisc = m_gdzie[QStringLiteral("kvkar")][1500];
        f.b.replace(f.at(lisc), m_rozmiar, f.strona(kandydaci.front()));
        if (szkoda.endsWith(QLatin1String("licznik")))
            put32(f.b, 36, be32(f.b, 36) + 1);
        for (const auto& [k, s] : m_gdzie[QStringLiteral("kvkar")]) {
            if (s == lisc)
                mogaPrzepasc.insert(k);
        }
    } else if (szkoda == QLatin1String("wolny przez granice")) {
        const int lisc = m_gdzie[QStringLiteral("kvkar")][800];
        const int korzen = m_strony[QStringLiteral("kvkar")].front();
        QCOMPARE(f.typ(korzen), 5);
        qint64 granica = -1;
        for (int c = 0; c < f.komorek(korzen); ++c) {
            if (int(be32(f.b, f.komorka(korzen, c))) == lisc)
                granica = f.klucz(korzen, c);
        }
        QVERIFY(granica >= 800);
        int wolny = -1;
        for (const int s : wolneZ(QStringLiteral("kvkar"), 13)) {
            if (f.klucz(s, 0) <= granica && f.klucz(s, f.komorek(s) - 1) > granica)
                wolny = s;
        }
        QVERIFY2(wolny > 0, "a free leaf of the items across the bound");
        f.zamien(lisc, wolny);
        // No index of the items tells which rows are live.
        for (const auto& [drzewo, strony] : m_strony) {
            if (drzewo.startsWith(QLatin1String("kvkar:")))
                f.b.replace(f.at(strony.front()), m_rozmiar, QByteArray(m_rozmiar, '\0'));
        }
    } else if (szkoda == QLatin1String("kopia ostatniego")) {
        const std::vector<int> kandydaci = wolneZ(QStringLiteral("swpra"), 13);
        QVERIFY(!kandydaci.empty());
        const int ostatni = m_gdzie[QStringLiteral("swpra")][300];
        f.b.replace(f.at(kandydaci.front()), m_rozmiar, f.strona(ostatni));
    } else if (szkoda == QLatin1String("wskazniki")) {
        const int lisc = m_gdzie[QStringLiteral("swpra")][201];
        const int a = be16(f.b, f.wskaznik(lisc, 0));
        put16(f.b, f.wskaznik(lisc, 0), be16(f.b, f.wskaznik(lisc, 1)));
        put16(f.b, f.wskaznik(lisc, 1), a);
    } else if (szkoda.startsWith(QLatin1String("katalog losowo"))) {
        QRandomGenerator los(szkoda.section(QLatin1Char(' '), 2, 2).toUInt());
        for (int i = f.at(1) + be16(f.b, 100 + 5); i < f.at(2); ++i)
            f.b[i] = char(los.bounded(256));
        if (szkoda.endsWith(QLatin1String(" lisc"))) {
            const int lisc = m_strony[QStringLiteral("sqlite_schema")][1];
            QVERIFY(f.strona(lisc).contains("dbpar"));
            f.b.replace(f.at(lisc), m_rozmiar, QByteArray(m_rozmiar, '\0'));
        }
    } else if (szkoda == QLatin1String("lisc zero")) {
        const int lisc = std::next(m_liscie[QStringLiteral("kvkar")].begin(), 3)->first;
        f.b.replace(f.at(lisc), m_rozmiar, QByteArray(m_rozmiar, '\0'));
        for (const auto& [k, s] : m_gdzie[QStringLiteral("kvkar")]) {
            if (s == lisc)
                mogaPrzepasc.insert(k);
        }
    }
    zapisz(p, f);
    const std::set<QString> bylo = obiekty(m_wzor);

    jet::RepairResult wynik;
    try {
        wynik = jet::DBEngine::RepairDatabase(p, SchemaTabeleDef());
    } catch (const DzError& e) {
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
    }
    const QString komunikat = wynik.whole() ? NaprawaSukcesTekst(QStringLiteral("uszkodzona.mdb"), wynik)
                                            : NaprawaStratyTekst(QStringLiteral("uszkodzona.mdb"), wynik);
    Sql s(p);
    for (const QString& t : TabeleDanych) {
        const Rows teraz = s.table(t);
        const auto strata = std::find_if(wynik.losses.begin(), wynik.losses.end(),
                                         [&](const jet::RepairLoss& l) { return l.table == t; });
        const bool stare = strata != wynik.losses.end() && strata->mayBeOld;
        qint64 zachowane = 0;
        for (const auto& [k, w] : teraz) {
            const auto usuniety = m_usuniete[t].find(k);
            if (!m_wiersze[t].count(k) && usuniety != m_usuniete[t].end() && usuniety->second == w) {
                QVERIFY2(
                    stare,
                    qPrintable(
                        QStringLiteral("%1: deleted row %2 back, unsaid\n%3").arg(t).arg(k).arg(komunikat)));
                continue;
            }
            QVERIFY2(m_wiersze[t].count(k) && m_wiersze[t].at(k) == w,
                     qPrintable(QStringLiteral("%1: row %2 never was so").arg(t).arg(k)));
            ++zachowane;
        }
        for (const auto& [k, w] : m_wiersze[t])
            QVERIFY2(teraz.count(k) || (t == QLatin1String("kvkar") && mogaPrzepasc.count(k)),
                     qPrintable(QStringLiteral("%1: row %2 not saved\n%3").arg(t).arg(k).arg(komunikat)));
        const qint64 stracone = qint64(m_wiersze[t].size()) - zachowane;
        if (stracone > 0) {
            QVERIFY2(strata != wynik.losses.end(), qPrintable(t + QStringLiteral(" lost rows, not named")));
            QVERIFY(strata->lost() <= stracone);
        } else if (strata != wynik.losses.end()) {
            QVERIFY2(!strata->exact && strata->lost() == 0, qPrintable(t + QStringLiteral(": a loss said")));
        }
    }
    // The catalogue: named where an entry is missing; where none is, only with why its count is unknown.
    const std::set<QString> jest = obiekty(p);
    const bool brak = !std::includes(jest.begin(), jest.end(), bylo.begin(), bylo.end());
    const auto katalog = std::find_if(wynik.losses.begin(), wynik.losses.end(),
                                      [](const jet::RepairLoss& l) { return l.table == Katalog; });
    if (brak)
        QVERIFY2(katalog != wynik.losses.end(), qPrintable(komunikat));
    else if (katalog != wynik.losses.end())
        QVERIFY2(!katalog->why.isEmpty(), qPrintable(komunikat));
    if (szkoda.startsWith(QLatin1String("wolny na zywym")))
        QVERIFY2(std::none_of(wynik.losses.begin(), wynik.losses.end(),
                              [](const jet::RepairLoss& l) { return l.table == QLatin1String("swpra"); }),
                 qPrintable(komunikat));
    if (szkoda == QLatin1String("lisc zero"))
        QVERIFY2(katalog == wynik.losses.end(), qPrintable(komunikat));
    if (sukces)
        QVERIFY2(wynik.whole() && wynik.losses.isEmpty(), qPrintable(komunikat));
}

QTEST_GUILESS_MAIN(TestJetSalvageUsuniete)
#include "tst_JetSalvageUsuniete.moc"
