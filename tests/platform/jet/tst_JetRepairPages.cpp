// Repair of small files damaged byte by byte: every row and page proves itself before it counts. Each
// case damages one thing; the repaired file holds every row of an intact page and no other, the loss
// said is never below the loss, success is said only when nothing was lost, and the counter stands
// above every key once given.
#include "JetTestDb.h"
#include "PageBytes.h"
#include "jet/sql/JetErrorNumbers.h"
#include "jet/pages/JetPageFile.h"
#include "jet/pages/JetSalvage.h"
#include "jet/pages/JetWorkBound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <set>

using namespace jet;

using namespace pagebytes;

namespace {

// How many times a repair and the check on opening may decode each page of a file between them.
constexpr int kDecodedPerPage = 8;

QByteArray varint(quint64 v)
{
    QByteArray out;
    out.prepend(char(v & 0x7f));
    for (v >>= 7; v; v >>= 7)
        out.prepend(char(0x80 | (v & 0x7f)));
    return out;
}

// A table interior page (its b-tree header at head) of children with the keys each ends at; the last
// child is the right-most one.
QByteArray interiorPage(const std::vector<std::pair<quint32, qint64>>& children, int head = 0)
{
    QByteArray page(kPage, '\0');
    const int cells = int(children.size()) - 1;
    int content = kPage;
    for (int c = 0; c < cells; ++c) {
        QByteArray cell(4, '\0');
        put32(cell, 0, children[std::size_t(c)].first);
        cell += varint(quint64(children[std::size_t(c)].second));
        content -= int(cell.size());
        page.replace(content, cell.size(), cell);
        put16(page, head + 12 + 2 * c, content);
    }
    Q_ASSERT(head + 12 + 2 * cells <= content);
    page[head] = char(5);
    put16(page, head + 3, cells);
    put16(page, head + 5, content);
    put32(page, head + 8, children.back().first);
    return page;
}


// The database files SQLite opens while it lives: a VFS over the default one, made the default.
class OpenedFiles
{
public:
    OpenedFiles()
    {
        s_base = sqlite3_vfs_find(nullptr);
        m_vfs = *s_base;
        m_vfs.pNext = nullptr;
        m_vfs.zName = "dz-otwarte";
        m_vfs.xOpen = &OpenedFiles::open;
        s_names.clear();
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~OpenedFiles()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(s_base, 1);
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    bool opened(const QString& path) const
    {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return std::any_of(s_names.begin(), s_names.end(),
                           [&](const QString& n) { return QFileInfo(n).canonicalFilePath() == canonical; });
    }

private:
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out)
    {
        if (name && (flags & SQLITE_OPEN_MAIN_DB))
            s_names << QString::fromUtf8(name);
        return s_base->xOpen(s_base, name, file, flags, out);
    }
    sqlite3_vfs m_vfs;
    static inline sqlite3_vfs* s_base = nullptr;
    static inline QStringList s_names;
};

} // namespace

class TestJetRepairPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void damage_data();
    void damage();
    void olderStructureOrder();
    void pointerMapField();
    void largeCraftedFile();
    void pointersToOneLeaf_data();
    void pointersToOneLeaf();
    void largeCatalogue();

private:
    // Repairs p and reads its catalogue from the pages as the check on opening does, each within the
    // time a file of a few megabytes may take whatever its bytes say (more when making its objects in
    // SQLite takes made ms), the page reader decoding each page of the file a few times at most; false
    // after a failure.
    bool repairInTime(const QString& p, qint64 made = 0);
    QTemporaryDir m_dir;
    QString m_base;
    std::map<QString, Rows> m_rows;
    std::map<QString, std::map<qint64, int>> m_leaf; // table -> key -> its leaf page
    std::map<QString, std::vector<int>> m_pages;     // b-tree -> pages, root first
    std::map<QString, std::vector<int>> m_leaves;    // table -> its leaves in key order
    std::set<qint64> m_deleted;                      // keys of a deleted before the damage
    std::vector<int> m_freeLeaves;                   // freelist leaf pages that were leaves of a
};

