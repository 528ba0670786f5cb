/*
 * Qt Test suite for the desktop layer without widgets. It covers message box defaults, filter
 * string conversion, mailto link encoding, mail sending through a fake xdg-email script placed
 * first on PATH, starting programs without a shell, and helper exit codes reported later through
 * the caller's handler. init and cleanup give each test a fresh temporary directory and restore
 * PATH, because several tests prepend their own bin folder. Tests that need a scripted desktop
 * create a FakeDesktop on the stack, so it stays installed only for that test.
 */
#include "DesktopMail.h"
#include "DesktopSystem.h"
#include "DzError.h"
#include "FakeDesktop.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void messageBoxDefaults_data();
    void messageBoxDefaults();
    void fileDialogFilters();
    void mailtoLinkEncodesEveryPart();
    void composerGetsEveryPartOfTheMessage_data();
    void composerGetsEveryPartOfTheMessage();
    void missingComposerIsAnError();
    void missingAttachmentStopsTheMail();
    void mailtoRouteOpensTheLink();
    void programStartsWithItsArgumentsAndNoShell();
    void helperExitCodeIsTheAnswer_data();
    void helperExitCodeIsTheAnswer();

private:
    // A stand-in for xdg-email first on PATH, writing its arguments NUL-separated into a file.
    void installFakeComposer();
    QStringList composerArguments();
    QString file(const QString& name, const QByteArray& content = "x");

    QTemporaryDir* m_dir = nullptr;
    QByteArray m_path;
};

// Runs before each test. PATH is saved here, before any test changes it.
void TestDesktop::init()
{
    m_dir = new QTemporaryDir;
    m_path = qgetenv("PATH");
}

void TestDesktop::cleanup()
{
    // PATH is restored before the directory is deleted, so no later test searches a bin folder
    // that is gone.
    qputenv("PATH", m_path);
    delete m_dir;
}

void TestDesktop::installFakeComposer()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("bin"));
    const QString script = m_dir->filePath(QStringLiteral("bin/xdg-email"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // printf '%s\0' writes each argument followed by a NUL, so spaces, newlines and quotes
    // survive. Writing args.tmp and then using mv makes args appear only when it is complete,
    // which composerArguments relies on because it polls for the file's existence.
    f.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + m_dir->filePath(QStringLiteral("args.tmp")).toUtf8() +
            "\"\nmv \"" + m_dir->filePath(QStringLiteral("args.tmp")).toUtf8() + "\" \"" +
            m_dir->filePath(QStringLiteral("args")).toUtf8() + "\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Prepending the folder makes the composer lookup find the fake script before any installed
    // xdg-email.
    qputenv("PATH", m_dir->filePath(QStringLiteral("bin")).toLocal8Bit() + ':' + m_path);
}

QStringList TestDesktop::composerArguments()
{
    const QString path = m_dir->filePath(QStringLiteral("args"));
    // The composer runs as a separate process, so this polls for up to ten seconds. It returns a
    // readable marker list so that a QCOMPARE failure shows why.
    if (!QTest::qWaitFor([&] { return QFile::exists(path); }, 10000))
        return {QStringLiteral("<composer not started>")};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList args = QString::fromUtf8(f.readAll()).split(QChar(0));
    // Each argument ends with a NUL, so splitting leaves one empty item at the end. For example,
    // "a\0b\0" splits to a, b and "", and removing the last item gives a, b.
    args.removeLast();
    return args;
}

QString TestDesktop::file(const QString& name, const QByteArray& content)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    // An open failure is ignored and the path is returned anyway; a test then fails where the file
    // is used.
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

void TestDesktop::messageBoxDefaults_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<MsgAnswer>>("buttons");
    QTest::addColumn<MsgAnswer>("answer");
    QTest::newRow("ok") << Msg::OK << QList<MsgAnswer>{MsgAnswer::OK} << MsgAnswer::OK;
    QTest::newRow("yes-no, no default") << (Msg::YesNo | Msg::Question | Msg::Default2)
                                        << QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::No} << MsgAnswer::No;
    QTest::newRow("yes-no-cancel, third")
        << (Msg::YesNoCancel | Msg::Default3)
        << QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel} << MsgAnswer::Cancel;
    // Default3 with only two buttons falls back to the first button, OK.
    QTest::newRow("default beyond the buttons")
        << (Msg::OKCancel | Msg::Default3) << QList<MsgAnswer>{MsgAnswer::OK, MsgAnswer::Cancel}
        << MsgAnswer::OK;
}

