#pragma once

#include "Bookmark.h"
#include "FieldDef.h"
#include "JetConstants.h"
#include "JetSqlite.h"
#include "Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace jet {

class DatabaseImpl;

namespace detail {
// One cell of a packed row: its tag (RecordsetImpl::Tag) and stored bytes.
struct CellView
{
    char tag = 0;
    const char* p = nullptr;
    int n = 0;
};
} // namespace detail

// The rows of a recordset. Rows are packed as they come from the statement: per row one byte array with
// the offsets of the cells and then the cells (a tag byte and the stored bytes), so the cache holds
// what SQLite returned and values are made only when asked for.
class RecordsetImpl : public std::enable_shared_from_this<RecordsetImpl>
{
public:
    struct Column
    {
        QString name;
        QString table;  // origin table ("" for an expression)
        QString origin; // origin column
        FieldDef def;   // type, size and rules (from TableDefs when the origin is known)
        bool typeKnown = false;
        bool writable = false;
    };
    struct Row
    {
        qint64 id = 0;
        qint64 rowid = 0;
        const char* data = nullptr; // packed cells in the recordset's arena
    };
    enum Tag : char { TNull = 0, TInt = 1, TDouble = 2, TText = 3, TBlob = 4 };

    RecordsetImpl(std::shared_ptr<DatabaseImpl> db, int type);
    ~RecordsetImpl();

    // Takes the prepared statement; reads the column descriptions and the first row.
    void start(sqlite3_stmt* st, bool withRowid, const QString& baseTable);

    void ensureOpen() const; // 3420
    bool isOpen() const { return !m_closed; }
    void close();

    // Row cache
    bool fetchOne();
    void fetchAll();
    // Before a write: a recordset opened with dbPauseOnWrite ends its statement where it stands (read on
    // later past the rows it read); any other reads its rows to the end.
    void settle();
    bool hasRow(qint64 index);
    qint64 rowCount() const { return qint64(m_rows.size()); }
    const Row& rowAt(qint64 i) const { return m_rows[size_t(i)]; }
    Value cell(const Row& r, int col) const;

    // Current record
    bool validCurrent();
    const Row& currentRow(); // 3021 / 3167
    Value fieldValue(int col);
    // The current record's cell of col, or the edit buffer's value while editing.
    struct Typed
    {
        const Value* value = nullptr;
        detail::CellView cell;
    };
    Typed typedCell(int col);
    // Keeps bytes in the arena for as long as the rows.
    QByteArrayView keepUtf8(const QByteArray& bytes);
    void setFieldValue(int col, const Value& v);
    QByteArray chunk(int col, qint64 offset, qint64 count);
    void appendChunk(int col, const QByteArray& data);
    qint64 fieldSize(int col);
    const Column& column(int col) const; // 3265
    int columnType(int col);

    // Moves
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(qint64 rows);
    bool eof();
    bool bof();
    qint64 absolutePosition();
    void setAbsolutePosition(qint64 p);
    Bookmark bookmark();
    void setBookmark(const Bookmark& b);
    qint64 positionOf(const Bookmark& b) const;

    bool find(const QString& criteria, bool forward, bool fromEnds);

    // Editing
    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void remove();
    void requery();

    int type = dbOpenDynaset;
    bool updatable = false;
    bool pauseOnWrite = false;
    int editMode = dbEditNone;
    bool noMatch = false;
    Bookmark lastModified;
    std::vector<Column> columns;
    QHash<QString, int> byName;

private:
    void cancelEdit();
    void checkWritable() const;
    void checkForwardOnly(bool allowed) const;
    Value convertForColumn(int col, const Value& v) const;
    const char* readBaseRow(qint64 rowid, const char* keepFrom, bool* found);
    // The writable columns as stored, for SELECT and RETURNING lists.
    QString storedColumns() const;
    // A row packed into the arena: the writable columns from st's row (from its column first on), the
    // others kept from keepFrom (Null without it). Without st every column is kept.
    const char* storeStored(sqlite3_stmt* st, const char* keepFrom, int first = 0);
    char* allocate(qsizetype bytes);
    const char* store(const QByteArray& packed);
    void clearArena();
    void resolveExpressionTypes();

    std::shared_ptr<DatabaseImpl> m_db;
    sqlite3_stmt* m_st = nullptr;
    bool m_done = true;
    bool m_paused = false; // the statement was reset by a write; m_stepped rows are to be skipped
    qint64 m_stepped = 0;  // rows the statement gave since it was started
    bool m_closed = false;
    int m_userCols = 0;
    int m_rowidCol = -1;
    QString m_table;            // base table of an updatable recordset
    bool m_allWritable = false; // every column is a column of the base table
    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<char[]>> m_blocks; // rows are packed into large blocks
    std::vector<qsizetype> m_blockSizes;
    char* m_free = nullptr;
    qsizetype m_left = 0;
    qint64 m_nextId = 0;
    qint64 m_pos = -1;
    bool m_deletedCurrent = false;
    bool m_typesResolved = false;
    // Edit buffer
    std::vector<Value> m_buffer;
    std::vector<char> m_dirty;
    int m_autoPending = -1; // the AutoNumber column of a new row, taken from the table only when read
    void takeAutoNumber();
    qint64 m_editRowid = 0;
    qint64 m_savedPos = -1;
    bool m_savedDeleted = false;
    // Statements of editing, prepared once per recordset
    detail::StmtCache m_stmts;
    // Last compiled criteria
    QString m_criteria;
    sqlite3_stmt* m_findSt = nullptr;
};

} // namespace jet
