/*
 * Drives a karKVPAN panel built on a fresh PrzedmiotyFixture for each test with real mouse and
 * keyboard events. Each test then checks the highlighted nodes, the item's owner and parent in the
 * database, the messages shown and the fixture's error list. The platform does not run drags here.
 * PrzeciagnijUstaw installs a callback that receives the panel's QDrag, plays enter, move and drop
 * events into a target widget through wyslij, and returns the action the drag ends with. Tests add
 * their items first and then call pokaz, so the trees are built from them; cleanup removes the
 * callback and destroys the panel before the fixture.
 */
#include "../items/PrzedmiotyFixture.h"
#include "BandBar.h"
#include "ModSysForm.h"
#include "PanelDrzewoModel.h"
#include "PanelDrzewoWidok.h"
#include "PanelPracownicy.h"
#include "PanelPracownicyModel.h"
#include "PanelSprzetDrzewa.h"
#include "SprzetWybor.h"
#include "Twips.h"
#include "dokKVKAR.h"
#include "karKVPAN.h"
#include "mdiMenu.h"

#include <QDrag>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTreeView>
#include <memory>

// The panel's trees as the user works them: highlight by mouse, the keys, the pop-up menu's entries, the
// drag threshold and the drops through the window's own handlers.
class TestPanelSprzetDrzewa : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void zaznaczenieMysza();
    void klawisze();
    void dwuklik();
    void menu();
    void progPrzeciagania_data();
    void progPrzeciagania();
    void upuszczenie_data();
    void upuszczenie();
    void obceIPrzerwane();
    void przeciagaNacisniety_data();
    void przeciagaNacisniety();
    void listaPracownikowWWidokach();

private:
    qint32 pracownik(const QString& nazwisko);
    // Shows the panel at 1200×600 and waits until it is exposed and active, so clicks land on
    // laid-out rows and key presses reach the focused tree.
    void pokaz();
    // The panel's handler of tree marking and drags, read by the tests for DragAktywny and the
    // drop highlight.
    PanelSprzetDrzewa& obsluga() const { return m_panel->SprzetDrzewa(); }
    // The middle of an item's node in a tree's viewport.
    static QPoint punkt(PanelDrzewoWidok* t, qint32 indkvi);
    // Left click on the centre of the node that holds indkvi, with the given modifiers; Ctrl adds
    // to the marking.
    void klik(PanelDrzewoWidok* t, qint32 indkvi, Qt::KeyboardModifiers mod = {});
    // Keys of the highlighted nodes, in node order.
    QList<qint32> podswietlone(PanelDrzewoWidok* t) const;

    // Declared before m_panel, so even without cleanup the panel is destroyed first.
    std::unique_ptr<PrzedmiotyFixture> f;
    std::unique_ptr<karKVPAN> m_panel;
};

void TestPanelSprzetDrzewa::init()
{
    f = std::make_unique<PrzedmiotyFixture>();
}

void TestPanelSprzetDrzewa::cleanup()
{
    // The callbacks capture the test's locals by reference; clearing it stops a later test from
    // calling into a finished one.
    PanelSprzetDrzewa::PrzeciagnijUstaw({});
    m_panel.reset();
    f.reset();
}

qint32 TestPanelSprzetDrzewa::pracownik(const QString& nazwisko)
{
    return f->pracownik(nazwisko);
}

void TestPanelSprzetDrzewa::pokaz()
{
    m_panel = std::make_unique<karKVPAN>();
    m_panel->resize(1200, 600);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
}

QPoint TestPanelSprzetDrzewa::punkt(PanelDrzewoWidok* t, qint32 indkvi)
{
    // Key to node position with WezelKlucza, then to the model index, then to the row's rectangle
    // in viewport coordinates.
    return t->visualRect(t->Model()->Indeks(t->WezelKlucza(indkvi))).center();
}

void TestPanelSprzetDrzewa::klik(PanelDrzewoWidok* t, qint32 indkvi, Qt::KeyboardModifiers mod)
{
    // Item views take mouse input on their viewport, so the click goes there and not to the view.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, mod, punkt(t, indkvi));
}

