// What the history window draws offscreen, checked on its pixels: every row of the list is
// painted at every height, in both variants.
#include "SearchWindowFixture.h"
#include "support/WindowPixels.h"
#include "window/Appearance.h"
#include "window/SearchWindowFrame.h"
#include "window/list/ClipboardTableView.h"

#include <QCoreApplication>
#include <QPainter>

#include <iostream>

namespace {

struct DrawingCase
{
    bool compat;
    int height;
};

class HistoryWindowDrawing : public SearchWindowTest,
                             public ::testing::WithParamInterface<DrawingCase>
{
};

TEST_P(HistoryWindowDrawing, EveryRowBandFromTheFilterBarDownHoldsText)
{
    QStringList texts;
    for (int i = 1; i <= 14; ++i)
        texts.append(QStringLiteral("entry number %1").arg(i));
    makeHistory(texts);
    compatVariant = GetParam().compat;
    makeWindow();
    showWindow();
    window->resize(680, GetParam().height);
    QCoreApplication::processEvents();

    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.height(), GetParam().height);
    EXPECT_TRUE(WindowPixels::holdsText(picture, QRect(0, 62, 680, 32))) << "the filter bar";
    // Rows cut short at the bottom count once their text line shows.
    // Clear of the rounded corners.
    const QRect list(28, ClipboardSearchWindowBase::searchAreaHeight, 680 - 56,
                     picture.height() - ClipboardSearchWindowBase::searchAreaHeight);
    EXPECT_EQ(WindowPixels::blankBands(picture, list, ClipboardTableView::rowHeight, 40),
              QList<int>());
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndVariants, HistoryWindowDrawing,
    ::testing::Values(DrawingCase {false, int(SearchWindowFrame::minimumHeight)},
                      DrawingCase {false, 500}, DrawingCase {false, 940},
                      DrawingCase {true, int(SearchWindowFrame::minimumHeight)},
                      DrawingCase {true, 500}, DrawingCase {true, 940}),
    [](const ::testing::TestParamInfo<DrawingCase> &info) {
        return std::string(info.param.compat ? "Compat" : "Translucent")
            + std::to_string(info.param.height);
    });

} // namespace

namespace {

// A dark palette as a dark desktop theme gives one.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    palette.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    palette.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::PlaceholderText, QColor(0xa1, 0xa9, 0xb1));
    return palette;
}

TEST_F(SearchWindowTest, TheKindAndTimeOfARowKeepTheirContrastInLightAndDarkPalettes)
{
    makeHistory({QStringLiteral("legible entry")});
    for (const bool dark : {false, true}) {
        makeWindow();
        if (dark)
            window->setPalette(darkPalette());
        showWindow();
        const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The kind line under the text, and the time at the right, of the first row.
        for (const QRect &area : {QRect(60, 140, 200, 14), QRect(440, 120, 180, 32)}) {
            const QColor background = WindowPixels::dominantColor(picture, area);
            const QColor ink = WindowPixels::strongestInk(picture, area, background);
            const double ratio = Appearance::contrastRatio(ink, background);
            std::cout << (dark ? "dark" : "light") << " palette: measured contrast "
                      << ink.name().toStdString() << " on " << background.name().toStdString()
                      << ": " << ratio << "\n";
            EXPECT_GE(ratio, 4.5) << (dark ? "dark" : "light");
        }
    }
}

} // namespace

