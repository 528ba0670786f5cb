/*
 * Exercises the error module: an INI reader and writer, mapping an error source to a section,
 * looking up explanations in Errormsg.txt, writing Error.log entries, and sending an error report
 * or mail by each route. init gives every test a fresh temporary folder as FolderPakiet. It also
 * installs an ErrorShow handler that records each reported error in m_reported. cleanup removes
 * both, so no test sees another's files or reports. Mails, opened URLs and message boxes are read
 * back from the FakeDesktop in scope, so the tests compare them directly.
 */
#include "AppInfo.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "ModSysError.h"
#include "ModSysIni.h"
#include "ModSysMail.h"
#include "ModSysSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// Fixed sentence that a fallback explanation from ErrorOpisRead carries, followed by
// AdresBledow(). shippedMessageFileExplainsTheProgramsErrors treats its absence as proof that an
// entry of its own was found.
const QString Tail = QStringLiteral("Jeżeli nie jesteś w stanie określić przyczyny błędu wyślij informację o "
                                    "okolicznościach jego występowania na adres: ");

// Builds a single-byte encoding without a codec. Each letter found in polish is replaced by the
// byte at the same index in cp, and any other character is cast to char. Only ASCII and those
// eighteen letters come through intact. It is used to write message files in the legacy encoding
// that the reader must also accept.
QByteArray toCp1250(const QString& text)
{
    // Only the Polish letters and ASCII are needed here.
    static const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QByteArray cp = "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
    QByteArray out;
    for (QChar c : text) {
        const qsizetype i = polish.indexOf(c);
        // Example: 'ż' is at index 8 in polish, so the ninth byte of cp is written. 'a' is not
        // found, so its own code is written.
        out += i >= 0 ? cp.at(i) : char(c.unicode());
    }
    return out;
}

// Returns the file decoded as UTF-8, or an empty string when it cannot be opened. A missing file
// therefore fails the caller's comparison instead of this helper.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Qt Test fixture. Each private slot is a test, each _data slot fills the rows for the slot of the
// same name, and init and cleanup run around every row.
class TestModSysError : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void iniReadsAndWritesInPlace();
    void iniReadsWindows1250();
    void sectionOfASource_data();
    void sectionOfASource();
    void explanationLookup_data();
    void explanationLookup();
    void missingMessageFileNamesIt();
    void shippedMessageFileExplainsTheProgramsErrors();
    void logEntryLayoutAndTwoErrorsInOneMinute();
    void logMovesToTheUsersFolderWhenTheProgramFolderIsNotWritable();
    void reportByEachRoute_data();
    void reportByEachRoute();
    void outlookAttachments_data();
    void outlookAttachments();
    void outlookWithoutComposerOrAttachment();
    void outlook2010Recipient_data();
    void outlook2010Recipient();

private:
    void writeFile(const QString& name, const QByteArray& bytes);

    // Folder of the current test, also set as FolderPakiet. Deleting it in cleanup removes every
    // file the test wrote.
    QTemporaryDir* m_dir = nullptr;
    // Errors that reached the ErrorShow handler, as "procedure:number" (e.g.
    // "SendOutlookMail:53"). Cleared by init.
    QStringList m_reported;
};

void TestModSysError::init()
{
    m_dir = new QTemporaryDir;
    // FolderPakiet decides where Errormsg.txt and Error.log are looked for, so the tests work only
    // with their own copies.
    FolderPakiet = m_dir->path();
    m_reported.clear();
    ErrorShowSetHandler([this](const QString& proc, const ErrInfo& e) {
        m_reported << QStringLiteral("%1:%2").arg(proc).arg(e.Number);
    });
}

void TestModSysError::cleanup()
{
    // The handler captures this, so it is removed before the fixture state goes away. After that
    // it cannot be called past the end of the test.
    ErrorShowSetHandler(nullptr);
    FolderPakiet.clear();
    delete m_dir;
}

