#pragma once

#include "IDesktop.h"

// The desktop without windows: programs, addresses, mail and the clock are real; message boxes answer
// with their default button and the dialogs are cancelled (a program without a user interface, or a
// logic library used before the windows are set up). DesktopGui adds the windows.
class DesktopSystem : public IDesktop
{
public:
    MsgAnswer MsgBox(const QString& text, int style = Msg::OK, const QString& title = QString()) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    const QPoint& topLeft = QPoint()) override;
    QString FileOpen(const FileDialogOptions& options) override;
    QString FileSave(const FileDialogOptions& options) override;
    QString BrowseFolder(const QString& title, const QString& start) override;
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDir = QString()) override;
    bool OpenUrl(const QUrl& url) override;
    void ComposeMail(const MailMessage& message) override;
    QDateTime Now() override;
    void EndProgram(int exitCode) override;
};
