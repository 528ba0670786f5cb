#pragma once

#include "JetPageFile.h"

#include <QString>

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace jet::detail {

// A row of the file's catalogue (sqlite_master).
struct CatalogueEntry
{
    QString type;
    QString name;
    QString table;
    quint32 root = 0;
    QString sql;
};

// What a table of the rebuilt file expects of a record, and what the damaged file gave for it.
struct SalvageTable
{
    QString name;
    quint32 root = 0;      // its b-tree's root page; 0: not known
    quint32 predicted = 0; // the root page the expected structure would have given
    // Columns: affinity ('i' integer, 'n' numeric, 'r' real, 't' text, 'b' none), NOT NULL, and the
    // column that is the row key (-1: none).
    std::vector<char> affinity;
    std::vector<bool> notNull;
    int keyColumn = -1;
    std::vector<quint32> indexRoots;
    qint64 limit = -1; // the highest key its AutoNumber counter, read whole, allows; -1: not known

    bool damaged = false; // pages of its tree could not be read whole
    // Its tree read whole or not, another witness shows rows it lacks (an index's keys, rows on pages no
    // tree reaches, its counter): rows may be lost anywhere, and its holes span every key.
    bool doubted = false;
    std::set<qint64> doubtKeys; // keys its indexes list that neither its tree nor a range it lost holds
    std::vector<std::pair<qint64, qint64>> holes; // their key ranges (lo, hi], disjoint after read
    // Ranges a parent read whole gives to a page that holds no row of the table there (within holes).
    std::vector<std::pair<qint64, qint64>> foreign;
    std::vector<quint32> foreignPages; // the page each of them was given to
    std::map<qint64, PageRow> rows;    // read from its tree (read gives them to its sink)
    std::map<qint64, PageRow> orphans; // read from pages cut off from it, within holes
    // What read keeps of the rows it gives to its sink: the keys of the tree's rows (ascending once read
    // ends) and of the cut-off rows given, and the tree's leaves holding rows outside their range.
    std::vector<qint64> treeKeys;
    std::vector<qint64> orphanKeys;
    struct Stray
    {
        quint32 page;
        qint64 lo;
        qint64 hi;
    };
    std::vector<Stray> strayLeaves;
    // Keys its indexes list on pages read whole, where its tree does not show otherwise.
    std::set<qint64> indexKeys;
    bool indexWhole = false; // one index was read whole and lists every key of the tree
    bool indexRead = false;  // one index was read whole
    bool unplaced = false;   // cut-off pages that may be its were not placed
    // Rows were saved from cut-off pages the pages cannot tell from free ones: some may have been deleted.
    bool mayBeOld = false;
    // Rows were taken from a leaf of the same bytes as a listed free page: live or deleted ones, as an
    // index read whole tells; without one, live where the leaf fills its range (copiedPart: one did not).
    bool copied = false;
    bool copiedPart = false;
    qint64 leafRows = 0; // the most rows on one of its leaves read whole
    // The highest key the file shows for it (rows, index keys, bounds of holes, cut-off rows that may be
    // its), AutoNumber keys only (up to 2^31 - 1).
    qint64 top = 0;
    qint64 keyMargin = 0; // how far lost keys may have gone above top where the file cannot show it
};

// Keeps a row for its key; a row from a page whose every check held wins over one from a damaged page.
void keep(std::map<qint64, PageRow>& rows, PageRow&& r);
// Marks the table's rows as possibly lost at any key.
void doubt(SalvageTable& t);

// Reads a damaged file's tables from its pages: the catalogue, each table's tree from its root, each
// index's keys, and the pages no tree reaches (placed by the parent chain and the shape of their
// records). The rows are kept per table for the caller to write.
class TreeSalvage
{
public:
    explicit TreeSalvage(const PageFile& file);

    // The catalogue as far as it can be read: from page 1 and, where its tree lost a range of keys (a
    // damaged page, a leaf below the root that holds no entry), from catalogue pages cut off from it
    // whose keys are in those ranges; true when its tree was read whole.
    bool readCatalogue(std::vector<CatalogueEntry>& out);
    // Why the file cannot show that its catalogue lost no entry: it is cut; a page the catalogue's parent
    // names gives no entry and is no other's; a page nothing claims may have held entries.
    enum class CatalogueDoubt { None, Cut, NamedPage, UnclaimedPage };
    // After readCatalogue: a range of entries its tree lost that no page gave back; after read, only where
    // a page whose entries are lost may be among the file's pages (catalogueDoubt says which).
    bool catalogueLost() const { return m_catalogueLost && m_catalogueDoubt != CatalogueDoubt::None; }
    CatalogueDoubt catalogueDoubt() const { return m_catalogueDoubt; }
    // How many keys those ranges hold at most (-1: no bound): no more entries can have stood there.
    qint64 catalogueGap() const { return m_catalogueGap; }
    // Reads every table's rows: from the known roots, then the cut-off pages. A row is taken from a
    // tree only within the key range its parent gives and when it fits the table; a page reached twice,
    // a free page and a page whose rows are not the table's leave a hole.
    // The rows go to sink as they are read, never held: the tree's first (orphan false), then the
    // cut-off rows within the table's holes that its tree lacks (orphan true). Among rows of one key the
    // sink keeps one, a sound row over one that is not.
    using RowSink = std::function<void(std::size_t table, const PageRow& row, bool orphan)>;
    void read(std::vector<SalvageTable>& tables, const RowSink& sink);
    // The AutoNumber counters of the file's sqlite_sequence at root (before read, which leaves its
    // pages alone then), from pages read whole only; whole when every page of it was read. A predicted
    // root is taken only when it is a page of counters.
    std::vector<std::pair<QString, qint64>> counters(quint32 root, bool predicted, bool& whole);
    // Readable rows that could be placed in no table: on cut-off pages that fit no table, or on a page
    // found twice whose rows fit more than one.
    qint64 strayRows() const { return m_stray; }

    // True when the catalogue's tree and the tree of every root page it names are trees as the page
    // reader reads them (countReached, on a TreeSalvage that has walked nothing yet): each page reached
    // once, by pointers of its own tree's kind. With shapes (by root page), each leaf of those tables reads
    // whole and holds only records that fit its table (accepts).
    bool treesSound(const std::map<quint32, SalvageTable>* shapes = nullptr);

    // A row of the table's shape: no more values than its columns, none of a kind its column cannot hold
    // (a number in a text column, text in an INTEGER one, a value where the row key stands, NULL where it
    // is refused) (fits); or
    // any row when its columns are not known (accepts).
    static bool fits(const SalvageTable& t, const PageRow& r);
    static bool accepts(const SalvageTable& t, const PageRow& r) { return t.affinity.empty() || fits(t, r); }

    QString text(const PageValue& v) const;
    // The encoding texts are read in: the header's until readCatalogue finds the catalogue's texts read
    // as CREATE statements in another only.
    int textEncoding() const { return m_encoding; }

private:
    enum Owner : int { None = -1, Catalogue = -2, Index = -3, Counters = -4 };
    using Accept = std::function<bool(const PageRow&)>;
    // A page reached in a tree, with the key range (lo, hi] its parent gives; sound when every page
    // above it was read whole.
    struct Visit
    {
        quint32 page;
        qint64 lo;
        qint64 hi;
        bool sound;
    };
    // Walks a tree from root into t (rows, orphans, holes, damaged).
    void walkTable(SalvageTable& t, int id, quint32 root, const Accept& accept);
    // Takes a leaf's rows into t: those in range and in key order as the tree's, those out of place kept
    // for later (or as orphans when not streaming).
    void takeLeaf(SalvageTable& t, int id, const Visit& v, const Accept& accept, bool listedFree = false);
    // Marks the range of a page that could not be read whole lost.
    static void lose(SalvageTable& t, const Visit& v);
    // Groups the table leaves of the file whose bytes are the same (a page copied over another).
    void findTwins();
    // Gives each group of same leaves reached by the trees to the one place where its rows are the
    // table's; where that cannot be told, to none, counting its rows.
    void resolveTwins(std::vector<SalvageTable>& tables);
    // Takes the free leaves the trees reach, each read whole in the range its parent gives, as live
    // leaves, unless a loose leaf of the table's rows lies in that range.
    void resolveListed(std::vector<SalvageTable>& tables);
    // True when a page the freelist lists holds the same bytes.
    bool copyOfFree(quint32 page) const;
    // Reads the table's indexes after its tree: its index keys and whether one was read whole (indexRead)
    // and lists every key of its tree (indexWhole).
    void readIndexes(SalvageTable& t);
    // True when every page of the index was read whole; its keys (of pages read whole) go to keys. witness
    // is false when a page of it is a listed free page or a copy of one: its keys may be deleted rows'.
    bool walkIndex(quint32 root, std::vector<qint64>& keys, bool& witness);
    // True when a listed free leaf no index reaches, of entries as wide as the index's, holds only keys the
    // table's tree holds and the index lacks (both ascending): the index's live leaf, swapped with a free
    // one whose keys the index now lists in its place.
    bool swappedIndexLeaf(quint32 root, const std::vector<qint64>& keys, const std::vector<qint64>& treeKeys);
    struct FreeIndexLeaf
    {
        quint32 page;
        std::size_t width;
        std::vector<qint64> keys;
    };
    std::vector<FreeIndexLeaf> m_freeIndexLeaves; // listed index leaves no index reaches, once asked
    bool m_freeIndexLeavesRead = false;
    // Adds to the one record of how often each page is reached (table pages by table pages, index pages
    // by index pages) the roots and every page under them not counted yet; each page's pointers are read
    // once per repair. Runs before every walk, so that a page reached twice is read by no walk. True when
    // every page it reached is of the trees' kind, reached once, its pointers read whole; the leaves it
    // reached go to leaves when given.
    bool countReached(const std::vector<quint32>& roots, bool table, std::vector<quint32>* leaves = nullptr);
    bool catalogueRow(const PageRow& r) const;
    // Adds the key ranges of the catalogue's leaves below its root that hold no entry (SQLite leaves no
    // page but a root empty: a pointer aimed at another tree's leaf).
    void emptyCatalogueLeaves(std::vector<std::pair<qint64, qint64>>& lost) const;
    // Takes the rows of catalogue pages no tree reached whose keys are in lost into rows (the entries read
    // already), and claims every such page; true when each range got an entry, else gap is how many keys
    // the others hold at most (-1: no bound).
    bool cutOffCatalogue(std::map<qint64, PageRow>& rows, const std::vector<std::pair<qint64, qint64>>& lost,
                         qint64& gap);
    // What a group of cut-off leaves fits, per table, read a page at a time: every readable row's shape,
    // its lost ranges holding every key, each row giving every column, its tree holding none of the keys.
    struct GroupFit
    {
        std::vector<char> all;
        std::vector<char> inHoles;
        std::vector<char> full;
        std::vector<char> lacking;
        std::vector<char> held; // its tree holds every key
        qint64 readable = 0;
        qint64 shown = 0; // the highest key a page read whole shows
        // A tree's parent names one of its pages (the page it names, with wrong bounds, or a page its
        // pointer was aimed at): no free page the freelist lost.
        bool named = false;
        std::vector<char> namedBy; // per table: its tree's parent names one of its pages
    };
    // The roots of the tables the catalogue no longer names: the root page the structure would have
    // given, when its rows (an interior page's first leaf's) fit that table and its counter and no other
    // table that may have lost them (an older file may have its tables in another order).
    void readPredictedRoots(std::vector<SalvageTable>& tables);
    // Places the pages no tree reaches: each group of them (a loose interior page with the pages under
    // it, or a leaf alone) goes to the one table that may have lost its rows, or is counted.
    void placeOrphans(std::vector<SalvageTable>& tables);
    // A table page of the file that no tree, group or freelist claims.
    bool loose(quint32 p) const
    {
        return p >= 1 && p <= m_file.pageCount() && m_owner[p] == None && !m_free[p] &&
               (m_file.kind(p) == PageFile::TableLeaf || m_file.kind(p) == PageFile::TableInterior);
    }
    // The loose interior page each loose page is first listed under (0: none).
    std::vector<quint32> looseParents() const;
    // The leaves of the group under top (marked grouped); gives how many pages it has.
    qint64 gatherGroup(quint32 top, bool underTop, const std::vector<quint32>& parent,
                       std::vector<quint32>& leaves);
    GroupFit fitGroup(const std::vector<quint32>& leaves, const std::vector<SalvageTable>& tables,
                      const std::vector<std::vector<std::pair<qint64, qint64>>>& holes) const;
    // The tables that may have lost the group's rows, narrowed to the likeliest; unsure gets whole trees
    // the rows fit whose keys they lack where the catalogue may have lost entries or the freelist may not
    // list every free page.
    std::vector<std::size_t> mayHaveLost(const std::vector<SalvageTable>& tables, const GroupFit& fit,
                                         std::vector<std::size_t>& unsure) const;
    void placeGroup(std::vector<SalvageTable>& tables, const std::vector<quint32>& leaves, qint64 pages,
                    const GroupFit& fit);
    // Adds the free pages the pages themselves show (trunks by their shape that no tree reached, listing
    // pages no tree reached) and settles whether a free page may still be unlisted.
    void recoverFreelist();
    // A page the freelist lists that is a live page: the free page its slot stood for is unlisted (unless
    // the slot is past the header's total of free pages).
    void listedLive(quint32 page);
    // Takes back the listed free leaves that are a table's lost page: every row of its shape, within
    // one range its tree gave to a page holding none of its rows there (the two pages swapped), or listed
    // by an index read whole and lacked by its tree.
    void takeListedLive(std::vector<SalvageTable>& tables);
    // True when the leaf's last key is the bound its parent gives (the table's last leaf: its AutoNumber
    // counter): SQLite sets a parent's bound to the last key of the page below it when it balances.
    bool endsAtBound(const SalvageTable& t, const Visit& v) const;
    // True when a leaf read whole under a parent read whole holds the first key of the range its parent
    // gives (the table's first leaf: key 1) and ends at its bound, every row in place.
    bool fillsRange(const SalvageTable& t, const Visit& v, bool pageWhole, bool allTaken) const;
    // True when a listed free leaf read whole holds some of the keys a tree leaf has in the range its
    // parent gives, and no other, ending at its bound, where the tree leaf's rows lie partly outside that
    // range: the leaf the parent named before its bytes were swapped with those of a free page SQLite let
    // go of as it spread its rows over two leaves (the tree leaf's other rows deleted since), or an older
    // page of the rows a wrong bound of the parent left out. Which, the pages do not tell.
    bool freeLeafInPlace(const SalvageTable::Stray& s, const std::vector<PageRow>& leaf);
    std::vector<std::pair<qint64, quint32>> m_freeLeafEnds; // listed free leaves by last key, once asked
    bool m_freeLeafEndsRead = false;
    // True when every row of a leaf of t's tree is short of t's columns and gives every column of one
    // other table of the file: that table's page a pointer was aimed at, never records written before
    // columns were added to t.
    bool anotherTables(const SalvageTable& t, const std::vector<PageRow>& leaf) const;
    void settle(SalvageTable& t, quint32 unclaimed) const;
    // The one of the listed leaves that holds every key the others hold (0: none does).
    quint32 holdingAll(const std::vector<quint32>& pages) const;
    // Gives a cut-off row to the sink when it is within the table's holes and its tree lacks the key;
    // true when given.
    bool giveOrphan(SalvageTable& t, std::size_t id, const PageRow& r);
    // Gives a row of the tree found outside its page's range or key order to the sink, which keeps it
    // unless a row of that key from a sound page is there.
    void giveStray(SalvageTable& t, std::size_t id, const PageRow& r);

    const PageFile& m_file;
    std::vector<int> m_owner; // per page: table index or Owner
    std::vector<bool> m_free;
    // Listed pages named past the header's total of free pages: live, they were named by stale slots.
    std::unordered_set<quint32> m_pastTotal;
    // Pages a parent names whose range a listed page took back (the two swapped): free pages.
    std::unordered_set<quint32> m_swappedOut;
    qint64 m_listedFree = 0; // the pages the freelist lists, as far as it is known
    // Free pages the freelist lost, as the pages show them (its slots naming live pages, pages past the
    // end of a whole file): a cut-off leaf a tree read whole lacks may be one.
    qint64 m_freeLost = 0;
    // The header counts free pages other than those the pages show: a cut-off leaf may be one.
    bool m_freeUnsure = false;
    std::vector<quint8> m_reached; // 0, 1, 2: more than once
    std::vector<bool> m_expanded;  // pages whose pointers were counted
    bool m_catalogueCounted = false;
    bool m_catalogueWhole = false; // every table of the file is known
    bool m_catalogueLost = false;
    qint64 m_catalogueGap = 0;
    // None when every page the catalogue's parent names gives entries or is another's, and every page of a
    // file of all its pages is claimed: no page can have held the entries of a range lost.
    CatalogueDoubt doubtCatalogue() const;
    CatalogueDoubt m_catalogueDoubt = CatalogueDoubt::Cut; // until read knows the pages
    std::vector<quint32> m_catalogueNamed;                 // the pages the catalogue's walk reached
    std::vector<bool> m_tableNamed;                        // pages a table's parent read whole names
    int m_encoding = 1;
    const RowSink* m_sink = nullptr;                     // during read
    const std::vector<SalvageTable>* m_tables = nullptr; // during read
    qint64 m_stray = 0;
    // Pages whose bytes another page has too: the group (its first page) of each.
    std::unordered_map<quint32, quint32> m_twin;
    struct TwinVisit
    {
        quint32 group;
        int table;
        Visit visit;
    };
    std::vector<TwinVisit> m_twinVisits;
    struct ListedVisit
    {
        quint32 page;
        int table;
        Visit visit;
    };
    std::vector<ListedVisit> m_listedVisits;
    std::unordered_multimap<std::size_t, quint32> m_freeLeaves; // listed leaves by their bytes' hash
};

} // namespace jet::detail
