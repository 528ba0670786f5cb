#pragma once

#include "JetPageFile.h"

#include <QString>

#include <map>
#include <set>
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
    // Columns: affinity ('i' integer or numeric, 'r' real, 't' text, 'b' none), NOT NULL, and the
    // column that is the row key (-1: none).
    std::vector<char> affinity;
    std::vector<bool> notNull;
    int keyColumn = -1;
    std::vector<quint32> indexRoots;

    bool damaged = false;                         // pages of its tree could not be read
    std::vector<std::pair<qint64, qint64>> holes; // their key ranges (lo, hi]
    std::map<qint64, PageRow> rows;               // read from its tree
    std::map<qint64, PageRow> orphans;            // read from pages cut off from it
    std::set<qint64> indexKeys;                   // keys its indexes list
    bool indexWhole = false;                      // one index was read whole
    bool unplaced = false;                        // cut-off pages that may be its were not placed
};

// Reads a damaged file's tables from its pages: the catalogue, each table's tree from its root, each
// index's keys, and the pages no tree reaches (placed by the parent chain and the shape of their
// records). The rows are kept per table for the caller to write.
class TreeSalvage
{
public:
    explicit TreeSalvage(const PageFile& file);

    // The catalogue as far as it can be read (from page 1 and, when that is damaged, from catalogue
    // pages anywhere in the file); true when its tree was read whole.
    bool readCatalogue(std::vector<CatalogueEntry>& out);
    // Reads every table's rows: from the known roots, then the cut-off pages.
    void read(std::vector<SalvageTable>& tables);
    // The AutoNumber counters of the file's sqlite_sequence at root (before read, which leaves its
    // pages alone then); whole when every page of it was read. A predicted root is taken only when it
    // is a page of counters.
    std::vector<std::pair<QString, qint64>> counters(quint32 root, bool predicted, bool& whole);
    // True when every page that cannot be read is one some readable page points at: no page of rows
    // can be missing beyond those.
    bool damageAccounted() const { return m_unaccounted == 0; }

    QString text(const PageValue& v) const;

private:
    enum Owner : int { None = -1, Catalogue = -2, Index = -3, Counters = -4 };
    // True when every page of the tree was read.
    bool walkTable(SalvageTable* t, int id, quint32 root, std::map<qint64, PageRow>& rows);
    bool walkIndex(quint32 root, std::set<qint64>& keys);
    bool fits(const SalvageTable& t, const PageRow& r) const;
    bool catalogueRow(const PageRow& r) const;
    void placeOrphans(std::vector<SalvageTable>& tables);
    void countUnaccounted();

    const PageFile& m_file;
    std::vector<int> m_owner; // per page: table index or Owner
    std::vector<bool> m_free;
    std::vector<bool> m_referenced; // pointed at by a readable page or the catalogue
    qint64 m_unaccounted = 0;
};

} // namespace jet::detail
