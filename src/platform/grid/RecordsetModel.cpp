/*
 * Presents a data control's rows to a Qt view and turns cell values into Polish text.
 * setDataControl hooks the control's reset, row-added and destroyed signals, so that m_rows
 * follows the source's RowsRead and resolveFields maps each column to a field index. When the
 * source has not read a row yet, data returns nothing and records the row with want. A queued
 * readWanted later calls prepare and emits dataChanged. m_resetting stops all reading while a
 * reset or an insertion is being announced, and read errors are rethrown from the event loop
 * instead of unwinding the view.
 */
#include "RecordsetModel.h"

#include "Currency.h"
#include "DataControl.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Built once on first use and shared by every formatting helper below.
const QLocale& polish()
{
    static const QLocale loc(QLocale::Polish, QLocale::Poland);
    return loc;
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

// Bools count as numbers (true gives 1). Trimmed text is tried in the C form first, then in the
// Polish one, so both "1.5" and "1,5" give 1.5.
bool toNumber(const QVariant& v, double& d)
{
    if (isNumber(v) || v.typeId() == QMetaType::Bool) {
        d = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            d = polish().toDouble(v.toString().trimmed(), &ok);
        return ok;
    }
    return false;
}

// Shortest digits that give the value back, with no grouping: 1234.5 gives "1234,5".
QString generalNumber(double d)
{
    QLocale loc = polish();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(d, 'f', QLocale::FloatingPointShortest);
}

// Two decimals with the digits grouped by three ("1 234,50"), as the format "#,##0.00" asks, also for
// four-digit numbers. The format shows amounts: taken as the exact four-decimal amount the number stands
// for and rounded half up to the grosz.
QString groupedAmount(double d)
{
    const QLocale& loc = polish();
    // Magnitudes of 1e14 and above keep the plain double rounding; smaller ones go through
    // Currency.
    QString text = QString::number(std::abs(d), 'f', 2);
    if (std::abs(d) < 1e14)
        text = Currency::fromDouble(std::abs(d)).toFixed(2);
    // text is "digits.dd", so whole drops the last three characters. Separators go in from the
    // right: "1234567" becomes "1234 567", then "1 234 567". A three-digit part gets none because
    // the loop starts at 0.
    QString whole = text.left(text.size() - 3);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, loc.groupSeparator());
    QString result = whole + loc.decimalPoint() + text.right(2);
    // A negative value that rounds to zero shows no sign: -0.001 gives "0,00".
    if (d < 0 && result != QStringLiteral("0") + loc.decimalPoint() + QStringLiteral("00"))
        result.prepend(loc.negativeSign());
    return result;
}

bool toDateTime(const QVariant& v, QDateTime& dt)
{
    if (v.typeId() == QMetaType::QDateTime) {
        dt = v.toDateTime();
        return dt.isValid();
    }
    if (v.typeId() == QMetaType::QDate) {
        // A plain date becomes midnight, so dateText later prints it without a time.
        dt = v.toDate().startOfDay();
        return dt.isValid();
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Full ISO date-time first, then an ISO date alone.
        dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
        return dt.isValid();
    }
    return false;
}

