/*
 * Shows the employee list as a QListView for the icon and list views and a QTreeView for details,
 * stacked, both on one PanelPracownicyModel and one selection model, so switching views keeps the
 * selected row. Wczytaj fills the model from swpra, selects the first row quietly and sizes the
 * columns; header clicks re-sort the model in place. m_wewnetrzny marks selection changes the code
 * makes itself, so only the user's choices emit Wybor. m_szerokosciProgramu marks widths the code
 * sets, so only a user's resize sets m_szerokosciUzytkownika, which ends automatic column sizing.
 * Insert and Delete on either view are passed on as Klawisz.
 */
#include "PanelPracownicy.h"

#include "ModSysBaza.h"
#include "PanelPracownicyModel.h"
#include "Twips.h"

#include "jet/dao/Recordset.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QStackedLayout>
#include <QStyleOptionViewItem>
#include <QTreeView>

namespace {

// The design widths of the columns "Nazwisko, imię", "Nr pokoju" and "Telefon", in twips.
constexpr int Szerokosci[] = {2000, 800, 3000};

} // namespace

PanelPracownicy::PanelPracownicy(QWidget* parent)
    : QWidget(parent), m_model(new PanelPracownicyModel(this)), m_lista(new QListView(this)),
      m_szczegoly(new QTreeView(this))
{
    setObjectName(QStringLiteral("lstPracownik"));
    m_stos = new QStackedLayout(this);
    m_stos->setContentsMargins(0, 0, 0, 0);
    m_stos->addWidget(m_lista);
    m_stos->addWidget(m_szczegoly);

    m_lista->setModel(m_model);
    m_szczegoly->setModel(m_model);
    // The details view uses the list's selection model, so Wybrany and UstawWybrany need only
    // m_lista's.
    m_szczegoly->setSelectionModel(m_lista->selectionModel());
    m_szczegoly->setRootIsDecorated(false);
    m_szczegoly->setUniformRowHeights(true);
    m_szczegoly->setAllColumnsShowFocus(true);
    m_szczegoly->header()->setSectionsClickable(true);
    m_szczegoly->header()->setSortIndicatorShown(false);
    m_szczegoly->header()->setStretchLastSection(false);
    // The flag brackets widths the program sets, so the sectionResized handler below does not take
    // them for the user's.
    m_szerokosciProgramu = true;
    for (int i = 0; i < 3; ++i)
        m_szczegoly->setColumnWidth(i, TwipsToPixelsX(Szerokosci[i]));
    m_szerokosciProgramu = false;
    connect(m_szczegoly->header(), &QHeaderView::sectionResized, this, [this] {
        if (!m_szerokosciProgramu)
            m_szerokosciUzytkownika = true;
    });
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(m_lista), static_cast<QAbstractItemView*>(m_szczegoly)}) {
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        // Both views go through eventFilter, which takes Insert and Delete before the views see
        // them.
        v->installEventFilter(this);
        connect(v, &QAbstractItemView::doubleClicked, this, &PanelPracownicy::DwuKlik);
        connect(v, &QWidget::customContextMenuRequested, this, &PanelPracownicy::PrawyKlik);
    }
    connect(m_szczegoly->header(), &QHeaderView::sectionClicked, this, &PanelPracownicy::KliknijNaglowek);
    // The selection, not the current row: a click moves the current row before it selects.
    connect(m_lista->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& wybrane) {
                if (!m_wewnetrzny && !wybrane.isEmpty())
                    emit Wybor();
            });
    // Starting in details view (3) also sets the focus proxy to the tree.
    UstawWidok(3);
}

