/*
 * Drives the preview's image text recognition through the PreviewTest fixture, using a fake
 * recognizer whose pending requests the tests complete by hand. Each test shows an item, then
 * checks the OCR panel, the image analysis cache, search over the recognised text, or copying to a
 * fake pasteboard. A press of the OCR button sends two requests, the image analysis and the
 * panel's fallback, and the tests complete them in either order. A pre-analysis is sent on its own
 * only once the scheduler passes the prewarm delay. ImageAnalysisCache is reached through shared()
 * and keeps results across shows, so tests that count its entries clear it themselves.
 */
#include "PreviewFixture.h"
#include "model/UuidText.h"
#include "platform/clipboard/PasteboardType.h"
#include "platform/core/NotificationCenter.h"
#include "preview/ImageLiveTextOverlay.h"
#include "support/StdoutCapture.h"
#include "window/SearchWindowFrame.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPlainTextEdit>

namespace {

using Result = TextRecognizer::Result;
using Style = PreviewOCRPanel::OCRTextStyle;

// The panel's three fixed messages; panel text is compared with them, so they must match the
// preview's wording exactly.
const QString loading = QStringLiteral("Recognizing text...");
const QString nothing = QStringLiteral("No text recognized");
const QString failed = QStringLiteral("Text recognition failed");

// A failed result with an empty text and an engine message; the cases below expect the panel to
// show `failed`, not this message.
Result failure()
{
    return {TextRecognizer::Outcome::Failed, {}, QStringLiteral("the engine could not read it")};
}

// "Clipboard history" over two words with their boxes, then a second line.
Result twoWords()
{
    // Two lines that join to 27 characters: "Clipboard history" at 0 and "clip clip" at 18, so
    // "clip" occurs at 0 (as "Clip"), 18 and 23. Each word's box lies inside its line's box, which
    // the mouse tests rely on.
    Result result {TextRecognizer::Outcome::Recognized, {}, {}};
    RecognizedLine first {QStringLiteral("Clipboard history"), QRect(10, 10, 180, 20), {}};
    first.words = {{QStringLiteral("Clipboard"), QRect(10, 10, 90, 20), {}},
                   {QStringLiteral("history"), QRect(110, 10, 80, 20), {}}};
    RecognizedLine second {QStringLiteral("clip clip"), QRect(10, 50, 100, 20), {}};
    second.words = {{QStringLiteral("clip"), QRect(10, 50, 40, 20), {}},
                    {QStringLiteral("clip"), QRect(60, 50, 40, 20), {}}};
    result.text.lines = {first, second};
    return result;
}

// Reads the string flavour of the last write as UTF-8, or an empty string when that write has
// none; callers assert that a write exists first, since constLast needs a non-empty list.
QString writtenText(const FakePasteboard &pasteboard)
{
    return QString::fromUtf8(
        pasteboard.writes().constLast().data(PasteboardType::string).value_or(QByteArray()));
}

} // namespace

// Shorthand for the OCR panel of the shown content view; both go through content(), so they follow
// whichever item was shown last.
class ImageRecognitionTest : public PreviewTest
{
protected:
    PreviewOCRPanel &panel() { return *content().ocrPanel(); }
    QString panelText() { return panel().text(); }
};