namespace {

TEST_F(SearchWindowTest, TheWindowsOwnPixelsCarryItsFadeWhileItsOpacityStaysWhole)
{
    makeHistory({QStringLiteral("first entry"), QStringLiteral("second entry")});
    makeWindow();
    const auto picture
        = [this] { return window->grab().toImage().convertToFormat(QImage::Format_ARGB32); };
    // Compares each pixel of during with the one at rest, as the content shown at level.
    const auto showsAtLevel = [](const QImage &during, const QImage &rest, qreal level) {
        int wrong = 0;
        for (int y = 0; y < rest.height(); ++y) {
            for (int x = 0; x < rest.width(); ++x) {
                const QColor was = rest.pixelColor(x, y);
                const QColor is = during.pixelColor(x, y);
                const bool sameAlpha = std::abs(is.alpha() - was.alpha() * level) <= 3;
                // Colours of pixels too faint to carry one are not compared.
                const bool sameColour = is.alpha() < 24
                    || (std::abs(is.red() - was.red()) <= 12
                        && std::abs(is.green() - was.green()) <= 12
                        && std::abs(is.blue() - was.blue()) <= 12);
                wrong += !(sameAlpha && sameColour);
            }
        }
        return wrong;
    };

    window->show();
    const QImage start = picture();
    fade->step(0.5);
    const QImage entering = picture();
    fade->finish();
    const QImage rest = picture();
    ASSERT_EQ(qAlpha(rest.pixel(340, 250)), 255);
    EXPECT_EQ(showsAtLevel(start, rest, 0), 0) << "nothing shows before the entrance";
    // The whole content comes in, rows included, as it will stand.
    EXPECT_EQ(showsAtLevel(entering, rest, 0.5), 0) << "half way in";

    window->hide();
    for (const qreal level : {0.75, 0.5, 0.2}) {
        fade->step(level);
        EXPECT_EQ(window->contentOpacity(), level);
        EXPECT_EQ(showsAtLevel(picture(), rest, level), 0) << "at " << level;
        // The fade is in the window's pixels: a compositing manager need not follow an opacity.
        EXPECT_EQ(window->windowOpacity(), 1.0);
    }
    fade->finish();
    EXPECT_FALSE(window->isVisible());
}

} // namespace

namespace {

// Around the window: its outline shows against a window of nearly its own grey behind it, and
// the list's scroll bar ends inside the rounded corner, in both variants and palettes.
TEST_F(SearchWindowTest, TheOutlineShowsAndTheScrollBarKeepsInsideTheRoundedCorner)
{
    QStringList many;
    for (int i = 1; i <= 14; ++i)
        many.append(QStringLiteral("entry number %1").arg(i));
    for (const bool compat : {false, true}) {
        for (const bool dark : {false, true}) {
            const auto picture = [&](const QStringList &texts) {
                window.reset();
                makeHistory(texts);
                compatVariant = compat;
                makeWindow();
                if (dark)
                    window->setPalette(darkPalette());
                showWindow();
                QCoreApplication::processEvents();
                return window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            };
            const QString name = QStringLiteral("%1 %2").arg(compat ? "compat" : "translucent",
                                                             dark ? "dark" : "light");
            const QImage scrolling = picture(many);
            const QImage still = picture({QStringLiteral("one entry")});
            const int radius = int(compat ? ClipboardSearchWindowCompat::windowCornerRadius
                                          : ClipboardSearchWindow::windowCornerRadius);
            // Only the scroll bar tells the two apart; nothing of it in the corner.
            const QRect corner(scrolling.width() - radius, scrolling.height() - radius, radius,
                               radius);
            EXPECT_EQ(scrolling.copy(corner), still.copy(corner)) << name.toStdString();

            const QColor fill = Appearance(window->palette()).windowBackground();
            const QColor behind = dark ? fill.lighter(115) : fill.darker(112);
            QImage onDesktop(still.size(), QImage::Format_RGB32);
            onDesktop.fill(behind);
            QPainter(&onDesktop).drawImage(0, 0, still);
            for (const QPoint &point :
                 {QPoint(0, still.height() / 2), QPoint(still.width() - 1, still.height() / 2),
                  QPoint(still.width() / 2, still.height() - 1)}) {
                const QColor edge = onDesktop.pixelColor(point);
                EXPECT_GE(Appearance::contrastRatio(edge, behind), 1.25)
                    << name.toStdString() << " against what lies behind";
                EXPECT_GE(Appearance::contrastRatio(edge, fill), 1.25)
                    << name.toStdString() << " against the window";
            }
        }
    }
}

} // namespace
