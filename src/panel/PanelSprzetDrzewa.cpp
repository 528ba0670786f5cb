/*
 * Drives mouse, keyboard and drag handling for the panel's three item trees and its employee list
 * through one event filter on the trees, their viewports and both employee views' viewports. Each
 * tree has a highlight state in m_zaznaczenie that maluj paints into node colours and that is
 * reset on each model reset. A left press notes the pointer and the pressed item; a move past the
 * threshold starts a drag tagged with a random marker. A drop on a tree or the employee list
 * stores a PanelUpusc decision that przeciagnijKoniec carries out only once the drag has ended.
 * The class also answers the IPanelSprzetOkno queries about selections and employees.
 */
#include "PanelSprzetDrzewa.h"

#include "BandBar.h"
#include "DzError.h"
#include "ModSysUprawnienia.h"
#include "PanelDrzewoModel.h"
#include "PanelDrzewoWidok.h"
#include "PanelMenu.h"
#include "PanelPracownicy.h"
#include "PanelPracownicyModel.h"
#include "PrzedmiotyWspolne.h"
#include "RejestrBiezacy.h"
#include "SprzetWybor.h"
#include "Twips.h"
#include "karKVPAN.h"
#include "mdiMenu.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTreeView>

namespace {

// Compared with the sum of the horizontal and vertical distances.
constexpr int ProgPrzeciagania = 20; // twips the pointer moves before a drag starts

PanelSprzetDrzewa::Przeciagnij& przeciagnij()
{
    // One replacement for running a drag, shared by every instance and set by PrzeciagnijUstaw;
    // while it is empty ruch calls QDrag::exec.
    static PanelSprzetDrzewa::Przeciagnij p;
    return p;
}

constexpr PanelDrzewo Drzewa[] = {PanelDrzewo::Sprzet, PanelDrzewo::Magazyn, PanelDrzewo::Kosz};

bool edycja()
{
    return SprzetEdycjaDozwolona(RejestrBiezacy.Indrkv);
}

QPoint twipsy(const QPointF& p)
{
    // Pixels are scaled to twips and rounded, so the drag threshold is independent of the screen's
    // density.
    return {qRound(p.x() * ScreenTwipsPerPixelX()), qRound(p.y() * ScreenTwipsPerPixelY())};
}

} // namespace

const QString PanelSprzetDrzewa::TypPrzeciagania = QStringLiteral("application/x-deruroraz-panel-przedmiot");

void PanelSprzetDrzewa::PrzeciagnijUstaw(Przeciagnij p)
{
    przeciagnij() = std::move(p);
}

PanelSprzetDrzewa::PanelSprzetDrzewa(karKVPAN& panel)
    : m_panel(panel), m_komendy(*this, panel.copy_indkvi, panel.copy_indpra)
{
    for (PanelDrzewo d : Drzewa) {
        PanelDrzewoWidok* t = drzewo(d);
        t->installEventFilter(this);
        // Mouse and drag events arrive at the viewport, key and focus events at the tree itself;
        // ktore is told which one to match.
        t->viewport()->installEventFilter(this);
        t->viewport()->setAcceptDrops(true);
        // Every model reset, from Pokaz or Wyczysc, resets that tree's highlight state; the direct
        // call sizes it for the nodes already there.
        connect(t->Model(), &QAbstractItemModel::modelReset, this, [this, d] { przebudowano(d); });
        przebudowano(d);
    }
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(panel.lstPracownik()->Lista()),
                                 static_cast<QAbstractItemView*>(panel.lstPracownik()->Szczegoly())}) {
        v->viewport()->installEventFilter(this);
        // These viewports match no tree in ktore, so their drag and drop events reach nad and
        // upusc as the employee list.
        v->viewport()->setAcceptDrops(true);
    }
}

PanelSprzetDrzewa::~PanelSprzetDrzewa() = default;

