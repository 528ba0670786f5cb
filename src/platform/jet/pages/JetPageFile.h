#pragma once

#include "JetMapBound.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace jet::detail {

// A value of a stored record, in its storage class.
struct PageValue
{
    enum Kind { Null, Int, Real, Text, Blob };
    Kind kind = Null;
    qint64 i = 0;
    double r = 0;
    QByteArray bytes; // Text in the file's encoding, or Blob
};

// A row of a table b-tree leaf: its key and its record (empty when the record cannot be read).
struct PageRow
{
    qint64 rowid = 0;
    bool readable = false;
    bool sound = false; // from a page whose every check held
    std::vector<PageValue> values;
};

// Where a PageFile's pages come from when they are not a mapped file's (a file read through its log).
class PageSource
{
public:
    virtual ~PageSource() = default;
    // The reading's page size.
    virtual int pageSize() const = 0;
    // The page's bytes, kept until the next trim; null when it cannot be read.
    virtual const uchar* page(quint32 n) = 0;
    // Between two reads of the page reader, no page of it in use: the pages kept may go.
    virtual void trim() {}
};

// A value per page of a file (0 until set): over all its pages, or only those given one where the pages
// are read a few at a time (a PageSource), so that what is kept does not grow with the file.
template <class T> class PageMarks
{
public:
    void reset(quint32 pages, bool sparse)
    {
        m_sparse = sparse;
        m_dense.assign(sparse ? 0 : std::size_t(pages) + 1, 0);
        m_map.clear();
    }
    T get(quint32 page) const
    {
        if (!m_sparse)
            return page < m_dense.size() ? m_dense[page] : 0;
        const auto found = m_map.find(page);
        return found == m_map.end() ? 0 : found->second;
    }
    void set(quint32 page, T value)
    {
        if (!m_sparse)
            m_dense[page] = value;
        else
            m_map[page] = value;
    }
    void clear()
    {
        std::fill(m_dense.begin(), m_dense.end(), 0);
        m_map.clear();
    }

private:
    bool m_sparse = false;
    std::vector<T> m_dense;
    std::unordered_map<quint32, T> m_map;
};

// The pages of a SQLite database file read as the file format documents them, without SQLite: the
// header, table and index b-tree pages, cells, records, overflow chains and the freelist. Every read is
// checked against the page and the file, so that a damaged file gives "unreadable", never a fault.
class PageFile
{
public:
    enum Kind : std::uint8_t {
        Missing,
        Other,
        IndexInterior = 2,
        TableInterior = 5,
        IndexLeaf = 10,
        TableLeaf = 13
    };

    // Maps the file; false when it cannot be read or is no SQLite file (a magic string a byte or two off
    // is taken when page 1 reads whole).
    bool open(const QString& path);
    // Reads the first pages of source, of its page size: no other size is tried, the header's reserved
    // bytes are taken as they stand (a reading SQLite opened). False when page 1 cannot be read or its
    // header gives another page size.
    bool open(PageSource& source, quint32 pages);
    quint32 pageCount() const { return m_pages; }
    // The pages the header says the file had (more than pageCount for a cut file).
    quint32 pagesExpected() const { return m_expected; }
    int pageSize() const { return m_pageSize; }
    int textEncoding() const { return m_encoding; } // the header's: 1 UTF-8, 2 UTF-16le, 3 UTF-16be

    // The page's kind by its b-tree header (Other for overflow, freelist and damaged pages).
    Kind kind(quint32 page) const;
    // The bytes of a page as the file holds them (empty past the file's end).
    QByteArrayView bytes(quint32 n) const
    {
        const uchar* p = page(n);
        return p ? QByteArrayView(p, m_pageSize) : QByteArrayView();
    }

    // The readers of a page's cells below give false when the page is not of their kind. whole (when
    // given) is set false when a cell was dropped: a pointer out of the page or given twice, a cell that
    // cannot be decoded, keys out of order.

    // The children of a table or index interior page with the key each child's keys end at (the last
    // child's is the largest possible), in key order.
    struct Child
    {
        quint32 page;
        qint64 key;
    };
    bool tableChildren(quint32 page, std::vector<Child>& out, bool* whole = nullptr) const;
    bool indexChildren(quint32 page, std::vector<quint32>& out, bool* whole = nullptr) const;

    // The rows of a table leaf page. A row whose key can be read but whose record cannot is given
    // unreadable. Without claim, the overflow pages its cells reach stay free for another cell's chain
    // (a page that may hold stale copies of cells).
    bool tableRows(quint32 page, std::vector<PageRow>& out, bool* whole = nullptr, bool claim = true) const;
    // The row keys an index page lists (the last value of each entry).
    bool indexKeys(quint32 page, std::vector<qint64>& out, bool* whole = nullptr) const;
    // The entries of an index page, in cell order: each one's record (empty when it cannot be read) and,
    // on an interior page, the child it heads (the right child last, with an empty record).
    struct Entry
    {
        quint32 child = 0;
        bool readable = false;
        std::vector<PageValue> values;
    };
    bool indexEntries(quint32 page, std::vector<Entry>& out, bool* whole = nullptr) const;
    // One cell of an index page read alone (cellCount gives them; on an interior page the one past the
    // last is the right child, with an empty record), its overflow pages left to any other cell's chain;
    // false when the page is no index page or the cell is past them.
    bool indexEntry(quint32 page, int cell, Entry& out) const;
    // The cells a b-tree page's header counts (0 for another page).
    int cellCount(quint32 page) const;
    // The first and last keys of a table page's cells, read from those two cells alone; false when the
    // page is no table page with a cell or either cell cannot be read.
    bool edgeKeys(quint32 page, qint64& first, qint64& last) const;

