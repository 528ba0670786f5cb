#pragma once

#include "IBaseChange.h"
#include "IGridRefresh.h"
#include "IKarRefresh.h"
#include "IKarRefreshRow.h"
#include "IKarRefreshTree.h"
#include "IKarSaveParam.h"
#include "IKomendyOkna.h"
#include "IListWindow.h"
#include "IPanelWindow.h"
#include "IRejestrChange.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class OknoAktywacja;
class BandBar;
class PanelDrzewoWidok;
class PanelSprzetDrzewa;
class PanelPracownicy;
class QLabel;

// The operational panel "Panel operacyjny": four panes side by side in one band bar: the employees
// (lstPracownik), the items of the selected employee (treeSprzet), of the warehouse (treeMagazyn) and of
// the bin (treeKosz), built for the current register.
class karKVPAN : public QWidget,
                 public IPanelWindow,
                 public IListWindow,
                 public IKarRefresh,
                 public IKarRefreshRow,
                 public IKarRefreshTree,
                 public IKarSaveParam,
                 public IGridRefresh,
                 public IBaseChange,
                 public IRejestrChange,
                 public IKomendyOkna
{
    Q_OBJECT
public:
    explicit karKVPAN(QWidget* parent = nullptr);
    ~karKVPAN() override;

    // IListWindow: the panel has no grid and no filter.
    QString RegSection() const override { return Tytul(); }
    QString FiltrOpis() const override { return QString(); }
    DataGrid* grid() const override { return nullptr; }
    DataControl* DataSource() const override { return nullptr; }

    // IKarRefresh: reloads the employee list; without UseFilter also the three trees. The texts are not
    // used. After the reload the employee tree shows the selected employee's items.
    void KarRefresh(bool UseFilter, const QString& Query = QString(), const QString& QueryHaving = QString(),
                    const QString& opisFiltr = QString(), const QString& nazwaFiltr = QString()) override;
    // IKarRefreshTree: rebuilds one of the three trees for its owner and selects the item.
    void KarRefreshTree(QWidget* tree, qint32 selKvi) override;
    // IKarRefreshRow: after a card save: selects the employee key (text), rebuilds his tree selecting
    // kvi, and unless opcja is "pracownik" the warehouse and bin trees keeping their selections.
    void KarRefreshRow(const QString& opcja, const QVariant& key, qint32 kvi = 0) override;
    void KarSaveParam(const QString& opcja) override;
    void GridRefresh() override;
    void BaseChange() override;
    void RejestrChange() override;
    // The held item card is closed before the register changes; unsaved edits are asked about first.
    bool RejestrZmianaPrzed() override;
    // IKomendyOkna: print follows the rights in the current register while the panel is active.
    void KomendyPonow() override;

    // IPanelWindow
    void PracownikNowy() override;
    void lstPracownik_DblClick() override;
    void PracownikUsun() override;
    void UstawPraWidok(int widok) override;
    void UstawPanel(bool zmienMagazyn, bool zmienKosz) override;
    void SprzetNowy() override;
    void SprzetPopraw() override;
    void SprzetUsun() override;
    void SprzetPodziel() override;
    void SprzetKopiuj() override;
    void SprzetWklej() override;
    void SprzetSelect() override;
    bool PracownikWybrany(qint32& indpra, QString& tekst) const override;

    // Rebuilds one tree for an owner; wybierz 0 keeps the selected item when it is still there. The
    // employee tree stays empty for an owner below 1. A failure is reported as "RefreshTree".
    void RefreshTree(PanelDrzewoWidok* tree, qint32 wlasciciel, qint32 wybierz);
    // The owner a tree shows: the selected employee (0 when the list is empty), 0 or -1.
    qint32 Wlasciciel(const PanelDrzewoWidok* tree) const;
    // The tree of that name, nullptr for another.
    PanelDrzewoWidok* Drzewo(const QString& name) const;
    // The panel's control that has the focus (a tree or the employee list), nullptr for none.
    QWidget* AktywnaKontrolka() const;
    // Double-click on a pane's caption: the pane takes the width, the panes before it their minimum.
    void MaksymalizujPanel(int band);
    // The item card the panel opened and holds, closed with the panel, on a register change and on a
    // database switch.
    QPointer<QWidget> FormDok;
    // The paste buffer: the copied item and its owner at the time of the copy.
    qint32 copy_indkvi = 0;
    qint32 copy_indpra = 0;

    static QString Tytul() { return QStringLiteral("Panel operacyjny"); }

    BandBar* CoolOkno() const { return m_cool; }
    PanelPracownicy* lstPracownik() const { return m_lstPracownik; }
    PanelDrzewoWidok* treeSprzet() const { return m_treeSprzet; }
    PanelDrzewoWidok* treeMagazyn() const { return m_treeMagazyn; }
    PanelDrzewoWidok* treeKosz() const { return m_treeKosz; }
    PanelSprzetDrzewa& SprzetDrzewa() const { return *m_sprzet; }
    QLabel* Etykieta(int band) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void zaladuj();
    void UstawKolumny();
    void UstawRozmiar();
    void PaneleRozloz();
    void aktywuj(bool on);
    void lstPracownik_ItemClick();
    void lstPracownik_KeyDown(int key);
    void lstPracownik_MouseDown();
    void PracownikPopraw(qint32 indpra);
    void kartaPracownika(const QString& tryb, qint32 indpra, const QString& zrodlo);
    void kartyZamknij(bool pracownik);
    bool kartaPrzedmiotuZamknij();
    void kartaPrzedmiotuTrzymaj();

    BandBar* m_cool = nullptr;
    QLabel* m_lab[4] = {};
    PanelPracownicy* m_lstPracownik = nullptr;
    PanelDrzewoWidok* m_treeSprzet = nullptr;
    PanelDrzewoWidok* m_treeMagazyn = nullptr;
    PanelDrzewoWidok* m_treeKosz = nullptr;
    QPointer<QWidget> FormPra;
    // The employee whose items treeSprzet shows (0 when it is empty).
    qint32 m_sprzetWlasciciel = 0;
    bool m_aktywne = false;
    // Selection, keys, pop-up menu, drag and drop and the item commands of the trees.
    std::unique_ptr<PanelSprzetDrzewa> m_sprzet;
    std::unique_ptr<OknoAktywacja> m_aktywacja; // reports the window's activation
};
