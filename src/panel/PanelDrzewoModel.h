#pragma once

#include "PanelDrzewa.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QList>

// The nodes of one panel tree as an item model: one column, the node's caption; the node's own text and
// background colours (invalid: the view's). The index of a node is found in constant time.
class PanelDrzewoModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit PanelDrzewoModel(QObject* parent = nullptr);

    // Replaces every node; colours start empty.
    void Ustaw(PanelDrzewoDane dane);
    const PanelDrzewoDane& Dane() const { return m_dane; }

    QModelIndex Indeks(int wezel) const;
    // The node of an index, -1 for none.
    int Wezel(const QModelIndex& index) const;

    void UstawKolory(int wezel, const QColor& tekst, const QColor& tlo);
    QColor Tlo(int wezel) const;
    QColor Tekst(int wezel) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    PanelDrzewoDane m_dane;
    QList<QColor> m_tlo;
    QList<QColor> m_tekst;
};
