#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

// Keeps a program to one running instance per user. The first launch holds a lock file and
// listens on a local socket beside it; a later launch finds the lock held, asks the running
// instance to come forward through the socket and is told to end.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        // This process is the one instance; other launches now reach it.
        firstInstance,
        // Another instance runs and was asked to come forward.
        otherInstanceAsked,
        // Another instance holds the lock but could not be reached.
        otherInstanceUnreachable,
        // The lock could not be taken for another reason (for example an unwritable folder).
        lockUnavailable,
    };

    // The message a later launch sends.
    static inline const QByteArray activateMessage = QByteArrayLiteral("activate");

    // Uses "<name>.lock" and "<name>.socket" in folder, which must exist and be private to the
    // user.
    SingleInstanceGuard(const QString &folder, const QString &name, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // Takes the lock, or asks the instance holding it to come forward (waiting at most
    // connectTimeout for it to answer).
    Outcome claim(std::chrono::milliseconds connectTimeout = std::chrono::seconds(2));

    // Why the last claim() did not give firstInstance.
    QString errorString() const { return m_errorString; }

    // The user's runtime folder, or dataFolder when the system has none.
    static QString defaultFolder(const QString &dataFolder);

Q_SIGNALS:
    // A later launch asked this instance to come forward.
    void activationRequested();

private:
    void listen();
    Outcome askRunningInstance(std::chrono::milliseconds connectTimeout);
    void readMessage(QLocalSocket *socket);

    const QString m_socketPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    QString m_errorString;
};