// Writes the bytes verbatim into the test folder. A failing QVERIFY here only returns from this
// helper; the failure is still recorded against the test.
void TestModSysError::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(m_dir->filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Section and key names match in any case. Spaces before a key and around '=' are ignored, and
// surrounding double quotes are stripped while the spaces inside them stay. A missing key or a
// missing file gives the supplied default.
void TestModSysError::iniReadsAndWritesInPlace()
{
    writeFile(QStringLiteral("a.ini"), "[Alfa]\r\nx = 1\r\n y=\"  cytat  \"\r\n\r\n[Beta]\r\nz=3\r\n");
    const QString file = m_dir->filePath(QStringLiteral("a.ini"));
    QCOMPARE(IniRead(file, QStringLiteral("ALFA"), QStringLiteral("X")), QStringLiteral("1"));
    QCOMPARE(IniRead(file, QStringLiteral("alfa"), QStringLiteral("y")), QStringLiteral("  cytat  "));
    QCOMPARE(IniRead(file, QStringLiteral("Beta"), QStringLiteral("x"), QStringLiteral("brak")),
             QStringLiteral("brak"));
    QCOMPARE(IniRead(m_dir->filePath(QStringLiteral("nie ma.ini")), QStringLiteral("A"), QStringLiteral("x"),
                     QStringLiteral("d")),
             QStringLiteral("d"));

    // Writing into an existing section replaces a matching key in place, taking the key spelling
    // from the call ('X'). It keeps the section's own spelling 'Alfa' and untouched lines such as
    // ' y'. New keys go after the section's last key line, before the blank line. A line break
    // inside a value becomes a single space, so each value stays on one line.
    QVERIFY(IniWriteSection(file, QStringLiteral("alfa"),
                            {{QStringLiteral("X"), QStringLiteral("9")},
                             {QStringLiteral("nowy"), QStringLiteral("wiersz 1\r\nwiersz 2")}}));
    // A section that does not exist is appended at the end of the file.
    QVERIFY(IniWriteSection(file, QStringLiteral("Gamma"), {{QStringLiteral("k"), QStringLiteral("ż")}}));
    // The expected text shows that CRLF line ends are kept and that the file is written as UTF-8,
    // since readAll decodes 'ż' from it.
    QCOMPARE(readAll(file),
             QStringLiteral("[Alfa]\r\nX=9\r\n y=\"  cytat  \"\r\nnowy=wiersz 1 wiersz 2\r\n\r\n"
                            "[Beta]\r\nz=3\r\n[Gamma]\r\nk=ż\r\n"));

    const QString fresh = m_dir->filePath(QStringLiteral("nowy.ini"));
    // A file that does not exist yet is created holding just the new section.
    QVERIFY(IniWriteSection(fresh, QStringLiteral("S"), {{QStringLiteral("a"), QStringLiteral("b")}}));
    QCOMPARE(readAll(fresh), QStringLiteral("[S]\r\na=b\r\n"));
    // Fails, returning false, when the file's folder does not exist, even with no keys to write.
    QVERIFY(!IniWriteSection(m_dir->filePath(QStringLiteral("brak/x.ini")), QStringLiteral("S"), {}));
}

// The same text is written once in the legacy single-byte encoding and once as UTF-8 with a
// three-byte prefix. Both files must read back identically, so IniRead has to tell the encodings
// apart by the bytes alone.
void TestModSysError::iniReadsWindows1250()
{
    const QString text = QStringLiteral("[DAO]\r\n3022=Zduplikowana wartość; źródło: ŻÓŁĆ\r\n");
    writeFile(QStringLiteral("cp.ini"), toCp1250(text));
    writeFile(QStringLiteral("utf.ini"), "\xEF\xBB\xBF" + text.toUtf8());
    for (const QString& name : {QStringLiteral("cp.ini"), QStringLiteral("utf.ini")})
        QCOMPARE(IniRead(m_dir->filePath(name), QStringLiteral("DAO"), QStringLiteral("3022")),
                 QStringLiteral("Zduplikowana wartość; źródło: ŻÓŁĆ"));

    // A Windows-1250 file keeps its letters when written back (as UTF-8).
    const QString cp = m_dir->filePath(QStringLiteral("cp.ini"));
    // Rewriting one key of the legacy-encoded file must not damage the letters of the other keys.
    // The read below checks them after the rewrite.
    QVERIFY(IniWriteSection(cp, QStringLiteral("DAO"),
                            {{QStringLiteral("3021"), QStringLiteral("Brak rekordu")}}));
    QCOMPARE(IniRead(cp, QStringLiteral("DAO"), QStringLiteral("3022")),
             QStringLiteral("Zduplikowana wartość; źródło: ŻÓŁĆ"));
}

// A source starting with "DAO." maps to section DAO, but only in that case: "dao.Recordset" stays
// as it is. The program's own product name maps to Program. Any other source is its own section.
void TestModSysError::sectionOfASource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("section");
    QTest::newRow("database") << QStringLiteral("DAO.Database") << QStringLiteral("DAO");
    QTest::newRow("lower case dao") << QStringLiteral("dao.Recordset") << QStringLiteral("dao.Recordset");
    QTest::newRow("program") << AppProductName() << QStringLiteral("Program");
    QTest::newRow("component") << QStringLiteral("Outlook") << QStringLiteral("Outlook");
}