QString dateText(const QDateTime& dt, bool dateOnly)
{
    const QString date = dt.date().toString(QStringLiteral("dd.MM.yyyy"));
    // Midnight counts as no time even when dateOnly is false.
    if (dateOnly || dt.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setDataControl(DataControl* control)
{
    if (m_control == control)
        return;
    // Set before the reset begins so that read does nothing until endResetModel.
    m_resetting = true;
    beginResetModel();
    // Drops every connection of the old control to this model.
    if (m_control)
        disconnect(m_control, nullptr, this, nullptr);
    m_control = control;
    if (control) {
        // Paired with onReset, which ends the reset this begins. The control must emit both, in
        // this order.
        connect(control, &DataControl::aboutToReset, this, [this] {
            m_resetting = true;
            beginResetModel();
        });
        connect(control, &DataControl::Reset, this, &RecordsetModel::onReset);
        connect(control, &DataControl::RowsAdded, this, &RecordsetModel::onRowsAdded);
        // The QPointer is already null here, so the model simply becomes empty.
        connect(control, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_rows = 0;
            endResetModel();
        });
    }
    // Zero rows without a control or a source.
    m_rows = control && control->source() ? control->source()->RowsRead() : 0;
    resolveFields();
    endResetModel();
    m_resetting = false;
}

void RecordsetModel::onReset()
{
    // Wanted row numbers from before the reset no longer mean the same rows.
    m_wantFirst = m_wantLast = -1;
    m_rows = m_control && m_control->source() ? m_control->source()->RowsRead() : 0;
    resolveFields();
    endResetModel(); // those told of the reset do not start reading before it is over
    m_resetting = false;
}

void RecordsetModel::onRowsAdded(int first, int last)
{
    // Only rows past those already announced are inserted, and an overlap is clipped. With m_rows
    // 100, a signal for 90..150 inserts 100..150 and leaves m_rows at 151.
    if (last < m_rows)
        return;
    first = std::max(first, m_rows);
    m_resetting = true; // no reading on while the new rows are announced
    beginInsertRows(QModelIndex(), first, last);
    m_rows = last + 1;
    endInsertRows();
    m_resetting = false;
}

void RecordsetModel::resolveFields()
{
    DataRecordset* rs = m_control ? m_control->Recordset() : nullptr;
    // With no recordset every column stays at -1. A column without a name takes the field of its
    // own number when the result has one.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        GridColumnSpec& c = m_columns[i];
        c.Field = -1;
        if (!rs)
            continue;
        if (c.DataField.isEmpty())
            c.Field = static_cast<int>(i) < rs->FieldCount() ? static_cast<int>(i) : -1;
        else
            c.Field = rs->FieldIndex(c.DataField);
    }
}

int RecordsetModel::addColumn(const GridColumnSpec& column)
{
    const int col = columnSpecCount();
    // The new column is resolved before endInsertColumns, so the view never sees it unresolved.
    beginInsertColumns(QModelIndex(), col, col);
    m_columns.push_back(column);
    resolveFields();
    endInsertColumns();
    return col;
}

void RecordsetModel::clearColumns()
{
    if (m_columns.empty())
        return;
    beginRemoveColumns(QModelIndex(), 0, columnSpecCount() - 1);
    m_columns.clear();
    endRemoveColumns();
}

void RecordsetModel::setCaption(int column, const QString& caption)
{
    if (column < 0 || column >= columnSpecCount())
        return;
    m_columns[static_cast<size_t>(column)].Caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void RecordsetModel::setDataField(int column, const QString& field)
{
    if (column < 0 || column >= columnSpecCount())
        return;
    m_columns[static_cast<size_t>(column)].DataField = field;
    resolveFields();
    // Skipped with no rows, because index(-1, column) would be invalid.
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column));
}

void RecordsetModel::setNumberFormat(int column, const QString& format)
{
    if (column < 0 || column >= columnSpecCount())
        return;
    m_columns[static_cast<size_t>(column)].NumberFormat = format;
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column));
}

