/*
 * Checks when the monitor records a clipboard change: after a settle delay following each change
 * notice, or at a poll for changes that came without one, and not while paused or stopped.
 * MonitorRig joins the monitor to a fake clipboard and desktop, a real item manager over a fake
 * store, and a manual scheduler, so time moves only when a test advances it. A table of scenarios
 * compares the history with the entries reported through onNewClipboardItem; other tests cover
 * pause notices and timers, held and failed reads, teardown, and large copies built on another
 * thread.
 */
#include "capture/ClipboardMonitor.h"

#include "capture/PrivacySettingsManager.h"
#include "model/ClipboardItemManager.h"
#include "platform/clipboard/PasteboardType.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "support/FakeHistoryStore.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/StdoutCapture.h"
#include "support/TestSupport.h"

#include <QMimeData>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {
// Puts the text in the plain-text slot of a new mime data object.
std::unique_ptr<QMimeData> textData(const QString &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

// A monitor over a fake clipboard and desktop, a real history owner with a fake store, and time
// that moves only when advanced.
class MonitorRig
{
public:
    // Built in dependency order, the monitor last since it is given the manager, privacy settings,
    // clipboard, desktop and scheduler; the store opener ignores the path and always hands back a
    // fresh fake store.
    MonitorRig()
    {
        EXPECT_TRUE(m_dir.isValid());
        m_defaults
            = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.conf")));
        m_privacy = std::make_unique<PrivacySettingsManager>(*m_defaults);
        m_manager = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
            m_dir.filePath(QStringLiteral("data")),
            [](const QString &) {
                return ClipboardItemManager::OpenedStore {std::make_unique<FakeHistoryStore>()};
            },
            *m_defaults, scheduler});
        monitor = std::make_unique<ClipboardMonitor>(ClipboardMonitor::Dependencies {
            *m_manager, *m_privacy, pasteboard, workspace, scheduler, scheduler});
        // Records the whole text of each reported entry, or an empty string where there is none,
        // so order and content can be compared with the history.
        monitor->onNewClipboardItem = [this](const ClipboardItem &item) {
            reported.append(item.stringValue.whole().value_or(QString()));
        };
    }
    // The monitor goes first so it starts no more work, then the manager's pending work must
    // finish before the other members are destroyed; a timeout fails the test.
    ~MonitorRig()
    {
        monitor.reset();
        EXPECT_TRUE(m_manager->waitForPendingWork());
    }

    ClipboardItemManager &manager() const { return *m_manager; }
    void copy(const QString &text) { pasteboard.copy(textData(text)); }
    // Changes the content without a change notice, so only a poll can find it.
    void copyUnannounced(const QString &text) { pasteboard.copyUnannounced(textData(text)); }

    // The whole texts of the history, oldest first.
    QStringList history() const
    {
        QStringList texts;
        // items() lists the newest first, so prepending turns the order round; an entry whose
        // whole form cannot be read still keeps its place as an empty string.
        for (const ClipboardItem &item : m_manager->items()) {
            const Expected<ClipboardItem> whole = m_manager->wholeItem(item);
            texts.prepend(whole ? whole->stringValue.whole().value_or(QString()) : QString());
        }
        return texts;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<PrivacySettingsManager> m_privacy;
    std::unique_ptr<ClipboardItemManager> m_manager;

public:
    // Public so that tests can copy, set the front application and move time directly.
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ManualScheduler scheduler;
    std::unique_ptr<ClipboardMonitor> monitor;
    // The texts of the entries reported through onNewClipboardItem, in order.
    QStringList reported;
};

class ClipboardMonitorTest : public ::testing::Test
{
protected:
    MonitorRig m_rig;
};
} // namespace

