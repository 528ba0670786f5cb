/*
 * Keeps the parameters in m_rows, parallel to the table rows (table row i is grid row i + 1), and
 * rebuilds each table row from its ParamRow in showRow. AddRow fills a ParamRow, loadEntries reads
 * a choice row's entries (a fixed list at once, SQL only once a database is set), and showRow puts
 * a read-only label and either a combo or a text item into the row. User edits come back through
 * onComboChanged and onCellChanged, which store the value and raise RowValueChanged with the
 * 1-based row. m_updating is set while the code itself changes cells, so those handlers ignore the
 * changes it makes.
 */
#include "VorParam.h"

#include "Twips.h"
#include "VbKeys.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>

VorParam::VorParam(QWidget* parent) : QTableWidget(0, 2, parent)
{
    // Empty titles still create header items, so the header shows blank columns rather than column
    // numbers until SetColTitle.
    setHorizontalHeaderLabels({QString(), QString()});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // cellChanged also fires when the code sets an item's text, which is why onCellChanged checks
    // m_updating.
    connect(this, &QTableWidget::cellChanged, this, &VorParam::onCellChanged);
}

void VorParam::SetDatabase(const jet::Database& db)
{
    m_db = db;
    CmbRefresh();
}

void VorParam::Clear()
{
    m_updating = true;
    setRowCount(0);
    m_rows.clear();
    m_updating = false;
}

void VorParam::SetRowCount(int rows)
{
    // RowCount counts the header, so the table holds one row fewer: SetRowCount(4) keeps 3
    // parameter rows, and 0 or 1 keeps none.
    const int data = std::max(0, rows - 1);
    m_updating = true;
    while (m_rows.size() > data)
        m_rows.removeLast();
    setRowCount(data);
    // Added rows are blank; showRow gives them a label and a value cell that cannot be edited.
    while (m_rows.size() < data) {
        m_rows.append(ParamRow());
        showRow(static_cast<int>(m_rows.size()) - 1);
    }
    m_updating = false;
}

bool VorParam::isCombo(const ParamRow& r) const
{
    return r.kind.compare(QLatin1String("COMBO"), Qt::CaseInsensitive) == 0;
}

void VorParam::AddRow(const QString& label, const QVariant& key, const QString& kind, const QVariant& value,
                      const QString& valueType, int length, const QVariant& group, const QString& listSource,
                      const QString& emptyText, double number1, double number2)
{
    // The first blank row is reused, so rows made by SetRowCount are filled in order before any
    // new row is appended.
    int index = -1;
    for (int i = 0; i < m_rows.size() && index < 0; ++i)
        if (m_rows.at(i).blank)
            index = i;
    m_updating = true;
    if (index < 0) {
        m_rows.append(ParamRow());
        index = static_cast<int>(m_rows.size()) - 1;
        setRowCount(static_cast<int>(m_rows.size()));
    }
    ParamRow& r = m_rows[index];
    r.blank = false;
    r.label = label;
    r.key = key;
    r.kind = kind;
    // Null and an empty string are both stored as an invalid QVariant, so RowValue gives Null for
    // either.
    r.value =
        VorListSource::IsNull(value) || (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            ? QVariant()
            : value;
    r.valueType = valueType;
    r.length = length;
    r.group = group;
    r.listSource = listSource;
    r.emptyText = emptyText;
    r.number1 = number1;
    r.number2 = number2;
    m_updating = false;
    // Without a database only fixed lists are read here; SQL entries wait for SetDatabase, which
    // reads them through CmbRefresh.
    loadEntries(index, !m_db.isNothing());
    showRow(index);
}

void VorParam::loadEntries(int index, bool fromDatabase)
{
    ParamRow& r = m_rows[index];
    if (!isCombo(r))
        return;
    // `listed` turns true only once entries exist; until then showRow keeps a preset value that no
    // entry shows yet.
    if (VorListSource::IsFixedList(r.listSource)) {
        r.entries = VorListSource::ParseFixedList(r.listSource);
        r.listed = true;
    } else if (fromDatabase && !r.listSource.trimmed().isEmpty()) {
        r.entries = VorListSource::Load(m_db, r.listSource);
        r.listed = true;
    }
}

void VorParam::CmbRefresh()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        // Blank, free-text and fixed-list rows are skipped because their entries do not depend on
        // the database.
        if (m_rows.at(i).blank || !isCombo(m_rows.at(i)) ||
            VorListSource::IsFixedList(m_rows.at(i).listSource))
            continue;
        loadEntries(i, !m_db.isNothing());
        // showRow returns false when it dropped the value to Null, a change nobody typed, so it is
        // announced here.
        if (!showRow(i))
            emit RowValueChanged(i + 1);
    }
}

