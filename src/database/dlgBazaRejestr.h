#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class ParBazyPanel;

namespace Ui {
class dlgBazaRejestr;
}

// The user's list of known databases (the subkeys of "Bazy danych"): adding a database file, removing an
// entry, the active tick of each entry, the maintenance settings of the selected one and the program
// structures its file holds. Only the settings store changes; the running program's databases stay.
class dlgBazaRejestr : public QDialog
{
    Q_OBJECT
public:
    explicit dlgBazaRejestr(QWidget* parent = nullptr);
    ~dlgBazaRejestr() override;

    void ListaBazOdczyt();
    // The program structures of a database file; a protected file asks for its password (nothing else of
    // the running program is touched).
    void OdczytProgramy(const QString& sciezka);

    void cmdDodaj_Click();
    void cmdUsun_Click();
    void cmdZapisz_Click();
    void cmdZamknij_Click();

    ParBazyPanel* Panel() const { return m_panel; }

private:
    void lbBazy_Selection();
    void lbBazy_Tick(int index);
    void panelOdczyt();
    QString kluczWpisu(int index) const;

    std::unique_ptr<Ui::dlgBazaRejestr> ui;
    ParBazyPanel* m_panel = nullptr;
    QStringList m_klucze; // the subkey of each entry, by list index
};

// The command "Podręczna &lista baz": the dialog over owner, modal.
void BazaRejestrPokaz(QWidget* owner);
