#pragma once

#include "FiltrZapisany.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class dlgFiltrEdycja;
}

class QLineEdit;
class QPushButton;
class VorCombo;
class VorDate;
class VorList;
class VorNumber;

// "Definicja filtra": the name and the ordered conditions of one stored filter of a list window. The
// columns are the target's grid columns with its field expressions; operators and the value editor follow
// the column's field type. OK writes the whole filter; Anuluj asks when something changed. The opener
// (the filter list) calls Odczyt, shows it modally and reads the name box when it is hidden.
class dlgFiltrEdycja : public QDialog
{
    Q_OBJECT
public:
    explicit dlgFiltrEdycja(QWidget* parent = nullptr);
    ~dlgFiltrEdycja() override;

    // Prepares a new filter (opcja "Nowy") or the stored filter nazwa of the window okno.
    void Odczyt(const QString& opcja, QWidget* okno, const QString& nazwa);

    // The conditions as the editor holds them.
    QList<WarunekFiltra> Warunki() const { return m_warunki; }
    // Writes the filter; true when it was written.
    bool FiltrZapisz();
    // Takes the edited condition into the list; true when it was taken.
    bool WarunekZapisz();

    QLineEdit* txtNazwa() const;
    VorList* lstWarunek() const;
    VorCombo* cmbOperlog() const;
    VorCombo* cmbKolumna() const;
    VorCombo* cmbOperpor() const;
    QLineEdit* txtWartosc() const;
    VorCombo* cmbWartosc() const;
    VorNumber* numWartosc() const;
    VorDate* datWartosc() const;
    QPushButton* cmdZapisz() const;
    QPushButton* cmdAnuluj() const;
    QPushButton* cmdNowy() const;
    QPushButton* cmdUsun() const;
    QPushButton* cmdDodaj() const;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    int typPola(int kolumna);
    int kolumna() const;
    int wybrany() const;
    void UstawOperator(int kolumna);
    void WartoscPokaz(int kolumna);
    void WartoscDostepna();
    void EdytorWlacz(bool on);
    void WarunekNowy();
    void WarunekUsun();
    void WarunkiPokaz();
    void WarunekWybierz();
    void wybierzBezLadowania(int pozycja);
    void kolumnaZmiana();
    void zmiana(bool dodaj, bool zapisz);
    void cmdNowyClick();
    void cmdZapiszClick();
    void cmdAnulujClick();
    bool bladWarunku(const QString& tekst);

    std::unique_ptr<Ui::dlgFiltrEdycja> ui;
    QPointer<QWidget> m_cel;
    QString m_sekcja;
    QString m_staraNazwa;
    QStringList m_pola;
    QList<WarunekFiltra> m_warunki;
    bool m_laduje = false;
    bool m_zamykanie = false;
};
