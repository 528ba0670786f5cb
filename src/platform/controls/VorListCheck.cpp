/*
 * A single-selection list with a tick box on each entry and a value under a private item role.
 * Both signals are held back while m_filling or BlockClick is set. Refresh and Clear set m_filling
 * around their work, so rebuilding the list raises neither signal.
 */
#include "VorListCheck.h"

namespace {
constexpr int ValueRole = Qt::UserRole + 1;
}

VorListCheck::VorListCheck(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (!m_filling && !m_blockClick)
            emit SelectionChanged();
    });
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
        // itemChanged comes for any change of an item's data, so any such change made outside
        // filling is reported with the item's row.
        if (!m_filling && !m_blockClick)
            emit TickChanged(row(it));
    });
}

void VorListCheck::Refresh()
{
    const QList<VorEntry> entries = VorListSource::Load(m_db, VorListSource::SourceOf(m_sql, m_slownik));
    QList<QVariant> ticked;
    for (int i = 0; i < count(); ++i)
        if (ItemChecked(i))
            ticked.append(ItemValue(i));
    // Ticks and the selected value are noted before clearing. Each new entry is ticked when its
    // value matches a noted one, and the first match of the selected value becomes current.
    const QVariant keep = Value();
    const bool had = currentRow() >= 0;
    m_filling = true;
    clear();
    int sel = -1;
    for (const VorEntry& e : entries) {
        AddItem(e.text, e.value);
        for (const QVariant& t : ticked)
            if (VorListSource::ValuesEqual(t, e.value))
                item(count() - 1)->setCheckState(Qt::Checked);
        if (had && sel < 0 && VorListSource::ValuesEqual(keep, e.value))
            sel = count() - 1;
    }
    setCurrentRow(sel);
    m_filling = false;
}

void VorListCheck::Clear()
{
    m_filling = true;
    clear();
    m_filling = false;
}

void VorListCheck::AddItem(const QString& text, const QVariant& value)
{
    const bool filling = m_filling;
    // Setting the tick and value on an item already in the list raises itemChanged, which
    // m_filling keeps from turning into TickChanged.
    m_filling = true;
    auto* it = new QListWidgetItem(text, this);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    it->setData(ValueRole, value);
    m_filling = filling;
}

void VorListCheck::SetListIndex(int index)
{
    setCurrentRow(index >= 0 && index < count() ? index : -1);
}

QVariant VorListCheck::ItemValue(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->data(ValueRole) : QVariant();
}

QString VorListCheck::ItemText(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

bool VorListCheck::ItemChecked(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void VorListCheck::SetItemChecked(int index, bool on)
{
    if (QListWidgetItem* it = item(index))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
