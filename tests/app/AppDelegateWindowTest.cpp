// The history and settings windows as the application drives them.
#include "AppDelegateFixture.h"
#include "l10n/LanguageManager.h"
#include "paste/PasteController.h"
#include "support/HeldImageWriter.h"
#include "support/StdoutCapture.h"
#include "support/TestImages.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

using namespace std::chrono_literals;

namespace {
// Reduces items to their whole text, in order, so expectations can compare plain string lists; an
// item whose whole text is absent gives an empty string, which keeps positions aligned.
QStringList texts(const QList<ClipboardItem> &items)
{
    QStringList result;
    for (const ClipboardItem &item : items)
        result.append(item.stringValue.whole().value_or(QString()));
    return result;
}

// Runs every case under both triggers, so the hot key and a left click on the tray icon are held
// to the same rule. A window that is on screen and not already leaving is hidden. Any other state
// ends with a window shown.
TEST_F(AppDelegateTest, TheHotKeyAndALeftClickToggleTheWindow)
{
    // The window's state before the trigger. The shown, hiding and offScreen states are made by a
    // real show, then by forcing the fake window's visible and hideAnimationInFlight flags.
    enum class State
    {
        none,
        shown,
        hiding,
        offScreen
    };
    struct Case
    {
        const char *name;
        State state;
        // True when the trigger is expected to hide the window rather than show it.
        bool hides;
    };
    const Case cases[] = {
        {"no window", State::none, false},
        {"window shown", State::shown, true},
        // A press during the exit animation brings the window back.
        {"window hiding", State::hiding, false},
        {"window off screen", State::offScreen, false},
    };
    // Each trigger reaches the delegate by its own path: the fake hot key's press, or the tray
    // icon's activated signal with the Trigger reason, which is a left click.
    const std::pair<const char *, std::function<void()>> triggers[] = {
        {"hot key", [this] { hotkey->press(); }},
        {"left click",
         [this] { Q_EMIT delegate->statusItem()->activated(QSystemTrayIcon::Trigger); }},
    };
    for (const auto &[triggerName, trigger] : triggers) {
        for (const Case &c : cases) {
            // Names the trigger and the case in any failure, since one test body covers all eight
            // combinations.
            SCOPED_TRACE(std::string(triggerName) + ", " + c.name);
            // Each pass starts with no recorded windows, so windowCount and window() refer only to
            // what this pass creates.
            searchWindows.clear();
            launch();
            if (c.state != State::none) {
                // Shows first so the delegate holds a window, whose flags are then set to the
                // case's state.
                delegate->showClipboardHistoryWindow();
                window().visible = c.state != State::offScreen;
                window().hideAnimationInFlight = c.state == State::hiding;
                // Forgets the show's own call, so only the calls caused by the trigger are
                // compared.
                window().calls.clear();
            }

            trigger();
            // The trigger never adds a second window: an existing one is reused, and when none
            // existed exactly one is built.
            ASSERT_EQ(windowCount(), 1u);
            // A shown window gets only hide, and a new window gets only show. A hiding or
            // off-screen window is refreshed with updateItems before show.
            if (c.hides)
                EXPECT_EQ(window().calls, QStringList {QStringLiteral("hide")});
            else if (c.state == State::none)
                EXPECT_EQ(window().calls, QStringList {QStringLiteral("show")});
            else
                EXPECT_EQ(window().calls,
                          (QStringList {QStringLiteral("updateItems"), QStringLiteral("show")}));
            // Drops the delegate, so the next pass's launch starts from a fresh one.
            delegate.reset();
        }
    }
}

TEST_F(AppDelegateTest, ARightClickOnlyOpensTheMenu)
{
    launch();
    // The Context reason is a right click. It builds no window, and the tray icon's menu is the
    // delegate's own context menu.
    Q_EMIT delegate->statusItem()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(windowCount(), 0u);
    EXPECT_EQ(delegate->statusItem()->contextMenu(), delegate->contextMenu());
}

TEST_F(AppDelegateTest, ShowingRecordsTheApplicationToPasteInto)
{
    // Terminal is recorded by a first show in every pass, so the last two cases can show that it
    // is kept.
    const RunningApplication terminal = application(QStringLiteral("Terminal"), 100);
    struct Case
    {
        const char *name;
        std::optional<RunningApplication> front;
        std::optional<RunningApplication> recorded;
        // The lines expected between the showing line and the item count; empty when nothing new
        // is recorded.
        QStringList recordLines;
    };
    const RunningApplication editor = application(QStringLiteral("Editor"));
    const RunningApplication nameless = application(QString());
    // Given this process's own pid, so it stands for the application itself being in front.
    const RunningApplication larkspool
        = application(QStringLiteral("Larkspool"), QCoreApplication::applicationPid());
    const Case cases[] = {
        {"another application", editor, editor, {QStringLiteral("Recorded previous app: Editor")}},
        {"an application without a name",
         nameless,
         nameless,
         {QStringLiteral("Recorded previous app: Unknown")}},
        // The earlier target stays.
        {"Larkspool itself", larkspool, terminal, {}},
        {"no application", std::nullopt, terminal, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One stored item, so each show ends with Total items: 1.
        launch({textItem(QStringLiteral("one"))});
        workspace.setFrontmostApplication(terminal);
        // The first show records Terminal. The second show, made with the case's front
        // application, is the one checked.
        delegate->showClipboardHistoryWindow();
        workspace.setFrontmostApplication(c.front);

        // Capture starts after the first show, so only the second show's output is compared.
        StdoutCapture output;
        delegate->showClipboardHistoryWindow();
        EXPECT_EQ(output.lines(),
                  QStringList {QStringLiteral("Showing clipboard history window...")}
                      + c.recordLines + QStringList {QStringLiteral("Total items: 1")});
        EXPECT_EQ(delegate->previouslyActiveApp(), c.recorded);
        delegate.reset();
    }
}

TEST_F(AppDelegateTest, AWindowLivesFromAShowToTheEndOfItsHide)
{
    // The snapshot handed to the window is expected newest first, the reverse of the order given
    // to launch.
    launch({textItem(QStringLiteral("older"), 10), textItem(QStringLiteral("newer"))});
    delegate->showClipboardHistoryWindow();
    ASSERT_EQ(windowCount(), 1u);
    EXPECT_EQ(texts(window().initialItems),
              (QStringList {QStringLiteral("newer"), QStringLiteral("older")}));
    EXPECT_EQ(window().calls, QStringList {QStringLiteral("show")});
    // The application menu's shortcuts work in the window.
    QStringList shortcuts;
    // Collects the window's shortcuts as text. The eight expected are the application menu's, in
    // its order.
    for (const QAction *action : window().shortcuts)
        shortcuts.append(action->shortcut().toString());
    EXPECT_EQ(shortcuts,
              (QStringList {QStringLiteral("Ctrl+,"), QStringLiteral("Ctrl+H"),
                            QStringLiteral("Ctrl+Alt+H"), QStringLiteral("Ctrl+Q"),
                            QStringLiteral("Ctrl+X"), QStringLiteral("Ctrl+C"),
                            QStringLiteral("Ctrl+V"), QStringLiteral("Ctrl+A")}));

    // The press starts hiding the shown window. The delegate lets go of it only when finishHide
    // ends the hide animation.
    hotkey->press();
    finishHide();
    EXPECT_EQ(delegate->searchWindow(), nullptr);
    // Destruction is checked only after pending events are processed, because the delegate's
    // pointer is cleared at once but the window is not yet destroyed at that point.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().destroyed);

    // The next show builds a new window from a fresh snapshot.
    copyText(QStringLiteral("newest"));
    // Advancing fake time by 500 ms lets the copy be picked up before the next press.
    advance(500ms);
    hotkey->press();
    ASSERT_EQ(windowCount(), 2u);
    // Three items are the two from launch plus the new copy, so the new window was built from a
    // fresh snapshot.
    EXPECT_EQ(window().initialItems.size(), 3);
}

// A copy made while no window exists builds none. Once a window is open, the next copy sends it
// one update with the whole history newest first, including the copy made while it was closed.
TEST_F(AppDelegateTest, NewEntriesReachAnOpenWindow)
{
    launch();
    copyText(QStringLiteral("while closed"));
    advance(500ms);
    EXPECT_EQ(windowCount(), 0u);

    delegate->showClipboardHistoryWindow();
    StdoutCapture output;
    copyText(QStringLiteral("while open"));
    advance(500ms);
    // The last output line names the new item's kind.
    EXPECT_EQ(output.lines().constLast(), QStringLiteral("New clipboard item: text"));
    ASSERT_EQ(window().updates.size(), 1);
    EXPECT_EQ(texts(window().updates.constFirst()),
              (QStringList {QStringLiteral("while open"), QStringLiteral("while closed")}));
}

TEST_F(AppDelegateTest, AnOpenWindowShowsANewImageAtOnceAndItsFilesOnceWritten)
{
    HeldImageWriter *writer = nullptr;
    // makeImageWriter now builds held writers, and writer is set to the one the delegate makes, so
    // the test can keep the image's file writing pending until release.
    makeImageWriter = HeldImageWriter::maker(writer);
    launch();
    delegate->showClipboardHistoryWindow();
    auto content = std::make_unique<QMimeData>();
    content->setData(QStringLiteral("image/png"), encodedImage(QSize(30, 20), Qt::red));
    pasteboard.copy(std::move(content));
    advance(500ms);
    // The window lists the copy at once, with its bytes, while its files are being written.
    ASSERT_TRUE(writer->waitUntilStarted(1));
    ASSERT_EQ(window().updates.size(), 1);
    ASSERT_EQ(window().updates.constLast().size(), 1);
    EXPECT_TRUE(window().updates.constLast().constFirst().imageRepresentation);

    // Releasing lets the write finish, and settle runs what it queues. A second update then
    // arrives, in which the item names its file and no longer carries the image bytes.
    writer->release();
    settle();
    ASSERT_EQ(window().updates.size(), 2);
    ASSERT_EQ(window().updates.constLast().size(), 1);
    const ClipboardItem &written = window().updates.constLast().constFirst();
    EXPECT_TRUE(written.imageFileName);
    EXPECT_FALSE(written.imageRepresentation);
}

TEST_F(AppDelegateTest, AnOpenWindowIsToldOfACopyTheStoreRefused)
{
    launch();
    // Makes the store fail every upsert with this message, so the copy is refused after the window
    // has already been told of it.
    store->failOperation(QStringLiteral("upsert"), QStringLiteral("database or disk is full"));
    delegate->showClipboardHistoryWindow();
    copyText(QStringLiteral("refused"));
    advance(500ms);
    settle();
    // Told of the copy, then of the refusal. Each update shows the history as it is when the
    // window gets it, so on a busy machine the first may already show the refusal too.
    ASSERT_EQ(window().updates.size(), 2);
    // The first update carries the copy, matched by its text prefix. The last carries a notSaved
    // storeFailure with the store's message.
    EXPECT_EQ(window().updates.constFirst().constFirst().stringValue.prefix(),
              QStringLiteral("refused"));
    EXPECT_EQ(window().updates.constLast().constFirst().storeFailure,
              (ClipboardItem::StoreFailure {ClipboardItem::StoreFailure::Kind::notSaved,
                                            QStringLiteral("database or disk is full")}));
}

// A change the history did not store is told wherever the user is: by the window in front, or,
// once it is gone or going (an edit saved right before Escape), in the tray, also when the
// window goes with an edit it marked.
TEST_F(AppDelegateTest, AChangeNotSavedIsToldInTheTrayWhenNoWindowIsInFront)
{
    const ClipboardItem entry = textItem(QStringLiteral("entry"));
    launch({entry});
    store->failOperation(QStringLiteral("upsert"), QStringLiteral("database or disk is full"));
    const QString told = QStringLiteral(
        "Told the user: Not saved: The edit was not saved: database or disk is full");
    // Edits the entry through the item manager, lets the failed upsert settle, and returns the
    // lines printed meanwhile. Whether they contain told shows if the user was told in the tray.
    const auto saveEdit = [&] {
        StdoutCapture output;
        itemManager->updateTextContent(entry.id, QStringLiteral("edited"));
        settle();
        return output.lines();
    };

    delegate->showClipboardHistoryWindow();
    // With the window in front, the failure is left to the window, so nothing is told in the tray.
    EXPECT_FALSE(saveEdit().contains(told));
    // The window told it at the entry's row; the row's mark goes with the window, the word
    // stays in the tray.
    {
        StdoutCapture output;
        // Closing with an edit the window marked as not saved still tells it in the tray.
        window().callbacks.onClosedWithEditNotSaved(QStringLiteral("database or disk is full"));
        EXPECT_TRUE(output.lines().contains(told));
    }
    hotkey->press();
    // While the hide animation runs, the window no longer counts as in front, so the next failure
    // goes to the tray.
    ASSERT_TRUE(window().hideAnimationInFlight);
    EXPECT_TRUE(saveEdit().contains(told));
    // After the hide ends and the window is gone, failures are still told in the tray.
    finishHide();
    EXPECT_TRUE(saveEdit().contains(told));
}

// A history that cannot be written says so once, at the start, naming what cannot be written.
TEST_F(AppDelegateTest, AHistoryThatCannotBeWrittenIsToldOnceNamingWhatCannotBeWritten)
{
    // Builds the delegate without launching, so the store can be made read-only before
    // applicationDidFinishLaunching runs.
    makeDelegate();
    store->setReadOnly(true);
    StdoutCapture output;
    delegate->applicationDidFinishLaunching();
    // Keeps only the lines that tell the user and expects exactly one, naming the store's path.
    EXPECT_EQ(output.lines().filter(QStringLiteral("Told the user")),
              QStringList {QStringLiteral(
                  "Told the user: History cannot be saved: /fake/history cannot be written: the "
                  "history is shown as it was, and new copies cannot be kept.")});
}

TEST_F(AppDelegateTest, PastingHandsTheEntryToTheApplicationInFront)
{
    const RunningApplication editor = application(QStringLiteral("Editor"));
    // The editor is in front before launch, so the show records it as the paste target.
    workspace.setFrontmostApplication(editor);
    launch({textItem(QStringLiteral("to paste"))});
    delegate->showClipboardHistoryWindow();
    window().calls.clear();

    // Picking an entry hides the window, pauses the monitor and writes the entry's text to the
    // pasteboard. Then the timed steps follow: the editor is activated by 250 ms, one keystroke is
    // posted by 400 ms, and by 600 ms the paste is over and the monitor runs again.
    window().callbacks.onPasteSelected(window().initialItems.constFirst());
    EXPECT_TRUE(delegate->pasteController().isPasting());
    EXPECT_TRUE(monitor().isPaused());
    ASSERT_FALSE(pasteboard.writes().isEmpty());
    EXPECT_EQ(pasteboard.writes().constLast().toMimeData()->text(), QStringLiteral("to paste"));
    EXPECT_EQ(window().calls, QStringList {QStringLiteral("hide")});

    // A copy reported meanwhile is kept out of the window.
    {
        StdoutCapture output;
        // A copy reported straight to the delegate while pasting is dropped with a log line, and
        // the window gets no update.
        delegate->handleNewClipboardItem(textItem(QStringLiteral("during the paste")));
        EXPECT_EQ(output.lines(),
                  QStringList {QStringLiteral("Ignoring clipboard change during paste operation")});
        EXPECT_TRUE(window().updates.isEmpty());
    }

    advance(250ms);
    EXPECT_EQ(workspace.activations(), QList<RunningApplication> {editor});
    advance(150ms);
    EXPECT_EQ(keystrokes.postedCount(), 1);
    advance(200ms);
    EXPECT_FALSE(delegate->pasteController().isPasting());
    EXPECT_FALSE(monitor().isPaused());
}

TEST_F(AppDelegateTest, AFavouriteToggledInTheWindowReachesTheHistory)
{
    launch({textItem(QStringLiteral("keep"))});
    delegate->showClipboardHistoryWindow();
    // The toggle reaches the item manager's history directly, and the window gets no update from
    // it.
    window().callbacks.onFavoriteToggled(window().initialItems.constFirst().id);
    EXPECT_TRUE(itemManager->items().constFirst().isFavorite);
    EXPECT_TRUE(window().updates.isEmpty());
}

TEST_F(AppDelegateTest, BecomingActiveShowsTheHistoryUnlessTheSettingsAreOnScreen)
{
    struct Case
    {
        const char *name;
        std::optional<bool> settingsVisible;
        bool shows;
    };
    const Case cases[] = {
        {"no settings window", std::nullopt, true},
        {"settings on screen", true, false},
        {"settings hidden or minimised", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        searchWindows.clear();
        launch();
        // Only the cases that have a value build a settings window; its visible flag then says
        // whether it is on screen.
        if (c.settingsVisible) {
            delegate->showSettings();
            settingsWindows.back()->visible = *c.settingsVisible;
        }
        // Only a settings window on screen keeps becoming active from showing the history.
        delegate->applicationDidBecomeActive();
        EXPECT_EQ(windowCount(), c.shows ? 1u : 0u);
        delegate.reset();
    }
    // The history window on screen is what made the application active: it is not shown again.
    searchWindows.clear();
    launch();
    delegate->showClipboardHistoryWindow();
    window().calls.clear();
    // With the history window already shown, becoming active calls nothing on it. Any calls made
    // are printed joined if this fails.
    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(window().calls.isEmpty()) << window().calls.join(u' ').toStdString();
}

TEST_F(AppDelegateTest, TheSettingsWindowHidesTheHistoryAndIsBuiltOnce)
{
    launch();
    delegate->showClipboardHistoryWindow();
    window().calls.clear();

    // Opening settings hides the history window and shows and activates one settings window
    // carrying the same eight menu shortcuts.
    delegate->showSettings();
    EXPECT_EQ(window().calls, QStringList {QStringLiteral("hide")});
    ASSERT_EQ(settingsWindows.size(), 1u);
    EXPECT_EQ(settingsWindows.back()->calls, QStringList {QStringLiteral("showAndActivate")});
    EXPECT_EQ(settingsWindows.back()->shortcuts.size(), 8);

    // A second request reuses the settings window rather than building another.
    delegate->showSettings();
    EXPECT_EQ(settingsWindows.size(), 1u);

    // Its title follows the language.
    LanguageManager::shared().setLanguage(AppLanguage::chinese);
    EXPECT_EQ(settingsWindows.back()->title, QStringLiteral("设置"));
    LanguageManager::shared().setLanguage(AppLanguage::english);

    // Once closed it is released; the next request builds a new one.
    settingsWindows.back()->onClose();
    // onClose makes the delegate drop its settings window, so the next showSettings builds a
    // second one.
    EXPECT_EQ(delegate->settingsWindow(), nullptr);
    delegate->showSettings();
    EXPECT_EQ(settingsWindows.size(), 2u);
}

} // namespace