void TestDesktop::messageBoxDefaults()
{
    QFETCH(int, style);
    QFETCH(QList<MsgAnswer>, buttons);
    QFETCH(MsgAnswer, answer);
    QCOMPARE(MsgButtonsOf(style), buttons);
    QCOMPARE(MsgDefaultAnswer(style), answer);
    // Nobody to press a button: the plain desktop answers with the default.
    QTest::ignoreMessage(QtWarningMsg, "Pytanie");
    QCOMPARE(DesktopSystem().MsgBox(QStringLiteral("Pytanie"), style), answer);
}

void TestDesktop::fileDialogFilters()
{
    // Each description|pattern pair becomes one Qt filter. Semicolons between patterns become
    // spaces, *.* becomes *, and a description without a bracketed pattern list gets " (pattern)"
    // appended.
    QCOMPARE(FileDialogFilters(QStringLiteral("Pliki grafiki (*.bmp;*.ico;*.jpg)|*.bmp;*.ico;*.jpg|"
                                              "Wszystkie pliki (*.*)|*.*")),
             QStringList({QStringLiteral("Pliki grafiki (*.bmp *.ico *.jpg)"),
                          QStringLiteral("Wszystkie pliki (*)")}));
    QCOMPARE(FileDialogFilters(QStringLiteral("Tekst|*.txt")), QStringList{QStringLiteral("Tekst (*.txt)")});
    // Empty input gives no filters rather than one empty filter.
    QVERIFY(FileDialogFilters(QString()).isEmpty());
}

void TestDesktop::mailtoLinkEncodesEveryPart()
{
    MailMessage m;
    m.to << QStringLiteral("bledy@firma.pl");
    m.subject = QStringLiteral("Błąd programu & co? #1 =żółć+");
    // The raw & and = in this body would add to and attachment fields if they were not encoded.
    m.body = QStringLiteral("Opis: a&to=obcy@x.pl&attachment=/etc/passwd?x#y\r\nŹródło: DAO");
    m.attachments << file(QStringLiteral("raport 1;2.pdf"));

    const QUrl url = MailtoUrl(m);
    QVERIFY(url.isValid());
    const QByteArray encoded = url.toEncoded();
    QVERIFY2(encoded.startsWith("mailto:bledy@firma.pl?"), encoded.constData());
    // Nothing of the texts stays raw: only the link's own separators.
    QCOMPARE(encoded.count('&'), 2);
    QCOMPARE(encoded.count('?'), 1);
    QVERIFY(!encoded.contains('#'));
    QVERIFY(!encoded.contains(' '));
    // Every non-ASCII letter must be percent-encoded.
    for (char c : encoded)
        QVERIFY(static_cast<unsigned char>(c) < 0x80);

    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).first, QStringLiteral("subject"));
    QCOMPARE(items.at(0).second, m.subject);
    QCOMPARE(items.at(1).first, QStringLiteral("body"));
    QCOMPARE(items.at(1).second, m.body);
    QCOMPARE(items.at(2).first, QStringLiteral("attachment"));
    // The attachment travels as a file URL whose local path, including its space and semicolon,
    // decodes back to the original.
    QCOMPARE(QUrl(items.at(2).second).toLocalFile(), m.attachments.first());
    QCOMPARE(url.path(QUrl::FullyDecoded), QStringLiteral("bledy@firma.pl"));

    // A recipient with separators stays one recipient.
    MailMessage odd;
    odd.to << QStringLiteral("a@b.pl?cc=c@d.pl");
    QCOMPARE(MailtoUrl(odd).path(QUrl::FullyDecoded), odd.to.first());
    // The ?cc= inside the address stays part of the path and does not start a query.
    QVERIFY(!MailtoUrl(odd).hasQuery());
}

void TestDesktop::composerGetsEveryPartOfTheMessage_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("MAPI") << QStringLiteral("0");
    QTest::newRow("Outlook") << QStringLiteral("2");
    QTest::newRow("Outlook 2010") << QStringLiteral("3");
    // An unrecognised route code is expected to reach the composer in the same way as the known
    // ones.
    QTest::newRow("unknown") << QStringLiteral("7");
}

