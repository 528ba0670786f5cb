/*
 * A single-selection list whose entries carry a key under a private item role. Refresh, Clear and
 * AddEntry set m_filling, so rows changed while filling raise nothing. Refresh and Clear then
 * raise SelectionChanged themselves only when a selection was lost. Other row changes go through
 * onRowChanged, which marks the list changed.
 */
#include "VorList.h"

#include "VbKeys.h"

#include <QMouseEvent>

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
}

VorList::VorList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, &VorList::onRowChanged);
}

void VorList::Refresh()
{
    // Loading comes first, so a failing source throws while the old entries still stand.
    const QList<VorEntry> entries = VorListSource::Load(m_db, VorListSource::SourceOf(m_sql, m_slownik));
    const QVariant keep = SelectedKey();
    const bool had = HasSelection();
    m_filling = true;
    clear();
    for (const VorEntry& e : entries)
        AddEntry(e.value, e.text);
    int row = -1;
    // The key is sought only when a row was selected; otherwise nothing is selected afterwards.
    if (had)
        for (int i = 0; i < count() && row < 0; ++i)
            if (VorListSource::ValuesEqual(ItemKey(i), keep))
                row = i;
    setCurrentRow(row);
    m_filling = false;
    // A kept key raises nothing, even when its row moved.
    if (had && row < 0 && !m_blockClick)
        emit SelectionChanged();
}

void VorList::Clear()
{
    const bool had = HasSelection();
    m_filling = true;
    clear();
    m_filling = false;
    if (had && !m_blockClick)
        emit SelectionChanged();
}

void VorList::AddEntry(const QVariant& key, const QString& text)
{
    // The old flag is restored rather than cleared, so AddEntry called inside Refresh leaves it
    // set.
    const bool filling = m_filling;
    m_filling = true;
    auto* item = new QListWidgetItem(text, this);
    item->setData(KeyRole, key);
    m_filling = filling;
}

QVariant VorList::ItemKey(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->data(KeyRole) : QVariant();
}

QString VorList::ItemText(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

QVariant VorList::SelectedKey() const
{
    return ItemKey(currentRow());
}

void VorList::SetSelectedKey(const QVariant& key)
{
    int row = -1;
    for (int i = 0; i < count() && row < 0; ++i)
        if (VorListSource::ValuesEqual(ItemKey(i), key))
            row = i;
    select(row);
}

QString VorList::SelectedText() const
{
    return ItemText(currentRow());
}

void VorList::SetSelectedText(const QString& text)
{
    int row = -1;
    for (int i = 0; i < count() && row < 0; ++i)
        if (ItemText(i) == text)
            row = i;
    select(row);
}

void VorList::SetListIndex(int index)
{
    select(index >= 0 && index < count() ? index : -1);
}

void VorList::select(int row)
{
    setCurrentRow(row);
    // A row set by the program is scrolled into view.
    if (row >= 0)
        scrollToItem(item(row));
}

void VorList::onRowChanged(int)
{
    if (m_filling)
        return;
    m_dataChanged = true;
    if (!m_blockClick)
        emit SelectionChanged();
}

void VorList::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so the row under the pointer is already current when MouseDown
    // is raised.
    QListWidget::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    emit MouseDown(VbButton(event), VbShift(event), p.x(), p.y());
}

void VorList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (itemAt(event->position().toPoint()))
        emit DoubleClick();
}