QList<qint32> TestPanelSprzetDrzewa::podswietlone(PanelDrzewoWidok* t) const
{
    QList<qint32> w;
    // Walks node positions 0 to LiczbaWezlow()-1 and keeps each highlighted node's key, so a
    // marking of A then C then D comes back as {a, c, d} in tree order.
    for (int i = 0; i < t->LiczbaWezlow(); ++i) {
        if (t->Podswietlony(i))
            w << t->KluczWezla(i);
    }
    return w;
}

void TestPanelSprzetDrzewa::zaznaczenieMysza()
{
    // Items of another register first, so that no key of the trees is also a node position.
    PrzedmiotyFixture::Item inny;
    inny.rejestr = f->rejestr(QStringLiteral("S"));
    for (int i = 0; i < 10; ++i)
        f->przedmiot(inny);
    // The second argument is the owner: 0 puts the item in the warehouse and -1 in the bin, as the
    // drop cases below also show.
    const qint32 a = f->przedmiot(QStringLiteral("A"), 0);
    const qint32 b = f->przedmiot(QStringLiteral("B"), 0);
    const qint32 c = f->przedmiot(QStringLiteral("C"), 0);
    const qint32 d = f->przedmiot(QStringLiteral("D"), 0);
    const qint32 k = f->przedmiot(QStringLiteral("K"), -1);
    pokaz();
    PanelDrzewoWidok* mag = m_panel->treeMagazyn();
    klik(mag, a);
    // Ctrl+click adds C to the marking and makes it the selected node, while A stays highlighted.
    klik(mag, c, Qt::ControlModifier);
    QCOMPARE(podswietlone(mag), (QList<qint32>{a, c}));
    QCOMPARE(mag->WybranyKlucz(), c);
    klik(mag, d, Qt::ControlModifier);
    QCOMPARE(podswietlone(mag), (QList<qint32>{a, c, d}));

    // A right press on a node of the marking hands the selected item first, then the others in tree order.
    QTimer::singleShot(0, [] {
        // The zero timer fires inside the pop-up menu's own event loop; closing the menu there
        // lets mousePress return.
        if (QWidget* p = QApplication::activePopupWidget())
            p->close();
    });
    QTest::mousePress(mag->viewport(), Qt::RightButton, {}, punkt(mag, c));
    // The pressed node C comes before A and D even though A is higher in the tree.
    QCOMPARE(SprzetTab().TabSprzetSel, (QList<qint32>{0, c, a, d}));
    // The print target is the tree the press came from.
    QCOMPARE(SprzetTab().drzewo_wydruku, QStringLiteral("treeMagazyn"));

    // A click in the bin clears the warehouse's marking.
    klik(m_panel->treeKosz(), k);
    QCOMPARE(podswietlone(mag), QList<qint32>{});

    // After a rebuild asked to select D the anchor is D's node, whatever its key: Ctrl+click on B marks both.
    klik(mag, a);
    m_panel->KarRefreshTree(mag, d);
    // Four warehouse nodes against a key above ten, so a rebuild that kept the key as the anchor
    // position would point at no node.
    QVERIFY(d > mag->LiczbaWezlow());
    klik(mag, b, Qt::ControlModifier);
    // The rebuild dropped A's highlight; the Ctrl+click extends from the anchor D, so only B and D
    // are marked.
    QCOMPARE(podswietlone(mag), (QList<qint32>{b, d}));
    QCOMPARE(f->bledy, QStringList{});
}

