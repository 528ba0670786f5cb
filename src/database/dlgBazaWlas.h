#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class IBazaSelektor;
class ParBazyPanel;

namespace Ui {
class dlgBazaWlas;
}

// The properties of the open database (the selector's entry): name, location, sizes, the program
// structures it holds, archival (read-only) access, the database password, its maintenance settings and
// the maintenance buttons: compacting, archive copy and rename (the replica button stays hidden).
class dlgBazaWlas : public QDialog
{
    Q_OBJECT
public:
    dlgBazaWlas(IBazaSelektor& cmbBaza, QWidget* parent = nullptr);
    ~dlgBazaWlas() override;

    // Switches the access mode to the one ticked; True when the dialog may close.
    bool TrybDostepuZmien();
    // Sets a password on a database without one, or removes it.
    void HasloZmiana();
    // Free bytes of the volume holding the path (-1 when unknown).
    static qint64 WolneMiejsce(const QString& sciezka);

    void cmbOk_Click();
    void cbAnuluj_Click();
    void cmbDefrag_Click();
    void cmdKopiuj_Click();
    void cmdZmienNazwe_Click();
    void cmdReplika_Click();

    ParBazyPanel* Panel() const { return m_panel; }

    // BaseConnect as the dialog calls it (path, password, read-only, exclusive); tests put a stand-in.
    using Polaczenie = std::function<bool(const QString&, const QString&, bool, bool)>;
    static Polaczenie PolaczenieSet(Polaczenie polacz);

private:
    void RozmiarOdczyt();
    void OdczytProgramy();
    void HasloWidok();
    int innychOkien() const;
    bool oknaZamknij(const QString& pytanie);
    void konserwacja(bool defrag);
    bool polacz(bool wylacznie = false);
    void poBledzieOtwarcia(const QString& komunikat);
    void bezBazy();

    std::unique_ptr<Ui::dlgBazaWlas> ui;
    IBazaSelektor& m_cmbBaza;
    ParBazyPanel* m_panel = nullptr;
    bool m_zaladowany = false;
    bool m_tylkoOdczyt = false; // the access mode wanted
};

// The command "&Właściwości": the dialog over owner, modal; unloaded when it closes.
void BazaWlasPokaz(IBazaSelektor& cmbBaza, QWidget* owner);
