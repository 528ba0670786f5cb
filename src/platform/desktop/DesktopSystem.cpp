#include "DesktopSystem.h"

#include "DesktopInstance.h"
#include "DesktopMail.h"
#include "DzError.h"
#include "ProgramRunner.h"

#include <QDebug>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

namespace {

// A helper still running after this long has handed its work to a program that keeps it: how that program
// ends later is no answer of the helper's.
constexpr qint64 HelperAnswerMs = 5000;

// What a helper's end within HelperAnswerMs says: its exit code (2: the file is not there, 3: no program for
// the address, 4: the action failed), or one of these.
constexpr int HelperNotStarted = -1;
constexpr int HelperCrashed = -2;

// Starts a desktop helper (xdg-open, xdg-email) found on PATH and returns at once; false when it is not
// found. When it cannot start, or crashes or ends with an error within HelperAnswerMs, failedEnd runs with
// what its end says. The process object lives until the helper ends.
bool StartHelper(const QString& name, const QStringList& arguments, const std::function<void(int)>& failedEnd)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return false;
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer started;
    started.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, failedEnd, started](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || code != 0) &&
                             !started.hasExpired(HelperAnswerMs))
                             failedEnd(status != QProcess::NormalExit ? HelperCrashed : code);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failedEnd](QProcess::ProcessError e) {
                         if (e != QProcess::FailedToStart)
                             return; // a crash is told by finished
                         process->deleteLater();
                         failedEnd(HelperNotStarted);
                     });
    process->start();
    return true;
}

} // namespace

MsgAnswer DesktopSystem::MsgBox(const QString& text, int style, const QString& title)
{
    qWarning().noquote() << text;
    return MsgDefaultAnswer(style);
}

std::optional<QString> DesktopSystem::InputBox(const QString&, const QString&, const QString&, const QPoint&)
{
    return std::nullopt;
}

QString DesktopSystem::FileOpen(const FileDialogOptions&)
{
    return QString();
}

QString DesktopSystem::FileSave(const FileDialogOptions&)
{
    return QString();
}

QString DesktopSystem::BrowseFolder(const QString&, const QString&)
{
    return QString();
}

bool DesktopSystem::StartProgram(const QString& program, const QStringList& arguments,
                                 const QString& workingDir)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingDir);
}

ProgramResult DesktopSystem::RunProgram(const ProgramRun& run)
{
    ProgramRunner runner(run);
    return runner.Run();
}

bool DesktopSystem::HasDefaultProgram(const QString& path)
{
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    if (mime.isEmpty())
        return false;
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool DesktopSystem::ChooseColor(QColor&)
{
    return false;
}

bool DesktopSystem::PrinterSetup(QPrinter&)
{
    return false;
}

bool DesktopSystem::PrintDialog(QPrinter&)
{
    return false;
}

bool DesktopSystem::InstanceLock(const QString& name, const std::function<void()>& raiseRequested)
{
    return InstanceLockTake(name, raiseRequested);
}

bool DesktopSystem::InstanceRaise(const QString& name)
{
    return InstanceContact(name, true);
}

bool DesktopSystem::InstanceAnswers(const QString& name)
{
    return InstanceContact(name, false);
}

bool DesktopSystem::OpenUrl(const QUrl& url, const DesktopFailed& failed)
{
    if (!url.isValid())
        return false;
    // xdg-open tells whether a program took the address; without it Qt's own way is all there is.
    const QString adres = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    const bool started = StartHelper(QStringLiteral("xdg-open"), {adres}, [failed, adres](int end) {
        if (end == 2)
            DesktopFailedPost(failed, ErrOpenMissing, QStringLiteral("Nie znaleziono pliku: ") + adres);
        else if (end == 3 || end == HelperNotStarted)
            DesktopFailedPost(failed, ErrNoOpener, QStringLiteral("Brak programu, który otwiera: ") + adres);
        else
            DesktopFailedPost(failed, ErrOpenerFailed, QStringLiteral("Program nie otworzył: ") + adres);
    });
    return started || QDesktopServices::openUrl(url);
}

void DesktopSystem::ComposeMail(const MailMessage& message, const DesktopFailed& failed)
{
    const bool started = StartHelper(QStringLiteral("xdg-email"), XdgEmailArguments(message), [failed](int end) {
        // 2 and 5: an attachment is gone or cannot be read. Desktops that hand the message on end with 4 when
        // no mail program takes it.
        if (end == 2 || end == 5)
            DesktopFailedPost(failed, ErrOpenMissing,
                              QStringLiteral("Program pocztowy nie może odczytać pliku dołączonego do wiadomości."));
        else
            DesktopFailedPost(failed, ErrNoMailComposer, MailComposerMissingText());
    });
    if (!started)
        throw DzError(ErrNoMailComposer,
                      QStringLiteral("Nie znaleziono programu xdg-email (pakiet xdg-utils), "
                                     "który przekazuje wiadomość do programu pocztowego."));
}

QDateTime DesktopSystem::Now()
{
    return QDateTime::currentDateTime();
}

void DesktopSystem::EndProgram(int exitCode)
{
    std::_Exit(exitCode);
}
