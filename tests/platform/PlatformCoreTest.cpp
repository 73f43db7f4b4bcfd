/*
 * Tests the platform core: shortening of logged values, a serial task queue, a notification
 * center, a main-thread queue, a delayed-task scheduler, a persisted settings store and whole-file
 * replacement. Each test calls the public API from the test thread or from spawned std::threads.
 * Work delivered to the Qt main thread is awaited with waitUntil before its effects are checked.
 * The scheduler test uses the process-wide Scheduler::main(). The settings and file tests work
 * inside a QTemporaryDir, and the file-replacement test skips itself where its small file system
 * cannot be mounted.
 */
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WholeFile.h"
#include "support/QtPrinters.h"
#include "support/ScopedSmallFileSystem.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(LogValue, LongValuesAreCutToTheirStartAndTheirLength)
{
    // One character outside the Basic Multilingual Plane, stored in a QString as two UTF-16 code
    // units.
    const QString face = QStringLiteral(u"\U0001F600");
    struct Case
    {
        const char *name;
        QString value;
        QString logged;
    };
    // The limit is 200 code units: a value of exactly 200 is logged unchanged, and anything longer
    // keeps its first 200 and appends its full length.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"as long as may be", QString(200, u'a'), QString(200, u'a')},
        {"one character more", QString(201, u'a'),
         QString(200, u'a') + QStringLiteral("... (201 characters)")},
        {"megabytes", QString(5'000'000, u'x'),
         QString(200, u'x') + QStringLiteral("... (5000000 characters)")},
        // A character of two code units is kept whole or left out whole.
        {"a pair across the cut", QString(199, u'a') + face + QStringLiteral("b"),
         QString(199, u'a') + QStringLiteral("... (202 characters)")},
    };
    // The case name is streamed into each failure so the failing row can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(logValue(c.value), c.logged) << c.name;
}

TEST(SerialQueue, SyncSeesEveryTaskQueuedBeforeIt)
{
    SerialQueue queue(QStringLiteral("brinwick.test"));
    std::vector<int> order;
    // Only tasks on the queue touch order until sync returns, so the vector needs no lock as long
    // as the expected ordering holds.
    for (int i = 0; i < 100; ++i)
        queue.async([&order, i] { order.push_back(i); });
    // The test expects sync to run after every task queued before it: seeing 100 here, in index
    // order, shows both completion and FIFO execution.
    const std::size_t seen = queue.sync([&order] { return order.size(); });
    EXPECT_EQ(seen, 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(SerialQueue, RunsTasksOnItsOwnThreadAndDrains)
{
    SerialQueue queue(QStringLiteral("brinwick.test"));
    // The test thread is not the queue's thread, so isCurrent is false here; the first task
    // records what isCurrent says from inside the queue.
    EXPECT_FALSE(queue.isCurrent());
    // Atomics because these are written on the queue's thread and read on the test thread.
    std::atomic<bool> current = false;
    std::atomic<int> ran = 0;
    queue.async([&] { current = queue.isCurrent(); });
    for (int i = 0; i < 10; ++i)
        queue.async([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
        });
    // drain is expected to return true only once all 11 queued tasks have finished within the 5 s
    // limit; about 10 ms of sleeps fit easily.
    EXPECT_TRUE(queue.drain(std::chrono::seconds(5)));
    EXPECT_EQ(ran, 10);
    EXPECT_TRUE(current);
}

TEST(SerialQueueDeathTest, SyncFromItsOwnThreadIsCaught)
{
    // The threadsafe style re-executes the test binary for the child, which matters because the
    // queue and Qt already run other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SerialQueue queue(QStringLiteral("brinwick.test"));
            queue.sync([&queue] {
                // A nested sync on the queue's own thread would wait on itself; the test expects
                // the process to die with a message containing "own thread".
                queue.sync([] { return 0; });
                return 0;
            });
        },
        "own thread");
}

