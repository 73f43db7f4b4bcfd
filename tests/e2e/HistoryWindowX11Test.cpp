// The history window of the larkspool program on a real X server with a window manager, driven
// as a user would: copies in another application, the hot key, typing, the arrows and Return,
// clicks and window switches made by outside clients; the preview of a text entry and of an
// image entry with its text recognition.
#include "HistoryWindowX11Fixture.h"
#include "model/images/ImagesFolder.h"
#include "platform/core/Scheduler.h"
#include "preview/ClipboardPreviewImageView.h"
#include "preview/ClipboardTextPreviewController.h"
#include "preview/ImageLiveTextOverlay.h"
#include "preview/PreviewNavButton.h"
#include "preview/PreviewOCRPanel.h"
#include "support/FakeBeeper.h"
#include "support/FakePasteboard.h"
#include "support/FakeTextRecognizer.h"
#include "support/OutsideClient.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

TEST_F(HistoryWindowX11, TheHotKeyOpensItAndTheArrowsAndReturnPasteTheSecondNewestEntry)
{
    startLarkspoolWithTwoCopies();
    pasteSecondNewest(24);
}

TEST_F(HistoryWindowX11, WithACompositingManagerTheTranslucentWindowPastesTheSame)
{
    Compositor compositor;
    ASSERT_TRUE(compositor.waitUntilRunning()) << "xcompmgr did not take the screen";
    startLarkspoolWithTwoCopies();
    pasteSecondNewest(32);
}

TEST_F(HistoryWindowX11, TypingFiltersTheListAndReturnPastesTheMatch)
{
    startLarkspoolWithTwoCopies();
    openHistoryWithHotKey();
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                         QStringLiteral("first")}));
    key(QStringLiteral("Return"));
    EXPECT_TRUE(target->waitForText(QStringLiteral("first copy")))
        << target->lines().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntilHistoryGone());
}

// What the history window shows below its search area, where the list or the preview is.
QImage contentArea(const QString &window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(window.toULongLong(nullptr, 0), 0, 100, 680, 400).toImage()
                  : QImage();
}

// The content area once it has stopped changing (animations, a search under way) for a while.
QImage settledContentArea(const QString &window)
{
    QImage last = contentArea(window);
    QElapsedTimer unchanged;
    unchanged.start();
    const bool settled = waitUntil(
        [&] {
            const QImage now = contentArea(window);
            if (now != last) {
                last = now;
                unchanged.restart();
            }
            return unchanged.elapsed() >= 500;
        },
        10s);
    return settled ? last : QImage();
}

TEST_F(HistoryWindowX11, ThePreviewSearchesFromTheFieldAndClosesBackToTheListSearch)
{
    startLarkspoolWithCopies({"one alpha one", "two beta"});
    openHistoryWithHotKey();
    const std::optional<QString> history = visibleWindow(historyTitle);
    ASSERT_TRUE(history);
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                         QStringLiteral("alpha")}));
    // The only entry left in the list, clicked (which gives the list the focus), then Space.
    clickInWindow(*history, 340, 136);
    // The pointer waits over the search field, where it will be when the list comes back.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), *history,
                         QStringLiteral("300"), QStringLiteral("36")}));
    const QImage list = settledContentArea(*history);
    ASSERT_FALSE(list.isNull());
    key(QStringLiteral("space"));
    ASSERT_TRUE(waitUntil([&] { return contentArea(*history) != list; }, 10s))
        << "Space did not open the preview";

    // The search field now searches in the preview.
    clickInWindow(*history, 300, 36);
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                         QStringLiteral("one")}));
    const QImage firstMatch = settledContentArea(*history);
    ASSERT_FALSE(firstMatch.isNull());
    // Return is swallowed: the preview stays and nothing is pasted. Down then moves to the
    // second match, which changes the counter and the highlight.
    key(QStringLiteral("Return Down"));
    EXPECT_TRUE(waitUntil([&] { return contentArea(*history) != firstMatch; }, 10s))
        << "Down did not move to the next match";
    EXPECT_TRUE(visibleWindow(historyTitle).has_value());
    EXPECT_FALSE(target->lines().contains(QStringLiteral("one alpha one")));

    // Escape empties the preview's search, a second one closes the preview: the list is back
    // with its search, and Return pastes its entry.
    key(QStringLiteral("Escape Escape"));
    EXPECT_TRUE(waitUntil([&] { return contentArea(*history) == list; }, 10s))
        << "the list did not come back as it was";
    key(QStringLiteral("Return"));
    EXPECT_TRUE(target->waitForText(QStringLiteral("one alpha one")))
        << target->lines().join(u'\n').toStdString() << "\n"
        << app->lines().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntilHistoryGone());
}

// Where the preview of an image puts its recognition button, the recognition panel's Copy button
// and a point of the image, in a history window of the default size: the same preview built in
// this process off screen, its recognition answered with transcript.
struct ImagePreviewLayout
{
    QPoint recognizeButton;
    QPoint copyButton;
    QPoint imagePoint;

    bool operator==(const ImagePreviewLayout &) const = default;
};

