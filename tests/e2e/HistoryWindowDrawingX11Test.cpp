// What the history window of the larkspool program shows on a real X server, with and without a
// compositing manager, checked on the screen's pixels: every row drawn and clickable at the
// default, the least and a tall height; the keyboard staying in the list through deletions; the
// secondary text legible.
#include "HistoryWindowX11Fixture.h"
#include "window/Appearance.h"

#include <iostream>

namespace {

struct WindowSize
{
    int height;
    bool compositor;
};

class HistoryWindowDrawingX11 : public HistoryWindowX11,
                                public ::testing::WithParamInterface<WindowSize>
{
};

// Twelve short copies, oldest first: the newest, "entry 12", is the list's first row.
QList<QByteArray> twelveEntries()
{
    QList<QByteArray> texts;
    for (int i = 1; i <= 12; ++i)
        texts.append(QStringLiteral("entry %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8());
    return texts;
}

TEST_P(HistoryWindowDrawingX11, EveryRowIsDrawnAndTheLowestVisibleOneTakesAClick)
{
    const int height = GetParam().height;
    std::unique_ptr<Compositor> compositor;
    if (GetParam().compositor) {
        compositor = std::make_unique<Compositor>();
        ASSERT_TRUE(compositor->waitUntilRunning()) << "xcompmgr did not take the screen";
    }
    // The default opening is centred and 500 high; other heights as the user left them.
    if (height != 500)
        saveWindowFrame(QRect(460, 20, 680, height));
    startLarkspoolWithCopies(twelveEntries());
    openHistoryWithHotKey();
    const std::optional<QString> history = historyWindow();
    ASSERT_TRUE(history);

    const QImage picture = settledPicture(*history);
    ASSERT_EQ(picture.size(), QSize(680, height));
    EXPECT_TRUE(WindowPixels::holdsText(picture, QRect(0, 62, 680, 32))) << "the filter bar";
    expectRowsDrawn(picture, bandCount(picture));

    // The lowest row whose middle is above the bottom resize strip.
    const int row = (height - 8 - 1 - listTop - rowHeight / 2) / rowHeight;
    const QRect band(0, listTop + row * rowHeight, 680,
                     std::min(rowHeight, height - listTop - row * rowHeight));
    const QColor background = WindowPixels::dominantColor(picture, band);
    clickInWindow(*history, 340, band.top() + rowHeight / 2);
    // Selected: the row's band takes the selection colour.
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage now = WindowPixels::grabScreen(*WindowPixels::windowGeometry(*history));
            return WindowPixels::dominantColor(now, band) != background;
        },
        std::chrono::seconds(10)))
        << "the clicked row did not show as selected";
    // And it is that row's entry that Return pastes.
    key(QStringLiteral("Return"));
    const QString entry = QStringLiteral("entry %1").arg(12 - row, 2, 10, QLatin1Char('0'));
    EXPECT_TRUE(target->waitForText(entry)) << target->lines().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntilHistoryGone());
}

INSTANTIATE_TEST_SUITE_P(Sizes, HistoryWindowDrawingX11,
                         ::testing::Values(WindowSize {500, false}, WindowSize {244, false},
                                           WindowSize {940, false}, WindowSize {500, true},
                                           WindowSize {244, true}, WindowSize {940, true}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) {
                             return std::to_string(info.param.height)
                                 + (info.param.compositor ? "WithCompositor" : "WithoutCompositor");
                         });

TEST_F(HistoryWindowX11, DeleteThenBackspaceDeleteTwoEntriesAndLeaveTheSearchAlone)
{
    startLarkspoolWithCopies({"copy one", "copy two", "copy three", "copy four"});
    openHistoryWithHotKey();
    const std::optional<QString> history = historyWindow();
    ASSERT_TRUE(history);
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                         QStringLiteral("copy")}));
    expectRowsDrawn(settledPicture(*history), 4);

    // Down selects the newest entry and Tab gives the list the keyboard (the field's caret
    // goes), as the README tells; then real keys.
    key(QStringLiteral("Down Tab"));
    const QRect searchArea(64, 18, 560, 36);
    const QImage searched = settledPicture(*history);
    const auto rowsShown = [&](int rows) {
        return waitUntil(
            [&] {
                const QImage now = WindowPixels::settledWindowPicture(*history, 300);
                return !now.isNull()
                    && bandCount(now)
                        - WindowPixels::blankBands(now, listArea(now), rowHeight, minimumBandHeight)
                              .size()
                    == rows;
            },
            std::chrono::seconds(10));
    };
    key(QStringLiteral("Delete"));
    ASSERT_TRUE(rowsShown(3)) << "Delete did not delete the entry";
    key(QStringLiteral("BackSpace"));
    ASSERT_TRUE(rowsShown(2)) << "BackSpace did not delete the next entry";

    // The search field shows the search as it was, and nothing more was typed into it.
    const QImage after = settledPicture(*history);
    EXPECT_EQ(after.copy(searchArea), searched.copy(searchArea))
        << "pictures kept in " << keptPicture(searched).toStdString() << " and "
        << keptPicture(after).toStdString();
    // The keyboard is still in the list: Return pastes the entry now selected.
    key(QStringLiteral("Return"));
    EXPECT_TRUE(target->waitForText(QStringLiteral("copy two")))
        << target->lines().join(u'\n').toStdString();
}

TEST_F(HistoryWindowX11, TheKindAndTimeOfARowAreLegible)
{
    startLarkspoolWithCopies({"legible entry"});
    openHistoryWithHotKey();
    const std::optional<QString> history = historyWindow();
    ASSERT_TRUE(history);
    const QImage picture = settledPicture(*history);
    // The kind line under the text, and the time at the right, of the first row.
    const QRect kind(60, listTop + 40, 200, 14);
    const QRect time(440, listTop + 20, 180, 32);
    for (const QRect &area : {kind, time}) {
        const QColor background = WindowPixels::dominantColor(picture, area);
        const QColor ink = WindowPixels::strongestInk(picture, area, background);
        const double ratio = Appearance::contrastRatio(ink, background);
        std::cout << "measured contrast " << ink.name().toStdString() << " on "
                  << background.name().toStdString() << ": " << ratio << "\n";
        EXPECT_GE(ratio, 4.5) << "picture kept in " << keptPicture(picture).toStdString();
    }
}

} // namespace
