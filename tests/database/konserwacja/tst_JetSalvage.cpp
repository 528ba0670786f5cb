// Repair of a database of this program damaged in the ways files get damaged: every row on a page that
// survived is saved into its own table with its own content, and nothing else; the counts of the loss
// and the AutoNumber counters after it.
#include "BazyFixture.h"
#include "DzError.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <map>
#include <set>

namespace {

using Wiersze = std::map<qint64, QByteArray>; // key -> the row's values
using Tabele = std::map<QString, Wiersze>;

// Tables whose records have the shape of another table's: a key and a required name, or two texts (as
// the database parameters).
const QStringList JedenKsztalt{QStringLiteral("swgkv"), QStringLiteral("swskv"), QStringLiteral("swgpc"),
                               QStringLiteral("swjed")};

const QStringList TabeleDanych{QStringLiteral("kvkar"), QStringLiteral("swpra"), QStringLiteral("swgkv"),
                               QStringLiteral("swskv"), QStringLiteral("swgpc"), QStringLiteral("swjed"),
                               QStringLiteral("swpko")};

class Sql
{
public:
    explicit Sql(const QString& sciezka)
    {
        if (sqlite3_open_v2(QFile::encodeName(sciezka).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            qFatal("cannot open %s", qPrintable(sciezka));
    }
    ~Sql() { sqlite3_close_v2(db); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    // Each row of the query: its first column and the rest joined.
    std::vector<std::pair<qint64, QByteArray>> rows(const QString& sql) const
    {
        std::vector<std::pair<qint64, QByteArray>> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(db));
        while (sqlite3_step(st) == SQLITE_ROW) {
            QByteArray reszta;
            for (int c = 1; c < sqlite3_column_count(st); ++c) {
                reszta += QByteArray::number(sqlite3_column_type(st, c)) + ':';
                reszta += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                reszta += '|';
            }
            out.emplace_back(sqlite3_column_int64(st, 0), reszta);
        }
        sqlite3_finalize(st);
        return out;
    }
    sqlite3* db = nullptr;
};

// Runs statements on a file directly.
void wykonaj(const QString& sciezka, const QString& sql)
{
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(sciezka).constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK);
    char* blad = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &blad);
    const QString tekst = QString::fromUtf8(blad ? blad : "");
    sqlite3_free(blad);
    sqlite3_close_v2(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(tekst));
}

QString literal(QString s)
{
    return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QByteArray zawartosc(const QString& sciezka)
{
    QFile f(sciezka);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Tabele odczytaj(const QString& sciezka)
{
    Sql s(sciezka);
    Tabele t;
    for (const QString& nazwa : TabeleDanych)
        for (const auto& [k, w] : s.rows(QStringLiteral("SELECT _rowid_, * FROM %1").arg(nazwa)))
            t[nazwa][k] = w;
    return t;
}

// SQLite's opens of each main database file, by path: a file system over the default one that counts.
class Otwarcia
{
public:
    static void wlacz()
    {
        if (s_prawdziwy)
            return;
        s_prawdziwy = sqlite3_vfs_find(nullptr);
        s_vfs = *s_prawdziwy;
        s_vfs.zName = "otwarcia";
        s_vfs.xOpen = &otworz;
        QVERIFY(sqlite3_vfs_register(&s_vfs, 1) == SQLITE_OK);
    }
    static int ile(const QString& sciezka) { return s_liczba[QFileInfo(sciezka).absoluteFilePath()]; }
    static void zeruj() { s_liczba.clear(); }

private:
    static int otworz(sqlite3_vfs*, sqlite3_filename nazwa, sqlite3_file* plik, int flagi, int* wynik)
    {
        if (nazwa && (flagi & SQLITE_OPEN_MAIN_DB))
            ++s_liczba[QFileInfo(QString::fromUtf8(nazwa)).absoluteFilePath()];
        return s_prawdziwy->xOpen(s_prawdziwy, nazwa, plik, flagi, wynik);
    }
    static inline sqlite3_vfs* s_prawdziwy = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline std::map<QString, int> s_liczba;
};

} // namespace

class TestJetSalvage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void uszkodzenia_data();
    void uszkodzenia();
    void katalogJakoDane_data();
    void katalogJakoDane();
    void slowaPliku_data();
    void slowaPliku();

private:
    QString kopia(const QString& nazwa) const;

    QTemporaryDir m_dir;
    QString m_wzor;
    int m_strona = 0;
    int m_stron = 0;
    Tabele m_wiersze;
    std::map<QString, std::map<qint64, int>> m_liscie; // table -> key -> its leaf page
    std::map<QString, std::vector<int>> m_strony;      // b-tree (table or index) -> its pages, root first
    std::map<QString, qint64> m_liczniki;
};

void TestJetSalvage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Otwarcia::wlacz();
    m_wzor = BazaUtworz(m_dir.filePath(QStringLiteral("wzor.mdb")));
    {
        jet::Database db = jet::DBEngine::OpenDatabase(m_wzor);
        const auto wypelnij = [&](const char* sql, int n) { BazaWypelnij(db, sql, n); };
        wypelnij("INSERT INTO swgkv (Nazwa) SELECT 'Grupa ' & x FROM c", 6);
        wypelnij("INSERT INTO swskv (Nazwa) SELECT 'Stan ' & x FROM c", 4);
        wypelnij("INSERT INTO swgpc (Nazwa) SELECT 'Zespół ' & x FROM c", 5);
        wypelnij("INSERT INTO swjed (Indjed, Nazwa) SELECT 'j' & x, 'Jednostka ' & x FROM c", 3);
        wypelnij("INSERT INTO swrkv (nazwa, Rodzaj) SELECT 'Rejestr ' & x, 'K' FROM c", 2);
        wypelnij("INSERT INTO swpra (Nazwisko, Imie, Aktywny, Indgpc, Uwagi) SELECT 'Nowak ' & x, 'Jan', -1, "
                 "x % 5 + 1, hex(randomblob(40)) FROM c",
                 400);
        wypelnij(
            "INSERT INTO kvkar (Indrkv, Nazwa, Indgkv, Indskv, Indpra, Ilosc, Cenazak, Numkvi, Numser, Data, "
            "Uwagi, Srodek) SELECT x % 2 + 1, 'Przedmiot ' & x, x % 6 + 1, x % 4 + 1, x % 400 + 1, x, "
            "x * 1.25, 'KV/' & x, hex(randomblob(6)), '2024-01-02', hex(randomblob(50)), x % 2 FROM c",
            4000);
        // The highest keys deleted: the counters stand above every key left.
        db.Execute(QStringLiteral("DELETE FROM kvkar WHERE Indkvi > 3980"));
        db.Execute(QStringLiteral("DELETE FROM swpra WHERE indpra > 397"));
        db.Close();
    }
    m_wiersze = odczytaj(m_wzor);
    Sql s(m_wzor);
    m_strona = int(s.rows(QStringLiteral("SELECT 0, page_size FROM pragma_page_size"))
                       .front()
                       .second.mid(2)
                       .chopped(1)
                       .toInt());
    m_stron = int(QFileInfo(m_wzor).size() / m_strona);
    for (const auto& [k, w] : s.rows(QStringLiteral("SELECT 0, name, seq FROM sqlite_sequence"))) {
        const QList<QByteArray> p = w.split('|');
        m_liczniki[QString::fromUtf8(p[0].mid(2))] = p[1].mid(2).toLongLong();
    }
    // Where SQLite's own page statistics put each b-tree's pages, and each row: the leaves in key order
    // hold the keys in order.
    for (const auto& [n, w] : s.rows(QStringLiteral("SELECT pageno, name, pagetype, ncell FROM dbstat "
                                                    "ORDER BY name, path"))) {
        const QList<QByteArray> p = w.split('|');
        m_strony[QString::fromUtf8(p[0].mid(2))].push_back(int(n));
    }
    for (const QString& t : TabeleDanych) {
        auto klucz = m_wiersze[t].begin();
        for (const auto& [n, w] :
             s.rows(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = '%1' AND "
                                   "pagetype = 'leaf' ORDER BY path")
                        .arg(t))) {
            for (int c = w.mid(2).chopped(1).toInt(); c > 0 && klucz != m_wiersze[t].end(); --c, ++klucz)
                m_liscie[t][klucz->first] = int(n);
        }
        QCOMPARE(m_liscie[t].size(), m_wiersze[t].size());
    }
    QVERIFY2(m_strony[QStringLiteral("kvkar")].size() > 50, "the item table spans many pages");
}

