#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QPrinter;

// The desktop as the program sees it: message boxes, input, file, folder and colour dialogs, starting
// programs and waiting for them, opening files and addresses, the mail composer, the clock and the lock
// that keeps one running copy of the program. Every window reaches them through
// Desktop(), so that tests can put a scripted fake in place (no test ever blocks on a real window).
//
//     if (Desktop().MsgBox(QStringLiteral("Usunąć?"), Msg::YesNo | Msg::Question | Msg::Default2)
//         == MsgAnswer::Yes) ...

// Message box style: one button set, plus one icon, plus one default button (values as the program's
// message boxes number them, so they combine with |).
namespace Msg {
// Button sets.
constexpr int OK = 0;
constexpr int OKCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
// Icons.
constexpr int NoIcon = 0;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
// Default button.
constexpr int Default1 = 0;
constexpr int Default2 = 256;
constexpr int Default3 = 512;

constexpr int ButtonsMask = 0x0f;
constexpr int IconMask = 0x70;
constexpr int DefaultMask = 0x300;
} // namespace Msg

// The button the user pressed (Esc or the close box answer Cancel, or OK / No where there is no Cancel).
enum class MsgAnswer : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The buttons of a style, left to right.
QList<MsgAnswer> MsgButtonsOf(int style);

// The answer of the default button of a style (the first button when the default names none).
MsgAnswer MsgDefaultAnswer(int style);

// The icon a message box of a style shows: the one it names, else Msg::Question for a choice between Yes and
// No and Msg::Information for the others. No message box is shown without an icon.
int MsgIconOf(int style);

// A file dialog. The filter is written as the program writes it: pairs of description and patterns
// separated by "|", patterns separated by ";" ("Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*").
struct FileDialogOptions
{
    QString title;
    QString initDir;
    QString fileName;
    QString filter;
    int filterIndex = 1;          // 1-based pair of the filter shown first
    bool confirmOverwrite = true; // a save dialog asks before a file is replaced
};

// The filter as Qt file dialogs take it: one "description (patterns)" per pair; "*.*" becomes "*".
QStringList FileDialogFilters(const QString& filter);

// A message for the mail composer. Attachments are full paths, each one file; nothing is split.
// The files must stay in place after the call: the composer reads them later.
struct MailMessage
{
    QStringList to;
    QString subject;
    QString body;
    QStringList attachments;
};

// A program started and waited for. The input goes to its standard input, which is then closed (a
// password never goes onto a command line). With a stop question the wait shows waitText and a
// "Przerwij" button: the user is asked the question and on Yes the program is ended at once.
struct ProgramRun
{
    QString program;
    QStringList arguments;
    QByteArray input;
    QString waitText;
    QString stopQuestion;
};

enum class ProgramEnd { NotStarted, Finished, Crashed, Stopped };

// What a caller does when the desktop helper that opens a file or an address, or hands a message to the
// mail composer, ends with an error after the call returned (the call never waits for it). It runs from the
// event loop inside the catch block of a DzError that says why, so that a handler written for the call's
// own errors (one that rethrows with `throw;`) serves for both. Without one the error goes to the event
// loop's guard.
using DesktopFailed = std::function<void()>;

struct ProgramResult
{
    ProgramEnd end = ProgramEnd::NotStarted;
    int exitCode = -1;
    qint64 processId = 0; // 0 when nothing was started

    bool Ok() const { return end == ProgramEnd::Finished && exitCode == 0; }
};

class IDesktop
{
public:
    virtual ~IDesktop() = default;

    // A modal message box; the caption is AppTitle() when title is empty. Buttons read in Polish.
    virtual MsgAnswer MsgBox(const QString& text, int style = Msg::OK | Msg::Information, const QString& title = QString()) = 0;

