#include "DesktopSystem.h"
#include "FakeDesktop.h"
#include "ProgramRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <cstdio>

namespace {

QString sh()
{
    return QStringLiteral("/bin/sh");
}

// The running copy started by the test: takes the lock, says "ready" and ends once asked to come to the
// front.
int runRunningCopy(const QString& name)
{
    DesktopSystem desktop;
    if (!desktop.InstanceLock(name, [] {
            std::printf("raised\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }))
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(30000, [] { QCoreApplication::exit(2); });
    return QCoreApplication::exec();
}

} // namespace

// Programs waited for (their input, end and exit code, and the user stopping them) and the single-instance
// lock with its socket.
class TestDesktopRun : public QObject
{
    Q_OBJECT
private slots:
    void programEnds_data();
    void programEnds();
    void stopAsksFirstAndEndsTheProgram();
    void instanceLockAndRaise();
};

void TestDesktopRun::programEnds_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("exitCode");
    // The input arrives whole and the standard input is closed after it.
    QTest::newRow("input and exit code")
        << sh() << QStringList{"-c", "read x; cat >/dev/null; [ \"$x\" = 'tajne hasło' ] && exit 3; exit 1"}
        << QByteArray("tajne hasło\n") << int(ProgramEnd::Finished) << 3;
    QTest::newRow("no input") << sh() << QStringList{"-c", "cat >/dev/null; exit 0"} << QByteArray()
                              << int(ProgramEnd::Finished) << 0;
    QTest::newRow("killed") << sh() << QStringList{"-c", "kill -9 $$"} << QByteArray()
                            << int(ProgramEnd::Crashed) << -1;
    QTest::newRow("missing") << QStringLiteral("/nonexistent/strukton") << QStringList() << QByteArray()
                             << int(ProgramEnd::NotStarted) << -1;
}

void TestDesktopRun::programEnds()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, end);
    QFETCH(int, exitCode);
    ProgramRun run;
    run.program = program;
    run.arguments = arguments;
    run.input = input;
    const ProgramResult result = DesktopSystem().RunProgram(run);
    QCOMPARE(int(result.end), end);
    if (result.end == ProgramEnd::Finished)
        QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.processId != 0, result.end != ProgramEnd::NotStarted);
    QCOMPARE(result.Ok(), end == int(ProgramEnd::Finished) && exitCode == 0);
}

// "Przerwij" asks first: No lets the program go on, Yes ends it at once. A run without a stop question
// cannot be stopped by the user.
void TestDesktopRun::stopAsksFirstAndEndsTheProgram()
{
    FakeDesktop desktop;
    desktop.msgAnswers = {MsgAnswer::No, MsgAnswer::Yes};
    ProgramRun run;
    run.program = sh();
    run.arguments = {QStringLiteral("-c"), QStringLiteral("sleep 30")};
    run.stopQuestion = QStringLiteral("Przerwać?");
    QList<bool> stopped;
    QElapsedTimer clock;
    clock.start();
    ProgramRunner runner(run);
    const ProgramResult result = runner.Run([&stopped](ProgramRunner& r) {
        QTimer::singleShot(50, r.Context(), [&stopped, &r] { stopped << r.AskStop(); });
        QTimer::singleShot(300, r.Context(), [&stopped, &r] { stopped << r.AskStop(); });
    });
    QCOMPARE(stopped, (QList<bool>{false, true}));
    QCOMPARE(int(result.end), int(ProgramEnd::Stopped));
    QVERIFY(!result.Ok());
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(desktop.msgBoxes.size(), 2);
    QCOMPARE(desktop.msgBoxes.at(0).text, QStringLiteral("Przerwać?"));
    QCOMPARE(desktop.msgBoxes.at(0).style, Msg::YesNo | Msg::Question | Msg::Default2);

    run.stopQuestion.clear();
    run.arguments = {QStringLiteral("-c"), QStringLiteral("sleep 0.3")};
    ProgramRunner plain(run);
    bool asked = true;
    QCOMPARE(int(plain.Run([&asked](ProgramRunner& r) { asked = r.AskStop(); }).end),
             int(ProgramEnd::Finished));
    QVERIFY(!asked);
    QCOMPARE(desktop.msgBoxes.size(), 2);
}

void TestDesktopRun::instanceLockAndRaise()
{
    // Short: the socket's full path must fit a local socket address.
    const QString name = QStringLiteral("dz") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--running-copy"), name});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    while (!output.contains("ready") && child.waitForReadyRead(20000))
        output += child.readAllStandardOutput();
    QVERIFY(output.contains("ready"));

    DesktopSystem desktop;
    QVERIFY(!desktop.InstanceLock(name, {}));
    QVERIFY(desktop.InstanceAnswers(name));
    QVERIFY(!child.waitForFinished(200)); // only asked whether it answers
    QVERIFY(desktop.InstanceRaise(name));
    QVERIFY(child.waitForFinished(20000));
    output += child.readAllStandardOutput();
    QVERIFY(output.contains("raised"));
    QCOMPARE(child.exitCode(), 0);

    // The copy has ended: its lock is free and this one takes it, once.
    QVERIFY(!desktop.InstanceAnswers(name));
    int raised = 0;
    QVERIFY(desktop.InstanceLock(name, [&raised] { ++raised; }));
    QVERIFY(desktop.InstanceLock(name, {}));
    QVERIFY(desktop.InstanceRaise(name));
    QTRY_COMPARE(raised, 1);
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--running-copy") == 0)
        return runRunningCopy(QString::fromLocal8Bit(argv[2]));
    TestDesktopRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DesktopRun.moc"
