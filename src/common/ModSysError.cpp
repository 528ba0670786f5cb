/*
 * Finds the folder of the message file and the log, reads an error's explanation from the
 * ini-style message file by section and number, writes each logged error as a new ini section, and
 * builds and sends the error report by the chosen mail route. ErrorSection turns an error's source
 * into the section that ErrorOpisRead looks in. The log goes to the program's folder when it can
 * be written there and to the user's own data folder otherwise.
 */
#include "ModSysError.h"

#include "AppInfo.h"
#include "DesktopMail.h"
#include "ModSysIni.h"
#include "ModSysMail.h"
#include "ModSysSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace {

// Explanations longer than this are cut with left(), not rejected.
constexpr qsizetype OpisMax = 3999;

const QString MsgFileName = QStringLiteral("Errormsg.txt");
const QString LogFileName = QStringLiteral("Error.log");

// The folder must exist, be a directory and be writable; a log already there must be a writable
// regular file, while a missing log is fine because the folder can take a new one.
bool canWriteLog(const QString& folder)
{
    const QFileInfo dir(folder);
    if (folder.isEmpty() || !dir.isDir() || !dir.isWritable())
        return false;
    const QFileInfo log(QDir(folder).filePath(LogFileName));
    return !log.exists() || (log.isFile() && log.isWritable());
}

QString supportTail()
{
    return QStringLiteral(
               "Jeżeli nie jesteś w stanie określić przyczyny błędu wyślij informację o okolicznościach "
               "jego występowania na adres: ") +
           AdresBledow() + QStringLiteral("\r\n Do poczty załącz plik dziennika błędów: Error.log.");
}

// The name uses the system locale's short date plus HH:mm, so two errors in the same minute share
// a name; ErrorLogWrite adds a counter to keep them apart.
QString logSectionName(const QDateTime& now)
{
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), QStringLiteral("HH:mm"));
}

} // namespace

QString ErrorFolder()
{
    return FolderPakiet.isEmpty() ? QCoreApplication::applicationDirPath() : FolderPakiet;
}

QString ErrorMsgPath()
{
    return QDir::toNativeSeparators(QDir(ErrorFolder()).filePath(MsgFileName));
}

QString ErrorLogPath()
{
    const QString folder = ErrorFolder();
    if (canWriteLog(folder))
        return QDir(folder).filePath(LogFileName);
    // Otherwise the per-user application data folder, created when it is missing, holds the log.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(own);
    return QDir(own).filePath(LogFileName);
}

QString ErrorSection(const QString& source)
{
    // The match is case-sensitive: "DAO.Recordset" gives "DAO", while "dao" is kept as it is.
    if (source.startsWith(QLatin1String("DAO")))
        return QStringLiteral("DAO");
    if (source == AppProductName())
        return QStringLiteral("Program");
    return source;
}

QString ErrorOpisRead(const QString& section, long number)
{
    const QString file = ErrorMsgPath();
    if (!QFileInfo(file).isFile())
        return QStringLiteral("Brak dostępu do pliku opisów błędów: ") + file +
               QStringLiteral(" - sprawdź, czy we wskazanym folderze znajduje się plik Errormsg.txt.");
    // The key is the number in decimal: section "DAO" and number 3021 read key "3021".
    const QString opis = IniRead(file, section, QString::number(number));
    if (!opis.isEmpty())
        return opis.left(OpisMax);
    // An empty or missing entry falls back to a general text for the section, both ending with the
    // support address.
    if (section == QLatin1String("DAO"))
        return QStringLiteral("Błąd dostępu lub przetwarzania danych. ") + supportTail();
    return QStringLiteral("Błąd programu. ") + supportTail();
}

bool ErrorLogWrite(const QString& source, const QString& number, const QString& obiekt, const QString& opis)
{
    const QString file = ErrorLogPath();
    const QString minute = logSectionName(Desktop().Now());
    QString section = minute;
    // When "<date> 14:05" already exists, "<date> 14:05 (2)" is tried next, then "(3)", each one
    // checked in the file, until a free name is found.
    for (int n = 2; IniSectionExists(file, section); ++n)
        section = QStringLiteral("%1 (%2)").arg(minute).arg(n);
    // The section gets five keys: program title with version, source, number, object and
    // description.
    return IniWriteSection(
        file, section,
        {
            {QStringLiteral("Program"), AppTitle() + QStringLiteral(" ver. ") + AppVersion()},
            {QStringLiteral("Źródło"), source},
            {QStringLiteral("Numer"), number},
            {QStringLiteral("Obiekt"), obiekt},
            {QStringLiteral("Opis"), opis},
        });
}

void ErrorReportSend(const QString& route, const QString& number, const QString& source,
                     const QString& polski, const QString& opis, const DesktopFailed& failed)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString title = AppTitle();
    const QString version = AppVersion();
    const QString subject = QStringLiteral("Błąd programu ") + title + QStringLiteral(" wersja ") + version;
    // Lines are joined with CRLF: a header line, 41 dashes, then the number, the source and both
    // descriptions.
    const QString body = QStringLiteral("Proszę nie kasować poniższego tekstu") + crlf + QString(41, u'-') +
                         crlf + QStringLiteral("Numer: ") + number + crlf + QStringLiteral("Źródło: ") +
                         source + crlf + QStringLiteral("Opis1: ") + polski + crlf +
                         QStringLiteral("Opis2: ") + opis;

    if (MailRouteIsMailto(route)) {
        // A mailto route gets the same fields on one line, separated by spaces instead of CRLF.
        MailMessage link;
        link.to << AdresBledow();
        link.subject = subject;
        link.body = QStringLiteral("(Nie kasować) :     Numer: ") + number + QStringLiteral("   Źródło: ") +
                    source + QStringLiteral("   Opis1: ") + polski + QStringLiteral("   Opis2: ") + opis;
        MailSend(route, link, failed);
    } else if (route == QLatin1String("2")) {
        SendOutlookMail(subject, AdresBledow(), body);
    } else if (route == QLatin1String("3")) {
        SendOutlook2010Mail(subject, AdresBledow(), body, QString(), failed);
    } else {
        // Any other route sends a mail with a line asking for the circumstances, three blank lines
        // and the body; its subject uses " v." before the version.
        MailMessage mail;
        mail.to << AdresBledow();
        mail.subject = QStringLiteral("Błąd programu ") + title + QStringLiteral(" v.") + version;
        mail.body = QStringLiteral("(>tutaj wpisz okoliczności wystąpienia błędu<)") + crlf + crlf + crlf +
                    body + crlf;
        MailSend(route, mail, failed);
    }
}
