#include "recognition/layout/LayoutExpectations.h"

#include <QPainter>

#include <gtest/gtest.h>

// Where rows are cut into lines: columns, windows, a form's labels and values.
namespace {

TEST(TextLayoutTest, RowsStayWholeColumnsAndWindowsApart)
{
    // A terminal's listing and compiler output: every row one line, whatever its gaps.
    const Fixture terminal = fixture(QStringLiteral("terminal-build"));
    ASSERT_FALSE(terminal.image.isNull());
    const QList<TextLayout::Line> terminalLines
        = TextLayout::of(InkImage::of(terminal.image)).lines();
    int rows = 0;
    for (const auto &[box, text] : terminal.lines) {
        if (!text.startsWith(QLatin1String("-rw")) && !text.startsWith(QLatin1String("drwx"))
            && !text.contains(QLatin1String("return rows")))
            continue;
        ++rows;
        const QList<QRect> over = linesOver(terminalLines, box);
        ASSERT_EQ(over.size(), 1) << text.toStdString();
        EXPECT_GE(over.constFirst().width() + 4, box.width()) << text.toStdString();
    }
    EXPECT_EQ(rows, 6);

    // Two columns of a settings window: no line crosses the gutter.
    const QImage settings = settingsScreenshot();
    ASSERT_FALSE(settings.isNull());
    const QList<TextLayout::Line> settingsLines = TextLayout::of(InkImage::of(settings)).lines();
    EXPECT_EQ(settingsLines.size(), 48);
    const int gutter = 350;
    for (const TextLayout::Line &line : settingsLines)
        EXPECT_TRUE(line.box.right() < gutter || line.box.left() > gutter)
            << line.box.left() << "-" << line.box.right() << " at " << line.box.top();

    // Two windows side by side on a dark desktop, the word "Clipboard" in each on one height:
    // two lines.
    QImage desktop(1100, 200, QImage::Format_RGB32);
    desktop.fill(QColor(31, 35, 43));
    {
        QPainter painter(&desktop);
        painter.fillRect(QRect(20, 20, 480, 160), QColor(239, 239, 239));
        painter.fillRect(QRect(510, 20, 570, 160), QColor(43, 45, 48));
        const QRect word(20, 15, 180, 55);
        painter.drawImage(QPoint(300, 60), drawnText(Qt::black, QColor(239, 239, 239)).copy(word));
        painter.drawImage(QPoint(520, 60),
                          drawnText(QColor(223, 225, 229), QColor(43, 45, 48)).copy(word));
    }
    const QList<TextLayout::Line> windows = TextLayout::of(InkImage::of(desktop)).lines();
    ASSERT_EQ(windows.size(), 2);
    for (const TextLayout::Line &line : windows)
        EXPECT_TRUE(line.box.right() < 500 || line.box.left() > 510) << line.box.left();

    // A page's bordered table beside a dark list of another window, two of their rows on one
    // height: the table's outer border is no line between cells of one row.
    for (const char *text : {"A-2291 Harbour Books 12 Tue 15 Dec", "Rapid Parcel 14:00 9.80",
                             "A-2302 Northwind Bikes 48 Wed 16 Dec", "Post Office 17:00 5.20"})
        expectOneLine("real/desktop-1080-orders", {20, 150, 1240, 195}, text, 0.85);
}

TEST(TextLayoutTest, AFormsLabelsAndValuesAreLinesOfTheirOwnWhileASentenceIsOne)
{
    // A form's values line up in a column a little further from their labels than the words of
    // a label are apart, or differ from them in colour (a version in grey, a link in blue beside
    // it), or lie far from their label in a field of nearly the window's colour, or close to it
    // in a white field sunk into a grey window by a lighter grey edge (Tk's), or in drop-downs
    // a shade lighter than the window, each framed apart, however the gaps of their values
    // line up as a table's columns would (Qt's); two buttons side by side, each in its frame, are
    // apart, a key's name in its box within a sentence is not; two tabs are
    // parted by their borders; the words of a sentence in a paragraph, of a heading and of the
    // paragraph below it, may line up by chance too; so may the dashes before the items of a
    // list in an editor's fixed-width face, which are no labels, and the words of its sentences,
    // a cell apart, as their other words are; so may the room Chinese colons hold after their
    // dots in notes whose lines start alike, and the words of two rows of a tree whose rows
    // around run on through that place.
    const struct
    {
        const char *fixture;
        const char *text;
    } cases[] = {
        {"settings-en-1", "Current Usage"},
        {"settings-en-1", "Regular History 0/1000 items"},
        {"settings-en-1", "Disk Usage"},
        {"settings-en-1", "0 bytes"},
        {"settings-zh-4", "版本 0.1.0"},
        {"settings-zh-4", "检查更新"},
        {"window-dark-ui", "File name"},
        {"window-dark-ui", "Quarterly report.pdf"},
        {"window-dark-ui", "Advanced"},
        {"window-dark-ui", "高级设置"},
        {"dark-11px", "Paste the selected entry into the active window"},
        {"dark-11px", "Pinned entries are never removed automatically."},
        {"real/browser-guide-zh", "Getting started"},
        {"real/browser-guide-zh", "先安装 Qt 6 和 Tesseract，然后在项目目录中运行："},
        {"real/desktop-1080-dark-toolbars", "- spare USB-C cables, at least three"},
        {"real/desktop-1080-dark-toolbars", "- the projector remote from room 2.14"},
        {"real/qt-featherpad-tabs", "Order 6 lemons and olive oil"},
        {"real/qt-featherpad-tabs", "X-ray results due Friday"},
        {"real/fltk-fluid", "Input name_input"},
        {"real/fltk-fluid", "Input copies_input"},
        {"real/editor-mousepad-zh", "第三周：逾期未还的书请尽快归还，滞留会影响借阅"},
        {"real/desktop-2x-zh", "下午：给自行车打气，打气筒在阳台"},
        {"real/qt-pcmanfm-prefs", "Size of big icons:"},
        {"real/qt-pcmanfm-prefs", "48 x 48"},
        {"real/qt-pcmanfm-prefs", "Size of thumbnails:"},
        {"real/qt-pcmanfm-prefs", "128 x 128"},
        {"real/browser-keys-zh", "按 Esc 键关闭窗口，条目不会丢失。"},
        {"real/tk-order-form", "Size:"},
        {"real/tk-order-form", "Medium"},
        {"real/tk-order-form", "Quantity:"},
        {"real/tk-order-form", "3"},
        {"real/tk-order-form", "Note:"},
        {"real/tk-order-form", "Leave at the back door"},
    };
    for (const auto &c : cases)
        expectALineOfItsOwn(c.fixture, c.text);
    // dillo's two buttons under a form, a few pixels apart (their truth's boxes hold their
    // frames' right edges).
    for (const char *button : {"Apply now", "Clear"})
        expectOneLine("real/fltk-dillo-form", {0, 320, 200, 60}, button, 0.85);
}

TEST(TextLayoutTest, AValueInAFieldOfItsOwnIsALineApartFromItsLabel)
{
    // Values close after their labels, each in a field holding it at its left with room after
    // it: a Tk spin box sunk into the window, FLTK's beside its arrow buttons, Qt's framed ones
    // (one cut off by the bottom of a scrolled view, two with a word between them and a check
    // box after them). A key's name in its box within a sentence stays of the sentence
    // (AFormsLabelsAndValuesAreLinesOfTheirOwnWhileASentenceIsOne).
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
        double share;
    } cases[] = {
        {"real/tk-order-form", {8, 158, 300, 50}, "Copies:", 0.9},
        {"real/tk-order-form", {8, 158, 300, 50}, "2", 0.9},
        {"real/fltk-fluid-settings", {0, 185, 362, 40}, "# Recent Files:", 0.9},
        // (The truths' boxes of the digit and the "x" are a little wider than their ink.)
        {"real/fltk-fluid-settings", {0, 185, 362, 40}, "5", 0.4},
        {"real/qt-featherpad-text-prefs", {0, 470, 443, 50}, "Background color value:", 0.9},
        {"real/qt-featherpad-text-prefs", {0, 470, 443, 50}, "255", 0.9},
        {"real/qt-pcmanfm-prefs", {0, 415, 621, 45}, "Minimum item margins in icon view:", 0.9},
        {"real/qt-pcmanfm-prefs", {0, 415, 621, 45}, "3 px", 0.9},
        {"real/qt-pcmanfm-prefs", {0, 415, 621, 45}, "x", 0.7},
    };
    for (const auto &c : cases)
        expectOneLine(c.fixture, c.part, c.text, c.share);
}

