/*
 * Runs a ClipboardMonitor on the display's real clipboard and windows, capturing into a
 * ClipboardItemManager whose history is stored in a temporary folder. Outside clients (XclipCopy,
 * OutsideClipboardOwner and the silent owner helper) take the clipboard, and the tests wait for
 * entries to appear in the manager's items. CountingScheduler wraps the main scheduler so that a
 * test can also prove a negative: once the clipboard's change count has risen and one more
 * scheduled task has run, the monitor has already decided about that change. The fixture builds
 * the history before the monitor, which holds it by reference, and tears them down in the opposite
 * order.
 */
#include "capture/ClipboardMonitor.h"
#include "capture/IgnoredApp.h"
#include "capture/PrivacySettingsManager.h"
#include "model/ClipboardItemManager.h"
#include "model/store/ClipboardHistoryStore.h"
#include "platform/clipboard/QtPasteboard.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/x11/X11Workspace.h"
#include "support/OutsideClient.h"
#include "support/OutsideClipboardOwner.h"
#include "support/QtPrinters.h"
#include "support/StdoutTap.h"
#include "support/TestImages.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <list>
#include <memory>

using namespace std::chrono_literals;

namespace {
// The main thread's scheduler, counting the tasks that have run: once a poll has run after a
// change arrived, the monitor has made its decision about that change.
class CountingScheduler final : public Scheduler
{
public:
    // Forwards to the main scheduler, wrapping the task so the count rises only after the task has
    // returned; ran() moving past a snapshot therefore means a whole poll finished.
    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        return Scheduler::main().schedule(delay, [this, task = std::move(task)] {
            task();
            ++m_ran;
        });
    }
    // The ids handed out by schedule are the main scheduler's own, so cancelling there also
    // cancels the wrapped task, which then never counts.
    void cancel(TaskId id) override { Scheduler::main().cancel(id); }
    int ran() const { return m_ran; }

private:
    // Read and written on the main thread only, since every wrapped task runs through
    // Scheduler::main().
    int m_ran = 0;
};

// The monitor as Larkspool runs it, on the display's clipboard and windows, capturing into a
// history kept in a database in a temporary folder.
class ClipboardCaptureX11 : public ::testing::Test
{
protected:
    // The history must exist before the monitor, whose Dependencies take *m_manager by reference;
    // polling starts only with startMonitoring.
    void SetUp() override
    {
        // A failed assertion in SetUp returns at once, leaving m_manager and m_monitor null for
        // TearDown.
        ASSERT_TRUE(m_dir.isValid());
        openHistory();
        m_monitor = std::make_unique<ClipboardMonitor>(ClipboardMonitor::Dependencies {
            *m_manager, m_privacy, m_pasteboard, m_workspace, m_scheduler, Clock::system()});
        m_monitor->startMonitoring();
    }

    // The monitor goes first so that no poll reaches the manager afterwards; draining the manager
    // then lets its writes finish before m_dir, destroyed last, removes the folder.
    void TearDown() override
    {
        m_monitor.reset();
        // Null when SetUp failed early, or when a test reset the manager and stopped before
        // reopening it.
        if (m_manager) {
            EXPECT_TRUE(m_manager->waitForPendingWork());
        }
    }

    // Used by SetUp and again to reopen the same folder, which shows what reached the database
    // rather than what is held in memory.
    void openHistory()
    {
        m_manager = std::make_unique<ClipboardItemManager>(
            ClipboardItemManager::Config {dataFolder(), &ClipboardItemManager::openStandardStore,
                                          UserDefaults::standard(), Clock::system()});
    }

    QString dataFolder() const { return m_dir.filePath(QStringLiteral("larkspool")); }

    // Scans items() in their order and returns the first item whose string value equals text, or
    // nullopt when none does.
    std::optional<ClipboardItem> entryWithText(const QString &text) const
    {
        for (const ClipboardItem &item : m_manager->items()) {
            if (item.stringValue == text)
                return item;
        }
        return std::nullopt;
    }