void TestJetRepairPages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_base = m_dir.filePath(QStringLiteral("base.db"));
    {
        Sql s(m_base, true);
        s.exec(QStringLiteral(
            "PRAGMA page_size = 1024; PRAGMA secure_delete = OFF; PRAGMA journal_mode = DELETE;"
            "CREATE TABLE a (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, qty INTEGER NOT NULL);"
            "CREATE INDEX a_name ON a (name);"
            "CREATE TABLE b (id INTEGER PRIMARY KEY AUTOINCREMENT, amount INTEGER NOT NULL, label TEXT NOT "
            "NULL);"
            "CREATE TABLE n (id INTEGER PRIMARY KEY, t TEXT);"
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400) "
            "INSERT INTO a (name, qty) SELECT printf('nazwa %05d ', x) || hex(randomblob(8)), x FROM c;"
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200) "
            "INSERT INTO b (amount, label) SELECT x * 7, 'etykieta ' || x FROM c;"
            "INSERT INTO n (id, t) VALUES (1, replace(hex(zeroblob(100)), '0', 'x'));"
            "INSERT INTO n (id, t) VALUES (2, replace(hex(zeroblob(1500)), '0', 'y'));"
            "DELETE FROM a WHERE id > 390 OR id BETWEEN 150 AND 230;"));
    }
    for (int i = 150; i <= 230; ++i)
        m_deleted.insert(i);
    for (int i = 391; i <= 400; ++i)
        m_deleted.insert(i);
    Sql s(m_base);
    for (const QString& t : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("n")})
        m_rows[t] = s.table(t);
    for (const auto& [n, w] :
         s.rows(QStringLiteral("SELECT pageno, name, pagetype FROM dbstat ORDER BY name, path"))) {
        const QList<QByteArray> p = w.split('|');
        const QString name = QString::fromUtf8(p[0].mid(2));
        m_pages[name].push_back(int(n));
        if (p[1].mid(2) == "leaf")
            m_leaves[name].push_back(int(n));
    }
    for (const auto& [t, rows] : m_rows) {
        auto key = rows.begin();
        for (const auto& [n, w] :
             s.rows(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = '%1' AND pagetype = 'leaf' "
                                   "ORDER BY path")
                        .arg(t))) {
            for (int c = w.mid(2).chopped(1).toInt(); c > 0 && key != rows.end(); --c, ++key)
                m_leaf[t][key->first] = int(n);
        }
    }
    QVERIFY(m_leaves[QStringLiteral("a")].size() > 6);
    QVERIFY(m_pages[QStringLiteral("a")].size() > m_leaves[QStringLiteral("a")].size());
    // The free pages that were leaves of a (their deleted rows still on them).
    QFile f(m_base);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    for (quint32 trunk = be32(b, 32); trunk; trunk = be32(b, (trunk - 1) * kPage)) {
        const int t = int(trunk - 1) * kPage;
        for (quint32 i = 0; i < be32(b, t + 4); ++i) {
            const quint32 leaf = be32(b, t + 8 + 4 * int(i));
            if (uchar(b[(leaf - 1) * kPage]) == 13)
                m_freeLeaves.push_back(int(leaf));
        }
    }
    QVERIFY(!m_freeLeaves.empty());
}

void TestJetRepairPages::damage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("wskaźnik komórki poza stroną") << QStringLiteral("pointer");
    QTest::newRow("liczba komórek obniżona") << QStringLiteral("count");
    QTest::newRow("liczba komórek 0xFFFF") << QStringLiteral("count ffff");
    QTest::newRow("początek zawartości strony poza stroną") << QStringLiteral("content");
    QTest::newRow("strona skopiowana na inną") << QStringLiteral("copy");
    QTest::newRow("wpis katalogu nieczytelny") << QStringLiteral("catalogue");
    QTest::newRow("strona innej tabeli w drzewie") << QStringLiteral("other table");
    QTest::newRow("strona z listy wolnych w drzewie") << QStringLiteral("free");
    QTest::newRow("klucz spoza zakresu rodzica") << QStringLiteral("key");
    QTest::newRow("śmieci w indeksie, licznik stracony") << QStringLiteral("index");
    QTest::newRow("ogromne rozmiary pól rekordu") << QStringLiteral("varint");
    QTest::newRow("zapętlony łańcuch przepełnienia") << QStringLiteral("chain");
    QTest::newRow("cykl stron wewnętrznych") << QStringLiteral("cycle");
    QTest::newRow("zły rozmiar strony w nagłówku") << QStringLiteral("page size");
    QTest::newRow("bajty zarezerwowane w nagłówku") << QStringLiteral("reserved");
    QTest::newRow("wersja odczytu w nagłówku") << QStringLiteral("version");
    // Header fields and catalogue words checked against the pages they describe.
    QTest::newRow("lista wolnych od żywego liścia") << QStringLiteral("freelist head");
    QTest::newRow("żywy liść na liście wolnych") << QStringLiteral("freelist leaf");
    QTest::newRow("uszkodzony znak pliku") << QStringLiteral("magic");
    QTest::newRow("kodowanie UTF-16 w nagłówku") << QStringLiteral("encoding");
    QTest::newRow("typ „Table” w katalogu") << QStringLiteral("type");
}

