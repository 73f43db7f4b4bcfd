// The history window offscreen: showing, hiding and its token, the dismissal rules, the search
// field's commands, the pin button and the save of edited text.
#include "SearchWindowFixture.h"
#include "l10n/LanguageManager.h"
#include "support/TestSupport.h"
#include "window/ClipboardSearchWindowPreferences.h"
#include "window/chrome/PinButton.h"
#include "window/chrome/SearchField.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDialog>

namespace {
// A running application other than this test process, for checks that a switch to another
// application dismisses the window.
RunningApplication otherApplication()
{
    return {.windowId = 0x400001,
            .pid = 4242,
            .bundleIdentifier = QStringLiteral("org.example.Editor"),
            .localizedName = QStringLiteral("Editor")};
}

TEST_F(SearchWindowTest, ShowsWithAnEmptySearchAndWatchesForDismissalUntilHidden)
{
    makeHistory({QStringLiteral("newest"), QStringLiteral("older")});
    makeWindow();
    EXPECT_FALSE(window->isVisible());

    window->show();
    EXPECT_TRUE(window->isVisible());
    // Shown but still transparent: opacity reaches 1 only when fade->finish() completes the entry.
    EXPECT_EQ(window->contentOpacity(), 0.0);
    EXPECT_EQ(activator.activated(), QList<QWindow *> {window->windowHandle()});
    EXPECT_TRUE(clickMonitor->isStarted());
    fade->finish();
    EXPECT_EQ(window->contentOpacity(), 1.0);

    typeInSearchField(QStringLiteral("old"));
    // Shown again while up: the search stays.
    window->show();
    // A show while already up queues no new fade.
    EXPECT_EQ(fade->pendingCount(), 0);
    EXPECT_EQ(window->searchField()->text(), QStringLiteral("old"));

    window->hide();
    // hide() only starts the exit: the window stays visible until the fade finishes.
    EXPECT_TRUE(window->isHideAnimationInFlight());
    EXPECT_TRUE(window->isVisible());
    fade->finish();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(clickMonitor->isStarted());
    EXPECT_EQ(hiddenCount, 1);

    // A later show starts from an empty search.
    showWindow();
    EXPECT_EQ(window->searchField()->text(), QString());
}

TEST_F(SearchWindowTest, ALateCompletionOfASupersededFadeChangesNothing)
{
    makeWindow();
    showWindow();

    // Hide twice: one exit, one report.
    window->hide();
    // The token marks the fade in flight; a second hide keeps the same token and queues no second
    // fade.
    const quint64 token = window->visibilityAnimationToken();
    window->hide();
    EXPECT_EQ(window->visibilityAnimationToken(), token);
    EXPECT_EQ(fade->pendingCount(), 1);
    fade->finish();
    EXPECT_EQ(hiddenCount, 1);
    EXPECT_FALSE(window->isVisible());
    // Once gone, a further hide reports nothing.
    window->hide();
    fade->finish();
    EXPECT_EQ(hiddenCount, 1);

    // Called back during the exit: the exit's completion neither hides nor reports.
    showWindow();
    window->hide();
    window->show();
    EXPECT_FALSE(window->isHideAnimationInFlight());
    // This completes the exit that show() superseded; the window must stay visible at full opacity
    // with no further report.
    fade->finish();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->contentOpacity(), 1.0);
    EXPECT_EQ(hiddenCount, 1);
}

TEST_F(SearchWindowTest, EscapeClearsTheSearchThenHidesEvenAPinnedWindow)
{
    makeHistory({QStringLiteral("apple"), QStringLiteral("banana")});
    makeWindow();
    showWindow();
    window->togglePin();
    typeInSearchField(QStringLiteral("ban"));

    // The first Escape only empties a non-empty search; the second, with nothing left to clear,
    // hides even though the window is pinned.
    pressInSearchField(Qt::Key_Escape);
    EXPECT_EQ(window->searchField()->text(), QString());
    EXPECT_FALSE(window->isHideAnimationInFlight());

    pressInSearchField(Qt::Key_Escape);
    EXPECT_TRUE(window->isHideAnimationInFlight());
}

