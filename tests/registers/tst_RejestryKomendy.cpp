#include "ModPrgMenu.h"
#include "ModalDriver.h"
#include "RejestryKomendy.h"
#include "RejestrySerwisy.h"
#include "ShellFixture.h"
#include "mdiMenu.h"

#include <QtTest>

// The main window's register commands reach the registers subsystem's windows.
class TestRejestryKomendy : public QObject
{
    Q_OBJECT
private slots:
    void komendyDochodzaDoOkien();
};

void TestRejestryKomendy::komendyDochodzaDoOkien()
{
    ShellFixture fx;
    RejestrySerwisy rejestry;
    RegisterServicesSet(&rejestry);
    RejestryKomendyInstaluj();
    auto* m = new mdiMenu;
    MenuBazaEnable(true);

    // No register is current: the parameters ask for one; No opens nothing.
    fx.desktop.msgAnswers = {MsgAnswer::No};
    m->RunCommand(QStringLiteral("mnuParRejestr"));
    QCOMPARE(fx.desktop.msgBoxes.size(), 1);
    QVERIFY(fx.desktop.msgBoxes[0].text.startsWith(QStringLiteral("Dla wykonania operacji niezbędne")));

    // The wizard opens (or the user is told he may not change registers); it is never "not available".
    ModalDriver modal;
    modal.other = [](QWidget* w) {
        w->close();
        return true;
    };
    m->RunCommand(QStringLiteral("mnuNarzKreRejestr"));
    QVERIFY(modal.seen.contains(QStringLiteral("kreRejkvi")) ||
            fx.desktop.msgBoxes.last().text == QStringLiteral("Nie masz uprawnień do zmiany rejestrów."));
    for (const auto& box : fx.desktop.msgBoxes)
        QVERIFY2(!box.text.contains(QStringLiteral("nie jest jeszcze dostępne")), qPrintable(box.text));

    ShellFixture::zamknijOkno();
    RegisterServicesSet(nullptr);
}

QTEST_MAIN(TestRejestryKomendy)
#include "tst_RejestryKomendy.moc"
