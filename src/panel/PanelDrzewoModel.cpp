/*
 * Presents a laid-out PanelDrzewoDane to Qt views as a one-column tree whose index internal id is
 * the node number, so index, parent and the node of an index need no search. Ustaw swaps in all
 * the data under a model reset and sizes the two colour lists to the node count. UstawKolory then
 * changes one node's colours and signals just that row. data reads the caption and the colours by
 * node number, so the colour lists must stay exactly as long as the node list.
 */
#include "PanelDrzewoModel.h"

PanelDrzewoModel::PanelDrzewoModel(QObject* parent) : QAbstractItemModel(parent) {}

void PanelDrzewoModel::Ustaw(PanelDrzewoDane dane)
{
    beginResetModel();
    m_dane = std::move(dane);
    // Both colour lists are refilled with default, invalid colours, one per node, inside the
    // reset; data indexes them by node number, so a size mismatch would read past their end.
    m_tlo = QList<QColor>(m_dane.wezly.size());
    m_tekst = QList<QColor>(m_dane.wezly.size());
    endResetModel();
}

// The internal id of an index is its node number.
QModelIndex PanelDrzewoModel::Indeks(int wezel) const
{
    if (wezel < 0 || wezel >= m_dane.wezly.size())
        return QModelIndex();
    // The row is the node's stored place (wiersz), which must equal its position in the parent's
    // dzieci list or in korzenie, or index() and parent() would point at different rows.
    return createIndex(m_dane.wezly[wezel].wiersz, 0, quintptr(wezel));
}

int PanelDrzewoModel::Wezel(const QModelIndex& index) const
{
    // An index of another model may carry an internal id that is no node of this one, so it is
    // refused.
    if (!index.isValid() || index.model() != this)
        return -1;
    return static_cast<int>(index.internalId());
}

void PanelDrzewoModel::UstawKolory(int wezel, const QColor& tekst, const QColor& tlo)
{
    if (wezel < 0 || wezel >= m_dane.wezly.size())
        return;
    m_tekst[wezel] = tekst;
    m_tlo[wezel] = tlo;
    const QModelIndex i = Indeks(wezel);
    // Only the two colour roles are announced, so views need not re-read the caption.
    emit dataChanged(i, i, {Qt::ForegroundRole, Qt::BackgroundRole});
}

QColor PanelDrzewoModel::Tlo(int wezel) const
{
    return wezel >= 0 && wezel < m_tlo.size() ? m_tlo[wezel] : QColor();
}

QColor PanelDrzewoModel::Tekst(int wezel) const
{
    return wezel >= 0 && wezel < m_tekst.size() ? m_tekst[wezel] : QColor();
}

QModelIndex PanelDrzewoModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    const int rodzic = Wezel(parent);
    // An invalid parent is the top level, whose rows are the roots.
    const QList<int>& lista = rodzic < 0 ? m_dane.korzenie : m_dane.wezly[rodzic].dzieci;
    if (row >= lista.size())
        return QModelIndex();
    return createIndex(row, 0, quintptr(lista[row]));
}

QModelIndex PanelDrzewoModel::parent(const QModelIndex& child) const
{
    const int w = Wezel(child);
    // A root's rodzic is -1, which Indeks turns into the invalid index of the top level.
    return w < 0 ? QModelIndex() : Indeks(m_dane.wezly[w].rodzic);
}

int PanelDrzewoModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const int w = Wezel(parent);
    return static_cast<int>(w < 0 ? m_dane.korzenie.size() : m_dane.wezly[w].dzieci.size());
}

int PanelDrzewoModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant PanelDrzewoModel::data(const QModelIndex& index, int role) const
{
    const int w = Wezel(index);
    if (w < 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_dane.wezly[w].opis;
    case Qt::ForegroundRole:
        // An invalid colour gives an empty variant, so the view falls back to its own palette.
        return m_tekst[w].isValid() ? QVariant(m_tekst[w]) : QVariant();
    case Qt::BackgroundRole:
        return m_tlo[w].isValid() ? QVariant(m_tlo[w]) : QVariant();
    default:
        return QVariant();
    }
}