// Crosses which request ends first with each kind of result, with the panel left open or hidden
// mid-run; both requests always get the same result. With the panel hidden, an empty or failed
// fallback ending first leaves "Recognizing text..." in place even though the run has ended, while
// an analysis ending first writes its outcome.
TEST_F(ImageRecognitionTest, PanelFollowsWhicheverResultComesFirst)
{
    enum First
    {
        analysis,
        fallback
    };
    struct Case
    {
        First first;
        Result result;
        bool panelOpen;
        QString text;
        Style style;
    };
    // Surrounding spaces are trimmed for display: "  Hello\nworld  " is shown as "Hello\nworld".
    const Result text = FakeTextRecognizer::recognized(QStringLiteral("  Hello\nworld  "));
    const Result empty = FakeTextRecognizer::recognized({});
    const Case cases[] = {
        {analysis, text, true, QStringLiteral("Hello\nworld"), Style::result},
        {fallback, text, true, QStringLiteral("Hello\nworld"), Style::result},
        {analysis, empty, true, nothing, Style::placeholder},
        {fallback, empty, true, nothing, Style::placeholder},
        {analysis, failure(), true, failed, Style::error},
        // The analysis failed too, which ends the run: a failure, not "nothing found".
        {fallback, failure(), true, failed, Style::error},
        {analysis, text, false, QStringLiteral("Hello\nworld"), Style::result},
        {fallback, text, false, QStringLiteral("Hello\nworld"), Style::result},
        {analysis, empty, false, nothing, Style::placeholder},
        {fallback, empty, false, loading, Style::placeholder},
        {analysis, failure(), false, failed, Style::error},
        {fallback, failure(), false, loading, Style::placeholder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "first " << (c.first == analysis ? "analysis" : "fallback") << ", panel "
                     << (c.panelOpen ? "open" : "closed") << ", expecting "
                     << c.text.toStdString());
        // Each case shows a fresh item, which drops the previous case's requests and panel state,
        // so the cases do not leak into each other.
        show(PreviewItems::image(QSize(40, 30)));
        // Optional so the capture can be restarted and ended: `started` holds only what startOCR
        // printed, and emplace below starts an empty capture, so `printed` holds only what the
        // completions printed.
        std::optional<StdoutCapture> log(std::in_place);
        content().startOCR();
        const QString started = log->lines().join(u'\n');
        EXPECT_TRUE(content().isRecognizingImageText());
        EXPECT_EQ(panelText(), loading);
        EXPECT_FALSE(content().ocrButton()->isEnabled()) << "until the run ends";
        // The first id is taken as the analysis and the second as the fallback, which the
        // reordering below relies on.
        const QList<TextRecognizer::RequestId> requests = pendingRecognitions();
        ASSERT_EQ(requests.size(), 2) << "the analysis and the fallback";
        // A second press during the run hides the panel; both requests are still completed below.
        if (!c.panelOpen) {
            content().startOCR();
            EXPECT_FALSE(panel().isOCRContainerVisible());
        }
        const auto order = c.first == analysis ? requests : QList {requests[1], requests[0]};
        log.emplace();
        for (const TextRecognizer::RequestId id : order)
            m_recognizer.complete(id, c.result);
        const QString printed = log->lines().join(u'\n');
        // Ends the capture before the checks, so `printed` holds only the completions' output.
        log.reset();

        EXPECT_EQ(panelText(), c.text);
        EXPECT_EQ(panel().style(), c.style);
        EXPECT_EQ(panel().isOCRTextCopyable(), c.style == Style::result);
        EXPECT_FALSE(content().isRecognizingImageText());
        EXPECT_FALSE(content().isWaitingForAnalysisOCR());
        EXPECT_TRUE(content().ocrButton()->isEnabled());
        // The tooltip names what the next press does: hide an open panel, or recognise when the
        // panel is hidden.
        EXPECT_EQ(content().ocrButton()->toolTip(),
                  c.panelOpen ? QStringLiteral("Hide OCR") : QStringLiteral("Recognize Text"));
        EXPECT_TRUE(started.contains(QStringLiteral("[OCR] start item=")));
        EXPECT_TRUE(printed.contains(QStringLiteral("[OCR] fallback returned item=")));
        // The fallback's failure is printed when it ends the run.
        EXPECT_EQ(printed.contains(QStringLiteral("OCR failed for item ")),
                  c.first == analysis && c.text == failed && c.style == Style::error);
    }
}

