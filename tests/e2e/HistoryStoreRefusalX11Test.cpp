// The history's store refusing for a while, met through the real window, keys and tray: a start
// on a full disk, a start while another program holds the database's lock, and a copy of a
// stored entry refused on a full disk. What the window shows is what the store holds.
#include "HistoryWindowX11Fixture.h"
#include "LarkspoolRun.h"
#include "TrayHost.h"
#include "model/sqlite/SqliteDatabase.h"
#include "support/OutsideClient.h"
#include "support/ScopedSmallFileSystem.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <list>

using namespace std::chrono_literals;

namespace {

class LarkspoolStoreRefusal : public HistoryWindowX11
{
protected:
    const QString folder = home.filePath(QStringLiteral("data/larkspool"));
    const QString filler = folder + QStringLiteral("/filler");

    // Starts Larkspool and waits until it is ready.
    void start()
    {
        app = std::make_unique<LarkspoolRun>(home);
        ASSERT_TRUE(app->waitUntilReady());
    }

    // Quits as a logout does, which waits for the history to be saved.
    void quit() { ASSERT_TRUE(app->terminate(40s)) << app->lines().join(u'\n').toStdString(); }

    // A text copied in another application, once this run of Larkspool has taken it: the
    // run's copies so far.
    void copy(const QByteArray &text, int copies)
    {
        m_owners.emplace_back(QStringLiteral("UTF8_STRING"), text);
        ASSERT_TRUE(app->waitForLine(QStringLiteral("New clipboard item: text"), copies, 20s))
            << app->lines().join(u'\n').toStdString();
    }

    void expectLine(const QString &prefix, std::chrono::milliseconds timeout = 20s)
    {
        EXPECT_TRUE(app->waitForLineStartingWith(prefix, timeout))
            << app->lines().join(u'\n').toStdString();
    }

    // The history window up, with what it shows once settled.
    QImage openHistory()
    {
        activateTarget();
        openHistoryWithHotKey();
        const std::optional<QString> history = historyWindow();
        EXPECT_TRUE(history);
        return history ? settledPicture(*history) : QImage();
    }

    // Selects the row (from 0) with a click, which gives the list the keyboard.
    void clickRow(int row)
    {
        const std::optional<QString> history = historyWindow();
        ASSERT_TRUE(history);
        clickInWindow(*history, 340, listTop + 36 + row * rowHeight);
    }

    // Whether the history window's list shows the first rows, and no other.
    bool showsRows(int rows) const
    {
        const std::optional<QString> history = historyWindow();
        const QImage picture = history ? windowPicture(*history) : QImage();
        if (picture.isNull())
            return false;
        QList<int> blank;
        for (int band = rows; band < bandCount(picture); ++band)
            blank.append(band);
        return WindowPixels::blankBands(picture, listArea(picture), rowHeight, minimumBandHeight)
            == blank;
    }

    void expectPasted(const QString &text)
    {
        EXPECT_TRUE(target->waitForText(text)) << target->lines().join(u'\n').toStdString() << "\n"
                                               << app->lines().join(u'\n').toStdString();
        EXPECT_TRUE(waitUntilHistoryGone());
    }

private:
    // Each copy takes the clipboard over from the one before.
    std::list<XclipCopy> m_owners;
};

} // namespace

// After a clean quit the database stands alone; on a full disk it cannot be opened for writing.
// The history is shown and pasted from, the tray says it cannot be saved for now, a copy is
// marked, and once there is room copies are saved again.
TEST_F(LarkspoolStoreRefusal, AStartOnAFullDiskShowsTheHistoryAndSavesOnceThereIsRoom)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ScopedSmallFileSystem disk(folder, "8m");
    if (!disk.isMounted())
        GTEST_SKIP() << "no file system of its own for the history: " << disk.failure();
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";
    start();
    copy("stored first", 1);
    copy("stored second", 2);
    quit();
    ASSERT_TRUE(ScopedSmallFileSystem::fillUp(filler));

    start();
    expectLine(QStringLiteral("Loaded 2 items from disk"));
    expectLine(QStringLiteral("Told the user: History cannot be saved for now: "));
    EXPECT_TRUE(waitUntil(showsLarkspoolBubble, 10s)) << "no message at the tray icon";
    copy("copied while the disk is full", 1);
    expectLine(QStringLiteral("Failed to persist clipboard item: "));
    const QImage marked = openHistory();
    expectRowsDrawn(marked, 3);
    EXPECT_TRUE(differ(rowTypeLine(marked, 0), rowTypeLine(marked, 1)))
        << "the refused copy is not marked: " << keptPicture(marked).toStdString();
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntilHistoryGone());

    ASSERT_TRUE(QFile::remove(filler));
    copy("copied once there is room", 2);
    expectLine(QStringLiteral("The history database ") + folder
               + QStringLiteral("/clipboard_history.store can be written again"));
    // The history as it was stored is pasted from with the keys.
    expectRowsDrawn(openHistory(), 4);
    key(QStringLiteral("Down Down Down Down Return"));
    expectPasted(QStringLiteral("stored first"));
    quit();
    start();
    expectLine(QStringLiteral("Loaded 3 items from disk"));
    quit();
}