void TestDesktop::composerGetsEveryPartOfTheMessage()
{
    QFETCH(QString, route);
    installFakeComposer();
    MailMessage m;
    // A recipient that looks like an option must arrive as the value after --to.
    m.to << QStringLiteral("jan.kowalski@firma.pl") << QStringLiteral("--attach");
    m.subject = QStringLiteral("Raport: żółć");
    // Quotes, CR/LF and $(touch nie) check that the text is passed without a shell; the check
    // follows the call.
    m.body = QStringLiteral("Wiersz 1\r\nWiersz 2 & \"cudzysłów\" $(touch nie)");
    m.attachments << file(QStringLiteral("a.pdf")) << file(QStringLiteral("raport z dnia; 1.pdf"));

    MailSend(route, m);
    QCOMPARE(composerArguments(),
             QStringList({QStringLiteral("--utf8"), QStringLiteral("--to"), m.to.at(0),
                          QStringLiteral("--to"), m.to.at(1), QStringLiteral("--subject"), m.subject,
                          QStringLiteral("--body"), m.body, QStringLiteral("--attach"), m.attachments.at(0),
                          QStringLiteral("--attach"), m.attachments.at(1)}));
    // A file named nie would mean the body had been run by a shell.
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("nie"))));

    // Empty texts are left out (the composer refuses an option without its text).
    QFile::remove(m_dir->filePath(QStringLiteral("args")));
    MailSend(route, MailMessage{});
    QCOMPARE(composerArguments(), QStringList{QStringLiteral("--utf8")});
}

void TestDesktop::missingComposerIsAnError()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("empty"));
    // PATH now holds only an empty folder, so xdg-email cannot be found and MailSend must throw at
    // once.
    qputenv("PATH", m_dir->filePath(QStringLiteral("empty")).toLocal8Bit());
    try {
        MailSend(QStringLiteral("0"), MailMessage{{QStringLiteral("a@b.pl")}, QStringLiteral("t"), {}, {}});
        QFAIL("no error");
    } catch (const DzError& e) {
        QCOMPARE(e.number(), ErrNoMailComposer);
    }
}

void TestDesktop::missingAttachmentStopsTheMail()
{
    FakeDesktop fake;
    MailMessage m;
    // The second attachment is never created.
    m.attachments << file(QStringLiteral("jest.pdf")) << m_dir->filePath(QStringLiteral("brak.pdf"));
    for (const QString& route : {QStringLiteral("0"), QStringLiteral("1")}) {
        try {
            MailSend(route, m);
            QFAIL("no error");
        } catch (const DzError& e) {
            // Both routes reject the message before anything is handed on. fake.mails and
            // fake.urls stay empty, and the error names the missing file.
            QCOMPARE(e.number(), 53L);
            QVERIFY(e.description().contains(QStringLiteral("brak.pdf")));
        }
    }
    QVERIFY(fake.mails.isEmpty());
    QVERIFY(fake.urls.isEmpty());
}

void TestDesktop::mailtoRouteOpensTheLink()
{
    FakeDesktop fake;
    MailMessage m{{QStringLiteral("a@b.pl")}, QStringLiteral("Temat"), QStringLiteral("Treść"), {}};
    MailSend(QStringLiteral("1"), m);
    // Route 1 goes through the installed desktop's OpenUrl with the same link that MailtoUrl
    // builds, not through the composer.
    QCOMPARE(fake.urls, QList<QUrl>{MailtoUrl(m)});
    QVERIFY(fake.mails.isEmpty());

    // No handler takes the link: at once, or later through the caller's handler, as a missing composer.
    fake.openUrlResult = false;
    fake.failAtOnce = true;
    // With failAtOnce the fake's OpenUrl returns false, and MailSend turns that into a thrown
    // DzError.
    QVERIFY_THROWS_EXCEPTION(DzError, MailSend(QStringLiteral("1"), m));
    fake.failAtOnce = false;
    long numer = 0;
    MailSend(QStringLiteral("1"), m, [&numer] {
        try {
            // The bare rethrow works only because the handler is called while the failure is being
            // handled; it lets the test read the DzError.
            throw;
        } catch (const DzError& e) {
            numer = e.number();
        }
    });
    // The failure is posted, so nothing has arrived yet. QTRY_COMPARE spins the event loop until
    // it comes, reported as ErrNoMailComposer rather than the fake's openUrlError.
    QCOMPARE(numer, 0);
    QTRY_COMPARE(numer, ErrNoMailComposer);
}