TEST(NotificationCenter, PostFromWorkerArrivesOnMainThread)
{
    NotificationCenter center;
    QThread *observedOn = nullptr;
    QVariantMap info;
    // The token is kept so the observer can be removed at the end; the callback writes to locals
    // that outlive it.
    const auto token = center.addObserver(QStringLiteral("ping"), [&](const Notification &n) {
        observedOn = QThread::currentThread();
        info = n.userInfo;
    });
    std::thread worker([&] {
        // Posted from a non-main thread with userInfo {"limit": 3}; delivery has to cross to the
        // main thread.
        center.post(QStringLiteral("ping"), {}, {{QStringLiteral("limit"), 3}});
    });
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return observedOn != nullptr; }));
    // The observer must have run on the application's main thread even though the post came from
    // the worker.
    EXPECT_EQ(observedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(info.value(QStringLiteral("limit")).toInt(), 3);
    center.removeObserver(token);
}

TEST(NotificationCenter, MainThreadPostIsSynchronousAndRemovalStopsDelivery)
{
    NotificationCenter center;
    int calls = 0;
    {
        ScopedObserver observer(
            QStringLiteral("a"), [&](const Notification &) { ++calls; }, center);
        // A post on the main thread calls observers before it returns, so calls is checked with no
        // waiting; "b" has no observer and adds nothing.
        center.post(QStringLiteral("a"));
        center.post(QStringLiteral("b"));
        EXPECT_EQ(calls, 1);
    }
    // The ScopedObserver left its scope above, so its observer is gone and calls stays 1.
    center.post(QStringLiteral("a"));
    EXPECT_EQ(calls, 1);
}

TEST(MainQueue, AsyncAndAfterRunOnMainThread)
{
    QThread *ranOn = nullptr;
    bool delayed = false;
    std::thread worker([&] {
        // Both calls are made from a worker; the closures capture locals that are checked only
        // after waitUntil sees them set.
        MainQueue::async([&] { ranOn = QThread::currentThread(); });
        MainQueue::after(std::chrono::milliseconds(20), [&] { delayed = true; });
    });
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return ranOn && delayed; }));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(Scheduler, RunsTasksInTheirOrderAndNotOnceCancelled)
{
    using std::chrono::milliseconds;
    // The shared main scheduler, so tasks scheduled here run on the main thread where waitUntil
    // waits.
    Scheduler &scheduler = Scheduler::main();
    QStringList ran;
    const Scheduler::TaskId cancelled
        = scheduler.schedule(milliseconds(10), [&] { ran.append(QStringLiteral("cancelled")); });
    scheduler.schedule(milliseconds(60), [&] { ran.append(QStringLiteral("later")); });
    // Due at 20 ms, this task schedules "next" at 0 ms, which still comes before "later" at 60 ms,
    // giving first, next, later.
    const Scheduler::TaskId first = scheduler.schedule(milliseconds(20), [&] {
        ran.append(QStringLiteral("first"));
        // A task scheduled by a running one, as a repeating poll does.
        scheduler.schedule(milliseconds(0), [&] { ran.append(QStringLiteral("next")); });
    });
    // Cancelled before its 10 ms delay passes, so "cancelled" never appears.
    scheduler.cancel(cancelled);
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(
        ran,
        (QStringList {QStringLiteral("first"), QStringLiteral("next"), QStringLiteral("later")}));

    // Ids of tasks that ran, or were cancelled, stay spent: they never reach a newer task.
    scheduler.schedule(milliseconds(10), [&] { ran.append(QStringLiteral("newest")); });
    // Both ids are spent, one by running and one by cancelling; neither cancel may reach "newest",
    // which must still run as the fourth entry.
    scheduler.cancel(first);
    scheduler.cancel(cancelled);
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran.constLast(), QStringLiteral("newest"));
}

