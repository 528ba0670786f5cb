#include "JetWindowSource.h"

#include "DataControl.h"
#include "DzError.h"
#include "jet/dao/RecordsetPause.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

JetWindowSource::JetWindowSource(const jet::Database& db, const QString& select, const QString& order,
                                 const QList<jet::Value>& params, const QString& count)
    : m_db(db), m_select(select), m_reversed(ReversedOrder(order)),
      m_countQuery(count.isEmpty() ? QStringLiteral("SELECT Count(*) FROM (") + select + QStringLiteral(")")
                                   : count),
      m_params(params)
{
    m_head = std::make_unique<JetRowSource>(m_db.OpenRecordset(select + QStringLiteral(" ORDER BY ") + order,
                                                               params, jet::dbOpenSnapshot,
                                                               jet::dbReadOnly | jet::dbPauseOnWrite));
}

JetWindowSource::~JetWindowSource() = default;

QString JetWindowSource::ReversedOrder(const QString& order)
{
    static const QRegularExpression term(QStringLiteral("^\\s*([0-9]{1,5})(?:\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList reversed;
    for (const QString& part : order.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = term.match(part);
        if (!m.hasMatch())
            return QString();
        const bool desc = m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        reversed << m.captured(1) + (desc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    return reversed.join(QStringLiteral(", "));
}

int JetWindowSource::RowsRead() const
{
    return m_count >= 0 ? m_count : m_head->RowsRead();
}

bool JetWindowSource::AllRead() const
{
    return m_count >= 0 || m_head->AllRead();
}

void JetWindowSource::ReadMore(int count)
{
    if (AllRead() || count == 0)
        return;
    if (count > 0 || m_reversed.isEmpty()) {
        m_head->ReadMore(count);
        return;
    }
    // A count the caller knew, while the caller finds nothing changed since; else the rows are counted,
    // marked before: a change made after it shows as a change since.
    const std::optional<CountHint> hint = std::exchange(m_hint, std::nullopt);
    bool hinted = false;
    if (hint)
        IgnoreErrors("the rows are counted when a known count cannot be confirmed",
                     [&] { hinted = hint->still(hint->mark); });
    qint64 n = 0;
    if (hinted) {
        m_countMark = hint->mark;
        n = hint->rows;
    } else {
        m_countMark = jet::MarkChanges(m_db);
        jet::Recordset rs =
            m_db.OpenRecordset(m_countQuery, m_params, jet::dbOpenForwardOnly, jet::dbReadOnly);
        n = rs.GetInt64(0);
        rs.Close();
    }
    // Rows deleted since the forward reading began are not counted below what it already read.
    m_count = int(std::max<qint64>(n, m_head->RowsRead()));
    if (m_count == m_head->RowsRead())
        return;
    try {
        tailHas(0);
    } catch (...) {
        // The last rows cannot be read: the rows read from the start are all there is.
        m_count = -1;
        m_tail.reset();
        throw;
    }
}

void JetWindowSource::HintCount(qint64 rows, const jet::ChangeMark& mark,
                                std::function<bool(const jet::ChangeMark&)> still)
{
    m_hint.reset();
    if (m_count < 0 && rows >= 0 && rows <= std::numeric_limits<int>::max() && still)
        m_hint = CountHint{rows, mark, std::move(still)};
}

bool JetWindowSource::tailHas(int fromEnd) const
{
    if (!m_tail)
        m_tail = std::make_unique<JetRowSource>(
            m_db.OpenRecordset(m_select + QStringLiteral(" ORDER BY ") + m_reversed, m_params,
                               jet::dbOpenSnapshot, jet::dbReadOnly | jet::dbPauseOnWrite));
    if (fromEnd >= m_tail->RowsRead())
        m_tail->ReadMore(std::max(DataControl::ReadChunk, fromEnd + 1 - m_tail->RowsRead()));
    return fromEnd < m_tail->RowsRead();
}

bool JetWindowSource::Ready(int row) const
{
    if (row < 0 || row < m_head->RowsRead() || m_count < 0 || row >= m_count || m_head->AllRead())
        return true;
    // A row that neither end reaches (the rows changed since they were counted) has nothing to read.
    return m_tail && (m_count - 1 - row < m_tail->RowsRead() || m_tail->AllRead());
}

void JetWindowSource::Prepare(int first, int last)
{
    for (int row = std::max(first, 0); row <= last && row < m_count; ++row)
        if (!Ready(row))
            readFor(row);
}

void JetWindowSource::readFor(int row) const
{
    const int fromEnd = m_count - 1 - row;
    const int tailRead = m_tail ? m_tail->RowsRead() : 0;
    // Between the two read parts: read on from the nearer end.
    if (fromEnd >= tailRead && row - m_head->RowsRead() < fromEnd - tailRead && !m_head->AllRead()) {
        m_head->ReadMore(std::max(DataControl::ReadChunk, row + 1 - m_head->RowsRead()));
        if (row < m_head->RowsRead())
            return;
    }
    tailHas(fromEnd);
}

QVariant JetWindowSource::Value(int row, int field) const
{
    if (!Ready(row))
        readFor(row);
    if (row < 0)
        return {};
    if (row < m_head->RowsRead())
        return m_head->Value(row, field);
    if (m_count < 0 || row >= m_count)
        return {};
    // The rows changed since they were counted when neither end reaches the row.
    const int fromEnd = m_count - 1 - row;
    return m_tail && fromEnd < m_tail->RowsRead() ? m_tail->Value(fromEnd, field) : QVariant();
}

void JetWindowSource::SetCurrent(int row)
{
    if (row < m_head->RowsRead() || m_head->AllRead())
        m_head->SetCurrent(row);
}