PanelDrzewoWidok* PanelSprzetDrzewa::drzewo(PanelDrzewo d) const
{
    switch (d) {
    case PanelDrzewo::Sprzet:
        return m_panel.treeSprzet();
    case PanelDrzewo::Magazyn:
        return m_panel.treeMagazyn();
    case PanelDrzewo::Kosz:
        break;
    }
    // Kosz, and any value not listed, gives the recycle tree.
    return m_panel.treeKosz();
}

std::optional<PanelDrzewo> PanelSprzetDrzewa::ktore(QObject* obiekt, bool viewport) const
{
    for (PanelDrzewo d : Drzewa) {
        // The viewport flag decides whether the object is compared with the tree's viewport or the
        // tree.
        if (obiekt == (viewport ? static_cast<QObject*>(drzewo(d)->viewport()) : drzewo(d)))
            return d;
    }
    return std::nullopt;
}

// IPanelSprzetOkno

QWidget* PanelSprzetDrzewa::PanelOkno()
{
    return &m_panel;
}

QWidget* PanelSprzetDrzewa::AktywnaKontrolka() const
{
    return m_panel.AktywnaKontrolka();
}

std::optional<PanelDrzewo> PanelSprzetDrzewa::AktywneDrzewo() const
{
    const QWidget* k = AktywnaKontrolka();
    // The active widget is mapped to a tree by its object name, such as "treeMagazyn"; none gives
    // no tree.
    return k ? PanelDrzewoZNazwy(k->objectName()) : std::nullopt;
}

qint32 PanelSprzetDrzewa::WybranyPrzedmiot(PanelDrzewo d) const
{
    return drzewo(d)->WybranyKlucz();
}

QString PanelSprzetDrzewa::WybranyOpis(PanelDrzewo d) const
{
    const int w = drzewo(d)->Wybrany();
    const PanelDrzewoDane& dane = drzewo(d)->Dane();
    // No selected node gives an empty text.
    return w >= 0 && w < dane.wezly.size() ? dane.wezly[w].opis : QString();
}

bool PanelSprzetDrzewa::WybranyMaSkladniki(PanelDrzewo d) const
{
    const int w = drzewo(d)->Wybrany();
    const PanelDrzewoDane& dane = drzewo(d)->Dane();
    return w >= 0 && w < dane.wezly.size() && !dane.wezly[w].dzieci.isEmpty();
}

bool PanelSprzetDrzewa::PracownicyJest() const
{
    return m_panel.lstPracownik()->Liczba() > 0;
}

qint32 PanelSprzetDrzewa::PracownikWybrany() const
{
    return m_panel.lstPracownik()->WybranyKlucz();
}

void PanelSprzetDrzewa::RefreshTree(PanelDrzewo d, qint32 wlasciciel, qint32 indkvi)
{
    m_panel.RefreshTree(drzewo(d), wlasciciel, indkvi);
}

void PanelSprzetDrzewa::OdznaczWezly(PanelDrzewo d)
{
    m_zaznaczenie.Drzewo(d).OdznaczWezly();
    maluj(d);
}

void PanelSprzetDrzewa::Fokus(PanelDrzewo d)
{
    drzewo(d)->setFocus();
}

// Highlight

void PanelSprzetDrzewa::przebudowano(PanelDrzewo d)
{
    // New nodes carry no colours; the anchor is taken from the node the rebuild selects, at the next press.
    const int n = drzewo(d)->LiczbaWezlow();
    // The state is sized to the new node count with no anchor yet.
    m_zaznaczenie.Drzewo(d).Przebuduj(n, -1);
    // Painted states start at 0 for every node, matching the empty colours the model's Ustaw has
    // just given them.
    m_malowane[int(d)] = QList<quint8>(n, 0);
    // The anchor is taken on the next press, when the rebuild's selection is in place.
    m_kotwicaCzeka[int(d)] = true;
}

