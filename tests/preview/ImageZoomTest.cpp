/*
 * Checks how the preview content view zooms, scrolls and pans images through the PreviewTest
 * fixture, using synthetic wheel and mouse events and its zoom actions called directly. The wheel
 * helper takes a pixel delta and an angle delta in eighths of a degree, so a case can stand for a
 * trackpad swipe or a wheel notch. One test feeds a built PNG header with no pixel data, to see
 * that the preview sizes an image from its header alone and refuses one too large to decode.
 */
#include "PreviewFixture.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The local position is always the origin, so tests that zoom about a point pass that point as the
// global position.
QWheelEvent wheel(QPoint pixels, QPoint eighths, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  QPointF globalPosition = {})
{
    return QWheelEvent(QPointF(), globalPosition, pixels, eighths, Qt::NoButton, modifiers,
                       Qt::NoScrollPhase, false);
}

// The event's own button is always left; pass Qt::NoButton as `buttons` for a release.
void sendMouse(QWidget *widget, QEvent::Type type, QPointF position,
               Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// 120 eighths is one wheel notch. Ctrl or Meta makes even a sideways movement a zoom, Alt always
// makes it a scroll, and without modifiers only a mainly vertical movement zooms: a pixel delta of
// 6 across and 5 down counts as vertical, while 10 across and 5 down does not.
TEST(ImageZoomScrollTest, TellsZoomFromScroll)
{
    struct Case
    {
        const char *what;
        QPoint pixels;
        QPoint eighths;
        Qt::KeyboardModifiers modifiers;
        bool zoom;
    };
    const Case cases[] = {
        {"a wheel notch", {}, {0, 120}, Qt::NoModifier, true},
        {"a wheel with Alt scrolls", {}, {0, 120}, Qt::AltModifier, false},
        {"Ctrl zooms even sideways", {}, {120, 10}, Qt::ControlModifier, true},
        {"Super zooms", {}, {0, -120}, Qt::MetaModifier, true},
        {"Alt wins over Ctrl", {}, {0, 120}, Qt::AltModifier | Qt::ControlModifier, false},
        {"a mainly vertical swipe", {6, 5}, {}, Qt::NoModifier, true},
        {"a mainly sideways swipe", {10, 5}, {}, Qt::NoModifier, false},
        {"a sideways wheel", {}, {120, 0}, Qt::NoModifier, false},
        {"no movement", {}, {}, Qt::NoModifier, false},
    };
    for (const Case &c : cases) {
        const QWheelEvent event = wheel(c.pixels, c.eighths, c.modifiers);
        EXPECT_EQ(ClipboardTextPreviewContentView::isZoomScrollEvent(&event), c.zoom) << c.what;
    }
}

// A small image is shown at 1.0 rather than enlarged. Worked limits: fit 1.0 gives 0.25 to 10; the
// 20000 x 200 image, at fit 0.05, gets 0.05 to 6, since 0.05 x 0.25 is under the 0.05 floor and
// 0.05 x 10 is under the 6 floor.
TEST_F(PreviewTest, FitsImagesAndSetsTheZoomLimits)
{
    struct Case
    {
        QSize image;
        // Expected fit; 0 for "the visible area over the image".
        qreal fit;
    };
    const Case cases[] = {{{20, 10}, 1.0}, {{2000, 1000}, 0}, {{20000, 200}, 0.05}};
    for (const Case &c : cases) {
        show(PreviewItems::image(c.image));
        const QSizeF visible = imageView().visibleSize();
        const qreal fit = c.fit > 0
            ? c.fit
            : std::min(visible.width() / c.image.width(), visible.height() / c.image.height());
        EXPECT_NEAR(content().imageFitMagnification(), fit, 1e-9) << c.image.width();
        EXPECT_NEAR(imageView().magnification(), fit, 1e-9) << c.image.width();
        EXPECT_NEAR(imageView().minMagnification(), std::max(fit * 0.25, 0.05), 1e-9)
            << c.image.width();
        EXPECT_NEAR(imageView().maxMagnification(), std::max(fit * 10, 6.0), 1e-9)
            << c.image.width();
        // At fit there is nothing to reset, so only the reset button is disabled.
        EXPECT_FALSE(content().zoomResetButton()->isEnabled()) << c.image.width();
        EXPECT_TRUE(content().zoomInButton()->isEnabled()) << c.image.width();
    }
}

// Each notch multiplies the magnification by 1.12 about the pointer. At first only the horizontal
// position under the pointer is held; after more notches, both coordinates stay within a pixel.
TEST_F(PreviewTest, ZoomsAboutThePointerAndStopsAtTheLimits)
{
    show(PreviewItems::image(QSize(2000, 1000)));
    const qreal start = imageView().magnification();
    QWidget *viewport = imageView().viewport();
    const QPointF pointer(viewport->width() * 0.25, viewport->height() * 0.75);
    const QPointF underPointer = imageView().mapToImage(pointer);

    QWheelEvent in = wheel({}, {0, 120}, Qt::NoModifier, viewport->mapToGlobal(pointer));
    EXPECT_TRUE(content().handleZoomScroll(&in));
    EXPECT_NEAR(imageView().magnification(), start * 1.12, 1e-9);
    // The image is still lower than the view, so it stays centred vertically.
    EXPECT_NEAR(imageView().mapToImage(pointer).x(), underPointer.x(), 1.0);
    // Four more notches, then the next one is checked on both axes.
    for (int step = 0; step < 4; ++step)
        content().handleZoomScroll(&in);
    const QPointF before = imageView().mapToImage(pointer);
    content().handleZoomScroll(&in);
    const QPointF after = imageView().mapToImage(pointer);
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);

    // A sideways Ctrl scroll has no vertical step: it is not taken.
    QWheelEvent sideways = wheel({}, {120, 0}, Qt::ControlModifier);
    EXPECT_FALSE(content().handleZoomScroll(&sideways));

    // The buttons step by 1.2 about the canvas centre; out and in again comes back.
    const qreal zoomed = imageView().magnification();
    content().zoomInImage();
    content().zoomOutImage();
    EXPECT_NEAR(imageView().magnification(), zoomed, 1e-9);
    content().resetImageZoom();
    EXPECT_NEAR(imageView().magnification(), start, 1e-9);
    EXPECT_FALSE(content().zoomResetButton()->isEnabled());

    // A hundred 1.2 steps go far past any maximum, and the magnification is clamped to it exactly.
    for (int step = 0; step < 100; ++step)
        content().zoomInImage();
    EXPECT_DOUBLE_EQ(imageView().magnification(), imageView().maxMagnification());
    EXPECT_FALSE(content().zoomInButton()->isEnabled());
    const QPointF origin = imageView().origin();
    // At the limit a wheel step is swallowed: no zoom and no scroll.
    EXPECT_TRUE(content().handleZoomScroll(&in));
    EXPECT_DOUBLE_EQ(imageView().magnification(), imageView().maxMagnification());
    EXPECT_EQ(imageView().origin(), origin);

    // Nothing of it works on a text.
    show(PreviewItems::text(QStringLiteral("text")));
    EXPECT_FALSE(content().handleZoomScroll(&in));
    EXPECT_FALSE(content().zoomInButton()->isEnabled());
    EXPECT_FALSE(content().interactionModeButton()->isEnabled());
}

