#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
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
    std::vector<PageValue> values;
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

    // Maps the file; false when it cannot be read or is no SQLite file.
    bool open(const QString& path);

    quint32 pageCount() const { return m_pages; }
    // The pages the header says the file had (more than pageCount for a cut file).
    quint32 pagesExpected() const { return m_expected; }
    int pageSize() const { return m_pageSize; }
    int textEncoding() const { return m_encoding; } // 1 UTF-8, 2 UTF-16le, 3 UTF-16be

    // The page's kind by its b-tree header (Other for overflow, freelist and damaged pages).
    Kind kind(quint32 page) const;

    // The children of a table or index interior page with the key each child's keys end at (the last
    // child's is the largest possible). False when the page is not an interior page of that kind.
    struct Child
    {
        quint32 page;
        qint64 key;
    };
    bool tableChildren(quint32 page, std::vector<Child>& out) const;
    bool indexChildren(quint32 page, std::vector<quint32>& out) const;

    // The rows of a table leaf page; false when the page is not one.
    bool tableRows(quint32 page, std::vector<PageRow>& out) const;
    // The row keys an index page lists (the last value of each entry); false when the page is not an
    // index page.
    bool indexKeys(quint32 page, std::vector<qint64>& out) const;

    // The pages cells of a b-tree page continue on (overflow chains), for every cell.
    void overflowPages(quint32 page, std::vector<quint32>& out) const;
    // The pages of the freelist as far as it can be followed.
    std::vector<quint32> freelist() const;
    // The pages an auto-vacuum file keeps its pointer map on (none for other files).
    std::vector<quint32> pointerMapPages() const;

    // Decodes a record; false when it does not follow the record format.
    static bool decodeRecord(const QByteArray& payload, std::vector<PageValue>& out);

private:
    const uchar* page(quint32 n) const;
    int headerOffset(quint32 n) const { return n == 1 ? 100 : 0; }
    // The cell offsets of a b-tree page of the kind; false when its header does not check out.
    bool cells(quint32 n, Kind want, std::vector<int>& out) const;
    // A cell's whole payload (into out when given) with its overflow chain; false when it cannot be read.
    bool payload(quint32 n, int at, bool table, qint64* rowid, QByteArray* out,
                 std::vector<quint32>* chain = nullptr) const;

    QFile m_file;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    int m_pageSize = 0;
    int m_usable = 0;
    int m_encoding = 1;
    quint32 m_pages = 0;
    quint32 m_expected = 0;
};

} // namespace jet::detail
