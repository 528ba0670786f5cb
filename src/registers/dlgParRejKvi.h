#pragma once

#include "IBaseChange.h"
#include "INumRejestr.h"
#include "IRejestrChange.h"
#include "NumerSzablonKontrolkiGui.h"

#include <QDialog>
#include <memory>

namespace Ui {
class dlgParRejKvi;
}

class QTabWidget;
class QPushButton;
class QLabel;
struct RejestrDane;

// The parameters of one register: its name and kind, the item data shown in item names, its numbering and
// the start values of a new item. The opener sets NumRejestr and calls RejestrChange. Opened modeless from
// the menu for the current register, modal from the register wizard.
class dlgParRejKvi : public QDialog, public INumRejestr, public IRejestrChange, public IBaseChange
{
    Q_OBJECT
public:
    explicit dlgParRejKvi(QWidget* parent = nullptr);
    ~dlgParRejKvi() override;

    qint32 NumRejestr() const override { return m_numRejestr; }
    void SetNumRejestr(qint32 indrkv) override { m_numRejestr = indrkv; }
    // Shows the current register's name and loads the register NumRejestr.
    void RejestrChange() override;
    // Fills the lists again for the database now open, then RejestrChange.
    void BaseChange() override;

    // Stores the controls into the register; true when the row was stored.
    bool Zapisz();
    // The register NumRejestr was found by the last load.
    bool Wczytany() const { return m_wczytany; }

    QTabWidget* tabRej() const;
    QPushButton* cmdZastosuj() const;
    QLabel* labNumery() const;

private:
    void Ladowanie();
    void RejestrOdczyt();
    void NumeryPrzyklad();
    void Zmiana();
    void OkClick();
    void ZastosujClick();
    void Zamknij();
    RejestrDane Dane() const;
    NumerSzablonPola Pola() const;
    bool Odmowa(const QString& tekst, QWidget* fokus);

    std::unique_ptr<Ui::dlgParRejKvi> ui;
    qint32 m_numRejestr = 0;
    bool m_wczytany = false;
    bool m_edycja = false; // the user may change the register shown
};