void TestPanelSprzetDrzewa::klawisze()
{
    const qint32 a = f->przedmiot(QStringLiteral("A"), 0);
    pokaz();
    PanelDrzewoWidok* mag = m_panel->treeMagazyn();
    klik(mag, a);
    QVERIFY(mag->hasFocus());
    // C copies the selected item into copy_indkvi; V then pastes a copy, which is the second row
    // named A.
    QTest::keyClick(mag, Qt::Key_C);
    QCOMPARE(m_panel->copy_indkvi, a);
    QTest::keyClick(mag, Qt::Key_V);
    QCOMPARE(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE nazwa = 'A'")), 2);

    // Enter alone does nothing; Ctrl+Enter opens the card for the selected item.
    QTest::keyClick(mag, Qt::Key_Return);
    QWidget* w = nullptr;
    QVERIFY(!FormFind(QStringLiteral("dokKVKAR"), w));
    QTest::keyClick(mag, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(FormFind(QStringLiteral("dokKVKAR"), w));
    auto* karta = qobject_cast<dokKVKAR*>(w);
    // The card opens in the Popraw mode, keyed by the item selected in the tree.
    QCOMPARE(karta->Tag(), QStringLiteral("Popraw"));
    QCOMPARE(karta->Klucz(), QString::number(mag->WybranyKlucz()));
    // The card is deleted so that the later FormFind checks see none, and the panel is made active
    // again because the card took activation.
    karta->hide();
    delete karta;
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));

    // For a user who may only view, Delete, V and Insert change nothing, open no card and say why.
    mag->setFocus();
    // A snapshot of every table, compared after the keys to prove that nothing changed.
    const QString przed = PrzedmiotyFixture::wszystko();
    PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    QTest::keyClick(mag, Qt::Key_Delete);
    QTest::keyClick(mag, Qt::Key_V);
    QTest::keyClick(mag, Qt::Key_Insert);
    QCOMPARE(PrzedmiotyFixture::wszystko(), przed);
    QVERIFY(!FormFind(QStringLiteral("dokKVKAR"), w));
    // One refusal for each of the three keys.
    QCOMPARE(f->desktop.msgBoxes.size(), 3);
    // std::exchange takes the boxes and empties the list, so the Delete below starts with no
    // messages.
    for (const auto& box : std::exchange(f->desktop.msgBoxes, {}))
        QCOMPARE(box.text, QStringLiteral("Nie masz uprawnień do zmiany danych w tym rejestrze."));

    // With the right, Delete asks and moves the item to the bin.
    BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), QString());
    // One queued Yes answers the delete confirmation.
    f->desktop.msgAnswers = {MsgAnswer::Yes};
    const qint32 wybrany = mag->WybranyKlucz();
    QTest::keyClick(mag, Qt::Key_Delete);
    // gdzie gives "owner/parent": -1 with no parent is the bin.
    QCOMPARE(PrzedmiotyFixture::gdzie(wybrany), QStringLiteral("-1/"));
    QCOMPARE(m_panel->treeKosz()->WybranyKlucz(), wybrany);
    // The bin tree selects the moved item, but the focus stays in the warehouse tree.
    QVERIFY(mag->hasFocus());
    QCOMPARE(f->bledy, QStringList{});
}

void TestPanelSprzetDrzewa::dwuklik()
{
    // A double click opens the card only for an item without components.
    const qint32 zestaw = f->przedmiot(QStringLiteral("Zestaw"), 0);
    // The third argument is the parent, so Dysk is a component of Zestaw.
    const qint32 dysk = f->przedmiot(QStringLiteral("Dysk"), 0, zestaw);
    pokaz();
    PanelDrzewoWidok* mag = m_panel->treeMagazyn();
    // The press of a double click selects the node first.
    klik(mag, dysk);
    // Dysk has no components, so the card opens with its key.
    QTest::mouseDClick(mag->viewport(), Qt::LeftButton, {}, punkt(mag, dysk));
    QWidget* w = nullptr;
    QVERIFY(FormFind(QStringLiteral("dokKVKAR"), w));
    auto* karta = qobject_cast<dokKVKAR*>(w);
    QCOMPARE(karta->Klucz(), QString::number(dysk));
    karta->hide();
    delete karta;
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    klik(mag, zestaw);
    // Zestaw has a component, so the double click opens nothing.
    QTest::mouseDClick(mag->viewport(), Qt::LeftButton, {}, punkt(mag, zestaw));
    QVERIFY(!FormFind(QStringLiteral("dokKVKAR"), w));
    QCOMPARE(f->bledy, QStringList{});
}