void TestModSysError::sectionOfASource()
{
    QFETCH(QString, source);
    QFETCH(QString, section);
    QCOMPARE(ErrorSection(source), section);
}

// Every case runs twice: once with Errormsg.txt in UTF-8 and once in the legacy encoding. An
// expected value ending in ". " marks a fallback to the general sentence for DAO or for Program.
// Program also covers an empty value and an unknown section. explanationLookup then appends Tail
// and the rest.
void TestModSysError::explanationLookup_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("section");
    QTest::addColumn<long>("number");
    QTest::addColumn<QString>("expected");
    const QString dao = QStringLiteral("Błąd dostępu lub przetwarzania danych. ");
    const QString prog = QStringLiteral("Błąd programu. ");
    for (const QByteArray& enc : {QByteArray("utf-8"), QByteArray("cp1250")}) {
        // Row names must be unique within a data function, so the encoding is prefixed. The row is
        // handed back as a pointer, because an auto-typed lambda would otherwise return a copy of
        // it.
        auto row = [&](const char* name) { return &QTest::newRow((enc + ' ' + name).constData()); };
        *row("found") << enc << QStringLiteral("DAO") << 3022L
                      << QStringLiteral("Powtórzona wartość klucza.");
        *row("section any case") << enc << QStringLiteral("dao") << 3022L
                                 << QStringLiteral("Powtórzona wartość klucza.");
        *row("negative number") << enc << QStringLiteral("Outlook") << -2147221231L
                                << QStringLiteral("Klasa nie jest zarejestrowana.");
        *row("missing in DAO") << enc << QStringLiteral("DAO") << 3999L << dao;
        *row("missing in Program") << enc << QStringLiteral("Program") << 12345L << prog;
        *row("empty value") << enc << QStringLiteral("Program") << 13L << prog;
        *row("no such section") << enc << QStringLiteral("Inny") << 5L << prog;
    }
}

void TestModSysError::explanationLookup()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QString, section);
    QFETCH(long, number);
    QFETCH(QString, expected);
    // Key 13 in Program has an empty value, which counts as missing. The Outlook section shows
    // that a key may be a negative number written as it is.
    const QString text = QStringLiteral("[DAO]\r\n3022=Powtórzona wartość klucza.\r\n[Program]\r\n13=\r\n"
                                        "[Outlook]\r\n-2147221231=Klasa nie jest zarejestrowana.\r\n");
    writeFile(QStringLiteral("Errormsg.txt"), encoding == "utf-8" ? text.toUtf8() : toCp1250(text));
    const QString opis = ErrorOpisRead(section, number);
    // A fallback is built from the general sentence, Tail, the report address and a CRLF-separated
    // note asking for Error.log to be attached.
    if (expected.endsWith(QLatin1String(". ")))
        QCOMPARE(opis, expected + Tail + AdresBledow() +
                           QStringLiteral("\r\n Do poczty załącz plik dziennika "
                                          "błędów: Error.log."));
    else
        QCOMPARE(opis, expected);
}

