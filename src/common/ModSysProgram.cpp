#include "ModSysProgram.h"

#include "AppInfo.h"
#include "DesktopMail.h"
#include "IDesktop.h"
#include "IGridRefresh.h"
#include "IMainWindow.h"
#include "ModSysMail.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "WindowRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <memory>

int TimerLicznik = 0;

namespace {

const QByteArray RaiseRequest = QByteArrayLiteral("raise\n");

// The lock and the socket of the running copy; they live until the process ends.
struct RunningCopy
{
    std::unique_ptr<QLockFile> lock;
    QLocalServer* server = nullptr;
};

RunningCopy& runningCopy()
{
    static RunningCopy copy;
    return copy;
}

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

QString instanceBase()
{
    return runtimeFolder() + QLatin1Char('/') + AppProductName();
}

void raiseMainWindow()
{
    IMainWindow* main = MainWindow();
    if (!main || !main->MainForm())
        return;
    QWidget* w = main->MainForm();
    w->showMaximized();
    w->raise();
    w->activateWindow();
}

// Becomes the running copy when no other holds the lock. False when another copy holds it.
bool becomeRunningCopy()
{
    RunningCopy& copy = runningCopy();
    if (copy.lock && copy.lock->isLocked())
        return true;
    auto lock = std::make_unique<QLockFile>(instanceBase() + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    const QString name = instanceBase() + QStringLiteral(".socket");
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
                while (peer->canReadLine()) {
                    if (peer->readLine() == RaiseRequest)
                        raiseMainWindow();
                }
            });
        }
    });
    if (!server->listen(name)) {
        delete server;
        server = nullptr;
    }
    copy.lock = std::move(lock);
    copy.server = server;
    return true;
}

bool desktopProgramFor(const QString& path)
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

FileProgramCheck& programCheck()
{
    static FileProgramCheck check = desktopProgramFor;
    return check;
}

} // namespace

bool SingleInstance()
{
    try {
        const QString instancje = RegRead(ProgramKey, QStringLiteral("Instancje"), QStringLiteral("1"));
        if (becomeRunningCopy())
            return false;
        if (instancje == QLatin1String("1"))
            return false;
        QLocalSocket socket;
        socket.connectToServer(instanceBase() + QStringLiteral(".socket"));
        if (!socket.waitForConnected(2000))
            return false; // the lock holder does not answer: nothing to bring to the front
        const QString title = AppTitle();
        const MsgAnswer answer =
            Desktop().MsgBox(QStringLiteral("Aplikacja o nazwie ") + title +
                                 QStringLiteral(" została już uruchomiona. Uruchomić drugą kopię aplikacji?"),
                             Msg::YesNo | Msg::Question | Msg::Default2, QStringLiteral("Program ") + title);
        if (answer != MsgAnswer::No)
            return false;
        socket.write(RaiseRequest);
        socket.flush();
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(2000);
        return true;
    } catch (...) {
        return false;
    }
}

FileProgramCheck PlikOtworzSetProgramCheck(FileProgramCheck check)
{
    FileProgramCheck old = programCheck();
    programCheck() = check ? std::move(check) : FileProgramCheck(desktopProgramFor);
    return old;
}

bool PlikOtworz(const QString& file, const QString& folder, const QString& hint)
{
    const QString path = QDir(folder).filePath(file);
    const QString shown = QDir::toNativeSeparators(path);
    const QString check = QStringLiteral("Sprawdź czy plik: ") + shown +
                          QStringLiteral(" jest dostępny. Sprawdź foldery programu - menu Narzędzia, "
                                         "polecenie Parametry programu.");
    if (!QFileInfo(path).isFile()) {
        Desktop().MsgBox(check, Msg::OK | Msg::Information, QStringLiteral("Błąd otwarcia pliku"));
        return false;
    }
    if (!programCheck()(path)) {
        // 31: no program is associated with the file.
        Desktop().MsgBox(check + QLatin1Char(' ') + hint, Msg::OK | Msg::Information,
                         QStringLiteral("Błąd otwarcia pliku [31]"));
        return false;
    }
    return true;
}

void PytanieEmail()
{
    MousePointerBusy();
    const QString version = AppVersion();
    const QString subject =
        QStringLiteral("Pytanie Dembrix ") + AppTitle() + QStringLiteral(" wersja ") + version;
    try {
        if (OptBezMapi == QLatin1String("1")) {
            MailMessage link;
            link.to << AdresBledow();
            link.subject = QStringLiteral("Pytanie ") + AppTitle() + QStringLiteral(" wersja ") + version;
            Desktop().OpenUrl(MailtoUrl(link));
        } else if (OptBezMapi == QLatin1String("2")) {
            SendOutlookMail(subject, AdresBledow(), QStringLiteral("<Tutaj wpisz treść pytania>"),
                            QStringList());
        } else if (OptBezMapi == QLatin1String("3")) {
            SendOutlook2010Mail(subject, AdresBledow(), QStringLiteral("<Tutaj wpisz treść pytania>"),
                                QStringList());
        } else {
            MailMessage message;
            message.to << QStringLiteral("Dembrix (Vorko Software) <%1>").arg(AdresBledow());
            message.subject = subject;
            MailSend(OptBezMapi, message);
        }
    } catch (...) {
    }
    MousePointerDefault();
}

void TimerSet(int minutes)
{
    QTimer* timer = MainWindowRequired().mdiTimer();
    if (minutes <= 0) {
        timer->stop();
        return;
    }
    timer->start(60000);
    TimerLicznik = 0;
}

void GridRefreshAll()
{
    for (QWidget* w : WindowRegistry::Forms()) {
        const QString kind = WindowRegistry::FormKind(w);
        if (kind != QLatin1String("kar") && kind != QLatin1String("daj"))
            continue;
        try {
            if (auto* g = FormAs<IGridRefresh>(w))
                g->GridRefresh();
        } catch (...) {
        }
    }
    QCoreApplication::processEvents();
}

void WindowSize(const QString& size)
{
    QWidget* main = MainWindowRequired().MainForm();
    static const QStringList presets = {QStringLiteral("640x480"), QStringLiteral("800x600"),
                                        QStringLiteral("1024x768")};
    if (!presets.contains(size)) {
        main->setWindowState(Qt::WindowMaximized);
        return;
    }
    const QStringList wh = size.split(QLatin1Char('x'));
    const int width = wh.at(0).toInt();
    const int height = wh.at(1).toInt();
    main->setWindowState(Qt::WindowNoState);
    // The size asked for is the outer size; the frame is known once the window was shown.
    const QSize frame = main->frameGeometry().size() - main->geometry().size();
    main->resize(width - frame.width(), height - frame.height());
}
