/*
 * Holds the employee entries as a three-column table shared by both employee views and sorts them
 * in place. tekstKolumny maps a column to the text shown and compared for it. sort stores the
 * column and direction, reorders through sortuj and moves persistent indexes by employee key, so
 * the shared selection stays on the same employee. Ustaw applies the stored order to each new
 * filling.
 */
#include "PanelPracownicyModel.h"

#include <QApplication>
#include <QCollator>
#include <QLocale>
#include <QStyle>
#include <algorithm>

namespace {

const QString& tekstKolumny(const PanelPracownicyModel::Wpis& w, int kolumna)
{
    // Column 1 is the room, 2 the phone, and any other column the name.
    return kolumna == 1 ? w.numpok : kolumna == 2 ? w.telefon : w.tekst;
}

} // namespace

PanelPracownicyModel::PanelPracownicyModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Without an application object no style is asked; the icon stays null and data then gives no
    // decoration.
    if (qApp)
        m_ikona = QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon);
}

void PanelPracownicyModel::Ustaw(QList<Wpis> wpisy)
{
    beginResetModel();
    m_wpisy = std::move(wpisy);
    // Sorting inside the reset means views only ever see the sorted rows.
    sortuj();
    endResetModel();
}

const PanelPracownicyModel::Wpis* PanelPracownicyModel::WpisWiersza(int row) const
{
    return row >= 0 && row < m_wpisy.size() ? &m_wpisy[row] : nullptr;
}

int PanelPracownicyModel::WierszKlucza(qint32 indpra) const
{
    for (int i = 0; i < m_wpisy.size(); ++i)
        if (m_wpisy[i].indpra == indpra)
            return i;
    return -1;
}

int PanelPracownicyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_wpisy.size());
}

int PanelPracownicyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant PanelPracownicyModel::data(const QModelIndex& index, int role) const
{
    const Wpis* w = index.isValid() ? WpisWiersza(index.row()) : nullptr;
    if (!w)
        return QVariant();
    if (role == Qt::DisplayRole)
        return tekstKolumny(*w, index.column());
    if (role == Qt::DecorationRole && index.column() == 0 && !m_ikona.isNull())
        return m_ikona;
    return QVariant();
}

QVariant PanelPracownicyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return QStringLiteral("Nazwisko, imię");
    case 1:
        return QStringLiteral("Nr pokoju");
    case 2:
        return QStringLiteral("Telefon");
    default:
        return QVariant();
    }
}

void PanelPracownicyModel::sort(int column, Qt::SortOrder order)
{
    // A column outside 0 to 2 leaves the order and the stored column and direction unchanged.
    if (column < 0 || column > 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as the selection, are noted by employee key before the rows move
    // and re-pointed to that key's row afterwards; an entry not found gives an invalid index, and
    // a repeated key finds its first row.
    const QModelIndexList stare = persistentIndexList();
    QList<qint32> klucze;
    for (const QModelIndex& i : stare)
        klucze << (WpisWiersza(i.row()) ? WpisWiersza(i.row())->indpra : 0);
    m_kolumna = column;
    m_kierunek = order;
    sortuj();
    for (int i = 0; i < stare.size(); ++i) {
        const int row = WierszKlucza(klucze[i]);
        changePersistentIndex(stare[i], row < 0 ? QModelIndex() : createIndex(row, stare[i].column()));
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PanelPracownicyModel::sortuj()
{
    // -1 keeps the load order.
    if (m_kolumna < 0)
        return;
    QCollator kolator{QLocale(QLocale::Polish, QLocale::Poland)};
    // Texts compare in Polish order, ignoring letter case.
    kolator.setCaseSensitivity(Qt::CaseInsensitive);
    const int k = m_kolumna;
    const bool malejaco = m_kierunek == Qt::DescendingOrder;
    // stable_sort keeps equal texts in their current order, and descending flips the comparison
    // rather than reversing the list, so ties keep that order in both directions.
    std::stable_sort(m_wpisy.begin(), m_wpisy.end(), [&](const Wpis& a, const Wpis& b) {
        const int c = kolator.compare(tekstKolumny(a, k), tekstKolumny(b, k));
        return malejaco ? c > 0 : c < 0;
    });
}