// Another program holds the database's write lock: the start waits a while, then shows the
// history, and copies are saved once the lock is let go.
TEST_F(LarkspoolStoreRefusal, AStartWhileAnotherProgramHoldsTheLockShowsTheHistoryAndSavesLater)
{
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";
    start();
    copy("stored before", 1);
    quit();
    Expected<SqliteDatabase> other
        = SqliteDatabase::open(folder + QStringLiteral("/clipboard_history.store"));
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->execute(QStringLiteral("BEGIN IMMEDIATE;")));

    start();
    expectLine(QStringLiteral("Loaded 1 items from disk"));
    expectLine(QStringLiteral("Told the user: History cannot be saved for now: The history "
                              "database cannot be written for now (database is locked)"));
    expectRowsDrawn(openHistory(), 1);
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntilHistoryGone());

    ASSERT_TRUE(other->execute(QStringLiteral("COMMIT;")));
    other->close();
    copy("copied once the lock is let go", 1);
    expectLine(QStringLiteral("The history database ") + folder
               + QStringLiteral("/clipboard_history.store can be written again"));
    expectRowsDrawn(openHistory(), 2);
    key(QStringLiteral("Down Down Return"));
    expectPasted(QStringLiteral("stored before"));
    quit();
    start();
    expectLine(QStringLiteral("Loaded 2 items from disk"));
    quit();
}

// On a full disk a copy of a stored secret is refused: the stored entry stays listed below the
// marked copy. Deleting the copy leaves the stored one, which is pasted and then deleted; the
// next start shows neither.
TEST_F(LarkspoolStoreRefusal, ARefusedCopyLeavesTheStoredEntryListedAndItsDeletionIsKept)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ScopedSmallFileSystem disk(folder, "8m");
    if (!disk.isMounted())
        GTEST_SKIP() << "no file system of its own for the history: " << disk.failure();
    start();
    copy("a password", 1);
    copy("a note", 2);
    quit();
    start();
    ASSERT_TRUE(ScopedSmallFileSystem::fillUp(filler));
    copy("a password", 1);
    expectLine(QStringLiteral("Failed to persist clipboard item: "));
    ASSERT_TRUE(QFile::remove(filler));

    const QImage refused = openHistory();
    expectRowsDrawn(refused, 3);
    EXPECT_TRUE(differ(rowTypeLine(refused, 0), rowTypeLine(refused, 1)))
        << "the refused copy is not marked: " << keptPicture(refused).toStdString();
    clickRow(0);
    key(QStringLiteral("Delete"));
    // The next entry is selected: the note, then the stored secret below it.
    ASSERT_TRUE(waitUntil([&] { return showsRows(2); }, 10s)) << "the refused copy is still listed";
    key(QStringLiteral("Down Return"));
    expectPasted(QStringLiteral("a password"));

    expectRowsDrawn(openHistory(), 2);
    clickRow(1);
    key(QStringLiteral("Delete"));
    ASSERT_TRUE(waitUntil([&] { return showsRows(1); }, 10s))
        << "the stored secret is still listed";
    // The list takes keys again once the deleted row has faded out.
    ASSERT_TRUE(waitUntil(
        [&] {
            key(QStringLiteral("Escape"));
            return waitUntil([] { return !visibleWindow(historyTitle).has_value(); }, 500ms);
        },
        10s));
    quit();

    start();
    expectLine(QStringLiteral("Loaded 1 items from disk"));
    expectRowsDrawn(openHistory(), 1);
    key(QStringLiteral("Down Return"));
    // The field keeps what was pasted into it before.
    expectPasted(QStringLiteral("a passworda note"));
    quit();
}
