// What the history window draws offscreen, checked on its pixels: every row of the list is
// painted at every height, in both variants.
#include "SearchWindowFixture.h"
#include "support/WindowPixels.h"
#include "window/Appearance.h"
#include "window/SearchWindowFrame.h"
#include "window/list/ClipboardTableView.h"

#include <QCoreApplication>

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