void PanelSprzetDrzewa::maluj(PanelDrzewo d)
{
    PanelDrzewoWidok* t = drzewo(d);
    const PanelZaznaczenieDrzewa& z = m_zaznaczenie.Drzewo(d);
    QList<quint8>& malowane = m_malowane[int(d)];
    const QPalette& p = t->palette();
    QColor upuszczenie = p.color(QPalette::Highlight);
    // The drop-target colour is the highlight at alpha 96, so Podswietlony in the tree does not
    // count it as highlighted.
    upuszczenie.setAlpha(96);
    for (int i = 0; i < malowane.size(); ++i) {
        // A highlight (1) wins over the drop target (2): a highlighted node under the pointer
        // stays 1.
        const quint8 stan = z.Podswietlony(i) ? 1 : z.Upuszczenie() == i ? 2 : 0;
        // Only nodes whose state changed get new colours, so each dataChanged is for a real
        // change.
        if (stan == malowane[i])
            continue;
        malowane[i] = stan;
        if (stan == 1)
            t->UstawKolory(i, p.color(QPalette::HighlightedText), p.color(QPalette::Highlight));
        else if (stan == 2)
            t->UstawKolory(i, QColor(), upuszczenie);
        else
            t->UstawKolory(i, QColor(), QColor());
    }
}

void PanelSprzetDrzewa::SprzetSelect()
{
    const SprzetTablice& tab = SprzetTab();
    const std::optional<PanelDrzewo> d = PanelDrzewoZNazwy(tab.drzewo_wydruku);
    if (!d)
        return;
    // The first element of TabSprzetSel is skipped; for an empty table qMin keeps the start at its
    // end, giving an empty set.
    const QSet<qint32> klucze(tab.TabSprzetSel.begin() + qMin<qsizetype>(1, tab.TabSprzetSel.size()),
                              tab.TabSprzetSel.end());
    PanelDrzewoWidok* t = drzewo(*d);
    for (int i = 0; i < t->LiczbaWezlow(); ++i) {
        if (klucze.contains(t->KluczWezla(i)))
            m_zaznaczenie.Drzewo(*d).Podswietl(i, true);
    }
    maluj(*d);
}

// Mouse and keys

bool PanelSprzetDrzewa::nacisk(PanelDrzewo d, QMouseEvent* e)
{
    PanelDrzewoWidok* t = drzewo(d);
    PanelZaznaczenieDrzewa& z = m_zaznaczenie.Drzewo(d);
    // The anchor is the node the rebuild selected, read once at the first press after it.
    if (m_kotwicaCzeka[int(d)]) {
        z.KotwicaUstaw(t->Wybrany());
        m_kotwicaCzeka[int(d)] = false;
    }
    const int wezel = t->WezelPod(e->position().toPoint());
    // Only a left press notes the start point and the pressed item; the item key rather than the
    // node number is kept.
    if (e->button() == Qt::LeftButton) {
        const QPoint p = twipsy(e->position());
        mouse_x = p.x();
        mouse_y = p.y();
        m_naciskDrzewo = d;
        m_naciskKlucz = t->KluczWezla(wezel);
    }
    // The press selects the node under the pointer, or nothing over empty space, before the
    // highlight state and SprzetSelToTab see it.
    t->UstawWybrany(wezel);
    z.Wybierz(wezel);
    SprzetSelToTab(*t);
    if (e->button() == Qt::RightButton) {
        t->setFocus(Qt::MouseFocusReason);
        menu(d);
        // A right press is consumed: the menu opens and the tree never sees the press.
        return true;
    }
    // The tree's own Ctrl+click would take the selection away from the node.
    if (e->modifiers().testFlag(Qt::ControlModifier)) {
        t->setFocus(Qt::MouseFocusReason);
        return true;
    }
    // A plain press also goes on to the tree.
    return false;
}

void PanelSprzetDrzewa::klik(PanelDrzewo d, QMouseEvent* e)
{
    // The click goes to the highlight state of all trees, so each of them is repainted after it.
    m_zaznaczenie.Klik(d, e->modifiers().testFlag(Qt::ControlModifier));
    for (PanelDrzewo i : Drzewa)
        maluj(i);
}