void TestJetRepairPages::damage()
{
    QFETCH(QString, kind);
    const QString p = m_dir.filePath(kind + QStringLiteral(".db"));
    QFile::remove(p);
    QVERIFY(QFile::copy(m_base, p));
    QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Bytes f;
    {
        QFile in(p);
        QVERIFY(in.open(QIODevice::ReadOnly));
        f.b = in.readAll();
    }
    std::set<int> gone;                           // pages whose rows are lost
    std::map<QString, std::set<qint64>> lostRows; // single rows lost
    const std::vector<int>& leavesA = m_leaves[QStringLiteral("a")];
    const int rootA = m_pages[QStringLiteral("a")].front();
    const int sequence = m_pages[QStringLiteral("sqlite_sequence")].front();
    const auto rowOf = [&](const QString& t, int page, int c) {
        auto it = m_rows[t].begin();
        for (; it != m_rows[t].end(); ++it)
            if (m_leaf[t][it->first] == page && c-- == 0)
                break;
        return it->first;
    };
    // b has no index that would list its keys.
    const std::vector<int>& leavesB = m_leaves[QStringLiteral("b")];
    if (kind == QLatin1String("pointer")) {
        const int leaf = leavesB[2];
        put16(f.b, f.pointer(leaf, 3), 0xfff0);
        lostRows[QStringLiteral("b")].insert(rowOf(QStringLiteral("b"), leaf, 3));
    } else if (kind == QLatin1String("count")) {
        const int leaf = leavesB[2];
        const int n = f.count(leaf);
        put16(f.b, f.head(leaf) + 3, n - 3);
        for (int c = n - 3; c < n; ++c)
            lostRows[QStringLiteral("b")].insert(rowOf(QStringLiteral("b"), leaf, c));
    } else if (kind == QLatin1String("content")) {
        // The start of the content area is advisory: the page reads whole without it.
        put16(f.b, f.head(leavesB[3]) + 5, 0xfff0);
    } else if (kind == QLatin1String("copy")) {
        // A leaf of b written over another: the other's rows are lost, the copy's keys lie outside
        // the range its place gives.
        f.b.replace(f.at(leavesB[2]), kPage, f.b.mid(f.at(leavesB[4]), kPage));
        gone.insert(leavesB[2]);
    } else if (kind == QLatin1String("count ffff")) {
        put16(f.b, f.head(leavesA[1]) + 3, 0xffff);
        gone.insert(leavesA[1]);
    } else if (kind == QLatin1String("catalogue")) {
        // The entry of table b: its pointer off the page.
        Sql s(m_base);
        const qint64 entry =
            s.rows(QStringLiteral("SELECT rowid FROM sqlite_schema WHERE name = 'b'")).front().first;
        QCOMPARE(uchar(f.b[100]), uchar(13));
        put16(f.b, f.pointer(1, int(entry - 1)), 0xfff0);
        for (const int leaf : m_leaves[QStringLiteral("b")])
            gone.insert(leaf);
    } else if (kind == QLatin1String("other table")) {
        // A child pointer of a's root to a leaf of b: that leaf is reached from two places, a's own leaf
        // from none.
        const int leafB = m_leaves[QStringLiteral("b")][1];
        QCOMPARE(uchar(f.b[f.head(rootA)]), uchar(5));
        put32(f.b, f.cell(rootA, 1), quint32(leafB));
    } else if (kind == QLatin1String("free")) {
        // A child pointer of a's root to a free page holding deleted rows of a.
        put32(f.b, f.cell(rootA, 1), quint32(m_freeLeaves.front()));
    } else if (kind == QLatin1String("key")) {
        // A row of a later leaf takes the key of a row of an earlier one (keys of two bytes both).
        const int later = leavesA[leavesA.size() - 2];
        const int cell = f.cell(later, 0);
        const qint64 own = rowOf(QStringLiteral("a"), later, 0);
        const qint64 taken = 240;
        QVERIFY(own >= 128 && own < 16384 && m_leaf[QStringLiteral("a")][taken] != later);
        const int keyAt = cell + (uchar(f.b[cell]) & 0x80 ? 2 : 1);
        f.b[keyAt] = char(0x80 | (taken >> 7));
        f.b[keyAt + 1] = char(taken & 0x7f);
        lostRows[QStringLiteral("a")].insert(own);
    } else if (kind == QLatin1String("index")) {
        // An index leaf with a cell off the page and a cell giving a key far above any; a leaf of a and
        // the counters lost.
        const std::vector<int>& idx = m_leaves[QStringLiteral("a_name")];
        const int leaf = idx[idx.size() / 2];
        const int cell = f.cell(leaf, 1);
        // The record: its header, then name and key; the key takes two bytes of the name and becomes the
        // largest four bytes hold.
        const int header = uchar(f.b[cell + 1]);
        QCOMPARE(header, 3);
        const int types = cell + 2;
        QCOMPARE(int(uchar(f.b[types + 1])), 2);
        f.b[types] = char(uchar(f.b[types]) - 4);
        f.b[types + 1] = char(4);
        put16(f.b, f.pointer(leaf, 2), 0xfff0);
        const int keyAt = cell + 1 + header + (uchar(f.b[types]) - 13) / 2;
        put32(f.b, keyAt, 0x7fffffff);
        const int lostLeaf = leavesA[leavesA.size() - 1];
        f.b.replace(f.at(lostLeaf), kPage, QByteArray(kPage, '\0'));
        f.b.replace(f.at(sequence), kPage, QByteArray(kPage, '\0'));
        gone.insert(lostLeaf);
    } else if (kind == QLatin1String("varint")) {
        // The record of n's first row: four fields of nearly 2^62 bytes and one that brings the sum,
        // past 2^64, back to the record's size.
        const int leaf = m_leaves[QStringLiteral("n")].front();
        const int cell = f.cell(leaf, 0);
        const int sizeLen = uchar(f.b[cell]) & 0x80 ? 2 : 1;
        const qint64 size =
            sizeLen == 2 ? ((uchar(f.b[cell]) & 0x7f) << 7) | uchar(f.b[cell + 1]) : uchar(f.b[cell]);
        const int rec = cell + sizeLen + 1;
        QByteArray h;
        const QByteArray huge = QByteArray::fromHex("bfffffffffffffff"
                                                    "f2"); // 2^63 - 14
        h += char(0);                                      // header size, set below
        for (int i = 0; i < 4; ++i)
            h += huge;
        const qint64 rest = size - (h.size() + 2) + 52; // 4 * (2^62 - 13) = 2^64 - 52
        const qint64 t = 2 * rest + 12;
        h += char(0x80 | (t >> 7));
        h += char(t & 0x7f);
        h[0] = char(h.size());
        f.b.replace(rec, h.size(), h);
        lostRows[QStringLiteral("n")].insert(1);
    } else if (kind == QLatin1String("chain")) {
        // The long row of n: its size raised and its chain's last page pointing back at the first.
        const int leaf = m_leaves[QStringLiteral("n")].back();
        const int cell = f.cell(leaf, 0);
        QVERIFY2(uchar(f.b[cell]) & 0x80,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(leaf).arg(cell).arg(uchar(f.b[cell]))));
        // Larger by whole overflow pages, so that the part on the leaf stays.
        const int size = ((uchar(f.b[cell]) & 0x7f) << 7 | uchar(f.b[cell + 1])) + 13 * (kPage - 4);
        QVERIFY(size < 16384);
        f.b[cell] = char(0x80 | (size >> 7));
        f.b[cell + 1] = char(size & 0x7f);
        std::vector<quint32> chain;
        for (const int page : m_pages[QStringLiteral("n")])
            if (uchar(f.b[f.at(page)]) == 0 && page != leaf)
                chain.push_back(quint32(page));
        QVERIFY(chain.size() >= 2);
        put32(f.b, f.at(int(chain.back())), chain.front());
        lostRows[QStringLiteral("n")].insert(2);
    } else if (kind == QLatin1String("cycle")) {
        // a's root given as its own child.
        put32(f.b, f.cell(rootA, 1), quint32(rootA));
        gone.insert(m_leaves[QStringLiteral("a")][1]);
    } else if (kind == QLatin1String("page size")) {
        put16(f.b, 16, 2048);
    } else if (kind == QLatin1String("reserved")) {
        f.b[20] = char(100);
    } else if (kind == QLatin1String("version")) {
        f.b[18] = char(3);
        f.b[19] = char(3);
    } else if (kind == QLatin1String("freelist head")) {
        put32(f.b, 32, quint32(leavesB[1]));
    } else if (kind == QLatin1String("freelist leaf")) {
        // The first trunk lists a live leaf of b in place of a free page.
        const int trunk = int(be32(f.b, 32));
        QVERIFY(be32(f.b, f.at(trunk) + 4) > 0);
        put32(f.b, f.at(trunk) + 8, quint32(leavesB[1]));
    } else if (kind == QLatin1String("magic")) {
        f.b[3] = char(f.b[3] ^ 0x10);
    } else if (kind == QLatin1String("encoding")) {
        put32(f.b, 56, 3);
    } else if (kind == QLatin1String("type")) {
        // b's catalogue entry (type, name, table name side by side in its record).
        const qsizetype at = f.b.indexOf("tablebb");
        QVERIFY(at > 0 && f.b.lastIndexOf("tablebb") == at);
        f.b[at] = 'T';
    }
    {
        QFile out(p);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(f.b);
    }

    RepairResult result;
    const std::uint64_t decodedBefore = jet::detail::PageFile::pagesDecoded();
    try {
        result = DBEngine::RepairDatabase(p);
    } catch (const DzError& e) {
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
    }
    // The work that bounds the time: each page decoded a few times at most.
    const std::uint64_t decoded = jet::detail::PageFile::pagesDecoded() - decodedBefore;
    QVERIFY2(decoded <= quint64(kDecodedPerPage * (f.b.size() / kPage)), qPrintable(QString::number(decoded)));
    Sql s(p);
    bool anyLost = false;
    for (const auto& [t, rows] : m_rows) {
        const Rows now = s.table(t);
        // Every row saved is the table's own, with its own values, and was not deleted.
        for (const auto& [k, v] : now) {
            QVERIFY2(rows.count(k), qPrintable(QStringLiteral("%1: row %2 never was there").arg(t).arg(k)));
            QCOMPARE(v, rows.at(k));
        }
        // Every row of an intact page is saved.
        for (const auto& [k, v] : rows) {
            if (!gone.count(m_leaf[t][k]) && !lostRows[t].count(k))
                QVERIFY2(now.count(k), qPrintable(QStringLiteral("%1: row %2 not saved").arg(t).arg(k)));
        }
        const qint64 lost = qint64(rows.size() - now.size());
        anyLost = anyLost || lost > 0;
        const auto said = std::find_if(result.losses.begin(), result.losses.end(),
                                       [&](const RepairLoss& l) { return l.table == t; });
        if (lost == 0) {
            if (said != result.losses.end())
                QVERIFY(!said->exact && said->lost() == 0);
            continue;
        }
        // b's entry is lost: its rows are named as rows of no table.
        const auto stray = std::find_if(result.losses.begin(), result.losses.end(), [](const RepairLoss& l) {
            return l.table.contains(QStringLiteral("żadnej tabeli"));
        });
        if (kind == QLatin1String("catalogue") && t == QLatin1String("b")) {
            QVERIFY(stray != result.losses.end());
            QCOMPARE(stray->lost(), lost);
            continue;
        }
        QVERIFY2(said != result.losses.end(), qPrintable(t + QStringLiteral(" lost rows, not named")));
        QVERIFY(said->lost() <= lost);
        if (said->exact)
            QCOMPARE(said->lost(), lost);
        if (said->most >= 0)
            QVERIFY2(said->most >= lost,
                     qPrintable(QStringLiteral("%1: at most %2, lost %3").arg(t).arg(said->most).arg(lost)));
    }
    if (!anyLost && kind != QLatin1String("index"))
        QVERIFY2(result.losses.isEmpty(), "success is said when nothing was lost");
    // A word of the file read otherwise than it said is told, and is no success.
    const QStringList corrected{QStringLiteral("encoding"), QStringLiteral("type")};
    QCOMPARE(result.corrected.isEmpty(), !corrected.contains(kind));
    if (corrected.contains(kind)) {
        QCOMPARE(result.corrected.front().kind, kind);
        QVERIFY(!result.whole());
    }
    // The counter: above every key a ever gave, and not made absurd by damage.
    {
        jet::Database db = DBEngine::OpenDatabase(p);
        db.Execute(QStringLiteral("INSERT INTO a (name, qty) VALUES ('nowy', 1)"));
        db.Close();
    }
    const qint64 added = s.rows(QStringLiteral("SELECT max(id) FROM a")).front().first;
    QVERIFY2(added > 400 && added < 100000, qPrintable(QString::number(added)));
}

