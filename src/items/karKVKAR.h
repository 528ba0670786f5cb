#pragma once

#include "IKarSumuj.h"
#include "IRejestrChange.h"
#include "KartotekaOkno.h"
#include "PrzedmiotyLista.h"

class FlexGrid;
class QLineEdit;
class QPushButton;
class QScrollBar;
class VorCombo;

// The item list "Przedmioty": the items of the current register (or of all) with their group, owner and
// numbers, narrowed by group, owner and prefixes of name and numbers, with a sums row under the grid;
// opens the item card and deletes items.
class karKVKAR : public KartotekaOkno, public IKarSumuj, public IRejestrChange
{
    Q_OBJECT
public:
    explicit karKVKAR(QWidget* parent = nullptr);
    ~karKVKAR() override;

    QString RegSection() const override { return QStringLiteral("Przedmioty"); }
    bool MozeEdytowac() const override;
    // Without a current register "Nowy" stays offered to a user who may edit: it asks for a register.
    bool MozeDodawac() const override;
    QString OdmowaTekst() const override;
    QStringList PolaFiltra() const override { return PrzedmiotyPolaFiltra(); }

    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() { KarRefresh(false); }
    // IKarSumuj: shows (and computes) or hides the sums row.
    void KarSumuj(bool show) override;
    void GridRefresh() override;

    VorCombo* cmbGrupa() const { return m_cmbGrupa; }
    VorCombo* cmbPracownik() const { return m_cmbPracownik; }
    QLineEdit* txtNazwa() const { return m_txtNazwa; }
    QLineEdit* txtNumkvi() const { return m_txtNumkvi; }
    QLineEdit* txtNumser() const { return m_txtNumser; }
    FlexGrid* gridSuma() const { return m_gridSuma; }
    QWidget* pboxSuma() const { return m_pboxSuma; }

protected:
    QStringList PolaSelect() const override { return PrzedmiotyPola(); }
    QString ZrodloWhere() const override { return PrzedmiotyZrodlo(); }
    QString FiltrSzybki(QString& opis) const override;
    QString LiczenieSzybkie() const override;
    QString PoleKlucza() const override { return QStringLiteral("indkvi"); }
    void PolaczBaze() override;
    QString KluczNajszerszy() const override;
    void SumyOdswiez() override;
    QString PorzadekStandardowy() const override { return QStringLiteral("2"); }
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The quick filters' values as the selectors show them.
    PrzedmiotyFiltr filtr() const;
    void KarSumyLicz();
    // Fits the columns to the rows read for another register or database, the sums row following them.
    void kolumnyDopasuj();
    void sumyZbuduj();

    VorCombo* m_cmbGrupa = nullptr;
    VorCombo* m_cmbPracownik = nullptr;
    QLineEdit* m_txtNazwa = nullptr;
    QLineEdit* m_txtNumkvi = nullptr;
    QLineEdit* m_txtNumser = nullptr;
    QPushButton* m_cmdNowy = nullptr;
    QPushButton* m_cmdPopraw = nullptr;
    QPushButton* m_cmdUsun = nullptr;
    QWidget* m_pboxSuma = nullptr;
    FlexGrid* m_gridSuma = nullptr;
    QScrollBar* m_scrSuma = nullptr;
};
