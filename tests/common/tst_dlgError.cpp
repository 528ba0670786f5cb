/*
 * Tests the error dialog and the ErrorShow path that opens it. init creates a settings store and a
 * program key in a temporary folder, points FolderPakiet there and writes a message file with
 * [DAO] and [Program] sections, which ErrorSet searches by error number. FakeDesktop stands in for
 * message boxes, mail and ending the program, and records each of them. The cases follow the
 * dialog from the small view through the details view, the "Zapisz błędy" setting with its
 * Error.log entry, the abort confirmation, mail reports, keyboard access, and a second error
 * reported while the dialog is open.
 */
#include "AppInfo.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "ModSysError.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModalDriver.h"
#include "SettingsStore.h"
#include "dlgError.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestDlgError : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheErrorWithDetailsOnDemand();
    void tickedBoxLogsOnOkWithoutDetails();
    void clearedBoxStoresZeroAndLogsNothing();
    void abortAsksFirstAndEndsWithoutClosingSteps();
    void sendReportUsesTheEditedExplanation();
    void keyboardReachesTheHiddenPartOfTheSmallDialog();
    void errorShowOpensOneDialogAndRefillsIt();
    void refusalByALogBesideNamesItsCause();

private:
    // Finds a child by object name; the tests use the result directly, so the names must exist.
    template <class T> static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QLatin1String(name));
    }
    // True only if the widget's whole rectangle, mapped into dialog coordinates, lies inside the
    // dialog. A visible widget can still be outside the small dialog.
    static bool inView(QWidget* dialog, QWidget* w)
    {
        return dialog->rect().contains(QRect(w->mapTo(dialog, QPoint(0, 0)), w->size()));
    }
    QString logText() const;

    QTemporaryDir* m_dir = nullptr;
    FakeDesktop* m_desktop = nullptr;
    // Source "DAO.Recordset" makes ErrorSet look in the [DAO] section of the message file.
    const ErrInfo m_err{jet::ErrDuplicateKey, QStringLiteral("Duplicate value"),
                        QStringLiteral("DAO.Recordset"), QString()};
};