// With the catalogue lost, a file made at an older structure (its tables in another order) gets no
// rows placed by today's order: rows that fit two tables go into neither, and both are named.
void TestJetRepairPages::olderStructureOrder()
{
    const auto table = [](const QString& name, const QString& key) {
        TableDef t;
        t.Name = name;
        t.Fields << FieldDef::AutoNumber(key) << FieldDef::Text(QStringLiteral("Nazwa"), 20);
        t.Fields[1].Required = true;
        IndexDef pk;
        pk.Name = QStringLiteral("PrimaryKey");
        pk.Fields << key;
        pk.Primary = true;
        t.Indexes << pk;
        return t;
    };
    const TableDef c = table(QStringLiteral("c"), QStringLiteral("Indc"));
    const TableDef d = table(QStringLiteral("d"), QStringLiteral("Indd"));
    const QString p = m_dir.filePath(QStringLiteral("starsza.mdb"));
    {
        Database db = DBEngine::CreateDatabase(p);
        db.CreateTable(d); // the older order
        db.CreateTable(c);
        for (int i = 1; i <= 5; ++i) {
            db.Execute(QStringLiteral("INSERT INTO c (Nazwa) VALUES ('c%1')").arg(i));
            db.Execute(QStringLiteral("INSERT INTO d (Nazwa) VALUES ('d%1')").arg(i));
        }
        db.Close();
    }
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(100);
        f.write(QByteArray(f.size() > 4096 ? 4096 - 100 : 0, '\0'));
    }
    RepairResult result;
    try {
        result = DBEngine::RepairDatabase(p, {c, d});
    } catch (const DzError& e) {
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
    }
    Sql s(p);
    for (const QString& t : {QStringLiteral("c"), QStringLiteral("d")}) {
        for (const auto& [k, v] : s.table(t))
            QVERIFY2(v.contains(t.toUtf8() + QByteArray::number(k)),
                     qPrintable(QStringLiteral("%1: %2").arg(t, QString::fromUtf8(v))));
        const qint64 saved = qint64(s.table(t).size());
        const auto said = std::find_if(result.losses.begin(), result.losses.end(),
                                       [&](const RepairLoss& l) { return l.table == t; });
        if (saved < 5)
            QVERIFY2(said != result.losses.end() && said->lost() <= 5 - saved && !said->exact,
                     qPrintable(t + QStringLiteral(" lost rows, not named")));
    }
}