    // Runs copy and waits until the monitor has polled the change it made.
    void copyAndWaitForThePoll(const std::function<void()> &copy)
    {
        // The change count taken before the copy; the wait below confirms that the clipboard
        // itself saw the copy, so a missing entry cannot be blamed on a copy that never landed.
        const qint64 before = m_pasteboard.changeCount();
        copy();
        ASSERT_TRUE(waitUntil([&] { return m_pasteboard.changeCount() > before; }))
            << "the copy never reached the clipboard";
        // Snapshot of completed tasks after the change: one more completed task means a poll ran
        // after the change, so the monitor has decided about it.
        const int polls = m_scheduler.ran();
        ASSERT_TRUE(waitUntil([&] { return m_scheduler.ran() > polls; }));
    }

    // Declared first so it is destroyed after every member that writes into its folder.
    QTemporaryDir m_dir;
    PrivacySettingsManager m_privacy {UserDefaults::standard()};
    DesktopEntryIndex m_desktopEntries;
    // Takes the desktop entry index in its constructor, so it is declared after m_desktopEntries.
    X11Workspace m_workspace {m_desktopEntries};
    QtPasteboard m_pasteboard {QGuiApplication::clipboard()};
    CountingScheduler m_scheduler;
    std::unique_ptr<ClipboardItemManager> m_manager;
    std::unique_ptr<ClipboardMonitor> m_monitor;
};
} // namespace