// A result at hand serves later presses without a new request, both while the item stays shown and
// after another item came in between. The fallback's text differs from the analysis's lines, so
// the panel check shows that the analysis's lines were used.
TEST_F(ImageRecognitionTest, ReusesAResultAtHandAndTogglesThePanel)
{
    const ClipboardItem item = PreviewItems::image(QSize(40, 30));
    show(item);
    content().startOCR();
    // The analysis and the fallback share one recognition, so they end together.
    completeNextRecognition(twoWords());
    completeNextRecognition(FakeTextRecognizer::recognized(QStringLiteral("Clipboard history")));
    EXPECT_EQ(panelText(), QStringLiteral("Clipboard history\nclip clip"));

    content().startOCR();
    EXPECT_FALSE(panel().isOCRContainerVisible());
    StdoutCapture log;
    content().startOCR();
    EXPECT_TRUE(panel().isOCRContainerVisible());
    EXPECT_EQ(panelText(), QStringLiteral("Clipboard history\nclip clip"));
    EXPECT_TRUE(m_recognizer.pending().empty());
    // 27 is the length of "Clipboard history\nclip clip": 17 + 1 + 9.
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("[OCR] cache hit item=%1 length=27").arg(uuidText(item.id))));

    // Shown again, the image brings its analysis back: the panel fills without a recognition.
    show(PreviewItems::text(QStringLiteral("between")));
    show(item);
    // True before any press, so the analysis was restored on show rather than computed again.
    EXPECT_TRUE(content().hasImageAnalysis());
    content().startOCR();
    EXPECT_EQ(panelText(), QStringLiteral("Clipboard history\nclip clip"));
    EXPECT_TRUE(m_recognizer.pending().empty());
}

// Runs a tall window and the frame's minimum height; the footer checks hold for both, and only the
// expected panel height differs.
TEST_F(ImageRecognitionTest, TheOpenPanelFitsAboveTheFooterInAShortWindow)
{
    // In a tall window the panel has its whole height; in the shortest window it takes what
    // is left, and still ends above the footer with its title and a line of its text on it.
    struct Case
    {
        int windowHeight;
        bool whole;
    };
    for (const Case c : {Case {600, true}, Case {int(SearchWindowFrame::minimumHeight), false}}) {
        SCOPED_TRACE(c.windowHeight);
        m_window.resize(680, c.windowHeight);
        show(PreviewItems::image(QSize(40, 30)));
        panel().showOCRText(QStringLiteral("Clipboard history"), Style::result);
        panel().setOCRContainerVisible(true, false);
        // activate() applies the layout at once, so the geometries read below are current without
        // running the event loop.
        content().layout()->activate();

        // The panel's rectangle in content coordinates, so its bottom can be compared with the
        // footer's top in the same space.
        const QRect onContent(panel().mapTo(&content(), QPoint()), panel().size());
        const QLabel *footer = content().hintLabel();
        EXPECT_LE(onContent.bottom(), footer->mapTo(&content(), QPoint()).y());
        EXPECT_LE(footer->mapTo(&content(), QPoint(0, footer->height())).y(), content().height());
        if (c.whole) {
            EXPECT_EQ(panel().height(), PreviewOCRPanel::openHeight);
            // A header row of 22 px with the copy button's square centred on it, the text 2 px
            // below it.
            const QRect square
                = panel().copyButton()->geometry().marginsRemoved(PreviewNavButton::hitOutset);
            // The button's geometry includes its hit outset, which is removed first; with a 26 px
            // square at y 4, the header row starts at 4 + (26 - 22) / 2 = 6 and the text at 6 + 22
            // + 2 = 30.
            EXPECT_EQ(panel().textView()->y(), square.top() + (square.height() - 22) / 2 + 22 + 2);
        } else {
            // A whole line of the text still shows.
            EXPECT_GE(panel().textView()->height(),
                      panel().textView()->fontMetrics().lineSpacing());
        }
        // Closed again so the next case starts with the panel hidden.
        panel().setOCRContainerVisible(false, false);
    }
}

