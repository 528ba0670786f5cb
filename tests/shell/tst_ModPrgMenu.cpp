/*
 * Checks the routines that switch the shell's menu entries and toolbar buttons: PrintEnable,
 * SumEnable, FilterEnable, ListCommandsEnable, MenuBazaEnable and ReplicaCommandsEnable, each
 * called as a free function. init builds a new fixture and a new mdiMenu for every test and sets
 * the global user level, and cleanup resets the fixture and the globals BazaPolaczona and
 * UzytPoziom so no test sees another's state. The helpers read an entry by its name, or a toolbar
 * button by its tip text, and look at its enabled and checked state. Some tests put a database
 * into the selector first, because several routines depend on it.
 */
#include "ModPrgBazy.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysUzytkownik.h"
#include "ShellFixture.h"
#include "VorCombo.h"
#include "mdiMenu.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <functional>

// The six enabling routines as tables of states.
class TstModPrgMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    // The window whose commands and toolbar are checked; each init replaces it.
    mdiMenu* m = nullptr;

    // The enabled state of an entry as it shows when the entry is visible (a hidden one reads disabled).
    bool on(const char* name) const
    {
        // A hidden action reports itself disabled whatever its own flag is, so a hidden entry
        // cannot be read directly.
        QAction* a = m->Command(QLatin1String(name));
        if (a->isVisible())
            return a->isEnabled();
        // Shows the entry only long enough to read its flag, then hides it again so that
        // visibility checks made later still see it hidden.
        a->setVisible(true);
        const bool r = a->isEnabled();
        a->setVisible(false);
        return r;
    }
    bool checked(const char* name) const { return m->Command(QLatin1String(name))->isChecked(); }
    // ToolButtons returns every button with this tip; value(0) gives a null pointer when no button
    // matches.
    QAction* button(const char* tip) const { return m->ToolButtons(QString::fromUtf8(tip)).value(0); }

    // Adds a known database to the selector and selects it.
    void dodaj(const QString& tekst, const BazaInfo& info)
    {
        // Events are switched off while the entry is added and selected, then back on, so that
        // filling the selector triggers none of its handlers.
        m->cmbBaza()->SetNoEvents(true);
        m->cmbBaza()->AddEntry(info.Sciezka, tekst);
        // The database is recorded in the global BazaLista as well as in the selector, matched by
        // the same path.
        BazaLista.append(info);
        m->cmbBaza()->SetValue(info.Sciezka);
        m->cmbBaza()->SetNoEvents(false);
    }

    // The selector stands on one database with the read-only flag.
    void wybierzBaze(bool tylkoOdczyt)
    {
        // Name and path stay fixed; only the read-only flag varies between callers.
        BazaInfo info;
        info.Nazwa = QStringLiteral("Firma.mdb");
        info.Sciezka = fx->path(QStringLiteral("Firma.mdb"));
        info.TylkoOdczyt = tylkoOdczyt;
        dodaj(QStringLiteral("Firma"), info);
    }