TEST(UserDefaults, ValuesSurviveANewInstance)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("larkspool.conf"));
    {
        UserDefaults defaults(path);
        defaults.setBool(QStringLiteral("flag"), true);
        defaults.setInteger(QStringLiteral("history.limit"), 10000);
        defaults.setString(QStringLiteral("AppLanguage"), QStringLiteral("chinese, simplified"));
        // Three bytes including a NUL and 0xff; the explicit length keeps the NUL from ending the
        // literal.
        defaults.setData(QStringLiteral("blob"), QByteArray("\0\x01\xff", 3));
        defaults.setStringList(QStringLiteral("one"), {QStringLiteral("work")});
        // An empty list must round-trip as an empty list, and an element holding a comma as one
        // element.
        defaults.setStringList(QStringLiteral("none"), {});
        defaults.setStringList(QStringLiteral("many"),
                               {QStringLiteral("a"), QStringLiteral("b,c")});
        defaults.setString(QStringLiteral("gone"), QStringLiteral("x"));
        // A removed key must be gone after reopening as well.
        defaults.remove(QStringLiteral("gone"));
    }
    // A second instance on the same path reads only what the first wrote to the file.
    const UserDefaults defaults(path);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("flag")), true);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("history.limit")), 10000);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("AppLanguage")),
              QStringLiteral("chinese, simplified"));
    EXPECT_EQ(defaults.dataValue(QStringLiteral("blob")), QByteArray("\0\x01\xff", 3));
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("one")),
              QStringList {QStringLiteral("work")});
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("none")), QStringList {});
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("many")),
              (QStringList {QStringLiteral("a"), QStringLiteral("b,c")}));
    EXPECT_FALSE(defaults.contains(QStringLiteral("gone")));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("missing")).has_value());
    // A string stored under this key does not read as an integer, so the value is empty rather
    // than a parsed number.
    EXPECT_FALSE(defaults.integerValue(QStringLiteral("AppLanguage")).has_value());
}

TEST(UserDefaults, WritesTellWhetherTheyReachedTheFile)
{
    QTemporaryDir dir;
    // A folder where the file should be: no write reaches it, whoever runs the test.
    const QString path = dir.filePath(QStringLiteral("larkspool.conf"));
    // A directory at the settings path makes every write fail regardless of permissions.
    ASSERT_TRUE(QDir().mkpath(path));
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.setString(QStringLiteral("first"), QStringLiteral("kept")));
    EXPECT_FALSE(defaults.setBool(QStringLiteral("second"), true));
    EXPECT_FALSE(defaults.remove(QStringLiteral("second")));
    // A failed write still keeps the value in memory, so reads see it.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("first")), QStringLiteral("kept"));
    // The failure description names the path it could not write.
    EXPECT_TRUE(defaults.writeFailureDescription().contains(path));

    // Once the file can be written, a write says so and takes the earlier change with it.
    ASSERT_TRUE(QDir(path).removeRecursively());
    // The next successful write persists the whole in-memory state, including "first" from the
    // earlier failed call.
    EXPECT_TRUE(defaults.setInteger(QStringLiteral("third"), 3));
    const UserDefaults reopened(path);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("first")), QStringLiteral("kept"));
    EXPECT_EQ(reopened.integerValue(QStringLiteral("third")), 3);

    // A file that does not read as settings is written over.
    const QString malformed = dir.filePath(QStringLiteral("malformed.conf"));
    QFile file(malformed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Unbalanced section headers, a control byte and a dangling escape that the store must replace
    // rather than refuse.
    file.write("[unclosed\nkey\x01=\\\n\n[");
    file.close();
    UserDefaults overMalformed(malformed);
    EXPECT_TRUE(overMalformed.setString(QStringLiteral("key"), QStringLiteral("value")));
    EXPECT_EQ(UserDefaults(malformed).stringValue(QStringLiteral("key")), QStringLiteral("value"));
}

