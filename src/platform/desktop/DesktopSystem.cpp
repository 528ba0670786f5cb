#include "DesktopSystem.h"

#include "DesktopMail.h"
#include "DzError.h"

#include <QDebug>
#include <QDesktopServices>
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
