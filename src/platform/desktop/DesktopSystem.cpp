#include "DesktopSystem.h"

#include "DesktopInstance.h"
#include "DesktopMail.h"
#include "DzError.h"
#include "ProgramRunner.h"

#include <QDebug>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cstdlib>

namespace {

// How long a desktop helper is waited for before it counts as having done its work.
constexpr int HelperWaitMs = 5000;
constexpr int HelperNotStarted = -1;

// Runs a desktop helper (xdg-open, xdg-email) found on PATH and waits a while for its end: its exit code
// (3: no program for the address, 4: the action failed), 0 when it still runs after the wait (a program
// it started keeps it; it then goes on by itself), HelperNotStarted when it is not found or does not start.
int RunHelper(const QString& name, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return HelperNotStarted;
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return HelperNotStarted;
    }
    if (process->state() != QProcess::NotRunning) {
        QEventLoop loop;
        QTimer::singleShot(HelperWaitMs, &loop, &QEventLoop::quit);
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        if (process->state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return 0;
    }
    const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : 1;
    delete process;
    return code;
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

bool DesktopSystem::OpenUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    // xdg-open tells whether a program took the address; without it Qt's own way is all there is.
    const int code = RunHelper(QStringLiteral("xdg-open"), {url.isLocalFile() ? url.toLocalFile()
                                                                               : url.toString(QUrl::FullyEncoded)});
    if (code == HelperNotStarted)
        return QDesktopServices::openUrl(url);
    return code == 0;
}

void DesktopSystem::ComposeMail(const MailMessage& message)
{
    const int code = RunHelper(QStringLiteral("xdg-email"), XdgEmailArguments(message));
    if (code == HelperNotStarted)
        throw DzError(ErrNoMailComposer, QStringLiteral("Nie znaleziono programu xdg-email (pakiet xdg-utils), "
                                                        "który przekazuje wiadomość do programu pocztowego."));
    if (code != 0)
        throw DzError(ErrNoMailComposer, MailComposerMissingText());
}

QDateTime DesktopSystem::Now()
{
    return QDateTime::currentDateTime();
}

void DesktopSystem::EndProgram(int exitCode)
{
    std::_Exit(exitCode);
}