// Runs once with each request ending first. A failed pre-analysis and a failed run both leave the
// cache empty, so a later press sends two fresh requests instead of reusing a result.
TEST_F(ImageRecognitionTest, AFailedRecognitionIsNotKeptAndTheNextPressTriesAgain)
{
    const Result text = FakeTextRecognizer::recognized(QStringLiteral("Clipboard history"));
    for (const bool analysisFirst : {true, false}) {
        SCOPED_TRACE(analysisFirst ? "analysis first" : "fallback first");
        show(PreviewItems::image(QSize(40, 30)));
        // The pre-analysis fails (a time bound, an engine error): nothing is kept.
        m_scheduler.advance(ClipboardTextPreviewContentView::imageAnalysisPrewarmDelay);
        completeNextRecognition(failure());
        EXPECT_FALSE(content().hasImageAnalysis());
        EXPECT_EQ(ImageAnalysisCache::shared().count(), 0);

        // The press recognises anew and fails too.
        content().startOCR();
        QList<TextRecognizer::RequestId> requests = pendingRecognitions();
        ASSERT_EQ(requests.size(), 2) << "the analysis and the fallback";
        // Puts the fallback's id first, so it completes before the analysis.
        if (!analysisFirst)
            std::swap(requests[0], requests[1]);
        for (const TextRecognizer::RequestId id : requests)
            m_recognizer.complete(id, failure());
        EXPECT_EQ(panelText(), failed);
        EXPECT_EQ(panel().style(), Style::error);
        EXPECT_TRUE(content().ocrButton()->isEnabled());

        // Hidden and pressed again: a new recognition, not a kept "No text recognized".
        content().startOCR();
        EXPECT_FALSE(panel().isOCRContainerVisible());
        content().startOCR();
        EXPECT_EQ(panelText(), loading);
        requests = pendingRecognitions();
        ASSERT_EQ(requests.size(), 2) << "tried again";
        for (const TextRecognizer::RequestId id : requests)
            m_recognizer.complete(id, text);
        EXPECT_EQ(panelText(), QStringLiteral("Clipboard history"));
        EXPECT_EQ(panel().style(), Style::result);
        // Only the successful run is kept, as one entry.
        EXPECT_EQ(ImageAnalysisCache::shared().count(), 1);
        // Cleared so that the next iteration's count starts from 0 again.
        ImageAnalysisCache::shared().clear();
    }
}

// Cache trace: first is kept (1 entry); failing fails and is not kept, then succeeds when shown
// again (2 entries); seven more images make 9, so first, the oldest, is pushed out, while failing
// stays among the newest eight.
TEST_F(ImageRecognitionTest, KeepsTheAnalysesOfTheLastEightImages)
{
    const ClipboardItem first = PreviewItems::image(QSize(40, 30));
    show(first);
    // Nothing is requested at show time; the pre-analysis waits for the scheduler.
    EXPECT_TRUE(m_recognizer.pending().empty());
    m_scheduler.advance(ClipboardTextPreviewContentView::imageAnalysisPrewarmDelay);
    ASSERT_EQ(m_recognizer.pending().size(), 1u);
    // The pre-analysis runs at Utility priority, keyed by the item's id as text.
    EXPECT_EQ(m_recognizer.pending().begin()->second.priority, TextRecognizer::Priority::Utility);
    EXPECT_EQ(m_recognizer.pending().begin()->second.key, uuidText(first.id));
    completeNextRecognition(FakeTextRecognizer::recognized(QStringLiteral("first")));

    // A failure is not kept: the image is analysed again when shown again.
    const ClipboardItem failing = PreviewItems::image(QSize(40, 30));
    show(failing);
    m_scheduler.advance(ClipboardTextPreviewContentView::imageAnalysisPrewarmDelay);
    completeNextRecognition(failure());
    show(first);
    EXPECT_TRUE(content().hasImageAnalysis());
    show(failing);
    EXPECT_FALSE(content().hasImageAnalysis());
    m_scheduler.advance(ClipboardTextPreviewContentView::imageAnalysisPrewarmDelay);
    // Exactly one new request, so the failure was not cached as a result.
    EXPECT_EQ(m_recognizer.pending().size(), 1u);
    completeNextRecognition(FakeTextRecognizer::recognized(QStringLiteral("second try")));

    for (int other = 0; other < 7; ++other) {
        show(PreviewItems::image(QSize(40, 30)));
        m_scheduler.advance(ClipboardTextPreviewContentView::imageAnalysisPrewarmDelay);
        completeNextRecognition(FakeTextRecognizer::recognized(QStringLiteral("other")));
    }
    show(first);
    EXPECT_FALSE(content().hasImageAnalysis()) << "eight newer analyses pushed it out";
    show(failing);
    EXPECT_TRUE(content().hasImageAnalysis());
}

