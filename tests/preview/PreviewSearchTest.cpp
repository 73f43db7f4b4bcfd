/*
 * Checks the preview's text search through the fixture: the debounce, match counting with a cap on
 * highlights, stepping with wrap-around, and dropping stale results. A query passed with false
 * waits out the debounce interval before its job reaches the fixture's queue, while true queues it
 * at once. Tests therefore drive each search with the scheduler and runSearches.
 */
#include "PreviewFixture.h"
#include "preview/PreviewTextDocument.h"
#include "support/TestSupport.h"

#include <QTest>

namespace {
QString selectedText(const QPlainTextEdit &view)
{
    // QTextCursor::selectedText marks block breaks with U+2029, and long lines are split across
    // blocks, so those marks are removed to compare with the text as loaded.
    return view.textCursor().selectedText().remove(QChar::ParagraphSeparator);
}
} // namespace

TEST_F(PreviewTest, SearchHighlightsMatchesAndStepsThroughThemWithWrapAround)
{
    show(PreviewItems::text(QStringLiteral("The theme\nthesis")));
    content().updateSearch(QStringLiteral("the"), false);
    // One millisecond short of the debounce interval, no job has been queued yet.
    m_scheduler.advance(PreviewTextSearch::searchDebounceInterval - std::chrono::milliseconds(1));
    EXPECT_TRUE(m_searchJobs.empty());
    search(QStringLiteral("the"));

    // Matching ignores case: in "The theme\nthesis", "the" is found at 0, 4 and 10, and the first
    // match is selected.
    EXPECT_EQ(matchLabel(), QStringLiteral("1/3"));
    EXPECT_EQ(textView().extraSelections().size(), 3);
    EXPECT_EQ(selectedText(textView()), QStringLiteral("The"));
    EXPECT_TRUE(content().nextMatchButton()->isEnabled());

    EXPECT_TRUE(content().jumpToMatch(1));
    EXPECT_EQ(matchLabel(), QStringLiteral("2/3"));
    // With matches, the arrow keys step through them: Down from 3/3 wraps to 1/3, and Up wraps
    // back.
    QTest::keyClick(&textView(), Qt::Key_Down);
    EXPECT_EQ(matchLabel(), QStringLiteral("3/3"));
    EXPECT_EQ(textView().textCursor().selectionStart(), 10);
    QTest::keyClick(&textView(), Qt::Key_Down);
    EXPECT_EQ(matchLabel(), QStringLiteral("1/3"));
    QTest::keyClick(&textView(), Qt::Key_Up);
    EXPECT_EQ(matchLabel(), QStringLiteral("3/3"));
    content().previousMatchButton()->click();
    EXPECT_EQ(matchLabel(), QStringLiteral("2/3"));

    // An empty query clears at once, without waiting.
    content().updateSearch(QString(), false);
    EXPECT_EQ(matchLabel(), QString());
    EXPECT_TRUE(textView().extraSelections().isEmpty());
    EXPECT_FALSE(content().previousMatchButton()->isEnabled());
    // With no matches, jumpToMatch reports false.
    EXPECT_FALSE(content().jumpToMatch(1));
}

TEST_F(PreviewTest, NoMatchShowsZeroAndLeavesTheArrowsToTheText)
{
    show(PreviewItems::text(QStringLiteral("first line\nsecond line")));
    search(QStringLiteral("\u00e9"));
    EXPECT_EQ(matchLabel(), QStringLiteral("0"));
    EXPECT_FALSE(content().nextMatchButton()->isEnabled());
    QTest::keyClick(&textView(), Qt::Key_Down);
    // Without matches, Down moves the caret as usual, from 0 into the second line, which starts at
    // 11 after "first line\n".
    EXPECT_GE(textView().textCursor().position(), 11);
}

TEST_F(PreviewTest, KeepsFiveHundredMatchesButCountsThemAll)
{
    show(PreviewItems::text(QStringLiteral("x ").repeated(1234)));
    search(QStringLiteral("X"));
    EXPECT_EQ(matchLabel(), QStringLiteral("1/1234"));
    EXPECT_EQ(textView().extraSelections().size(), 500);
    // Only 500 matches are highlighted, so stepping back from the first wraps to 500/1234, not to
    // 1234.
    content().jumpToMatch(-1);
    EXPECT_EQ(matchLabel(), QStringLiteral("500/1234"));
    content().jumpToMatch(1);
    EXPECT_EQ(matchLabel(), QStringLiteral("1/1234"));
    // A capped result is never narrowed: the longer query is searched afresh.
    search(QStringLiteral("x x"));
    // Matches do not overlap: "x x" is found at 0, 4, 8 and so on, which gives 617 in 2468
    // characters.
    EXPECT_EQ(matchLabel(), QStringLiteral("1/617"));
}

