/*
 * Tests the main MDI window's own commands by running them through mdiMenu::RunCommand against a
 * fixture that creates the Alfa database and connects to it before each test. Test implementations
 * of the print, maintenance, list-window and panel interfaces either register themselves as the
 * global service or are opened as MDI children. They record every call they receive in a log, and
 * each test compares that log with the expected sequence. The fixture's desktop takes queued
 * answers for questions and records message boxes, started programs and opened URLs, which the
 * tests read back. The help tests read the help sources and the generated manual, and use
 * polecenieMenu and tekstStrony to check that every menu path a page names exists on the menu bar.
 */
#include "DataControl.h"
#include "DataGrid.h"
#include "IBazaKonserwacja.h"
#include "IDesktop.h"
#include "IKarSaveParam.h"
#include "IListWindow.h"
#include "IPanelWindow.h"
#include "IReportServices.h"
#include "ModPrgMain.h"
#include "ModSysBaza.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "ShellFixture.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "mdiMenu.h"
#include "mdiMenuKomendy.h"

#include <QTemporaryDir>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// Registry path of the program's settings; init writes the user and the database name under it
// before Main runs, so Main starts with Alfa connected.
const QString Program = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz");

// Records the print window's calls as "dok|rap|title|arg1|arg2".
class DrukTestowy : public IReportServices
{
public:
    // One entry per ReportPrint call, oldest first; printRouting takes entries from the front, so
    // the order of the prints matters.
    QStringList log;
    // Registers itself as the report services while it lives, so print commands run during a test
    // reach ReportPrint below.
    DrukTestowy() { ReportServicesSet(this); }
    ~DrukTestowy() override { ReportServicesSet(nullptr); }
    // Joins the document, report and caption with the parameters. A double parameter gets a "d"
    // prefix so the log tells a double 12 from an integer 12; the panel's employee key logs as
    // "d12", while a list row's key logs without the prefix.
    void ReportPrint(QWidget*, const QString& dok, const QString& rap, const QString& caption,
                     const QVariantList& par, bool) override
    {
        QStringList l{dok, rap, caption};
        for (const QVariant& v : par)
            l << (v.typeId() == QMetaType::Double ? QStringLiteral("d") : QString()) + v.toString();
        log << l.join(u'|');
    }
};

// Records the maintenance calls; the file can be taken away during the run so that reopening fails.
class KonserwacjaTestowa : public IBazaKonserwacja
{
public:
    QStringList log;
    bool usunPlik = false;
    // Keeps the maintenance service registered before it and restores it on destruction, so the
    // global returns to its earlier state when a test ends.
    KonserwacjaTestowa() { m_prev = BazaKonserwacjaSet(this); }
    ~KonserwacjaTestowa() override { BazaKonserwacjaSet(m_prev); }
    void BaseDefrag(const QString& sciezka, const QString&, bool wymus) override { zapisz("Defrag", sciezka, wymus); }
    void BaseArchiw(const QString& sciezka, const QString&, bool wymus) override { zapisz("Archiw", sciezka, wymus); }

private:
    // Writes, for example, "Defrag Alfa.mdb wymus rozlaczona": the operation, the bare file name,
    // whether the run was forced, and whether the database was connected at the moment of the
    // call. The last part shows that the command disconnected before calling in.
    void zapisz(const char* co, const QString& sciezka, bool wymus)
    {
        log << QStringLiteral("%1 %2 %3 %4")
                   .arg(QLatin1String(co), QFileInfo(sciezka).fileName(), wymus ? "wymus" : "-",
                        BazaPolaczona ? "polaczona" : "rozlaczona");
        // Renaming the file to .bak makes the reopening that follows the maintenance fail; this is
        // the case the "reopening fails" row tests.
        if (usunPlik)
            QFile::rename(sciezka, sciezka + QStringLiteral(".bak"));
    }
    IBazaKonserwacja* m_prev = nullptr;
};

// A list window with a grid over a query.
class ListaTestowa : public QWidget, public IListWindow
{
public:
    // Builds a grid with five columns over the given SQL and loads the rows at once through
    // Refresh, so a test can select a row as soon as the window is opened.
    ListaTestowa(const QString& title, const QString& sql)
    {
        setObjectName(QStringLiteral("karTest"));
        setWindowTitle(title);
        m_grid = new DataGrid(this);
        m_data.setDatabase(BazaDatabase);
        m_data.setRecordSource(sql);
        m_grid->setDataSource(&m_data);
        // These names match the column aliases of every query in printRouting; the expected print
        // lines carry the first column and, for Pracownicy, the last one.
        for (const char* c : {"indpra", "b", "c", "d", "NazwiskoImie"})
            m_grid->addColumn(QLatin1String(c), QLatin1String(c), 1000);
        (new QVBoxLayout(this))->addWidget(m_grid);
        m_data.Refresh();
    }
    QString RegSection() const override { return QString(); }
    QString FiltrOpis() const override { return QString(); }
    DataGrid* grid() const override { return m_grid; }
    // The interface method is const but returns a non-const pointer, so the constness of the
    // member is cast away.
    DataControl* DataSource() const override { return const_cast<DataControl*>(&m_data); }

private:
    DataGrid* m_grid;
    DataControl m_data;
};

