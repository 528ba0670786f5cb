#pragma once

#include "IDesktop.h"

#include <QList>
#include <functional>

class ProgramRunner;

// A scripted desktop for tests. It puts itself in place on construction and restores the previous one
// when destroyed. Each kind of call is recorded; answers come from the queues in order, and an empty
// queue gives the neutral answer (the default button, a cancel, ""). A program waited for runs for real
// unless onRunProgram answers for it; the single-instance lock is scripted.
class FakeDesktop : public IDesktop
{
public:
    struct MsgBoxCall
    {
        QString text;
        int style = 0;
        QString title; // as shown: AppTitle() when the caller gave none
    };
    struct InputCall
    {
        QString prompt;
        QString title;
        QString defaultText;
        QPoint topLeft;
    };
    struct ProgramCall
    {
        QString program;
        QStringList arguments;
        QString workingDir;
    };

    FakeDesktop();
    ~FakeDesktop() override;
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    // Scripted answers.
    QList<MsgAnswer> msgAnswers;
    QList<std::optional<QString>> inputAnswers;
    QStringList fileOpenAnswers;
    QStringList fileSaveAnswers;
    QStringList folderAnswers;
    bool startProgramResult = true;
    QList<std::optional<QColor>> colorAnswers;
    bool printerSetupResult = false;
    // The print dialog: called with the printer, its answer is the dialog's; none cancels.
    std::function<bool(QPrinter&)> onPrintDialog;
    bool defaultProgramResult = true;
    bool instanceLockResult = true;
    bool instanceAnswersResult = true;
    // Called on every program waited for; a value it returns is the result and nothing runs.
    std::function<std::optional<ProgramResult>(const ProgramRun&)> onRunProgram;
    // When 0 or more: that many milliseconds after a program started the user presses "Przerwij" (the
    // stop question goes through MsgBox like any other).
    int stopAfterMs = -1;
    // False: the handler fails to open the address, with openUrlError.
    bool openUrlResult = true;
    long openUrlError = ErrNoOpener;
    // When set, the composer fails with this number (ErrNoMailComposer: no composer).
    long composeMailError = 0;
    // How those failures come: as the real helpers fail, after the call returned, through its DesktopFailed
    // handler from the event loop; with failAtOnce the call itself fails (OpenUrl answers false, ComposeMail
    // throws), as when the helper cannot be found.
    bool failAtOnce = false;
    // The clock; an invalid value reads the real time.
    QDateTime now;
    // Called on every message box before the queue is read; a value it returns is the answer.
    std::function<std::optional<MsgAnswer>(const MsgBoxCall&)> onMsgBox;

    // What was asked.
    QList<MsgBoxCall> msgBoxes;
    QList<InputCall> inputs;
    QList<FileDialogOptions> fileOpens;
    QList<FileDialogOptions> fileSaves;
    QList<QPair<QString, QString>> folders; // title, start
    QList<ProgramCall> programs;
    QList<ProgramRun> programRuns;
    QList<ProgramResult> programResults;
    QStringList defaultProgramPaths;
    QList<QColor> colors; // the colour each dialog opened at
    int printerSetups = 0;
    int printDialogs = 0;
    std::function<void()> instanceRaiseRequested; // as given to InstanceLock
    QStringList instanceCalls;                    // "lock", "answers", "raise"
    QList<QUrl> urls;
    QList<MailMessage> mails;
    QList<int> endPrograms;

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

private:
    IDesktop* m_previous = nullptr;
};
