#pragma once

#include "JetRepairResult.h"
#include "JetSalvageTrees.h"
#include "TableDef.h"

#include <QStringList>

#include <vector>

struct sqlite3;

namespace jet::detail {

// The words of a file's catalogue checked against what they describe: an entry's type against its text,
// its names against each other and the program's structure, a table's columns against the program's.

// An empty database in memory with the layer's functions; guarded as the connection that builds a repaired
// file.
class ScratchDb
{
public:
    explicit ScratchDb(bool guarded);
    ~ScratchDb();
    ScratchDb(const ScratchDb&) = delete;
    ScratchDb& operator=(const ScratchDb&) = delete;
    sqlite3* db = nullptr;
};

// True when two names of one length differ in one or two characters (case aside).
bool nearName(const QString& a, const QString& b);

// The one of "table", "index", "view" and "trigger" that a catalogue entry's type is, case aside or
// within a character or two; empty when none or more than one.
QString knownType(const QString& type);

// Each column of a file's table text matched to the program's columns own: the one of the same name,
// else the only one the text lacks within a character or two of it (the name damaged); -1 for a column
// the program does not know.
std::vector<int> matchColumns(const QStringList& file, const QStringList& own);

// The catalogue a file made from structure by this layer has, with its root pages.
std::vector<CatalogueEntry> expectedCatalogue(const QList<TableDef>& structure, int pageSize);

// Sets each entry's type, name and table to what its text, its other words and the expected catalogue
// (the program's structure) show: a type a character or two off its word, a name its text or the
// program's table of a name a character or two off contradicts. scratch (an empty database) tries table
// texts out. Gives each word changed, and each column of a program's table whose name is a character or
// two off the program's, and each collation or function of the program's objects' texts that SQLite
// does not know (kind "name").
QList<RepairCorrection> reconcileCatalogue(std::vector<CatalogueEntry>& entries,
                                           const std::vector<CatalogueEntry>& expected, sqlite3* scratch);

// The collations catalogue entries' texts name and the functions a table's checks and defaults or an
// index's terms call that db does not know, each once.
QStringList unknownWords(sqlite3* db, const QStringList& texts);

// True when the catalogue of a file SQLite reads (db) says what its objects are as structure does: no word
// reconcileCatalogue would change.
bool catalogueMatches(sqlite3* db, const QList<TableDef>& structure);

} // namespace jet::detail
