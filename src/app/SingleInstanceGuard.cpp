/*
 * Decides at start whether this process is the user's only instance. claim tries the lock file
 * without waiting. When it holds the lock, the process listens on the socket beside it and reads
 * one line from each connection. A lock held by a live process sends the launch to
 * askRunningInstance, which connects with retries until a deadline, writes the activation line and
 * closes. Other lock errors are recorded in m_errorString and reported as lockUnavailable.
 */
#include "SingleInstanceGuard.h"

#include "platform/core/Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {
// A message is one short line; anything longer is not one of ours.
constexpr qint64 maxMessageLength = 64;
// Pause between failed connect attempts, so the retry loop does not spin.
constexpr std::chrono::milliseconds retryInterval {50};
} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &folder, const QString &name,
                                         QObject *parent)
    : QObject(parent)
    , m_socketPath(QDir(folder).filePath(name + QStringLiteral(".socket")))
    , m_lock(QDir(folder).filePath(name + QStringLiteral(".lock")))
{
    // The instance runs for days: its lock is stale only once its process is gone, never
    // because of its age.
    m_lock.setStaleLockTime(0);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::defaultFolder(const QString &dataFolder)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // An empty runtime location means the platform offers none.
    return runtime.isEmpty() ? dataFolder : runtime;
}

SingleInstanceGuard::Outcome SingleInstanceGuard::claim(std::chrono::milliseconds connectTimeout)
{
    // A repeated claim after success returns at once and does not listen again.
    if (m_lock.isLocked())
        return Outcome::firstInstance;
    // A lock left behind by a process that is gone is taken over here.
    if (m_lock.tryLock(0)) {
        listen();
        return Outcome::firstInstance;
    }
    // LockFailedError means a live process holds the lock, so that process is asked to come
    // forward.
    if (m_lock.error() == QLockFile::LockFailedError)
        return askRunningInstance(connectTimeout);
    m_errorString = m_lock.error() == QLockFile::PermissionError
        ? QStringLiteral("no permission to create the lock file")
        : QStringLiteral("the lock file could not be created");
    return Outcome::lockUnavailable;
}

void SingleInstanceGuard::listen()
{
    m_server = new QLocalServer(this);
    // Only this user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file still there was left by an instance that is gone.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        logLine(QStringLiteral("Cannot listen for later launches: ") + m_server->errorString());
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several pending connections, so all of them are drained.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { readMessage(socket); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                // A last read takes anything that arrived just before the close, and the socket is
                // then deleted.
                readMessage(socket);
                socket->deleteLater();
            });
            readMessage(socket);
        }
    });
}

void SingleInstanceGuard::readMessage(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        // No full line yet: keep waiting unless the bytes already pass the limit, which ends the
        // connection.
        if (socket->bytesAvailable() > maxMessageLength) {
            logLine(QStringLiteral("Ignoring an unreadable message from another launch"));
            socket->abort();
        }
        return;
    }
    // The read is capped just above the limit and trimmed of the newline before it is compared.
    const QByteArray message = socket->readLine(maxMessageLength + 1).trimmed();
    // One message per connection: the socket closes after the first line, whatever that line
    // holds.
    socket->disconnectFromServer();
    if (message == activateMessage)
        Q_EMIT activationRequested();
    else
        logLine(QStringLiteral("Ignoring an unreadable message from another launch"));
}

SingleInstanceGuard::Outcome
SingleInstanceGuard::askRunningInstance(std::chrono::milliseconds connectTimeout)
{
    const QDeadlineTimer deadline(connectTimeout);
    QLocalSocket socket;
    // The running instance may still be starting and not listen yet.
    for (;;) {
        socket.connectToServer(m_socketPath);
        // Each wait gets only what is left of the shared deadline.
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired()) {
            m_errorString = socket.errorString();
            return Outcome::otherInstanceUnreachable;
        }
        // Resets the socket so the next connectToServer starts from a clean state.
        socket.abort();
        QThread::msleep(quint64(retryInterval.count()));
    }
    socket.write(activateMessage + '\n');
    // Loops until the buffer is flushed, or until a wait fails or runs out of time.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime()))) {
    }
    // Bytes still unwritten count as a failed send.
    const bool sent = socket.bytesToWrite() == 0;
    if (!sent)
        m_errorString = socket.errorString();
    socket.disconnectFromServer();
    // Waits for the close only when it did not happen at once, still within the deadline.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(int(deadline.remainingTime()));
    return sent ? Outcome::otherInstanceAsked : Outcome::otherInstanceUnreachable;
}