    // True when only the page's account of its free space is wrong (its free block list, fragment count
    // or content start): every cell its header counts is given once within the page and reads, in key
    // order, and no slot past its count names a cell that reads (a count lowered over a cell). Its cells
    // then hold all it held. With keysMayFall, an interior page's keys need not rise: its children are
    // all given all the same.
    bool onlySpaceWrong(quint32 page, bool keysMayFall = false) const;
    // True when only the order of a table leaf's cell pointers is wrong: every cell its header counts is
    // given once within the page and reads, the cells fill its content area as its account of free space
    // says, and no key is given twice. Its rows then are all it held, in another order.
    bool onlyOrderWrong(quint32 page) const;

    // The pages cells of a b-tree page continue on (overflow chains), for every cell.
    void overflowPages(quint32 page, std::vector<quint32>& out) const;
    // True when a chain of a cell read so far continues on the page.
    bool overflowPage(quint32 page) const { return page <= m_pages && m_overflowOwner.get(page); }
    // The pages of the freelist as far as its trunks check out; listed (when given) is set to how many
    // pages they list, those past the file's end and slots that name no free page too. beyond (when
    // given) gets the pages of them named past the header's total of free pages: one of them that is live
    // was named by a stale slot, and stands for no free page lost.
    std::vector<quint32> freelist(qint64* listed = nullptr, std::vector<quint32>* beyond = nullptr) const;
    // The pages a freelist trunk lists, and its next trunk; false when the page has no trunk's shape.
    // With bad, a slot that breaks the shape is left out and counted, and a count past most slots (what
    // the header's total of free pages leaves the trunk) is bounded by it unless every slot past it names
    // a page of the file once; within (when given) is how many leaves come before those slots
    // (trunkLeaves in the .cpp).
    bool trunkLeaves(quint32 trunk, quint32& next, std::vector<quint32>& leaves, qint64* bad = nullptr,
                     qint64 most = -1, std::size_t* within = nullptr) const;
    // The free pages the header counts.
    quint32 freeCount() const { return be32At(36); }
    // The pages an auto-vacuum file keeps its pointer map on whose entries fit the file (none for other
    // files).
    std::vector<quint32> pointerMapPages() const;

    // Decodes a record; false when it does not follow the record format.
    static bool decodeRecord(const QByteArray& payload, std::vector<PageValue>& out);

    // The b-tree pages whose cells the readers above have decoded in this process, every reader and
    // file together: the measure of the work a file makes them do.
    static std::uint64_t pagesDecoded() { return s_decoded.load(std::memory_order_relaxed); }

private:
    const uchar* page(quint32 n) const;
    // A field of the header (on page 1 as read).
    quint32 be32At(int at) const
    {
        const uchar* h = page(1);
        if (!h)
            return 0;
        return (quint32(h[at]) << 24) | (quint32(h[at + 1]) << 16) | (quint32(h[at + 2]) << 8) |
               quint32(h[at + 3]);
    }
    int headerOffset(quint32 n) const { return n == 1 ? 100 : 0; }
    // The cell offsets of a b-tree page of the kind, each once; false when its header does not check
    // out.
    bool cells(quint32 n, Kind want, std::vector<int>& out, bool* whole) const;
    // cells for a reader, counted in pagesDecoded.
    bool decode(quint32 n, Kind want, std::vector<int>& out, bool* whole) const;
    // A cell's whole payload (into out when given) with its overflow chain; false when it cannot be read.
    bool payload(quint32 n, int at, bool table, qint64* rowid, QByteArray* out,
                 std::vector<quint32>* chain = nullptr, bool claim = true) const;
    // True when the cells, free blocks and fragments of the page fill its content area exactly.
    bool accounted(quint32 n, Kind k, const std::vector<int>& sorted, int arrayEnd) const;
    // The bytes a cell takes on its page; -1 when it cannot be read.
    int cellSize(quint32 n, int at, Kind k) const;
    // The bytes of a payload of size kept on the b-tree page, the rest on overflow pages.
    qint64 localSize(qint64 size, bool table) const;
    // How well page 1 and the pages after it (the first 256) read at a page size and usable size.
    struct Score
    {
        bool first = false;      // page 1 reads whole
        bool firstHolds = false; // and holds cells
        int good = 0;            // pages after it that read whole
        int read = 0;            // of so many
    };
    Score score(int size, int usable);

    QFile m_file;
    const uchar* m_data = nullptr;
    PageSource* m_source = nullptr;
    // What the mapping of the file keeps in memory while its pages are read.
    MapBound m_dataBound;
    qint64 m_size = 0;
    int m_pageSize = 0;
    int m_usable = 0;
    int m_encoding = 1;
    quint32 m_pages = 0;
    quint32 m_expected = 0;
    // Each overflow page belongs to the first cell whose chain reaches it; a chain reaching a page
    // again, or another cell's page, ends there. So every chain is followed once.
    mutable PageMarks<quint64> m_overflowOwner;
    mutable PageMarks<quint32> m_chainMark;
    mutable quint32 m_chain = 0;
    static std::atomic<std::uint64_t> s_decoded;
};

} // namespace jet::detail
