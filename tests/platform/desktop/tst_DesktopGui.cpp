/*
 * Tests DesktopGui with real Qt dialogs. Before each blocking call a check is registered with
 * ModalDriver; it inspects the modal window once it is up and closes it so the call can return.
 * The tests check message box captions, buttons, default and Escape answers and icons, the input
 * box, and date column widths in the file and folder dialogs. One test scans the program's own
 * sources to require that each message style naming a button set also names an icon. Another runs
 * a sleeping /bin/sh under the wait window, with a FakeDesktop answering the stop question.
 */
#include "AppInfo.h"
#include "DesktopGui.h"
#include "FakeDesktop.h"
#include "ModalDriver.h"
#include "ProgramWaitWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QDirIterator>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class TestDesktopGui : public QObject
{
    Q_OBJECT
private slots:
    void messageBoxCaptionButtonsAndAnswer();
    void messageBoxEscapeAnswersCancel();
    void everyMessageBoxShowsAFittingIcon_data();
    void everyMessageBoxShowsAFittingIcon();
    void everyMessageOfTheProgramNamesItsIcon();
    void inputBoxAnswerOrCancel();
    void fileDialogShowsDatesWhole();
    void waitWindowStopsTheProgram();

private:
    // Runs check on the modal window once it is up; check must close it.
    template <class Dialog> void whenShown(std::function<void(Dialog*)> check)
    {
        // The check must be registered before the dialog opens, because the desktop call does not
        // return until the dialog is closed.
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
            // The button is found by its text because platforms order message box buttons
            // differently.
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
    // Default2 makes the second button, &Nie, the default.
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
    // A title given by the caller replaces AppTitle().
    QCOMPARE(title, QStringLiteral("Kopia"));
}

void TestDesktopGui::messageBoxEscapeAnswersCancel()
{
    DesktopGui desktop;
    whenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    // Escape on a box with Anuluj answers Cancel.
    QCOMPARE(desktop.MsgBox(QStringLiteral("?"), Msg::YesNoCancel), MsgAnswer::Cancel);
}

void TestDesktopGui::everyMessageBoxShowsAFittingIcon_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon"); // QMessageBox::Icon
    QTest::newRow("OK without an icon") << Msg::OK << int(QMessageBox::Information);
    QTest::newRow("OK, Anuluj without an icon") << Msg::OKCancel << int(QMessageBox::Information);
    QTest::newRow("Ponów, Anuluj without an icon") << Msg::RetryCancel << int(QMessageBox::Information);
    QTest::newRow("Przerwij, Ponów, Ignoruj without an icon")
        << Msg::AbortRetryIgnore << int(QMessageBox::Information);
    // A style with no icon is expected to get Question when it has Yes/No buttons and Information
    // otherwise. Exclamation maps to Warning.
    QTest::newRow("Tak, Nie without an icon") << (Msg::YesNo | Msg::Default2) << int(QMessageBox::Question);
    QTest::newRow("Tak, Nie, Anuluj without an icon") << Msg::YesNoCancel << int(QMessageBox::Question);
    QTest::newRow("warning") << (Msg::OK | Msg::Exclamation) << int(QMessageBox::Warning);
    QTest::newRow("stop") << (Msg::OK | Msg::Critical) << int(QMessageBox::Critical);
    QTest::newRow("question named") << (Msg::OKCancel | Msg::Question) << int(QMessageBox::Question);
    QTest::newRow("information named") << (Msg::YesNo | Msg::Information) << int(QMessageBox::Information);
}

// No message box of the program is shown without an icon, whatever its caller gave.
void TestDesktopGui::everyMessageBoxShowsAFittingIcon()
{
    QFETCH(int, style);
    QFETCH(int, icon);
    DesktopGui desktop;
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    bool picture = false;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        shown = box->icon();
        picture = !box->iconPixmap().isNull();
        QTest::keyClick(box, Qt::Key_Escape);
        // Some button sets have no Escape button; clicking the last button still closes the box so
        // MsgBox returns.
        if (box->isVisible())
            box->buttons().last()->click();
    });
    desktop.MsgBox(QStringLiteral("Komunikat"), style);
    QCOMPARE(int(shown), icon);
    // A non-null pixmap means a picture is actually drawn, not only an icon value set.
    QVERIFY(picture);
}

