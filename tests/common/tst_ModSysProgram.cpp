/*
 * Tests the program-wide helpers against a fake desktop and a fake main window: the single-copy
 * check, which uses the registry value "Instancje" under ProgramKey and message boxes; opening
 * files and web pages; the mail question sent by the route in OptBezMapi; the timer; refreshing
 * every loaded grid window; and main window sizing. Most tests put a FakeDesktop or FakeMainWindow
 * on the stack and read back what it recorded, such as calls, message boxes, URLs and mails. The
 * single-copy test writes the registry, so it first rebuilds its key.
 */
#include "AppInfo.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "IGridRefresh.h"
#include "ModSysForm.h"
#include "ModSysProgram.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "WindowRegistry.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Made the program key; its last part "Deruroraz" is deleted and recreated so that "Instancje"
// starts out missing.
const QString ParentKey = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz");

// A grid window that counts GridRefresh calls and, when built with fail true, throws after
// counting, so a test sees both which windows were reached and that one throwing window does not
// stop the rest.
class ListForm : public QWidget, public IGridRefresh
{
public:
    explicit ListForm(const QString& name, bool fail = false) : m_fail(fail) { setObjectName(name); }
    int refreshed = 0;
    void GridRefresh() override
    {
        // Counted before the throw, so the failing window still reports 1.
        ++refreshed;
        if (m_fail)
            throw std::runtime_error("grid");
    }

private:
    bool m_fail;
};

} // namespace

class TestModSysProgram : public QObject
{
    Q_OBJECT

private slots:
    void singleInstanceWithRunningCopy();
    void plikOtworz();
    void pytanieEmail_data();
    void pytanieEmail();
    void brakProgramu_data();
    void brakProgramu();
    void timerSet();
    void gridRefreshAll();
    void windowSize();
};

void TestModSysProgram::singleInstanceWithRunningCopy()
{
    ProgramKey = ParentKey;
    // Deleting the tree and then creating the key clears any "Instancje" left by an earlier run,
    // which the default-value check below needs.
    RegKeyDeleteTree(QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix"), QStringLiteral("Deruroraz"));
    RegKeyCreate(ProgramKey);
    FakeDesktop desktop;

    // No other copy: this one takes the lock and is brought to the front maximised when a later copy asks.
    QVERIFY(!SingleInstance());
    QCOMPARE(desktop.instanceCalls, QStringList{"lock"});
    // The raise handler is connected at lock time; calling it once a FakeMainWindow exists must
    // show that window maximised.
    QVERIFY(desktop.instanceRaiseRequested);
    {
        FakeMainWindow main;
        desktop.instanceRaiseRequested();
        QVERIFY(main.isVisible());
        QVERIFY(main.windowState() & Qt::WindowMaximized);
    }

    // Another copy holds the lock. "Instancje" missing: the default "1" is read and stored, nobody is asked.
    desktop.instanceLockResult = false;
    desktop.instanceCalls.clear();
    QVERIFY(!SingleInstance());
    // The missing value is written back as "1", so a later run reads it without asking.
    QCOMPARE(RegValueGet(ProgramKey, QStringLiteral("Instancje")).toString(), QStringLiteral("1"));
    QCOMPARE(desktop.msgBoxes.size(), 0);
    QCOMPARE(desktop.instanceCalls, QStringList{"lock"});

    // Asked; Yes runs a second copy.
    RegSave(ProgramKey, QStringLiteral("Instancje"), QStringLiteral("0"));
    desktop.msgAnswers = {MsgAnswer::Yes};
    desktop.instanceCalls.clear();
    QVERIFY(!SingleInstance());
    QCOMPARE(desktop.msgBoxes.size(), 1);
    QCOMPARE(desktop.msgBoxes.at(0).text,
             QStringLiteral("Aplikacja o nazwie %1 została już uruchomiona. Uruchomić drugą kopię aplikacji?")
                 .arg(AppTitle()));
    QCOMPARE(desktop.msgBoxes.at(0).title, QStringLiteral("Program ") + AppTitle());
    QCOMPARE(desktop.msgBoxes.at(0).style, int(Msg::YesNo | Msg::Question | Msg::Default2));
    // "answers" comes between the lock and the question: a running copy is checked for an answer
    // before the user is asked.
    QCOMPARE(desktop.instanceCalls, (QStringList{"lock", "answers"}));

    // No: the running copy is asked to come to the front and this start ends.
    desktop.msgAnswers = {MsgAnswer::No};
    desktop.instanceCalls.clear();
    QVERIFY(SingleInstance());
    // True means this start should end; "raise" is recorded only on the No path.
    QCOMPARE(desktop.instanceCalls, (QStringList{"lock", "answers", "raise"}));

    // A lock holder that does not answer: nothing to bring to the front, the start goes on unasked.
    desktop.instanceAnswersResult = false;
    QVERIFY(!SingleInstance());
    // Still 2, one box each from the Yes and the No runs: a holder that does not answer adds no
    // question.
    QCOMPARE(desktop.msgBoxes.size(), 2);
}

void TestModSysProgram::plikOtworz()
{
    FakeDesktop desktop;
    QTemporaryDir dir;
    // An empty .chm file is made so that it exists, while Deruroraz.pdf is never created and gives
    // the other message.
    QFile help(dir.filePath(QStringLiteral("Deruroraz.chm")));
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    desktop.defaultProgramResult = false;
    const QString hint = QStringLiteral("Zainstaluj przeglądarkę plików pomocy.");
    const QString check =
        QStringLiteral("Sprawdź, czy plik: %1 jest dostępny. Sprawdź foldery programu - menu "
                       "Narzędzia, polecenie Parametry programu.");

    QVERIFY(!PlikOtworz(QStringLiteral("Deruroraz.pdf"), dir.path(), hint));
    QCOMPARE(desktop.msgBoxes.last().text,
             check.arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("Deruroraz.pdf")))));
    QCOMPARE(desktop.msgBoxes.last().title, QStringLiteral("Błąd otwarcia pliku"));

    // The file is there and no program opens it: that is what is said, naming the file.
    QVERIFY(!PlikOtworz(QStringLiteral("Deruroraz.chm"), dir.path(), hint));
    QCOMPARE(desktop.msgBoxes.last().text,
             QStringLiteral("Nie można otworzyć pliku: %1. Na tym komputerze nie ma programu, który otwiera "
                            "pliki typu .chm. %2")
                 .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("Deruroraz.chm"))), hint));
    QCOMPARE(desktop.msgBoxes.last().title, QStringLiteral("Brak programu do otwarcia pliku"));

    desktop.defaultProgramResult = true;
    QVERIFY(PlikOtworz(QStringLiteral("Deruroraz.chm"), dir.path(), hint));
    // A successful open adds no box, so the count stays at the 2 from the two failures above.
    QCOMPARE(desktop.msgBoxes.size(), 2);
    QCOMPARE(desktop.defaultProgramPaths.last(), dir.filePath(QStringLiteral("Deruroraz.chm")));
    // The file goes to the default-program call, not out as a URL.
    QVERIFY(desktop.urls.isEmpty());
}

