#pragma once

#include "DataRecordset.h"
#include "GridRowSource.h"

#include <QObject>
#include <functional>
#include <memory>

#include "jet/changes/JetChanges.h"
#include "jet/dao/Recordset.h"

namespace jet {
class Database;
}

// The data control of a list window: it opens its record source (an SQL text) through the opener it was
// given, holds the result and its cursor, and tells the grid bound to it about new rows and moves.
class DataControl : public QObject
{
    Q_OBJECT
public:
    using SourceOpener = std::function<std::unique_ptr<GridRowSource>(const QString& sql)>;

    explicit DataControl(QObject* parent = nullptr);
    ~DataControl() override;

    QString RecordSource() const { return m_recordSource; }
    // The SQL text and the values bound to its parameter markers ("?"), in order.
    void setRecordSource(const QString& sql, const QList<jet::Value>& params = {})
    {
        m_recordSource = sql;
        m_select.clear();
        m_order.clear();
        m_count.clear();
        m_params = params;
    }
    // The record source in two parts: the query without ORDER BY and its order, a list of result column
    // numbers with ASC or DESC that gives every row a place of its own ("13 DESC, 1"). The database's
    // opener then reaches the last rows without reading those between (JetWindowSource). RecordSource()
    // is the whole text. count, when given, is a quicker query giving the number of rows of select (with
    // the same markers); otherwise the rows are counted over select itself.
    void setRecordSource(const QString& select, const QString& order, const QList<jet::Value>& params,
                         const QString& count = QString())
    {
        setRecordSource(select + QStringLiteral(" ORDER BY ") + order, params);
        m_select = select;
        m_order = order;
        m_count = count;
    }
    QList<jet::Value> Parameters() const { return m_params; }
    // The two parts of a record source set in parts (empty otherwise).
    QString Select() const { return m_select; }
    QString Order() const { return m_order; }
    QString CountQuery() const { return m_count; }

    // How Refresh opens the record source (the database layer's snapshot reader); an opener of its own
    // reads Parameters() when the text has markers.
    void setOpener(SourceOpener opener) { m_opener = std::move(opener); }
    // Refresh opens the record source as a read-only snapshot of the database (a copy sharing its
    // connection is kept) that a write pauses rather than reads whole (jet::dbPauseOnWrite).
    void setDatabase(const jet::Database& database);

    // Opens the record source anew; the first rows are read and the first row becomes current. Throws
    // DzError when there is no opener or the source fails; the previous result then stays, unless it can
    // no longer be read (its connection closed) or the failure found the database damaged: the control is
    // then empty.
    void Refresh();

    // Shows a result opened elsewhere (nullptr closes the present one).
    void setSource(std::unique_ptr<GridRowSource> source);
    void Close() { setSource(nullptr); }

    // The cursor over the open result; nullptr while nothing is open. Move through it: the grid follows.
    DataRecordset* Recordset() const { return m_recordset.get(); }
    // The database recordset behind the result (Nothing when the result came from elsewhere); its current
    // record is the current row, for procedures that read a recordset's current record.
    jet::Recordset JetRecordset() const;
    GridRowSource* source() const { return m_source.get(); }

    // Reads up to count further rows (all when count < 0) and announces them. When the source fails, the
    // rows read before stay, the error goes on to the caller and the result is read no further; when the
    // failure found the database damaged, the control is emptied once the caller has returned.
    void readMore(int count);
    // The number of rows, known by the caller at the mark given, to be taken in place of counting them
    // while still(mark) holds (a source read from both ends, JetWindowSource::HintCount); nothing otherwise.
    void hintCount(qint64 rows, const jet::ChangeMark& mark, std::function<bool(const jet::ChangeMark&)> still);
    // No further rows will come: nothing is open or readable, every row is read or reading failed.
    bool allRead() const { return !m_source || !m_source->Open() || m_source->AllRead() || m_readFailed; }
    // Reads what the rows first to last need to be shown (GridRowSource::Prepare). Fails as readMore does.
    void prepare(int first, int last);
    bool readFailed() const { return m_readFailed; }

    static constexpr int ReadChunk = 256;

signals:
    // A new result replaces the old one (every bookmark of the old one is void).
    void aboutToReset();
    void Reset();
    // Rows first to last were read.
    void RowsAdded(int first, int last);
    // The current row moved.
    void Reposition();

private:
    friend class DataRecordset;
    // Reading the result failed (call in the catch block): it is read no further, and a damaged database
    // shows nothing of it.
    void readingFailed();
    QString m_recordSource;
    QString m_select;
    QString m_order;
    QString m_count;
    QList<jet::Value> m_params;
    SourceOpener m_opener;
    std::unique_ptr<GridRowSource> m_source;
    bool m_readFailed = false;
    std::unique_ptr<DataRecordset> m_recordset;
};
