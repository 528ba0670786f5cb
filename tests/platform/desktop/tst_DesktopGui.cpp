#include "AppInfo.h"
#include "DesktopGui.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QInputDialog>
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

QTEST_MAIN(TestDesktopGui)
#include "tst_DesktopGui.moc"