QComboBox* VorParam::comboAt(int index) const
{
    // Only choice rows have a widget in column 1, so a null result also means the row is a text
    // row.
    return qobject_cast<QComboBox*>(cellWidget(index, 1));
}

bool VorParam::showRow(int index)
{
    ParamRow& r = m_rows[index];
    bool kept = true;
    m_updating = true;
    auto* labelItem = item(index, 0);
    if (!labelItem) {
        labelItem = new QTableWidgetItem;
        setItem(index, 0, labelItem);
    }
    labelItem->setText(r.label);
    labelItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (isCombo(r) && !r.blank) {
        QComboBox* combo = comboAt(index);
        if (!combo) {
            combo = new QComboBox;
            setCellWidget(index, 1, combo);
            // The combo's row is found by search each time the signal fires, so the connection
            // holds no row index.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] {
                for (int i = 0; i < m_rows.size(); ++i)
                    if (comboAt(i) == combo)
                        onComboChanged(i);
            });
        }
        // Signals are blocked while the list is refilled so clear, addItem and setCurrentIndex
        // never reach onComboChanged.
        combo->blockSignals(true);
        combo->clear();
        if (!r.emptyText.isEmpty())
            combo->addItem(r.emptyText, QVariant());
        int chosen = -1;
        for (const VorEntry& e : r.entries) {
            combo->addItem(e.text, e.value);
            // The first entry equal to the value is chosen: value 5 with entries 3 and 5 gives
            // index 1, or 2 with an empty choice first.
            if (chosen < 0 && !VorListSource::IsNull(r.value) && VorListSource::ValuesEqual(e.value, r.value))
                chosen = combo->count() - 1;
        }
        // With no empty choice a Null value leaves chosen at -1, and the combo shows nothing.
        if (chosen < 0 && VorListSource::IsNull(r.value) && !r.emptyText.isEmpty())
            chosen = 0;
        if (chosen < 0 && r.listed && !VorListSource::IsNull(r.value)) {
            // Nothing shows it any more: the value goes with its entry.
            r.value = QVariant();
            kept = false;
            if (!r.emptyText.isEmpty())
                chosen = 0;
        }
        combo->setCurrentIndex(chosen);
        combo->blockSignals(false);
    } else {
        // Drops a combo left in the cell when the row is now a text row.
        removeCellWidget(index, 1);
        auto* valueItem = item(index, 1);
        if (!valueItem) {
            valueItem = new QTableWidgetItem;
            setItem(index, 1, valueItem);
        }
        valueItem->setText(VorListSource::IsNull(r.value) ? QString() : r.value.toString());
        valueItem->setFlags(r.blank ? Qt::ItemIsEnabled
                                    : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
    }
    m_updating = false;
    return kept;
}

void VorParam::onComboChanged(int index)
{
    if (m_updating)
        return;
    QComboBox* combo = comboAt(index);
    ParamRow& r = m_rows[index];
    // The empty choice's data is an invalid QVariant, so picking it makes the value Null.
    r.value = combo && combo->currentIndex() >= 0 ? combo->currentData() : QVariant();
    emit RowValueChanged(index + 1);
}

void VorParam::onCellChanged(int tableRow, int column)
{
    // Column 0 is never editable, and cells set by showRow arrive while m_updating is true.
    if (m_updating || column != 1 || tableRow < 0 || tableRow >= m_rows.size())
        return;
    ParamRow& r = m_rows[tableRow];
    const QString t = item(tableRow, 1)->text();
    // Typed text is stored as a string; RowValue converts it for NUMBER rows.
    r.value = t.isEmpty() ? QVariant() : QVariant(t);
    emit RowValueChanged(tableRow + 1);
}