TEST(ClipboardMonitor, PausesAndChangeCountsDecideWhatIsCaptured)
{
    // One scenario runs its steps on a fresh rig and names the texts that must end up captured.
    struct Scenario
    {
        const char *name;
        std::function<void(MonitorRig &rig, ClipboardMonitor &monitor)> steps;
        // The texts captured, in order: the history oldest first, and the reported entries.
        QStringList captured;
    };
    // Moves the manual clock; the checks inside the steps rely on due tasks having run by the time
    // this returns.
    const auto advance
        = [](MonitorRig &rig, std::chrono::milliseconds by) { rig.scheduler.advance(by); };

    const QList<Scenario> scenarios = {
        {"content already there when polling starts is not captured",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             // Content present before startMonitoring is the starting point, not a change.
             rig.copy("before");
             monitor.startMonitoring();
             advance(rig, 2s);
         },
         {}},
        {"a copy is captured once the settle delay has passed, not sooner",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             rig.copy("one");
             // Nine milliseconds after the notice nothing is recorded; the next millisecond
             // reaches the 10 ms settle delay and the copy is captured.
             advance(rig, 9ms);
             EXPECT_TRUE(rig.history().isEmpty());
             advance(rig, 1ms);
         },
         {"one"}},
        {"changes within the settle delay give one entry, and do not delay it",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             rig.copy("cleared");
             // The second copy comes 6 ms after the first; the 4 ms after it close the 10 ms
             // counted from the first notice, and a single entry with the later text results.
             advance(rig, 6ms);
             rig.copy("set");
             advance(rig, 4ms);
         },
         {"set"}},
        {"copies 150 ms apart are each captured",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             for (const char *text : {"first", "second", "third"}) {
                 rig.copy(text);
                 // 150 ms is far past the settle delay, so each copy is read on its own.
                 advance(rig, 150ms);
             }
         },
         {"first", "second", "third"}},
        {"a change whose notice never came is found by the next poll",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             // The unannounced copy at 100 ms waits for the poll: nothing at 499 ms, found at 500
             // ms.
             advance(rig, 100ms);
             rig.copyUnannounced("quiet");
             advance(rig, 399ms);
             EXPECT_TRUE(rig.history().isEmpty());
             advance(rig, 1ms);
         },
         {"quiet"}},
        {"a copy during the programmatic pause is used up",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             // A change seen while paused counts as handled, so resuming does not bring it back,
             // while the next copy is captured as usual.
             monitor.setPaused(true);
             rig.copy("paused");
             advance(rig, 500ms);
             monitor.setPaused(false);
             advance(rig, 2s);
             rig.copy("after");
             advance(rig, 500ms);
         },
         {"after"}},
        {"a copy during the user pause is used up",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             // A zero duration pauses until resumed; an hour passes without anything ending it.
             monitor.setUserPaused(true, 0);
             rig.copy("paused");
             advance(rig, 1h);
             monitor.setUserPaused(false);
             advance(rig, 500ms);
             rig.copy("after");
             advance(rig, 500ms);
         },
         {"after"}},
        {"a pause that ends before the poll lets the change through",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             // Pausing and resuming before any task runs leaves the change to be read normally.
             monitor.setPaused(true);
             rig.copy("during");
             monitor.setPaused(false);
             advance(rig, 500ms);
         },
         {"during"}},
        {"a timed user pause ends by itself",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             // A 900 s pause: the copy at 899 s falls inside it and is dropped, and at 900 s the
             // pause ends by itself.
             monitor.setUserPaused(true, 900);
             advance(rig, 899s);
             rig.copy("late in the pause");
             advance(rig, 1s);
             EXPECT_FALSE(monitor.isUserPaused());
             rig.copy("after");
             advance(rig, 500ms);
         },
         {"after"}},
        {"a change for which no entry is built is not reported",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             // Blank text gives no entry, so nothing is recorded or reported.
             rig.copy("   ");
             advance(rig, 500ms);
         },
         {}},
        {"stopped polling captures nothing",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             // Stopping cancels the scheduled tasks, so neither the notice nor a poll can read the
             // later copies.
             monitor.stopMonitoring();
             rig.copy("unseen");
             rig.copyUnannounced("unseen either");
             advance(rig, 5s);
             EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
         },
         {}},
        {"starting again does not poll twice",
         [&](MonitorRig &rig, ClipboardMonitor &monitor) {
             monitor.startMonitoring();
             // A second start leaves the single poll task in place.
             monitor.startMonitoring();
             EXPECT_EQ(rig.scheduler.pendingCount(), 1u);
             rig.copy("once");
             advance(rig, 500ms);
         },
         {"once"}},
    };

    // Each scenario gets its own rig, so none inherits another's state; the reports must match the
    // history in content and order.
    for (const Scenario &scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        MonitorRig rig;
        scenario.steps(rig, *rig.monitor);
        EXPECT_EQ(rig.history(), scenario.captured);
        EXPECT_EQ(rig.reported, scenario.captured);
    }
}