QVariant RecordsetModel::rawValue(int row, int column) const
{
    // Returns an invalid value when there is no open source, or when the column or its field does
    // not resolve.
    if (!m_control || !m_control->source() || !m_control->source()->Open() || column < 0 ||
        column >= columnSpecCount())
        return {};
    const int field = m_columns[static_cast<size_t>(column)].Field;
    // Rows are checked against the source's own count, not against m_rows.
    if (field < 0 || row < 0 || row >= m_control->source()->RowsRead())
        return {};
    return m_control->source()->Value(row, field);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnSpecCount();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= columnSpecCount())
        return {};
    // An unready row shows empty for now; the dataChanged from readWanted makes the view ask
    // again.
    if (m_control && m_control->source() && !m_control->source()->Ready(index.row())) {
        want(index.row());
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return FormatValue(rawValue(index.row(), index.column()),
                           m_columns[static_cast<size_t>(index.column())].NumberFormat);
    case Qt::EditRole:
        return rawValue(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const QVariant v = rawValue(index.row(), index.column());
        const QString& f = m_columns[static_cast<size_t>(index.column())].NumberFormat;
        // Numbers align right, except in Yes/No columns.
        if (f.compare(QLatin1String("Yes/No"), Qt::CaseInsensitive) != 0 && isNumber(v))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columnSpecCount()
                   ? QVariant(m_columns[static_cast<size_t>(section)].Caption)
                   : QVariant();
    return QString();
}

bool RecordsetModel::canFetchMore(const QModelIndex& parent) const
{
    // Defers to the control's own notion of having read every row.
    return !parent.isValid() && m_control && !m_control->allRead();
}

void RecordsetModel::fetchMore(const QModelIndex& parent)
{
    // Each view request reads four chunks.
    if (!parent.isValid())
        read(DataControl::ReadChunk * 4);
}

void RecordsetModel::fetchAll()
{
    read(-1);
}

void RecordsetModel::read(int count)
{
    // The view may call fetchMore while a reset or insertion is announced; such requests are
    // dropped.
    if (!m_control || m_resetting)
        return;
    try {
        m_control->readMore(count);
    } catch (...) {
        // The view asking for rows must not be unwound: the grid keeps what it shows, and the error goes
        // to the event loop's guard once the view has returned.
        QMetaObject::invokeMethod(
            this, [e = std::current_exception()] { std::rethrow_exception(e); }, Qt::QueuedConnection);
    }
}

void RecordsetModel::want(int row) const
{
    // After a failed read no more rows are queued, so painting does not retry the failing read.
    if (!m_control || m_control->readFailed())
        return;
    // Only the first want of a batch queues readWanted; later ones widen the range. Wants for rows
    // 40, 12 and 55 give 12..55.
    if (m_wantFirst < 0) {
        m_wantFirst = m_wantLast = row;
        QMetaObject::invokeMethod(const_cast<RecordsetModel*>(this), &RecordsetModel::readWanted,
                                  Qt::QueuedConnection);
        return;
    }
    m_wantFirst = std::min(m_wantFirst, row);
    m_wantLast = std::max(m_wantLast, row);
}

void RecordsetModel::readWanted()
{
    const int first = m_wantFirst;
    // The range is cleared before prepare runs, so a throw leaves no stale range and the next want
    // queues again. The end is clamped to the rows the model has.
    const int last = std::min(m_wantLast, m_rows - 1);
    m_wantFirst = m_wantLast = -1;
    if (!m_control || m_resetting || first < 0 || first > last)
        return;
    // Covers every column of the range and is skipped when there are no columns.
    const auto shown = [&] {
        if (columnSpecCount() > 0)
            emit dataChanged(index(first, 0), index(last, columnSpecCount() - 1));
    };
    try {
        m_control->prepare(first, last);
    } catch (...) {
        // Called from the event loop: the error goes to its guard once; the rows read before stay.
        shown();
        throw;
    }
    shown();
}

QString RecordsetModel::FormatValue(const QVariant& value, const QString& format)
{
    // Null or invalid values are empty whatever the format.
    if (value.isNull() || !value.isValid())
        return QString();
    if (format.isEmpty())
        return ValueToText(value);
    double d = 0;
    // Format names are compared without case, except "#,##0.00", which must match exactly. An
    // unknown format falls back to ValueToText.
    if (format.compare(QLatin1String("Yes/No"), Qt::CaseInsensitive) == 0) {
        // Any nonzero number gives "Tak" (0.5 too). Text that is not a number is shown as it is.
        if (toNumber(value, d))
            return d != 0 ? QStringLiteral("Tak") : QStringLiteral("Nie");
        return ValueToText(value);
    }
    if (format.compare(QLatin1String("Short Date"), Qt::CaseInsensitive) == 0) {
        QDateTime dt;
        return toDateTime(value, dt) ? dateText(dt, true) : ValueToText(value);
    }
    if (format.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0)
        return toNumber(value, d) ? generalNumber(d) : ValueToText(value);
    if (format == QLatin1String("#,##0.00"))
        return toNumber(value, d) ? groupedAmount(d) : ValueToText(value);
    return ValueToText(value);
}

QString RecordsetModel::ValueToText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    // Integers and text go through QVariant::toString, so they get no Polish grouping. Byte arrays
    // show as empty text.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return generalNumber(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        QDateTime dt;
        return toDateTime(value, dt) ? dateText(dt, false) : QString();
    }
    case QMetaType::QByteArray:
        return QString();
    default:
        return value.toString();
    }
}