// Steps from fit smaller than the fit's own tolerance: the scroll bars that come with the first
// one do not count as a resize of the panel, which would take it back to fit.
TEST_F(PreviewTest, AWheelZoomsALargeImageFromFitStepByStep)
{
    // Here fit x 0.12 is under 0.02, so each notch changes the magnification by less than that.
    // processEvents lets the scroll bars' layout run between notches, and each step must still
    // land on fit x 1.12^step, about 1.405 x fit after three.
    show(PreviewItems::image(QSize(7680, 4320)));
    const qreal fit = content().imageFitMagnification();
    ASSERT_LT(fit * 0.12, 0.02);
    QWidget *viewport = imageView().viewport();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    for (int step = 1; step <= 3; ++step) {
        QWheelEvent in = wheel({}, {0, 120}, Qt::NoModifier, viewport->mapToGlobal(middle));
        EXPECT_TRUE(content().handleZoomScroll(&in));
        QCoreApplication::processEvents();
        EXPECT_NEAR(imageView().magnification(), fit * std::pow(1.12, step), 1e-9) << step;
    }
    EXPECT_TRUE(imageView().horizontalScrollBar()->isVisible());
}

// In pan mode the origin moves against the pointer in image units: a move of -40, -20 pixels at
// magnification m adds 40 / m and 20 / m, that is 80 and 40 at 0.5. The closed-hand override
// cursor pushed on press must be popped on release, on a mode switch, on a zoom reset and when
// another item is shown.
TEST_F(PreviewTest, PansOnlyInPanModeAndAlwaysRestoresTheCursor)
{
    show(PreviewItems::image(QSize(2000, 1000)));
    QWidget *viewport = imageView().viewport();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    content().zoomInImage();
    content().zoomInImage();
    EXPECT_FALSE(content().canPanImage()) << "text selection mode";

    content().toggleImageInteractionMode();
    EXPECT_EQ(content().interactionModeButton()->toolTip(), QStringLiteral("Pan Mode"));
    ASSERT_TRUE(content().canPanImage());
    const QPointF origin = imageView().origin();
    sendMouse(viewport, QEvent::MouseButtonPress, middle);
    sendMouse(viewport, QEvent::MouseMove, middle + QPointF(-40, -20));
    EXPECT_TRUE(content().isPanningImageByMouse());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    const qreal m = imageView().magnification();
    EXPECT_NEAR(imageView().origin().x(), origin.x() + 40 / m, 1e-6);
    EXPECT_NEAR(imageView().origin().y(), origin.y() + 20 / m, 1e-6);
    sendMouse(viewport, QEvent::MouseButtonRelease, middle, Qt::NoButton);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The mode switched back in the middle of a drag ends it and pops the cursor at once.
    sendMouse(viewport, QEvent::MouseButtonPress, middle);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    content().toggleImageInteractionMode();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const QPointF stopped = imageView().origin();
    sendMouse(viewport, QEvent::MouseMove, middle + QPointF(30, 30));
    sendMouse(viewport, QEvent::MouseButtonRelease, middle, Qt::NoButton);
    // After the mode switch, the rest of the drag moves nothing.
    EXPECT_EQ(imageView().origin(), stopped);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // So does a zoom back to fit, and so does showing another entry.
    content().toggleImageInteractionMode();
    sendMouse(viewport, QEvent::MouseButtonPress, middle);
    content().resetImageZoom();
    EXPECT_FALSE(content().isPanningImageByMouse());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    sendMouse(viewport, QEvent::MouseButtonRelease, middle, Qt::NoButton);
    content().zoomInImage();
    sendMouse(viewport, QEvent::MouseButtonPress, middle);
    EXPECT_TRUE(content().isPanningImageByMouse());
    // Showing another item also returns the mode to text selection.
    show(PreviewItems::image(QSize(300, 300)));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(content().imageInteractionMode(),
              ClipboardTextPreviewContentView::ImageInteractionMode::textSelection);
}