// The operational panel with its four controls and one more.
class PanelTestowy : public QWidget, public IPanelWindow, public IKarSaveParam
{
public:
    QStringList log;
    bool wybrany = true;
    PanelTestowy()
    {
        setObjectName(QStringLiteral("karKVPAN"));
        setWindowTitle(QStringLiteral("Panel operacyjny"));
        auto* l = new QVBoxLayout(this);
        // The panel print routing depends on which child has focus, so the children carry the
        // names the rows of printRouting focus; txtInny is the name for which no print is
        // expected.
        for (const char* n : {"lstPracownik", "treeSprzet", "treeMagazyn", "treeKosz", "txtInny"}) {
            // Names that start with "tree" get a QTreeWidget and the rest get a QLineEdit, so
            // every child is a widget that can take focus.
            QWidget* w = QByteArray(n).startsWith("tree") ? static_cast<QWidget*>(new QTreeWidget)
                                                          : static_cast<QWidget*>(new QLineEdit);
            w->setObjectName(QLatin1String(n));
            l->addWidget(w);
        }
    }
    // Each forwarded command logs its own name (and arguments, where it has any), so
    // panelPopupForwarding can compare the exact order and values of the calls.
    void PracownikNowy() override { log << "PracownikNowy"; }
    void lstPracownik_DblClick() override { log << "lstPracownik_DblClick"; }
    void PracownikUsun() override { log << "PracownikUsun"; }
    void UstawPraWidok(int w) override { log << QStringLiteral("UstawPraWidok %1").arg(w); }
    void UstawPanel(bool m, bool k) override { log << QStringLiteral("UstawPanel %1 %2").arg(m).arg(k); }
    void SprzetNowy() override { log << "SprzetNowy"; }
    void SprzetPopraw() override { log << "SprzetPopraw"; }
    void SprzetUsun() override { log << "SprzetUsun"; }
    void SprzetPodziel() override { log << "SprzetPodziel"; }
    void SprzetKopiuj() override { log << "SprzetKopiuj"; }
    void SprzetWklej() override { log << "SprzetWklej"; }
    void SprzetSelect() override { log << "SprzetSelect"; }
    void KarSaveParam(const QString& opcja) override { log << "KarSaveParam " + opcja; }
    // Reports employee 12, "Nowak Jan", in every case; wybrany alone decides whether a selection
    // exists, and false makes the employee print do nothing.
    bool PracownikWybrany(qint32& indpra, QString& tekst) const override
    {
        indpra = 12;
        tekst = QStringLiteral("Nowak Jan");
        return wybrany;
    }
};

// A menu entry's text as the help writes it: without its "&" and trailing dots.
QString tekstMenu(QString t)
{
    // Both menu texts and help texts go through this function, so "&Styl raportu..." and "Styl
    // raportu" compare equal; the accelerator is dropped wherever it stands.
    t.remove(u'&');
    // Removes any number of trailing ASCII dots and single "…" characters, so both ways of writing
    // an ellipsis match.
    while (t.endsWith(u'.') || t.endsWith(u'…'))
        t.chop(1);
    return t.trimmed();
}

// The command the menu bar reaches by these steps, the first a menu of the bar and each next one an entry
// of the menu before it; nullptr with the reason when a step is missing or the path ends at a submenu.
QAction* polecenieMenu(QMenuBar* pasek, const QStringList& kroki, QString& blad)
{
    // The search starts at the bar's top-level menus; after each step the candidates are only the
    // entries of the submenu just found.
    QList<QAction*> pozycje = pasek->actions();
    QAction* znaleziona = nullptr;
    for (const QString& krok : kroki) {
        znaleziona = nullptr;
        // Hidden entries and separators are skipped, so a hidden command cannot satisfy a path; if
        // two visible entries share a text, the later one is kept.
        for (QAction* a : std::as_const(pozycje))
            if (a->isVisible() && !a->isSeparator() && tekstMenu(a->text()) == tekstMenu(krok))
                znaleziona = a;
        if (!znaleziona) {
            blad = QStringLiteral("brak „") + krok + u'"';
            return nullptr;
        }
        // An entry without a submenu leaves no candidates, so any further step fails with "brak"
        // and the step's text.
        pozycje = znaleziona->menu() ? znaleziona->menu()->actions() : QList<QAction*>{};
    }
    // A path must end at a command; a path such as "Baza › Ustaw" that stops at a menu is reported
    // as a submenu.
    if (znaleziona && znaleziona->menu()) {
        blad = QStringLiteral("to podmenu");
        return nullptr;
    }
    return znaleziona;
}

// A help page's text: bold names between \x01 and \x02, other tags taken away, entities read.
QString tekstStrony(QString html)
{
    // Bold tags become \x01 and \x02 before all other tags are stripped, so bold names stay
    // marked. For example, "<b>Baza</b> &gt; <b>Ustaw</b>" becomes "\x01Baza\x02 > \x01Ustaw\x02".
    html.replace(QStringLiteral("<b>"), QStringLiteral("\x01"))
        .replace(QStringLiteral("</b>"), QStringLiteral("\x02"));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // &amp; is replaced last, so "&amp;gt;" becomes the literal "&gt;" rather than ">".
    return html.replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

} // namespace

// The main window's own commands: the maintenance sequence, print routing, edit commands, the pop-up
// menus' forwarding, the tools and the help set.
class TstMdiMenuKomendy : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    // Path of the Alfa database file the fixture created; maintenanceSequence checks that
    // reconnection reopened this same file.
    QString a;

    mdiMenu* m() const { return mdiMenu::Instance(); }
    // Whether the named command of the main window is enabled at this moment.
    bool on(const char* name) const { return m()->Command(QLatin1String(name))->isEnabled(); }

    // Registers the window, adds it as an MDI child and makes its subwindow active. MdiAdd wraps
    // w, so w's parent widget is the subwindow to activate. processEvents lets the activation take
    // effect before the next command looks for the active child.
    template <class W> W* otworzMdi(W* w)
    {
        WindowRegistry::Load(w);
        m()->MdiAdd(w)->show();
        m()->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
        return w;
    }

