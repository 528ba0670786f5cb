#pragma once

#include "KreatorPlansze.h"

#include <QDialog>
#include <memory>

namespace Ui {
class kreRejkvi;
}

class QLabel;
class QPushButton;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QCheckBox;
class VorCombo;
class VorList;
struct RejestrDane;

// The register wizard: creates a register, hands an existing one over to the parameters dialog, or
// deletes one with its items. The page sequence lives in KreatorPlansze; this window runs the checks and
// the writes of each page.
class kreRejkvi : public QDialog
{
    Q_OBJECT
public:
    explicit kreRejkvi(QWidget* parent = nullptr);
    ~kreRejkvi() override;

    const KreatorPlansze& Plansze() const { return m_plansze; }

    void DalejClick();
    void WsteczClick();

    // The example numbers of the template the page "NumSklad" holds.
    void NumeryPrzyklad();
    // The summaries of a new register and of a deletion.
    void ParametrySprawdz();
    void UsunSprawdz(qint32 ilosc);
    // Adds the register the pages describe; true when it was added.
    bool Utworz();
    // Deletes a register with its items; true when it was deleted.
    bool UsunRejestr(qint32 indrkv);

    QLabel* labTytul() const;
    QPushButton* cmdDalej() const;
    QPushButton* cmdWstecz() const;
    QPushButton* cmdAnuluj() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Ladowanie();
    void RejestrListy();
    void Pokaz();
    bool PlanszaSprawdz();
    bool NumSkladSprawdz();
    bool UsunPytaj();
    void ParametryPrzekaz();
    void PoUsunieciu(qint32 indrkv);
    RejestrDane Dane() const;
    QString blad(const char* procedura) const;

    std::unique_ptr<Ui::kreRejkvi> ui;
    KreatorPlansze m_plansze;
    qint32 m_ilosc = 0; // items of the register chosen for deletion
};
