/*
 * Drives the shell end to end. It creates a fresh database holding one employee and installs the
 * employee and filter commands. It then opens the employee list from the menu and runs Znajdź and
 * Filtr from the main window. The find dialog must target that list and stay single when a second
 * find command runs. The filter list must target the list too, even after focus returns to the
 * main window. Both windows are unloaded at the end and no error may have been reported.
 */
#include "DataGrid.h"
#include "FiltryKomendy.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "ModalDriver.h"
#include "PracownicyKomendy.h"
#include "ShellFixture.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "dlgFiltrUstaw.h"
#include "dlgZnajdz.h"
#include "karSWPRA.h"
#include "mdiMenu.h"

#include <QPushButton>
#include <QtTest>

// The Edycja menu's Znajdź and Filtr reach the active list window: the find dialog modeless and kept
// once loaded, the filter list modal.
class TestFiltryKomendy : public QObject
{
    Q_OBJECT
private slots:
    void znajdzIFiltrDlaAktywnejListy();
};

void TestFiltryKomendy::znajdzIFiltrDlaAktywnejListy()
{
    ShellFixture fx;
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    QVERIFY(BaseConnect(fx.nowaBaza(QStringLiteral("lista.mdb")), QString()));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie) VALUES ('Nowak', 'Jan')"));
    UzytPoziom = QStringLiteral("E+W");
    PracownicyKomendyInstaluj();
    FiltryKomendyInstaluj();
    auto* m = new mdiMenu;
    m->show();
    MenuBazaEnable(true);
    m->RunCommand(QStringLiteral("mnuSloPracownicy"));
    QWidget* lista = nullptr;
    QVERIFY(FormFind(QStringLiteral("karSWPRA"), lista));
    // Enabling follows the list's activation, so this waits for it rather than checking once.
    QTRY_VERIFY(m->Command(QStringLiteral("mnuKarZnajdz"))->isEnabled());

    m->RunCommand(QStringLiteral("mnuKarZnajdz"));
    QWidget* okno = nullptr;
    QVERIFY(FormFind(QStringLiteral("dlgZnajdz"), okno));
    auto* znajdz = qobject_cast<dlgZnajdz*>(okno);
    QVERIFY(znajdz && znajdz->isVisible() && !znajdz->isModal());
    QCOMPARE(znajdz->Cel(), lista);
    QCOMPARE(znajdz->cmbKolumna()->count(), 13);
    // A second find command must reuse the open dialog instead of loading another one.
    m->RunCommand(QStringLiteral("mnuRSZnajdz"));
    QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("dlgZnajdz")).size(), 1);

    ModalDriver driver;
    QWidget* cel = nullptr;
    driver.expect(QStringLiteral("dlgFiltrUstaw"), [&](QWidget* w) {
        cel = static_cast<dlgFiltrUstaw*>(w)->Cel();
        static_cast<dlgFiltrUstaw*>(w)->cmdAnuluj()->click();
    });
    // With focus back on the main window, the filter command must still aim at the list, as the
    // check of cel shows.
    m->setFocus();
    m->activateWindow();
    m->RunCommand(QStringLiteral("mnuKarFiltr"));
    QVERIFY(driver.done());
    QCOMPARE(cel, lista);
    // Anuluj closes the filter list and it is no longer registered.
    QVERIFY(!FormFind(QStringLiteral("dlgFiltrUstaw"), okno));

    QVERIFY(WindowRegistry::Unload(znajdz));
    QVERIFY(WindowRegistry::Unload(lista));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join(u',')));
    ShellFixture::zamknijOkno();
}

QTEST_MAIN(TestFiltryKomendy)
#include "tst_FiltryKomendy.moc"
