// Where the history window opens: the saved frame, read strictly, and the rule that keeps the
// window on its screen.
#include "window/SearchWindowFrame.h"

#include "platform/core/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/StdoutCapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A screen whose visible area starts below a 25-pixel panel.
const QRectF visible(0, 25, 1440, 875);

// Each text goes through fromString and must give the expected frame. Empty text, trailing text,
// too few numbers, nan, inf or overflowing values, and a height of zero or below all give nullopt.
// The text labels any failing case.
TEST(SearchWindowFrame, ReadsOnlyFourFiniteNumbersWithAPositiveHeight)
{
    struct Case
    {
        const char *text;
        std::optional<QRectF> frame;
    };
    const Case cases[] = {
        {"{{100, 200}, {900, 300}}", QRectF(100, 200, 900, 300)},
        {"{{-12.5, 0}, {680, 244}}", QRectF(-12.5, 0, 680, 244)},
        {" {{1,2},{3,4}} ", QRectF(1, 2, 3, 4)},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"{{100, 200}, {900}}", std::nullopt},
        {"{{100, 200}, {900, 300}} trailing", std::nullopt},
        {"{{nan, 200}, {900, 300}}", std::nullopt},
        {"{{100, inf}, {900, 300}}", std::nullopt},
        {"{{100, 200}, {900, 0}}", std::nullopt},
        {"{{100, 200}, {900, -50}}", std::nullopt},
        // A decimal comma is not a C-locale number.
        {"{{100,5, 200}, {900, 300}}", std::nullopt},
        {"{{1e400, 200}, {900, 300}}", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SearchWindowFrame::fromString(QString::fromUtf8(c.text)), c.frame) << c.text;
}

TEST(SearchWindowFrame, SavesARectangleThatReadsBackAndRestoresItAtTheFixedWidth)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.conf")));
    EXPECT_EQ(SearchWindowFrame::restoreSearchWindowFrame(defaults), std::nullopt);

    // Saving writes the braces form the parser reads. Restoring keeps the saved x, y and height
    // but sets the width to 680, so 900 comes back as 680.
    SearchWindowFrame::saveSearchWindowFrame(QRectF(100.25, 200, 900, 300), defaults);
    EXPECT_EQ(defaults.stringValue(SearchWindowFrame::frameKey),
              QStringLiteral("{{100.25, 200}, {900, 300}}"));
    EXPECT_EQ(SearchWindowFrame::restoreSearchWindowFrame(defaults), QRectF(100.25, 200, 680, 300));

    // A stored zero height fails the read, so restore gives nullopt rather than a frame.
    defaults.setString(SearchWindowFrame::frameKey, QStringLiteral("{{100, 200}, {680, 0}}"));
    EXPECT_EQ(SearchWindowFrame::restoreSearchWindowFrame(defaults), std::nullopt);

    // An unreadable value of megabytes is named in the log by its start and its length.
    defaults.setString(SearchWindowFrame::frameKey, QString(5'000'000, u'{'));
    // Capture begins after the value is stored and before the restore, so the one captured line is
    // the restore's log: the first 200 characters and the length.
    StdoutCapture output;
    EXPECT_EQ(SearchWindowFrame::restoreSearchWindowFrame(defaults), std::nullopt);
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("Ignoring the unreadable saved window frame \"%1... "
                                          "(5000000 characters)\"")
                               .arg(QString(200, u'{'))});
}

// In the right-edge case x 1000 plus 680 ends at 1680, past 1440, so x becomes 760. In the bottom
// case y 800 plus 300 passes 900 (25 + 875), so y becomes 600. A frame taller than 875 is cut to
// 875 at y 25, and a 600-wide screen narrows the frame to 600 at its left edge.
TEST(SearchWindowFrame, FitsTheFrameIntoTheVisibleArea)
{
    struct Case
    {
        const char *what;
        QRectF frame;
        std::optional<QRectF> area;
        QRectF fitted;
    };
    const Case cases[] = {
        {"inside stays", {100, 200, 680, 300}, visible, {100, 200, 680, 300}},
        {"the width is always the default", {100, 200, 900, 300}, visible, {100, 200, 680, 300}},
        {"off to the left and top", {-200, -50, 680, 300}, visible, {0, 25, 680, 300}},
        {"partly below the bottom", {100, 800, 680, 300}, visible, {100, 600, 680, 300}},
        {"off to the right", {1000, 200, 680, 300}, visible, {760, 200, 680, 300}},
        {"taller than the screen", {100, 300, 680, 2000}, visible, {100, 25, 680, 875}},
        {"a narrow screen", {300, 100, 680, 300}, QRectF(50, 0, 600, 800), {50, 100, 600, 300}},
        {"no screen", {-7, 9, 900, 123}, std::nullopt, {-7, 9, 680, 123}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fittedSearchWindowFrame(c.frame, c.area), c.fitted) << c.what;
}

TEST(SearchWindowFrame, OpensCentredOrAtTheSavedFrameNeverBelowTheMinimumHeight)
{
    // With no saved frame the window is 680 by 500 and centred: x is (1440 − 680) / 2 = 380 and y
    // is 25 + (875 − 500) / 2 = 212.5.
    EXPECT_EQ(initialSearchWindowFrame(std::nullopt, visible), QRectF(380, 212.5, 680, 500));
    EXPECT_EQ(initialSearchWindowFrame(QRectF(-200, 50, 680, 2000), visible),
              QRectF(0, 25, 680, 875));
    // A saved height of 12 is raised to 244 before fitting.
    EXPECT_EQ(initialSearchWindowFrame(QRectF(100, 100, 680, 12), visible),
              QRectF(100, 100, 680, 244));
    EXPECT_EQ(initialSearchWindowFrame(std::nullopt, std::nullopt), QRectF(0, 0, 680, 500));
}
} // namespace
