/*
 * Implements a drop-down selector whose entries carry a value under a private item role, filled
 * whole through fill from a list source, from the program's entries or with nothing. fill and
 * AddEntry set m_filling so that Qt's own index changes raise nothing. fill then compares the
 * value before and after and raises ValueChanged once, while a user's or program's choice raises
 * it through onIndexChanged. With CanBeNull the first entry is the empty choice, holding a Null
 * value, and findValue maps Null to it.
 */
#include "VorCombo.h"

#include "VbKeys.h"

#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStylePainter>

namespace {
constexpr int ValueRole = Qt::UserRole + 1;
}

VorCombo::VorCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setCurrentIndex(-1);
    connect(this, &QComboBox::currentIndexChanged, this, &VorCombo::onIndexChanged);
}

void VorCombo::SetDatabase(const jet::Database& db)
{
    m_db = db;
}

void VorCombo::SetNullString(const QString& text)
{
    m_nullString = text;
    setPlaceholderText(text);
    // The empty choice exists only as entry 0 holding Null, so only that entry's text is updated.
    if (m_canBeNull && count() > 0 && VorListSource::IsNull(ItemValue(0)))
        setItemText(0, text);
}

void VorCombo::SetCanBeNull(bool on)
{
    if (m_canBeNull == on)
        return;
    // Rebuilds the list. The old empty choice (entry 0) is left out of the copy, and fill adds one
    // back only when the flag is now on; a Null value kept this way lands on the new empty choice
    // or on nothing.
    const QVariant keep = Value();
    QList<VorEntry> entries;
    for (int i = 0; i < count(); ++i)
        if (!(m_canBeNull && i == 0))
            entries.append({ItemValue(i), itemText(i)});
    m_canBeNull = on;
    fill(entries, keep);
}

void VorCombo::Refresh()
{
    fill(VorListSource::Load(m_db, VorListSource::SourceOf(m_sql, m_slownik)), Value());
}

void VorCombo::Clear()
{
    fill({}, QVariant());
}

void VorCombo::SetEntries(const QList<VorEntry>& entries)
{
    fill(entries, Value());
}

void VorCombo::AddEntry(const QVariant& value, const QString& text)
{
    const int before = currentIndex();
    m_filling = true;
    addItem(text);
    setItemData(count() - 1, value, ValueRole);
    // Adding to an empty box can make the new entry current; restoring the old index keeps
    // AddEntry from choosing anything.
    if (currentIndex() != before)
        setCurrentIndex(before);
    m_filling = false;
}

QVariant VorCombo::ItemValue(int index) const
{
    if (index < 0 || index >= count())
        return QVariant();
    return itemData(index, ValueRole);
}

QVariant VorCombo::Value() const
{
    return ItemValue(currentIndex());
}

void VorCombo::SetValue(const QVariant& value)
{
    choose(findValue(value));
}

QString VorCombo::Text() const
{
    const int i = currentIndex();
    if (i < 0 || VorListSource::IsNull(ItemValue(i)))
        return QString();
    return itemText(i);
}

void VorCombo::SetText(const QString& text)
{
    int found = -1;
    // The empty choice is skipped, so a text equal to NullString does not choose it; an empty text
    // falls back to it through findValue.
    for (int i = 0; i < count() && found < 0; ++i)
        if (itemText(i) == text && !(m_canBeNull && i == 0 && VorListSource::IsNull(ItemValue(0))))
            found = i;
    if (found < 0 && text.isEmpty())
        found = findValue(QVariant());
    choose(found);
}

void VorCombo::SetListIndex(int index)
{
    choose(index >= 0 && index < count() ? index : -1);
}

bool VorCombo::HasRows() const
{
    // Example: CanBeNull with only the empty choice gives count 1, which is not above 1, so the
    // result is false.
    return count() > ((m_canBeNull && count() > 0) ? 1 : 0);
}

int VorCombo::findValue(const QVariant& value) const
{
    if (VorListSource::IsNull(value))
        return m_canBeNull && count() > 0 ? 0 : -1;
    for (int i = 0; i < count(); ++i)
        if (VorListSource::ValuesEqual(ItemValue(i), value))
            return i;
    return -1;
}

void VorCombo::choose(int index)
{
    if (index == currentIndex())
        return;
    setCurrentIndex(index);
}

void VorCombo::fill(const QList<VorEntry>& entries, const QVariant& keep)
{
    const QVariant before = Value();
    m_filling = true;
    // The entries go into a new model that nothing watches yet, which the selector then takes whole: a
    // list of thousands is not announced row by row. The old model belongs to the selector and goes.
    auto* model = new QStandardItemModel(0, 1, this);
    QList<QStandardItem*> items;
    items.reserve(entries.size() + 1);
    const auto add = [&items](const QVariant& value, const QString& text) {
        auto* item = new QStandardItem(text);
        item->setData(value, ValueRole);
        items.append(item);
    };
    if (m_canBeNull)
        add(QVariant(), m_nullString);
    for (const VorEntry& e : entries)
        add(e.value, e.text);
    model->invisibleRootItem()->appendRows(items);
    setModel(model);
    setCurrentIndex(findValue(keep));
    m_filling = false;
    // The box repaints only when its index changes; a list that lost the chosen entry leaves it at -1
    // as before, and the old text would stand until something else repaints it.
    update();
    // Null before and Null after count as equal, so clearing a box with nothing chosen raises
    // nothing.
    if (!VorListSource::ValuesEqual(before, Value())) {
        m_dataChanged = true;
        if (!m_noEvents)
            emit ValueChanged();
    }
}

void VorCombo::onIndexChanged(int)
{
    if (m_filling)
        return;
    m_dataChanged = true;
    if (!m_noEvents)
        emit ValueChanged();
}

void VorCombo::SetShownText(const QString& text)
{
    m_shown = text;
    update();
}

void VorCombo::paintEvent(QPaintEvent* event)
{
    // Only a null text restores normal painting; an empty one shows a blank box.
    if (m_shown.isNull()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText = m_shown;
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void VorCombo::keyPressEvent(QKeyEvent* event)
{
    // Raised before the box handles the key, so handlers see the key before the box acts on it.
    emit KeyDown(VbKeyCode(event), VbShift(event));
    QComboBox::keyPressEvent(event);
}
