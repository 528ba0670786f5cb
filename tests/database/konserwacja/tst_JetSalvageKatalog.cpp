// Repair of a database of this program whose catalogue lost a leaf: cut off behind a pointer aimed at
// an empty leaf, with another leaf lost, or overwritten. Every program table and rule is made again with
// its rows, no catalogue entry becomes a row, and entries no page or the structure gives back are told.
#include "BazyFixture.h"
#include "DzError.h"
#include "PageBytes.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

using pagebytes::Sql;

// Every table of a file with its rows, and the objects of its catalogue ("type name").
struct Zawartosc
{
    std::map<QString, std::multiset<QByteArray>> tabele;
    std::set<QString> obiekty;
};

Zawartosc cala(const QString& sciezka)
{
    Sql s(sciezka);
    Zawartosc z;
    for (const auto& [n, w] : s.rows(QStringLiteral("SELECT 0, type, name FROM sqlite_master"))) {
        const QList<QByteArray> p = w.split('|');
        const QString typ = QString::fromUtf8(p[0].mid(2));
        const QString nazwa = QString::fromUtf8(p[1].mid(2));
        z.obiekty.insert(typ + QLatin1Char(' ') + nazwa);
        if (typ == QLatin1String("table") && !nazwa.startsWith(QLatin1String("sqlite_"))) {
            auto& wiersze = z.tabele[nazwa];
            for (const auto& [k, r] : s.rows(QStringLiteral("SELECT _rowid_, * FROM \"%1\"").arg(nazwa)))
                wiersze.insert(QByteArray::number(k) + '|' + r);
        }
    }
    return z;
}

} // namespace

class TestJetSalvageKatalog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void katalogBezLiscia_data();
    void katalogBezLiscia();

private:
    QString kopia(const QString& nazwa) const;

    QTemporaryDir m_dir;
    QString m_wzor;
    int m_strona = 0;
};

// A register with rows in its dictionaries, employees and items, the other program tables empty.
void TestJetSalvageKatalog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_wzor = BazaUtworz(m_dir.filePath(QStringLiteral("wzor.mdb")));
    {
        jet::Database db = jet::DBEngine::OpenDatabase(m_wzor);
        const auto wypelnij = [&](const char* sql, int n) { BazaWypelnij(db, sql, n); };
        wypelnij("INSERT INTO swgkv (Nazwa) SELECT 'Grupa ' & x FROM c", 6);
        wypelnij("INSERT INTO swskv (Nazwa) SELECT 'Stan ' & x FROM c", 4);
        wypelnij("INSERT INTO swrkv (nazwa, Rodzaj) SELECT 'Rejestr ' & x, 'K' FROM c", 2);
        wypelnij("INSERT INTO swpra (Nazwisko, Imie, Aktywny) SELECT 'Nowak ' & x, 'Jan', -1 FROM c", 40);
        wypelnij("INSERT INTO kvkar (Indrkv, Nazwa, Indgkv, Indskv, Indpra, Ilosc, Numkvi) SELECT x % 2 + 1, "
                 "'Przedmiot ' & x, x % 6 + 1, x % 4 + 1, x % 40 + 1, x, 'KV/' & x FROM c",
                 300);
        db.Close();
    }
    m_strona = int(Sql(m_wzor).rows(QStringLiteral("SELECT page_size FROM pragma_page_size")).front().first);
    QVERIFY(m_strona >= 512);
}

QString TestJetSalvageKatalog::kopia(const QString& nazwa) const
{
    const QString p = m_dir.filePath(nazwa + QStringLiteral(".mdb"));
    QFile::remove(p);
    if (!QFile::copy(m_wzor, p))
        qFatal("cannot copy");
    QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return p;
}

void TestJetSalvageKatalog::katalogBezLiscia_data()
{
    // The catalogue leaf damaged: one whose program tables are all empty (with their rules), one naming
    // a table with rows, or one of the user's views only; how: the root's pointer to it aimed at an empty
    // table's leaf (the leaf cut off, whole), that and another catalogue leaf zeroed, or the leaf itself
    // overwritten with an empty leaf (its entries gone), or its cells out of order on a page whose free
    // space is miscounted (every entry on it still reads).
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("szkoda");
    QTest::newRow("wskaźnik na pusty liść, tabele puste") << "puste"
                                                          << "wskaznik";
    QTest::newRow("wskaźnik na pusty liść, tabela z wierszami") << "pelne"
                                                                << "wskaznik";
    QTest::newRow("wskaźnik na pusty liść i inny liść katalogu wyzerowany") << "puste"
                                                                            << "wskaznik i zero";
    QTest::newRow("liść katalogu z pustymi tabelami nadpisany pustym liściem") << "puste"
                                                                               << "nadpisany";
    QTest::newRow("liść katalogu z widokami użytkownika nadpisany pustym liściem") << "uzytkownika"
                                                                                   << "nadpisany";
    QTest::newRow("liść katalogu z komórkami nie po kolei i złym licznikiem wolnych bajtów") << "pelne"
                                                                                             << "kolejnosc";
}