void TestModSysProgram::pytanieEmail_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("mailto") << "1";
    QTest::newRow("composer 0") << "0";
    QTest::newRow("outlook") << "2";
    QTest::newRow("outlook 2010") << "3";
    QTest::newRow("other") << "7";
}

void TestModSysProgram::pytanieEmail()
{
    QFETCH(QString, route);
    FakeDesktop desktop;
    // Route "1" sends a mailto URL whose subject lacks "Dembrix"; every other route composes a
    // mail, and only "2" and "3" fill the body with the placeholder.
    OptBezMapi = route;
    PytanieEmail();
    // The busy pointer must be released again once the mail is handed over.
    QVERIFY(!MousePointerIsBusy());
    const QString subject = QStringLiteral("Pytanie Dembrix %1 wersja %2").arg(AppTitle(), AppVersion());
    if (route == QLatin1String("1")) {
        QCOMPARE(desktop.urls.size(), 1);
        const QUrl url = desktop.urls.at(0);
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), AdresBledow());
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Pytanie %1 wersja %2").arg(AppTitle(), AppVersion()));
        QVERIFY(desktop.mails.isEmpty());
        return;
    }
    QCOMPARE(desktop.mails.size(), 1);
    const MailMessage& mail = desktop.mails.at(0);
    QCOMPARE(mail.subject, subject);
    QCOMPARE(mail.to.size(), 1);
    QVERIFY(mail.to.at(0).contains(AdresBledow()));
    QVERIFY(mail.attachments.isEmpty());
    if (route == QLatin1String("2") || route == QLatin1String("3"))
        QCOMPARE(mail.body, QStringLiteral("<Tutaj wpisz treść pytania>"));
    else
        QVERIFY(mail.body.isEmpty());
}

void TestModSysProgram::brakProgramu_data()
{
    QTest::addColumn<QString>("co"); // the mail route, or "www" for the web page
    QTest::addColumn<QString>("tytul");
    QTest::addColumn<bool>("odRazu"); // the helper is missing (else it starts and fails later)
    // Each target is tried both ways, failing at once or after it starts.
    for (const bool odRazu : {false, true}) {
        const char* kiedy = odRazu ? ", helper missing" : ", helper fails later";
        QTest::addRow("mailto%s", kiedy) << "1"
                                         << "Brak programu pocztowego" << odRazu;
        QTest::addRow("composer%s", kiedy) << "0"
                                           << "Brak programu pocztowego" << odRazu;
        QTest::addRow("outlook 2010%s", kiedy) << "3"
                                               << "Brak programu pocztowego" << odRazu;
        QTest::addRow("www%s", kiedy) << "www"
                                      << "Brak przeglądarki internetowej" << odRazu;
    }
}

