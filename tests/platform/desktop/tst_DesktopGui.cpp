#include "AppInfo.h"
#include "DesktopGui.h"
#include "FakeDesktop.h"
#include "ModalDriver.h"
#include "ProgramWaitWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class TestDesktopGui : public QObject
{
    Q_OBJECT
private slots:
    void messageBoxCaptionButtonsAndAnswer();
    void messageBoxEscapeAnswersCancel();
    void inputBoxAnswerOrCancel();
    void waitWindowStopsTheProgram();

private:
    // Runs check on the modal window once it is up; check must close it.
    template <class Dialog> void whenShown(std::function<void(Dialog*)> check)
    {
        m_modal.expect<Dialog>(check);
    }

    ModalDriver m_modal;
};

void TestDesktopGui::messageBoxCaptionButtonsAndAnswer()
{
    DesktopGui desktop;
    QString title, text, defaultText;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        // The first button, whatever the platform's order.
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == QStringLiteral("&Tak"))
                b->click();
        }
    });
    const MsgAnswer answer =
        desktop.MsgBox(QStringLiteral("Zapisać zmiany?"), Msg::YesNoCancel | Msg::Question | Msg::Default2);
    QCOMPARE(answer, MsgAnswer::Yes);
    QCOMPARE(title, AppTitle());
    QCOMPARE(text, QStringLiteral("Zapisać zmiany?"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(defaultText, QStringLiteral("&Nie"));
    buttons.sort();
    QCOMPARE(buttons,
             QStringList({QStringLiteral("&Nie"), QStringLiteral("&Tak"), QStringLiteral("Anuluj")}));

    whenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        box->defaultButton()->click();
    });
    QCOMPARE(desktop.MsgBox(QStringLiteral("Gotowe."), Msg::OK | Msg::Information, QStringLiteral("Kopia")),
             MsgAnswer::OK);
    QCOMPARE(title, QStringLiteral("Kopia"));
}

void TestDesktopGui::messageBoxEscapeAnswersCancel()
{
    DesktopGui desktop;
    whenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(desktop.MsgBox(QStringLiteral("?"), Msg::YesNoCancel), MsgAnswer::Cancel);
}

void TestDesktopGui::inputBoxAnswerOrCancel()
{
    DesktopGui desktop;
    QString label, shown;
    whenShown<QInputDialog>([&](QInputDialog* d) {
        label = d->labelText();
        shown = d->textValue();
        d->setTextValue(QStringLiteral("Nowa nazwa"));
        d->accept();
    });
    QCOMPARE(desktop.InputBox(QStringLiteral("Podaj nazwę bazy danych"),
                              QStringLiteral("Zmiana nazwy bazy danych"), QStringLiteral("Stara")),
             std::optional<QString>(QStringLiteral("Nowa nazwa")));
    QCOMPARE(label, QStringLiteral("Podaj nazwę bazy danych"));
    QCOMPARE(shown, QStringLiteral("Stara"));

    whenShown<QInputDialog>([](QInputDialog* d) { d->reject(); });
    QCOMPARE(desktop.InputBox(QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("x")), std::nullopt);
}

// While a program that may be stopped runs, its wait window shows the text; "Przerwij" asks the question
// (answered here by the scripted desktop) and ends the program. Esc leaves it running.
void TestDesktopGui::waitWindowStopsTheProgram()
{
    DesktopGui desktop;
    FakeDesktop questions;
    questions.msgAnswers = {MsgAnswer::Yes};
    ProgramRun run;
    run.program = QStringLiteral("/bin/sh");
    run.arguments = {QStringLiteral("-c"), QStringLiteral("sleep 30")};
    run.waitText = QStringLiteral("Aktualizacja struktury bazy: Stara.mdb...");
    run.stopQuestion = QStringLiteral("Przerwać?");
    QString text;
    bool visibleAfterEsc = false;
    whenShown<ProgramWaitWindow>([&](ProgramWaitWindow* w) {
        text = w->findChild<QLabel*>()->text();
        QTest::keyClick(w, Qt::Key_Escape);
        visibleAfterEsc = w->isVisible();
        w->cmdPrzerwij()->click();
    });
    QElapsedTimer clock;
    clock.start();
    const ProgramResult result = desktop.RunProgram(run);
    QCOMPARE(int(result.end), int(ProgramEnd::Stopped));
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(text, run.waitText);
    QVERIFY(visibleAfterEsc);
    QCOMPARE(questions.msgBoxes.size(), 1);
    QCOMPARE(questions.msgBoxes.first().text, QStringLiteral("Przerwać?"));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ProgramWaitWindow*>(w));
}

QTEST_MAIN(TestDesktopGui)
#include "tst_DesktopGui.moc"
