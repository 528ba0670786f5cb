/*
 * Wraps PanelDrzewoModel in a headerless, single-selection, read-only tree view and converts
 * between node numbers, item keys and model indexes for the panel and for ISprzetDrzewo. Pokaz
 * replaces the nodes, expands all of them and only then selects by item key. The selection model
 * holds the one selected node: UstawWybrany sets it and Wybrany reads it back.
 */
#include "PanelDrzewoWidok.h"

#include "PanelDrzewoModel.h"

#include <QHeaderView>

PanelDrzewoWidok::PanelDrzewoWidok(const QString& name, QWidget* parent)
    : QTreeView(parent), m_model(new PanelDrzewoModel(this))
{
    setObjectName(name);
    setModel(m_model);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Sizing to contents without stretching lets a long caption widen the column, so the
    // horizontal scroll bar can appear.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
}

void PanelDrzewoWidok::Pokaz(PanelDrzewoDane dane, qint32 wybierz)
{
    // Painting is held off while the model resets and every node is expanded, so the tree is drawn
    // once.
    setUpdatesEnabled(false);
    m_model->Ustaw(std::move(dane));
    expandAll();
    setUpdatesEnabled(true);
    // The selection comes after expandAll so scrollTo works on the final layout; a key of 0 or
    // below selects no node.
    UstawWybrany(wybierz > 0 ? WezelKlucza(wybierz) : -1);
}

void PanelDrzewoWidok::Wyczysc()
{
    m_model->Ustaw({});
}

const PanelDrzewoDane& PanelDrzewoWidok::Dane() const
{
    return m_model->Dane();
}

qint32 PanelDrzewoWidok::KluczWezla(int wezel) const
{
    const PanelDrzewoDane& d = m_model->Dane();
    // Any node outside the list, -1 included, gives key 0.
    return wezel >= 0 && wezel < d.wezly.size() ? d.wezly[wezel].indkvi : 0;
}

int PanelDrzewoWidok::WezelKlucza(qint32 indkvi) const
{
    return m_model->Dane().Wezel(indkvi);
}

qint32 PanelDrzewoWidok::WybranyKlucz() const
{
    return KluczWezla(Wybrany());
}

void PanelDrzewoWidok::UstawWybrany(int wezel)
{
    const QModelIndex i = m_model->Indeks(wezel);
    if (!i.isValid()) {
        // Clearing also drops any selection left over from earlier data.
        selectionModel()->clear();
        return;
    }
    // ClearAndSelect makes the node the current one and the only selected one.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
}

int PanelDrzewoWidok::WezelPod(const QPoint& pos) const
{
    return m_model->Wezel(indexAt(pos));
}

void PanelDrzewoWidok::UstawKolory(int wezel, const QColor& tekst, const QColor& tlo)
{
    m_model->UstawKolory(wezel, tekst, tlo);
}

void PanelDrzewoWidok::UstawStyl(bool zestawy)
{
    setRootIsDecorated(zestawy);
    setItemsExpandable(zestawy);
    setExpandsOnDoubleClick(zestawy);
    // Without sets the expand buttons are gone, so every node is expanded to keep children in
    // sight.
    if (!zestawy)
        expandAll();
}

int PanelDrzewoWidok::LiczbaWezlow() const
{
    return static_cast<int>(m_model->Dane().wezly.size());
}

QString PanelDrzewoWidok::Klucz(int wezel) const
{
    return m_model->Dane().Klucz(wezel);
}

int PanelDrzewoWidok::Poziom(int wezel) const
{
    const PanelDrzewoDane& d = m_model->Dane();
    return wezel >= 0 && wezel < d.wezly.size() ? d.wezly[wezel].poziom : 0;
}

bool PanelDrzewoWidok::Podswietlony(int wezel) const
{
    const QColor tlo = m_model->Tlo(wezel);
    // Only a background equal to the palette's Highlight counts; the drop-target colour
    // PanelSprzetDrzewa::maluj sets has alpha 96, so it differs and does not count.
    return tlo.isValid() && tlo == palette().color(QPalette::Highlight);
}

int PanelDrzewoWidok::Wybrany() const
{
    const QModelIndexList wybrane = selectionModel()->selectedIndexes();
    // In single selection there is at most one selected index; the first is taken.
    return wybrane.isEmpty() ? -1 : m_model->Wezel(wybrane.first());
}