// Showing another item cancels the old item's requests. Hiding the preview cancels both a
// pre-analysis still waiting on its delay and one already sent.
TEST_F(ImageRecognitionTest, DropsResultsOfAnImageNoLongerShown)
{
    show(PreviewItems::image(QSize(40, 30)));
    content().startOCR();
    ASSERT_EQ(m_recognizer.pending().size(), 2u);
    // Another entry: its recognitions are cancelled, and its panel starts hidden and empty.
    show(PreviewItems::image(QSize(50, 30)));
    EXPECT_TRUE(m_recognizer.pending().empty());
    EXPECT_FALSE(panel().isOCRContainerVisible());
    EXPECT_EQ(panelText(), QString());
    EXPECT_FALSE(content().isRecognizingImageText());

    // A pre-analysis that has not started yet does nothing once the preview is hidden.
    m_controller->hide(false);
    finishFade();
    // The delay passes only after the hide, so the waiting timer must not send a request.
    m_scheduler.advance(ClipboardTextPreviewContentView::imageAnalysisPrewarmDelay);
    EXPECT_TRUE(m_recognizer.pending().empty());

    show(PreviewItems::image(QSize(40, 30)));
    m_scheduler.advance(ClipboardTextPreviewContentView::imageAnalysisPrewarmDelay);
    ASSERT_EQ(m_recognizer.pending().size(), 1u);
    m_controller->hide(false);
    finishFade();
    // Hiding also cancels a request already sent, and nothing of it is kept.
    EXPECT_TRUE(m_recognizer.pending().empty());
    EXPECT_FALSE(content().hasImageAnalysis());
}