void PanelPracownicy::Wczytaj()
{
    QList<PanelPracownicyModel::Wpis> wpisy;
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT indpra, Nazwisko, Imie, Numpok, Telefon FROM swpra ORDER BY nazwisko, imie"),
        QList<jet::Value>{}, jet::dbOpenForwardOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        PanelPracownicyModel::Wpis w;
        // The text is surname, a space and first name, trimmed: both empty gives an empty text and
        // the row is skipped; one empty leaves the other alone without a stray space.
        w.tekst = (rs.GetText(1) + QLatin1Char(' ') + rs.GetText(2)).trimmed();
        if (w.tekst.isEmpty())
            continue;
        // The 64-bit value is narrowed to qint32.
        w.indpra = static_cast<qint32>(rs.GetInt64(0));
        w.numpok = rs.GetText(3);
        w.telefon = rs.GetText(4);
        wpisy.append(std::move(w));
    }
    rs.Close();
    // The flag keeps selection changes during the reset from being announced as Wybor.
    m_wewnetrzny = true;
    m_model->Ustaw(std::move(wpisy));
    m_wewnetrzny = false;
    // The first row is selected without emitting Wybor; an empty list leaves no row selected.
    UstawWybrany(m_model->rowCount() > 0 ? 0 : -1);
    // The columns are measured only after the new texts are in the model.
    dopasujKolumny();
}

void PanelPracownicy::dopasujKolumny()
{
    if (m_szerokosciUzytkownika)
        return;
    QHeaderView* naglowek = m_szczegoly->header();
    // Measured in the font the list is drawn with once its style has polished it.
    m_szczegoly->ensurePolished();
    naglowek->ensurePolished();
    // Without a screen of its own the widget measures against the primary one.
    const QScreen* ekran = screen() ? screen() : QGuiApplication::primaryScreen();
    // The line height is at least 1 so the division below cannot be by zero.
    const int wiersz = std::max(1, m_szczegoly->fontMetrics().height());
    const int pierwszy = std::max(0, m_szczegoly->indexAt(QPoint(0, 0)).row());
    // Measured rows run from the top row shown for one screen's height: e.g. top row 0, 1000 px
    // available, 20 px lines and 30 entries give min(30, 50) - 1 = 29, rows 0 to 29; with no
    // screen 1024 px is assumed.
    const int ostatni =
        std::min(m_model->rowCount(), pierwszy + (ekran ? ekran->availableGeometry().height() : 1024) / wiersz) - 1;
    QStyleOptionViewItem opcje;
    opcje.initFrom(m_szczegoly);
    opcje.font = m_szczegoly->font();
    // When the view has no valid icon size the hints are taken with a 16 by 16 decoration.
    opcje.decorationSize = m_szczegoly->iconSize().isValid() ? m_szczegoly->iconSize() : QSize(16, 16);
    // The caption keeps room for the sort mark that a header click shows.
    const bool znak = naglowek->isSortIndicatorShown();
    // The indicator is shown while measuring so sectionSizeHint includes its room; the earlier
    // state is restored afterwards.
    naglowek->setSortIndicatorShown(true);
    m_szerokosciProgramu = true;
    // Only the name and room columns are fitted; the phone column keeps its design width.
    for (int kolumna = 0; kolumna < 2; ++kolumna) {
        // The start is the larger of the design width and the caption's hint, so a column never
        // shrinks below either.
        int szerokosc = std::max(TwipsToPixelsX(Szerokosci[kolumna]), naglowek->sectionSizeHint(kolumna));
        for (int r = pierwszy; r <= ostatni; ++r) {
            const QModelIndex i = m_model->index(r, kolumna);
            // Each row's width comes from its delegate's size hint with the view's font, so icons
            // and padding are counted.
            szerokosc = std::max(szerokosc, m_szczegoly->itemDelegateForIndex(i)->sizeHint(opcje, i).width());
        }
        m_szczegoly->setColumnWidth(kolumna, szerokosc);
    }
    m_szerokosciProgramu = false;
    naglowek->setSortIndicatorShown(znak);
}

