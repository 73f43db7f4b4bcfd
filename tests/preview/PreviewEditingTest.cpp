/*
 * Tests of editing text in the preview: entering editing, typing, saving with Ctrl+S or the save
 * button, cancelling with Escape, and closing. Each test shows an item through the PreviewTest
 * fixture, drives the text view with QTest key clicks, and checks the content view's state
 * (editing, saving, read-only, enabled buttons, hint label) together with what the history holds.
 * Some tests replace the controller's onTextSaveRequested with a hook that records the sent text
 * and keeps or calls the completion, so refused, failed or late answers can be checked. Timed
 * behaviour, such as the search debounce and the hint's revert, is driven by advancing
 * m_scheduler.
 */
#include "PreviewFixture.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

namespace {
// Moves the cursor to the document's end first, so the typed text is appended wherever the cursor
// stood after showing or selecting.
void typeAtEnd(QPlainTextEdit &view, const QString &text)
{
    view.moveCursor(QTextCursor::End);
    QTest::keyClicks(&view, text);
}
} // namespace

TEST_F(PreviewTest, SavedEditIsWhatTheHistoryStores)
{
    saveThroughHistory();
    // NBSP, a line separator, a paragraph separator and a newline, which the stored string must
    // still hold as these characters after the save.
    const QString original = QStringLiteral("keep\u00a0these\u2028special\u2029characters\nend");
    const ClipboardItem item = addToHistory({PreviewItems::text(original)}).constFirst();
    show(item);
    // A search begun before editing: editing shows 0 matches, and after the save it runs again
    // over the edited text, where "e" occurs 7 times (keep 2, these 2, special 1, characters 1,
    // end 1; the added "ing" adds none), hence "1/7".
    search(QStringLiteral("e"));

    content().editTextButton()->click();
    EXPECT_TRUE(content().isTextEditing());
    EXPECT_TRUE(textView().hasFocus());
    EXPECT_EQ(matchLabel(), QStringLiteral("0"));
    EXPECT_EQ(content().hintLabel()->text(),
              QStringLiteral("Editing text. Ctrl+S to save, Esc to cancel."));
    typeAtEnd(textView(), QStringLiteral("ing"));
    EXPECT_TRUE(content().saveTextButton()->isEnabled());
    // While the save is pending the view is read-only and close is disabled; settleHistory lets
    // the history's answer arrive.
    QTest::keyClick(&textView(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(content().isSaving());
    EXPECT_TRUE(textView().isReadOnly());
    EXPECT_FALSE(content().closeButton()->isEnabled());
    settleHistory();

    EXPECT_EQ(m_history->items().constFirst().stringValue, original + QStringLiteral("ing"));
    EXPECT_FALSE(content().isTextEditing());
    EXPECT_EQ(content().currentText(), original + QStringLiteral("ing"));
    // One report on entering editing and one on leaving it after the save.
    EXPECT_EQ(m_editingReports, (QList<bool> {true, false}));
    // The search is debounced, so the scheduler must pass the interval before the pending searches
    // run.
    m_scheduler.advance(PreviewTextSearch::searchDebounceInterval);
    runSearches();
    EXPECT_EQ(matchLabel(), QStringLiteral("1/7"));
}

// A text too long to lay out on the spot comes into view once its document is built on another
// thread; a search typed meanwhile waits for it, and a save, read back on another thread too,
// keeps the document the user edited.
TEST_F(PreviewTest, ALongTextComesIntoViewOnceLaidOutAndKeepsItsDocumentThroughASave)
{
    saveThroughHistory();
    const QString text
        = QStringLiteral("a long line of text with a needle in it; ").repeated(30'000);
    // Longer than the synchronous limit, so the document is built off the main thread.
    ASSERT_GT(text.size(), PreviewTextPane::synchronousLoadLength);
    show(addToHistory({PreviewItems::text(text)}).constFirst());
    // Until layout finishes the view is empty and editing cannot begin.
    EXPECT_TRUE(content().isLoadingText());
    EXPECT_TRUE(textView().document()->isEmpty());
    EXPECT_FALSE(content().editTextButton()->isEnabled());
    content().updateSearch(QStringLiteral("needle"), true);
    // The ellipsis marks a search waiting for the document.
    EXPECT_EQ(matchLabel(), QStringLiteral("…"));

    ASSERT_TRUE(waitUntil([this] { return !content().isLoadingText(); }, std::chrono::seconds(60)));
    runSearches();
    // One needle per repetition of the phrase, 30,000 in all, with the first one selected.
    EXPECT_EQ(matchLabel(), QStringLiteral("1/30000"));
    EXPECT_EQ(textView().textCursor().selectedText(), QStringLiteral("needle"));

    content().editTextButton()->click();
    typeAtEnd(textView(), QStringLiteral("!"));
    // Kept to check that the save leaves this same document in the view rather than a rebuilt one.
    const QTextDocument *edited = textView().document();
    QTest::keyClick(&textView(), Qt::Key_S, Qt::ControlModifier);
    // The long text is read back from the editor on another thread; the editor waits meanwhile.
    EXPECT_TRUE(content().isSaving());
    EXPECT_TRUE(textView().isReadOnly());
    ASSERT_TRUE(waitUntil([this] { return !content().isSaving(); }, std::chrono::seconds(60)));
    settleHistory();
    // The history keeps the start of a long text in memory and the whole in its store.
    EXPECT_EQ(m_history->wholeItem(m_history->items().constFirst())->stringValue, text + u'!');
    EXPECT_FALSE(content().isTextEditing());
    EXPECT_FALSE(content().isLoadingText());
    EXPECT_EQ(textView().document(), edited);
    EXPECT_EQ(content().currentText(), text + u'!');
    EXPECT_EQ(textView().textCursor().position(), 0);
}

TEST_F(PreviewTest, RefusedAndBlankSavesStayInEditing)
{
    // The hook takes the text at once and holds the completion without calling it, so the save
    // stays pending until the test answers.
    QList<QString> sent;
    ClipboardTextPreviewContentView::SaveCompletion pending;
    m_controller->onTextSaveRequested = [&](const QUuid &, QFuture<QString> text,
                                            ClipboardTextPreviewContentView::SaveCompletion done) {
        sent.append(text.result());
        pending = std::move(done);
    };
    show(PreviewItems::text(QStringLiteral("text")));
    content().beginTextEditing();
    textView().selectAll();
    // Two spaces and a newline make a blank text: the save is refused with a beep, nothing is sent
    // and the view stays writable.
    QTest::keyClicks(&textView(), QStringLiteral("  "));
    QTest::keyClick(&textView(), Qt::Key_Return);
    QTest::keyClick(&textView(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(m_beeper.count(), 1);
    EXPECT_TRUE(content().isTextEditing());
    EXPECT_FALSE(textView().isReadOnly());

    textView().selectAll();
    QTest::keyClicks(&textView(), QStringLiteral("new"));
    content().saveTextButton()->click();
    ASSERT_EQ(sent, QList<QString> {QStringLiteral("new")});
    // Typed while the save is pending: the view is read-only, so the text stays "new".
    QTest::keyClicks(&textView(), QStringLiteral("lost"));
    EXPECT_EQ(content().currentText(), QStringLiteral("new"));
    // Answering the held save with an error beeps a second time and keeps the edited text in
    // editing, with every control enabled again.
    pending(Error {QStringLiteral("database or disk is full")});
    EXPECT_EQ(m_beeper.count(), 2);
    EXPECT_TRUE(content().isTextEditing());
    EXPECT_EQ(content().currentText(), QStringLiteral("new"));
    EXPECT_TRUE(content().saveTextButton()->isEnabled());
    EXPECT_TRUE(content().cancelEditButton()->isEnabled());
    EXPECT_TRUE(content().closeButton()->isEnabled());
}

TEST_F(PreviewTest, ASaveAnsweredAfterItsShowingOnlyFreesTheControls)
{
    saveThroughHistory();
    const QList<ClipboardItem> items = addToHistory({PreviewItems::text(QStringLiteral("first")),
                                                     PreviewItems::text(QStringLiteral("second"))});
    // The save's answer arrives only after the preview was hidden or moved on to the second item;
    // it must end editing and saving without putting the saved text back into view.
    for (const bool hideFirst : {true, false}) {
        show(items.at(0));
        content().beginTextEditing();
        typeAtEnd(textView(), QStringLiteral("!"));
        content().saveTextEditing();
        if (hideFirst) {
            m_controller->hide(false);
            finishFade();
        } else {
            show(items.at(1));
        }
        settleHistory();
        EXPECT_FALSE(content().isTextEditing());
        EXPECT_FALSE(content().isSaving());
        EXPECT_TRUE(content().closeButton()->isEnabled());
        EXPECT_EQ(content().currentText(), hideFirst ? QString() : QStringLiteral("second"));
    }
}

TEST_F(PreviewTest, CancelRestoresTheTextAndItsMatches)
{
    show(PreviewItems::text(QStringLiteral("one two one")));
    search(QStringLiteral("one"));
    content().beginTextEditing();
    textView().selectAll();
    QTest::keyClicks(&textView(), QStringLiteral("replaced"));
    EXPECT_EQ(content().closeButton()->toolTip(),
              QStringLiteral("Unsaved edits. Save or discard before closing."));
    // Escape discards the edit, restores the original document and its two matches, and keeps the
    // panel open.
    QTest::keyClick(&textView(), Qt::Key_Escape);
    EXPECT_FALSE(content().isTextEditing());
    EXPECT_EQ(content().currentText(), QStringLiteral("one two one"));
    EXPECT_EQ(textView().document()->toRawText(), QStringLiteral("one two one"));
    runSearches();
    EXPECT_EQ(matchLabel(), QStringLiteral("1/2"));
    EXPECT_TRUE(m_controller->panel()->isVisible());
}

TEST_F(PreviewTest, CloseIsRefusedOnlyWhileEditsAreUnsaved)
{
    show(PreviewItems::link(QStringLiteral("https://example.org")));
    content().beginTextEditing();
    EXPECT_EQ(content().hintLabel()->text(),
              QStringLiteral("Editing link. Ctrl+S to save, Esc to cancel."));
    typeAtEnd(textView(), QStringLiteral("x"));
    // A close with unsaved edits is refused with a warning in the hint label.
    content().closeButton()->click();
    EXPECT_EQ(content().hintLabel()->text(),
              QStringLiteral("You have unsaved edits. Save or revert before closing."));
    // The second click restarts the warning: 1,000 ms after it the warning still shows, and 1,800
    // ms after it the editing hint is back.
    m_scheduler.advance(std::chrono::milliseconds(1000));
    content().closeButton()->click();
    m_scheduler.advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(content().hintLabel()->text().startsWith(QStringLiteral("You have")));
    m_scheduler.advance(std::chrono::milliseconds(800));
    EXPECT_TRUE(content().hintLabel()->text().startsWith(QStringLiteral("Editing link")));
    EXPECT_TRUE(m_controller->panel()->isVisible());

    // Removing the typed "x" returns to the original text, so save and cancel are disabled and
    // close goes through.
    QTest::keyClick(&textView(), Qt::Key_Backspace);
    EXPECT_FALSE(content().saveTextButton()->isEnabled());
    EXPECT_FALSE(content().cancelEditButton()->isEnabled());
    content().closeButton()->click();
    finishFade();
    EXPECT_FALSE(m_controller->panel()->isVisible());
    EXPECT_EQ(m_editingReports, (QList<bool> {true, false}));
}

TEST_F(PreviewTest, SaveAndEscapeReachTheEditorBeforeTheWindowsShortcuts)
{
    int windowEscapes = 0;
    int windowSaves = 0;
    // A window-level Escape shortcut and Ctrl+S action, whose counters stay 0 only if the editor
    // takes both keys first.
    QShortcut escape(QKeySequence(Qt::Key_Escape), &m_window);
    QObject::connect(&escape, &QShortcut::activated, [&] { ++windowEscapes; });
    QAction save(&m_window);
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_window.addAction(&save);
    QObject::connect(&save, &QAction::triggered, [&] { ++windowSaves; });
    int saves = 0;
    // Failing every save at once keeps the editor in editing after Ctrl+S.
    m_controller->onTextSaveRequested = [&](const QUuid &, QFuture<QString>,
                                            ClipboardTextPreviewContentView::SaveCompletion done) {
        ++saves;
        done(Error {QStringLiteral("not stored")});
    };

    show(PreviewItems::text(QStringLiteral("text")));
    content().beginTextEditing();
    typeAtEnd(textView(), QStringLiteral("!"));
    QTest::keyClick(&textView(), Qt::Key_S, Qt::ControlModifier);
    // Ctrl+Shift+S is not a save: the count stays 1.
    QTest::keyClick(&textView(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(saves, 1);
    // The first Escape leaves editing, the second closes the preview.
    QTest::keyClick(&textView(), Qt::Key_Escape);
    EXPECT_FALSE(content().isTextEditing());
    QTest::keyClick(&textView(), Qt::Key_Escape);
    finishFade();
    EXPECT_FALSE(m_controller->panel()->isVisible());
    EXPECT_EQ(windowEscapes, 0);
    EXPECT_EQ(windowSaves, 0);
}

TEST_F(PreviewTest, UnchangedTextLeavesEditingWithoutSaving)
{
    int saves = 0;
    m_controller->onTextSaveRequested
        = [&](const QUuid &, QFuture<QString>, ClipboardTextPreviewContentView::SaveCompletion) {
              ++saves;
          };
    // Typing and erasing a character gives back the same text, CRLF included, so the save only
    // leaves editing and the hook is never called.
    show(PreviewItems::text(QStringLiteral("a\r\nb")));
    content().beginTextEditing();
    QTest::keyClick(&textView(), Qt::Key_X);
    QTest::keyClick(&textView(), Qt::Key_Backspace);
    content().saveTextEditing();
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(content().isTextEditing());
    content().beginTextEditing();
    content().editTextButton()->click();
    // An image has no text to edit: beginning to edit it beeps and stays out of editing.
    ClipboardItem image = PreviewItems::make(ClipboardContentType::image, std::nullopt);
    image.imageRepresentation = encodedImage(QSize(4, 4));
    show(image);
    content().beginTextEditing();
    EXPECT_EQ(m_beeper.count(), 1);
    EXPECT_FALSE(content().isTextEditing());
}
