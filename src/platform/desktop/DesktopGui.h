#pragma once

#include "DesktopSystem.h"

// The desktop with its windows: message boxes, input, file, folder and colour dialogs, owned by the
// active window of the program, and the wait window of a program that may be stopped.
class DesktopGui : public DesktopSystem
{
public:
    MsgAnswer MsgBox(const QString& text, int style = Msg::OK | Msg::Information, const QString& title = QString()) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    const QPoint& topLeft = QPoint()) override;
    QString FileOpen(const FileDialogOptions& options) override;
    QString FileSave(const FileDialogOptions& options) override;
    QString BrowseFolder(const QString& title, const QString& start) override;
    ProgramResult RunProgram(const ProgramRun& run) override;
    bool ChooseColor(QColor& color) override;
    bool PrinterSetup(QPrinter& printer) override;
    bool PrintDialog(QPrinter& printer) override;
};

// Called once by the program after QApplication exists: loads the Polish translations of Qt's own
// dialogs and puts a DesktopGui in place for the rest of the run.
void DesktopGuiInstall();