void TestModSysError::missingMessageFileNamesIt()
{
    // Without Errormsg.txt, the explanation names the full path it looked for, in native
    // separators.
    const QString expected = QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("Errormsg.txt")));
    QCOMPARE(ErrorOpisRead(QStringLiteral("DAO"), 3022),
             QStringLiteral("Brak dostępu do pliku opisów błędów: ") + expected +
                 QStringLiteral(" - sprawdź, czy we wskazanym folderze znajduje się plik Errormsg.txt."));

    // Without a suite folder the files sit beside the program; an explanation is cut to 3,999 characters.
    FolderPakiet.clear();
    // An empty FolderPakiet falls back to the application's own folder.
    QCOMPARE(ErrorMsgPath(),
             QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/Errormsg.txt"));
    FolderPakiet = m_dir->path();
    // This file uses bare LF line ends, which the reader also accepts. Its single 5000-character
    // value must come back shortened.
    writeFile(QStringLiteral("Errormsg.txt"), "[Program]\n5=" + QByteArray(5000, 'x') + "\n");
    QCOMPARE(ErrorOpisRead(QStringLiteral("Program"), 5), QString(3999, u'x'));
}

void TestModSysError::shippedMessageFileExplainsTheProgramsErrors()
{
    // The copy next to the program, made by the build.
    FolderPakiet = QStringLiteral(DZ_PROGRAM_DIR);
    QVERIFY2(QFile::exists(ErrorMsgPath()), qPrintable(ErrorMsgPath()));
    const QList<long> dao{3001, 3021, 3022, 3024, 3027, 3031, 3045, 3049, 3061, 3075,
                          3078, 3163, 3251, 3261, 3265, 3314, 3315, 3316, 3343};
    const QList<long> program{5, 6, 7, 9, 11, 13, 53, 70, 75, 76, 91, 94, 424, 429, 32001, 32755};
    for (long n : dao)
        QVERIFY2(!ErrorOpisRead(QStringLiteral("DAO"), n).contains(Tail), qPrintable(QString::number(n)));
    for (long n : program)
        QVERIFY2(!ErrorOpisRead(QStringLiteral("Program"), n).contains(Tail), qPrintable(QString::number(n)));
    // A valid two-byte UTF-8 sequence must be decoded as UTF-8 and not as two legacy single-byte
    // letters.
    QCOMPARE(IniTextDecode(QByteArray("\xC5\x82")), QStringLiteral("ł"));
}