ImagePreviewLayout imagePreviewLayout(const QByteArray &png, const QString &transcript,
                                      QPointF imagePoint)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(680, 500);
    window.show();
    QWidget list(&window);
    FakeBeeper beeper;
    FakeTextRecognizer recognizer;
    FakePasteboard pasteboard;
    const QTemporaryDir folder;
    const ImagesFolder images(folder.path());
    ClipboardTextPreviewController preview({Scheduler::main(),
                                            beeper,
                                            [&images]() -> const ImagesFolder & { return images; },
                                            {},
                                            &recognizer,
                                            &pasteboard});
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = QDateTime::currentDateTimeUtc();
    fields.contentType = ClipboardContentType::image;
    ClipboardItem item(std::move(fields));
    item.imageRepresentation = png;
    preview.show(item, &window, &list);
    ClipboardTextPreviewContentView &content = *preview.contentView();
    QCoreApplication::processEvents();
    content.startOCR();
    while (!recognizer.pending().empty())
        recognizer.complete(recognizer.pending().begin()->first,
                            FakeTextRecognizer::recognized(transcript));

    const auto centre = [&window](const QWidget *widget) {
        return widget->mapTo(&window, widget->rect().center());
    };
    const auto measure = [&]() -> ImagePreviewLayout {
        const QWidget *overlay = content.imageView()->overlay();
        const QPointF onView
            = content.imageView()->mapFromImage(QRectF(imagePoint, QSizeF(0, 0))).topLeft();
        return {centre(content.ocrButton()), centre(content.ocrPanel()->copyButton()),
                overlay->mapTo(&window, onView.toPoint())};
    };
    // Once the panel's slide and the recognition panel's entrance have ended.
    ImagePreviewLayout layout = measure();
    QElapsedTimer unchanged;
    unchanged.start();
    waitUntil(
        [&] {
            const ImagePreviewLayout now = measure();
            if (now != layout) {
                layout = now;
                unchanged.restart();
            }
            return unchanged.elapsed() >= 500;
        },
        10s);
    return layout;
}

QString clipboardText()
{
    const auto text = runOutsideClient(
        QStringLiteral("xclip"),
        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    return text ? QString::fromUtf8(*text) : QString();
}

TEST_F(HistoryWindowX11, AnImagesTextIsRecognizedAndAWordOnItCopiedWithoutANewEntry)
{
    QFile fixture(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/recognize-two-lines.png"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray png = fixture.readAll();
    const QString transcript = QStringLiteral("Clipboard history\n剪贴板历史");
    // Inside the word "Clipboard", drawn from (24, 56) at 36 pixels.
    const ImagePreviewLayout layout = imagePreviewLayout(png, transcript, QPointF(80, 44));

    startLarkspoolWithCopies({});
    {
        const XclipCopy copy(QStringLiteral("image/png"), png);
        ASSERT_TRUE(app->waitForLine(QStringLiteral("New clipboard item: image")))
            << app->lines().join(u'\n').toStdString();
    }
    activateTarget();
    openHistoryWithHotKey();
    const std::optional<QString> history = visibleWindow(historyTitle);
    ASSERT_TRUE(history);
    clickInWindow(*history, 340, 136);
    key(QStringLiteral("space"));
    ASSERT_FALSE(settledContentArea(*history).isNull());

    // The panel's text, copied with its Copy button once recognition has ended.
    clickInWindow(*history, layout.recognizeButton.x(), layout.recognizeButton.y());
    EXPECT_TRUE(waitUntil(
        [&] {
            clickInWindow(*history, layout.copyButton.x(), layout.copyButton.y());
            return clipboardText() == transcript;
        },
        60s))
        << "clipboard: " << clipboardText().toStdString() << "\n"
        << app->lines().join(u'\n').toStdString();

    // A word on the image, clicked and copied.
    clickInWindow(*history, layout.imagePoint.x(), layout.imagePoint.y());
    key(QStringLiteral("ctrl+c"));
    EXPECT_TRUE(waitUntil([] { return clipboardText() == QStringLiteral("Clipboard"); }, 10s))
        << "clipboard: " << clipboardText().toStdString();

    // Neither copy becomes an entry of the history.
    EXPECT_FALSE(app->waitForLine(QStringLiteral("New clipboard item: text"), 1, 1500ms))
        << app->lines().join(u'\n').toStdString();
}

TEST_F(HistoryWindowX11, AnotherWindowOrAClickOutsideDismissesItUnlessPinnedAndEscapeHidesIt)
{
    startLarkspoolWithTwoCopies();

    openHistoryWithHotKey();
    activateTarget();
    EXPECT_TRUE(waitUntilHistoryGone()) << "activating another application left it up";

    openHistoryWithHotKey();
    // The desktop's bottom-left corner, well outside the centred window.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("990"),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntilHistoryGone()) << "a click outside left it up";

    // Pinned with its pin button, it stays up through both.
    openHistoryWithHotKey();
    const std::optional<QString> history = visibleWindow(historyTitle);
    ASSERT_TRUE(history);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), *history,
                         QStringLiteral("654"), QStringLiteral("40"), QStringLiteral("click"),
                         QStringLiteral("1")}));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("990"),
                         QStringLiteral("click"), QStringLiteral("1")}));
    activateTarget();
    // Give a wrong dismissal the time to happen.
    EXPECT_FALSE(waitUntil([] { return !visibleWindow(historyTitle).has_value(); }, 1500ms))
        << "a pinned window was dismissed";

    // Escape in the empty search field hides even a pinned window.
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), *history}));
    ASSERT_TRUE(
        waitUntil([] { return activeWindowName() == QStringLiteral("Clipboard History"); }, 10s));
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitUntilHistoryGone()) << "Escape left it up";
}
} // namespace