QString TestJetSalvage::kopia(const QString& nazwa) const
{
    const QString p = m_dir.filePath(nazwa + QStringLiteral(".mdb"));
    QFile::remove(p);
    if (!QFile::copy(m_wzor, p))
        qFatal("cannot copy");
    QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return p;
}

void TestJetSalvage::uszkodzenia_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::newRow("koniec pliku ucięty") << QStringLiteral("koniec");
    QTest::newRow("pierwsza strona wyzerowana") << QStringLiteral("strona 1");
    QTest::newRow("strona wewnętrzna przedmiotów i strona każdego indeksu") << QStringLiteral("wewnetrzna");
    QTest::newRow("cały katalog wyzerowany") << QStringLiteral("katalog");
    QTest::newRow("korzeń pustej tabeli i tabeli słownika") << QStringLiteral("korzenie");
    QTest::newRow("korzeń przedmiotów nadpisany korzeniem pustej tabeli") << QStringLiteral("korzen pusty");
    QTest::newRow("korzeń przedmiotów nadpisany jego liściem") << QStringLiteral("korzen lisciem");
    QTest::newRow("liść katalogu z przedmiotami nadpisany pustym liściem") << QStringLiteral("lisc katalogu");
    QTest::newRow("wpis przedmiotów wskazuje korzeń pracowników") << QStringLiteral("wpis");
    QTest::newRow("licznik wolnych stron w nagłówku zawyżony, korzeń przedmiotów i strona każdego indeksu")
        << QStringLiteral("licznik wolnych");
    QTest::newRow("5% stron losowo") << QStringLiteral("losowe");
    QTest::newRow("5% stron losowymi bajtami") << QStringLiteral("bajty");
}