void TestDlgError::init()
{
    m_dir = new QTemporaryDir;
    SettingsStore::instance().setPath(m_dir->filePath(QStringLiteral("settings.db")));
    // The key is built and created directly, without RegPakietKeyCreate, so the dialog reads and
    // writes "Zapisz błędy" there.
    ProgramKey = SuiteKey + QStringLiteral("\\") + AppTitle();
    RegKeyCreate(ProgramKey);
    // Errormsg.txt is read from this folder and Error.log is written to it.
    FolderPakiet = m_dir->path();
    OptBezMapi = QStringLiteral("0");
    QFile f(m_dir->filePath(QStringLiteral("Errormsg.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written as UTF-8 so the Polish texts read back unchanged.
    f.write(QStringLiteral("[DAO]\n3022=Powtórzona wartość.\n[Program]\n91=Brak obiektu.\n").toUtf8());
    f.close();
    m_desktop = new FakeDesktop;
    // The fake desktop reports this fixed moment as the current time.
    m_desktop->now = QDateTime(QDate(2024, 5, 6), QTime(8, 30));
}

void TestDlgError::cleanup()
{
    // Removes any handler installed during the test, such as the one set by ErrorReporterInstall.
    ErrorShowSetHandler(nullptr);
    delete m_desktop;
    SettingsStore::instance().close();
    // Cleared before the folder it names is deleted.
    FolderPakiet.clear();
    delete m_dir;
}

QString TestDlgError::logText() const
{
    QFile f(m_dir->filePath(QStringLiteral("Error.log")));
    // An empty string when no log file was written.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void TestDlgError::showsTheErrorWithDetailsOnDemand()
{
    dlgError dlg;
    dlg.ErrorSet(QStringLiteral("Pracownicy:Zapisz"), m_err);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Błąd programu"));
    QCOMPARE(dlg.errFunkcja, QStringLiteral("Pracownicy:Zapisz"));
    QCOMPARE(child<QPlainTextEdit>(&dlg, "txtErrorPolski")->toPlainText(),
             QStringLiteral("Powtórzona wartość."));
    QCOMPARE(child<QPlainTextEdit>(&dlg, "txtErrorOpis")->toPlainText(),
             QStringLiteral("Duplicate value [Pracownicy:Zapisz]"));
    QCOMPARE(child<QLineEdit>(&dlg, "txtErrorNumber")->text(), QString::number(jet::ErrDuplicateKey));
    QCOMPARE(child<QLineEdit>(&dlg, "txtErrorSource")->text(), QStringLiteral("DAO.Recordset"));
    QVERIFY(!child<QCheckBox>(&dlg, "cbrejestr")->isChecked());

    // In the small view these details are hidden, while the log box and the send button are shown
    // but lie outside the dialog. Clicking cmdSzczegol disables that button and enlarges the
    // dialog until all of them fit.
    const char* details[] = {"labErrorNumber", "txtErrorNumber", "labErrorSource", "txtErrorSource",
                             "txtErrorOpis"};
    for (const char* name : details)
        QVERIFY2(!child<QWidget>(&dlg, name)->isVisible(), name);
    for (const char* name : {"cbrejestr", "cmdWyslij"}) {
        QVERIFY2(child<QWidget>(&dlg, name)->isVisible(), name);
        QVERIFY2(!inView(&dlg, child<QWidget>(&dlg, name)), name);
    }
    QVERIFY(inView(&dlg, child<QWidget>(&dlg, "cmdSzczegol")));
    const int smallHeight = dlg.height();

    QPushButton* szczegol = child<QPushButton>(&dlg, "cmdSzczegol");
    QTest::mouseClick(szczegol, Qt::LeftButton);
    QVERIFY(!szczegol->isEnabled());
    QVERIFY(dlg.height() > smallHeight);
    for (const char* name : details)
        QVERIFY2(child<QWidget>(&dlg, name)->isVisible() && inView(&dlg, child<QWidget>(&dlg, name)), name);
    for (const char* name : {"cbrejestr", "cmdWyslij"})
        QVERIFY2(inView(&dlg, child<QWidget>(&dlg, name)), name);

    // The program's own errors look up the section "Program".
    dlg.ErrorSet(QStringLiteral("P"), ErrInfo{91, QStringLiteral("x"), AppProductName(), QString()});
    QCOMPARE(child<QPlainTextEdit>(&dlg, "txtErrorPolski")->toPlainText(), QStringLiteral("Brak obiektu."));
}

void TestDlgError::tickedBoxLogsOnOkWithoutDetails()
{
    // A stored "1" ticks the log box when ErrorSet runs.
    RegSave(ProgramKey, QStringLiteral("Zapisz błędy"), QStringLiteral("1"));
    dlgError dlg;
    dlg.ErrorSet(QStringLiteral("Okno:Proc"), m_err);
    dlg.show();
    QVERIFY(child<QCheckBox>(&dlg, "cbrejestr")->isChecked());
    // OK accepts the dialog, keeps "1" and appends an entry made of CRLF-separated Źródło, Numer,
    // Obiekt and Opis lines.
    QTest::mouseClick(child<QPushButton>(&dlg, "cmdOK"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(RegRead(ProgramKey, QStringLiteral("Zapisz błędy"), QString()), QStringLiteral("1"));
    const QString log = logText();
    QVERIFY2(log.contains(QStringLiteral("\r\nŹródło=DAO.Recordset\r\nNumer=%1\r\nObiekt=Okno:Proc\r\n"
                                         "Opis=Duplicate value [Okno:Proc]\r\n")
                              .arg(jet::ErrDuplicateKey)),
             qPrintable(log));
}

void TestDlgError::clearedBoxStoresZeroAndLogsNothing()
{
    RegSave(ProgramKey, QStringLiteral("Zapisz błędy"), QStringLiteral("1"));
    dlgError dlg;
    dlg.ErrorSet(QStringLiteral("Okno:Proc"), m_err);
    dlg.show();
    child<QCheckBox>(&dlg, "cbrejestr")->setChecked(false);
    // Escape closes with the box cleared, so the setting becomes "0" and no log file is created.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(RegRead(ProgramKey, QStringLiteral("Zapisz błędy"), QString()), QStringLiteral("0"));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("Error.log"))));
}

void TestDlgError::abortAsksFirstAndEndsWithoutClosingSteps()
{
    RegSave(ProgramKey, QStringLiteral("Zapisz błędy"), QStringLiteral("1"));
    dlgError dlg;
    dlg.ErrorSet(QStringLiteral("Okno:Proc"), m_err);
    dlg.show();
    child<QCheckBox>(&dlg, "cbrejestr")->setChecked(false);

    // Answers are queued per message box. "No" keeps the dialog open and does not end the program.
    m_desktop->msgAnswers << MsgAnswer::No;
    QTest::mouseClick(child<QPushButton>(&dlg, "cmdPrzerwij"), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QVERIFY(m_desktop->endPrograms.isEmpty());
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QCOMPARE(
        m_desktop->msgBoxes.first().text,
        QStringLiteral("Nastąpi przerwanie działania programu. Wszystkie niezapisane dane zostaną utracone. "
                       "Kontynuować?"));
    QCOMPARE(m_desktop->msgBoxes.first().style, Msg::YesNo | Msg::Question | Msg::Default2);
    QCOMPARE(m_desktop->msgBoxes.first().title, AppTitle());

    // "Yes" ends the program with code 1 and hides the dialog without the closing steps, so the
    // cleared box is neither stored nor logged.
    m_desktop->msgAnswers << MsgAnswer::Yes;
    QTest::mouseClick(child<QPushButton>(&dlg, "cmdPrzerwij"), Qt::LeftButton);
    QCOMPARE(m_desktop->endPrograms, QList<int>{1});
    QVERIFY(!dlg.isVisible());
    // Nothing of the closing: the setting keeps "1" and no log entry.
    QCOMPARE(RegRead(ProgramKey, QStringLiteral("Zapisz błędy"), QString()), QStringLiteral("1"));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("Error.log"))));
}

void TestDlgError::sendReportUsesTheEditedExplanation()
{
    dlgError dlg;
    dlg.ErrorSet(QStringLiteral("Okno:Proc"), m_err);
    dlg.show();
    // The mail uses the user's edited text as Opis1 and the full description as Opis2, and the
    // busy cursor is gone once sending returns.
    child<QPlainTextEdit>(&dlg, "txtErrorPolski")->setPlainText(QStringLiteral("Zapisywałem kartę."));
    QTest::mouseClick(child<QPushButton>(&dlg, "cmdSzczegol"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&dlg, "cmdWyslij"), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QCOMPARE(m_desktop->mails.size(), 1);
    QVERIFY(m_desktop->mails.first().body.contains(QStringLiteral("\r\nOpis1: Zapisywałem kartę.\r\nOpis2: "
                                                                  "Duplicate value [Okno:Proc]")));
    QVERIFY(!QGuiApplication::overrideCursor());

    // No composer, at once or after the call: the dialog stays as it was.
    m_desktop->composeMailError = ErrNoMailComposer;
    const qsizetype komunikaty = m_desktop->msgBoxes.size();
    for (const bool odRazu : {true, false}) {
        m_desktop->failAtOnce = odRazu;
        QTest::mouseClick(child<QPushButton>(&dlg, "cmdWyslij"), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(dlg.isVisible());
        QCOMPARE(m_desktop->mails.size(), 1);
        QCOMPARE(m_desktop->msgBoxes.size(), komunikaty);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
}

void TestDlgError::keyboardReachesTheHiddenPartOfTheSmallDialog()
{
    dlgError dlg;
    dlg.ErrorSet(QStringLiteral("Okno:Proc"), m_err);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));

    child<QWidget>(&dlg, "txtErrorPolski")->setFocus();
    // Tab moves from the explanation to the log box even though the box is outside the small
    // dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&dlg, "cbrejestr"));

    QTest::keyClick(&dlg, Qt::Key_W, Qt::AltModifier);
    QTRY_COMPARE(m_desktop->mails.size(), 1); // a mnemonic clicks after a short animation
    QVERIFY(!inView(&dlg, child<QWidget>(&dlg, "cmdWyslij")));
}

void TestDlgError::errorShowOpensOneDialogAndRefillsIt()
{
    // ErrorReporterInstall routes ErrorShow to this dialog. The busy cursor set here must be
    // removed while the dialog is shown.
    ErrorReporterInstall();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString firstOpis, secondOpis;
    bool modal = false;
    int dialogs = 0;
    ModalDriver driver;
    // Runs while the first dialog is modal. dlgError::Current points to it, a nested ErrorShow
    // refills it instead of opening another, and counting visible dlgError windows gives 1.
    driver.expect<dlgError>([&](dlgError* dlg) {
        QCOMPARE(dlg, dlgError::Current());
        modal = dlg->isModal() && dlg->isVisible() && !QGuiApplication::overrideCursor();
        firstOpis = child<QPlainTextEdit>(dlg, "txtErrorOpis")->toPlainText();
        // A failure reported while the dialog is open fills it; no second dialog.
        try {
            throw DzError(91, QStringLiteral("Object variable not set"));
        } catch (...) {
            ErrorShow(QStringLiteral("Drugi"));
        }
        secondOpis = child<QPlainTextEdit>(dlg, "txtErrorOpis")->toPlainText();
        for (QWidget* w : QApplication::topLevelWidgets())
            dialogs += qobject_cast<dlgError*>(w) && w->isVisible() ? 1 : 0;
        QTest::mouseClick(child<QPushButton>(dlg, "cmdOK"), Qt::LeftButton);
    });
    try {
        throw DzError(m_err.Number, m_err.Description, m_err.Source);
    } catch (...) {
        // Only a procedure name is passed, yet the dialog shows the thrown description, so
        // ErrorShow reads the exception currently being handled.
        ErrorShow(QStringLiteral("Pierwszy"), QString());
    }
    QVERIFY(driver.done());
    QVERIFY(modal);
    QCOMPARE(firstOpis, QStringLiteral("Duplicate value [Pierwszy]"));
    QCOMPARE(secondOpis, QStringLiteral("Object variable not set [Drugi]"));
    QCOMPARE(dialogs, 1);
    // After OK the current dialog is cleared and the busy cursor stays removed.
    QCOMPARE(dlgError::Current(), nullptr);
    QVERIFY(!QGuiApplication::overrideCursor());
}

// The engine's refusal by a log beside a register: its main text is the description that names the log, its
// owner and the true cause, never the message file's general text for the number; other errors keep it.
void TestDlgError::refusalByALogBesideNamesItsCause()
{
    QFile f(m_dir->filePath(QStringLiteral("Errormsg.txt")));
    QVERIFY(f.open(QIODevice::Append));
    // Adds a second [DAO] section with a general text for this number, so the check below shows
    // that text is not used for a DAO.Workspace error.
    f.write(QStringLiteral("[DAO]\n3994=Ogólny opis.\n").toUtf8());
    f.close();
    const QString opis = QStringLiteral("Obok pliku bazy danych '/dane/Firma.mdb' leży dziennik zmian "
                                        "'/dane/Firma.mdb-journal' (jego właściciel: użytkownik dzinny).");
    dlgError dlg;
    dlg.ErrorSet(QStringLiteral("BaseConnect"),
                 ErrInfo{jet::ErrForeignLogKept, opis, QStringLiteral("DAO.Workspace"), QString()});
    QCOMPARE(child<QPlainTextEdit>(&dlg, "txtErrorPolski")->toPlainText(), opis);
    QCOMPARE(child<QPlainTextEdit>(&dlg, "txtErrorOpis")->toPlainText(),
             opis + QStringLiteral(" [BaseConnect]"));
    // The same number from the program itself is looked up as every other.
    dlg.ErrorSet(QStringLiteral("P"), ErrInfo{jet::ErrForeignLogKept, opis, AppProductName(), QString()});
    // Here the text begins with the prefix "Błąd programu. ", not with the description.
    QVERIFY(child<QPlainTextEdit>(&dlg, "txtErrorPolski")
                ->toPlainText()
                .startsWith(QStringLiteral("Błąd programu. ")));
    // An ordinary DAO error still takes its text from the message file.
    dlg.ErrorSet(QStringLiteral("Pracownicy:Zapisz"), m_err);
    QCOMPARE(child<QPlainTextEdit>(&dlg, "txtErrorPolski")->toPlainText(),
             QStringLiteral("Powtórzona wartość."));
}

QTEST_MAIN(TestDlgError)
#include "tst_dlgError.moc"