// FakeDesktop supplies the clock through now. Each entry is a section headed by the local short
// date and hour:minute, followed by the program line, source, number, object and description. The
// first write is 10 ms before a minute boundary, so it is headed 14:05 and the next one 14:06. A
// third entry in the same minute gets " (2)" so that every header stays a unique section.
void TestModSysError::logEntryLayoutAndTwoErrorsInOneMinute()
{
    FakeDesktop desktop;
    desktop.now = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 59, 990));
    QVERIFY(ErrorLogWrite(QStringLiteral("DAO.Database"), QStringLiteral("3022"),
                          QStringLiteral("Pracownik:Zapisz"), QStringLiteral("Duplikat [Pracownik:Zapisz]")));
    desktop.now = desktop.now.addMSecs(10); // the next minute has begun
    QVERIFY(ErrorLogWrite(QStringLiteral("Deruroraz"), QStringLiteral("91"), QStringLiteral("A"),
                          QStringLiteral("Opis [A]")));
    desktop.now = desktop.now.addSecs(30);
    QVERIFY(ErrorLogWrite(QStringLiteral("Deruroraz"), QStringLiteral("13"), QStringLiteral("B"),
                          QStringLiteral("Drugi [B]")));

    // The date part follows the system locale's short format, so the expectation is built the same
    // way rather than written out.
    const QLocale locale = QLocale::system();
    const QString day = locale.toString(QDate(2024, 3, 7), QLocale::ShortFormat);
    const QString program = QStringLiteral("Program=") + AppTitle() + QStringLiteral(" ver. ") + AppVersion();
    const QString expected =
        QStringLiteral("[%1 14:05]\r\n%2\r\nŹródło=DAO.Database\r\nNumer=3022\r\n"
                       "Obiekt=Pracownik:Zapisz\r\nOpis=Duplikat [Pracownik:Zapisz]\r\n"
                       "[%1 14:06]\r\n%2\r\nŹródło=Deruroraz\r\nNumer=91\r\nObiekt=A\r\n"
                       "Opis=Opis [A]\r\n"
                       "[%1 14:06 (2)]\r\n%2\r\nŹródło=Deruroraz\r\nNumer=13\r\nObiekt=B\r\n"
                       "Opis=Drugi [B]\r\n")
            .arg(day, program);
    // Error.log sits in FolderPakiet while that folder can be written to.
    QCOMPARE(ErrorLogPath(), m_dir->filePath(QStringLiteral("Error.log")));
    QCOMPARE(readAll(ErrorLogPath()), expected);
}

void TestModSysError::logMovesToTheUsersFolderWhenTheProgramFolderIsNotWritable()
{
    FakeDesktop desktop;
    // A directory named Error.log takes the path, so the log cannot be a file there. ErrorLogPath
    // then moves to the per-user application data folder.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Error.log"))); // cannot be written as a file
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QCOMPARE(ErrorLogPath(), QDir(own).filePath(QStringLiteral("Error.log")));
    // Removes any log left in the per-user folder by an earlier run, so the check below sees only
    // this entry.
    QFile::remove(ErrorLogPath());
    QVERIFY(
        ErrorLogWrite(QStringLiteral("S"), QStringLiteral("5"), QStringLiteral("P"), QStringLiteral("O")));
    QVERIFY(readAll(ErrorLogPath()).contains(QStringLiteral("Numer=5")));

    // A FolderPakiet that does not exist also sends the log to the per-user folder.
    FolderPakiet = m_dir->filePath(QStringLiteral("nie istnieje"));
    QCOMPARE(ErrorLogPath(), QDir(own).filePath(QStringLiteral("Error.log")));
}

// The route is a digit in a string. 1 opens a mailto URL; 2 and 3 give the same subject and body;
// 0 and any unknown value, such as 7, share the default layout.
void TestModSysError::reportByEachRoute_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("MAPI") << QStringLiteral("0");
    QTest::newRow("unknown goes by MAPI") << QStringLiteral("7");
    QTest::newRow("mailto") << QStringLiteral("1");
    QTest::newRow("Outlook") << QStringLiteral("2");
    QTest::newRow("Outlook 2010") << QStringLiteral("3");
}