void PanelSprzetDrzewa::dwuklik(PanelDrzewo d)
{
    // Only a selected node without components opens its card; a set keeps the tree's own
    // double-click expand.
    if (drzewo(d)->Wybrany() >= 0 && !WybranyMaSkladniki(d))
        m_panel.SprzetPopraw(); // the panel holds the card it opens
    m_zaznaczenie.Drzewo(d).UpuszczenieUstaw(-1);
    maluj(d);
}

bool PanelSprzetDrzewa::klawisz(PanelDrzewo d, QKeyEvent* e)
{
    // The keypad flag is removed, so Ctrl+Enter on the keypad counts as Ctrl+Enter.
    const Qt::KeyboardModifiers mod = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Insert:
        m_panel.SprzetNowy();
        return true;
    case Qt::Key_Delete:
        // A user who may only view is told so by the command.
        m_komendy.SprzetUsun();
        Fokus(d);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter without exactly Ctrl goes on to the tree.
        if (mod != Qt::ControlModifier)
            return false;
        m_panel.SprzetPopraw();
        return true;
    // C and V are taken with any modifiers, since none are checked.
    case Qt::Key_C:
        m_komendy.SprzetKopiuj();
        return true;
    case Qt::Key_V:
        m_komendy.SprzetWklej();
        return true;
    default:
        return false;
    }
}

void PanelSprzetDrzewa::menu(PanelDrzewo d)
{
    PanelDrzewoWidok* t = drzewo(d);
    mdiMenu* m = mdiMenu::Instance();
    QMenu* popup = m ? m->Menu(QStringLiteral("mnuRsprzet")) : nullptr;
    // Without the menu only the tree's table is written.
    if (!popup) {
        SprzetStrToTab(*t);
        return;
    }
    // A failure while computing item states is ignored; the states already set stay and the menu
    // still opens.
    IgnoreErrors("the menu opens with the states it can compute", [&] {
        PanelMenuWejscie we;
        we.drzewo = d;
        we.wybrany = t->Wybrany() >= 0;
        we.schowek = m_panel.copy_indkvi > 0;
        we.pracownicy = PracownicyJest();
        we.edycja = edycja();
        we.druk = UprDrukuj();
        we.magazyn = m_panel.CoolOkno()->Bands(3)->Visible();
        we.kosz = m_panel.CoolOkno()->Bands(4)->Visible();
        for (const PanelMenuPozycja& p : PanelMenuSprzet(we)) {
            QAction* a = m->Command(p.nazwa);
            if (!a)
                continue;
            if (p.zaznaczalna)
                a->setChecked(p.zaznaczona);
            else
                a->setEnabled(p.wlaczona);
        }
    });
    SprzetStrToTab(*t);
    // exec blocks until the menu closes.
    popup->exec(QCursor::pos());
}

// Drag and drop