private slots:
    // Tests open and close top-level windows; without this the application could quit when the
    // last one closes.
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    // Each test gets a fresh fixture holding one database, Alfa, registered under that name.
    // Storing user AD and database Alfa before Main runs makes the main window start connected,
    // which the two checks confirm.
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        a = fx->nowaBaza(QStringLiteral("Alfa.mdb"));
        fx->znanaBaza(QStringLiteral("Alfa"), a);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Baza"), QStringLiteral("Alfa"));
        QVERIFY(Main());
        QVERIFY(BazaPolaczona);
        m()->activateWindow();
    }
    // Destroying the fixture ends this test's state before the next init builds a new one.
    void cleanup() { fx.reset(); }

    // Rows: with only the main window open, the forced defrag runs disconnected; with another
    // window open, the answer No runs nothing; Yes closes that window and runs; a window that
    // refuses to close stops the run; a removed file makes reopening fail after the run.
    void maintenanceSequence_data()
    {
        QTest::addColumn<bool>("innyOtwarty");
        // The answer to the question asked when another window is open; it is queued only in rows
        // where that window exists.
        QTest::addColumn<int>("odpowiedz"); // MsgAnswer
        QTest::addColumn<bool>("odmowa");   // the other window refuses to close
        QTest::addColumn<bool>("usunPlik"); // reopening fails
        QTest::addColumn<QString>("oczekiwane");
        QTest::newRow("only the main window") << false << 0 << false << false << "Defrag Alfa.mdb wymus rozlaczona";
        QTest::newRow("another window, Nie") << true << int(MsgAnswer::No) << false << false << "";
        QTest::newRow("another window, Tak") << true << int(MsgAnswer::Yes) << false << false
                                             << "Defrag Alfa.mdb wymus rozlaczona";
        QTest::newRow("a window refuses") << true << int(MsgAnswer::Yes) << true << false << "";
        QTest::newRow("reopening fails") << false << 0 << false << true << "Defrag Alfa.mdb wymus rozlaczona";
    }
    void maintenanceSequence()
    {
        QFETCH(bool, innyOtwarty);
        QFETCH(int, odpowiedz);
        QFETCH(bool, odmowa);
        QFETCH(bool, usunPlik);
        QFETCH(QString, oczekiwane);
        // The maintenance service is registered only while k lives, that is, for this test body.
        KonserwacjaTestowa k;
        k.usunPlik = usunPlik;
        QWidget* inny = nullptr;
        if (innyOtwarty) {
            inny = new QWidget;
            inny->setObjectName(QStringLiteral("frmInny"));
            if (odmowa)
                inny->installEventFilter(this);
            WindowRegistry::Load(inny);
            fx->desktop.msgAnswers << MsgAnswer(odpowiedz);
        }
        m()->RunCommand(QStringLiteral("mnuNarzDefrag"));
        QCOMPARE(k.log.join(u','), oczekiwane);
        // One question when another window is open, plus one error box when reopening fails; the
        // error box is therefore always the last.
        QCOMPARE(fx->desktop.msgBoxes.size(), (innyOtwarty ? 1 : 0) + (usunPlik ? 1 : 0));
        if (innyOtwarty)
            QVERIFY(fx->desktop.msgBoxes[0].text.startsWith(QStringLiteral("Przed wykonaniem defragmentacji bazy")));
        if (usunPlik) {
            QCOMPARE(fx->desktop.msgBoxes.last().title, QStringLiteral("Błąd otwarcia bazy"));
            QVERIFY(!BazaPolaczona);
            // After a failed reopening the database commands are disabled, the same state as
            // having no database.
            QVERIFY(!on("mnuNarzZmienUzyt")); // database commands off, as with no database
        } else {
            QVERIFY(BazaPolaczona);
            QCOMPARE(BazaDatabase.Name(), a);
        }
        if (inny) {
            // The window is still loaded unless the answer was Yes and the window did not refuse
            // to close.
            QCOMPARE(WindowRegistry::IsLoaded(inny), odpowiedz != int(MsgAnswer::Yes) || odmowa);
            inny->removeEventFilter(this);
        }
        // Only the failed reopening reports (its own message).
        for (const QString& e : std::as_const(fx->errors))
            QVERIFY2(usunPlik && e.startsWith(QStringLiteral("BaseConnect")), qPrintable(e));
    }

    // Utwórz kopię without a copy folder says so first: no question, no window closed, nothing disconnected.
    void archiveCopyWithoutFolder()
    {
        KonserwacjaTestowa k;
        // Both the global copy folder and the database's own registry value are emptied, so the
        // command finds no copy folder to use.
        FolderArchiwum.clear();
        RegSave(RegBaseKeyPath(QStringLiteral("Alfa")), QStringLiteral("Kopia folder"), QString());
        auto* inny = new QWidget;
        inny->setObjectName(QStringLiteral("frmInny"));
        // A loaded window would normally trigger the closing question; its staying loaded, with no
        // question asked, shows that the folder check runs first.
        WindowRegistry::Load(inny);
        m()->RunCommand(QStringLiteral("mnuNarzArchiw"));
        QCOMPARE(fx->desktop.msgBoxes.size(), 1);
        QVERIFY(fx->desktop.msgBoxes[0].text.startsWith(QStringLiteral("Ustaw folder kopiowania.")));
        QVERIFY(k.log.isEmpty());
        QVERIFY(WindowRegistry::IsLoaded(inny));
        QVERIFY(BazaPolaczona);
        // This window was never made an MDI child, so it is unloaded and deleted by hand.
        WindowRegistry::Unload(inny);
        delete inny;
    }

    void printRouting()
    {
        DrukTestowy druk;
        // Takes the oldest logged print, or returns an empty string when there is none. A row
        // expecting no print (nullptr, which QString::fromUtf8 turns into an empty string)
        // therefore compares equal to "nothing printed".
        const auto nastepny = [&druk] { return druk.log.isEmpty() ? QString() : druk.log.takeFirst(); };
        // These commands are enabled explicitly, so each call below runs the command whatever
        // enabled state the current window would otherwise give it.
        for (const char* n : {"mnuBazaDrukuj", "mnuRSDrukuj", "mnuRSprzDrukuj", "mnuRaport"})
            m()->CommandEnable(QLatin1String(n), true);
        // Inserts one employee and reads back the generated key, because the expected print line
        // contains that key.
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie) VALUES ('Nowak', 'Jan')"));
        const QString klucz = BazaDatabase.OpenRecordset(QStringLiteral("SELECT indpra FROM swpra"))
                                  .Fields(0).Value().toString();

        // No MDI window is open, so the print command has nothing to route to and logs nothing.
        m()->RunCommand(QStringLiteral("mnuBazaDrukuj")); // no window: nothing
        QVERIFY(druk.log.isEmpty());

        auto* pracownicy = otworzMdi(new ListaTestowa(
            QStringLiteral("Pracownicy"),
            QStringLiteral("SELECT indpra, 1 AS b, 2 AS c, 3 AS d, Nazwisko & ', ' & Imie AS NazwiskoImie FROM swpra")));
        // Row 0 is selected, so the print takes its first column (the key) and its last column
        // ("Nowak, Jan").
        pracownicy->grid()->setRow(0);
        m()->RunCommand(QStringLiteral("mnuRSDrukuj"));
        QCOMPARE(nastepny(), QStringLiteral("KVKWP|SWPRA|Wydruk - Pracownicy|%1|Nowak, Jan").arg(klucz));
        WindowRegistry::Unload(pracownicy);

        auto* przedmioty = otworzMdi(new ListaTestowa(QStringLiteral("Przedmioty"),
                                                      QStringLiteral("SELECT 41 AS indpra, 1 AS b, 2 AS c, 3 AS d, 4 AS NazwiskoImie")));
        // For this list only the first column, 41, is passed on; the document field is empty and
        // the report is KVKAR.
        przedmioty->grid()->setRow(0);
        m()->RunCommand(QStringLiteral("mnuBazaDrukuj"));
        QCOMPARE(nastepny(), QStringLiteral("|KVKAR|Wydruk - Przedmioty użytkowników|41"));
        WindowRegistry::Unload(przedmioty);

        // An empty list still opens the print window, with no row's values: its list templates need none.
        const struct
        {
            const char* tytul;
            const char* wydruk;
        } puste[] = {{"Pracownicy", "KVKWP|SWPRA|Wydruk - Pracownicy||"},
                     {"Przedmioty", "|KVKAR|Wydruk - Przedmioty użytkowników|"}};
        // Each query matches no rows (indpra < 0), yet the print window still opens; the
        // Pracownicy line keeps both of its value separators, now empty.
        for (const auto& p : puste) {
            auto* pusta = otworzMdi(new ListaTestowa(
                QString::fromUtf8(p.tytul),
                QStringLiteral("SELECT indpra, 1 AS b, 2 AS c, 3 AS d, Nazwisko AS NazwiskoImie FROM swpra "
                               "WHERE indpra < 0")));
            m()->RunCommand(QStringLiteral("mnuBazaDrukuj"));
            QCOMPARE(nastepny(), QString::fromUtf8(p.wydruk));
            WindowRegistry::Unload(pusta);
        }

        // On the panel the focused child picks the document and report. Employee prints take key
        // 12 (as a double) and "Nowak Jan" from PracownikWybrany; the magazyn and koszt trees pass
        // fixed values; txtInny prints nothing.
        auto* panel = otworzMdi(new PanelTestowy);
        const struct
        {
            const char* focus;
            const char* expected;
        } rows[] = {
            {"lstPracownik", "KVKWP|LIPRA|Wydruk - Pracownik|d12|Nowak Jan"},
            {"treeSprzet", "DOKPP|KVKWP|Wydruk - Przedmioty użytkownika|d12|Nowak Jan"},
            {"treeMagazyn", "DOMAG|MAKVI|Wydruk - Magazyn|0|[Magazyn]"},
            {"treeKosz", "DOKOS|KOKVI|Wydruk - Koszt|-1|"},
            {"txtInny", nullptr},
        };
        for (const auto& r : rows) {
            // The flag is reset before each row, so every row shows that the panel print command
            // sets it, even for txtInny, where nothing is printed.
            m()->PanelWydruk = false;
            QWidget* w = panel->findChild<QWidget*>(QLatin1String(r.focus));
            w->setFocus();
            // Focus changes arrive through events, so QTRY waits until the focus widget is really
            // w before the command reads it.
            QTRY_COMPARE(QApplication::focusWidget(), w);
            m()->RunCommand(QStringLiteral("mnuRSprzDrukuj"));
            QVERIFY(m()->PanelWydruk);
            QCOMPARE(nastepny(), QString::fromUtf8(r.expected));
        }
        // With no employee selected, a print from the employee list logs nothing, even through
        // mnuBazaDrukuj.
        panel->wybrany = false; // no employee selected: nothing
        panel->findChild<QWidget*>(QStringLiteral("lstPracownik"))->setFocus();
        m()->RunCommand(QStringLiteral("mnuBazaDrukuj"));
        QVERIFY(druk.log.isEmpty());

        // The report commands need no window; each logs an empty document, its report and a
        // caption, with no parameters.
        for (const char* n : {"mnuRapKartoteka", "mnuRapPracownicy", "mnuRapSumZest"})
            m()->RunCommand(QLatin1String(n));
        QCOMPARE(druk.log, QStringList({"|RPKAR|Raport - Kartoteka wyposażenia", "|RPPRA|Raport - Pracownicy",
                                        "|RPSTA|Raport - Zestawienie sumaryczne"}));
    }

    void panelPopupForwarding()
    {
        auto* panel = otworzMdi(new PanelTestowy);
        // Employee and tree pop-up commands forwarded to the active panel in order: Wlas becomes a
        // double-click, the two views become UstawPraWidok 3 and 2, and the two panel choices
        // become UstawPanel(true, false) and UstawPanel(false, true).
        for (const char* n : {"mnuRPraNowy", "mnuRPraWlas", "mnuRPraUsun", "mnuRPraWidokSzczeg", "mnuRPraWidokLista",
                              "mnuRPraPanelMagazyn", "mnuRSprzPanelKosz", "mnuRSprzNowy", "mnuRSprzWlas", "mnuRSprzUsun",
                              "mnuRSprzPodziel", "mnuRSprzKopiuj"})
            m()->RunCommand(QLatin1String(n));
        QCOMPARE(panel->log, QStringList({"PracownikNowy", "lstPracownik_DblClick", "PracownikUsun", "UstawPraWidok 3",
                                          "UstawPraWidok 2", "UstawPanel 1 0", "UstawPanel 0 1", "SprzetNowy",
                                          "SprzetPopraw", "SprzetUsun", "SprzetPodziel", "SprzetKopiuj"}));

        // The layout is saved from the tree menu; the employee menu's entry of that caption does nothing.
        panel->log.clear();
        // The message count is taken first, so the checks below count only boxes raised after this
        // point.
        const qsizetype pytania = fx->desktop.msgBoxes.size();
        // A single Yes is queued. mnuRPraZapisz asks nothing and calls nothing, so the answer is
        // still there for the question of mnuRSprzZapisz.
        fx->desktop.msgAnswers << MsgAnswer::Yes;
        m()->RunCommand(QStringLiteral("mnuRPraZapisz"));
        QCOMPARE(fx->desktop.msgBoxes.size(), pytania);
        QVERIFY(panel->log.isEmpty());
        m()->RunCommand(QStringLiteral("mnuRSprzZapisz"));
        QCOMPARE(fx->desktop.msgBoxes.size(), pytania + 1);
        QVERIFY(fx->desktop.msgBoxes.last().text.startsWith(QStringLiteral("Ustawienia wyglądu okna")));
        QCOMPARE(panel->log, QStringList{"KarSaveParam 1"});
    }

    // Cut, copy and paste act on the selection of the focused line only.
    void editCommandsOnAPartlySelectedLine_data()
    {
        // Every row starts from "Ala ma kota" with "ma" selected and "PIES" in the clipboard: cut
        // removes "ma" and leaves two spaces, copy only replaces the clipboard, and paste puts
        // "PIES" in place of the selection.
        QTest::addColumn<QString>("komenda");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QString>("schowek");
        QTest::newRow("cut") << "mnuEdycjaWytnij" << "Ala  kota" << "ma";
        QTest::newRow("copy") << "mnuEdycjaKopiuj" << "Ala ma kota" << "ma";
        QTest::newRow("paste") << "mnuEdycjaWklej" << "Ala PIES kota" << "PIES";
    }
    void editCommandsOnAPartlySelectedLine()
    {
        QFETCH(QString, komenda);
        QFETCH(QString, tekst);
        QFETCH(QString, schowek);
        // The clipboard starts with text, so paste has something to insert, and cut and copy must
        // replace it.
        QApplication::clipboard()->setText(QStringLiteral("PIES"));
        auto* okno = new QWidget;
        okno->setObjectName(QStringLiteral("frmEdycja"));
        auto* linia = new QLineEdit(QStringLiteral("Ala ma kota"), okno);
        // The window is shown and activated so that the line edit can actually take focus.
        okno->show();
        okno->activateWindow();
        linia->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), linia);
        // Selects two characters from offset 4, which is "ma".
        linia->setSelection(4, 2);
        // Recomputes the edit commands' enabled state from the focused widget, its selection and
        // the clipboard.
        EdycjaStan(*m());
        QVERIFY(on("mnuEdycjaKopiuj"));
        QVERIFY(on("mnuEdycjaWklej"));
        m()->RunCommand(komenda);
        QCOMPARE(linia->text(), tekst);
        QCOMPARE(QApplication::clipboard()->text(), schowek);
        linia->deselect();
        QApplication::clipboard()->clear();
        // With no selection and an empty clipboard, copy and paste both become disabled.
        EdycjaStan(*m());
        QVERIFY(!on("mnuEdycjaKopiuj"));
        QVERIFY(!on("mnuEdycjaWklej"));
        // Deleting the window also deletes the line edit, which is its child.
        delete okno;
    }

    void tools()
    {
        // The date rule of the update tool.
        const QDateTime granica(QDate(2005, 9, 25), QTime(0, 0));
        // A file time exactly at the boundary, or a minute before it, gives no arguments; one
        // second later gives the program name as the only argument.
        QCOMPARE(AktualizacjaArgumenty(granica, QStringLiteral("Deruroraz")), QStringList());
        QCOMPARE(AktualizacjaArgumenty(granica.addSecs(-60), QStringLiteral("Deruroraz")), QStringList());
        QCOMPARE(AktualizacjaArgumenty(granica.addSecs(1), QStringLiteral("Deruroraz")), QStringList{"Deruroraz"});

        // Missing update tool: the message names the suite folder, or says that it is not set; nothing starts.
        FolderPakiet.clear();
        // With no suite folder set, the message says that the folder is not set and where to set
        // it.
        m()->RunCommand(QStringLiteral("mnuNarzWersja"));
        QCOMPARE(fx->desktop.msgBoxes.size(), 1);
        QCOMPARE(fx->desktop.msgBoxes[0].text,
                 QStringLiteral("Nie można zlokalizować pliku: odnowik. Folder programów pakietu Dembrix nie jest "
                                "ustawiony: wskaż go w oknie Narzędzia > Parametry programu..., na karcie Foldery "
                                "(Folder programu)."));
        // With a folder set but no tool in it, the message names the file and ends with the
        // folder's path.
        QTemporaryDir pustyFolder;
        FolderPakiet = pustyFolder.path();
        m()->RunCommand(QStringLiteral("mnuNarzWersja"));
        QCOMPARE(fx->desktop.msgBoxes.size(), 2);
        QVERIFY(fx->desktop.msgBoxes[1].text.startsWith(QStringLiteral("Nie można zlokalizować pliku: odnowik,")));
        QVERIFY(fx->desktop.msgBoxes[1].text.endsWith(QStringLiteral("pakietu Dembrix: ") + pustyFolder.path()));
        // Neither failure starts a program.
        QVERIFY(fx->desktop.programs.isEmpty());

        // A tool in the suite folder is started with an argument list and not waited for.
        FolderPakiet = fx->dir();
        // An empty file is enough because the command only looks for the file; the start, with its
        // arguments, is read back from the fixture's desktop records.
        QFile plik(fx->path(QStringLiteral("odnowik")));
        QVERIFY(plik.open(QIODevice::WriteOnly));
        plik.close();
        m()->RunCommand(QStringLiteral("mnuNarzWersja"));
        QCOMPARE(fx->desktop.programs.size(), 1);
        // The program path is passed with the platform's native separators.
        QCOMPARE(fx->desktop.programs[0].program, QDir::toNativeSeparators(plik.fileName()));
        QCOMPARE(fx->desktop.programs[0].arguments, QStringList{"Deruroraz"});
        FolderPakiet.clear();
    }

    // The help check looks at the very file the command opens; a missing file opens nothing.
    void help()
    {
        const QString folder = fx->path(QStringLiteral("Pomoc"));
        QDir().mkpath(folder);
        FolderPomoc = folder;
        // HelpFileUstaw is called after every change of FolderPomoc, so the help file paths the
        // commands use match the new folder.
        HelpFileUstaw();
        m()->RunCommand(QStringLiteral("mnuPomocSpis"));
        // The folder is still empty, so nothing opens and the single message names the full path
        // of the missing contents file.
        QCOMPARE(fx->desktop.urls.size(), 0);
        QCOMPARE(fx->desktop.msgBoxes.size(), 1);
        QVERIFY(fx->desktop.msgBoxes[0].text.contains(QDir::toNativeSeparators(folder + "/Deruroraz.html")));

        // Each QFile goes out of scope at the end of its iteration, which closes it and leaves an
        // empty file behind.
        for (const char* f : {"Deruroraz.html", "indeks.html"}) {
            QFile p(folder + QLatin1Char('/') + QLatin1String(f));
            QVERIFY(p.open(QIODevice::WriteOnly));
        }
        m()->RunCommand(QStringLiteral("mnuPomocSpis"));
        m()->RunCommand(QStringLiteral("mnuPomocIndeks"));
        QCOMPARE(fx->desktop.urls, (QList<QUrl>{QUrl::fromLocalFile(folder + "/Deruroraz.html"),
                                                QUrl::fromLocalFile(folder + "/indeks.html")}));

        // The file is there and no browser opens it, known at once or when the opener ends: no browser is
        // said, naming the file, and not that the file may be missing.
        const QString plik = QDir::toNativeSeparators(folder + "/Deruroraz.html");
        const QString bezPrzegladarki = QStringLiteral("Nie można otworzyć pliku: ") + plik +
                                        QStringLiteral(". Na tym komputerze nie ma przeglądarki internetowej "
                                                       "ustawionej jako domyślna.");
        fx->desktop.msgBoxes.clear();
        // The first run fails because no default program is known, the second because the opener
        // fails. The second message may arrive only when the opener ends, hence the QTRY wait for
        // two boxes.
        fx->desktop.defaultProgramResult = false;
        m()->RunCommand(QStringLiteral("mnuPomocSpis"));
        fx->desktop.defaultProgramResult = true;
        fx->desktop.openUrlResult = false;
        m()->RunCommand(QStringLiteral("mnuPomocSpis"));
        QTRY_COMPARE(fx->desktop.msgBoxes.size(), 2);
        for (const auto& komunikat : std::as_const(fx->desktop.msgBoxes)) {
            QVERIFY2(komunikat.text.startsWith(bezPrzegladarki), qPrintable(komunikat.text));
            QVERIFY(komunikat.text.contains(QStringLiteral("przeglądarka internetowa")));
            QVERIFY(!komunikat.text.contains(QStringLiteral("Sprawdź, czy plik")));
            QCOMPARE(komunikat.title, QStringLiteral("Brak programu do otwarcia pliku"));
        }
        // Restores the desktop's result and clears the help folder, so later tests see no help
        // files.
        fx->desktop.openUrlResult = true;
        FolderPomoc.clear();
        HelpFileUstaw();
    }

    // The manual the build makes from the help pages lies beside them and is what the command opens: a PDF
    // with fonts embedded, every page numbered, every help page's heading in it (Polish letters read back as
    // written) and each page of the help's contents starting a page of its own.
    void podrecznik()
    {
        // Points the help at the build's generated help folder, where the manual lies beside the
        // pages.
        FolderPomoc = QStringLiteral(DZ_FOLDER_POMOCY);
        HelpFileUstaw();
        m()->RunCommand(QStringLiteral("mnuPomocPodrecznik"));
        const QString pdf = FolderPomoc + QStringLiteral("/Deruroraz.pdf");
        // The first message's text is printed if any box appears, so a failure shows the reason.
        QVERIFY2(fx->desktop.msgBoxes.isEmpty(), qPrintable(fx->desktop.msgBoxes.value(0).text));
        QCOMPARE(fx->desktop.urls, QList<QUrl>{QUrl::fromLocalFile(pdf)});
        FolderPomoc.clear();
        HelpFileUstaw();

        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(5), QByteArray("%PDF-"));
        // Runs a tool and returns its output, or an empty string on a timeout of 60 seconds or a
        // nonzero exit; a missing tool therefore fails the checks that follow rather than hanging
        // the test.
        const auto uruchom = [](const QString& program, const QStringList& argumenty) {
            QProcess p;
            p.start(program, argumenty);
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return QString();
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        // The first two lines of the output are the header and its underline; every other line is
        // a font and must contain " yes ".
        const QStringList czcionki = uruchom(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(czcionki.size() > 2, qPrintable(czcionki.join(u'\n')));
        for (const QString& c : czcionki.mid(2)) // the heading and its underline first
            QVERIFY2(c.contains(QStringLiteral(" yes ")), qPrintable(c));
        const QRegularExpression stronRe(QStringLiteral("Pages:\\s+(\\d+)"));
        // Reads the page count from the "Pages:" line; if the line is missing, toInt gives 0 and
        // the check stron > 3 fails.
        const int stron = stronRe.match(uruchom(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
        QVERIFY(stron > 3);
        QStringList pierwszeWiersze;
        QString calosc;
        // Pages are extracted one at a time. NFKC normalization turns a ligature such as "ﬁ" into
        // "fi", so headings compare letter for letter.
        for (int i = 1; i <= stron; ++i) {
            // The font's ligatures ("ﬁ") read back as their letters.
            const QString tekst = uruchom(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-f"), QString::number(i), QStringLiteral("-l"),
                                           QString::number(i), pdf, QStringLiteral("-")})
                                      .normalized(QString::NormalizationForm_KC);
            QStringList wiersze;
            for (const QString& w : tekst.split(u'\n'))
                if (!w.trimmed().isEmpty())
                    wiersze << w;
            QVERIFY(wiersze.size() > 1);
            // Blank lines were dropped, so the page's last line must be its number, e.g. "7" on
            // page 7.
            QCOMPARE(wiersze.last().trimmed(), QString::number(i));
            // The first line of each page is collected; a help page starts a page of its own when
            // its heading is among these lines.
            pierwszeWiersze << wiersze.first().trimmed();
            calosc += tekst;
        }
        QVERIFY(pierwszeWiersze.contains(QStringLiteral("Spis treści")));
        // "." does not match a line break here, so a heading is found only when it is written on
        // one line.
        const QRegularExpression h1(QStringLiteral("<h1>(.*)</h1>"));
        const QDir zrodla(QStringLiteral(DZ_ZRODLA_POMOCY));
        const QString spis = QStringLiteral("Deruroraz.html");
        for (const QString& strona : zrodla.entryList({QStringLiteral("*.html")})) {
            QFile html(zrodla.filePath(strona));
            QVERIFY(html.open(QIODevice::ReadOnly));
            const QString naglowek = h1.match(QString::fromUtf8(html.readAll())).captured(1);
            QVERIFY2(!naglowek.isEmpty(), qPrintable(strona));
            QVERIFY2(calosc.contains(naglowek), qPrintable(naglowek));
            // Only the contents page itself is exempt from starting a page with its heading; "Spis
            // treści" was checked among the first lines above.
            if (strona != spis)
                QVERIFY2(pierwszeWiersze.contains(naglowek), qPrintable(naglowek));
        }
        QVERIFY(calosc.contains(QStringLiteral("Słowniki")));
    }

    // Every menu path the help pages name ("Baza › Ustaw › Styl raportu") is one the main window's menu
    // bar shows, each step as the menu writes it (without its "&" and trailing dots), and a shortcut given
    // in brackets after it is the command's own. Every "›" of a page belongs to such a path.
    void sciezkiMenuWPomocy()
    {
        // For "<b>Baza</b> › <b>Ustaw</b> › <b>Styl raportu</b> (F5)", group 1 is "Baza", group 2
        // holds the remaining bold steps with their arrows, and group 3 is "F5"; the bracket is
        // optional.
        const QRegularExpression sciezkaRe(
            QStringLiteral("<b>([^<]+)</b>((?:\\s*›\\s*<b>[^<]+</b>)+)(?:\\s*\\(([^)]+)\\))?"));
        const QRegularExpression krokRe(QStringLiteral("<b>([^<]+)</b>"));
        const QDir zrodla(QStringLiteral(DZ_ZRODLA_POMOCY));
        int sciezek = 0;
        for (const QString& strona : zrodla.entryList({QStringLiteral("*.html")})) {
            QFile html(zrodla.filePath(strona));
            QVERIFY(html.open(QIODevice::ReadOnly));
            const QString tresc = QString::fromUtf8(html.readAll());
            qsizetype znakow = 0;
            for (const QRegularExpressionMatch& s : sciezkaRe.globalMatch(tresc)) {
                QStringList kroki{s.captured(1)};
                for (const QRegularExpressionMatch& k : krokRe.globalMatch(s.captured(2)))
                    kroki << k.captured(1);
                // A path of n steps has n − 1 arrows; the sum is compared with the page's count of
                // "›", so any arrow outside a recognized path fails the page.
                znakow += kroki.size() - 1;
                const QString nazwa = strona + QStringLiteral(": ") + kroki.join(QStringLiteral(" › "));
                QString blad;
                QAction* znaleziona = polecenieMenu(m()->menuBar(), kroki, blad);
                QVERIFY2(znaleziona, qPrintable(nazwa + QStringLiteral(": ") + blad));
                if (!s.captured(3).isEmpty())
                    QCOMPARE(znaleziona->shortcut().toString(QKeySequence::PortableText), s.captured(3));
                ++sciezek;
            }
            QCOMPARE(tresc.count(u'›'), znakow);
        }
        // Requiring more than five paths across all pages keeps the test from passing when the
        // pattern matches nothing.
        QVERIFY(sciezek > 5);
    }

    // However a page writes a command ("Baza › Ustaw › Styl raportu", "Baza > Ustaw > Marginesy", "menu
    // Baza, polecenie Podręczna lista baz", "polecenie Sumuj z menu Kartoteka"), its path is one of the menu
    // bar and a shortcut named beside it is the command's own. A bold name that is an entry of the bar's
    // menus never stands without its menu: the help names a command where the user finds it ("okno X"
    // names a window).
    void poleceniaPomocyZeSwoimMenu()
    {
        QSet<QString> pozycje;
        // Collects the cleaned text of every visible entry at any depth of every menu on the bar;
        // a bold name found in this set is a menu entry.
        const std::function<void(QMenu*)> zbierz = [&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator()) {
                    pozycje.insert(tekstMenu(a->text()));
                    if (a->menu())
                        zbierz(a->menu());
                }
        };
        for (QAction* a : m()->menuBar()->actions())
            if (a->menu())
                zbierz(a->menu());
        QVERIFY(pozycje.contains(QStringLiteral("Styl raportu")));

        // Works on tekstStrony output, where a bold name is \x01…\x02; group 1 is the name.
        const QString b = QStringLiteral("\\x01([^\\x02]+)\\x02");
        const QRegularExpression boldRe(b);
        // Steps joined by "›" or ">", a shortcut in brackets or after a comma.
        const QRegularExpression strzalkiRe(
            QStringLiteral("(?:%1\\s*[›>]\\s*)+%1(?:\\s*\\(((?:Ctrl|Alt|Shift)\\+[^)\\s]+|F\\d+)\\)|,\\s*((?:"
                           "Ctrl|Alt|Shift)\\+[^\\s),.;]+))?")
                .arg(QStringLiteral("\\x01[^\\x02]+\\x02")));
        // "menu X, polecenie Y" (the comma is optional) gives the path X › Y.
        const QRegularExpression menuPolecenieRe(
            QStringLiteral("\\bmenu\\s+%1\\s*,?\\s*polecenie\\s+%1").arg(b),
            QRegularExpression::CaseInsensitiveOption);
        // "polecenie Y z menu X" gives the same path, so the two captures are passed in swapped
        // order.
        const QRegularExpression polecenieMenuRe(
            QStringLiteral("\\bpolecenie\\s+%1\\s+(?:z\\s+|w\\s+)?menu\\s+%1").arg(b),
            QRegularExpression::CaseInsensitiveOption);
        // Matches when the text just before a bold name ends with "okno"; such a name is a window,
        // not a command.
        const QRegularExpression oknoRe(QStringLiteral("\\bokno\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);

        const QDir zrodla(QStringLiteral(DZ_ZRODLA_POMOCY));
        int sciezek = 0;
        for (const QString& strona : zrodla.entryList({QStringLiteral("*.html")})) {
            QFile html(zrodla.filePath(strona));
            QVERIFY(html.open(QIODevice::ReadOnly));
            const QString tekst = tekstStrony(QString::fromUtf8(html.readAll()));
            // Offsets in the page where bold names that belong to a checked path start.
            QSet<qsizetype> wSciezce; // where the bold names of the paths start
            qsizetype strzalek = 0;
            // Returns an error text, or an empty string on success. On success it marks each bold
            // name of the match as part of a path; its page offset is the match start plus its
            // offset inside the match.
            const auto sprawdz = [&](const QStringList& kroki, const QRegularExpressionMatch& s,
                                     const QString& skrot) -> QString {
                const QString nazwa = strona + QStringLiteral(": ") + kroki.join(QStringLiteral(" › "));
                QString blad;
                QAction* polecenie = polecenieMenu(m()->menuBar(), kroki, blad);
                if (!polecenie)
                    return nazwa + QStringLiteral(": ") + blad;
                if (!skrot.isEmpty() && polecenie->shortcut().toString(QKeySequence::PortableText) != skrot)
                    return nazwa + QStringLiteral(": skrót ") + polecenie->shortcut().toString();
                for (const QRegularExpressionMatch& k : boldRe.globalMatch(s.captured(0)))
                    wSciezce.insert(s.capturedStart(0) + k.capturedStart(0));
                ++sciezek;
                return QString();
            };
            for (const QRegularExpressionMatch& s : strzalkiRe.globalMatch(tekst)) {
                QStringList kroki;
                for (const QRegularExpressionMatch& k : boldRe.globalMatch(s.captured(0)))
                    kroki << k.captured(1);
                // Counts the arrows of this path, whether written as "›" or ">".
                strzalek += kroki.size() - 1;
                const QString blad = sprawdz(kroki, s, s.captured(1) + s.captured(2));
                QVERIFY2(blad.isEmpty(), qPrintable(blad));
            }
            for (const QRegularExpressionMatch& s : menuPolecenieRe.globalMatch(tekst)) {
                const QString blad = sprawdz({s.captured(1), s.captured(2)}, s, QString());
                QVERIFY2(blad.isEmpty(), qPrintable(blad));
            }
            for (const QRegularExpressionMatch& s : polecenieMenuRe.globalMatch(tekst)) {
                const QString blad = sprawdz({s.captured(2), s.captured(1)}, s, QString());
                QVERIFY2(blad.isEmpty(), qPrintable(blad));
            }
            // Every "›" and ">" in the page text, including those made from &gt;, must belong to
            // an arrow path.
            QVERIFY2(tekst.count(u'›') + tekst.count(u'>') == strzalek,
                     qPrintable(strona + QStringLiteral(": strzałka poza ścieżką menu")));
            // A bold name fails when it is a menu entry, is not part of any checked path, and is
            // not preceded by "okno".
            for (const QRegularExpressionMatch& k : boldRe.globalMatch(tekst)) {
                const QString nazwa = tekstMenu(k.captured(1));
                if (wSciezce.contains(k.capturedStart(0)) || !pozycje.contains(nazwa) ||
                    oknoRe.match(tekst.left(k.capturedStart(0))).hasMatch())
                    continue;
                QFAIL(qPrintable(strona + QStringLiteral(": „") + nazwa +
                                 QStringLiteral("” bez swojego menu")));
            }
        }
        QVERIFY(sciezek > 5);
    }

    // Administrator commands refuse another user whatever route they come by.
    void administratorCommandsCheckTheRight()
    {
        // A user without the administrator right: even with the command enabled and run directly,
        // it shows one message and calls no maintenance.
        KonserwacjaTestowa k;
        UzytAdmin = false;
        m()->CommandEnable(QStringLiteral("mnuNarzDefrag"), true);
        m()->RunCommand(QStringLiteral("mnuNarzDefrag"));
        QVERIFY(k.log.isEmpty());
        QCOMPARE(fx->desktop.msgBoxes.size(), 1);
        // Restores the global right so the following tests run as administrator.
        UzytAdmin = true;
    }

protected:
    // Installed on the other window in maintenanceSequence; ignoring and consuming Close keeps
    // that window open, as a window that refuses to close would.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close) {
            e->ignore();
            return true;
        }
        return false;
    }
};

// QTEST_MAIN creates the application and runs the test slots; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstMdiMenuKomendy)
#include "tst_mdiMenuKomendy.moc"