// Damages a copy, repairs it and compares each table with the rows of the intact file whose leaf page
// survived: the same keys with the same values.
void TestJetSalvage::uszkodzenia()
{
    QFETCH(QString, rodzaj);
    const QString p =
        kopia(QStringLiteral("uszkodzona %1").arg(QTest::currentDataTag()).remove(QLatin1Char('%')));
    std::set<int> zniszczone; // pages whose content is gone
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const auto zeruj = [&](int strona) {
            const int od = strona == 1 ? 100 : 0;
            f.seek(qint64(strona - 1) * m_strona + od);
            f.write(QByteArray(m_strona - od, '\0'));
            zniszczone.insert(strona);
        };
        if (rodzaj == QLatin1String("koniec")) {
            const int zostaje = m_stron * 9 / 10;
            QVERIFY(f.resize(qint64(zostaje) * m_strona));
            for (int s = zostaje + 1; s <= m_stron; ++s)
                zniszczone.insert(s);
        } else if (rodzaj == QLatin1String("strona 1")) {
            zeruj(1);
        } else if (rodzaj == QLatin1String("katalog")) {
            // The tables are found by the structure the program expects.
            for (const int strona : m_strony[QStringLiteral("sqlite_schema")])
                zeruj(strona);
            QVERIFY(zniszczone.size() > 1);
        } else if (rodzaj.startsWith(QLatin1String("korzen ")) || rodzaj == QLatin1String("lisc katalogu")) {
            // A page overwritten with another valid leaf: an empty table's root, or a leaf of the items.
            int strona = m_strony[QStringLiteral("kvkar")].front();
            if (rodzaj == QLatin1String("lisc katalogu")) {
                // The catalogue's leaf holding the items' entry: the leaves in key order hold the entries in
                // order.
                Sql s(m_wzor);
                qint64 przed =
                    s.rows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE rowid < (SELECT "
                                          "rowid FROM sqlite_master WHERE name = 'kvkar')"))
                        .front()
                        .first;
                for (const auto& [n, w] : s.rows(
                         QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = 'sqlite_schema' AND "
                                        "pagetype = 'leaf' ORDER BY path"))) {
                    przed -= w.mid(2).chopped(1).toInt();
                    if (przed < 0) {
                        strona = int(n);
                        break;
                    }
                }
                QVERIFY(strona != m_strony[QStringLiteral("kvkar")].front() && strona != 1);
            }
            const int z = rodzaj == QLatin1String("korzen lisciem")
                              ? m_liscie[QStringLiteral("kvkar")].at(2000)
                              : m_strony[QStringLiteral("swpko")].front();
            QVERIFY(m_wiersze[QStringLiteral("swpko")].empty());
            f.seek(qint64(z - 1) * m_strona);
            const QByteArray bajty = f.read(m_strona);
            f.seek(qint64(strona - 1) * m_strona);
            f.write(bajty);
            zniszczone.insert(strona);
        } else if (rodzaj == QLatin1String("wpis")) {
            // The root page field of the items' catalogue entry (after its type and names) given the
            // employees' root, in as many bytes.
            const int przedmioty = m_strony[QStringLiteral("kvkar")].front();
            const int pracownicy = m_strony[QStringLiteral("swpra")].front();
            QVERIFY((przedmioty < 128) == (pracownicy < 128) && pracownicy < 32768);
            const QByteArray bajty = f.readAll();
            const qsizetype at = bajty.indexOf("tablekvkarkvkar");
            QVERIFY(at > 0 && bajty.indexOf("tablekvkarkvkar", at + 1) < 0);
            QByteArray pole(przedmioty < 128 ? 1 : 2, '\0');
            for (qsizetype i = 0; i < pole.size(); ++i)
                pole[pole.size() - 1 - i] = char(pracownicy >> (8 * i));
            QCOMPARE(int(uchar(bajty[at + 15 + pole.size() - 1])), przedmioty & 0xff);
            f.seek(at + 15);
            f.write(pole);
            zniszczone.insert(0); // no page lost
        } else if (rodzaj == QLatin1String("licznik wolnych")) {
            // The leaves of the items, cut off, cannot be told from free pages the list lost: no index of
            // theirs reads whole.
            zeruj(m_strony[QStringLiteral("kvkar")].front());
            for (const auto& [nazwa, strony] : m_strony) {
                if (nazwa.startsWith(QLatin1String("kvkar:")) ||
                    nazwa.startsWith(QLatin1String("sqlite_autoindex_kvkar")))
                    zeruj(strony[strony.size() / 2]);
            }
            f.seek(36);
            QByteArray licznik = f.read(4);
            licznik[3] = char(uchar(licznik[3]) + 3);
            f.seek(36);
            f.write(licznik);
        } else if (rodzaj == QLatin1String("korzenie")) {
            zeruj(m_strony[QStringLiteral("swpko")].front());
            zeruj(m_strony[QStringLiteral("swgkv")].front());
        } else if (rodzaj == QLatin1String("wewnetrzna")) {
            zeruj(m_strony[QStringLiteral("kvkar")].front()); // the root, an interior page
            for (const auto& [nazwa, strony] : m_strony) {
                if (nazwa.startsWith(QLatin1String("kvkar:")) ||
                    nazwa.startsWith(QLatin1String("sqlite_autoindex_kvkar")))
                    zeruj(strony[strony.size() / 2]);
            }
            QVERIFY(zniszczone.size() >= 6);
        } else {
            // Zeroed pages, or pages of random bytes that a reader must survive.
            QRandomGenerator los(51);
            while (int(zniszczone.size()) < m_stron / 20) {
                const int strona = int(los.bounded(1, m_stron + 1));
                zeruj(strona);
                if (rodzaj == QLatin1String("bajty")) {
                    const int od = strona == 1 ? 100 : 0;
                    QByteArray bajty(m_strona - od, '\0');
                    los.fillRange(reinterpret_cast<quint32*>(bajty.data()), bajty.size() / 4);
                    bajty[0] = char(strona % 2 ? 0x0d : 0x05); // a b-tree page's mark over garbage
                    f.seek(qint64(strona - 1) * m_strona + od);
                    f.write(bajty);
                }
            }
        }
    }
    Tabele oczekiwane;
    for (const auto& [t, wiersze] : m_wiersze)
        for (const auto& [k, w] : wiersze)
            if (!zniszczone.count(m_liscie[t][k]))
                oczekiwane[t][k] = w;

    jet::RepairResult wynik;
    try {
        wynik = jet::DBEngine::RepairDatabase(p, SchemaTabeleDef());
    } catch (const DzError& e) {
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
    }
    const Tabele naprawione = odczytaj(p);
    for (const QString& t : TabeleDanych) {
        const Wiersze& jest = naprawione.count(t) ? naprawione.at(t) : Wiersze();
        const Wiersze& ma = oczekiwane[t];
        // Without a catalogue, rows of tables of one shape cannot be told apart: they are kept out of
        // every table and the tables named.
        const bool katalog = rodzaj == QLatin1String("katalog") || rodzaj == QLatin1String("lisc katalogu") ||
                             rodzaj == QLatin1String("wpis");
        const bool jedenKsztalt = katalog && JedenKsztalt.contains(t);
        if (jedenKsztalt && jest.size() < ma.size())
            oczekiwane[t] = jest;
        QVERIFY2(jest.size() >= ma.size() || jedenKsztalt,
                 qPrintable(QStringLiteral("%1: %2 of %3").arg(t).arg(jest.size()).arg(ma.size())));
        for (const auto& [k, w] : jest) {
            QVERIFY2(m_wiersze[t].count(k),
                     qPrintable(QStringLiteral("%1: a row %2 that never was").arg(t).arg(k)));
            QCOMPARE(w, m_wiersze[t].at(k));
        }
        for (const auto& [k, w] : ma)
            QVERIFY2(jest.count(k), qPrintable(QStringLiteral("%1: row %2 not saved").arg(t).arg(k)));
        // The loss said: never below what was lost, no table named that lost nothing.
        const qint64 stracone = qint64(m_wiersze[t].size() - jest.size());
        const auto strata = std::find_if(wynik.losses.begin(), wynik.losses.end(),
                                         [&](const jet::RepairLoss& l) { return l.table == t; });
        if (stracone == 0) {
            // Where the table's own tree lost pages and no index was read whole, a row deleted before the
            // damage cannot be told from one lost.
            const std::vector<int>& drzewo = m_strony[t];
            const bool drzewoUszkodzone = katalog || std::any_of(drzewo.begin(), drzewo.end(), [&](int s) {
                                              return zniszczone.count(s) > 0;
                                          });
            if (strata != wynik.losses.end() && drzewoUszkodzone)
                QVERIFY(!strata->exact && strata->lost() == 0);
            else
                QVERIFY2(strata == wynik.losses.end(),
                         qPrintable(t + QStringLiteral(" named, nothing lost")));
            continue;
        }
        QVERIFY2(strata != wynik.losses.end(), qPrintable(t + QStringLiteral(" lost rows, not named")));
        if (strata->exact)
            QCOMPARE(strata->lost(), stracone);
        QVERIFY(strata->lost() <= stracone);
        if (strata->most >= 0)
            QVERIFY2(
                strata->most >= stracone,
                qPrintable(QStringLiteral("%1: at most %2, lost %3").arg(t).arg(strata->most).arg(stracone)));
    }
    if (rodzaj == QLatin1String("strona 1"))
        QVERIFY(wynik.losses.isEmpty());
    // A tree that reads whole while its indexes and cut-off leaves show rows it lacks is never a success.
    if (rodzaj.startsWith(QLatin1String("korzen ")))
        QVERIFY(!wynik.whole());
    if (rodzaj == QLatin1String("katalog")) {
        // Its rules and field properties are the structure's.
        jet::Database db = jet::DBEngine::OpenDatabase(p);
        QCOMPARE(db.TableDefs().Item(QStringLiteral("kvkar")).Field(QStringLiteral("Nazwa")).Size, 255);
        db.Execute(QStringLiteral("UPDATE kvkar SET Srodek = 7 WHERE Indkvi = 1"));
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Srodek + 0 FROM kvkar WHERE Indkvi = 1"),
                                             jet::dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toInt(), -1);
        rs.Close();
        db.Close();
    }
    if (rodzaj == QLatin1String("koniec")) {
        // Tables by the names the user knows.
        const QString tekst = NaprawaStratyTekst(QStringLiteral("uszkodzona.mdb"), wynik);
        QVERIFY2(tekst.contains(QLatin1String("Przedmioty: ")) && !tekst.contains(QLatin1String("kvkar")),
                 qPrintable(tekst));
    }
    if (rodzaj == QLatin1String("licznik wolnych")) {
        // Every item saved, and the message says some may have been deleted before and what to do.
        const QString tekst = NaprawaStratyTekst(QStringLiteral("uszkodzona.mdb"), wynik);
        QVERIFY2(tekst.contains(QStringLiteral("Przedmioty: ")) &&
                     tekst.contains(QStringLiteral("mogą być wiersze usunięte przed uszkodzeniem")) &&
                     tekst.contains(QStringLiteral("przejrzyj odzyskane wiersze tej tabeli")),
                 qPrintable(tekst));
    }

    // One counter per table, never below the old one: a new row gets a key no row ever had.
    Sql s(p);
    const auto liczniki = s.rows(QStringLiteral("SELECT count(*), name FROM sqlite_sequence GROUP BY name"));
    for (const auto& [n, w] : liczniki)
        QVERIFY2(n == 1, w.constData());
    const int licznikStrona = m_strony[QStringLiteral("sqlite_sequence")].front();
    if (!zniszczone.count(licznikStrona)) {
        jet::Database db = jet::DBEngine::OpenDatabase(p);
        db.Execute(QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra) VALUES (1, 'nowy', 1)"));
        db.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko) VALUES ('Nowy')"));
        jet::Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT (SELECT max(Indkvi) FROM kvkar), (SELECT max(indpra) FROM swpra)"),
            jet::dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toLongLong(), m_liczniki[QStringLiteral("kvkar")] + 1);
        QCOMPARE(rs.Fields(1).Value().toLongLong(), m_liczniki[QStringLiteral("swpra")] + 1);
        rs.Close();
        db.Close();
    }
}

