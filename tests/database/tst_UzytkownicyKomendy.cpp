#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysUzytkownik.h"
#include "ModalDriver.h"
#include "ShellFixture.h"
#include "UzytkownicyKomendy.h"
#include "VorList.h"
#include "dlgBazaUzyt.h"
#include "mdiMenu.h"

#include <QLineEdit>
#include <QtTest>

// The main window's users command opens the users dialog and loads the current user again after it; the
// dialog itself refuses a user who is no administrator, whatever the menu allows.
class TestUzytkownicyKomendy : public QObject
{
    Q_OBJECT
private slots:
    void komenda();
};

void TestUzytkownicyKomendy::komenda()
{
    ShellFixture fx;
    QVERIFY(BaseConnect(fx.nowaBaza(QStringLiteral("uzyt.mdb")), QString()));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) VALUES "
                                        "('AD', 'Administrator', 'Programu', True, True)"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) VALUES "
                                        "('JK', 'Kowalski', 'Jan', True, False)"));
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('JK', 'KV', 'E+W')"));
    UzytkownicyKomendyInstaluj();
    auto* m = new mdiMenu;
    MenuBazaEnable(true);
    BaseSetUser(BazaDatabase, QStringLiteral("AD"));

    ModalDriver modal;
    modal.expect<dlgBazaUzyt>([](dlgBazaUzyt* dlg) {
        QCOMPARE(dlg->lstUzytBazy()->ListCount(), 2);
        dlg->lstUzytBazy()->SetSelectedKey(QStringLiteral("AD"));
        dlg->findChild<QLineEdit*>(QStringLiteral("txtImie"))->setText(QStringLiteral("Główny"));
        QVERIFY(dlg->DodajUzytBazy());
        dlg->accept();
    });
    m->RunCommand(QStringLiteral("mnuBazaUzyt"));
    QVERIFY(modal.done());
    QCOMPARE(UzytNazwa, QStringLiteral("Główny Administrator"));

    // A menu left enabled is no right: the main window refuses the administrator command (the dialog's own
    // refusal is tested with the dialog).
    BaseSetUser(BazaDatabase, QStringLiteral("JK"));
    m->CommandEnable(QStringLiteral("mnuBazaUzyt"), true);
    m->RunCommand(QStringLiteral("mnuBazaUzyt"));
    QCOMPARE(modal.seen.size(), 1);
    QCOMPARE(fx.desktop.msgBoxes.last().text,
             QStringLiteral("Polecenie jest dostępne tylko dla administratora bazy."));
    QVERIFY(fx.errors.isEmpty());

    ShellFixture::zamknijOkno();
    BaseDisconnect();
}

QTEST_MAIN(TestUzytkownicyKomendy)
#include "tst_UzytkownicyKomendy.moc"