void TestDesktop::programStartsWithItsArgumentsAndNoShell()
{
    installFakeComposer();
    // The fake composer script serves here as any program that records its arguments.
    const QString program = m_dir->filePath(QStringLiteral("bin/xdg-email"));
    const QStringList args{QStringLiteral("z odstępem"), QStringLiteral("$(touch nie); echo"),
                           QStringLiteral("*")};
    QVERIFY(DesktopSystem().StartProgram(program, args, m_dir->path()));
    QCOMPARE(composerArguments(), args);
    // The space, the $( ) and the * arrive unchanged, and no file nie appears in the working
    // directory.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("nie"))));
    // A program that does not exist makes StartProgram return false.
    QVERIFY(!DesktopSystem().StartProgram(m_dir->filePath(QStringLiteral("brak")), {}));
}

void TestDesktop::helperExitCodeIsTheAnswer_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("xdg-open took it") << QStringLiteral("xdg-open") << 0;
    QTest::newRow("xdg-open: no browser") << QStringLiteral("xdg-open") << 3;
    QTest::newRow("xdg-open: no such file") << QStringLiteral("xdg-open") << 2;
    QTest::newRow("xdg-open: the program failed") << QStringLiteral("xdg-open") << 4;
    QTest::newRow("xdg-email took it") << QStringLiteral("xdg-email") << 0;
    // The rows cover exit code 0 (the helper took the request) and non-zero codes that map to
    // different errors.
    QTest::newRow("xdg-email: no mail program") << QStringLiteral("xdg-email") << 3;
    QTest::newRow("xdg-email: action failed") << QStringLiteral("xdg-email") << 4;
    QTest::newRow("xdg-email: attachment unreadable") << QStringLiteral("xdg-email") << 5;
}

// A desktop helper that starts but finds no program to take the address fails: the call returns at once,
// without waiting for the helper, and the failure reaches the caller's handler when the helper ends.
void TestDesktop::helperExitCodeIsTheAnswer()
{
    QFETCH(QString, helper);
    QFETCH(int, exitCode);
    QDir(m_dir->path()).mkdir(QStringLiteral("bin"));
    const QString znacznik = m_dir->filePath(QStringLiteral("koniec"));
    QFile f(m_dir->filePath(QStringLiteral("bin/") + helper));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The script sleeps one second before it writes the marker and exits, so a call that waited
    // for the helper would take at least 1000 ms.
    f.write("#!/bin/sh\nsleep 1\ntouch '" + znacznik.toUtf8() + "'\nexit " + QByteArray::number(exitCode) +
            "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", m_dir->filePath(QStringLiteral("bin")).toLocal8Bit() + ':' + m_path);

    DesktopSystem desktop;
    long numer = 0;
    QString opis;
    const DesktopFailed zapisz = [&numer, &opis] {
        try {
            throw;
        } catch (const DzError& e) {
            numer = e.number();
            opis = e.description();
        }
    };
    QElapsedTimer czas;
    czas.start();
    if (helper == QLatin1String("xdg-open"))
        QVERIFY(desktop.OpenUrl(QUrl(QStringLiteral("https://example.pl/")), zapisz));
    else
        desktop.ComposeMail(MailMessage{{QStringLiteral("a@b.pl")}, QStringLiteral("t"), {}, {}}, zapisz);
    // The 800 ms bound sits below the helper's one-second sleep.
    QVERIFY2(czas.elapsed() < 800, qPrintable(QString::number(czas.elapsed())));
    QCOMPARE(numer, 0);
    // The marker shows that the helper has finished; the handler may still be pending.
    QTRY_VERIFY(QFile::exists(znacznik));
    if (exitCode == 0) {
        // After a success, the test waits a little longer so that any failure posted by mistake
        // would have time to arrive.
        QTest::qWait(300);
        QCOMPARE(numer, 0);
        return;
    }
    // What the helper's end says reaches the handler: the file missing, no program, or the program failed.
    const bool otwarcie = helper == QLatin1String("xdg-open");
    // Exit 2 or 5 gives ErrOpenMissing. Exit 3 gives ErrNoOpener for xdg-open and
    // ErrNoMailComposer for xdg-email. Other codes give ErrOpenerFailed for xdg-open and
    // ErrNoMailComposer for xdg-email, so xdg-email exiting 4 gives ErrNoMailComposer.
    const long oczekiwany = exitCode == 2 || exitCode == 5 ? ErrOpenMissing
                            : exitCode == 3                ? (otwarcie ? ErrNoOpener : ErrNoMailComposer)
                                                           : (otwarcie ? ErrOpenerFailed : ErrNoMailComposer);
    QTRY_COMPARE(numer, oczekiwany);
    // Composer failures also carry the shared missing-composer text.
    if (oczekiwany == ErrNoMailComposer)
        QCOMPARE(opis, MailComposerMissingText());
}

// The suite needs no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_Desktop.moc"
