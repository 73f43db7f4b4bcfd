#include "recognition/layout/rows/FormControls.h"

#include "recognition/layout/LayoutExpectations.h"
#include "recognition/layout/marks/Mark.h"

#include <QPainter>

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// The controls of a form are no text.
namespace {

TEST(TextLayoutTest, CheckBoxesAndDropDownArrowsAreNoTextWhileRealLettersStay)
{
    // A row of check boxes, two checked, each box starting a line of its own; single check boxes
    // whose mark lies a word's gap before the label; drop-down lists whose arrow lies close after
    // the text. A check box's frame is too pale to be ink, its mark is not. Neither mark nor arrow
    // is part of a line: each line spans its label alone. A V in text stays, and so does a 口,
    // drawn as a square, and the O of a large bold serif heading, a ring as a radio button is.
    const struct
    {
        const char *fixture;
        const char *text;
    } cases[] = {
        {"window-preferences", "Modifiers"},
        {"window-preferences", "Super"},
        {"window-preferences", "Shift"},
        {"window-preferences", "Alt"},
        {"window-preferences", "Ctrl"},
        {"window-preferences", "PNG (lossless, larger files)"},
        {"window-preferences", "Recognise text in copied images"},
        {"window-preferences", "复制图片后显示通知"},
        {"settings-zh-0", "显示置顶按钮"},
        {"settings-en-1", "JPEG (High Quality, Recommended)"},
        {"light-12px", "Show the history with Ctrl+Shift+V"},
        {"window-paragraphs", "Press Super+Shift+V to open the history, type to search it,"},
        {"light-12px", "将所选条目粘贴到当前窗口"},
        {"dark-12px", "将所选条目粘贴到当前窗口"},
        {"real/desktop-1080-orders", "Open orders"},
    };
    for (const auto &c : cases)
        expectALineOfItsOwn(c.fixture, c.text);

    // zenity's light check list: a checked box on the selected row, filled with a tone of the
    // row's colour and framed by the row's dotted focus rectangle, its white tick read as "vv":
    // the row starts at its file's name. The digits of another row's date are no box.
    for (const char *row :
         {"~/Downloads/old/ 1.2 GB 2026-10-15", "notes (copy).txt 4 KB 2026-12-02"})
        expectOneLine("real/zenity-checklist-files", {0, 100, 542, 100}, row);
    // Its radio list: the chosen button on the selected row, a white dot on a ring of the row's
    // colour, was read as "@"; it lies in the column of the buttons of the rows around it.
    expectOneLine("real/zenity-radiolist-light", {0, 50, 522, 150},
                  "JSON (.json) 3.8 MB Everything, with times");

    // A text ending in a V in a field whose frame closes right after it: the V is no arrow.
    Fixture field = fixture(QStringLiteral("light-12px"));
    ASSERT_FALSE(field.image.isNull());
    const std::optional<QRect> shortcut = field.boxOf(u"Show the history with Ctrl+Shift+V");
    ASSERT_TRUE(shortcut.has_value());
    const QRect text = *shortcut;
    {
        QPainter painter(&field.image);
        painter.setPen(QColor(171, 171, 171));
        painter.drawRect(text.adjusted(-6, -5, 3, 5));
    }
    const QList<QRect> over = linesOver(TextLayout::of(InkImage::of(field.image)).lines(), text);
    ASSERT_EQ(over.size(), 1);
    EXPECT_LE(std::abs(over.constFirst().right() - text.right()), 3);
}

TEST(TextLayoutTest, SunkenCheckBoxesAndRadioButtonsOfFltkAreNoText)
{
    // fluid's settings: check boxes drawn sunken (dark above and on the left, light below and on
    // the right) a few pixels before their labels, read as "M", "WM" or "I": each label is a line
    // of its own, and so is the label of the group on their left ("Options:").
    for (const char *text : {"Options:", "Show Tooltips", "Open Previous File on Startup",
                             "Remember Window Positions", "Show Comments in Browser"})
        expectALineOfItsOwn("real/fltk-fluid-settings", text);
    // dillo's order form: the same boxes on a white page, empty ones read as "门" and a ticked
    // one joined to the label on its left; round buttons shaded alike before each choice, at a
    // row's start (read as an O) and between the choices of one row (read as "心", "后").
    // Labels starting with an O, a V and a 1 keep them.
    for (const char *text : {"Extras", "Oat milk icing", "Candles (12)", "Vegan chocolate buttons",
                             "1 sparkler", "Vanilla", "Orange and almond", "Lemon drizzle"})
        expectALineOfItsOwn("real/fltk-dillo-choices", text);
    expectOneLine("real/fltk-dillo-choices", {80, 135, 300, 30}, "Small Medium X-large", 0.98);
}

TEST(TextLayoutTest, SpinBoxArrowsAndTheBevelsAroundThemAreNoText)
{
    // Spin boxes: FeatherPad's value cut off by its scrolled view, its down arrow cut flat (read
    // as "«"); fluid's spinner, each arrow in a button whose bevel's dark corner (an "L" turned
    // round) read as "—" and "-|" beside the value and below it; a Tk spin box's value before
    // its tiny arrows, taken for a picture before text. Each value's line ends at its last
    // letter; a ">" that is text stays.
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
    } values[] = {
        {"real/qt-featherpad-text-prefs", {0, 0, 443, 556}, "255"},
        {"real/qt-featherpad-text-prefs", {0, 0, 443, 556}, "2 MiB"},
        {"real/fltk-fluid-settings", {0, 180, 362, 60}, "5"},
        {"real/tk-order-form-alt", {0, 0, 369, 367}, "3"},
    };
    for (const auto &c : values) {
        SCOPED_TRACE(testing::Message() << c.fixture << ": " << c.text);
        const Fixture part = fixture(QString::fromLatin1(c.fixture)).cropped(c.part);
        ASSERT_FALSE(part.image.isNull());
        const std::optional<QRect> truth = part.boxOf(QString::fromUtf8(c.text));
        ASSERT_TRUE(truth.has_value());
        const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(part.image)).lines();
        const QList<QRect> over = linesOver(lines, *truth);
        ASSERT_EQ(over.size(), 1);
        EXPECT_LE(over.constFirst().right(), truth->right() + 3);
        // Nothing right of the value on its height is a line: the arrows and their buttons.
        for (const TextLayout::Line &line : lines) {
            EXPECT_FALSE(line.box.left() > truth->right() && sharedHeight(line.box, *truth) > 0)
                << line.box.x() << "," << line.box.y();
        }
    }
    expectOneLine("real/qt-featherpad-text-prefs", {0, 330, 443, 50},
                  "Never highlight syntax for files >");
}

