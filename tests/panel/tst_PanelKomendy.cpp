/*
 * Runs the Kartoteka > Panel operacyjny command twice on a main window with one employee in the
 * database. After the first run it checks the panel's title, that it is the maximised active
 * child, that it shows the employee, and that the list command is off. After the second run it
 * checks that there is still one panel.
 */
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "PanelKomendy.h"
#include "ShellFixture.h"
#include "WindowRegistry.h"
#include "karKVPAN.h"
#include "mdiMenu.h"

#include <QMdiSubWindow>
#include <QtTest>

// Kartoteka > Panel operacyjny opens the panel maximised inside the main window, once; while it is active
// the list commands stay off.
class TestPanelKomendy : public QObject
{
    Q_OBJECT
private slots:
    void otwarcie();
};

void TestPanelKomendy::otwarcie()
{
    ShellFixture fx;
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    QVERIFY(BaseConnect(fx.nowaBaza(QStringLiteral("panel.mdb")), QString()));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie) VALUES ('Nowak', 'Jan')"));
    // Gives the user the level that the test needs before the panel's commands are installed and
    // the menu is built.
    UzytPoziom = QStringLiteral("E+W");
    PanelKomendyInstaluj();
    auto* m = new mdiMenu;
    m->show();
    MenuBazaEnable(true);

    m->RunCommand(QStringLiteral("mnuKarDeruroraz"));
    QWidget* okno = nullptr;
    QVERIFY(FormFind(QStringLiteral("karKVPAN"), okno));
    QCOMPARE(okno->windowTitle(), QStringLiteral("Panel operacyjny"));
    // The active child changes through the event loop, so the check polls rather than reading it
    // once.
    QTRY_COMPARE(m->MdiActiveForm(), okno);
    QVERIFY(WindowRegistry::Frame(okno)->isMaximized());
    QVERIFY(!m->Command(QStringLiteral("mnuKarZnajdz"))->isEnabled());
    auto* panel = static_cast<karKVPAN*>(okno);
    qint32 indpra = 0;
    QString tekst;
    QVERIFY(panel->PracownikWybrany(indpra, tekst));
    QCOMPARE(tekst, QStringLiteral("Nowak Jan"));

    // A second run must bring back the open panel rather than register a second one of the same
    // kind.
    m->RunCommand(QStringLiteral("mnuKarDeruroraz"));
    QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("karKVPAN")).size(), 1);

    QVERIFY(WindowRegistry::Unload(okno));
    // The fixture collects reported errors; the join puts them in the failure message.
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u',')));
    ShellFixture::zamknijOkno();
}

QTEST_MAIN(TestPanelKomendy)
#include "tst_PanelKomendy.moc"