void TestJetSalvage::katalogJakoDane_data()
{
    // A catalogue entry's new text (%1 stands for another database on disk), the objects the repaired file
    // lacks and names, and whether the table "obca" loses its rows (its index and trigger with it).
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QStringList>("pominiete");
    QTest::addColumn<bool>("obcaStracona");
    const QStringList zObca{QStringLiteral("obca_a"), QStringLiteral("obca_w")};
    QTest::newRow("tabela z dopisanym ATTACH i DELETE")
        << "obca" << "CREATE TABLE obca(a, b); ATTACH %1 AS v; DELETE FROM v.t" << zObca << true;
    QTest::newRow("tabela z tekstem innej tabeli") << "obca" << "CREATE TABLE inna(a, b)" << zObca << true;
    QTest::newRow("tabela przez CREATE TABLE AS")
        << "obca" << "CREATE TABLE obca AS SELECT * FROM swgkv" << zObca << true;
    QTest::newRow("tabela wirtualna") << "obca" << "CREATE VIRTUAL TABLE obca USING fts5(a, b)" << zObca
                                      << true;
    QTest::newRow("indeks na nieistniejącej kolumnie")
        << "obca_a" << "CREATE INDEX obca_a ON obca(c)" << QStringList{QStringLiteral("obca_a")} << false;
    QTest::newRow("indeks z dopisanym ATTACH")
        << "obca_a" << "CREATE INDEX obca_a ON obca(a); ATTACH %1 AS v" << QStringList{QStringLiteral("obca_a")}
        << false;
    QTest::newRow("indeks na innej tabeli") << "obca_a" << "CREATE INDEX obca_a ON swgkv(Nazwa)"
                                            << QStringList{QStringLiteral("obca_a")} << false;
    QTest::newRow("wyzwalacz obcy z dopisanym DELETE")
        << "obca_w" << "CREATE TRIGGER obca_w AFTER INSERT ON obca BEGIN SELECT 1; END; DELETE FROM swgkv"
        << QStringList{QStringLiteral("obca_w")} << false;
    QTest::newRow("widok tymczasowy") << "obca_v" << "CREATE TEMP VIEW obca_v AS SELECT a FROM obca"
                                      << QStringList{QStringLiteral("obca_v")} << false;
    // The program's own objects come from its structure, whatever the file's text says.
    QTest::newRow("wyzwalacz pakietu o jeden bajt zmieniony") << "dz:yn:kvkar:ins" << QString() << QStringList()
                                                              << false;
    QTest::newRow("wyzwalacz pakietu innej tabeli")
        << "dz:yn:kvkar:upd" << "CREATE TRIGGER \"dz:yn:kvkar:upd\" AFTER INSERT ON swgkv BEGIN SELECT 1; END"
        << QStringList() << false;
    QTest::newRow("tabela pakietu z dopisanym ATTACH")
        << "swpra" << "CREATE TABLE swpra(a); ATTACH %1 AS v; DELETE FROM v.t" << QStringList() << false;
    QTest::newRow("tabela pakietu o jeden bajt zmieniona") << "swgkv" << QString() << QStringList() << false;
    QTest::newRow("indeks pakietu o jeden bajt zmieniony") << "kvkar:Rejestr" << QString() << QStringList()
                                                           << false;
}