TEST_F(ClipboardMonitorTest, UserPauseAnnouncesEveryChangeAndKeepsOneTimer)
{
    int posted = 0;
    // Counts posts of the pause notification for as long as the observer lives.
    const ScopedObserver observer(ClipboardMonitor::pauseStateChangedNotification,
                                  [&posted](const Notification &) { ++posted; });

    // Pausing with the flag already clear, and clearing it again: both announce.
    m_rig.monitor->setUserPaused(false);
    // A duration given together with false starts no timer.
    m_rig.monitor->setUserPaused(false, 900);
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(m_rig.scheduler.pendingCount(), 0u) << "no timer without a pause";

    // Until resumed: no timer, whether the duration is absent or zero.
    m_rig.monitor->setUserPaused(true);
    m_rig.monitor->setUserPaused(true, 0);
    EXPECT_EQ(m_rig.scheduler.pendingCount(), 0u);
    EXPECT_TRUE(m_rig.monitor->isUserPaused());
    posted = 0;

    // A second timed pause replaces the first one's timer.
    m_rig.monitor->setUserPaused(true, 900);
    m_rig.scheduler.advance(600s);
    // At 600 s into a 900 s pause a new 1800 s pause starts; the old timer, due 300 s later, is
    // gone, as the single pending task and the pause still holding at 1799 s show.
    m_rig.monitor->setUserPaused(true, 1800);
    EXPECT_EQ(m_rig.scheduler.pendingCount(), 1u);
    m_rig.scheduler.advance(1799s);
    EXPECT_TRUE(m_rig.monitor->isUserPaused());
    EXPECT_EQ(posted, 2);
    // The timer's own expiry posts the third notice.
    m_rig.scheduler.advance(1s);
    EXPECT_FALSE(m_rig.monitor->isUserPaused());
    EXPECT_EQ(posted, 3);

    // Resuming cancels the timer: it never posts.
    m_rig.monitor->setUserPaused(true, 900);
    // Pausing and resuming post the fourth and fifth notices; the cancelled timer adds none in the
    // hour after.
    m_rig.monitor->setUserPaused(false);
    EXPECT_EQ(m_rig.scheduler.pendingCount(), 0u);
    m_rig.scheduler.advance(1h);
    EXPECT_EQ(posted, 5);
    EXPECT_FALSE(m_rig.monitor->isUserPaused());
}

TEST_F(ClipboardMonitorTest, PollsWithoutChangeReadNoContent)
{
    m_rig.copy("there");
    m_rig.monitor->startMonitoring();
    // Counted after starting, so any read made by the start itself is excluded.
    const int reads = m_rig.pasteboard.contentReads();
    // With the content unchanged, ten seconds of polls must not read the clipboard's content once.
    m_rig.scheduler.advance(10s);
    EXPECT_EQ(m_rig.pasteboard.contentReads(), reads);
}

