#include "DesktopSystem.h"

#include "DesktopInstance.h"
#include "DesktopMail.h"
#include "DzError.h"
#include "ProgramRunner.h"

#include <QDebug>
#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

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
    return url.isValid() && QDesktopServices::openUrl(url);
}

void DesktopSystem::ComposeMail(const MailMessage& message)
{
    const QString composer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (composer.isEmpty())
        throw DzError(ErrNoMailComposer, QStringLiteral("Nie znaleziono programu xdg-email."));
    if (!QProcess::startDetached(composer, XdgEmailArguments(message)))
        throw DzError(ErrNoMailComposer, QStringLiteral("Nie można uruchomić programu xdg-email."));
}

QDateTime DesktopSystem::Now()
{
    return QDateTime::currentDateTime();
}

void DesktopSystem::EndProgram(int exitCode)
{
    std::_Exit(exitCode);
}