// A search on an image needs the analysis, so it sends one at UserInitiated priority, above the
// pre-analysis's Utility. With twoWords, "clip" matches at 0, 18 and 23, so the label reads 1/3,
// and two jumps reach 3/3 at {23, 4}.
TEST_F(ImageRecognitionTest, SearchesTheTextFoundInTheImage)
{
    show(PreviewItems::image(QSize(200, 80)));
    search(QStringLiteral("clip"));
    // "…" marks a search waiting on recognition, unlike "0" for no match and an empty label for no
    // query.
    EXPECT_EQ(matchLabel(), QStringLiteral("…"));
    ASSERT_EQ(m_recognizer.pending().size(), 1u);
    EXPECT_EQ(m_recognizer.pending().begin()->second.priority,
              TextRecognizer::Priority::UserInitiated);
    // A second search while the analysis runs waits for the same one.
    search(QStringLiteral("clip"));
    EXPECT_EQ(m_recognizer.pending().size(), 1u);

    completeNextRecognition(twoWords());
    // Matching ignores case: the first match is "Clip" at the start of the text.
    EXPECT_EQ(matchLabel(), QStringLiteral("1/3"));
    ImageLiveTextOverlay &overlay = *imageView().overlay();
    EXPECT_EQ(overlay.selectedText(), QStringLiteral("Clip"));
    EXPECT_TRUE(content().jumpToMatch(1));
    EXPECT_TRUE(content().jumpToMatch(1));
    EXPECT_EQ(matchLabel(), QStringLiteral("3/3"));
    EXPECT_EQ(overlay.selectedRange(), (TextRange {23, 4}));
    EXPECT_TRUE(content().nextMatchButton()->isEnabled());

    // Fewer matches: the current one moves to the last that remains.
    search(QStringLiteral("clip "));
    // "clip " with its space fits only at 18: "Clipboard" has a b after "Clip", and the last
    // "clip" ends the text.
    EXPECT_EQ(matchLabel(), QStringLiteral("1/1"));
    EXPECT_EQ(overlay.selectedRange(), (TextRange {18, 5}));
    search(QStringLiteral("nowhere"));
    EXPECT_EQ(matchLabel(), QStringLiteral("0"));
    EXPECT_FALSE(overlay.selectedRange().has_value());
    EXPECT_FALSE(content().nextMatchButton()->isEnabled());
    search(QString());
    EXPECT_EQ(matchLabel(), QString());

    // Where recognition cannot run, any query finds nothing.
    m_recognizer.supported = false;
    show(PreviewItems::image(QSize(200, 80)));
    search(QStringLiteral("clip"));
    EXPECT_EQ(matchLabel(), QStringLiteral("0"));
    EXPECT_TRUE(m_recognizer.pending().empty());
}

// The observer records writes plus clears at the moment the notification fires, so {0} shows that
// the announcement comes before the pasteboard is touched at all.
TEST_F(ImageRecognitionTest, CopiesAnnounceThemselvesBeforeWritingTheTrimmedText)
{
    QList<int> writesWhenAnnounced;
    const ScopedObserver observer(QStringLiteral("brinwickInternalCopyWillWrite"),
                                  [this, &writesWhenAnnounced](const Notification &) {
                                      writesWhenAnnounced.append(int(m_pasteboard.writes().size())
                                                                 + m_pasteboard.clearCount());
                                  });
    show(PreviewItems::image(QSize(200, 80)));
    content().startOCR();
    // Copy while the panel only says it is recognising: refused.
    content().copyOCRText();
    EXPECT_EQ(m_beeper.count(), 1);
    EXPECT_TRUE(m_pasteboard.writes().isEmpty());

    completeNextRecognition(FakeTextRecognizer::recognized(QStringLiteral("  one line  ")));
    completeNextRecognition(FakeTextRecognizer::recognized(QStringLiteral("  one line  ")));
    content().copyOCRText();
    EXPECT_EQ(writesWhenAnnounced, QList {0});
    ASSERT_EQ(m_pasteboard.writes().size(), 1);
    EXPECT_EQ(writtenText(m_pasteboard), QStringLiteral("one line"));
    EXPECT_TRUE(panel().isShowingOCRCopySuccess());
    EXPECT_EQ(panel().copyButton()->toolTip(), QStringLiteral("Copied"));
    // The second copy at 1000 ms restarts the feedback: it still shows at 2000 ms and is gone by
    // 2050 ms, so it lasts more than 1000 ms and at most 1050 ms after the last copy.
    m_scheduler.advance(std::chrono::milliseconds(1000));
    content().copyOCRText();
    m_scheduler.advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(panel().isShowingOCRCopySuccess()) << "a second copy restarts the feedback";
    m_scheduler.advance(std::chrono::milliseconds(50));
    EXPECT_FALSE(panel().isShowingOCRCopySuccess());
    EXPECT_EQ(panel().copyButton()->toolTip(), QStringLiteral("Copy OCR text"));
}