TEST_F(ClipboardMonitorTest, NewEntryIsInTheHistoryWhenReportedAndWithoutAListener)
{
    m_rig.workspace.setFrontmostApplication(
        RunningApplication {1, 2, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text")});
    std::optional<ClipboardItem> reported;
    QList<ClipboardItem> snapshot;
    // Runs when the entry is reported; the snapshot taken there already holds it as the newest
    // item, so the entry reaches the history before the report.
    m_rig.monitor->onNewClipboardItem = [&](const ClipboardItem &item) {
        reported = item;
        snapshot = m_rig.monitor->itemManager().items();
    };
    m_rig.monitor->startMonitoring();
    m_rig.copy("https://example.org");
    m_rig.scheduler.advance(500ms);
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->contentType, ClipboardContentType::url);
    EXPECT_EQ(reported->sourceAppBundleID, QStringLiteral("org.gnome.TextEditor"));
    ASSERT_FALSE(snapshot.isEmpty());
    EXPECT_EQ(snapshot.first().id, reported->id);

    // With no listener set, copies are still recorded.
    m_rig.monitor->onNewClipboardItem = nullptr;
    m_rig.copy("no listener");
    m_rig.scheduler.advance(500ms);
    EXPECT_EQ(m_rig.history(), QStringList({"https://example.org", "no listener"}));
}

TEST_F(ClipboardMonitorTest, IgnoredAndSecretCopiesAreNotRecorded)
{
    m_rig.monitor->startMonitoring();
    // The identifier differs in letter case from the built-in ignored one, and the copy is still
    // dropped.
    m_rig.workspace.setFrontmostApplication(RunningApplication {
        1, 2, QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")});
    m_rig.copy("from the password manager");
    m_rig.scheduler.advance(500ms);

    m_rig.workspace.setFrontmostApplication(std::nullopt);
    // A secret-marked copy with no application in front is dropped as well.
    auto secret = std::make_unique<QMimeData>();
    secret->setText(QStringLiteral("hunter2"));
    secret->setData(PasteboardType::secretMarker, "secret");
    m_rig.pasteboard.copy(std::move(secret));
    m_rig.scheduler.advance(500ms);

    EXPECT_TRUE(m_rig.history().isEmpty());
    EXPECT_TRUE(m_rig.reported.isEmpty());
}

TEST_F(ClipboardMonitorTest, GoneMonitorLeavesNoTaskBehind)
{
    m_rig.monitor->startMonitoring();
    m_rig.monitor->setUserPaused(true, 900);
    // One poll task and one pause timer.
    EXPECT_EQ(m_rig.scheduler.pendingCount(), 2u);
    // Destroying the monitor cancels both.
    m_rig.monitor.reset();
    EXPECT_EQ(m_rig.scheduler.pendingCount(), 0u);
}

TEST_F(ClipboardMonitorTest, ChangesDuringAReadAreCheckedWhenItEnds)
{
    m_rig.monitor->startMonitoring();
    // Reads are held open until answered, so one stays under way.
    m_rig.pasteboard.holdReads();
    m_rig.copy("slow owner");
    m_rig.scheduler.advance(10ms);
    // The settle delay has passed and exactly one read has begun.
    ASSERT_EQ(m_rig.pasteboard.heldReads(), 1);

    // Neither the notice nor the poll starts a second read while the first is under way.
    m_rig.copy("next copy");
    m_rig.scheduler.advance(500ms);
    EXPECT_EQ(m_rig.pasteboard.heldReads(), 1);

    // The read ends (here with the content of that moment) and the change it missed is read.
    m_rig.pasteboard.answerHeldReads();
    EXPECT_EQ(m_rig.history(), QStringList({"next copy"}));
    // No read is left waiting once the missed change has been read.
    EXPECT_EQ(m_rig.pasteboard.heldReads(), 0);
}

TEST_F(ClipboardMonitorTest, AReadThatFailsSaysWhyAndTheNextCopyIsRecorded)
{
    m_rig.monitor->startMonitoring();
    m_rig.pasteboard.holdReads();
    m_rig.copy("never answered");
    m_rig.scheduler.advance(10ms);
    // Started after the read began, so only what its failure prints is caught.
    StdoutCapture output;
    // Answering with a message makes the held read fail with that reason.
    m_rig.pasteboard.answerHeldReads(QStringLiteral("the owner did not answer"));
    EXPECT_EQ(output.lines(),
              QStringList({"Clipboard change not recorded: the owner did not answer"}));
    EXPECT_TRUE(m_rig.history().isEmpty());

    // A clipboard left without an owner holds nothing to record.
    StdoutCapture emptied;
    // Copying null leaves the clipboard with no content, which has its own reason line.
    m_rig.pasteboard.copy(nullptr);
    m_rig.scheduler.advance(10ms);
    EXPECT_EQ(emptied.lines(),
              QStringList({"Clipboard change not recorded: the clipboard is empty"}));

    m_rig.copy("answered");
    m_rig.scheduler.advance(10ms);
    EXPECT_EQ(m_rig.history(), QStringList({"answered"}));
}

TEST_F(ClipboardMonitorTest, AReadEndingAfterTheMonitorHasGoneDoesNothing)
{
    m_rig.monitor->startMonitoring();
    m_rig.pasteboard.holdReads();
    m_rig.copy("late");
    m_rig.scheduler.advance(10ms);
    // The monitor is destroyed while its read is still held open.
    m_rig.monitor.reset();
    m_rig.pasteboard.answerHeldReads();
    EXPECT_TRUE(m_rig.history().isEmpty());
    // The monitor's change handler was taken off the clipboard when it was destroyed.
    EXPECT_FALSE(m_rig.pasteboard.onChange);
}

TEST_F(ClipboardMonitorTest, ALargeCopyIsBuiltOffTheMainThreadAndKeepsItsPlaceInOrder)
{
    m_rig.monitor->startMonitoring();
    // About two million characters, the size the test relies on to have the entry built on another
    // thread.
    const QString large = QStringLiteral("large ") + QString(2 * 1024 * 1024, u'x');
    m_rig.copy(large);
    m_rig.scheduler.advance(10ms);
    // The copy after it waits until the large one is in the history.
    m_rig.copy("small, right after");
    m_rig.scheduler.advance(10ms);
    // 20 ms in, neither entry is in the history yet, so the small copy does not overtake the large
    // one.
    EXPECT_TRUE(m_rig.history().isEmpty());

    // waitUntil keeps checking until both entries arrive or it gives up.
    ASSERT_TRUE(waitUntil([&] { return m_rig.history().size() == 2; }));
    EXPECT_EQ(m_rig.history(), QStringList({large, "small, right after"}));
    EXPECT_EQ(m_rig.reported, m_rig.history());
}

// Quitting stops the monitor and then waits for pending work: a copy still being read, or
// built off the main thread, is part of that work and reaches the history; no read begins after
// the stop.
TEST_F(ClipboardMonitorTest, ACopyOnItsWayWhenMonitoringStopsStillReachesTheHistory)
{
    m_rig.monitor->startMonitoring();
    // Reads stay held from here to the end of the test, across the restart.
    m_rig.pasteboard.holdReads();
    m_rig.copy("read while stopping");
    m_rig.scheduler.advance(10ms);
    // Stopped while the read is held: the pending work includes it, so a 50 ms wait fails and the
    // manager names the copy in progress.
    m_rig.monitor->stopMonitoring();
    EXPECT_FALSE(m_rig.manager().waitForPendingWork(50ms));
    EXPECT_EQ(m_rig.manager().changesOnTheirWay(), QStringList {"a copy in progress"});
    // Once answered, the copy is recorded even though monitoring has stopped.
    m_rig.pasteboard.answerHeldReads();
    EXPECT_TRUE(m_rig.manager().waitForPendingWork(5s));
    EXPECT_EQ(m_rig.history(), QStringList({"read while stopping"}));

    m_rig.monitor->startMonitoring();
    const QString large = QStringLiteral("large ") + QString(2 * 1024 * 1024, u'x');
    m_rig.copy(large);
    m_rig.scheduler.advance(10ms);
    // Read: its entry is being built on another thread.
    m_rig.pasteboard.answerHeldReads();
    // Stopped while the large entry is being built; the copy after the stop is never read, so only
    // the large text joins the history.
    m_rig.monitor->stopMonitoring();
    m_rig.copy("after the stop");
    EXPECT_TRUE(m_rig.manager().waitForPendingWork(30s));
    EXPECT_EQ(m_rig.history(), QStringList({"read while stopping", large}));
    EXPECT_EQ(m_rig.pasteboard.heldReads(), 0);
    // Nothing is left held or scheduled once the wait has returned.
    EXPECT_EQ(m_rig.scheduler.pendingCount(), 0u);
}