void TestModSysError::reportByEachRoute()
{
    QFETCH(QString, route);
    FakeDesktop desktop;
    // The '&', '?' and '#' in the texts check that the mailto query is encoded so they survive
    // decoding.
    const QString n = QStringLiteral("3022"), s = QStringLiteral("DAO.Recordset"),
                  p = QStringLiteral("Wyjaśnienie & więcej?"), d = QStringLiteral("Opis #1 [Okno:Zapisz]");
    ErrorReportSend(route, n, s, p, d);

    const QString t = AppTitle(), v = AppVersion();
    // Body shared by the composed routes: a header line, a rule of 41 dashes, then number, source
    // and both descriptions on CRLF-separated lines.
    const QString b = QStringLiteral("Proszę nie kasować poniższego tekstu\r\n") + QString(41, u'-') +
                      QStringLiteral("\r\nNumer: 3022\r\nŹródło: DAO.Recordset\r\nOpis1: ") + p +
                      QStringLiteral("\r\nOpis2: ") + d;
    // For mailto, the address is the URL path and the query carries exactly subject and body. The
    // body is flattened to one line: a fixed prefix, then the fields separated by three spaces.
    if (route == QLatin1String("1")) {
        QCOMPARE(desktop.urls.size(), 1);
        QVERIFY(desktop.mails.isEmpty());
        const QUrl url = desktop.urls.first();
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), AdresBledow());
        const QUrlQuery q(url);
        QCOMPARE(q.queryItems().size(), 2);
        QCOMPARE(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Błąd programu ") + t + QStringLiteral(" wersja ") + v);
        QCOMPARE(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QStringLiteral("(Nie kasować) :     Numer: 3022   Źródło: DAO.Recordset   Opis1: ") + p +
                     QStringLiteral("   Opis2: ") + d);
        return;
    }
    // Every other route composes one mail to AdresBledow() with no attachments.
    QCOMPARE(desktop.mails.size(), 1);
    const MailMessage m = desktop.mails.first();
    QCOMPARE(m.to, QStringList{AdresBledow()});
    QVERIFY(m.attachments.isEmpty());
    // Routes 2 and 3 send the bare body and put "wersja" in the subject. The default route uses
    // "v." instead. It places a placeholder line for the user's account and blank lines before the
    // body, and ends with CRLF.
    if (route == QLatin1String("2") || route == QLatin1String("3")) {
        QCOMPARE(m.subject, QStringLiteral("Błąd programu ") + t + QStringLiteral(" wersja ") + v);
        QCOMPARE(m.body, b);
    } else {
        QCOMPARE(m.subject, QStringLiteral("Błąd programu ") + t + QStringLiteral(" v.") + v);
        QCOMPARE(m.body, QStringLiteral("(>tutaj wpisz okoliczności wystąpienia błędu<)\r\n\r\n\r\n") + b +
                             QStringLiteral("\r\n"));
    }
}

// Attachments are one string of paths separated by ';'. A trailing ';' is optional, and a path may
// contain spaces.
void TestModSysError::outlookAttachments_data()
{
    QTest::addColumn<QString>("attachments");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("none") << QString() << QStringList();
    QTest::newRow("one path") << QStringLiteral("a b.pdf") << QStringList{QStringLiteral("a b.pdf")};
    QTest::newRow("two, each with ;") << QStringLiteral("a b.pdf;c.pdf;")
                                      << QStringList{QStringLiteral("a b.pdf"), QStringLiteral("c.pdf")};
    QTest::newRow("last without ; kept")
        << QStringLiteral("a b.pdf;c.pdf") << QStringList{QStringLiteral("a b.pdf"), QStringLiteral("c.pdf")};
}

void TestModSysError::outlookAttachments()
{
    QFETCH(QString, attachments);
    QFETCH(QStringList, files);
    for (const QString& name : {QStringLiteral("a b.pdf"), QStringLiteral("c.pdf")})
        writeFile(name, "pdf");
    // Rows hold bare names. Here they are widened to full paths in the test folder, both in the
    // string passed and in the expected list.
    QString list = attachments;
    list.replace(QLatin1String("a b.pdf"), m_dir->filePath(QStringLiteral("a b.pdf")));
    list.replace(QLatin1String("c.pdf"), m_dir->filePath(QStringLiteral("c.pdf")));
    QStringList paths;
    for (const QString& f : files)
        paths << m_dir->filePath(f);

    FakeDesktop desktop;
    // Both send functions get the same list. An empty recipient leaves To empty, the HTML body
    // passes through unchanged, and no error may be reported while every file exists.
    SendOutlookMail(QStringLiteral("Temat"), QString(), QStringLiteral("<HTML>treść</HTML>"), list);
    SendOutlook2010Mail(QStringLiteral("Temat"), QStringLiteral("x@y.pl"), QStringLiteral("treść"), list);
    QCOMPARE(desktop.mails.size(), 2);
    for (const MailMessage& m : desktop.mails)
        QCOMPARE(m.attachments, paths);
    QVERIFY(desktop.mails.at(0).to.isEmpty());
    QCOMPARE(desktop.mails.at(0).body, QStringLiteral("<HTML>treść</HTML>"));
    QVERIFY(m_reported.isEmpty());
}