TEST(FormControlsTest, SmallFilledTrianglesAreArrowsAndLettersAreNot)
{
    // Marks drawn as rows of ink (#), each with whether it is an arrow beside text 13 px high.
    const struct
    {
        std::vector<const char *> rows;
        bool arrow;
        bool cutFlat = false;
    } cases[] = {
        // A list's sort order, up and down; fluid's spinner's arrow, a pixel off its middle.
        {{"...#...", "..###..", ".#####.", "#######"}, true},
        {{"#######", ".#####.", "..###..", "...#..."}, true},
        {{"....#...", "...###..", "..####..", ".######.", "########"}, true},
        // A spin box's down arrow cut flat by a scrolled view's edge, taken as one only where
        // cut flat arrows may be (beside the other arrow of its pair).
        {{"######", "######", ".####.", "..##.."}, true, true},
        {{"######", "######", ".####.", "..##.."}, false},
        // A bold dash, a thick bar and a v are no arrows.
        {{"######", "######", "######"}, false},
        {{"######", "######", "######", ".####."}, false},
        {{"##...##", ".##.##.", "..###..", "...#..."}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows.front());
        const QRect box(0, 0, int(std::strlen(c.rows.front())), int(c.rows.size()));
        const auto inMark = [&c](int x, int y) { return c.rows[size_t(y)][x] == '#'; };
        EXPECT_EQ(FormControls::isSortArrow(box, inMark, 13, c.cutFlat), c.arrow);
    }
}

} // namespace
