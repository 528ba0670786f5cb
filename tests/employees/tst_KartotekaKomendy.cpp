#include "DataGrid.h"
#include "KartotekaKomendy.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "PracownicyKomendy.h"
#include "PrzedmiotyKomendy.h"
#include "ShellFixture.h"
#include "WindowRegistry.h"
#include "karSWPRA.h"
#include "mdiMenu.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

// The main window's "Pracownicy" opens the employee list; a list window inside the main window switches the
// main window's list commands and shows the list pop-up menu without the sums and register entries.
class TestKartotekaKomendy : public QObject
{
    Q_OBJECT
private slots:
    void aktywacjaIPopup();
    void sumyIEsc();
};

void TestKartotekaKomendy::aktywacjaIPopup()
{
    ShellFixture fx;
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    QVERIFY(BaseConnect(fx.nowaBaza(QStringLiteral("lista.mdb")), QString()));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie) VALUES ('Nowak', 'Jan')"));
    UzytPoziom = QStringLiteral("E+W");
    PracownicyKomendyInstaluj();
    auto* m = new mdiMenu;
    m->show();
    MenuBazaEnable(true);
    const auto wlaczone = [m](const char* n) { return m->Command(QLatin1String(n))->isEnabled(); };
    ListCommandsEnable(false, false);
    QVERIFY(!wlaczone("mnuKarZnajdz"));

    m->RunCommand(QStringLiteral("mnuSloPracownicy"));
    QWidget* okno = nullptr;
    QVERIFY(FormFind(QStringLiteral("karSWPRA"), okno));
    QTRY_VERIFY(wlaczone("mnuKarZnajdz"));
    QVERIFY(wlaczone("mnuEdycjaKopiujWiersze"));
    QVERIFY(wlaczone("mnuRSFiltr"));
    QVERIFY(!wlaczone("mnuKarSumuj"));

    // The pop-up menu: no Sumuj, no Rozlicz, no Wszystkie rejestry; Kopiuj wiersze off without a selection.
    QStringList widoczne;
    bool kopiuj = true;
    QTimer::singleShot(50, [&] {
        if (auto* p = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : p->actions()) {
                if (a->isVisible() && !a->isSeparator())
                    widoczne << a->objectName();
                if (a->objectName() == QLatin1String("mnuRSKopiuj"))
                    kopiuj = a->isEnabled();
            }
            p->close();
        }
    });
    auto* grid = static_cast<karSWPRA*>(okno)->grid();
    emit grid->MouseDown(2, 0, 10, 10);
    QCOMPARE(widoczne, (QStringList{"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun", "mnuRSDrukuj", "mnuRSZnajdz",
                                    "mnuRSFiltr", "mnuRSZaznacz", "mnuRSKopiuj", "mnuRSZapisz"}));
    QVERIFY(!kopiuj);
    QVERIFY(m->Command(QStringLiteral("mnuRSSumuj"))->isVisible());

    QVERIFY(WindowRegistry::Unload(okno));
    QTRY_VERIFY(!wlaczone("mnuKarZnajdz"));
    QVERIFY(!wlaczone("mnuRSFiltr"));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u',')));
    ShellFixture::zamknijOkno();
}

// Sumuj is alive whenever the item list is active, from its opening on, and follows the sums row; the
// employee list has none. Esc closes either list.
void TestKartotekaKomendy::sumyIEsc()
{
    ShellFixture fx;
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    QVERIFY(BaseConnect(fx.nowaBaza(QStringLiteral("sumy.mdb")), QString()));
    UzytPoziom = QStringLiteral("E+W");
    PracownicyKomendyInstaluj();
    PrzedmiotyKomendyInstaluj();
    auto* m = new mdiMenu;
    m->show();
    MenuBazaEnable(true);
    const auto wlaczone = [m](const char* n) { return m->Command(QLatin1String(n))->isEnabled(); };
    const auto zaznaczone = [m](const char* n) { return m->Command(QLatin1String(n))->isChecked(); };

    m->RunCommand(QStringLiteral("mnuKarPrzedmioty"));
    QWidget* przedmioty = nullptr;
    QVERIFY(FormFind(QStringLiteral("karKVKAR"), przedmioty));
    QTRY_VERIFY(wlaczone("mnuKarZnajdz"));
    QVERIFY(wlaczone("mnuKarSumuj") && wlaczone("mnuRSSumuj"));
    QVERIFY(!zaznaczone("mnuKarSumuj"));
    m->RunCommand(QStringLiteral("mnuKarSumuj"));
    QVERIFY(zaznaczone("mnuKarSumuj"));

    // Another list active: no sums; back on the item list: on and checked, as its row is shown.
    m->RunCommand(QStringLiteral("mnuSloPracownicy"));
    QWidget* pracownicy = nullptr;
    QVERIFY(FormFind(QStringLiteral("karSWPRA"), pracownicy));
    QTRY_VERIFY(!wlaczone("mnuKarSumuj"));
    QVERIFY(wlaczone("mnuKarZnajdz"));
    m->RunCommand(QStringLiteral("mnuKarPrzedmioty"));
    QTRY_VERIFY(wlaczone("mnuKarSumuj"));
    QVERIFY(zaznaczone("mnuKarSumuj"));

    for (QWidget* okno : {przedmioty, pracownicy}) {
        QPointer<QWidget> zywe(okno);
        QTest::keyClick(okno, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!zywe || !WindowRegistry::IsLoaded(zywe));
    }
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u',')));
    ShellFixture::zamknijOkno();
}

QTEST_MAIN(TestKartotekaKomendy)
#include "tst_KartotekaKomendy.moc"
