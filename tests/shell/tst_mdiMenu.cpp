/*
 * Tests the main MDI window, mdiMenu, on a fresh ShellFixture and a fresh window for each test. It
 * checks the menu layout, the band bar and the status panels, and how the window lays out at
 * different sizes. It also checks that commands reach the handlers registered by name through the
 * static CommandHandlerSet, whether started from a menu, a shortcut, the toolbar, a status panel
 * double-click, the start window or a pop-up menu. Recording handlers append their command name to
 * run, and tests compare that list. Failures are read from fx->errors and user messages from
 * fx->desktop.msgBoxes. Because handlers are registered statically, cleanup unregisters them
 * before the fixture is dropped.
 */
#include "BandBar.h"
#include "IRegisterServices.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ShellFixture.h"
#include "StatusPanels.h"
#include "VorCombo.h"
#include "dlgParPakiet.h"
#include "mdiMenu.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <stdexcept>

namespace {

// One menu as "name|caption|shortcut|flags" entries, "-" for a separator; flags: d disabled, h hidden,
// c check entry, > submenu.
QStringList wpisy(QMenu* menu)
{
    // Builds one line per action in menu order, so comparing lists also checks order and
    // separators.
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            // A separator with an object name is written as "-" plus the name, as in "-mnuRSSep1";
            // an unnamed one is a bare "-".
            out << (a->objectName().isEmpty() ? QStringLiteral("-") : QStringLiteral("-") + a->objectName());
            // A separator with a text is drawn as a caption ("-" at every separator).
            if (!a->text().isEmpty())
                out.last() += QLatin1Char('|') + a->text();
            continue;
        }
        // For a submenu entry the name is the submenu's objectName, so "mnuBazaUstaw" stands for
        // the whole submenu, marked with '>'.
        const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
        QString flags;
        if (a->menu())
            flags += QLatin1Char('>');
        // A hidden entry reads disabled; its own state shows once it is visible.
        const bool hidden = !a->isVisible();
        // The entry is made visible for a moment to read its own enabled state, then restored to
        // its old visibility so the menu is left as it was found.
        a->setVisible(true);
        if (!a->isEnabled())
            flags += QLatin1Char('d');
        a->setVisible(!hidden);
        if (hidden)
            flags += QLatin1Char('h');
        // Flags are always added in the order '>', 'd', 'h', 'c'. A disabled, checkable entry
        // therefore ends in "dc", as "mnuKarSumuj|&Sumuj|Ctrl+S|dc" does.
        if (a->isCheckable())
            flags += QLatin1Char('c');
        // An entry with no shortcut leaves the third field empty, which gives the "||" seen in
        // most expected lines.
        out << QStringLiteral("%1|%2|%3|%4").arg(name, a->text(), a->shortcut().toString(), flags);
    }
    return out;
}

} // namespace

class TstMdiMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    // Set in init to the window under test and cleared in cleanup.
    mdiMenu* m = nullptr;
    // Names of the recording handlers that ran, in the order they ran; tests expect one entry or
    // none.
    QStringList run;

    // Registers, for the command named, a handler that only appends that name to run. The name is
    // kept as a pointer, which holds because every caller in this file passes a string literal.
    void handler(const char* name)
    {
        mdiMenu::CommandHandlerSet(QLatin1String(name),
                                   [this, name](mdiMenu&) { run << QLatin1String(name); });
    }