void TestPanelSprzetDrzewa::menu()
{
    const qint32 a = f->przedmiot(QStringLiteral("A"), 0);
    // The menu window owns the commands whose states the pop-up shows, read through m->Command.
    auto* m = new mdiMenu;
    MainWindowUserSet(&f->uzytkownik); // the rights of the fixture's database, not of the window's selector
    pokaz();
    PanelDrzewoWidok* mag = m_panel->treeMagazyn();
    // Right press at p; while the pop-up is open, the zero timer lists the enabled edit entries
    // and the checked pane toggles, then closes the menu. wlaczone is filled before mousePress
    // returns, because the timer runs in the menu's loop.
    const auto otworz = [&](const QPoint& p) {
        QStringList wlaczone;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const char* n : {"mnuRSprzNowy", "mnuRSprzWlas", "mnuRSprzUsun", "mnuRSprzPodziel",
                                      "mnuRSprzDrukuj", "mnuRSprzKopiuj", "mnuRSprzWklej"}) {
                    if (m->Command(QLatin1String(n))->isEnabled())
                        wlaczone << QLatin1String(n);
                }
                for (const char* n : {"mnuRSprzPanelMagazyn", "mnuRSprzPanelKosz"}) {
                    if (m->Command(QLatin1String(n))->isChecked())
                        wlaczone << QLatin1String(n);
                }
                menu->close();
            }
        });
        QTest::mousePress(mag->viewport(), Qt::RightButton, {}, p);
        return wlaczone;
    };
    // Only the warehouse pane toggle stays checked for the checks below.
    m_panel->UstawPanel(false, true); // the bin pane hidden
    // On a node with nothing copied: every edit entry but Wklej, and the warehouse toggle.
    const QStringList wszystkie{"mnuRSprzNowy",   "mnuRSprzWlas",   "mnuRSprzUsun",        "mnuRSprzPodziel",
                                "mnuRSprzDrukuj", "mnuRSprzKopiuj", "mnuRSprzPanelMagazyn"};
    QCOMPARE(otworz(punkt(mag, a)), wszystkie);
    // The right press also selects the node under it.
    QCOMPARE(mag->WybranyKlucz(), a);
    // Empty space: no node, so no Kopiuj, Usuń or Popraw.
    QCOMPARE(otworz(QPoint(5, mag->viewport()->height() - 5)),
             (QStringList{"mnuRSprzNowy", "mnuRSprzPodziel", "mnuRSprzDrukuj", "mnuRSprzPanelMagazyn"}));
    // A press on empty space clears the selection.
    QCOMPARE(mag->Wybrany(), -1);
    // A user who may only view, then may edit again: the entries come back.
    PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    // View-only leaves only Wlas and Drukuj of the edit entries.
    QCOMPARE(otworz(punkt(mag, a)), (QStringList{"mnuRSprzWlas", "mnuRSprzDrukuj", "mnuRSprzPanelMagazyn"}));
    BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), QString());
    // Something copied enables Wklej next to the first six entries.
    m_panel->copy_indkvi = a;
    QCOMPARE(otworz(punkt(mag, a)),
             (wszystkie.mid(0, 6) + QStringList{"mnuRSprzWklej", "mnuRSprzPanelMagazyn"}));
    m_panel.reset();
    delete m;
    QCOMPARE(f->bledy, QStringList{});
}

void TestPanelSprzetDrzewa::progPrzeciagania_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("start");
    // The threshold is the sum of the absolute offsets in twips: 12+7 = 19 starts no drag, 12+8 =
    // 20 starts one, and |−20|+0 = 20 starts one going left.
    QTest::newRow("19 twips") << 12 << 7 << false;
    QTest::newRow("20 twips") << 12 << 8 << true;
    QTest::newRow("20 twips back") << -20 << 0 << true;
}