TEST_F(SearchWindowTest, ClicksOutsideAndOtherApplicationsDismissOnlyAnUnpinnedWindow)
{
    makeWindow();
    showWindow();
    // self carries this process's own pid, as when the program itself becomes the active
    // application again.
    const RunningApplication self {.windowId = 0x500001, .pid = QCoreApplication::applicationPid()};

    // Pinned: nothing dismisses it.
    window->togglePin();
    // Twenty pixels past the bottom-right corner lies outside the window; the cursor is placed
    // before each press, so the press is judged by where it stands.
    QCursor::setPos(window->geometry().bottomRight() + QPoint(20, 20));
    clickMonitor->press();
    workspace.switchTo(otherApplication());
    EXPECT_FALSE(window->isHideAnimationInFlight());

    // Unpinned: a click over the window or Larkspool becoming active again leaves it up.
    window->togglePin();
    QCursor::setPos(window->geometry().center());
    clickMonitor->press();
    workspace.switchTo(self);
    EXPECT_FALSE(window->isHideAnimationInFlight());

    QCursor::setPos(window->geometry().bottomRight() + QPoint(20, 20));
    clickMonitor->press();
    EXPECT_TRUE(window->isHideAnimationInFlight());
    // Finishing the exit leaves the window hidden, so the next showWindow starts afresh.
    fade->finish();

    showWindow();
    // Unpinned, a switch to another application dismisses it too.
    workspace.switchTo(otherApplication());
    EXPECT_TRUE(window->isHideAnimationInFlight());
}

TEST_F(SearchWindowTest, ADialogOfLarkspoolTakingTheFocusLeavesItUp)
{
    makeWindow();
    showWindow();
    window->activateWindow();
    // The search window must be active first, so that the dialog's activation really moves the
    // focus away from it.
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));

    // A dialog of the same process: its taking the focus must not count as a dismissal.
    QDialog dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return dialog.isActiveWindow(); }));
    EXPECT_FALSE(window->isHideAnimationInFlight());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SearchWindowTest, ThePinButtonFollowsItsPreference)
{
    ClipboardSearchWindowPreferences::setShowsPinButton(false, defaults);
    makeWindow();
    EXPECT_TRUE(window->pinButton()->isHidden());
    // 604 without the button and 590 with it: the button's 14 pixels come out of the search
    // field's width.
    EXPECT_EQ(window->searchField()->width(), 604);

    // The preference reaches a window that already exists, without making it again.
    ClipboardSearchWindowPreferences::setShowsPinButton(true, defaults);
    EXPECT_FALSE(window->pinButton()->isHidden());
    EXPECT_EQ(window->searchField()->width(), 590);

    window->pinButton()->click();
    EXPECT_TRUE(window->isPinned());
    EXPECT_TRUE(window->pinButton()->hasPinnedLook());

    // Turned off while pinned: unpinned and hidden; back on: shown, still unpinned.
    ClipboardSearchWindowPreferences::setShowsPinButton(false, defaults);
    EXPECT_FALSE(window->isPinned());
    EXPECT_FALSE(window->pinButton()->hasPinnedLook());
    EXPECT_TRUE(window->pinButton()->isHidden());
    ClipboardSearchWindowPreferences::setShowsPinButton(true, defaults);
    EXPECT_FALSE(window->isPinned());
    EXPECT_FALSE(window->pinButton()->isHidden());
}

TEST_F(SearchWindowTest, ThePinPreferencePostsOnlyChanges)
{
    int posts = 0;
    QVariant last;
    const ScopedObserver observer(
        ClipboardSearchWindowPreferences::pinButtonVisibilityChangedNotification,
        [&](const Notification &notification) {
            ++posts;
            last = notification.object;
        });
    // The default is true, so setting true stores the key but posts nothing; only a real change
    // posts, with the new value as the notification's object.
    EXPECT_TRUE(ClipboardSearchWindowPreferences::showsPinButton(defaults));
    ClipboardSearchWindowPreferences::setShowsPinButton(true, defaults);
    EXPECT_TRUE(defaults.contains(ClipboardSearchWindowPreferences::showsPinButtonKey));
    EXPECT_EQ(posts, 0);
    ClipboardSearchWindowPreferences::setShowsPinButton(false, defaults);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(last, QVariant(false));
    // Setting the same false again posts nothing.
    ClipboardSearchWindowPreferences::setShowsPinButton(false, defaults);
    EXPECT_EQ(posts, 1);
}