// The catalogue's text is data: it makes only the one object its entry names, in the repaired file;
// an object whose text fails is left out and named, never stopping the repair.
void TestJetSalvage::katalogJakoDane()
{
    QFETCH(QString, nazwa);
    QFETCH(QString, tekst);
    QFETCH(QStringList, pominiete);
    QFETCH(bool, obcaStracona);
    static int przypadek = 0;
    const QString p = kopia(QStringLiteral("katalog %1").arg(++przypadek));
    const QString inny = m_dir.filePath(QStringLiteral("inna baza.db"));
    QFile::remove(inny);
    wykonaj(inny, QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1), (2), (3);"));
    const QByteArray innyPrzed = zawartosc(inny);
    // Another program's table, index, trigger and view beside the program's tables, each text with room
    // for the one put over it.
    const QString nowy = QString(tekst).replace(QStringLiteral("%1"), literal(inny));
    const QString miejsce = QStringLiteral("/*%1*/").arg(QString(nowy.size(), QLatin1Char('m')));
    wykonaj(p, QStringLiteral("CREATE TABLE obca(a, b %1); INSERT INTO obca VALUES (1, 'x'), (2, 'y'), (3, 'z');"
                              "CREATE INDEX obca_a ON obca(a %1);"
                              "CREATE TRIGGER obca_w AFTER INSERT ON obca BEGIN SELECT 1 %1; END;"
                              "CREATE VIEW obca_v AS SELECT a %1 FROM obca;")
                   .arg(miejsce));
    {
        // The entry's text replaced in the file's bytes (SQLite refuses to write a text it cannot read);
        // empty: one byte of it changed.
        Sql s(p);
        const auto stary =
            s.rows(QStringLiteral("SELECT 0, sql FROM sqlite_master WHERE name = '%1'").arg(nazwa));
        QCOMPARE(stary.size(), std::size_t(1));
        const QByteArray byl = stary.front().second.mid(2).chopped(1);
        QByteArray bedzie = nowy.toUtf8();
        if (bedzie.isEmpty()) {
            bedzie = byl;
            bedzie[13] = 'X'; // "CREATE TRIGGEX", or a name's opening quote
        }
        QVERIFY(bedzie.size() <= byl.size());
        bedzie += QByteArray(byl.size() - bedzie.size(), ' ');
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray bajty = f.readAll();
        const qsizetype gdzie = bajty.indexOf(byl);
        QVERIFY(gdzie > 0 && bajty.lastIndexOf(byl) == gdzie);
        f.seek(gdzie);
        f.write(bedzie);
    }
    {
        // A leaf of the items zeroed: the file goes to the page reader.
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(qint64(m_liscie[QStringLiteral("kvkar")].at(2000) - 1) * m_strona);
        f.write(QByteArray(m_strona, '\0'));
    }
    jet::RepairResult wynik;
    try {
        wynik = jet::DBEngine::RepairDatabase(p, SchemaTabeleDef());
    } catch (const DzError& e) {
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
    }
    QCOMPARE(zawartosc(inny), innyPrzed);
    QStringList nazwy;
    for (const jet::RepairOmission& o : wynik.omitted)
        nazwy << o.name;
    QCOMPARE(nazwy, pominiete);
    const auto strata = std::find_if(wynik.losses.begin(), wynik.losses.end(),
                                     [](const jet::RepairLoss& l) { return l.table == QLatin1String("obca"); });
    QCOMPARE(strata != wynik.losses.end(), obcaStracona);
    if (obcaStracona)
        QVERIFY(strata->lost() < 0);
    const QString komunikat = NaprawaStratyTekst(QStringLiteral("katalog.mdb"), wynik);
    for (const QString& n : pominiete)
        QVERIFY2(komunikat.contains(QStringLiteral("„") + n + QStringLiteral("”")), qPrintable(komunikat));

    // Each object the repaired file has is one the file had, under its own name and kind.
    Sql s(p);
    std::set<QString> obiekty;
    for (const auto& [n, w] : s.rows(QStringLiteral("SELECT 0, type || ' ' || name FROM sqlite_master")))
        obiekty.insert(QString::fromUtf8(w.mid(2).chopped(1)));
    QVERIFY(!obiekty.count(QStringLiteral("table inna")));
    QCOMPARE(obiekty.count(QStringLiteral("table obca")), obcaStracona ? 0U : 1U);
    QCOMPARE(obiekty.count(QStringLiteral("view obca_v")), pominiete.contains(QStringLiteral("obca_v")) ? 0U : 1U);
    QCOMPARE(obiekty.count(QStringLiteral("trigger dz:yn:kvkar:ins")), 1U);
    if (!obcaStracona)
        QCOMPARE(s.rows(QStringLiteral("SELECT a, b FROM obca")).size(), std::size_t(3));
    // The program's tables keep every row and their rules.
    const Tabele naprawione = odczytaj(p);
    for (const QString& t : {QStringLiteral("swpra"), QStringLiteral("swgkv")})
        QCOMPARE(naprawione.at(t), m_wiersze.at(t));
    jet::Database db = jet::DBEngine::OpenDatabase(p);
    db.Execute(QStringLiteral("UPDATE kvkar SET Srodek = 7 WHERE Indkvi = 1"));
    db.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Nowa')"));
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Srodek + 0 FROM kvkar WHERE Indkvi = 1"),
                                         jet::dbOpenSnapshot);
    QCOMPARE(rs.Fields(0).Value().toInt(), -1);
    rs.Close();
    db.Close();
}