void TestPanelSprzetDrzewa::progPrzeciagania()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    const qint32 a = f->przedmiot(QStringLiteral("A"), 0);
    pokaz();
    bool start = false;
    // Called in place of the drag's exec: it records whether the data carries the panel's type
    // while the handler reports a drag under way. IgnoreAction ends the drag with no drop.
    PanelSprzetDrzewa::PrzeciagnijUstaw([&](QDrag& drag) {
        start = drag.mimeData()->hasFormat(PanelSprzetDrzewa::TypPrzeciagania) && obsluga().DragAktywny();
        return Qt::IgnoreAction;
    });
    PanelDrzewoWidok* mag = m_panel->treeMagazyn();
    QWidget* v = mag->viewport();
    const QPointF p0 = punkt(mag, a);
    QTest::mousePress(v, Qt::LeftButton, {}, p0.toPoint());
    // The twip offsets are turned into fractional pixels for each axis, so the distance the
    // handler measures is the tabled one; the event is built by hand because QTest moves take
    // integer points.
    const QPointF p1 = p0 + QPointF(double(dx) / ScreenTwipsPerPixelX(), double(dy) / ScreenTwipsPerPixelY());
    // No button changed, but the left one is held, as in a real drag.
    QMouseEvent ruch(QEvent::MouseMove, p1, v->mapToGlobal(p1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &ruch);
    QTEST(start, "start");
    // Once the callback returns, the handler no longer counts a drag as under way.
    QVERIFY(!obsluga().DragAktywny());
    QTest::mouseRelease(v, Qt::LeftButton, {}, p1.toPoint());

    // A user who may only view the register starts no drag.
    if (start) {
        start = false;
        // The same press and move as before, now without the right to edit: the callback is not
        // called and start stays false.
        PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
        QTest::mousePress(v, Qt::LeftButton, {}, p0.toPoint());
        QApplication::sendEvent(v, &ruch);
        QVERIFY(!start);
    }
}

