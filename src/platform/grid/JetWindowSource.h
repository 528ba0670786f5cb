#pragma once

#include "JetRowSource.h"

#include "jet/dao/Database.h"
#include "jet/changes/JetChanges.h"

#include <functional>
#include <memory>
#include <optional>

// The rows of a query for a data control, reached from both ends. The first rows are read in order as they
// are needed; a jump to the end (reading every row) counts the rows instead and reads the last ones in the
// reversed order, so the rows between are never read for it. A row between the two read parts is read
// from the nearer end. The order is a list of result column numbers, each with an optional ASC or DESC
// ("13 DESC, 1"), and must give every row a place of its own (end it with a key) so that the reversed
// reading mirrors the forward one; another order is read forward only, as JetRowSource does. The jump reads
// the last rows at once, so that the view showing them has them before it paints.
class JetWindowSource : public GridRowSource
{
public:
    // select: the query without ORDER BY; its markers ("?") take params. count: a query giving the number
    // of rows of select with the same params, quicker than counting over select (empty: count over
    // select). Throws when the query fails.
    JetWindowSource(const jet::Database& db, const QString& select, const QString& order,
                    const QList<jet::Value>& params, const QString& count = QString());
    ~JetWindowSource() override;

    int FieldCount() const override { return m_head->FieldCount(); }
    QString FieldName(int field) const override { return m_head->FieldName(field); }
    // Rows read from the start, or every row once they are counted.
    int RowsRead() const override;
    bool AllRead() const override;
    void ReadMore(int count) override;
    // Reads the row first when it is between the two read parts (from the nearer end).
    QVariant Value(int row, int field) const override;
    bool Ready(int row) const override;
    void Prepare(int first, int last) override;
    // The forward recordset follows the current row among the rows it has read; a row reached from the
    // end leaves it where it was.
    void SetCurrent(int row) override;
    bool Open() const override { return m_head->Open(); }

    // The recordset of the forward reading.
    jet::Recordset recordset() const { return m_head->recordset(); }
    // Rows read by the forward reading.
    int ReadFromStart() const { return m_head->RowsRead(); }
    // Whether the rows were counted (the last ones then come from the reversed reading).
    bool Counted() const { return m_count >= 0; }
    // The rows counted (-1: not counted) and the point of the connection's history the count holds at.
    int KnownCount() const { return m_count; }
    const jet::ChangeMark& CountMark() const { return m_countMark; }
    // A count known otherwise (rows counted before and the change since, told row by row) at the mark
    // given: when the rows are to be counted, it is taken in their place if still(mark) holds then.
    void HintCount(qint64 rows, const jet::ChangeMark& mark, std::function<bool(const jet::ChangeMark&)> still);

    // The order with every direction turned ("13 DESC, 1" gives "13 ASC, 1 DESC"); empty for an order that
    // is not a list of column numbers.
    static QString ReversedOrder(const QString& order);

private:
    // The row from the end (0: the last row) read by the reversed reading, opened when first needed.
    bool tailHas(int fromEnd) const;
    // Reads on from the nearer end until the row is read (or neither end reaches it).
    void readFor(int row) const;

    mutable jet::Database m_db;
    QString m_select;
    QString m_reversed;
    QString m_countQuery;
    QList<jet::Value> m_params;
    std::unique_ptr<JetRowSource> m_head;
    mutable std::unique_ptr<JetRowSource> m_tail;
    int m_count = -1;
    jet::ChangeMark m_countMark;
    struct CountHint
    {
        qint64 rows;
        jet::ChangeMark mark;
        std::function<bool(const jet::ChangeMark&)> still;
    };
    std::optional<CountHint> m_hint;
};