// A desktop without a mail program or a browser: the user is told what is missing.
void TestModSysProgram::brakProgramu()
{
    QFETCH(QString, co);
    QFETCH(QString, tytul);
    QFETCH(bool, odRazu);
    FakeDesktop desktop;
    // Every way to open a page or mail fails here; failAtOnce picks whether it fails inside the
    // call or later.
    desktop.openUrlResult = false;
    desktop.composeMailError = ErrNoMailComposer;
    desktop.failAtOnce = odRazu;
    if (co == QLatin1String("www")) {
        StronaOtworz(QUrl(QStringLiteral("https://www.deruroraz.pl")));
    } else {
        OptBezMapi = co;
        PytanieEmail();
    }
    QVERIFY(!MousePointerIsBusy());
    // With odRazu the box is already shown when the call returns; otherwise there is none yet, and
    // QTRY_COMPARE runs the event loop until the later failure shows it.
    QCOMPARE(desktop.msgBoxes.size(), odRazu ? 1 : 0);
    QTRY_COMPARE(desktop.msgBoxes.size(), 1);
    // The pointer must not stay busy after a delayed failure either.
    QVERIFY(!MousePointerIsBusy());
    QCOMPARE(desktop.msgBoxes[0].title, tytul);
    QCOMPARE(desktop.msgBoxes[0].style, Msg::OK | Msg::Exclamation);
    if (co == QLatin1String("www"))
        QVERIFY(desktop.msgBoxes[0].text.contains(QStringLiteral("https://www.deruroraz.pl")));
}

void TestModSysProgram::timerSet()
{
    FakeMainWindow main;
    TimerLicznik = 5;
    // 10 gives an interval of 60000 and resets the counter from 5 to 0.
    TimerSet(10);
    QVERIFY(main.mdiTimer()->isActive());
    QCOMPARE(main.mdiTimer()->interval(), 60000);
    QCOMPARE(TimerLicznik, 0);
    TimerLicznik = 7;
    // 0 stops the timer and leaves the counter at 7; -1 below also leaves it stopped.
    TimerSet(0);
    QVERIFY(!main.mdiTimer()->isActive());
    QCOMPARE(TimerLicznik, 7);
    TimerSet(-1);
    QVERIFY(!main.mdiTimer()->isActive());
}

void TestModSysProgram::gridRefreshAll()
{
    // Going by the results: "karKVKAR", "dajDOK" and "karSWPRA" are refreshed, "dokKVKAR" is not,
    // and "karKVPAN" is a widget with no GridRefresh at all.
    auto* items = new ListForm(QStringLiteral("karKVKAR"));
    auto* failing = new ListForm(QStringLiteral("dajDOK"), true);
    auto* card = new ListForm(QStringLiteral("dokKVKAR"));
    auto* people = new ListForm(QStringLiteral("karSWPRA"));
    auto* plain = new QWidget;
    plain->setObjectName(QStringLiteral("karKVPAN"));
    for (QWidget* w :
         {static_cast<QWidget*>(items), static_cast<QWidget*>(failing), static_cast<QWidget*>(plain),
          static_cast<QWidget*>(card), static_cast<QWidget*>(people)})
        FormLoad(w);
    GridRefreshAll();
    QCOMPARE(items->refreshed, 1);
    QCOMPARE(failing->refreshed, 1);
    // "karSWPRA" is loaded after the throwing "dajDOK", so a throw does not stop the loop.
    QCOMPARE(people->refreshed, 1); // the failing window before it was skipped
    QCOMPARE(card->refreshed, 0);
    // The windows have no parent, so they are deleted by hand in the same order they were loaded.
    for (QWidget* w :
         {static_cast<QWidget*>(items), static_cast<QWidget*>(failing), static_cast<QWidget*>(plain),
          static_cast<QWidget*>(card), static_cast<QWidget*>(people)})
        delete w;
}

void TestModSysProgram::windowSize()
{
    FakeMainWindow main;
    // "800x600" sets the frame to exactly that size and leaves the window unmaximised.
    WindowSize(QStringLiteral("800x600"));
    QVERIFY(!(main.windowState() & Qt::WindowMaximized));
    QCOMPARE(main.frameGeometry().size(), QSize(800, 600));
    // An empty size maximises.
    WindowSize(QString());
    QVERIFY(main.windowState() & Qt::WindowMaximized);
    WindowSize(QStringLiteral("1024x768"));
    // From maximised, "1024x768" returns to the normal state at that size.
    QCOMPARE(main.windowState(), Qt::WindowNoState);
    QCOMPARE(main.frameGeometry().size(), QSize(1024, 768));
    WindowSize(QStringLiteral("1024x769"));
    // "1024x769", one pixel taller, maximises instead.
    QVERIFY(main.windowState() & Qt::WindowMaximized);
}

int main(int argc, char* argv[])
{
    // A QApplication is needed because the tests build widgets.
    QApplication app(argc, argv);
    TestModSysProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ModSysProgram.moc"