// Every program table and rule is there after the repair, made again where the catalogue lost it, with
// the rows it had; no catalogue entry becomes a row of a table; a loss of entries the structure does not
// give again is never a success.
void TestJetSalvageKatalog::katalogBezLiscia()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, szkoda);
    const QString p = kopia(QStringLiteral("katalog bez liścia %1").arg(QTest::currentDataTag()));
    // Beside the program's tables, a table of the user's whose rows have the catalogue's shape, and views
    // of it whose long texts fill catalogue leaves of their own.
    QString widoki;
    for (int i = 1; i <= 5; ++i)
        widoki += QStringLiteral("CREATE VIEW piec_w%1 AS SELECT typ /*%2*/ FROM piec;")
                      .arg(i)
                      .arg(QString(1800, QLatin1Char('w')));
    Sql(p, true).exec(
        QStringLiteral("CREATE TABLE piec (typ TEXT, nazwa TEXT, tabela TEXT, korzen, tekst TEXT);"
                       "INSERT INTO piec VALUES ('a', 'b', 'c', 1, 'd'), ('e', 'f', 'g', 2, 'h');") +
        widoki);
    const Zawartosc przed = cala(p);
    // The catalogue's leaves in key order and the entries of each (their rows in key order), each table
    // with its row count and root.
    auto s = std::make_unique<Sql>(p);
    std::vector<std::pair<int, std::vector<QString>>> liscie;
    for (const auto& [n, w] :
         s->rows(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = 'sqlite_schema' "
                                "AND pagetype = 'leaf' ORDER BY path")))
        liscie.push_back({int(n), std::vector<QString>(w.mid(2).chopped(1).toInt())});
    QVERIFY(liscie.size() >= 3);
    std::map<QString, std::pair<qint64, int>> tabele; // name -> rows, root
    {
        std::size_t l = 0, i = 0;
        for (const auto& [k, w] : s->rows(
                 QStringLiteral("SELECT rowid, type, name, rootpage FROM sqlite_master ORDER BY rowid"))) {
            const QList<QByteArray> p = w.split('|');
            while (l < liscie.size() && i >= liscie[l].second.size()) {
                ++l;
                i = 0;
            }
            QVERIFY(l < liscie.size());
            const QString nazwa = QString::fromUtf8(p[1].mid(2));
            liscie[l].second[i++] = QString::fromUtf8(p[0].mid(2)) + QLatin1Char(' ') + nazwa;
            if (p[0].mid(2) == "table" && !nazwa.startsWith(QLatin1String("sqlite_"))) {
                const qint64 ile =
                    s->rows(QStringLiteral("SELECT count(*) FROM \"%1\" NOT INDEXED").arg(nazwa))
                        .front()
                        .first;
                tabele[nazwa] = {ile, p[2].mid(2).toInt()};
            }
        }
    }
    // The leaf: below the root, naming program tables all empty (the most rules of such), one with rows,
    // or the user's views only.
    const auto stan = [&](const std::vector<QString>& wpisy, int& puste, int& pelne, int& wyzwalacze) {
        puste = pelne = wyzwalacze = 0;
        for (const QString& w : wpisy) {
            if (w.startsWith(QLatin1String("trigger ")))
                ++wyzwalacze;
            const auto t = tabele.find(w.mid(6));
            if (w.startsWith(QLatin1String("table ")) && t != tabele.end())
                ++(t->second.first ? pelne : puste);
        }
    };
    std::size_t cel = liscie.size();
    int najwiecej = -1;
    for (std::size_t l = 0; l < liscie.size(); ++l) {
        int puste, pelne, wyzwalacze;
        stan(liscie[l].second, puste, pelne, wyzwalacze);
        const bool widokiTylko =
            std::all_of(liscie[l].second.begin(), liscie[l].second.end(),
                        [](const QString& w) { return w.startsWith(QLatin1String("view piec_w")); });
        const bool pasuje = rodzaj == QLatin1String("uzytkownika") ? widokiTylko
                            : rodzaj == QLatin1String("pelne")     ? pelne > 0
                                                                   : (puste > 0 && pelne == 0);
        if (pasuje && puste + wyzwalacze > najwiecej) {
            najwiecej = puste + wyzwalacze;
            cel = l;
        }
    }
    QVERIFY2(cel < liscie.size(), "a catalogue leaf of the kind wanted");
    const int lisc = liscie[cel].first;
    // An empty table's leaf whose entry is on another catalogue leaf, of a table without an index where
    // there is one (no index then vouches for its tree).
    int pusty = 0;
    bool bezIndeksu = false;
    for (const auto& [nazwa, t] : tabele) {
        const auto& wpisy = liscie[cel].second;
        const bool bez = s->rows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND "
                                                "tbl_name = '%1'")
                                     .arg(nazwa))
                             .empty();
        if (t.first == 0 && (bez || !bezIndeksu) &&
            std::find(wpisy.begin(), wpisy.end(), QStringLiteral("table ") + nazwa) == wpisy.end()) {
            pusty = t.second;
            bezIndeksu = bez;
        }
    }
    QVERIFY(pusty > 0);
    qInfo("catalogue leaf %d, empty leaf %d%s", lisc, pusty, bezIndeksu ? " (no index)" : "");
    s.reset();
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bajty = f.readAll();
        const auto be32 = [&](qsizetype at) {
            return (uint(uchar(bajty[at])) << 24) | (uint(uchar(bajty[at + 1])) << 16) |
                   (uint(uchar(bajty[at + 2])) << 8) | uint(uchar(bajty[at + 3]));
        };
        const auto put32 = [&](qsizetype at, uint v) {
            for (int i = 0; i < 4; ++i)
                bajty[at + i] = char(v >> (24 - 8 * i));
        };
        if (szkoda == QLatin1String("kolejnosc")) {
            // Its first two cell pointers swapped and its count of fragment bytes one too high: the leaf
            // does not read whole, yet every entry on it reads.
            const qsizetype at = qsizetype(lisc - 1) * m_strona;
            QVERIFY(liscie[cel].second.size() >= 2);
            for (int i = 0; i < 2; ++i)
                std::swap(bajty[at + 8 + i], bajty[at + 10 + i]);
            bajty[at + 7] = char(uchar(bajty[at + 7]) + 1);
        } else if (szkoda == QLatin1String("nadpisany")) {
            bajty.replace(qsizetype(lisc - 1) * m_strona, m_strona,
                          bajty.mid(qsizetype(pusty - 1) * m_strona, m_strona));
        } else {
            // Page 1 is the catalogue's interior root: its cells' child pointers and the right-most one.
            QCOMPARE(int(bajty[100]), 5);
            std::vector<qsizetype> wskazniki{108};
            const int komorek = (uchar(bajty[103]) << 8) | uchar(bajty[104]);
            for (int c = 0; c < komorek; ++c)
                wskazniki.push_back((uchar(bajty[112 + 2 * c]) << 8) | uchar(bajty[113 + 2 * c]));
            const auto at = std::find_if(wskazniki.begin(), wskazniki.end(),
                                         [&](qsizetype w) { return int(be32(w)) == lisc; });
            QVERIFY2(at != wskazniki.end(), "the root points at the leaf");
            put32(*at, uint(pusty));
            if (szkoda == QLatin1String("wskaznik i zero")) {
                const std::size_t inny = cel == 0 ? 1 : 0;
                bajty.replace(qsizetype(liscie[inny].first - 1) * m_strona, m_strona,
                              QByteArray(m_strona, '\0'));
            }
        }
        f.seek(0);
        f.write(bajty);
    }
    jet::RepairResult wynik;
    try {
        wynik = jet::DBEngine::RepairDatabase(p, SchemaTabeleDef());
    } catch (const DzError& e) {
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
    }
    const QString komunikat = NaprawaStratyTekst(QStringLiteral("katalog.mdb"), wynik);
    const Zawartosc po = cala(p);
    bool wszystkie = true;
    for (const auto& [t, wiersze] : po.tabele) {
        // No row that the table never had: a catalogue entry is no row of any table.
        const auto& byly = przed.tabele.at(t);
        for (const QByteArray& w : wiersze)
            QVERIFY2(byly.count(w), qPrintable(t + QStringLiteral(": ") + QString::fromUtf8(w.left(200))));
        if (szkoda != QLatin1String("wskaznik i zero"))
            QVERIFY2(wiersze == byly, qPrintable(t));
        wszystkie = wszystkie && wiersze == byly;
    }
    if (rodzaj == QLatin1String("uzytkownika")) {
        // Views no page names any more: not a success, the catalogue's loss told, and why its count is
        // not known (the leaf the root names holds none of the entries it held).
        QVERIFY2(komunikat.contains(QLatin1String("Katalog bazy")), qPrintable(komunikat));
        QVERIFY2(komunikat.contains(QStringLiteral("strona katalogu jest nieczytelna albo zastąpiona inną")),
                 qPrintable(komunikat));
        return;
    }
    QCOMPARE(po.obiekty, przed.obiekty);
    // Every entry and row back: a success (the entries of a leaf of the program's objects alone, no more
    // than its keys could hold, are made again from the structure, the tables' roots where the structure
    // puts them); else never.
    QVERIFY2(wynik.whole() == wszystkie, qPrintable(komunikat));
}

QTEST_GUILESS_MAIN(TestJetSalvageKatalog)
#include "tst_JetSalvageKatalog.moc"