void TestJetSalvage::slowaPliku_data()
{
    // Bytes of the file replaced (an empty "bylo": the header field at "gdzie" set to "nowe"), and the
    // word the message says was read otherwise (empty: nothing to say, every row saved).
    QTest::addColumn<QByteArray>("bylo");
    QTest::addColumn<QByteArray>("bedzie");
    QTest::addColumn<int>("gdzie");
    QTest::addColumn<int>("nowe");
    QTest::addColumn<QString>("poprawione");
    // A header field SQLite refuses that says nothing of the pages, collation and function names of the
    // item table's text that no connection has ("bylo" the first after the table's name).
    QTest::newRow("format schematu 5 w nagłówku") << QByteArray() << QByteArray() << 44 << 5 << QString();
    QTest::newRow("format schematu 0xffffffff w nagłówku")
        << QByteArray() << QByteArray() << 44 << -1 << QString();
    QTest::newRow("porządek sortowania w tekście tabeli przedmiotów")
        << QByteArray("COLLATE JETPL") << QByteArray("COLLATE JETQL") << -1 << 0 << QStringLiteral("„JETQL”");
    QTest::newRow("funkcja w regule tabeli przedmiotów")
        << QByteArray("CHECK (length(") << QByteArray("CHECK (lenhth(") << -1 << 0
        << QStringLiteral("„lenhth”");
    QTest::newRow("typ „Table” w katalogu") << QByteArray("tableswgkvswgkv") << QByteArray("Tableswgkvswgkv")
                                            << 0 << 0 << QStringLiteral("„Table”");
    QTest::newRow("nazwa tabeli w katalogu") << QByteArray("tableswgkvswgkv") << QByteArray("tablesxgkvswgkv")
                                             << 0 << 0 << QStringLiteral("„sxgkv”");
    QTest::newRow("nazwa tabeli w jej tekście")
        << QByteArray("CREATE TABLE \"swgkv\"") << QByteArray("CREATE TABLE \"sxgkv\"") << 0 << 0
        << QStringLiteral("„sxgkv”");
    QTest::newRow("nazwa tabeli przedmiotów w katalogu")
        << QByteArray("tablekvkarkvkar") << QByteArray("tablekvk`rkvkar") << 0 << 0
        << QStringLiteral("„kvk`r”");
    QTest::newRow("nazwa kolumny w tekście tabeli przedmiotów")
        << QByteArray("\"Numser\" VARCHAR") << QByteArray("\"Lumser\" VARCHAR") << 0 << 0
        << QStringLiteral("„Lumser”");
    QTest::newRow("kodowanie UTF-16be w nagłówku")
        << QByteArray() << QByteArray() << 56 << 3 << QStringLiteral("„UTF-16be”");
    QTest::newRow("pole auto-vacuum w nagłówku") << QByteArray() << QByteArray() << 52 << 1 << QString();
    QTest::newRow("lista wolnych od strony 2") << QByteArray() << QByteArray() << 32 << 2 << QString();
}

