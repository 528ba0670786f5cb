/*
 * A scripted IDesktop for tests that records each call's arguments in a public list and then
 * answers from the front of a queue (takeFirst), a callback, or a fixed flag. An empty queue gives
 * the neutral answer: the style's default button, nullopt, or "". The constructor installs the
 * fake through DesktopSet and keeps what that returned, and the destructor puts it back, so fakes
 * must be destroyed in reverse order of construction. RunProgram runs a real ProgramRunner unless
 * onRunProgram answers. OpenUrl and ComposeMail fail either at once (failAtOnce) or later through
 * DesktopFailedPost.
 */
#include "FakeDesktop.h"

#include "AppInfo.h"
#include "DzError.h"
#include "ProgramRunner.h"

#include <QTimer>

FakeDesktop::FakeDesktop() : m_previous(DesktopSet(this)) {}

FakeDesktop::~FakeDesktop()
{
    DesktopSet(m_previous);
}

MsgAnswer FakeDesktop::MsgBox(const QString& text, int style, const QString& title)
{
    // The title is recorded as it would be shown, with AppTitle() for an empty one, so both
    // onMsgBox and the tests see the real caption.
    msgBoxes.append({text, style, title.isEmpty() ? AppTitle() : title});
    if (onMsgBox) {
        // A nullopt from onMsgBox falls through to the queue. A value it returns leaves msgAnswers
        // untouched.
        if (const std::optional<MsgAnswer> answer = onMsgBox(msgBoxes.last()))
            return *answer;
    }
    // With the queue empty, Msg::YesNo | Msg::Default2 answers MsgAnswer::No, the second button.
    return msgAnswers.isEmpty() ? MsgDefaultAnswer(style) : msgAnswers.takeFirst();
}

std::optional<QString> FakeDesktop::InputBox(const QString& prompt, const QString& title,
                                             const QString& defaultText, const QPoint& topLeft)
{
    inputs.append({prompt, title, defaultText, topLeft});
    // The queue holds optionals so that a queued nullopt scripts a cancel, which is different from
    // an accepted empty text.
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.takeFirst();
}

QString FakeDesktop::FileOpen(const FileDialogOptions& options)
{
    fileOpens.append(options);
    // An empty string is the dialog's cancel.
    return fileOpenAnswers.isEmpty() ? QString() : fileOpenAnswers.takeFirst();
}

QString FakeDesktop::FileSave(const FileDialogOptions& options)
{
    fileSaves.append(options);
    return fileSaveAnswers.isEmpty() ? QString() : fileSaveAnswers.takeFirst();
}

QString FakeDesktop::BrowseFolder(const QString& title, const QString& start)
{
    folders.append({title, start});
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

bool FakeDesktop::StartProgram(const QString& program, const QStringList& arguments,
                               const QString& workingDir)
{
    programs.append({program, arguments, workingDir});
    // Nothing is started; only the call is recorded.
    return startProgramResult;
}

ProgramResult FakeDesktop::RunProgram(const ProgramRun& run)
{
    programRuns.append(run);
    std::optional<ProgramResult> result;
    // A value from onRunProgram replaces the run entirely; nullopt lets the real program run.
    if (onRunProgram)
        result = onRunProgram(run);
    if (!result) {
        ProgramRunner runner(run);
        // This setup callback arms a one-shot timer on the runner's context, which calls AskStop
        // stopAfterMs after the start. A negative value arms nothing.
        result = runner.Run([this](ProgramRunner& r) {
            if (stopAfterMs >= 0)
                QTimer::singleShot(stopAfterMs, r.Context(), [&r] { r.AskStop(); });
        });
    }
    // Both scripted and real results are recorded.
    programResults.append(*result);
    return *result;
}

bool FakeDesktop::HasDefaultProgram(const QString& path)
{
    defaultProgramPaths.append(path);
    return defaultProgramResult;
}

bool FakeDesktop::PrinterSetup(QPrinter&)
{
    ++printerSetups;
    return printerSetupResult;
}

bool FakeDesktop::PrintDialog(QPrinter& printer)
{
    ++printDialogs;
    // With no callback the dialog counts as cancelled.
    return onPrintDialog ? onPrintDialog(printer) : false;
}

bool FakeDesktop::ChooseColor(QColor& color)
{
    colors.append(color);
    // colors keeps the starting colour. A nullopt entry or an empty queue cancels and leaves color
    // unchanged.
    const std::optional<QColor> answer = colorAnswers.isEmpty() ? std::nullopt : colorAnswers.takeFirst();
    if (!answer)
        return false;
    color = *answer;
    return true;
}

bool FakeDesktop::InstanceLock(const QString&, const std::function<void()>& raiseRequested)
{
    instanceCalls << QStringLiteral("lock");
    // The raise handler is kept only when the lock is won, so a test can call it to act as a
    // second instance.
    if (instanceLockResult)
        instanceRaiseRequested = raiseRequested;
    return instanceLockResult;
}

bool FakeDesktop::InstanceRaise(const QString&)
{
    instanceCalls << QStringLiteral("raise");
    return instanceAnswersResult;
}

bool FakeDesktop::InstanceAnswers(const QString&)
{
    instanceCalls << QStringLiteral("answers");
    return instanceAnswersResult;
}

bool FakeDesktop::OpenUrl(const QUrl& url, const DesktopFailed& failed)
{
    // The address is recorded whether or not opening succeeds.
    urls.append(url);
    if (openUrlResult)
        return true;
    if (failAtOnce)
        return false;
    // The call still returns true, and the failure reaches the caller's handler later, as when a
    // helper starts and then fails.
    DesktopFailedPost(failed, openUrlError, QStringLiteral("Nie można otworzyć: ") + url.toString());
    return true;
}

void FakeDesktop::ComposeMail(const MailMessage& message, const DesktopFailed& failed)
{
    // A message is recorded only when the composer accepts it.
    if (composeMailError == 0) {
        mails.append(message);
        return;
    }
    if (failAtOnce)
        throw DzError(composeMailError, QStringLiteral("Nie znaleziono programu xdg-email."));
    DesktopFailedPost(failed, composeMailError, QStringLiteral("Program pocztowy nie przyjął wiadomości."));
}

QDateTime FakeDesktop::Now()
{
    return now.isValid() ? now : QDateTime::currentDateTime();
}

void FakeDesktop::EndProgram(int exitCode)
{
    // Only recorded; the process keeps running.
    endPrograms.append(exitCode);
}