namespace {

// The header of a PNG claiming a size, without pixels behind it.
QByteArray pngHeader(quint32 width, quint32 height)
{
    // Writes the four bytes most significant first, the byte order PNG uses for its integers.
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int at = 0; at < 4; ++at)
            bytes[at] = char(value >> (24 - 8 * at));
        return bytes;
    };
    // CRC-32 computed bit by bit, starting from all ones and inverted at the end, as each PNG
    // chunk needs over its type and data.
    const auto crc32 = [](const QByteArray &bytes) {
        quint32 crc = 0xFFFFFFFF;
        for (const char byte : bytes) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
        }
        return ~crc;
    };
    // The IHDR data is 13 bytes, 4 each for width and height plus five more, which matches the
    // length written before it.
    const QByteArray ihdr = QByteArray("IHDR") + bigEndian(width) + bigEndian(height)
        + QByteArray::fromHex("0806000000");
    // After the signature come IHDR, an empty IDAT and IEND, each as length, type, data and CRC;
    // with an empty IDAT there are no pixels to decode, so the decode fails.
    return QByteArray::fromHex("89504e470d0a1a0a") + bigEndian(13) + ihdr + bigEndian(crc32(ihdr))
        + bigEndian(0) + QByteArray("IDAT") + bigEndian(crc32(QByteArray("IDAT"))) + bigEndian(0)
        + QByteArray("IEND") + bigEndian(crc32(QByteArray("IEND")));
}

} // namespace

TEST_F(PreviewTest, ImagesAreMeasuredFromTheirHeaderAndOnlyDecodedScaled)
{
    // 30000 x 30000 pixels would take 3.4 GiB whole: shown at its size at once, decoded scaled
    // off the main thread. These bytes hold a header and no pixels: the decode fails, which
    // beeps and closes the preview.
    ClipboardItem huge = PreviewItems::make(ClipboardContentType::image, std::nullopt);
    huge.imageRepresentation = pngHeader(30000, 30000);
    m_controller->show(huge, &m_window, &m_list);
    EXPECT_TRUE(m_controller->isPreviewVisible());
    EXPECT_EQ(content().textCountLabel()->text(), QStringLiteral("Image size: 30,000 × 30,000"));
    EXPECT_EQ(imageView().imageSize(), QSize(30000, 30000));
    // The scaled decode runs off the main thread, so the test waits for its beep instead of
    // expecting it at once.
    ASSERT_TRUE(waitUntil([this] { return m_beeper.count() == 1; }, std::chrono::seconds(30)));
    finishFade();
    EXPECT_FALSE(m_controller->isPreviewVisible());

    // More pixels than any decode takes on: refused from the header, also from a file.
    ASSERT_TRUE(
        m_history->imagesFolder().writeFile(QStringLiteral("huge.png"), pngHeader(40000, 40000)));
    ClipboardItem hugeFile = PreviewItems::make(ClipboardContentType::image, std::nullopt);
    hugeFile.imageFileName = QStringLiteral("huge.png");
    show(hugeFile);
    EXPECT_EQ(m_beeper.count(), 2);
    EXPECT_FALSE(m_controller->isPreviewVisible());
}