void TestModSysError::outlookWithoutComposerOrAttachment()
{
    FakeDesktop desktop;
    const QString missing = m_dir->filePath(QStringLiteral("brak.pdf"));
    // A missing attachment stops each function before any mail is made. Each function reports
    // number 53 under its own name.
    SendOutlookMail(QStringLiteral("T"), QStringLiteral("a@b.pl"), QStringLiteral("B"), missing + ';');
    SendOutlook2010Mail(QStringLiteral("T"), QStringLiteral("a@b.pl"), QStringLiteral("B"), missing);
    QCOMPARE(m_reported,
             QStringList({QStringLiteral("SendOutlookMail:53"), QStringLiteral("SendOutlook2010Mail:53")}));
    QVERIFY(desktop.mails.isEmpty());

    // A composer that is missing, or that fails after the call: the same message.
    desktop.composeMailError = ErrNoMailComposer;
    for (const bool odRazu : {true, false}) {
        desktop.failAtOnce = odRazu;
        desktop.msgBoxes.clear();
        SendOutlookMail(QStringLiteral("T"), QStringLiteral("a@b.pl"), QStringLiteral("B"));
        QTRY_COMPARE(desktop.msgBoxes.size(), 1);
        QCOMPARE(desktop.msgBoxes.first().title, QStringLiteral("Błąd nr 429"));
        QCOMPARE(desktop.msgBoxes.first().style, Msg::OK | Msg::Critical);
        QVERIFY(desktop.msgBoxes.first().text.startsWith(
            QStringLiteral("Program nie może wysłać pocztę elektroniczną stosując aplikację MS Outlook.")));
        QCOMPARE(m_reported.size(), 2);
    }

    // The 2010 route leaves a missing composer to its caller: thrown at once, later to its handler.
    desktop.msgBoxes.clear();
    desktop.failAtOnce = true;
    // With failAtOnce set, the DzError escapes SendOutlook2010Mail directly.
    QVERIFY_THROWS_EXCEPTION(DzError,
                             SendOutlook2010Mail(QStringLiteral("T"), QString(), QStringLiteral("B")));
    desktop.failAtOnce = false;
    long numer = 0;
    // The last argument is called while the exception is being handled. 'throw;' rethrows it so
    // its number can be read. After this, no message box appears and the ErrorShow handler gets
    // nothing.
    SendOutlook2010Mail(QStringLiteral("T"), QString(), QStringLiteral("B"), QString(), [&numer] {
        try {
            throw;
        } catch (const DzError& e) {
            numer = e.number();
        }
    });
    QTRY_COMPARE(numer, ErrNoMailComposer);
    QVERIFY(desktop.msgBoxes.isEmpty());
    QCOMPARE(m_reported.size(), 2);
}

// A recipient is used only when it contains '@'. Otherwise To stays empty, the same as for an
// empty string.
void TestModSysError::outlook2010Recipient_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QStringList>("to");
    QTest::newRow("address") << QStringLiteral("jan@firma.pl") << QStringList{QStringLiteral("jan@firma.pl")};
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("no @") << QStringLiteral("Jan Kowalski") << QStringList();
}

void TestModSysError::outlook2010Recipient()
{
    QFETCH(QString, recipient);
    QFETCH(QStringList, to);
    FakeDesktop desktop;
    SendOutlook2010Mail(QStringLiteral("T"), recipient, QStringLiteral("B"));
    QCOMPARE(desktop.mails.size(), 1);
    QCOMPARE(desktop.mails.first().to, to);
}

QTEST_GUILESS_MAIN(TestModSysError)
#include "tst_ModSysError.moc"