// The header's auto-vacuum field set on a file that has no pointer map: the pages where the map would
// lie are read as what they are; a file that has one keeps it out of its rows.
void TestJetRepairPages::pointerMapField()
{
    for (const bool autoVacuum : {false, true}) {
        const QString p = m_dir.filePath(QStringLiteral("mapa %1.db").arg(autoVacuum));
        QFile::remove(p);
        {
            Sql s(p, true);
            s.exec(QStringLiteral(
                       "PRAGMA page_size = 512; PRAGMA auto_vacuum = %1; PRAGMA journal_mode = DELETE;"
                       "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL);"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 6000) "
                       "INSERT INTO t (v) SELECT printf('wiersz %05d', x) FROM c;")
                       .arg(autoVacuum ? 1 : 0));
        }
        const Rows before = Sql(p).table(QStringLiteral("t"));
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        // 512 / 5 + 1: a map on page 2 and on every 103rd page after it.
        QVERIFY(b.size() / 512 > 2 * 103);
        if (autoVacuum) {
            QVERIFY(be32(b, 52) != 0);
            put32(b, 36, 3); // a freelist count without a freelist: found damaged
        } else {
            put32(b, 52, 1);
        }
        f.seek(0);
        f.write(b);
        f.close();
        RepairResult result;
        try {
            result = DBEngine::RepairDatabase(p);
        } catch (const DzError& e) {
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
        }
        QVERIFY(!result.original.isEmpty()); // found damaged: read from its pages
        const Rows after = Sql(p).table(QStringLiteral("t"));
        QVERIFY2(after == before,
                 qPrintable(QStringLiteral("%1 of %2 rows").arg(after.size()).arg(before.size())));
        QVERIFY(result.losses.isEmpty());
    }
}