    // One line of text; std::nullopt when cancelled. topLeft in pixels on the screen, or centred when null.
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText, const QPoint& topLeft = QPoint()) = 0;

    // File dialogs: the chosen path, or "" when cancelled. Saving asks before replacing a file unless
    // the options say that the caller asks itself.
    virtual QString FileOpen(const FileDialogOptions& options) = 0;
    virtual QString FileSave(const FileDialogOptions& options) = 0;

    // Folder dialog opened at start: the chosen folder, or "" when cancelled.
    virtual QString BrowseFolder(const QString& title, const QString& start) = 0;

    // Starts a program with an argument list (never through a shell) and does not wait for it.
    // False when it could not be started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDir = QString()) = 0;

    // Starts a program and waits for its end however long it runs; the program's windows go on meanwhile.
    virtual ProgramResult RunProgram(const ProgramRun& run) = 0;

    // True when the desktop has a default application for the type of the file at path.
    virtual bool HasDefaultProgram(const QString& path) = 0;

    // The colour dialog opened at color: true and the chosen colour in color, or false when cancelled.
    virtual bool ChooseColor(QColor& color) = 0;

    // The printer set-up dialog on the printer: true when the user confirmed (the printer then holds the
    // choice), false when cancelled.
    virtual bool PrinterSetup(QPrinter& printer) = 0;

    // The print dialog of a report on the printer: pages 1 to 9999 offered, the range preset to 1 to 1, no
    // selection. True when the user confirmed; the printer then holds the choice (printer, range, copies,
    // collation).
    virtual bool PrintDialog(QPrinter& printer) = 0;

    // One running copy per user and name: a lock plus a local socket in the user's runtime folder.
    // InstanceLock makes this copy the running one (or finds it is already): true, and raiseRequested is
    // called whenever a later copy asks; false when another copy holds the lock.
    virtual bool InstanceLock(const QString& name, const std::function<void()>& raiseRequested) = 0;
    // Asks the running copy to come to the front; false when it does not answer.
    virtual bool InstanceRaise(const QString& name) = 0;
    // True when the running copy answers on its socket.
    virtual bool InstanceAnswers(const QString& name) = 0;

    // Opens a file (file URL) or an address with the desktop's handler without waiting for it. False when
    // nothing could start to open it; a handler that starts and then fails runs failed with ErrNoOpener (no
    // program for it), ErrOpenMissing (no such file) or ErrOpenerFailed (the program did not open it).
    virtual bool OpenUrl(const QUrl& url, const DesktopFailed& failed = {}) = 0;

    // Hands a message to the desktop's mail composer, where the user checks and sends it; does not wait.
    // Throws DzError (ErrNoMailComposer) when there is no composer or it cannot be started; a composer that
    // starts and then fails runs failed with ErrNoMailComposer.
    virtual void ComposeMail(const MailMessage& message, const DesktopFailed& failed = {}) = 0;

    // The current local date and time.
    virtual QDateTime Now() = 0;

    // Ends the program at once: no window closes, nothing is saved. A fake only records it.
    virtual void EndProgram(int exitCode) = 0;
};

// Number of the error thrown when no mail composer can be started.
constexpr long ErrNoMailComposer = 429;
// Numbers of the errors a failed opening of a file or an address gives its DesktopFailed handler: no program
// opens that kind of file or address, the file is not there, the program started and did not open it.
constexpr long ErrNoOpener = 31;
constexpr long ErrOpenMissing = 53;
constexpr long ErrOpenerFailed = 75;

// Runs failed inside the catch block of the error (number, description), or throws the error on when there
// is no handler.
void DesktopFailedRun(const DesktopFailed& failed, long number, const QString& description);
// The same from the event loop, after the event being handled now (a helper's end is reported there).
void DesktopFailedPost(const DesktopFailed& failed, long number, const QString& description);

// The desktop in use: the one set by DesktopSet, else the plain one of DesktopSystem (no windows).
IDesktop& Desktop();

// Puts a desktop in place (nullptr: back to the plain one) and returns the previous one, or nullptr
// when it was the plain one. The caller keeps ownership.
IDesktop* DesktopSet(IDesktop* desktop);