// A file whose words say other than its pages: every row of every table goes back into the program's own
// table, the properties row too, no table is made under a damaged name, and a word read otherwise is told.
void TestJetSalvage::slowaPliku()
{
    QFETCH(QByteArray, bylo);
    QFETCH(QByteArray, bedzie);
    QFETCH(int, gdzie);
    QFETCH(int, nowe);
    QFETCH(QString, poprawione);
    const QString p = kopia(QStringLiteral("słowa %1").arg(QTest::currentDataTag()));
    const auto wlasciwosci = [](const QString& plik) {
        return Sql(plik).rows(QStringLiteral("SELECT rowid, name, value FROM dzsys_props"));
    };
    const auto tabele = [](const QString& plik) {
        std::set<QString> t;
        for (const auto& [n, w] :
             Sql(plik).rows(QStringLiteral("SELECT 0, name FROM sqlite_master WHERE type = 'table'")))
            t.insert(QString::fromUtf8(w.mid(2).chopped(1)));
        return t;
    };
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bajty = f.readAll();
        if (bylo.isEmpty()) {
            for (int i = 0; i < 4; ++i)
                bajty[gdzie + i] = char(quint32(nowe) >> (24 - 8 * i));
        } else if (gdzie < 0) {
            const qsizetype tabela = bajty.indexOf("CREATE TABLE \"kvkar\"");
            QVERIFY(tabela > 0);
            const qsizetype at = bajty.indexOf(bylo, tabela);
            QVERIFY2(at > 0, bylo.constData());
            bajty.replace(at, bylo.size(), bedzie);
        } else {
            const qsizetype at = bajty.indexOf(bylo);
            QVERIFY2(at > 0 && bajty.indexOf(bylo, at + 1) < 0, bylo.constData());
            bajty.replace(at, bylo.size(), bedzie);
        }
        f.seek(0);
        f.write(bajty);
    }
    jet::RepairResult wynik;
    Otwarcia::zeruj();
    try {
        wynik = jet::DBEngine::RepairDatabase(p, SchemaTabeleDef());
    } catch (const DzError& e) {
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
    }
    // A file SQLite found damaged or refused is read page by page, never given to SQLite again.
    QVERIFY2(Otwarcia::ile(p) <= 1, qPrintable(QString::number(Otwarcia::ile(p))));
    QCOMPARE(tabele(p), tabele(m_wzor));
    Tabele naprawione = odczytaj(p);
    for (const QString& t : TabeleDanych)
        QVERIFY2(naprawione[t] == m_wiersze[t], qPrintable(t));
    QCOMPARE(wlasciwosci(p), wlasciwosci(m_wzor));
    QVERIFY(wynik.losses.isEmpty() && wynik.omitted.isEmpty());
    const QString komunikat = NaprawaStratyTekst(QStringLiteral("słowa.mdb"), wynik);
    if (poprawione.isEmpty()) {
        QVERIFY2(wynik.whole(), qPrintable(komunikat));
    } else {
        QVERIFY(!wynik.whole());
        QVERIFY2(komunikat.contains(poprawione) && komunikat.contains(QStringLiteral(" odczytano jako „")),
                 qPrintable(komunikat));
    }
}

QTEST_GUILESS_MAIN(TestJetSalvage)
#include "tst_JetSalvage.moc"