bool PanelSprzetDrzewa::ruch(PanelDrzewo d, QMouseEvent* e)
{
    // Only moves with the left button alone count, and none while a drag is already running.
    if (e->buttons() != Qt::LeftButton || m_dragAktywny)
        return false;
    // The distance first: the right is read from the database.
    const QPoint p = twipsy(e->position());
    // The distance is in twips: moves of 15 and 10 give 25, at least 20, so a drag may start;
    // edycja runs only after that cheap test.
    if (qAbs(mouse_x - p.x()) + qAbs(mouse_y - p.y()) < ProgPrzeciagania || !edycja())
        return false;
    // The item pressed, not the one under the pointer now: a press near a row's edge may be past the next
    // row when the distance is reached. A press on no node starts no drag.
    PanelDrzewoWidok* t = drzewo(d);
    // The pressed item is looked up again by key in this tree; a press in another tree or on no
    // node gives -1.
    const int wezel = m_naciskDrzewo == d && m_naciskKlucz != 0 ? t->WezelKlucza(m_naciskKlucz) : -1;
    t->UstawWybrany(wezel);
    const PanelDrzewoDane& dane = t->Dane();
    // Returning true still consumes the move when no drag starts.
    if (wezel < 0 || wezel >= dane.wezly.size() || dane.wezly[wezel].opis.isEmpty())
        return true;
    m_zaznaczenie.Drzewo(d).Wybierz(wezel);
    m_dragAktywny = true;
    m_zrodlo = d;
    drag_indpra = PracownikWybrany();
    drag_indkvi = dane.wezly[wezel].indkvi;
    const int rodzic = dane.wezly[wezel].rodzic;
    // A root item is dragged with parent key 0.
    drag_parent = rodzic >= 0 ? dane.wezly[rodzic].indkvi : 0;
    OdznaczWezly(d);
    // A random 64-bit hex marker; naszePrzeciaganie refuses any drag data that does not carry it.
    m_znacznik = QByteArray::number(QRandomGenerator::system()->generate64(), 16);

    // The QPointer notices if the drag object is deleted during the drag, so deleteLater runs only
    // on a live one.
    QPointer<QDrag> drag = new QDrag(t);
    auto* mime = new QMimeData;
    mime->setData(TypPrzeciagania, m_znacznik);
    drag->setMimeData(mime);
    try {
        if (przeciagnij())
            przeciagnij()(*drag);
        else
            drag->exec(Qt::MoveAction, Qt::MoveAction);
    } catch (...) {
        ErrIgnore("a drag that breaks off moves nothing");
        // Any exception drops the pending decision, so the drop moves nothing.
        m_czeka.reset();
    }
    if (drag)
        drag->deleteLater();
    // The cleanup and the pending move run once the drag has returned, whether it was dropped,
    // cancelled or failed.
    przeciagnijKoniec();
    return true;
}

bool PanelSprzetDrzewa::naszePrzeciaganie(const QMimeData* dane) const
{
    // m_dragAktywny is also cleared by upusc, so a second drop in the same drag is refused.
    return m_dragAktywny && dane && !m_znacznik.isEmpty() && dane->hasFormat(TypPrzeciagania) &&
           dane->data(TypPrzeciagania) == m_znacznik;
}

void PanelSprzetDrzewa::listaCel(QWidget* viewport, int wiersz)
{
    m_listaCel = wiersz;
    // Row -1 or no viewport hides the frame.
    if (wiersz < 0 || !viewport) {
        if (m_ramka)
            m_ramka->hide();
        return;
    }
    auto* widok = qobject_cast<QAbstractItemView*>(viewport->parentWidget());
    if (!widok)
        return;
    // The frame is a child of the viewport, so it is recreated when the target moves to the other
    // employee view.
    if (!m_ramka || m_ramka->parentWidget() != viewport) {
        delete m_ramka;
        m_ramka = new QFrame(viewport);
        m_ramka->setObjectName(QStringLiteral("ramkaUpuszczenia"));
        m_ramka->setFrameShape(QFrame::Box);
        m_ramka->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette p = m_ramka->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
        m_ramka->setPalette(p);
    }
    // The frame covers the row's cell in column 0.
    m_ramka->setGeometry(widok->visualRect(widok->model()->index(wiersz, 0)));
    m_ramka->show();
    m_ramka->raise();
}

void PanelSprzetDrzewa::upuszczenieCzysc()
{
    for (PanelDrzewo d : Drzewa) {
        m_zaznaczenie.Drzewo(d).UpuszczenieUstaw(-1);
        maluj(d);
    }
    // Drop targets are cleared in every tree and the employee list's frame is hidden.
    listaCel(nullptr, -1);
}