int VorParam::Row() const
{
    // Grid rows are 1-based with 0 the header; with no current row the result is 0.
    return currentRow() >= 0 ? currentRow() + 1 : 0;
}

void VorParam::SetRow(int row)
{
    // Selects the row's value cell; any row outside 1 to RowCount() - 1 clears the current cell.
    if (row >= 1 && row <= m_rows.size())
        setCurrentCell(row - 1, 1);
    else
        setCurrentCell(-1, -1);
}

QVariant VorParam::RowKey(int row) const
{
    return row >= 1 && row <= m_rows.size() ? m_rows.at(row - 1).key : QVariant();
}

QVariant VorParam::RowGroup(int row) const
{
    return row >= 1 && row <= m_rows.size() ? m_rows.at(row - 1).group : QVariant();
}

QString VorParam::RowLabel(int row) const
{
    if (row == 0)
        return ColTitle(0);
    return row >= 1 && row <= m_rows.size() ? m_rows.at(row - 1).label : QString();
}

QVariant VorParam::RowValue(int row) const
{
    if (row < 1 || row > m_rows.size())
        return QVariant();
    const ParamRow& r = m_rows.at(row - 1);
    // NUMBER rows give a double: the comma becomes a point, so "12,5" gives 12.5; text that does
    // not parse is returned as stored.
    if (r.valueType.compare(QLatin1String("NUMBER"), Qt::CaseInsensitive) == 0 &&
        !VorListSource::IsNull(r.value)) {
        bool ok = false;
        const double d = r.value.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            return d;
    }
    return r.value;
}

QString VorParam::RowText(int row) const
{
    if (row < 1 || row > m_rows.size())
        return QString();
    const ParamRow& r = m_rows.at(row - 1);
    // A choice row gives the shown entry's text, not its value.
    if (QComboBox* combo = comboAt(row - 1))
        return combo->currentIndex() >= 0 ? combo->currentText() : QString();
    return VorListSource::IsNull(r.value) ? QString() : r.value.toString();
}

void VorParam::SetRowValue(int row, const QVariant& value)
{
    if (row < 1 || row > m_rows.size())
        return;
    ParamRow& r = m_rows[row - 1];
    r.value = VorListSource::IsNull(value) ? QVariant() : value;
    // showRow may turn a listed choice row's value Null when no entry matches; RowValueChanged is
    // raised either way.
    showRow(row - 1);
    emit RowValueChanged(row);
}

void VorParam::SetRowText(int row, const QString& text)
{
    if (row < 1 || row > m_rows.size())
        return;
    if (QComboBox* combo = comboAt(row - 1)) {
        // An exact match sets the index and reaches onComboChanged through the signal; with no
        // match the row's value is read again directly and becomes Null.
        const int i = combo->findText(text, Qt::MatchExactly);
        combo->setCurrentIndex(i);
        if (i < 0)
            onComboChanged(row - 1);
        return;
    }
    SetRowValue(row, text.isEmpty() ? QVariant() : QVariant(text));
}

void VorParam::SetColTitle(int col, const QString& title)
{
    if (col < 0 || col > 1)
        return;
    auto* h = horizontalHeaderItem(col);
    if (!h) {
        h = new QTableWidgetItem;
        setHorizontalHeaderItem(col, h);
    }
    h->setText(title);
}

QString VorParam::ColTitle(int col) const
{
    const auto* h = horizontalHeaderItem(col);
    return h ? h->text() : QString();
}

void VorParam::SetColWidthTwips(int col, int twips)
{
    // Twips are converted with the horizontal pixel factor.
    setColumnWidth(col, TwipsToPixelsX(twips));
}

void VorParam::mousePressEvent(QMouseEvent* event)
{
    // The base press is handled first, so Row() already gives the clicked row when MouseDown is
    // raised.
    QTableWidget::mousePressEvent(event);
    emit MouseDown(VbButton(event));
}