public:
    // Before the application is made: a screen of 1920 x 1080, where the window is maximised wide.
    static void initMain() { qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" DZ_EKRAN_DUZY); }

private slots:
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        // The window is created after the fixture, so it starts in the environment the fixture has
        // prepared.
        m = new mdiMenu;
        run.clear();
    }
    void cleanup()
    {
        // These are all the names passed to handler() in this file. The registration is static on
        // mdiMenu, so a handler that is not cleared would still answer, into this object's run, in
        // the next test.
        for (const char* n : {"mnuKarDeruroraz", "mnuKarPrzedmioty", "mnuBazaDrukuj", "mnuSloPracownicy",
                              "mnuRSSumuj", "mnuKarFiltr", "mnuNarzZmienUzyt", "mnuKarSumuj"})
            mdiMenu::CommandHandlerSet(QLatin1String(n), {});
        // The fixture is dropped only after the handlers are unregistered.
        fx.reset();
        m = nullptr;
    }

    // In a wide window, whatever band widths were kept, the selectors show a usable width and the idle
    // progress bar is a short bar whose trough is not the white of an input field.
    void selectorsAndProgressBarInAWideWindow()
    {
        m->showNormal();
        m->resize(1600, 600);
        // Bands 2 and 3 hold the two selectors; narrowing them to 100 checks that the window still
        // gives the selectors a usable width.
        m->coolMenu()->Bands(2)->setWidth(100);
        m->coolMenu()->Bands(3)->setWidth(100);
        QApplication::processEvents();
        for (VorCombo* c : {m->cmbBaza(), m->cmbKviRejestr()})
            QVERIFY2(c->width() >= c->fontMetrics().averageCharWidth() * 20, qPrintable(c->objectName()));
        QProgressBar* bar = m->Probar();
        // In the 1600-wide window the progress bar must stay under 400 pixels wide.
        QVERIFY(bar->width() < m->width() / 4);
        const QImage obraz = bar->grab().toImage();
        // The pixel at the centre of the idle bar must not have the base colour of the database
        // selector's palette, the colour of an input field.
        QVERIFY(obraz.pixelColor(obraz.rect().center()) != m->cmbBaza()->palette().color(QPalette::Base));
    }

    // Parametry programu > OK with nothing changed leaves the window as it was: maximised within the
    // screen's free area, its status bar shown whole at its bottom.
    void statusBarAfterProgramParameters()
    {
        // The window starts maximised, without any setting for its size.
        QVERIFY(m->isMaximized());
        QVERIFY(QTest::qWaitForWindowExposed(m));
        const QRect obszar = m->screen()->availableGeometry();
        // Gives the status bar's rectangle in global coordinates, or an empty rectangle when the
        // bar is hidden, so a hidden bar also fails the containment check below.
        const auto pasek = [this] {
            StatusPanels* s = m->StatusMenu();
            return s->isVisible() ? QRect(s->mapToGlobal(QPoint(0, 0)), s->size()) : QRect();
        };
        const QRect oknoPrzed = m->geometry();
        const QRect pasekPrzed = pasek();
        QVERIFY2(obszar.contains(pasekPrzed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(pasekPrzed.x())
                                                             .arg(pasekPrzed.y())
                                                             .arg(pasekPrzed.width())
                                                             .arg(pasekPrzed.height())));
        // Run twice, so an effect that only shows after the dialog has been confirmed a second
        // time is also caught.
        for (int i = 0; i < 2; ++i) {
            dlgParPakiet d(m);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            d.findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
            QVERIFY(!d.isVisible());
            // Gives time for any deferred layout after the dialog closes, before geometry is
            // compared.
            QTest::qWait(200);
            QVERIFY(m->isMaximized());
            QCOMPARE(m->geometry(), oknoPrzed);
            QCOMPARE(pasek(), pasekPrzed);
        }
        // Neither pass may have reported an error.
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
    }

    // A database opened read-only says so in the caption; opened for writing, the caption is the title.
    void captionTellsReadOnly()
    {
        const QString baza = fx->nowaBaza(QStringLiteral("Firma.mdb"));
        // The third argument opens the database read-only.
        QVERIFY(BaseConnect(baza, QString(), true));
        QCOMPARE(m->windowTitle(), QStringLiteral("Deruroraz - tylko do odczytu"));
        QVERIFY(BaseConnect(baza, QString()));
        QCOMPARE(m->windowTitle(), QStringLiteral("Deruroraz"));
        // Disconnecting after a read-only open must also bring back the plain title.
        QVERIFY(BaseConnect(baza, QString(), true));
        BaseDisconnect();
        QCOMPARE(m->windowTitle(), QStringLiteral("Deruroraz"));
    }

    void layoutOfTheWindow()
    {
        QCOMPARE(m->windowTitle(), QStringLiteral("Deruroraz"));
        QCOMPARE(m->property("Tag").toString(), QStringLiteral("mdi"));
        QVERIFY(m->isVisible());
        QVERIFY(m->isMaximized()); // "Rozmiar MDI" empty
        QVERIFY(m->MdiArea());

        QStringList menus;
        for (QAction* a : m->menuBar()->actions())
            menus << a->menu()->objectName() + QLatin1Char(' ') + a->text();
        QCOMPARE(menus, QStringList({"mnuBaza &Baza", "mnuEdycja &Edycja", "mnuKartoteka &Kartoteka",
                                     "mnuSlownik &Słownik", "mnuParametry &Narzędzia", "mnuRaport &Raport",
                                     "mnuOkno &Okno", "mnuPomoc &Pomoc"}));

        // Band bar: toolbar, database selector box, register selector box, progress bar.
        BandBar* bar = m->coolMenu();
        QCOMPARE(bar->objectName(), QStringLiteral("coolMenu"));
        // Bands are numbered from 1: toolbar, database box, register box, progress bar.
        QCOMPARE(bar->count(), 4);
        QCOMPARE(bar->Bands(1)->Child(), m->toolMenu());
        QCOMPARE(bar->Bands(2)->Child()->objectName(), QStringLiteral("pboxBaza"));
        QCOMPARE(bar->Bands(3)->Child()->objectName(), QStringLiteral("pboxDzial"));
        // The progress bar is a child of band 4's widget, not the band's widget itself.
        QCOMPARE(m->Probar()->parentWidget(), bar->Bands(4)->Child());
        QCOMPARE(bar->Bands(2)->Child()->findChild<QLabel*>(QStringLiteral("labBaza"))->text(),
                 QStringLiteral("Baza"));
        QCOMPARE(bar->Bands(3)->Child()->findChild<QLabel*>(QStringLiteral("labRejestr"))->text(),
                 QStringLiteral("Rejestr"));
        QCOMPARE(m->cmbBaza()->objectName(), QStringLiteral("cmbBaza"));
        QCOMPARE(m->cmbBaza()->parentWidget(), bar->Bands(2)->Child());
        QCOMPARE(m->cmbKviRejestr()->parentWidget(), bar->Bands(3)->Child());
        // The register selector is filled from this query and bound to the SWRKV dictionary.
        QCOMPARE(m->cmbKviRejestr()->Sql(), QStringLiteral("SELECT indrkv, nazwa FROM swrkv ORDER BY nazwa"));
        QCOMPARE(m->cmbKviRejestr()->Slownik(), QStringLiteral("SWRKV"));
        QCOMPARE(m->Probar()->objectName(), QStringLiteral("Probar"));

        QStringList tips;
        for (QAction* a : m->ToolButtons())
            tips << (a->isSeparator() ? QStringLiteral("-") : a->toolTip());
        QCOMPARE(tips, QStringList({"Panel operacyjny", "Kartoteka przedmiotów", "-", "Drukuj...", "-",
                                    "Pracownicy", "-", "Sumuj", "Filtr..."}));
        // ToolButtons(tip) looks buttons up by tooltip; the Sumuj button must be a two-state
        // button.
        QVERIFY(m->ToolButtons(QStringLiteral("Sumuj")).at(0)->isCheckable());

        StatusPanels* s = m->StatusMenu();
        QCOMPARE(s->objectName(), QStringLiteral("StatusMenu"));
        // Panels are numbered from 1; there are seven of them.
        QCOMPARE(s->count(), 7);
        // Panel 3 must contain the current year and a ", ".
        QVERIFY(s->text(3).contains(QString::number(QDate::currentDate().year())));
        QVERIFY(s->text(3).contains(QStringLiteral(", ")));
        QCOMPARE(s->text(4), QStringLiteral("FILTR"));
        // The FILTR panel starts disabled.
        QVERIFY(!s->isPanelEnabled(4));
        QCOMPARE(s->text(5), QStringLiteral("CAPS"));
        QCOMPARE(s->text(6), QStringLiteral("NUM"));
        QCOMPARE(s->text(7), QStringLiteral("INS"));
        // Panel 2 has a fixed width of 1005.
        QCOMPARE(s->panelWidth(2), 1005);
        QVERIFY(s->panelWidth(4) >= 600); // at least its design width, wide enough for "FILTR"
    }

    void menuEntries_data()
    {
        // Each row pairs the objectName of a menu with the lines wpisy must produce for it.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries");
        // The database menu; its "Ustaw" entry is a submenu whose own entries are checked in the
        // next row.
        QTest::newRow("Baza") << "mnuBaza"
                              << QStringList{"mnuBazaOtworz|&Otwórz...||",
                                             "mnuNarzOdtworz|&Otwórz kopię...||",
                                             "-",
                                             "mnuNarzArchiw|&Utwórz kopię...||",
                                             "mnuNarzZapisz|Zapisz &jako...||",
                                             "-",
                                             "mnuNarzDefrag|&Defragmentuj...||",
                                             "mnuNarzNapraw|&Napraw...||",
                                             "-",
                                             "mnuNarzImport|&Importuj...||",
                                             "mnuNarzKreator|&Strukton bazy...||",
                                             "-",
                                             "mnuBazaLista|Podręczna &lista baz||",
                                             "-",
                                             "mnuBazaDrukuj|&Drukuj...|Ctrl+P|",
                                             "mnuBazaUstaw|&Ustaw||>",
                                             "-",
                                             "mnuBazaZab|&Właściwości||",
                                             "mnuBazaNazwa|Dane &firmy||",
                                             "-",
                                             "mnuBazaUzyt|&Użytkownicy||",
                                             "mnuNarzZmienUzyt|Zmień &użytkownika|Ctrl+U|",
                                             "-",
                                             "mnuZakoncz|&Zakończ||"};
        QTest::newRow("Ustaw") << "mnuBazaUstaw"
                               << QStringList{"mnuBazaUstawDruk|&Drukarkę...||",
                                              "mnuBazaUstawMarg|&Marginesy...||",
                                              "mnuBazaUstawStyl|&Styl raportu...||"};
        // The search, filter and row entries start disabled, and the address-copy entry starts
        // hidden.
        QTest::newRow("Edycja") << "mnuEdycja"
                                << QStringList{"mnuEdycjaWytnij|Wyt&nij|Ctrl+X|",
                                               "mnuEdycjaKopiuj|&Kopiuj|Ctrl+C|",
                                               "mnuEdycjaWklej|Wkl&ej|Ctrl+V|",
                                               "-",
                                               "mnuKarZnajdz|&Znajdź|Ctrl+Z|d",
                                               "mnuKarFiltr|&Filtr|Ctrl+F|d",
                                               "-",
                                               "mnuEdycjaZaznaczWiersze|&Zaznacz wiersze|Ctrl+A|d",
                                               "mnuEdycjaKopiujWiersze|Kopiuj &wiersze|Ctrl+W|d",
                                               "mnuEdycjaKopiujAdres|Kopiuj dane adresowe||h"};
        // The Sumuj entry starts disabled and is a check entry, hence "dc".
        QTest::newRow("Kartoteka") << "mnuKartoteka"
                                   << QStringList{"mnuKarDeruroraz|Panel operacyjny|Ctrl+O|",
                                                  "mnuKarPrzedmioty|Przedmioty||", "-",
                                                  "mnuKarSumuj|&Sumuj|Ctrl+S|dc"};
        QTest::newRow("Słownik") << "mnuSlownik" << QStringList{"mnuSloPracownicy|&Pracownicy||",
                                                                "-",
                                                                "mnuSloGrupyPra|&Grupy pracowników||",
                                                                "mnuSloGrupyPrzed|Gr&upy przedmiotów||",
                                                                "mnuSloStanyPrzed|&Stany przedmiotów||",
                                                                "-",
                                                                "mnuSloDzialy|Działy firmy||",
                                                                "mnuSloJednostki|&Jednostki miary||"};
        // The two replica entries start hidden.
        QTest::newRow("Narzędzia") << "mnuParametry"
                                   << QStringList{"mnuParPakiet|&Parametry programu...||",
                                                  "mnuParRejestr|Parametry &rejestru...||",
                                                  "-",
                                                  "mnuNarzKreRejestr|&Kreator rejestrów...||",
                                                  "-",
                                                  "mnuNarzWersja|Aktualizuj program...||",
                                                  "mnuNarzRepUtworz|Utwórz replikę bazy||h",
                                                  "mnuNarzRepWczytaj|Wczytaj dane z repliki||h"};
        QTest::newRow("Raport") << "mnuRaport"
                                << QStringList{"mnuRapKartoteka|&Kartoteka wyposażenia||",
                                               "mnuRapPracownicy|&Pracownicy||", "-",
                                               "mnuRapSumZest|&Statystyka kartoteki||"};
        QTest::newRow("Okno") << "mnuOkno"
                              << QStringList{"mnuOknoKaskada|&Kaskada||", "mnuOknoPoziomo|&Podziel poziomo||",
                                             "mnuOknoPionowo|Podziel pio&nowo||",
                                             "mnuOknoUporzadkuj|&Uporządkuj ikony||"};
        QTest::newRow("Pomoc") << "mnuPomoc"
                               << QStringList{"mnuPomocSpis|&Spis treści||",
                                              "mnuPomocIndeks|&Indeks||",
                                              "-",
                                              "mnuPomocPodrecznik|&Podręcznik użytkownika (pdf)||",
                                              "-",
                                              "mnuPomocInternet|S&trona internetowa programu||",
                                              "mnuPomocPytanie|Mam pytanie... (E-Mail)||",
                                              "-",
                                              "mnuPomocOprog|&O programie||"};
        // Pop-up menus are checked here too; each of their separators has a name, so each is
        // written as "-" plus that name.
        QTest::newRow("RSlownik") << "mnuRSlownik"
                                  << QStringList{"mnuRSNowy|&Nowy||",
                                                 "mnuRSPopraw|&Popraw||",
                                                 "mnuRSUsun|&Usuń||",
                                                 "-mnuRSSep1",
                                                 "mnuRSDrukuj|&Drukuj...||",
                                                 "-mnuRSSep2",
                                                 "mnuRSZnajdz|&Znajdź...||",
                                                 "mnuRSFiltr|&Filtr...||",
                                                 "-mnuRSSep3",
                                                 "mnuRSSumuj|&Sumuj||c",
                                                 "-mnuRSSep4",
                                                 "mnuRSRozlicz|Rozlicz...||",
                                                 "-mnuRSSep5",
                                                 "mnuRSWszystkie|Wszystkie &rejestry||c",
                                                 "mnuRSZaznacz|Zaznacz &wiersze||",
                                                 "mnuRSKopiuj|&Kopiuj wiersze||",
                                                 "-mnuRSSep6",
                                                 "mnuRSZapisz|Zapamiętaj wygląd okna||"};
        QTest::newRow("RPracownik") << "mnuRPracownik"
                                    << QStringList{"mnuRPraNowy|Nowy||",
                                                   "mnuRPraWlas|Popraw||",
                                                   "mnuRPraUsun|Usuń||",
                                                   "-",
                                                   "mnuRPraDrukuj|Drukuj...||",
                                                   "-",
                                                   "mnuRPraWidok|Widok listy pracowników||>",
                                                   "mnuRPraPanel|Wyświetl panel||>",
                                                   "-",
                                                   "mnuRPraZapisz|Zapamiętaj wygląd okna||"};
        // All four view entries are check entries, and the first two start hidden.
        QTest::newRow("RPraWidok") << "mnuRPraWidok"
                                   << QStringList{"mnuRPraWidokDuze|Duże ikony||hc",
                                                  "mnuRPraWidokMale|Małe ikony||hc",
                                                  "mnuRPraWidokSzczeg|Szczegóły||c",
                                                  "mnuRPraWidokLista|Lista||c"};
        QTest::newRow("RPraPanel") << "mnuRPraPanel"
                                   << QStringList{"mnuRPraPanelMagazyn|Magazyn||c",
                                                  "mnuRPraPanelKosz|Kosz||c"};
        QTest::newRow("RSprzet") << "mnuRsprzet"
                                 << QStringList{"mnuRSprzNowy|Nowy||",
                                                "mnuRSprzWlas|Popraw||",
                                                "mnuRSprzUsun|Usuń||",
                                                "-",
                                                "mnuRSprzPodziel|Podziel...||",
                                                "-",
                                                "mnuRSprzDrukuj|Drukuj...||",
                                                "-",
                                                "mnuRSprzKopiuj|Kopiuj||",
                                                "mnuRSprzWklej|Wklej||d",
                                                "-",
                                                "mnuRSprzPanel|Wyświetl panel||>",
                                                "-",
                                                "mnuRSprzZapisz|Zapamiętaj wygląd okna||"};
        QTest::newRow("RSprzPanel") << "mnuRSprzPanel"
                                    << QStringList{"mnuRSprzPanelMagazyn|Magazyn||c",
                                                   "mnuRSprzPanelKosz|Kosz||c"};
        QTest::newRow("Zrodlo") << "mnuZrodlo" << QStringList{"mnuZrodloNowy|Dodaj...||",
                                                              "mnuZrodloUsun|Usuń||",
                                                              "-",
                                                              "mnuZrodloWklej|Wklej ze schowka||h",
                                                              "-",
                                                              "mnuZrodloNazwa|Zmień nazwę||",
                                                              "mnuZrodloPlik|Zmień łącze||"};
    }
    void menuEntries()
    {
        // The menu name is looked up with Menu(), which also finds submenus and pop-up menus
        // outside the menu bar.
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        QMenu* mm = m->Menu(menu);
        QVERIFY(mm);
        QCOMPARE(wpisy(mm), entries);
    }

    void popupMenusAreNotInTheMenuBar()
    {
        for (const char* name : {"mnuRSlownik", "mnuRPracownik", "mnuRsprzet", "mnuZrodlo"})
            QVERIFY(!m->menuBar()->actions().contains(m->Menu(QLatin1String(name))->menuAction()));
        QCOMPARE(m->Menu(QStringLiteral("mnuZrodlo"))->title(), QStringLiteral("Źródło"));
    }

    void toolbarRoutesByToolTip_data()
    {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("command");
        QTest::newRow("panel") << "Panel operacyjny"
                               << "mnuKarDeruroraz";
        QTest::newRow("items") << "Kartoteka przedmiotów"
                               << "mnuKarPrzedmioty";
        QTest::newRow("print") << "Drukuj..."
                               << "mnuBazaDrukuj";
        QTest::newRow("employees") << "Pracownicy"
                                   << "mnuSloPracownicy";
        // Tooltips do not follow entry names: the Sumuj button runs mnuRSSumuj, not mnuKarSumuj.
        QTest::newRow("sums") << "Sumuj"
                              << "mnuRSSumuj";
        QTest::newRow("filter") << "Filtr..."
                                << "mnuKarFiltr";
    }
    void toolbarRoutesByToolTip()
    {
        QFETCH(QString, tip);
        QFETCH(QString, command);
        for (const char* n : {"mnuKarDeruroraz", "mnuKarPrzedmioty", "mnuBazaDrukuj", "mnuSloPracownicy",
                              "mnuRSSumuj", "mnuKarFiltr"})
            handler(n);
        // Filtering and sums are switched on first; the Filtr button starts disabled, as
        // filterCommandWaitsForItsMenuEntry shows.
        FilterEnable(true);
        SumEnable(true, false);
        // value(0) gives null when no button has this tooltip, and the next check catches that.
        QAction* b = m->ToolButtons(tip).value(0);
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        b->trigger();
        // Exactly the expected handler ran, and only once.
        QCOMPARE(run, QStringList{command});
        QVERIFY(fx->desktop.msgBoxes.isEmpty());
    }

    void filterCommandWaitsForItsMenuEntry()
    {
        handler("mnuKarFiltr");
        // At start the filter button is disabled along with its menu entry.
        QVERIFY(!m->ToolButtons(QStringLiteral("Filtr...")).at(0)->isEnabled());
        // A double-click on panel 4, FILTR, does nothing while the filter command is disabled.
        emit m->StatusMenu()->panelDoubleClicked(4);
        QVERIFY(run.isEmpty());
        FilterEnable(true);
        // With the filter enabled, the same double-click runs the filter handler.
        emit m->StatusMenu()->panelDoubleClicked(4);
        QCOMPARE(run, QStringList{"mnuKarFiltr"});
    }

    void statusPanelDoubleClicks()
    {
        handler("mnuNarzZmienUzyt");
        StatusPanels* s = m->StatusMenu();
        // A double-click on panel 2 runs the user-switch command.
        QTest::mouseDClick(s, Qt::LeftButton, {}, s->panelRect(2).center());
        QCOMPARE(run, QStringList{"mnuNarzZmienUzyt"});
        // Panels 3 and 1 have no command, so run must still hold one entry after both
        // double-clicks.
        QTest::mouseDClick(s, Qt::LeftButton, {}, s->panelRect(3).center());
        QTest::mouseDClick(s, Qt::LeftButton, {}, s->panelRect(1).center());
        QCOMPARE(run.size(), 1);
        QVERIFY(fx->desktop.msgBoxes.isEmpty());
    }

    // A command that fails is reported through the error reporter, whichever way it was started.
    void failingCommandIsReported_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("command");
        QTest::newRow("menu entry") << "menu"
                                    << "mnuKarDeruroraz";
        QTest::newRow("shortcut") << "shortcut"
                                  << "mnuKarDeruroraz";
        QTest::newRow("toolbar") << "toolbar"
                                 << "mnuKarDeruroraz";
        QTest::newRow("status bar") << "status"
                                    << "mnuNarzZmienUzyt";
        QTest::newRow("start window") << "start"
                                      << "mnuKarDeruroraz";
        QTest::newRow("pop-up menu") << "popup"
                                     << "mnuRSNowy";
    }
    void failingCommandIsReported()
    {
        QFETCH(QString, route);
        QFETCH(QString, command);
        // The handler throws the program's own error type with a message and a source; every route
        // must report that error the same way.
        mdiMenu::CommandHandlerSet(command, [](mdiMenu&) {
            throw DzError(91, QStringLiteral("Zmienna obiektowa nie ustawiona"), QStringLiteral("Deruroraz"));
        });
        if (route == QLatin1String("menu")) {
            m->Command(command)->trigger();
        } else if (route == QLatin1String("shortcut")) {
            m->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m));
            // Ctrl+O is the shortcut of mnuKarDeruroraz, so the window must be active for the key
            // to reach it.
            QTest::keyClick(m, Qt::Key_O, Qt::ControlModifier);
        } else if (route == QLatin1String("toolbar")) {
            m->ToolButtons(QStringLiteral("Panel operacyjny")).at(0)->trigger();
        } else if (route == QLatin1String("status")) {
            StatusPanels* s = m->StatusMenu();
            QTest::mouseDClick(s, Qt::LeftButton, {}, s->panelRect(2).center());
        } else if (route == QLatin1String("start")) {
            // Setting "Okno start" to "Panel" makes StartOkno run the panel command. The connected
            // flag is set only for the length of the call and is cleared again afterwards.
            RegSave(ProgramKey, QStringLiteral("Okno start"), QStringLiteral("Panel"));
            BazaPolaczona = true;
            m->StartOkno();
            BazaPolaczona = false;
        } else {
            QMenu* pop = m->Menu(QStringLiteral("mnuRSlownik"));
            pop->popup(m->mapToGlobal(QPoint(50, 50)));
            QVERIFY(QTest::qWaitForWindowExposed(pop));
            // The entry is chosen as the active action and confirmed with Return, as a user would
            // with the keyboard.
            pop->setActiveAction(m->Command(command));
            QTest::keyClick(pop, Qt::Key_Return);
        }
        // Unregistered here because mnuRSNowy, used by the pop-up row, is not in cleanup's list.
        mdiMenu::CommandHandlerSet(command, {});
        QCOMPARE(
            fx->errors,
            QStringList{QStringLiteral("Deruroraz:%1_Click: Zmienna obiektowa nie ustawiona").arg(command)});
        // The failure goes only to the error reporter; no message box is shown.
        QVERIFY(fx->desktop.msgBoxes.isEmpty());
    }

    void commandNotYetBuiltTellsTheUser()
    {
        // With no handler registered, running the command tells the user, in one message box that
        // quotes the entry's caption.
        mdiMenu::CommandHandlerSet(QStringLiteral("mnuSloPracownicy"), {});
        m->RunCommand(QStringLiteral("mnuSloPracownicy"));
        QCOMPARE(fx->desktop.msgBoxes.size(), 1);
        QVERIFY(fx->desktop.msgBoxes.at(0).text.contains(QStringLiteral("„Pracownicy”")));

        // A two-state button whose command is missing stays released.
        mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSSumuj"), {});
        QAction* sumuj = m->ToolButtons(QStringLiteral("Sumuj")).at(0);
        SumEnable(true, false);
        // Triggering the two-state button whose command has no handler adds a second message box
        // and leaves the button unchecked.
        sumuj->trigger();
        QVERIFY(!sumuj->isChecked());
        QCOMPARE(fx->desktop.msgBoxes.size(), 2);
    }

    void disabledMenuStopsItsCommandsAndShortcuts()
    {
        handler("mnuKarDeruroraz");
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        // With the database menu disabled, neither RunCommand nor the Ctrl+O shortcut reaches the
        // handler.
        MenuBazaEnable(false);
        m->RunCommand(QStringLiteral("mnuKarDeruroraz"));
        QTest::keyClick(m, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(run.isEmpty());
        MenuBazaEnable(true);
        // Once the menu is enabled again, the same shortcut runs the handler.
        QTest::keyClick(m, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(run, QStringList{"mnuKarDeruroraz"});
    }

    void insertKeySwitchesItsPanel()
    {
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        m->cmbBaza()->setFocus();
        // Insert toggles the INS panel, 7, even while the focus is in the database selector; two
        // presses switch it on and then off.
        QTest::keyClick(m->cmbBaza(), Qt::Key_Insert);
        QVERIFY(m->StatusMenu()->isPanelEnabled(7));
        QTest::keyClick(m->cmbBaza(), Qt::Key_Insert);
        QVERIFY(!m->StatusMenu()->isPanelEnabled(7));
    }

    void registerSelectorUnticksAllRegisters()
    {
        QStringList log;
        // The register services built on log record the names of the calls they receive.
        RejestryTestowe rejestry(&log);
        m->Command(QStringLiteral("mnuRSWszystkie"))->setChecked(true);
        // Emitted as if the user had picked a register: "Wszystkie rejestry" is unticked and
        // RejestrZmiana is called exactly once.
        emit m->cmbKviRejestr()->ValueChanged();
        QVERIFY(!m->Command(QStringLiteral("mnuRSWszystkie"))->isChecked());
        QCOMPARE(log, QStringList{"RejestrZmiana"});
    }

    // Failures of the register services reach the error reporter.
    void registerFailuresAreReported()
    {
        // These register services throw std::runtime_error from RejestrBiezacyIndrkv and
        // RejestrZmiana; every other method returns a fixed value or does nothing.
        class Zepsute : public IRegisterServices
        {
            // Marked [[noreturn]] so the non-void overrides that only call it need no return
            // statement.
            [[noreturn]] static void blad() { throw std::runtime_error("Brak tabeli swrkv"); }

        public:
            qint32 RejestrBiezacyIndrkv() const override { blad(); }
            qint16 OkresMiesiac() const override { return 5; }
            qint16 OkresRok() const override { return 2026; }
            void BazaOdczyt() override {}
            void RejestrLista() override {}
            void RejestrWczytaj() override {}
            void RejestrZmiana() override { blad(); }
            bool RejestrWymagany() override { return false; }
            void MenuUprawnienia() override {}
            void PrgSlownikRefresh(const QString&) override {}
            bool PrgReplikaZapisz(const QString&, bool&, const QString&, const QString&,
                                  const QString&) override
            {
                return false;
            }
        } zepsute;
        RegisterServicesSet(&zepsute);
        // RejestrZmiana throws here, and the failure is reported under cmbKviRejestr_Click.
        emit m->cmbKviRejestr()->ValueChanged();
        // Closing the window reports a second failure from the same services, under Form_Unload.
        m->close();
        // Unset before zepsute goes out of scope at the end of the function.
        RegisterServicesSet(nullptr);
        // Only reports that carry the window's prefix are kept, so other errors the fixture may
        // have collected do not affect the comparison.
        const QStringList okna = fx->errors.filter(QRegularExpression(QStringLiteral("^Deruroraz:")));
        QCOMPARE(okna, QStringList({"Deruroraz:cmbKviRejestr_Click: Brak tabeli swrkv",
                                    "Deruroraz:Form_Unload: Brak tabeli swrkv"}));
    }

    void entriesAreCheckedByTheirCommandsOnly()
    {
        handler("mnuKarSumuj");
        SumEnable(true, false);
        QAction* a = m->Command(QStringLiteral("mnuKarSumuj"));
        // The handler runs, but the entry stays unchecked: triggering does not tick it, and the
        // recording handler never ticks it.
        a->trigger();
        QCOMPARE(run, QStringList{"mnuKarSumuj"});
        QVERIFY(!a->isChecked());
    }

    void statusPanelOneWidensButNeverNarrows()
    {
        // The start-up leaves panel 1 as wide as the screen allows: a window wider than the screen widens it.
        m->showNormal();
        m->resize(2400, 500);
        QApplication::processEvents();
        StatusPanels* s = m->StatusMenu();
        int others = 0;
        for (int i = 2; i <= 7; ++i)
            others += s->panelWidth(i);
        // Panel 1 takes the window's width times 15, less the other panels, less 300. For the 2400
        // window that is 36000 minus the sum of panels 2 to 7, minus 300.
        QCOMPARE(s->panelWidth(1), 2400 * 15 - others - 300);
        m->resize(1000, 500);
        QApplication::processEvents();
        // Shrinking the window to 1000 leaves panel 1 at the width it had in the 2400 window.
        QCOMPARE(s->panelWidth(1), 2400 * 15 - others - 300);
        m->showMaximized();
        QApplication::processEvents();
        // After maximising, panel 1 shows a single space.
        QCOMPARE(s->text(1), QStringLiteral(" "));
    }

    // From 900 x 600 up, and maximised on a large screen, the status bar shows every panel whole, inside the
    // bar and with its text not elided, although the window was wide before (as after a maximised start):
    // the messages' panel gives way to the others. In a window too narrow for them all, what is shown
    // stays inside the bar and the texts are elided to it, never cut.
    void statusBarWholeAtEverySize_data()
    {
        QTest::addColumn<QSize>("rozmiar"); // empty: maximised
        QTest::addColumn<bool>("calosc");
        QTest::newRow("900x600") << QSize(900, 600) << true;
        QTest::newRow("1200x800") << QSize(1200, 800) << true;
        QTest::newRow("maksymalne") << QSize() << true;
        QTest::newRow("400x300") << QSize(400, 300) << false;
    }
    void statusBarWholeAtEverySize()
    {
        QFETCH(QSize, rozmiar);
        QFETCH(bool, calosc);
        const QRect ekran = m->screen()->availableGeometry();
        // The test relies on the large screen that initMain configures.
        QVERIFY2(ekran.width() >= 1920, "the screen is not the large one of EkranDuzy.json");
        // Long texts are put in the user and message panels, so a panel that does not fit shows
        // up.
        m->StatusUzytkownik(QStringLiteral("Programu Admin "));
        m->StatusPanelSetText(1, QStringLiteral("Odczyt listy baz danych..."));
        m->showNormal();
        // The window is first made almost as large as the screen, so the size under test is always
        // reached from a wide window.
        m->resize(ekran.width(), ekran.height() - 100);
        QApplication::processEvents();
        if (rozmiar.isEmpty())
            m->showMaximized();
        else
            m->resize(rozmiar);
        QApplication::processEvents();
        QCOMPARE(m->isMaximized(), rozmiar.isEmpty());
        StatusPanels* s = m->StatusMenu();
        QVERIFY(s->isVisible());
        for (int i = 1; i <= s->count(); ++i) {
            const QRect r = s->panelRect(i);
            const QString panel = QStringLiteral("panel %1: %2").arg(i).arg(s->shownText(i));
            // Each panel must lie inside the bar. Only when the window is too narrow for all
            // panels may a panel have an empty rectangle instead.
            QVERIFY2(s->rect().contains(r) || (!calosc && r.isEmpty()), qPrintable(panel));
            // The text shown must be narrower than its panel, that is elided to fit rather than
            // cut, unless it is empty.
            QVERIFY2(s->fontMetrics().horizontalAdvance(s->shownText(i)) < r.width() ||
                         s->shownText(i).isEmpty(),
                     qPrintable(panel));
            if (calosc)
                QCOMPARE(s->shownText(i), s->text(i));
        }
    }

    void windowMenuListsTheChildWindows()
    {
        auto* a = new QWidget;
        a->setWindowTitle(QStringLiteral("Przedmioty"));
        m->MdiAdd(a)->show();
        QMenu* okno = m->Menu(QStringLiteral("mnuOkno"));
        // Emitting aboutToShow rebuilds the window list without opening the menu.
        emit okno->aboutToShow();
        QStringList texts;
        for (QAction* x : okno->actions())
            texts << x->text();
        // Child windows are listed numbered from 1, with the number as accelerator.
        QVERIFY(texts.contains(QStringLiteral("&1 Przedmioty")));
    }

    // The Okno commands place the child windows: strips that fill the area, a cascade, icons in a row.
    void windowArrangement()
    {
        m->showNormal();
        m->resize(900, 700);
        QList<QMdiSubWindow*> okna;
        for (int i = 0; i < 3; ++i) {
            auto* w = new QWidget;
            w->setWindowTitle(QStringLiteral("Okno %1").arg(i + 1));
            okna << m->MdiAdd(w);
            // The windows start staggered and overlapping, so each arrangement has to move them.
            okna.last()->setGeometry(40 * i, 30 * i, 300, 200);
            okna.last()->show();
        }
        QApplication::processEvents();
        const QRect obszar = m->MdiArea()->viewport()->rect();

        // Strips: side by side (or one under another), no gaps or overlaps, the whole area covered.
        for (const bool pionowo : {false, true}) {
            // Pionowo lays the windows side by side, sorted by left edge; Poziomo stacks them,
            // sorted by top edge.
            m->RunCommand(QLatin1String(pionowo ? "mnuOknoPionowo" : "mnuOknoPoziomo"));
            QList<QRect> r;
            for (QMdiSubWindow* w : okna)
                r << w->geometry();
            std::sort(r.begin(), r.end(), [&](const QRect& x, const QRect& y) {
                return pionowo ? x.left() < y.left() : x.top() < y.top();
            });
            // brzeg is where the next strip must start: each strip begins where the last one ended
            // and spans the area's other dimension, and the last ends at the area's far edge.
            int brzeg = 0;
            for (const QRect& x : r) {
                QCOMPARE(pionowo ? x.left() : x.top(), brzeg);
                QCOMPARE(pionowo ? x.height() : x.width(), pionowo ? obszar.height() : obszar.width());
                brzeg += pionowo ? x.width() : x.height();
            }
            QCOMPARE(brzeg, pionowo ? obszar.width() : obszar.height());
        }

        // Cascade: every window one step right and down from the one before, all of one size, a usable
        // one although the windows have no size of their own.
        m->RunCommand(QStringLiteral("mnuOknoKaskada"));
        QList<QRect> r;
        for (QMdiSubWindow* w : okna) {
            r << w->geometry();
            QVERIFY(obszar.contains(w->geometry()));
            // Each cascaded window is at least two thirds of the area in both width and height,
            // although the windows have no size of their own.
            QVERIFY(w->width() >= obszar.width() * 2 / 3 && w->height() >= obszar.height() * 2 / 3);
        }
        std::sort(r.begin(), r.end(), [](const QRect& x, const QRect& y) { return x.top() < y.top(); });
        for (int i = 1; i < r.size(); ++i) {
            // Sorted by top edge, each window lies right of and below the one before it, with the
            // same size as the first.
            QVERIFY(r[i].left() > r[i - 1].left());
            QVERIFY(r[i].top() > r[i - 1].top());
            QCOMPARE(r[i].size(), r[0].size());
        }

        // Icons: the minimised windows side by side along the bottom edge from the left; the other
        // window stays where it is.
        okna[0]->showMinimized();
        okna[2]->showMinimized();
        okna[1]->setGeometry(100, 50, 300, 200);
        m->RunCommand(QStringLiteral("mnuOknoUporzadkuj"));
        // The first icon sits at the area's bottom-left corner; the second follows at an x equal
        // to the first one's width.
        QCOMPARE(okna[0]->geometry().bottomLeft(), QPoint(0, obszar.bottom()));
        QCOMPARE(okna[2]->geometry().bottomLeft(), QPoint(okna[0]->width(), obszar.bottom()));
        // The window that is not minimised keeps the geometry it was given.
        QCOMPARE(okna[1]->geometry(), QRect(100, 50, 300, 200));
        QVERIFY(fx->desktop.msgBoxes.isEmpty());
    }

    void childWindowThatRefusesKeepsTheProgramOpen()
    {
        // A child window that ignores every close request until zgoda is set.
        class Uparte : public QWidget
        {
        public:
            bool zgoda = false;
            void closeEvent(QCloseEvent* e) override { zgoda ? e->accept() : e->ignore(); }
        };
        const QString baza = fx->nowaBaza(QStringLiteral("Firma.mdb"));
        QVERIFY(BaseConnect(baza, QString()));
        auto* u = new Uparte;
        m->MdiAdd(u)->show();
        // While the child refuses, closing fails, the main window stays visible and the database
        // stays connected.
        QVERIFY(!m->close());
        QVERIFY(m->isVisible());
        QVERIFY(BazaPolaczona); // the program runs on with its register
        u->zgoda = true;
        // Once the child agrees, the exit command closes the window.
        m->RunCommand(QStringLiteral("mnuZakoncz"));
        QVERIFY(!m->isVisible());
        // Closed, the window ends the connection: no lock file left beside the register.
        QVERIFY(!BazaPolaczona);
        // Closing also disconnects the database, so no ".lck" file is left beside it.
        QVERIFY(!QFile::exists(baza + QStringLiteral(".lck")));
    }
};

// QTEST_MAIN calls the static initMain before the application object exists, which is why the
// offscreen screen setting is placed there.
QTEST_MAIN(TstMdiMenu)
#include "tst_mdiMenu.moc"
