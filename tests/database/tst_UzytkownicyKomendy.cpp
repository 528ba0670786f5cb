#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysUzytkownik.h"
#include "ModalDriver.h"
#include "ShellFixture.h"
#include "UzytkownicyKomendy.h"
#include "VorList.h"
#include "dlgBazaUzyt.h"
#include "mdiMenu.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

// The main window's users command opens the users dialog and loads the current user again after it; the
// dialog itself refuses a user who is no administrator, whatever the menu allows.
class TestUzytkownicyKomendy : public QObject
{
    Q_OBJECT
private slots:
    void komenda();
    void wlasnaNieaktywnoscOdbieraPrawa();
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

// An administrator who makes himself inactive (another active administrator exists) loses his rights as
// soon as the dialog closes: view only, no administrator commands.
void TestUzytkownicyKomendy::wlasnaNieaktywnoscOdbieraPrawa()
{
    ShellFixture fx;
    QVERIFY(BaseConnect(fx.nowaBaza(QStringLiteral("nieaktywny.mdb")), QString()));
    for (const char* id : {"AD", "AB"})
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) VALUES "
                           "(?, 'Administrator', 'Programu', True, True)"),
            {QString::fromLatin1(id)});
    UzytkownicyKomendyInstaluj();
    auto* m = new mdiMenu;
    MenuBazaEnable(true);
    BaseSetUser(BazaDatabase, QStringLiteral("AD"));
    QCOMPARE(UzytPoziom, QStringLiteral("E+W"));
    QVERIFY(m->Command(QStringLiteral("mnuBazaUzyt"))->isEnabled());

    ModalDriver modal;
    modal.expect<dlgBazaUzyt>([](dlgBazaUzyt* dlg) {
        dlg->lstUzytBazy()->SetSelectedKey(QStringLiteral("AD"));
        dlg->findChild<QCheckBox*>(QStringLiteral("cbAktywny"))->setChecked(false);
        QVERIFY(dlg->DodajUzytBazy());
        dlg->accept();
    });
    m->RunCommand(QStringLiteral("mnuBazaUzyt"));
    QVERIFY(modal.done());
    QVERIFY(!UzytAdmin);
    QCOMPARE(UzytPoziom, QStringLiteral("P"));
    for (const char* k : {"mnuBazaUzyt", "mnuBazaZab", "mnuNarzArchiw", "mnuRSNowy", "mnuRSUsun"})
        QVERIFY2(!m->Command(QString::fromLatin1(k))->isEnabled(), k);
    QVERIFY(fx.errors.isEmpty());

    ShellFixture::zamknijOkno();
    BaseDisconnect();
}

QTEST_MAIN(TestUzytkownicyKomendy)
#include "tst_UzytkownicyKomendy.moc"