// Drives the overlay with mouse events at word centres after a successful pre-analysis, then
// copies with Ctrl+C sent to the image view.
TEST_F(ImageRecognitionTest, SelectsWordsOnTheImageAndCopiesThem)
{
    QList<int> writesWhenAnnounced;
    const ScopedObserver observer(QStringLiteral("brinwickInternalCopyWillWrite"),
                                  [this, &writesWhenAnnounced](const Notification &) {
                                      writesWhenAnnounced.append(int(m_pasteboard.writes().size()));
                                  });
    show(PreviewItems::image(QSize(200, 80)));
    m_scheduler.advance(ClipboardTextPreviewContentView::imageAnalysisPrewarmDelay);
    completeNextRecognition(twoWords());
    ImageLiveTextOverlay &overlay = *imageView().overlay();
    // In text selection mode the overlay takes mouse events; pan mode makes it transparent to
    // them, as checked at the end.
    ASSERT_FALSE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));

    // Maps a word's image box into view coordinates and takes its centre, so the clicks follow the
    // current zoom and offset.
    const auto at = [this](QRect box) { return imageView().mapFromImage(box).center(); };
    // The event's own button is always left; `buttons` says whether it is still held, and a
    // release passes Qt::NoButton.
    const auto send = [&overlay](QEvent::Type type, QPointF position, Qt::MouseButtons buttons) {
        QMouseEvent event(type, position, overlay.mapToGlobal(position), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&overlay, &event);
    };
    send(QEvent::MouseButtonPress, at(QRect(10, 10, 90, 20)), Qt::LeftButton);
    send(QEvent::MouseMove, at(QRect(110, 10, 80, 20)), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(QRect(110, 10, 80, 20)), Qt::NoButton);
    EXPECT_EQ(overlay.selectedText(), QStringLiteral("Clipboard history"));

    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QCoreApplication::sendEvent(&imageView(), &copy);
    EXPECT_EQ(writesWhenAnnounced, QList {0});
    ASSERT_EQ(m_pasteboard.writes().size(), 1);
    EXPECT_EQ(writtenText(m_pasteboard), QStringLiteral("Clipboard history"));

    // Across lines, in reading order, and backwards.
    send(QEvent::MouseButtonPress, at(QRect(60, 50, 40, 20)), Qt::LeftButton);
    // Dragging from the second line's last word up to "history" still gives the text in reading
    // order.
    send(QEvent::MouseMove, at(QRect(110, 10, 80, 20)), Qt::LeftButton);
    EXPECT_EQ(overlay.selectedText(), QStringLiteral("history\nclip clip"));
    // A click beside the words clears the selection; nothing is copied then.
    send(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton);
    // With no selection, copySelection returns false and nothing is written.
    EXPECT_FALSE(overlay.copySelection());

    // In pan mode the clicks go to the image, not to the text.
    content().toggleImageInteractionMode();
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// An empty pre-analysis still counts as an analysis, yet the run sends its own request, which also
// finds nothing.
TEST_F(ImageRecognitionTest, ARunOverAnImageWithoutTextEndsWithItsMessage)
{
    // The pre-analysis found nothing; the run that follows recognises on its own and ends.
    show(PreviewItems::image(QSize(40, 30)));
    m_scheduler.advance(ClipboardTextPreviewContentView::imageAnalysisPrewarmDelay);
    completeNextRecognition(FakeTextRecognizer::recognized({}));
    ASSERT_TRUE(content().hasImageAnalysis());
    content().startOCR();
    ASSERT_EQ(m_recognizer.pending().size(), 1u) << "only the panel's own recognition";
    EXPECT_EQ(panelText(), loading);
    completeNextRecognition(FakeTextRecognizer::recognized({}));
    EXPECT_EQ(panelText(), nothing);
    EXPECT_FALSE(content().isRecognizingImageText());
    EXPECT_TRUE(content().ocrButton()->isEnabled());

    // Without an image or an entry, the button only beeps.
    show(PreviewItems::text(QStringLiteral("text")));
    // With a text item the OCR button beeps and starts nothing.
    content().startOCR();
    EXPECT_EQ(m_beeper.count(), 1);
}
