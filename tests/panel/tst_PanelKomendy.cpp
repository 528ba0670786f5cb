#include "../database/FakeMainWindowUser.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "PanelKomendy.h"
#include "PanelPracownicy.h"
#include "RejestrBiezacy.h"
#include "ShellFixture.h"
#include "WindowRegistry.h"
#include "karKVPAN.h"
#include "mdiMenu.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest>

// Kartoteka > Panel operacyjny opens the panel maximised inside the main window, once; while it is active
// the list commands stay off. The employee list's pop-up menu follows the list's view and the user's rights.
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
    UzytPoziom = QStringLiteral("E+W");
    PanelKomendyInstaluj();
    auto* m = new mdiMenu;
    m->show();
    MenuBazaEnable(true);

    m->RunCommand(QStringLiteral("mnuKarDeruroraz"));
    QWidget* okno = nullptr;
    QVERIFY(FormFind(QStringLiteral("karKVPAN"), okno));
    QCOMPARE(okno->windowTitle(), QStringLiteral("Panel operacyjny"));
    QTRY_COMPARE(m->MdiActiveForm(), okno);
    QVERIFY(WindowRegistry::Frame(okno)->isMaximized());
    QVERIFY(!m->Command(QStringLiteral("mnuKarZnajdz"))->isEnabled());
    auto* panel = static_cast<karKVPAN*>(okno);
    qint32 indpra = 0;
    QString tekst;
    QVERIFY(panel->PracownikWybrany(indpra, tekst));
    QCOMPARE(tekst, QStringLiteral("Nowak Jan"));

    m->RunCommand(QStringLiteral("mnuKarDeruroraz"));
    QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("karKVPAN")).size(), 1);

    // The pop-up menu, read while it is open: checked view, entries a view-only user may not use, which
    // are enabled again once he may.
    const auto popup = [&] {
        QStringList stan;
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const char* n : {"mnuRPraWidokSzczeg", "mnuRPraWidokLista", "mnuRPraPanelKosz"})
                    if (m->Command(QLatin1String(n))->isChecked())
                        stan << QLatin1String(n);
                for (const char* n : {"mnuRPraNowy", "mnuRPraWlas", "mnuRPraUsun"})
                    if (m->Command(QLatin1String(n))->isEnabled())
                        stan << QLatin1String(n);
                menu->close();
            }
        });
        emit panel->lstPracownik()->PrawyKlik();
        return stan;
    };
    // The rights as for a database selected for writing.
    FakeMainWindowUser uzytkownik;
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swrkv (Nazwa, Rodzaj) VALUES ('Sprzęt', 'S')"));
    RejestrBiezacy.Indrkv = 1;
    UzytPoziom = QStringLiteral("P");
    QCOMPARE(popup(), (QStringList{"mnuRPraWidokSzczeg", "mnuRPraPanelKosz"}));
    UzytPoziom = QStringLiteral("E+W");
    panel->UstawPraWidok(2);
    panel->UstawPanel(false, true);
    QCOMPARE(popup(), (QStringList{"mnuRPraWidokLista", "mnuRPraNowy", "mnuRPraWlas", "mnuRPraUsun"}));

    RejestrBiezacy = {};
    QVERIFY(WindowRegistry::Unload(okno));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u',')));
    ShellFixture::zamknijOkno();
}

QTEST_MAIN(TestPanelKomendy)
#include "tst_PanelKomendy.moc"
