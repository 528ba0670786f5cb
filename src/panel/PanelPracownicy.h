#pragma once

#include <QWidget>

class PanelPracownicyModel;
class QListView;
class QStackedLayout;
class QTreeView;

// The panel's employee list "lstPracownik" in one of four views: 0 large icons, 1 small icons, 2 list,
// 3 details (with the column headers). The views share one model and one selection; a header click sorts
// by that column, a second click on it reverses the order.
class PanelPracownicy : public QWidget
{
    Q_OBJECT
public:
    explicit PanelPracownicy(QWidget* parent = nullptr);

    // Reads the employees of the working database (by surname and first name; an employee whose name is
    // empty is left out) and selects the first entry. Failures pass to the caller.
    void Wczytaj();
    PanelPracownicyModel* Model() const { return m_model; }

    int Widok() const { return m_widok; }
    // A view outside 0 to 3 is not taken.
    void UstawWidok(int widok);

    // The selected row, -1 for none; its employee key and text (0 and empty for none).
    int Wybrany() const;
    qint32 WybranyKlucz() const;
    QString WybranyTekst() const;
    // Selects a row (-1: none) without announcing it as the user's choice.
    void UstawWybrany(int row);
    int Liczba() const;

    // The header click on a column (from 0).
    void KliknijNaglowek(int kolumna);
    // The column the list is sorted by now, 0 while it keeps the load order.
    int KolumnaSortu() const;

    QTreeView* Szczegoly() const { return m_szczegoly; }
    QListView* Lista() const { return m_lista; }

signals:
    // The user chose another entry.
    void Wybor();
    void DwuKlik();
    void Klawisz(int key);
    void PrawyKlik();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Widens the name and room columns to their caption and their texts in a screen of rows from the top
    // shown, never below their design widths; not once the user has set a column's width.
    void dopasujKolumny();

    PanelPracownicyModel* m_model;
    QStackedLayout* m_stos;
    QListView* m_lista;
    QTreeView* m_szczegoly;
    int m_widok = 3;
    bool m_wewnetrzny = false;
    bool m_szerokosciProgramu = false; // the program is setting column widths
    bool m_szerokosciUzytkownika = false;
};