TEST_F(PreviewTest, AGrowingQueryFindsWhatAFullSearchFinds)
{
    show(PreviewItems::text(QStringLiteral("aaab aaa")));
    search(QStringLiteral("aa"));
    EXPECT_EQ(matchLabel(), QStringLiteral("1/2"));
    search(QStringLiteral("aab"));
    // "aab" starts at 1, inside the first "aa" match rather than at the start of either match, so
    // it is found only by searching the whole text.
    EXPECT_EQ(matchLabel(), QStringLiteral("1/1"));
    EXPECT_EQ(textView().textCursor().selectionStart(), 1);
    search(QStringLiteral("a"));
    search(QStringLiteral("aa"));
    EXPECT_EQ(matchLabel(), QStringLiteral("1/2"));
}

TEST_F(PreviewTest, HighlightsLandOnTheTextInLongLines)
{
    const QString line = QStringLiteral("0123456789").repeated(1000) + QStringLiteral("needle");
    show(PreviewItems::text(line));
    search(QStringLiteral("89012"));
    // "89012" spans each boundary between the 1000 copies, at 8, 18 and so on, which gives 999;
    // the 301st match lies far into the line.
    EXPECT_EQ(matchLabel(), QStringLiteral("1/999"));
    for (int step = 0; step < 300; ++step)
        content().jumpToMatch(1);
    EXPECT_EQ(selectedText(textView()), QStringLiteral("89012"));
    search(QStringLiteral("NEEDLE"));
    EXPECT_EQ(selectedText(textView()), QStringLiteral("needle"));
}

TEST_F(PreviewTest, ResultsOfOlderSearchesAreDropped)
{
    show(PreviewItems::text(QStringLiteral("alpha beta alphabet")));
    // The older search has finished, but its result arrives after a newer keystroke.
    content().updateSearch(QStringLiteral("alpha"), true);
    // Running the job by hand posts a result that is delivered only after the newer "bet" query,
    // so that result must be dropped.
    m_searchJobs.front()();
    m_searchJobs.pop_front();
    content().updateSearch(QStringLiteral("bet"), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(matchLabel(), QString());
    runSearches();
    // "bet" is found in "beta" at 6 and in "alphabet" at 16.
    EXPECT_EQ(matchLabel(), QStringLiteral("1/2"));

    // A search still out when an edit begins paints nothing into the editor.
    content().updateSearch(QStringLiteral("alpha"), true);
    content().beginTextEditing();
    runSearches();
    EXPECT_TRUE(textView().extraSelections().isEmpty());
    // The late "alpha" result paints nothing during the edit, and the count reads 0.
    EXPECT_EQ(matchLabel(), QStringLiteral("0"));

    // Nor does a search for an entry no longer shown.
    content().cancelTextEditing();
    runSearches();
    content().updateSearch(QStringLiteral("beta"), true);
    // The new entry is shown before the "beta" job runs, so that result belongs to the old entry
    // and the label stays empty.
    show(PreviewItems::text(QStringLiteral("beta beta beta")));
    runSearches();
    EXPECT_EQ(matchLabel(), QString());
}

TEST(PreviewWorkerSearchTest, SearchesOnAThreadOfItsOwn)
{
    ManualScheduler scheduler;
    FakeBeeper beeper;
    FakeTextRecognizer recognizer;
    FakePasteboard pasteboard;
    // This view is built without a job queue, so the test never runs the search; it only waits
    // until the count label shows the result.
    ClipboardTextPreviewContentView content(
        scheduler, beeper, recognizer, pasteboard,
        [](const ClipboardItem &item) { return Expected<ClipboardItem>(item); });
    content.showText(PreviewItems::text(QStringLiteral("one two one")),
                     QStringLiteral("one two one"));
    content.updateSearch(QStringLiteral("one"), true);
    EXPECT_TRUE(waitUntil([&] { return !content.matchCountLabel()->text().isEmpty(); }));
    EXPECT_EQ(content.matchCountLabel()->text(), QStringLiteral("1/2"));
}