// Every message style the program writes names the icon that fits it (the message routes of the desktop
// itself excepted): a style built only of Msg:: values that names a button set names an icon too.
void TestDesktopGui::everyMessageOfTheProgramNamesItsIcon()
{
    static const QStringList buttonSets = {"OK", "OKCancel", "AbortRetryIgnore", "YesNoCancel", "YesNo",
                                           "RetryCancel"};
    static const QStringList icons = {"Critical", "Question", "Exclamation", "Information"};
    // This matches Msg:: names joined by |, where later parts may lack the Msg:: prefix. For
    // example, "Msg::YesNo | Msg::Question" has both buttons and an icon, while "Msg::OKCancel"
    // alone is reported.
    const QRegularExpression style(QStringLiteral(R"(Msg::\w+(?:\s*\|\s*(?:Msg::)?\w+)*)"));
    const QRegularExpression name(QStringLiteral(R"((Msg::)?(\w+))"));
    QStringList without;
    int styles = 0;
    for (const char* folder : {"src", "tools"}) {
        QDirIterator it(QStringLiteral(DZ_SOURCE_DIR "/") + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The desktop layer's own message routes are exempt.
            if (path.contains(QStringLiteral("/src/platform/desktop/")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = style.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch found = m.next();
                bool buttons = false;
                bool icon = false;
                bool given = false; // a value of the caller's, such as a parameter holding the icon
                for (auto n = name.globalMatch(found.captured()); n.hasNext();) {
                    const QRegularExpressionMatch part = n.next();
                    // A part without Msg:: is a caller's value, such as a variable holding the
                    // icon, so the style is accepted.
                    if (part.captured(1).isEmpty())
                        given = true;
                    buttons = buttons || buttonSets.contains(part.captured(2));
                    icon = icon || icons.contains(part.captured(2));
                }
                // A match that names no button set, such as a lone Msg::Question, is not counted
                // as a style.
                if (!buttons)
                    continue;
                ++styles;
                if (!icon && !given)
                    without << QStringLiteral("%1:%2: %3")
                                   .arg(path.mid(qstrlen(DZ_SOURCE_DIR) + 1))
                                   .arg(text.left(found.capturedStart()).count(QLatin1Char('\n')) + 1)
                                   .arg(found.captured().simplified());
            }
        }
    }
    // A wrong source folder would find nothing and pass trivially; this count guards against that.
    QVERIFY2(styles > 100, "the program's sources were not found");
    QVERIFY2(without.isEmpty(), qPrintable(without.join(QLatin1Char('\n'))));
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

    // reject() gives nullopt, which is different from accepting an empty text.
    whenShown<QInputDialog>([](QInputDialog* d) { d->reject(); });
    QCOMPARE(desktop.InputBox(QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("x")), std::nullopt);
}

// The file dialog's list shows a file's date and time whole in the user's locale ("15.12.2026 23:58", not
// cut in the middle), the folder dialog too.
void TestDesktopGui::fileDialogShowsDatesWhole()
{
    QTemporaryDir dir;
    QFile plik(dir.filePath(QStringLiteral("Raport.pdf")));
    QVERIFY(plik.open(QIODevice::WriteOnly));
    // The file gets a fixed modification time so the dialog has a full date and time to show.
    QVERIFY(plik.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(23, 58)), QFileDevice::FileModificationTime));
    plik.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Archiwum")));
    // Qt's dialog keeps its column widths from the last run in the user's settings: none here.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    DesktopGui desktop;
    for (const bool folder : {false, true}) {
        QString shown;
        int needed = 0;
        int width = 0;
        whenShown<QFileDialog>([&](QFileDialog* d) {
            auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            auto* model = d->findChild<QFileSystemModel*>();
            if (tree && model) {
                const QString name = dir.filePath(folder ? QStringLiteral("Archiwum") : QStringLiteral("Raport.pdf"));
                // Column 3 of QFileSystemModel is the modification date. The model fills it
                // asynchronously, hence the wait of up to ten seconds.
                QTRY_VERIFY_WITH_TIMEOUT(!model->index(name, 3).data().toString().isEmpty(), 10000);
                shown = model->index(name, 3).data().toString();
                QStyleOptionViewItem option;
                option.initFrom(tree);
                option.font = tree->font();
                option.features = QStyleOptionViewItem::HasDisplay;
                option.text = shown;
                // The width the style needs to draw this text in the tree's font is compared with
                // the header section's actual width.
                needed = tree->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), tree).width();
                width = tree->header()->sectionSize(3);
            }
            // The dialog is always rejected, even if the tree was not found, so the call returns.
            // The empty shown text then fails the check below.
            d->reject();
        });
        FileDialogOptions options;
        options.initDir = dir.path();
        if (folder)
            desktop.BrowseFolder(QStringLiteral("Wskaż folder"), dir.path());
        else
            desktop.FileOpen(options);
        // done() checks that the expected dialog was actually shown and handled.
        QVERIFY(m_modal.done());
        QVERIFY2(!shown.isEmpty(), "the dialog lists no date");
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1: %2 < %3").arg(shown).arg(width).arg(needed)));
    }
}

// While a program that may be stopped runs, its wait window shows the text; "Przerwij" asks the question
// (answered here by the scripted desktop) and ends the program. Esc leaves it running.
void TestDesktopGui::waitWindowStopsTheProgram()
{
    DesktopGui desktop;
    FakeDesktop questions;
    // questions is installed as the current desktop, so the stop question is answered Yes from its
    // queue while RunProgram is called on the GUI desktop.
    questions.msgAnswers = {MsgAnswer::Yes};
    ProgramRun run;
    run.program = QStringLiteral("/bin/sh");
    // Thirty seconds is far beyond the ten-second bound below, so only a stop can end the program
    // in time.
    run.arguments = {QStringLiteral("-c"), QStringLiteral("sleep 30")};
    run.waitText = QStringLiteral("Aktualizacja struktury bazy: Stara.mdb...");
    run.stopQuestion = QStringLiteral("Przerwać?");
    QString text;
    bool visibleAfterEsc = false;
    whenShown<ProgramWaitWindow>([&](ProgramWaitWindow* w) {
        text = w->findChild<QLabel*>()->text();
        QTest::keyClick(w, Qt::Key_Escape);
        // Escape must leave the wait window open while the program runs.
        visibleAfterEsc = w->isVisible();
        w->cmdPrzerwij()->click();
    });
    QElapsedTimer clock;
    clock.start();
    const ProgramResult result = desktop.RunProgram(run);
    // The program ended by the stop, well inside the bound, after exactly one question with the
    // run's stopQuestion text.
    QCOMPARE(int(result.end), int(ProgramEnd::Stopped));
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(text, run.waitText);
    QVERIFY(visibleAfterEsc);
    QCOMPARE(questions.msgBoxes.size(), 1);
    QCOMPARE(questions.msgBoxes.first().text, QStringLiteral("Przerwać?"));
    // No wait window may remain among the top-level widgets once RunProgram has returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ProgramWaitWindow*>(w));
}

// QTEST_MAIN creates the QApplication that the dialogs need.
QTEST_MAIN(TestDesktopGui)
#include "tst_DesktopGui.moc"
