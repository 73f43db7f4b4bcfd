/*
 * Exercises SingleInstanceGuard in a temporary folder that holds its lock file and local socket.
 * The fixture's first guard is built for each test, and its activationRequested signals are
 * counted. claim() either makes a guard the first instance or, when another holds the lock, asks
 * that one through the socket to come forward. The tests cover repeated later launches, an old
 * lock held by a live process, a lock with no listener, a leftover socket file, stray messages and
 * a folder that does not exist.
 */
#include "app/SingleInstanceGuard.h"

#include "support/StdoutCapture.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
using Outcome = SingleInstanceGuard::Outcome;

class SingleInstanceGuardTest : public ::testing::Test
{
protected:
    // Where the tests expect the guard's lock and socket inside the folder.
    QString lockPath() const { return folder.filePath(QStringLiteral("larkspool.lock")); }
    QString socketPath() const { return folder.filePath(QStringLiteral("larkspool.socket")); }

    // Counts the activation requests the first instance hears.
    int activations() const { return m_activations; }

    QTemporaryDir folder;
    SingleInstanceGuard first {folder.path(), QStringLiteral("larkspool")};

private:
    int m_activations = 0;
    // Connected in the initialiser, after first and m_activations exist, so every activation the
    // first guard hears during a test is counted.
    const QMetaObject::Connection m_counter = QObject::connect(
        &first, &SingleInstanceGuard::activationRequested, [this] { ++m_activations; });
};

TEST_F(SingleInstanceGuardTest, ALaterLaunchAsksTheRunningOneToComeForward)
{
    ASSERT_EQ(first.claim(), Outcome::firstInstance);

    SingleInstanceGuard second(folder.path(), QStringLiteral("larkspool"));
    EXPECT_EQ(second.claim(), Outcome::otherInstanceAsked);
    // waitUntil turns the event loop, letting the first guard receive the request.
    EXPECT_TRUE(waitUntil([&] { return activations() == 1; }));

    // Each later launch is heard.
    SingleInstanceGuard third(folder.path(), QStringLiteral("larkspool"));
    EXPECT_EQ(third.claim(), Outcome::otherInstanceAsked);
    EXPECT_TRUE(waitUntil([&] { return activations() == 2; }));
}

TEST_F(SingleInstanceGuardTest, ALongRunningInstanceKeepsItsLock)
{
    ASSERT_EQ(first.claim(), Outcome::firstInstance);
    // Hours old, but its process still runs: not stale.
    QFile lockFile(lockPath());
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    // Backdates the lock by six hours, which alone does not make it stale while its process runs.
    ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-6 * 3600),
                                     QFileDevice::FileModificationTime));
    lockFile.close();

    SingleInstanceGuard second(folder.path(), QStringLiteral("larkspool"));
    EXPECT_EQ(second.claim(), Outcome::otherInstanceAsked);
}

TEST_F(SingleInstanceGuardTest, ALockWithoutAnInstanceToAnswerIsReported)
{
    // Another process holds the lock but listens nowhere (hung, or still starting).
    QLockFile held(lockPath());
    // Takes the lock at once without waiting. Nothing serves the socket.
    ASSERT_TRUE(held.tryLock(0));

    // claim waits 200 ms for an answer, then reports the holder as unreachable and sets an error
    // string.
    EXPECT_EQ(first.claim(200ms), Outcome::otherInstanceUnreachable);
    EXPECT_FALSE(first.errorString().isEmpty());
}

TEST_F(SingleInstanceGuardTest, TheInstanceAfterAnEndedOneTakesOver)
{
    {
        // The ended guard goes out of scope here, releasing its lock.
        SingleInstanceGuard ended(folder.path(), QStringLiteral("larkspool"));
        ASSERT_EQ(ended.claim(), Outcome::firstInstance);
    }
    // A socket file left behind by a crash does not stand in the way either.
    QFile leftover(socketPath());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    ASSERT_EQ(first.claim(), Outcome::firstInstance);
    SingleInstanceGuard second(folder.path(), QStringLiteral("larkspool"));
    EXPECT_EQ(second.claim(), Outcome::otherInstanceAsked);
    EXPECT_TRUE(waitUntil([&] { return activations() == 1; }));
}

TEST_F(SingleInstanceGuardTest, OtherMessagesAreIgnored)
{
    ASSERT_EQ(first.claim(), Outcome::firstInstance);
    StdoutCapture output;
    // Two messages that are not requests: a quit line and 200 bytes of the letter a. Each logs one
    // line and counts no activation.
    for (const QByteArray &message : {QByteArray("quit\n"), QByteArray(200, 'a')}) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(message);
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        // The connection is expected to end after each message.
        EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }
    EXPECT_EQ(output.lines(),
              QStringList(2, QStringLiteral("Ignoring an unreadable message from another launch")));
    EXPECT_EQ(activations(), 0);
}

TEST_F(SingleInstanceGuardTest, AFolderWithoutRoomForTheLockIsReported)
{
    // A folder that does not exist leaves no room for the lock, so claim reports lockUnavailable
    // with an error.
    SingleInstanceGuard guard(folder.filePath(QStringLiteral("missing")),
                              QStringLiteral("larkspool"));
    EXPECT_EQ(guard.claim(), Outcome::lockUnavailable);
    EXPECT_FALSE(guard.errorString().isEmpty());
}
} // namespace