TEST_F(SearchWindowTest, TheArrowsMoveFromTheTopAndReturnPastesTheSelectionAndHides)
{
    makeHistory({QStringLiteral("newest"), QStringLiteral("older")});
    makeWindow();
    showWindow();
    // Nothing is selected at first: Down selects the newest entry, a second Down the older.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down})
        pressInSearchField(key);
    // The arrows only move the selection; nothing is pasted before Enter.
    EXPECT_TRUE(pasted.isEmpty());
    // Key_Enter, the keypad key, pastes the selection just as Return does in the next test.
    pressInSearchField(Qt::Key_Enter);
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted.constFirst().stringValue, QStringLiteral("older"));
    EXPECT_TRUE(window->isHideAnimationInFlight());
    // The frame is saved when the hide starts.
    EXPECT_TRUE(defaults.contains(QStringLiteral("ClipboardSearchWindowFrame")));
}

TEST_F(SearchWindowTest, ReturnRightAfterTypingPastesAnEntryThatHoldsWhatWasTyped)
{
    // The newest entry is a long text without the word; only the store can tell, and it is
    // slow.
    makeHistory({QString(10'000, u'x') + QStringLiteral(" nothing"), QStringLiteral("lark song")});
    // With textsContaining delayed by 300 ms, Return arrives before the store has answered the
    // search.
    store->delayOperation(QStringLiteral("textsContaining"), std::chrono::milliseconds(300));
    makeWindow();
    showWindow();
    typeInSearchField(QStringLiteral("lark"));
    pressInSearchField(Qt::Key_Return);
    // Right after Return nothing is pasted yet: the window waits for the store instead of pasting
    // the newest entry, which does not hold the word.
    EXPECT_TRUE(pasted.isEmpty());
    ASSERT_TRUE(waitUntil([this] { return !pasted.isEmpty(); }));
    EXPECT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted.constFirst().stringValue, QStringLiteral("lark song"));
    EXPECT_TRUE(window->isHideAnimationInFlight());
}

TEST_F(SearchWindowTest, ASaveOfEditedTextAnswersThePreviewAlsoAfterTheWindowIsGone)
{
    makeHistory({QStringLiteral("before")});
    makeWindow();
    // The id of the only entry, the one holding "before".
    const QUuid id = itemManager->items().constFirst().id;

    std::optional<Expected<ClipboardItem>> answer;
    window->saveEditedText(id, QtFuture::makeReadyFuture(QStringLiteral("after")),
                           [&answer](Expected<ClipboardItem> item) { answer = item; });
    // The window is destroyed before any event runs, so the save must finish and answer without
    // it.
    window.reset();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->ok());
    EXPECT_EQ((*answer)->stringValue, QStringLiteral("after"));

    // A save that updates nothing answers why.
    makeWindow();
    answer.reset();
    // A fresh id names no entry, so the save updates nothing and the answer is an error.
    window->saveEditedText(QUuid::createUuid(), QtFuture::makeReadyFuture(QStringLiteral("x")),
                           [&answer](Expected<ClipboardItem> item) { answer = item; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->ok());
}
} // namespace

namespace {
TEST_F(SearchWindowTest, ALanguageChangeRetitlesTheWindowAndItsSearchField)
{
    makeWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Clipboard History"));
    // The language manager is shared by the whole process; English is set back at the end so later
    // tests see English text.
    LanguageManager::shared().setLanguage(AppLanguage::chinese);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("剪贴板历史"));
    EXPECT_EQ(window->searchField()->placeholderText(), QStringLiteral("搜索"));
    EXPECT_EQ(window->pinButton()->toolTip(), QStringLiteral("固定窗口"));
    LanguageManager::shared().setLanguage(AppLanguage::english);
    EXPECT_EQ(window->searchField()->placeholderText(), QStringLiteral("Search"));
}
} // namespace