TEST(UserDefaults, TheFileIsReadableByItsOwnerOnly)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QTemporaryDir dir;
    // The file sits in a subfolder that does not yet exist, so the first write must create it.
    const QString path = dir.filePath(QStringLiteral("larkspool/larkspool.conf"));
    UserDefaults defaults(path);
    ASSERT_TRUE(defaults.setString(QStringLiteral("first"), QStringLiteral("value")));
    // The user bits are masked out because they report the rights of whoever runs the test; only
    // the owner, group and other bits are compared.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              ownerOnly);
    ASSERT_TRUE(defaults.setString(QStringLiteral("second"), QStringLiteral("value")));
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              ownerOnly);

    // A file others could read, as earlier versions wrote it, is made private by the next write.
    const QString shared = dir.filePath(QStringLiteral("shared.conf"));
    QFile file(shared);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nkept=yes\n");
    file.close();
    ASSERT_TRUE(
        QFile::setPermissions(shared, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    UserDefaults sharedDefaults(shared);
    // Any write, even of an unrelated key, makes the file owner-only again.
    ASSERT_TRUE(sharedDefaults.setBool(QStringLiteral("flag"), true));
    EXPECT_EQ(QFile::permissions(shared) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              ownerOnly);
    // Rewriting keeps the keys that were already in the file.
    EXPECT_EQ(UserDefaults(shared).stringValue(QStringLiteral("kept")), QStringLiteral("yes"));
}

TEST(UserDefaults, SharedInstanceLivesInTheConfigFolder)
{
    // The expected path joins XDG_CONFIG_HOME with a fixed subfolder and file name.
    EXPECT_EQ(UserDefaults::standardFilePath(),
              qEnvironmentVariable("XDG_CONFIG_HOME")
                  + QStringLiteral("/larkspool/larkspool.conf"));
}

TEST(UserDefaults, ConcurrentWritersAndReadersAreSafe)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("c.conf")));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 50; ++i) {
                // Each thread is the only writer of its own key k0..k3, so the last value written
                // is 49; the read of a neighbour's key runs alongside the writes.
                defaults.setInteger(QStringLiteral("k%1").arg(t), i);
                (void)defaults.integerValue(QStringLiteral("k%1").arg((t + 1) % 4));
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(defaults.integerValue(QStringLiteral("k%1").arg(t)), 49);
}

// A file replaced on a full disk stays as it was, never empty or cut short; a new one is made
// with the permissions asked for, and an existing one keeps its own. A nearly full disk, which
// takes the start of the new content and refuses the rest, says the disk's own reason too.
TEST(WholeFile, AReplacementTheDiskRefusesLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A 64 KiB file system lets the disk run out of room on demand.
    const ScopedSmallFileSystem small(folder, "64k");
    if (!small.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here: " << small.failure();
    const QString path = folder + QStringLiteral("/history.json");
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(WholeFile::replace(path, "[1]", ownerOnly).ok());
    // The comparison below keeps only the permission bits inside this mask.
    const QFile::Permissions anyone(0x7077);
    EXPECT_EQ(QFile::permissions(path) & anyone, ownerOnly);
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly | QFile::ReadGroup));
    // The existing file had ReadGroup added by hand; replacing it keeps that bit instead of
    // applying ownerOnly.
    ASSERT_TRUE(WholeFile::replace(path, "[1,2]", ownerOnly).ok());
    EXPECT_TRUE(QFile::permissions(path) & QFile::ReadGroup);

    // With 0 bytes left the write fails at once; with 8192 bytes the start of the 20 000-byte
    // content fits and the rest is refused.
    for (const qint64 roomLeft : {0, 8192}) {
        SCOPED_TRACE("room left " + std::to_string(roomLeft));
        // fillUp is expected to leave about roomLeft bytes free by writing the filler file.
        ASSERT_TRUE(ScopedSmallFileSystem::fillUp(folder + QStringLiteral("/filler"), roomLeft));
        const Expected<void> refused = WholeFile::replace(path, QByteArray(20'000, 'x'), ownerOnly);
        ASSERT_FALSE(refused);
        // The description is the system's own text for a full device.
        EXPECT_EQ(refused.error().description, QStringLiteral("No space left on device"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("[1,2]"));
        // Hidden entries are counted too, so no leftover temporary file may remain: only
        // history.json and the filler.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}