TEST_F(ClipboardCaptureX11, OutsideCopiesBecomeEntriesOfTheirKindInTheStoredHistory)
{
    // A file with a .pdf name and a PDF header, so the file copy below has a real path and an
    // extension for fileTypes.
    QFile file(m_dir.filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    file.close();

    struct Copy
    {
        const char *name;
        QString target;
        QByteArray bytes;
        ClipboardContentType kind;
        QString text;
        std::function<void(const ClipboardItem &)> check;
    };
    QImage window(QSize(9, 4), QImage::Format_RGB32);
    window.fill(Qt::darkCyan);
    const QByteArray screenshot = pngWithChunks(window);
    // Each row gives the X target, the bytes offered, the expected kind and text, and an optional
    // extra check: "  plain words\n" is expected trimmed to "plain words", HTML and RTF keep their
    // raw bytes beside the text, the image has no text, and a file's text is its name.
    const QList<Copy> copies = {
        {"plain text",
         "UTF8_STRING",
         "  plain words\n",
         ClipboardContentType::text,
         "plain words",
         {}},
        {"a link",
         "UTF8_STRING",
         "https://example.org/page",
         ClipboardContentType::url,
         "https://example.org/page",
         {}},
        {"HTML", "text/html", "<p>Hello <b>HTML</b></p>", ClipboardContentType::text, "Hello HTML",
         [](const ClipboardItem &item) {
             EXPECT_EQ(item.htmlRepresentation.whole(), QByteArray("<p>Hello <b>HTML</b></p>"));
         }},
        {"RTF", "text/rtf", "{\\rtf1\\ansi Hello {\\b RTF}\\par}", ClipboardContentType::text,
         "Hello RTF",
         [](const ClipboardItem &item) {
             EXPECT_EQ(item.rtfRepresentation.whole(),
                       QByteArray("{\\rtf1\\ansi Hello {\\b RTF}\\par}"));
         }},
        {"a PNG image", "image/png", screenshot, ClipboardContentType::image, {}, {}},
        {"a file", "text/uri-list", QUrl::fromLocalFile(file.fileName()).toEncoded() + "\r\n",
         ClipboardContentType::file, "report.pdf",
         [&file](const ClipboardItem &item) {
             EXPECT_EQ(item.filePath, file.fileName());
             EXPECT_EQ(item.fileTypes, QStringList {"pdf"});
             EXPECT_TRUE(item.fileBookmarkData);
         }},
    };

    // Each copy takes the clipboard over from the one before, which then ends by itself.
    std::list<XclipCopy> owners;
    for (const Copy &copy : copies) {
        SCOPED_TRACE(copy.name);
        const qsizetype before = m_manager->items().size();
        // The earlier XclipCopy objects stay alive in the list until the test ends; std::list
        // keeps its elements in place as more are added.
        owners.emplace_back(copy.target, copy.bytes);
        // Waits on the count rising, then reads items().first() as the new entry, since the
        // history lists its newest entry first.
        ASSERT_TRUE(waitUntil([&] { return m_manager->items().size() > before; }));
        // With its rich forms, which the history keeps in the store once written.
        const Expected<ClipboardItem> whole = m_manager->wholeItem(m_manager->items().first());
        ASSERT_TRUE(whole.ok());
        const ClipboardItem &item = *whole;
        EXPECT_EQ(item.contentType, copy.kind);
        // value_or(QString()) lets the image, which has no text, match its expected empty text.
        EXPECT_EQ(item.stringValue.whole().value_or(QString()), copy.text);
        if (copy.check)
            copy.check(item);
    }

    // Everything reached the database: a history opened anew finds it.
    m_monitor.reset();
    // With the monitor gone no new capture can start; draining and then destroying the manager
    // closes the store before it is opened again.
    ASSERT_TRUE(m_manager->waitForPendingWork());
    m_manager.reset();
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/clipboard_history.store")));
    openHistory();
    const QList<ClipboardItem> stored = m_manager->items();
    ASSERT_EQ(stored.size(), copies.size());
    for (qsizetype i = 0; i < copies.size(); ++i) {
        // The reopened history is newest first, so stored[i] is copy size-1-i: stored[0] is the
        // file and stored[1] the PNG.
        const Copy &copy = copies[copies.size() - 1 - i];
        SCOPED_TRACE(copy.name);
        const Expected<ClipboardItem> whole = m_manager->wholeItem(stored[i]);
        ASSERT_TRUE(whole.ok());
        EXPECT_EQ(whole->contentType, copy.kind);
        EXPECT_EQ(whole->stringValue.whole().value_or(QString()), copy.text);
        if (copy.check)
            copy.check(*whole);
    }
    // The PNG image, by the newest-first order traced above.
    const ClipboardItem &image = stored[1];
    ASSERT_TRUE(image.imageFileName);
    // The PNG is kept as it came, with its colour and text chunks.
    QFile saved(QDir(m_manager->imagesDirectoryURL()).filePath(*image.imageFileName));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Byte equality, so the stored file must be the very bytes offered, chunks included.
    EXPECT_EQ(saved.readAll(), screenshot);
}

TEST_F(ClipboardCaptureX11, CopiesInAnIgnoredApplicationAreNotRecorded)
{
    const QString vault = QStringLiteral("org.example.Vault");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vault"));
    window.resize(240, 120);
    window.show();
    window.activateWindow();
    // The monitor checks the frontmost application, so the window must first be reported as
    // frontmost.
    ASSERT_TRUE(waitUntil([&] {
        const auto front = m_workspace.frontmostApplication();
        return front && front->windowId == window.winId();
    }));
    // Sets _GTK_APPLICATION_ID on the window as an 8-bit UTF-8 string; the assertion below shows
    // the workspace reads the application's id from that property.
    ASSERT_TRUE(runOutsideClient(QStringLiteral("xprop"),
                                 {QStringLiteral("-id"), QString::number(window.winId()),
                                  QStringLiteral("-f"), QStringLiteral("_GTK_APPLICATION_ID"),
                                  QStringLiteral("8u"), QStringLiteral("-set"),
                                  QStringLiteral("_GTK_APPLICATION_ID"), vault}));
    ASSERT_EQ(m_workspace.frontmostApplication()->bundleIdentifier, vault);
    // Lists the window's id as ignored; the third field is left empty.
    m_privacy.saveIgnoredApps({{QStringLiteral("Vault"), vault, std::nullopt}});

    std::list<XclipCopy> owners;
    // Waiting for the poll makes the absence check below meaningful, since the monitor has already
    // skipped the copy and has not merely been slow.
    copyAndWaitForThePoll([&] { owners.emplace_back("UTF8_STRING", "copied in the vault"); });
    EXPECT_FALSE(entryWithText(QStringLiteral("copied in the vault")));

    // The same window once it is no longer ignored: its copies are recorded, with its id.
    m_privacy.saveIgnoredApps({});
    owners.emplace_back("UTF8_STRING", "copied after unlisting");
    ASSERT_TRUE(waitUntil(
        [&] { return entryWithText(QStringLiteral("copied after unlisting")).has_value(); }));
    // The entry records the frontmost window's application id as its source.
    EXPECT_EQ(entryWithText(QStringLiteral("copied after unlisting"))->sourceAppBundleID, vault);
    EXPECT_FALSE(entryWithText(QStringLiteral("copied in the vault")));
}

TEST_F(ClipboardCaptureX11, CopiesMarkedSecretAreNotRecorded)
{
    std::unique_ptr<OutsideClipboardOwner> owner;
    copyAndWaitForThePoll([&] {
        // The same text offered with a second target that marks it as a secret.
        owner = std::make_unique<OutsideClipboardOwner>(QList<std::pair<QByteArray, QByteArray>> {
            {"UTF8_STRING", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}});
        ASSERT_TRUE(owner->ownsClipboard());
    });
    // The text was readable from the clipboard, so the missing entry comes from the marker alone.
    EXPECT_EQ(m_pasteboard.string(), QStringLiteral("hunter2")) << "the copy offered its text";
    EXPECT_TRUE(m_manager->items().isEmpty());

    // The same copy without the marker is recorded.
    owner = std::make_unique<OutsideClipboardOwner>(
        QList<std::pair<QByteArray, QByteArray>> {{"UTF8_STRING", "hunter2"}});
    // The new owner takes the clipboard before the old one is destroyed by the assignment.
    ASSERT_TRUE(owner->ownsClipboard());
    ASSERT_TRUE(waitUntil([&] { return entryWithText(QStringLiteral("hunter2")).has_value(); }));
    // Exactly one entry: the marked copy is not recorded later either.
    EXPECT_EQ(m_manager->items().size(), 1);
}

TEST_F(ClipboardCaptureX11, CopiesFasterThanThePollAreEachRecordedOnceInOrderAndPausesStillHold)
{
    QStringList copied;
    std::list<XclipCopy> owners;
    QElapsedTimer pace;
    pace.start();
    for (int i = 0; i < 6; ++i) {
        // Starts copy i once i*150 ms have passed since the first, e.g. copy 5 at 750 ms.
        ASSERT_TRUE(waitUntil([&] { return pace.elapsed() >= i * 150; }));
        copied.append(QStringLiteral("copy %1 of a quick series").arg(i));
        owners.emplace_back("UTF8_STRING", copied.last().toUtf8());
    }
    // Only the last copy is awaited; the order check below covers the ones before it.
    ASSERT_TRUE(waitUntil([&] { return entryWithText(copied.last()).has_value(); }));

    // A copy while a pause is on is skipped, also once the pause is over.
    m_monitor->setUserPaused(true);
    // The poll wait ensures the paused copy was seen and skipped before the pause ends.
    copyAndWaitForThePoll([&] { owners.emplace_back("UTF8_STRING", "copied during the pause"); });
    m_monitor->setUserPaused(false);
    owners.emplace_back("UTF8_STRING", "copied after the pause");
    ASSERT_TRUE(waitUntil(
        [&] { return entryWithText(QStringLiteral("copied after the pause")).has_value(); }));

    // Items come newest first, so prepending rebuilds the oldest-first order of the copies.
    QStringList history;
    for (const ClipboardItem &item : m_manager->items())
        history.prepend(item.stringValue.whole().value_or(QString()));
    // Six copies, each once and in order, then the post-pause copy, with the paused copy absent.
    EXPECT_EQ(history, copied + QStringList {"copied after the pause"});
}

TEST_F(ClipboardCaptureX11, AnApplicationSettingTheClipboardTwiceWithinTheSettleMakesOneEntry)
{
    // Two owners prepared without taking the clipboard, so the test controls when each one takes
    // it.
    OutsideClipboardOwner first({{"UTF8_STRING", "set first"}}, false);
    OutsideClipboardOwner second({{"UTF8_STRING", "set right after"}}, false);
    ASSERT_TRUE(first.takeClipboard());
    // The second takes the clipboard straight after the first, within the settle, so only its text
    // should be captured.
    ASSERT_TRUE(second.takeClipboard());
    ASSERT_TRUE(
        waitUntil([&] { return entryWithText(QStringLiteral("set right after")).has_value(); }));

    // A later copy is recorded after it, and the first setting never is.
    XclipCopy later("UTF8_STRING", "a later copy");
    ASSERT_TRUE(
        waitUntil([&] { return entryWithText(QStringLiteral("a later copy")).has_value(); }));
    // Only "set right after" and "a later copy".
    EXPECT_EQ(m_manager->items().size(), 2);
    EXPECT_FALSE(entryWithText(QStringLiteral("set first")));
}

TEST_F(ClipboardCaptureX11, AnOwnerThatNeverAnswersHoldsUpNeitherTheNextCopyNorTheInterface)
{
    // A timer on the main thread: the longest gap between its ticks shows a blocked thread.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    // Each tick records the time since the previous one, so a stall on the main thread shows up as
    // a large gap.
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(20);

    QProcess silentOwner;
    // A helper program that takes the clipboard and prints "owning"; it is named silent because it
    // does not answer the monitor's requests.
    silentOwner.start(QStringLiteral(SILENT_CLIPBOARD_OWNER), {});
    const qint64 before = m_pasteboard.changeCount();
    ASSERT_TRUE(waitUntil([&] { return silentOwner.canReadLine(); }));
    ASSERT_EQ(silentOwner.readLine().trimmed(), QByteArray("owning"));
    // The clipboard has changed to the silent owner's content.
    ASSERT_TRUE(waitUntil([&] { return m_pasteboard.changeCount() > before; }));
    // The monitor is now waiting for the silent owner's answer.
    ASSERT_TRUE(waitUntil([&] { return m_scheduler.ran() > 0; }));

    // Measures only how long the next copy takes to be recorded.
    QElapsedTimer sinceCopy;
    sinceCopy.start();
    XclipCopy copy("UTF8_STRING", "copied after the silent owner");
    EXPECT_TRUE(waitUntil(
        [&] { return entryWithText(QStringLiteral("copied after the silent owner")).has_value(); },
        1s));
    // The new copy must be recorded within a second, even though the silent owner never answered.
    EXPECT_LT(sinceCopy.elapsed(), 1000);
    // Qt's own reads would hold the main thread for seconds.
    EXPECT_LT(longestGap, 500);

    // Killed and awaited so the helper does not outlive the test.
    silentOwner.kill();
    silentOwner.waitForFinished();
}

TEST_F(ClipboardCaptureX11, AnOwnerKilledDuringATransferIsLoggedAsAFailedTransfer)
{
    // Collects what the process prints on standard output, where the monitor logs its decisions.
    StdoutTap output;
    QProcess owner;
    // The helper offers image/png and prints a line when it is asked for that format.
    owner.start(QStringLiteral(SILENT_CLIPBOARD_OWNER), {QStringLiteral("image/png")});
    ASSERT_TRUE(waitUntil([&] { return owner.canReadLine(); }));
    ASSERT_EQ(owner.readLine().trimmed(), QByteArray("owning"));
    // The monitor has the formats and asks for the image: the owner is killed there.
    ASSERT_TRUE(waitUntil([&] { return owner.canReadLine(); }));
    ASSERT_EQ(owner.readLine().trimmed(), QByteArray("asked for image/png"));
    // Killing it now leaves the monitor's transfer of image/png unfinished.
    owner.kill();
    owner.waitForFinished();

    const QString failed = QStringLiteral("Clipboard change not recorded: the clipboard's owner "
                                          "went away during the transfer of image/png");
    const QString empty = QStringLiteral("Clipboard change not recorded: the clipboard is empty");
    // Exactly one of each message: the transfer failure is logged once and not retried.
    ASSERT_TRUE(waitUntil([&] { return output.count(failed) == 1; }))
        << output.lines().join(u'\n').toStdString();
    // Its end left the clipboard without an owner: a change of its own, with nothing to record.
    ASSERT_TRUE(waitUntil([&] { return output.count(empty) == 1; }))
        << output.lines().join(u'\n').toStdString();
    // No "Detected: " line means no change was treated as a capture.
    for (const QString &line : output.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("Detected: "))) << line.toStdString();
    EXPECT_TRUE(m_manager->items().isEmpty());
}