bool PanelSprzetDrzewa::nad(std::optional<PanelDrzewo> d, QWidget* viewport, QDragMoveEvent* e)
{
    // Foreign drag events are consumed but refused.
    if (!naszePrzeciaganie(e->mimeData())) {
        e->ignore();
        return true;
    }
    bool przenies = true;
    if (!d) {
        // No tree means an employee view; the drop is taken only while employees are listed, and
        // the frame marks the row under the pointer, or hides over empty space.
        auto* widok = qobject_cast<QAbstractItemView*>(viewport->parentWidget());
        przenies = PracownicyJest();
        if (przenies && widok)
            listaCel(viewport, widok->indexAt(e->position().toPoint()).row());
    } else if (*d == PanelDrzewo::Sprzet && !PracownicyJest()) {
        // The equipment tree refuses the drop while no employees are listed.
        przenies = false;
    } else {
        // The node under the pointer becomes the drop target, -1 over empty space.
        m_zaznaczenie.Drzewo(*d).UpuszczenieUstaw(drzewo(*d)->WezelPod(e->position().toPoint()));
        maluj(*d);
    }
    if (przenies) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
    return true;
}

bool PanelSprzetDrzewa::upusc(std::optional<PanelDrzewo> d, QDropEvent* e)
{
    if (!naszePrzeciaganie(e->mimeData())) {
        e->ignore();
        return true;
    }
    PanelUpuscWejscie we;
    we.zrodlo = m_zrodlo;
    we.x = drag_indkvi;
    we.e = drag_indpra;
    we.o = drag_parent;
    we.pracownicy = PracownicyJest();
    we.lista = RejestrBiezacy.Rodzaj != u"S";
    if (d) {
        // The target is the tree's PanelDrzewo value plus one; p is the key of the marked drop
        // target, 0 when none is marked.
        we.cel = PanelCel(int(*d) + 1);
        we.p = drzewo(*d)->KluczWezla(m_zaznaczenie.Drzewo(*d).Upuszczenie());
    } else {
        we.cel = PanelCel::Pracownicy;
        const PanelPracownicyModel::Wpis* w = m_panel.lstPracownik()->Model()->WpisWiersza(m_listaCel);
        // t is the key of the framed employee row, 0 when no row is framed.
        we.t = w ? w->indpra : 0;
    }
    // The move and the rebuilds wait until the drag has ended.
    m_czeka = PanelUpusc(we);
    upuszczenieCzysc();
    // Cleared at once, so later drag events of this drag are refused.
    m_dragAktywny = false;
    e->setDropAction(Qt::MoveAction);
    e->accept();
    return true;
}

void PanelSprzetDrzewa::przeciagnijKoniec()
{
    // Whatever ended the drag, nothing of it stays.
    m_dragAktywny = false;
    m_znacznik.clear();
    upuszczenieCzysc();
    // exchange takes the decision and clears it, so it runs at most once.
    const std::optional<PanelUpuscDecyzja> d = std::exchange(m_czeka, std::nullopt);
    if (d)
        PanelUpuscWykonaj(*d, *this);
}

bool PanelSprzetDrzewa::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Presses, moves and double-clicks count only on tree viewports; the employee views'
        // events go on unchanged.
        if (const auto d = ktore(watched, true))
            return nacisk(*d, static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        // Only a left-button release counts as a click.
        if (const auto d = ktore(watched, true);
            d && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            klik(*d, static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        if (const auto d = ktore(watched, true))
            return ruch(*d, static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonDblClick:
        if (const auto d = ktore(watched, true))
            dwuklik(*d);
        break;
    case QEvent::KeyPress:
        if (const auto d = ktore(watched, false))
            return klawisz(*d, static_cast<QKeyEvent*>(event));
        break;
    case QEvent::FocusOut:
        // The pop-up menu of the tree keeps its highlight.
        if (const auto d = ktore(watched, false);
            d && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            OdznaczWezly(*d);
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Drag events on any filtered widget go to nad; one that is no tree viewport is handled as
        // the employee list.
        if (auto* w = qobject_cast<QWidget*>(watched))
            return nad(ktore(watched, true), w, static_cast<QDragMoveEvent*>(event));
        break;
    case QEvent::Drop:
        // A drop on any filtered object goes to upusc, which treats one that is no tree viewport
        // as the employee list.
        return upusc(ktore(watched, true), static_cast<QDropEvent*>(event));
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
