#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

// The entries of the panel's employee list in display order, with the three columns "Nazwisko, imię",
// "Nr pokoju", "Telefon". Sorting compares the column's texts in Polish order; once a column was chosen,
// every new filling keeps that order.
class PanelPracownicyModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Wpis
    {
        qint32 indpra = 0;
        QString tekst; // surname and first name
        QString numpok;
        QString telefon;
    };

    explicit PanelPracownicyModel(QObject* parent = nullptr);

    // Replaces the entries (given in load order), sorted when a sort column is set.
    void Ustaw(QList<Wpis> wpisy);
    const QList<Wpis>& Wpisy() const { return m_wpisy; }
    // The entry of a row; nullptr outside the list.
    const Wpis* WpisWiersza(int row) const;
    // The row of an employee, -1 when not listed.
    int WierszKlucza(qint32 indpra) const;

    // -1 while the list keeps its load order.
    int KolumnaSortu() const { return m_kolumna; }
    Qt::SortOrder Kierunek() const { return m_kierunek; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sortuj();

    QList<Wpis> m_wpisy;
    int m_kolumna = -1;
    Qt::SortOrder m_kierunek = Qt::AscendingOrder;
    QIcon m_ikona;
};