namespace {

// A drag event at a point of a widget, with the drag's data.
template <class E> bool wyslij(QWidget* w, const QPoint& p, const QMimeData* dane)
{
    // Builds an enter, move or drop event offering a move with the left button and sends it
    // straight to the widget. The result is whether the widget's handler accepted it.
    E e(p, Qt::MoveAction, dane, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

} // namespace

void TestPanelSprzetDrzewa::upuszczenie_data()
{
    // zrodlo names the tree dragged from, x the letter of the dragged item, cel the target tree or
    // lstPracownik, and miejsce the expected "owner/parent" in letters.
    QTest::addColumn<QString>("zrodlo");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("cel");
    QTest::addColumn<QString>("na"); // item or employee under the pointer; empty: empty space
    QTest::addColumn<QString>("miejsce");
    QTest::addColumn<QString>("pokazuje"); // the tree that shows the item afterwards, selected

    // R dropped on employee B becomes B's with no parent; the tree checks are skipped because
    // pokazuje is empty.
    QTest::newRow("set to another employee") << "treeSprzet"
                                             << "R"
                                             << "lstPracownik"
                                             << "B"
                                             << "B/"
                                             << "";
    // Warehouse M dropped on R in the employee tree becomes a component of R, owned by A.
    QTest::newRow("warehouse item into an employee's set") << "treeMagazyn"
                                                           << "M"
                                                           << "treeSprzet"
                                                           << "R"
                                                           << "A/R"
                                                           << "treeSprzet";
    // K dropped on empty space in its own tree loses its parent R but stays with A.
    QTest::newRow("component freed in its tree") << "treeSprzet"
                                                 << "K"
                                                 << "treeSprzet"
                                                 << ""
                                                 << "A/"
                                                 << "treeSprzet";
    QTest::newRow("employee set to the bin") << "treeSprzet"
                                             << "R"
                                             << "treeKosz"
                                             << ""
                                             << "-1/"
                                             << "treeKosz";
    // Bin Q dropped on M goes to the warehouse as M's component.
    QTest::newRow("bin item on a warehouse item") << "treeKosz"
                                                  << "Q"
                                                  << "treeMagazyn"
                                                  << "M"
                                                  << "0/M"
                                                  << "treeMagazyn";
    // A drop on the dragged node itself changes nothing.
    QTest::newRow("on itself") << "treeMagazyn"
                               << "M"
                               << "treeMagazyn"
                               << "M"
                               << "0/"
                               << "";
}

void TestPanelSprzetDrzewa::upuszczenie()
{
    QFETCH(QString, zrodlo);
    QFETCH(QString, x);
    QFETCH(QString, cel);
    QFETCH(QString, na);
    // A and B are employees; R is A's set with component K, M is in the warehouse and Q in the
    // bin.
    QMap<QString, qint32> id;
    id["A"] = pracownik(QStringLiteral("Adamski"));
    id["B"] = pracownik(QStringLiteral("Borowski"));
    id["R"] = f->przedmiot(QStringLiteral("R"), id["A"]);
    id["K"] = f->przedmiot(QStringLiteral("K"), id["A"], id["R"]);
    id["M"] = f->przedmiot(QStringLiteral("M"), 0);
    id["Q"] = f->przedmiot(QStringLiteral("Q"), -1);
    pokaz();
    PanelDrzewoWidok* z = m_panel->Drzewo(zrodlo);
    // Null when cel is the employee list, which the choices of v and p below rely on.
    PanelDrzewoWidok* t = m_panel->Drzewo(cel);
    QAbstractItemView* lista = m_panel->lstPracownik()->Szczegoly();
    QWidget* v = t ? t->viewport() : lista->viewport();
    // Empty space near the bottom left of the viewport, the centre of the item's node, or the
    // centre of the employee's row in the details view.
    const QPoint p =
        t ? (na.isEmpty() ? QPoint(5, v->height() - 5) : punkt(t, id[na]))
          : lista
                ->visualRect(lista->model()->index(m_panel->lstPracownik()->Model()->WierszKlucza(id[na]), 0))
                .center();
    const QList<qint32> przedDrop = z->Dane().wezelKlucza.keys();
    PanelSprzetDrzewa::PrzeciagnijUstaw([&](QDrag& drag) {
        // QVERIFY and QCOMPARE return nothing on failure, so they sit in an inner void lambda
        // inside a callback that returns a drop action.
        [&] {
            QVERIFY(wyslij<QDragEnterEvent>(v, p, drag.mimeData()));
            QVERIFY(wyslij<QDragMoveEvent>(v, p, drag.mimeData()));
            QVERIFY(wyslij<QDropEvent>(v, p, drag.mimeData()));
            // Nothing is rebuilt while the drag is under way.
            QCOMPARE(z->Dane().wezelKlucza.keys(), przedDrop);
        }();
        // Reports a finished move, as the platform would after a drop.
        return Qt::MoveAction;
    });
    const QPoint p0 = punkt(z, id[x]);
    QTest::mousePress(z->viewport(), Qt::LeftButton, {}, p0);
    // A 3×3 pixel move, enough to pass the drag threshold.
    QMouseEvent ruch(QEvent::MouseMove, p0 + QPoint(3, 3), z->viewport()->mapToGlobal(p0 + QPoint(3, 3)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(z->viewport(), &ruch);
    QVERIFY(!obsluga().DragAktywny());

    QFETCH(QString, miejsce);
    // Owner and parent named: "A/R".
    const QStringList g = PrzedmiotyFixture::gdzie(id[x]).split(u'/');
    QString wl = g[0], parent = g[1];
    for (const QString n : {"A", "B"}) {
        if (wl == QString::number(id[n]))
            wl = n;
    }
    for (const QString n : {"R", "K", "M", "Q"}) {
        if (parent == QString::number(id[n]))
            parent = n;
    }
    QCOMPARE(wl + u'/' + parent, miejsce);
    QFETCH(QString, pokazuje);
    if (!pokazuje.isEmpty())
        QCOMPARE(m_panel->Drzewo(pokazuje)->WybranyKlucz(), id[x]);
    // Across trees the item stays in its source only where the source is the tree meant to show
    // it, as the bin-to-warehouse case is not.
    if (z != t)
        QCOMPARE(z->WezelKlucza(id[x]) >= 0, pokazuje == zrodlo);
    // No tree keeps a drop highlight after the drop.
    for (PanelDrzewo d : {PanelDrzewo::Sprzet, PanelDrzewo::Magazyn, PanelDrzewo::Kosz})
        QCOMPARE(obsluga().Zaznaczenie().Drzewo(d).Upuszczenie(), -1);
    QCOMPARE(f->bledy, QStringList{});
}

void TestPanelSprzetDrzewa::obceIPrzerwane()
{
    const qint32 m = f->przedmiot(QStringLiteral("M"), 0);
    const qint32 q = f->przedmiot(QStringLiteral("Q"), -1);
    pokaz();
    PanelDrzewoWidok* mag = m_panel->treeMagazyn();
    PanelDrzewoWidok* kosz = m_panel->treeKosz();
    const QString przed = PrzedmiotyFixture::wszystko();

    // A drag from elsewhere, also one that names the panel's type, is refused.
    QMimeData obce;
    // Carries the panel's type and a "W" key text like the trees' own, yet was not started by the
    // panel, so both events are refused.
    obce.setData(PanelSprzetDrzewa::TypPrzeciagania, "1");
    obce.setText(QStringLiteral("W%1").arg(m));
    QVERIFY(!wyslij<QDragEnterEvent>(kosz->viewport(), punkt(kosz, q), &obce));
    QVERIFY(!wyslij<QDropEvent>(kosz->viewport(), punkt(kosz, q), &obce));

    // A drag that ends without a drop leaves nothing behind: no drop highlight, no drag, no move, and an
    // old drag's data is refused afterwards.
    QMimeData* stare = nullptr;
    // Hovers over Q, whose node is the bin's only one and so position 0. It copies the drag's data
    // into a QMimeData that outlives the drag, then ends with no drop.
    PanelSprzetDrzewa::PrzeciagnijUstaw([&](QDrag& drag) {
        wyslij<QDragEnterEvent>(kosz->viewport(), punkt(kosz, q), drag.mimeData());
        wyslij<QDragMoveEvent>(kosz->viewport(), punkt(kosz, q), drag.mimeData());
        [&] { QCOMPARE(obsluga().Zaznaczenie().Drzewo(PanelDrzewo::Kosz).Upuszczenie(), 0); }();
        stare = new QMimeData;
        stare->setData(PanelSprzetDrzewa::TypPrzeciagania,
                       drag.mimeData()->data(PanelSprzetDrzewa::TypPrzeciagania));
        return Qt::IgnoreAction;
    });
    const QPoint p0 = punkt(mag, m);
    QTest::mousePress(mag->viewport(), Qt::LeftButton, {}, p0);
    QMouseEvent ruch(QEvent::MouseMove, p0 + QPoint(4, 4), mag->viewport()->mapToGlobal(p0 + QPoint(4, 4)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mag->viewport(), &ruch);
    QVERIFY(stare);
    QVERIFY(!obsluga().DragAktywny());
    // The ignored drag left no drop highlight in the bin.
    QCOMPARE(obsluga().Zaznaczenie().Drzewo(PanelDrzewo::Kosz).Upuszczenie(), -1);
    // The old drag's data is refused once that drag is over.
    QVERIFY(!wyslij<QDropEvent>(kosz->viewport(), punkt(kosz, q), stare));
    delete stare;
    QCOMPARE(PrzedmiotyFixture::wszystko(), przed);
    QCOMPARE(f->bledy, QStringList{});
}

void TestPanelSprzetDrzewa::przeciagaNacisniety_data()
{
    QTest::addColumn<bool>("naWezle");
    QTest::newRow("press in the bottom pixels of a row") << true;
    QTest::newRow("press below the rows") << false;
}

// The drag takes the item the mouse was pressed on, not the one the pointer has reached when the drag
// distance is passed; a press on no node drags nothing.
void TestPanelSprzetDrzewa::przeciagaNacisniety()
{
    QFETCH(bool, naWezle);
    const qint32 adamski = pracownik(QStringLiteral("Adamski"));
    const qint32 a = f->przedmiot(QStringLiteral("A"), adamski);
    const qint32 b = f->przedmiot(QStringLiteral("B"), adamski);
    pokaz();
    PanelDrzewoWidok* z = m_panel->treeSprzet();
    QWidget* mag = m_panel->treeMagazyn()->viewport();
    const QRect ra = z->visualRect(z->Model()->Indeks(z->WezelKlucza(a)));
    const QRect rb = z->visualRect(z->Model()->Indeks(z->WezelKlucza(b)));
    QVERIFY(ra.isValid() && rb.isValid());
    // The rows must be separate, with B's below A's, for the press and move points below.
    QVERIFY(rb.top() > ra.bottom());
    // Within the bottom 2 pixels of A's row, or in the empty space under the rows; the pointer then moves
    // down onto the middle of B's row, well past the drag distance.
    const QPoint nacisk = naWezle ? QPoint(ra.center().x(), ra.bottom() - 1)
                                  : QPoint(ra.center().x(), rb.bottom() + 3 * rb.height());
    const QPoint p1 = rb.center();
    QVERIFY(nacisk.y() < z->viewport()->height());
    // WezelPod confirms the press is over A or over no node.
    QCOMPARE(z->WezelPod(nacisk), naWezle ? z->WezelKlucza(a) : -1);
    QCOMPARE(z->WezelPod(p1), z->WezelKlucza(b));
    // On A, the vertical move alone already reaches 20 twips, so the drag must start.
    QVERIFY((p1.y() - nacisk.y()) * ScreenTwipsPerPixelY() >= 20 || !naWezle);

    bool przeciagniety = false;
    // Drops into the warehouse's empty space, which takes the item out of the employee's tree.
    PanelSprzetDrzewa::PrzeciagnijUstaw([&](QDrag& drag) {
        przeciagniety = true;
        const QPoint cel(5, mag->height() - 5);
        wyslij<QDragEnterEvent>(mag, cel, drag.mimeData());
        wyslij<QDragMoveEvent>(mag, cel, drag.mimeData());
        wyslij<QDropEvent>(mag, cel, drag.mimeData());
        return Qt::MoveAction;
    });
    QTest::mousePress(z->viewport(), Qt::LeftButton, {}, nacisk);
    QMouseEvent ruch(QEvent::MouseMove, p1, z->viewport()->mapToGlobal(p1), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(z->viewport(), &ruch);
    QTest::mouseRelease(z->viewport(), Qt::LeftButton, {}, p1);

    QCOMPARE(przeciagniety, naWezle);
    // A leaves Adamski only when the drag started; B, under the pointer at that moment, stays
    // either way.
    QCOMPARE(PrzedmiotyFixture::gdzie(a), naWezle ? QStringLiteral("0/") : QString::number(adamski) + u'/');
    QCOMPARE(PrzedmiotyFixture::gdzie(b), QString::number(adamski) + u'/');
    QCOMPARE(f->bledy, QStringList{});
}

// The employee list in every view takes the panel's drops and starts no drag of its own, also after the
// icon view (which would make its icons movable) was shown.
void TestPanelSprzetDrzewa::listaPracownikowWWidokach()
{
    const qint32 adamski = pracownik(QStringLiteral("Adamski"));
    const qint32 m = f->przedmiot(QStringLiteral("M"), 0);
    pokaz();
    PanelPracownicy* p = m_panel->lstPracownik();
    QListView* lista = p->Lista();
    // Views are shown more than once and in changing order, so a setting left by one view cannot
    // pass unseen.
    for (int widok : {0, 1, 2, 0, 3, 1}) {
        p->UstawWidok(widok);
        QVERIFY(!lista->dragEnabled());
        QVERIFY(lista->viewport()->acceptDrops());
        QVERIFY(p->Szczegoly()->viewport()->acceptDrops());
    }
    // Lets the last view lay out its rows before the target row's rectangle is read.
    QCoreApplication::processEvents();
    // The drop goes to the QListView of the last view shown.
    QAbstractItemView* v = lista;
    const QPoint cel = v->visualRect(v->model()->index(p->Model()->WierszKlucza(adamski), 0)).center();
    PanelSprzetDrzewa::PrzeciagnijUstaw([&](QDrag& drag) {
        [&] {
            QVERIFY(wyslij<QDragEnterEvent>(v->viewport(), cel, drag.mimeData()));
            QVERIFY(wyslij<QDragMoveEvent>(v->viewport(), cel, drag.mimeData()));
            QVERIFY(wyslij<QDropEvent>(v->viewport(), cel, drag.mimeData()));
        }();
        return Qt::MoveAction;
    });
    PanelDrzewoWidok* mag = m_panel->treeMagazyn();
    const QPoint p0 = punkt(mag, m);
    QTest::mousePress(mag->viewport(), Qt::LeftButton, {}, p0);
    QMouseEvent ruch(QEvent::MouseMove, p0 + QPoint(3, 3), mag->viewport()->mapToGlobal(p0 + QPoint(3, 3)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mag->viewport(), &ruch);
    // The drop on Adamski's row makes him M's owner, with no parent.
    QCOMPARE(PrzedmiotyFixture::gdzie(m), QString::number(adamski) + u'/');
    QCOMPARE(f->bledy, QStringList{});
}

QTEST_MAIN(TestPanelSprzetDrzewa)
#include "tst_PanelSprzetDrzewa.moc"