void PanelPracownicy::UstawWidok(int widok)
{
    // A view outside 0 to 3 leaves m_widok and the shown widget unchanged.
    if (widok < 0 || widok > 3)
        return;
    m_widok = widok;
    if (widok == 3) {
        m_stos->setCurrentWidget(m_szczegoly);
    } else {
        // The icon view would let its icons be dragged about and the list view refuse the panel's drops:
        // the list starts no drag of its own and keeps taking drops as it did.
        const bool upuszczanie = m_lista->viewport()->acceptDrops();
        m_lista->setViewMode(widok == 0 ? QListView::IconMode : QListView::ListMode);
        m_lista->setMovement(QListView::Static);
        m_lista->viewport()->setAcceptDrops(upuszczanie);
        // The list view (2) fills columns top to bottom and wraps; both icon views fill rows left
        // to right.
        m_lista->setFlow(widok == 2 ? QListView::TopToBottom : QListView::LeftToRight);
        m_lista->setWrapping(true);
        m_lista->setResizeMode(QListView::Adjust);
        m_lista->setIconSize(widok == 0 ? QSize(32, 32) : QSize(16, 16));
        m_lista->setWordWrap(widok == 0);
        // Only large icons get a grid, 1200 by 1000 twips; an empty size leaves the layout without
        // a grid.
        m_lista->setGridSize(widok == 0 ? QSize(TwipsToPixelsX(1200), TwipsToPixelsY(1000)) : QSize());
        m_stos->setCurrentWidget(m_lista);
    }
    // The focus proxy follows the shown widget, so focusing the panel's list focuses the visible
    // view.
    setFocusProxy(m_stos->currentWidget());
    m_stos->currentWidget()->update();
}

int PanelPracownicy::Wybrany() const
{
    const QModelIndexList wiersze = m_lista->selectionModel()->selectedRows();
    // Whole rows are selected, so selectedRows gives the selected row through its column 0.
    return wiersze.isEmpty() ? -1 : wiersze.first().row();
}

qint32 PanelPracownicy::WybranyKlucz() const
{
    const PanelPracownicyModel::Wpis* w = m_model->WpisWiersza(Wybrany());
    return w ? w->indpra : 0;
}

QString PanelPracownicy::WybranyTekst() const
{
    const PanelPracownicyModel::Wpis* w = m_model->WpisWiersza(Wybrany());
    return w ? w->tekst : QString();
}

void PanelPracownicy::UstawWybrany(int row)
{
    // The flag brackets the whole change, so the selectionChanged handler emits no Wybor for it.
    m_wewnetrzny = true;
    const QModelIndex i = m_model->index(row, 0);
    if (i.isValid()) {
        // The Rows flag selects every column, so the details view shows the whole row selected.
        m_lista->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
        m_lista->scrollTo(i);
        // Both views scroll, since either may be the one shown.
        m_szczegoly->scrollTo(i);
    } else {
        m_lista->selectionModel()->clear();
    }
    m_wewnetrzny = false;
}

int PanelPracownicy::Liczba() const
{
    return m_model->rowCount();
}

void PanelPracownicy::KliknijNaglowek(int kolumna)
{
    Qt::SortOrder kierunek = Qt::AscendingOrder;
    // The same column again flips the direction, another column starts ascending: column 1 clicked
    // twice sorts ascending then descending, a click on 0 then sorts ascending.
    if (kolumna == m_model->KolumnaSortu())
        kierunek = m_model->Kierunek() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Re-sorting moves the selected row; the flag keeps that from reaching Wybor.
    m_wewnetrzny = true;
    m_model->sort(kolumna, kierunek);
    m_wewnetrzny = false;
    // The indicator, hidden at construction, appears only after the first header click.
    m_szczegoly->header()->setSortIndicatorShown(true);
    m_szczegoly->header()->setSortIndicator(kolumna, kierunek);
}

int PanelPracownicy::KolumnaSortu() const
{
    // The model's -1 for load order is reported as 0.
    return std::max(0, m_model->KolumnaSortu());
}

bool PanelPracownicy::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Insert and Delete are consumed and passed on as Klawisz; every other event goes to the
        // base filter.
        if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
            emit Klawisz(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
