#pragma once

#include "IDesktop.h"

// The desktop without windows: programs, addresses, mail, the clock and the single-instance lock are
// real; message boxes answer with their default button, the dialogs are cancelled and a program waited
// for cannot be stopped by the user (a program without a user interface, or a
// logic library used before the windows are set up). DesktopGui adds the windows.
class DesktopSystem : public IDesktop
{
public:
    MsgAnswer MsgBox(const QString& text, int style = Msg::OK | Msg::Information, const QString& title = QString()) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    const QPoint& topLeft = QPoint()) override;
    QString FileOpen(const FileDialogOptions& options) override;
    QString FileSave(const FileDialogOptions& options) override;
    QString BrowseFolder(const QString& title, const QString& start) override;
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDir = QString()) override;
    ProgramResult RunProgram(const ProgramRun& run) override;
    bool HasDefaultProgram(const QString& path) override;
    bool ChooseColor(QColor& color) override;
    bool PrinterSetup(QPrinter& printer) override;
    bool PrintDialog(QPrinter& printer) override;
    bool InstanceLock(const QString& name, const std::function<void()>& raiseRequested) override;
    bool InstanceRaise(const QString& name) override;
    bool InstanceAnswers(const QString& name) override;
    bool OpenUrl(const QUrl& url, const DesktopFailed& failed = {}) override;
    void ComposeMail(const MailMessage& message, const DesktopFailed& failed = {}) override;
    QDateTime Now() override;
    void EndProgram(int exitCode) override;
};
