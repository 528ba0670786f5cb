/*
 * Tests the status bar helpers, the text input dialog and folder browsing against fakes. A
 * FakeMainWindow that exists during a test receives StatusText and StatusFiltr; with none, both
 * throw DzError. ModalDriver answers each modal frmInput with the handler queued for it, and
 * FakeDesktop returns prepared folder choices and records every folder request.
 */
#include "DzError.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "ModSysFolder.h"
#include "ModSysForm.h"
#include "ModSysStatus.h"
#include "ModalDriver.h"
#include "frmInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

class TestModSysStatus : public QObject
{
    Q_OBJECT

private slots:
    void statusText();
    void statusFiltr();
    void statusWithoutMainWindowGoesToCaller();
    void inputText();
    void browseForFolder();
};

void TestModSysStatus::statusText()
{
    FakeMainWindow main;
    StatusText(QStringLiteral("Kompaktowanie bazy..."));
    QCOMPARE(main.StatusPanelText(1), QStringLiteral("Kompaktowanie bazy..."));
    // An empty text clears panel 1.
    StatusText(QString());
    QCOMPARE(main.StatusPanelText(1), QString());
}

void TestModSysStatus::statusFiltr()
{
    FakeMainWindow main;
    main.show();
    // The active list window has no sums row: the sums button goes released and disabled.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("karSWPRA"));
    FormLoad(list);
    QMdiSubWindow* sub = main.MdiAdd(list);
    sub->show();
    main.mdiArea()->setActiveSubWindow(sub);
    QApplication::setActiveWindow(&main);

    // Pressing and enabling the sums button first lets the checks show that StatusFiltr releases
    // and disables it.
    main.SumujButtonSet(true, true);
    StatusText(QStringLiteral("inny komunikat"));
    // Panel 1 gets "Filtr: " followed by the description, replacing the earlier message. Panel 4
    // is enabled, and updates of the list are enabled again afterwards.
    StatusFiltr(QStringLiteral(" AND x = 1"), QStringLiteral("Grupa = Meble; "), list);
    QCOMPARE(main.StatusPanelText(1), QStringLiteral("Filtr: Grupa = Meble; "));
    QVERIFY(main.StatusPanelEnabled(4));
    QVERIFY(list->updatesEnabled());
    QVERIFY(!main.sumujButtonEnabled());
    QVERIFY(!main.sumujButtonPressed());

    main.SumujButtonSet(true, true);
    StatusText(QStringLiteral("inny komunikat"));
    // An empty description clears panel 1 and disables panel 4, even though the filter clause is
    // not empty.
    StatusFiltr(QStringLiteral(" AND x = 1"), QString(), list);
    QCOMPARE(main.StatusPanelText(1), QString());
    QVERIFY(!main.StatusPanelEnabled(4));
    QVERIFY(!main.sumujButtonEnabled());
}

void TestModSysStatus::statusWithoutMainWindowGoesToCaller()
{
    // No FakeMainWindow exists in this function, so the error reaches the caller.
    QVERIFY_THROWS_EXCEPTION(DzError, StatusText(QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(DzError, StatusFiltr(QString(), QString(), nullptr));
}

void TestModSysStatus::inputText()
{
    // Each expect is queued before the InputText call whose dialog it handles. done() and an empty
    // unexpected list are checked at the end.
    ModalDriver modal;
    // OK without a change gives the default; the dialog shows this call's texts.
    modal.expect<frmInput>([](frmInput* dlg) {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Zmiana nazwy bazy danych"));
        QCOMPARE(dlg->labOpis()->text(), QStringLiteral("Podaj nazwę bazy danych"));
        QCOMPARE(dlg->txtInput()->text(), QStringLiteral("Deruroraz"));
        dlg->cmdOk()->click();
    });
    QCOMPARE(InputText(QStringLiteral("Podaj nazwę bazy danych"), QStringLiteral("Zmiana nazwy bazy danych"),
                       QStringLiteral("Deruroraz"), 1500, 1500),
             QStringLiteral("Deruroraz"));

    // A typed text with OK; nothing of the previous answer is left.
    modal.expect<frmInput>([](frmInput* dlg) {
        QCOMPARE(dlg->txtInput()->text(), QStringLiteral("Druga"));
        dlg->txtInput()->setText(QStringLiteral("Nowa nazwa"));
        // Return acts as OK.
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    QCOMPARE(InputText(QStringLiteral("Nazwa"), QStringLiteral("Tytuł"), QStringLiteral("Druga"), 0, 0),
             QStringLiteral("Nowa nazwa"));

    // Anuluj, Escape and the close box all give "".
    const QList<std::function<void(frmInput*)>> cancels = {
        [](frmInput* dlg) { dlg->cmdAnuluj()->click(); },
        [](frmInput* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); },
        [](frmInput* dlg) { dlg->close(); },
    };
    for (const auto& cancel : cancels) {
        modal.expect<frmInput>([cancel](frmInput* dlg) {
            // The text is changed before cancelling, so the empty result shows the edit is
            // dropped.
            dlg->txtInput()->setText(QStringLiteral("zmieniony"));
            cancel(dlg);
        });
        QCOMPARE(InputText(QStringLiteral("Nazwa"), QStringLiteral("Tytuł"), QStringLiteral("x"), 0, 0),
                 QString());
    }
    QVERIFY(modal.done());
    QVERIFY(modal.unexpected.isEmpty());
}

void TestModSysStatus::browseForFolder()
{
    FakeDesktop desktop;
    // Answers are used in call order. The null answer returns the start folder and stores it in
    // FolderStart. The trailing slash is dropped and separators become native. An empty start
    // folder opens at the root path.
    desktop.folderAnswers = {QString(), QStringLiteral("/home/jan/kopie/"), QStringLiteral("/srv")};
    QCOMPARE(BrowseForFolder(nullptr, QStringLiteral("Wybierz folder"), 1, 17, QStringLiteral("/home/jan")),
             QStringLiteral("/home/jan"));
    QCOMPARE(FolderStart, QStringLiteral("/home/jan"));
    QCOMPARE(BrowseForFolder(nullptr, QStringLiteral("Wybierz folder"), 1, 17, QStringLiteral("/home/jan")),
             QDir::toNativeSeparators(QStringLiteral("/home/jan/kopie")));
    QCOMPARE(BrowseForFolder(nullptr, QStringLiteral("Wybierz folder"), 1, 17, QString()),
             QStringLiteral("/srv"));
    // One record per call, holding the title and the start folder.
    QCOMPARE(desktop.folders.size(), 3);
    QCOMPARE(desktop.folders.at(0).first, QStringLiteral("Wybierz folder"));
    QCOMPARE(desktop.folders.at(2).second, QDir::rootPath());
}

QTEST_MAIN(TestModSysStatus)
#include "tst_ModSysStatus.moc"