private slots:
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        m = new mdiMenu;
        // Tests start at level E+W unless a data row sets another.
        UzytPoziom = QStringLiteral("E+W");
    }
    void cleanup()
    {
        fx.reset();
        // Clears the connection flag and the level so the next test starts from scratch.
        BazaPolaczona = false;
        UzytPoziom.clear();
    }

    // These entries start out disabled before any enabling routine has run.
    void designState()
    {
        for (const char* name : {"mnuKarZnajdz", "mnuKarFiltr", "mnuEdycjaZaznaczWiersze",
                                 "mnuEdycjaKopiujWiersze", "mnuKarSumuj"})
            QVERIFY2(!on(name), name);
    }

    // Each row gives the user level, the database state and the flag passed to PrintEnable. For
    // example, "P+W always" expects printing to stay on even though the flag is false, and "E+W
    // read-only" expects it off even though the flag is true.
    void printEnable_data()
    {
        QTest::addColumn<QString>("poziom");
        QTest::addColumn<int>("baza"); // 0 none selected, 1 writable, 2 read-only
        QTest::addColumn<bool>("flaga");
        QTest::addColumn<bool>("wynik");
        QTest::newRow("E+W on") << "E+W" << 1 << true << true;
        QTest::newRow("E+W off") << "E+W" << 1 << false << false;
        QTest::newRow("EDW on") << "EDW" << 1 << true << true;
        QTest::newRow("P never") << "P" << 1 << true << false;
        QTest::newRow("P+W always") << "P+W" << 1 << false << true;
        QTest::newRow("P+W read-only") << "P+W" << 2 << false << true;
        QTest::newRow("E+W read-only") << "E+W" << 2 << true << false;
        QTest::newRow("no database") << "E+W" << 0 << true << false;
    }
    void printEnable()
    {
        QFETCH(QString, poziom);
        QFETCH(int, baza);
        QFETCH(bool, flaga);
        QFETCH(bool, wynik);
        // With baza 0 nothing is selected, so the selector stays empty.
        if (baza)
            wybierzBaze(baza == 2);
        UzytPoziom = poziom;
        // The routine is called first with the opposite flag, so the checked state is set by the
        // second call and not left over from the start.
        PrintEnable(!flaga);
        PrintEnable(flaga);
        // Both menu entries and the toolbar button must agree on the same result.
        QCOMPARE(on("mnuBazaDrukuj"), wynik);
        QCOMPARE(on("mnuRSDrukuj"), wynik);
        QCOMPARE(button("Drukuj...")->isEnabled(), wynik);
    }

    // Each row gives the enabled flag, whether the window shows sums, the button's checked state
    // beforehand, the checked state expected on both menu entries, and the button's checked state
    // afterwards.
    void sumEnable_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("sums");
        QTest::addColumn<bool>("buttonBefore");
        QTest::addColumn<bool>("checkWanted");
        QTest::addColumn<bool>("buttonAfter");
        QTest::newRow("off, sums shown") << false << true << true << false << false;
        QTest::newRow("on, sums shown") << true << true << false << true << false;
        QTest::newRow("on, pressed stays") << true << false << true << false << true;
    }
    void sumEnable()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, sums);
        QFETCH(bool, buttonBefore);
        QFETCH(bool, checkWanted);
        QFETCH(bool, buttonAfter);
        // The button is pressed or released before the call, so the row shows whether SumEnable
        // keeps or clears that state.
        button("Sumuj")->setChecked(buttonBefore);
        SumEnable(enabled, sums);
        for (const char* name : {"mnuKarSumuj", "mnuRSSumuj"}) {
            QCOMPARE(on(name), enabled);
            QCOMPARE(checked(name), checkWanted);
        }
        QCOMPARE(button("Sumuj")->isEnabled(), enabled);
        QCOMPARE(button("Sumuj")->isChecked(), buttonAfter);
    }

    void filterEnable()
    {
        // Goes true and then false, so each check follows a real change of state.
        for (bool state : {true, false}) {
            FilterEnable(state);
            QCOMPARE(on("mnuKarFiltr"), state);
            QCOMPARE(on("mnuRSFiltr"), state);
            QCOMPARE(button("Filtr...")->isEnabled(), state);
        }
    }

    // A writable database is selected first, because printing also depends on the database.
    void listCommandsEnable()
    {
        wybierzBaze(false);
        ListCommandsEnable(true, true);
        for (const char* name : {"mnuKarZnajdz", "mnuEdycjaZaznaczWiersze", "mnuEdycjaKopiujWiersze",
                                 "mnuEdycjaKopiujAdres", "mnuBazaDrukuj", "mnuKarSumuj", "mnuKarFiltr"})
            QVERIFY2(on(name), name);
        QVERIFY(checked("mnuKarSumuj"));
        // The copy-address entry is switched on but stays hidden.
        QVERIFY(!m->Command(QStringLiteral("mnuEdycjaKopiujAdres"))->isVisible());

        // With false, every list entry goes off, including the pop-up filter, and the sums entry
        // loses its check mark.
        ListCommandsEnable(false, true);
        for (const char* name :
             {"mnuKarZnajdz", "mnuEdycjaZaznaczWiersze", "mnuEdycjaKopiujWiersze", "mnuEdycjaKopiujAdres",
              "mnuBazaDrukuj", "mnuKarSumuj", "mnuKarFiltr", "mnuRSFiltr"})
            QVERIFY2(!on(name), name);
        QVERIFY(!checked("mnuKarSumuj"));
        // The pop-up twins of find, select and copy are not switched here.
        QVERIFY(on("mnuRSZnajdz"));
        QVERIFY(on("mnuRSZaznacz"));
    }

    // Without a database, every entry that needs one goes off, along with each non-separator
    // toolbar button and both selectors.
    void menuBazaEnable()
    {
        MenuBazaEnable(false);
        for (const char* name :
             {"mnuBazaNazwa", "mnuBazaUstaw", "mnuBazaUstawStyl", "mnuBazaDrukuj", "mnuBazaUzyt",
              "mnuBazaZab", "mnuNarzArchiw", "mnuNarzDefrag", "mnuNarzNapraw", "mnuNarzOdtworz",
              "mnuNarzZapisz", "mnuNarzZmienUzyt", "mnuNarzKreRejestr", "mnuKartoteka", "mnuSlownik",
              "mnuParametry", "mnuRaport", "mnuParRejestr"})
            QVERIFY2(!on(name), name);
        for (QAction* b : m->ToolButtons())
            QVERIFY(b->isSeparator() || !b->isEnabled());
        QVERIFY(!m->cmbBaza()->isEnabled());
        QVERIFY(!m->cmbKviRejestr()->isEnabled());
        // Opening or making a database and leaving stay possible.
        for (const char* name : {"mnuBaza", "mnuBazaOtworz", "mnuNarzImport", "mnuNarzKreator",
                                 "mnuBazaLista", "mnuZakoncz", "mnuEdycja", "mnuOkno", "mnuPomoc"})
            QVERIFY2(on(name), name);

        // With a database, only part of the set comes back on; the list-dependent entries wait for
        // ListCommandsEnable.
        MenuBazaEnable(true);
        for (const char* name : {"mnuBazaNazwa", "mnuKartoteka", "mnuSlownik", "mnuParametry", "mnuRaport"})
            QVERIFY2(on(name), name);
        for (const char* tip : {"Panel operacyjny", "Kartoteka przedmiotów", "Drukuj...", "Pracownicy"})
            QVERIFY2(button(tip)->isEnabled(), tip);
        // Sums and filter wait for a list window, as their menu entries do.
        QVERIFY(!button("Sumuj")->isEnabled());
        QVERIFY(!button("Filtr...")->isEnabled());
        QVERIFY(m->cmbBaza()->isEnabled());
    }

    // Whatever switches a command, its toolbar button shows what its menu entry offers: enabled only
    // while the entry and the menus it stands in are enabled.
    void toolbarButtonsAgreeWithTheirEntries()
    {
        wybierzBaze(false);
        const std::pair<const char*, const char*> pary[] = {
            {"Panel operacyjny", "mnuKarDeruroraz"},
            {"Kartoteka przedmiotów", "mnuKarPrzedmioty"},
            {"Drukuj...", "mnuBazaDrukuj"},
            {"Pracownicy", "mnuSloPracownicy"},
            {"Sumuj", "mnuKarSumuj"},
            {"Filtr...", "mnuKarFiltr"},
        };
        // Returns an empty string when every button agrees with its entry, otherwise "step: tip"
        // for the first one that does not. An entry counts as reachable only if it is enabled and
        // every menu it sits in is enabled too.
        const auto zgodne = [&](const char* krok) {
            for (const auto& [tip, wpis] : pary) {
                QAction* a = m->Command(QLatin1String(wpis));
                bool osiagalny = a->isEnabled();
                for (QObject* o : a->associatedObjects())
                    if (auto* menu = qobject_cast<QMenu*>(o))
                        osiagalny = osiagalny && menu->menuAction()->isEnabled();
                // The button on the toolbar as well as its action (the toolbar itself is enabled).
                QWidget* przycisk =
                    m->findChild<QToolBar*>(QStringLiteral("toolMenu"))->widgetForAction(button(tip));
                // While the main window is disabled, every child widget reports itself disabled,
                // so in that case the action's own state is compared instead of the widget's.
                const bool wlaczony = m->isEnabled() ? przycisk->isEnabled() : button(tip)->isEnabled();
                if (button(tip)->isEnabled() != osiagalny || wlaczony != osiagalny)
                    return QStringLiteral("%1: %2").arg(QLatin1String(krok), QString::fromUtf8(tip));
            }
            return QString();
        };
        // The steps run in this order and each one starts from the state the previous step left,
        // so changing the order changes what is being tested.
        const std::pair<const char*, std::function<void()>> kroki[] = {
            {"no database", [] { MenuBazaEnable(false); }},
            {"database opened", [] { MenuBazaEnable(true); }},
            {"list active", [] { ListCommandsEnable(true, false); }},
            {"no print right",
             [] {
                 UzytPoziom = QStringLiteral("P");
                 PrintEnable(true);
             }},
            {"database lost", [] { MenuBazaEnable(false); }},
            {"database back", [] { MenuBazaEnable(true); }},
            {"no dictionaries", [this] { m->CommandEnable(QStringLiteral("mnuSlownik"), false); }},
            {"window without sums", [this] { m->SumujButtonSet(false, false); }},
            {"list inactive", [] { ListCommandsEnable(false, false); }},
            {"list active again", [] { ListCommandsEnable(true, false); }},
            // The print window disables the main window while it is open.
            {"main window disabled", [this] { m->setEnabled(false); }},
            {"main window enabled", [this] { m->setEnabled(true); }},
            {"list inactive at last", [] { ListCommandsEnable(false, false); }},
        };
        for (const auto& [krok, f] : kroki) {
            f();
            const QString blad = zgodne(krok);
            // The failure message names both the step and the button that disagreed.
            QVERIFY2(blad.isEmpty(), qPrintable(blad));
        }
    }

    // Both entries are on only when the database is connected, its Replika value is "1" and the
    // selector text is "Firma"; each of the other rows changes one of these and expects them off.
    void replicaCommandsEnable_data()
    {
        QTest::addColumn<bool>("polaczona");
        QTest::addColumn<QString>("replika");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<bool>("wynik");
        QTest::newRow("replica database") << true << "1"
                                          << "Firma" << true;
        QTest::newRow("not connected") << false << "1"
                                       << "Firma" << false;
        QTest::newRow("no replica flag") << true << "0"
                                         << "Firma" << false;
        QTest::newRow("the replica itself") << true << "1"
                                            << "Replika Firma" << false;
    }
    void replicaCommandsEnable()
    {
        QFETCH(bool, polaczona);
        QFETCH(QString, replika);
        QFETCH(QString, tekst);
        QFETCH(bool, wynik);
        BazaInfo info;
        info.Sciezka = fx->path(QStringLiteral("Firma.mdb"));
        dodaj(tekst, info);
        // The key is built from the selector text, which is the same text dodaj gave the entry.
        RegSave(RegBaseKeyPath(tekst), QStringLiteral("Replika"), replika);
        BazaPolaczona = polaczona;
        ReplicaCommandsEnable();
        QCOMPARE(on("mnuNarzRepUtworz"), wynik);
        QCOMPARE(on("mnuNarzRepWczytaj"), wynik);
        // The entries stay hidden, which is why their state is read through on().
        QVERIFY(!m->Command(QStringLiteral("mnuNarzRepUtworz"))->isVisible());
    }

    // After the fixture closes the main window, each routine runs without adding anything to
    // fx->errors.
    void withoutMainWindowNothingHappens()
    {
        ShellFixture::zamknijOkno();
        ListCommandsEnable(true, true);
        PrintEnable(true);
        MenuBazaEnable(false);
        ReplicaCommandsEnable();
        QVERIFY(fx->errors.isEmpty());
    }
};

QTEST_MAIN(TstModPrgMenu)
#include "tst_ModPrgMenu.moc"
