/*
 * Runs the two report commands of the main menu and checks that each one opens its window modally.
 * The commands are installed and the printer list is set to come back empty before the menu is
 * built. A modal driver waits for the style window and then the margins window by object name, and
 * closes each one. Both must be seen, nothing else may appear, and no message box may say the
 * command is not yet available.
 */
#include "ModPrgMenu.h"
#include "ModalDriver.h"
#include "RapMarginesy.h"
#include "RaportyKomendy.h"
#include "ShellFixture.h"
#include "mdiMenu.h"

#include <QtTest>

// The main window's report commands open the style editor and the margins window, modally.
class tst_RaportyKomendy : public QObject
{
    Q_OBJECT
private slots:
    void komendyOtwierajaOkna()
    {
        ShellFixture fx;
        RapDrukarkiUstaw([] { return QList<RapDrukarka>{}; });
        RaportyKomendyInstaluj();
        auto* m = new mdiMenu;
        MenuBazaEnable(true);
        ModalDriver modal;
        modal.expect(QStringLiteral("rapParStyl"), [](QWidget* w) { w->close(); });
        modal.expect(QStringLiteral("rapParMargin"), [](QWidget* w) { w->close(); });
        m->RunCommand(QStringLiteral("mnuBazaUstawStyl"));
        m->RunCommand(QStringLiteral("mnuBazaUstawMarg"));
        QVERIFY(modal.done());
        QVERIFY(modal.unexpected.isEmpty());
        for (const auto& box : fx.desktop.msgBoxes)
            QVERIFY2(!box.text.contains(QStringLiteral("nie jest jeszcze dostępne")), qPrintable(box.text));
        ShellFixture::zamknijOkno();
    }
};

QTEST_MAIN(tst_RaportyKomendy)
#include "tst_RaportyKomendy.moc"