// A 4 MB file of leaves whose cells all point at one cell claiming a chain of a gigabyte through the
// whole file: read in seconds.
void TestJetRepairPages::largeCraftedFile()
{
    const QString p = m_dir.filePath(QStringLiteral("duzy.db"));
    QFile::remove(p);
    QVERIFY(QFile::copy(m_base, p));
    QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QFile f(p);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const int first = int(f.size() / kPage) + 1;
    const int half = (first + 4096) / 2;
    f.seek(f.size());
    // Pages chained in a loop, then leaves.
    for (int n = first; n < half; ++n) {
        QByteArray page(kPage, '\0');
        put32(page, 0, quint32(n + 1 < half ? n + 1 : first));
        f.write(page);
    }
    // Each leaf: every pointer at one cell of payload 2^23 - 1 whose chain starts on the loop.
    const int off = kPage - 140;
    QByteArray leaf(kPage, '\0');
    leaf[0] = char(13);
    const int count = (kPage - 8) / 6;
    put16(leaf, 3, count);
    put16(leaf, 5, off);
    for (int c = 0; c < count; ++c)
        put16(leaf, 8 + 2 * c, off);
    leaf.replace(off, 5, QByteArray::fromHex("83ffff7f01"));
    put32(leaf, off + 5 + 127, quint32(first));
    for (int n = half; n <= 4096; ++n)
        f.write(leaf);
    // The header counts them, so that the file is found damaged.
    QByteArray count4(4, '\0');
    put32(count4, 0, 4096);
    f.seek(28);
    f.write(count4);
    f.close();
    QElapsedTimer timer;
    timer.start();
    try {
        DBEngine::RepairDatabase(p);
    } catch (const DzError& e) {
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
    }
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    Sql s(p);
    QCOMPARE(s.table(QStringLiteral("a")).size(), m_rows[QStringLiteral("a")].size());
}