TEST(TextLayoutTest, AToolBarsGreyedLabelsStayOneLineWithTheOthers)
{
    // Dillo's tool bar under its icons: the labels of its disabled buttons (Back, Forw, Stop)
    // greyed among black ones, all far apart; it was cut into four lines wherever its words
    // turn from grey to black.
    expectOneLine("real/fltk-dillo-links", {0, 50, 782, 50},
                  "Back Forw Home Reload Save Stop Book Tools");
    // The grey dashes of a focus rectangle around a button's black label, then another button:
    // grey and black in turn too, but the dashes are no word.
    for (const char *text : {"取消", "确定"})
        expectALineOfItsOwn("real/zenity-form-zh-2x", text);
    // A menu bar's words, all black: the pale piece of a letter's smoothing at the end of a word
    // ("Search") is not the word's colour.
    expectOneLine("real/editor-featherpad-zh", {0, 20, 400, 30}, "File Edit Options Search Help");
}

TEST(TextLayoutTest, NamesUnderTheIconsOfAGridAreLinesOfTheirOwn)
{
    const struct
    {
        const char *fixture;
        const char *text;
    } cases[] = {
        // Names centred under icons on one pitch, set further apart than words.
        {"real/files-rox-en", "radio show.mp3"},
        {"real/files-rox-en", "tuning notes.txt"},
        {"real/files-thunar-zh-2x", "晨跑.mp3"},
        {"real/files-pcmanfm-zh-icons", "宽带合同.odt"},
        // Two names right of a selected one, set hardly wider apart than a space, under the
        // names of the grid's next row.
        {"real/files-pcmanfm-zh-icons", "电费账单.pdf"},
        {"real/files-pcmanfm-zh-icons", "家长会通知.txt"},
        // A menu bar's Chinese items, as wide as one another, under the window's title bar: one
        // line.
        {"real/files-pcmanfm-zh-icons", "文件(F) 编辑(E) 视图(V) 书签(B) 转到(G) 工具(L) 帮助(H)"},
    };
    for (const auto &c : cases)
        expectALineOfItsOwn(c.fixture, c.text);
}

} // namespace
