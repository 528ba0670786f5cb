/*
 * Keeps one running copy per user and name: the first process to take a lock file holds it for the
 * rest of its run and listens on a local socket beside it, and later copies connect to that socket
 * to check it answers or to ask it to come forward. Both files sit in the runtime folder under the
 * same base name. The lock and server live in a per-process map, so a name is only locked and
 * served once.
 */
#include "DesktopInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <map>
#include <memory>

namespace {

// The whole line the listener compares each line it reads against, newline included.
const QByteArray RaiseRequest = QByteArrayLiteral("raise\n");
constexpr int AnswerWaitMs = 2000;

// The locks and sockets this process holds, by name; they live until the process ends.
struct RunningCopy
{
    std::unique_ptr<QLockFile> lock;
    QLocalServer* server = nullptr;
};

std::map<QString, RunningCopy>& runningCopies()
{
    // Entries are never removed, so a held lock stays held until the process ends.
    static std::map<QString, RunningCopy> copies;
    return copies;
}

QString instanceBase(const QString& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + name;
}

QString socketName(const QString& name)
{
    return instanceBase(name) + QStringLiteral(".socket");
}

QLocalServer* listen(const QString& name, const std::function<void()>& raiseRequested)
{
    // Clears a socket file that a copy which ended without cleanup may have left, which would
    // otherwise make listen fail.
    QLocalServer::removeServer(socketName(name));
    auto* server = new QLocalServer(QCoreApplication::instance());
    // Only this user can connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server, &QLocalServer::newConnection, server, [server, raiseRequested] {
        // Each client is deleted when it disconnects; every full line equal to the request calls
        // raiseRequested, so two raise lines raise twice.
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, raiseRequested] {
                while (peer->canReadLine()) {
                    if (peer->readLine() == RaiseRequest && raiseRequested)
                        raiseRequested();
                }
            });
        }
    });
    // Nothing is listening then, but the caller still keeps the lock.
    if (!server->listen(socketName(name))) {
        delete server;
        return nullptr;
    }
    return server;
}

} // namespace

bool InstanceLockTake(const QString& name, const std::function<void()>& raiseRequested)
{
    RunningCopy& copy = runningCopies()[name];
    // A second call for the same name in this process neither relocks nor opens a second server.
    if (copy.lock && copy.lock->isLocked())
        return true;
    auto lock = std::make_unique<QLockFile>(instanceBase(name) + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    // Does not wait: another process holding the lock makes this return false at once.
    if (!lock->tryLock(0))
        return false;
    copy.lock = std::move(lock);
    // Listening starts only after the lock is won, so the socket file of a running copy is never
    // removed by a later one.
    copy.server = listen(name, raiseRequested);
    return true;
}

bool InstanceContact(const QString& name, bool raise)
{
    QLocalSocket socket;
    socket.connectToServer(socketName(name));
    // Up to 2000 ms; no server on the socket means no running copy answers.
    if (!socket.waitForConnected(AnswerWaitMs))
        return false;
    if (raise) {
        socket.write(RaiseRequest);
        socket.flush();
        socket.waitForBytesWritten(AnswerWaitMs);
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(AnswerWaitMs);
    return true;
}
