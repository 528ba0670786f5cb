#pragma once

#include "Bookmark.h"
#include "Field.h"
#include "JetConstants.h"
#include "Value.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

namespace jet {

class RecordsetImpl;

// Rows of a query. Rows are read from the statement as they are first needed and kept, so moving back,
// bookmarks and AbsolutePosition cost nothing; RecordCount reads the rest and is exact.
// A dynaset over one table is updatable (AddNew/Edit/Update/Delete write through at once); snapshots
// and forward-only recordsets refuse writes with 3027. A default-constructed Recordset is Nothing.
// Copies share the same recordset (like object references).
class Recordset
{
public:
    Recordset() = default;

    bool isNothing() const { return !m_d; }
    explicit operator bool() const { return bool(m_d); }
    bool IsOpen() const;
    void Close(); // closing a closed recordset does nothing

    int Type() const; // RecordsetTypeEnum
    bool Updatable() const;

    // Moving. Without rows Eof and Bof are both true. MoveNext past the last record sets Eof (3021 when
    // Eof already is), MovePrevious before the first sets Bof. Forward-only: MovePrevious, MoveFirst
    // after a move, bookmarks and positions raise 3219.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(qint64 rows); // from the current record; past an end leaves Eof/Bof
    bool Eof() const;
    bool Bof() const;

    // Number of records (reads the remaining rows once). Deleted records are not counted.
    qint64 RecordCount();
    // 0-based position of the current record, -1 without one. Setting it moves (3001 out of range).
    qint64 AbsolutePosition() const;
    void SetAbsolutePosition(qint64 position);

    Bookmark GetBookmark() const;        // 3021 without a current record
    void SetBookmark(const Bookmark& b); // 3159 when the record is gone
    Bookmark LastModified() const;       // the record last added or changed through this recordset

    // Search with a Jet criteria text over the fields of this recordset ("indpra = 12",
    // "Nazwisko Like 'Kow*' And Aktywny = True"). When nothing matches NoMatch is true and the
    // current record stays. Each returns !NoMatch().
    bool FindFirst(const QString& criteria);
    bool FindNext(const QString& criteria);
    bool FindLast(const QString& criteria);
    bool FindPrevious(const QString& criteria);
    bool NoMatch() const;

    // Fields of the current record. Names are matched ignoring case; columns that share a name are
    // named "table.field". Unknown name or index: 3265.
    int FieldCount() const;
    Field Fields(int index) const;
    Field Fields(const QString& name) const;
    QStringList FieldNames() const;
    int FieldIndex(const QString& name) const; // -1 when missing

    // Typed reads of a field of the current record, for loops over many records: no Field handle and no
    // Value are made. Null reads as 0 or an empty text; IsNull tells it apart. GetDouble of a date is its
    // serial; GetText gives a Yes/No field as -1/0 and a date in its stored form; GetUtf8 gives the
    // stored text as it is, valid until the recordset is requeried or closed. Errors as Fields(i).Value().
    bool IsNull(int field) const;
    qint64 GetInt64(int field) const;
    double GetDouble(int field) const;
    QString GetText(int field) const;
    QByteArrayView GetUtf8(int field) const;

    // Editing (dynasets over one table). AddNew starts a new record: defaults are filled in and an
    // AutoNumber key is taken at once (readable before Update, never handed out again even if the
    // record is cancelled or later deleted). Update writes; on failure the edit stays open. After the
    // Update of an AddNew the current record is the one that was current before AddNew; the new record
    // is at the end and LastModified marks it.
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();        // the current record; afterwards there is no current record until a move
    int EditMode() const; // EditModeEnum

    // Runs the query again (current record: the first).
    void Requery();

    // Reading without moving, for grids: the value of a field in the record at a position
    // (0 <= position < RecordCount()) and that record's bookmark; PositionOf gives -1 for a lost record.
    jet::Value ValueAt(qint64 position, int field);
    Bookmark BookmarkAt(qint64 position);
    qint64 PositionOf(const Bookmark& b);

private:
    friend class Database;
    friend class DatabaseImpl;
    explicit Recordset(std::shared_ptr<RecordsetImpl> d) : m_d(std::move(d)) {}
    RecordsetImpl& d() const;

    std::shared_ptr<RecordsetImpl> m_d;
};

} // namespace jet
