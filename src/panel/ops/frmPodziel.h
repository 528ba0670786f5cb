#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmPodziel;
}

class QLabel;
class QLineEdit;
class QPushButton;
class VorNumber;

// "Podziel przedmiot": part of an item's quantity becomes a new item, a copy of it with its own register
// and serial numbers; the item keeps the rest. OK is enabled only for a quantity strictly between 0 and
// the quantity before the split. Closes after a split (or when the item is gone); Nowy then gives the new
// item's key (0 when nothing was written), for the opener to rebuild its tree.
class frmPodziel : public QDialog
{
    Q_OBJECT
public:
    explicit frmPodziel(QWidget* parent = nullptr);
    ~frmPodziel() override;

    // Shows the item with key par_numkvi; empty boxes when there is none.
    void Odczyt(qint32 par_numkvi);
    qint32 Nowy() const { return m_nowy; }

    VorNumber* txtIlosc() const;
    VorNumber* txtIlosc2() const;
    QLineEdit* txtNumkvi2() const;
    QLineEdit* txtNumser2() const;
    QLabel* labStan() const;
    QPushButton* cmdZapisz() const;

private:
    void IloscZmiana();
    void ZapiszClick();
    // Writes both rows in one transaction; true when the dialog may close.
    bool PodzielZapisz();

    std::unique_ptr<Ui::frmPodziel> ui;
    double m_przed = 0; // the quantity before the split
    qint32 m_nowy = 0;
};