bool TestJetRepairPages::repairInTime(const QString& p, qint64 made)
{
    const qint64 pageCount = QFileInfo(p).size() / kPage;
    const std::uint64_t decodedBefore = jet::detail::PageFile::pagesDecoded();
    QElapsedTimer timer;
    timer.start();
    QStringList tables;
    bool pages = false;
    try {
        pages = jet::detail::salvageTableNames(p, tables);
    } catch (const DzError& e) {
        qWarning("%s", qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
        return false;
    }
    const qint64 judged = timer.restart();
    if (!pages || !tables.contains(QStringLiteral("a"))) {
        qWarning("the catalogue was not read: %s", qPrintable(tables.join(u' ')));
        return false;
    }
    try {
        DBEngine::RepairDatabase(p);
    } catch (const DzError& e) {
        qWarning("%s", qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
        return false;
    }
    const qint64 repaired = timer.elapsed();
    const std::uint64_t decoded = jet::detail::PageFile::pagesDecoded() - decodedBefore;
    qInfo("%s: judged in %lld ms, repaired in %lld ms, %llu pages decoded of %lld",
          qPrintable(QFileInfo(p).fileName()), judged, repaired, static_cast<unsigned long long>(decoded),
          pageCount);
    // The work that bounds the time: a page reached through many pointers is decoded once.
    if (decoded > quint64(kDecodedPerPage * pageCount)) {
        qWarning("too many pages decoded");
        return false;
    }
    // SQLite's making of the objects again is not counted: seconds on an idle machine even with the
    // sanitizers, the margin for a loaded one.
    if (repaired > 20000 + 3 * made) {
        qWarning("too slow");
        return false;
    }
    return true;
}

void TestJetRepairPages::pointersToOneLeaf_data()
{
    QTest::addColumn<QString>("tree");
    QTest::newRow("katalog") << QStringLiteral("catalogue");
    QTest::newRow("liczniki") << QStringLiteral("counters");
}

// Interior pages under the catalogue's or the counters' root pointing at one leaf of a some 200,000
// times: that leaf is read once, not once a pointer.
void TestJetRepairPages::pointersToOneLeaf()
{
    QFETCH(QString, tree);
    const QString p = m_dir.filePath(QStringLiteral("wskazania-%1.db").arg(tree));
    QFile::remove(p);
    QVERIFY(QFile::copy(m_base, p));
    QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QFile in(p);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray b = in.readAll();
    in.close();
    const auto pageCount = [&] { return quint32(b.size() / kPage); };
    const quint32 leaf = quint32(m_leaves[QStringLiteral("a")][1]);
    const bool catalogue = tree == QLatin1String("catalogue");
    if (catalogue) {
        // The catalogue's rows stay readable on a page of their own, cut off from page 1.
        QCOMPARE(uchar(b[100]), uchar(13));
        QByteArray copy = b.left(kPage);
        const int pointers = 8 + 2 * be16(b, 103);
        copy.replace(0, pointers, copy.mid(100, pointers));
        copy.replace(pointers, 100, QByteArray(100, '\0'));
        b += copy;
    }
    // Bottom pages of pointers at the leaf, each child its own key range; middle pages above them.
    qint64 key = 0;
    std::vector<std::pair<quint32, qint64>> middle;
    std::vector<std::pair<quint32, qint64>> bottom;
    const int perPage = 100;
    for (int n = 0; n < 2000; ++n) {
        std::vector<std::pair<quint32, qint64>> children;
        for (int c = 0; c < perPage; ++c)
            children.emplace_back(leaf, ++key);
        b += interiorPage(children);
        bottom.emplace_back(pageCount(), key);
        if (bottom.size() == perPage || n == 1999) {
            b += interiorPage(bottom);
            middle.emplace_back(pageCount(), key);
            bottom.clear();
        }
    }
    const quint32 root = catalogue ? 1 : quint32(m_pages[QStringLiteral("sqlite_sequence")].front());
    const QByteArray top = interiorPage(middle, root == 1 ? 100 : 0);
    b.replace(int(root - 1) * kPage + (root == 1 ? 100 : 0), kPage - (root == 1 ? 100 : 0),
              top.mid(root == 1 ? 100 : 0));
    put32(b, 28, pageCount());
    QFile out(p);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(b);
    out.close();
    // SQLite reads the file's trees only once the page reader found them sound, and the catalogue
    // when a file is opened within a bound: past it the file is damaged, not read through.
    QVERIFY(jet::detail::treesSound(m_base));
    QVERIFY(!jet::detail::treesSound(p));
    if (catalogue) {
        const std::uint64_t hits = jet::detail::WorkBound::hits();
        Workspace ws = DBEngine::CreateWorkspace();
        QVERIFY_JET_ERROR(ws.InspectDatabase(p), ErrCannotOpenDatabase);
        ws.Close();
        QCOMPARE(jet::detail::WorkBound::hits(), hits + 1);
    }
    {
        // Neither the repair's check nor its copy path lets SQLite read the file.
        const OpenedFiles sqlite;
        QVERIFY(repairInTime(p));
        QVERIFY2(!sqlite.opened(p), "SQLite read a file whose trees the page reader found unsound");
    }
    Sql s(p);
    std::set<qint64> onLeaf;
    for (const auto& [k, page] : m_leaf[QStringLiteral("a")]) {
        if (page == int(leaf))
            onLeaf.insert(k);
    }
    // Every row of a is saved; the leaf's, whose place in a's own tree is intact, too.
    QCOMPARE(s.table(QStringLiteral("a")), m_rows[QStringLiteral("a")]);
    QCOMPARE(s.table(QStringLiteral("b")), m_rows[QStringLiteral("b")]);
    QVERIFY(!onLeaf.empty());
}

// A catalogue of 4,000 entries (2,000 tables, each with an index) in a file with one leaf of a lost.
void TestJetRepairPages::largeCatalogue()
{
    const QString p = m_dir.filePath(QStringLiteral("katalog.db"));
    QFile::remove(p);
    QVERIFY(QFile::copy(m_base, p));
    QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The repair makes the same objects again: the time SQLite takes for them is allowed it on top.
    QElapsedTimer timer;
    timer.start();
    {
        Sql s(p, true);
        QString sql = QStringLiteral("BEGIN;");
        for (int i = 1; i <= 2000; ++i)
            sql += QStringLiteral("CREATE TABLE t%1 (x INTEGER, y TEXT); CREATE INDEX t%1_x ON t%1 (x);").arg(i);
        s.exec(sql + QStringLiteral("INSERT INTO t2000 (x, y) VALUES (1, 'jeden'); COMMIT;"));
    }
    const qint64 made = timer.elapsed();
    qInfo("the objects made in %lld ms", made);
    const int lost = m_leaves[QStringLiteral("b")][1];
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 3 * 1024 * 1024);
        f.seek(qint64(lost - 1) * kPage);
        f.write(QByteArray(kPage, '\0'));
    }
    QVERIFY(repairInTime(p, made));
    Sql s(p);
    QCOMPARE(s.rows(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name "
                                   "GLOB 't[0-9]*'"))
                 .front()
                 .first,
             2000);
    QCOMPARE(s.rows(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name "
                                   "GLOB 't[0-9]*_x'"))
                 .front()
                 .first,
             2000);
    QCOMPARE(s.table(QStringLiteral("t2000")).size(), std::size_t(1));
    QCOMPARE(s.table(QStringLiteral("a")), m_rows[QStringLiteral("a")]);
    Rows b = m_rows[QStringLiteral("b")];
    std::erase_if(b, [&](const auto& r) { return m_leaf[QStringLiteral("b")][r.first] == lost; });
    QCOMPARE(s.table(QStringLiteral("b")), b);
}

QTEST_GUILESS_MAIN(TestJetRepairPages)
#include "tst_JetRepairPages.moc"
