#include "recognition/layout/LayoutExpectations.h"

#include <QPainter>

#include <algorithm>
#include <gtest/gtest.h>

// Icons, bullets, cursors and bars leading or ending a row are no letters.
namespace {

TEST(TextLayoutTest, ALinkStaysInItsSentenceWhileABulletAndARingIconAreNoLetters)
{
    // A sentence with two links in another colour, and a list's items after their bullets.
    const QRect page(0, 140, 500, 340);
    for (const char *text :
         {"See also: Accessibility on board, and the keyboard guide.",
          "Images keep their text for search.", "The history window opens twice as fast."})
        expectOneLine("real/browser-en", page, text);
    // The browser's address after the information sign, a ring around an i; in a dark theme the
    // sign follows the tool bar's buttons on the row, a line of their own, and is still none of
    // the address.
    expectOneLine("real/browser-en", {0, 0, 962, 80},
                  "file:///tmp/larkspool-capture/pages/release-notes.html");
    expectOneLine("real/desktop-1080-dark-toolbars", {0, 0, 960, 130},
                  "file:///tmp/larkspool-capture/pages/shortcuts.html");
    // A character leading a row is no icon, though round and holding strokes of its own.
    expectALineOfItsOwn("light-12px", "忽略来自密码管理器的复制");
}

TEST(TextLayoutTest, AGreyedSquareIconBeforeALineIsNoLetterOfIt)
{
    // Pale status lines in English and Chinese, each after a greyed icon, a solid square as tall
    // as their letters (read as 图 or WE), which the truth's boxes, found from the ink, start at.
    const Fixture page = fixture(QStringLiteral("real/browser-paused-zh"));
    ASSERT_FALSE(page.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(page.image)).lines();
    for (const char *text : {"此功能在当前版本中不可用", "No entries match the filter"}) {
        SCOPED_TRACE(text);
        const std::optional<QRect> truth = page.boxOf(QString::fromUtf8(text));
        ASSERT_TRUE(truth.has_value());
        const QList<QRect> over = linesOver(lines, *truth);
        ASSERT_EQ(over.size(), 1);
        EXPECT_GE(over.constFirst().left(), truth->left() + 12);
        EXPECT_LE(std::abs(over.constFirst().right() - truth->right()), 3);
    }
}

TEST(TextLayoutTest, ADialogsIconIsNoLetterOfTheTextBesideIt)
{
    // Dark dialogs, their icon (a diamond around a question mark) three times as tall as their
    // text, on a desktop of a page and of dialogs cascaded.
    expectOneLine("real/desktop-1080-max", {600, 270, 500, 160},
                  "You are about to close 14 tabs. Close them all?");
    expectOneLine("real/desktop-1080-cascade", {440, 110, 380, 80},
                  "Entries older than 90 days take 412 MB. Remov");
}

TEST(TextLayoutTest, AWindowsIconAtTheEdgeOfItsTitleBarIsNoLine)
{
    // The title bars of zenity's question dialogs under openbox, inactive, on desktops: a small
    // blue diamond holding a question mark at the bar's left edge (read as 令), far from the grey
    // title in the bar's middle.
    const struct
    {
        const char *fixture;
        QRect bar;
        const char *title;
        QRect icon;
    } bars[] = {
        {"real/desktop-1080-forms", {981, 519, 270, 20}, "File already exists", {986, 524, 12, 12}},
        {"real/desktop-1080-cascade",
         {441, 97, 380, 18},
         "Remove old entries?",
         {446, 100, 12, 12}},
    };
    for (const auto &c : bars) {
        expectOneLine(c.fixture, c.bar, c.title);
        const QImage bar = fixture(QString::fromLatin1(c.fixture)).image.copy(c.bar);
        ASSERT_FALSE(bar.isNull());
        const QRect icon = c.icon.translated(-c.bar.topLeft());
        const TextLayout layout = TextLayout::of(InkImage::of(bar));
        for (const TextLayout::Line &line : layout.lines())
            EXPECT_FALSE(line.box.intersects(icon)) << c.fixture << " " << line.box.left();
    }
}

TEST(TextLayoutTest, ATextCursorOrABlocksBarIsNoLetterWhileATerminalsBarIs)
{
    // A text cursor after a field's text and at the start of an editor's line (a solid bar a
    // pixel wide, as tall as the line with its spacing); a page's bar, three pixels wide and
    // coloured, beside a line of code (read as an l); gcc's bars before its carets, as tall as a
    // character, at the middle of their cells.
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
        int left;
        int right;
    } cases[] = {
        {"real/zenity-form", {0, 22, 522, 200}, "Analytical Engines Ltd", 132, 275},
        {"real/editor-python",
         {0, 60, 722, 60},
         "\"\"\"Colour helpers for the preview panel.\"\"\"",
         5,
         389},
        {"real/browser-troubleshoot-zh", {0, 300, 400, 80}, "larkspool --reset-hotkeys", 21, 181},
        {"real/terminal-dark", {0, 225, 740, 140}, "|                ^", 53, 193},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<LineOverTruth> found
            = theLineOver(c.fixture, c.part, QString::fromUtf8(c.text));
        ASSERT_TRUE(found.has_value());
        EXPECT_NEAR(found->line.left() + c.part.left(), c.left, 1);
        EXPECT_NEAR(found->line.right() + c.part.left(), c.right, 1);
    }
}

TEST(TextLayoutTest, TheBarOnTheLeftOfATintedTipBoxIsNoPartOfItsLine)
{
    // Tip boxes of a browser's page in Noto Sans CJK at 18 px: a 4 px bar, blue or amber, on the
    // left of a tinted box, as tall as the box, beside a line of Chinese or English (led by an
    // icon, or by a glyph the font lacks drawn as a box). The bar borders the page's white on
    // one side and the box's tint on the other, so its ink is a little stronger on one side.
    // Taken into the line, it makes a line of twice the text's height that reads as nothing.
    const QImage image(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/tinted-tip-boxes.png"));
    ASSERT_FALSE(image.isNull());
    constexpr int barRight = 10;
    int textLines = 0;
    const TextLayout layout = TextLayout::of(InkImage::of(image));
    for (const TextLayout::Line &line : layout.lines()) {
        SCOPED_TRACE(testing::Message() << line.box.x() << "," << line.box.y() << " "
                                        << line.box.width() << "x" << line.box.height());
        EXPECT_FALSE(line.box.left() <= barRight && line.box.width() > 4 * barRight);
        textLines += line.box.left() > barRight + 4 ? 1 : 0;
    }
    EXPECT_EQ(textLines, 5);
}

TEST(TextLayoutTest, AFramedIconBeforeATreesNodeAndAColouredIconAloneAreNoLetters)
{
    // fluid's tree of widgets: before each node's type a small icon framed in grey around a
    // black picture (a tick, a return arrow), a few pixels from the word (read as "区", "-到").
    // The tree's root: a ring filled in its own green after the branch's arrow (read as "O");
    // dillo's "Order", its O a ring too, of the page's colour within, keeps it.
    for (const char *text :
         {"Check_Button border_check", "Return_Button print_button", "make_window()"})
        expectALineOfItsOwn("real/fltk-fluid", text);
    expectALineOfItsOwn("real/fltk-dillo-choices", "Order a birthday cake");
    // dillo: the red cross of the button that clears the address, alone between the File menu
    // and the address (read as "党").
    expectALineOfItsOwn("real/fltk-dillo-choices", "File");
}

TEST(TextLayoutTest, ATabsCloseCrossIsNoLetterOfItsName)
{
    // FeatherPad's tabs, each name followed by a close cross shaded in relief (read as "X"): the
    // bar is one line that ends at its last name, and no cross is a letter of it. The X starting
    // a line of the notes stays.
    const Fixture tabs = fixture(QStringLiteral("real/qt-featherpad-tabs"));
    ASSERT_FALSE(tabs.image.isNull());
    const TextLayout layout = TextLayout::of(InkImage::of(tabs.image));
    const QList<TextLayout::Line> &lines = layout.lines();
    const std::optional<QRect> row = tabs.boxOf(u"groceries.txt recipes.txt todo.txt notes.txt");
    ASSERT_TRUE(row.has_value());
    const auto bar = std::find_if(lines.begin(), lines.end(), [&row](const TextLayout::Line &line) {
        return line.box.intersects(*row);
    });
    ASSERT_NE(bar, lines.end());
    EXPECT_LE(std::abs(bar->box.right() - 397), 2);
    // Where each name but the last ends, before its cross.
    const QImage letters = layout.letters(bar - lines.begin(), bar->box);
    for (const int end : {87, 199, 295}) {
        SCOPED_TRACE(end);
        int ink = 0;
        for (int y = 0; y < letters.height(); ++y) {
            for (int x = end + 3 - bar->box.left(); x <= end + 25 - bar->box.left(); ++x)
                ink += qGray(letters.pixel(x, y)) < 128;
        }
        EXPECT_EQ(ink, 0);
    }
    const std::optional<QRect> xray = tabs.boxOf(u"X-ray results due Friday");
    ASSERT_TRUE(xray.has_value());
    QList<QRect> over = linesOver(lines, *xray);
    ASSERT_FALSE(over.isEmpty());
    EXPECT_LE(std::abs(std::min_element(
                           over.begin(), over.end(),
                           [](const QRect &a, const QRect &b) { return a.left() < b.left(); })
                           ->left()
                       - xray->left()),
              1);
}

TEST(TextLayoutTest, AStatusBarsReloadSignIsNoLetter)
{
    // FeatherPad's status bar ends in a button to count the words again: a ring with an
    // arrowhead drawn at its upper end, read as a "C" after "Words:". The row's line ends at the
    // colon; nothing of the sign is a line. On the side pane's window the bar's text is set on a
    // grid like a terminal's.
    const QRect sign(340, 441, 11, 11);
    for (const char *name : {"real/qt-featherpad-tabs", "real/qt-featherpad-sidepane"}) {
        SCOPED_TRACE(name);
        const Fixture window = fixture(QString::fromLatin1(name));
        ASSERT_FALSE(window.image.isNull());
        for (const TextLayout::Line &line : TextLayout::of(InkImage::of(window.image)).lines())
            EXPECT_FALSE(line.box.intersects(sign)) << line.box.x() << "," << line.box.y();
    }
}

} // namespace

TEST(TextLayoutTest, AnIconBeforeANameIsNoLetterOfIt)
{
    // File choosers: the places of a side bar after their icons (symbolic, in a lighter grey than
    // their black names, or pale blue on the selected place's blue), a list's files and folders
    // after theirs (pages in several tones, blue folders; Qt's grey pages and blue folders), a
    // path after its folder's icon, at 13 px in English and in Chinese and at 12 px in Qt; a
    // file manager's list in a dark theme, its icons wider than the names are high (where the
    // truth's boxes hold the icons, names starts where the names do). Each line over a name
    // starts at the name.
    const struct
    {
        const char *fixture;
        QRect part;
        int names = 0;
    } cases[] = {
        {"real/chooser-gtk-en", {0, 25, 150, 350}},
        {"real/chooser-gtk-zh", {0, 25, 150, 350}},
        {"real/chooser-gtk-zh", {155, 90, 605, 290}},
        {"real/chooser-gtk-en", {155, 90, 605, 72}},
        {"real/chooser-qt-en", {95, 30, 500, 215}},
        {"real/files-thunar-en-dark", {173, 145, 629, 230}, 28},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const Fixture part = fixture(QString::fromLatin1(c.fixture)).cropped(c.part);
        ASSERT_FALSE(part.image.isNull());
        ASSERT_GE(part.lines.size(), 3);
        const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(part.image)).lines();
        for (const auto &[truth, text] : part.lines) {
            const QList<QRect> over = linesOver(lines, truth);
            ASSERT_FALSE(over.isEmpty()) << text.toStdString();
            EXPECT_GE(over.constFirst().left(), std::max(truth.left(), c.names) - 3)
                << text.toStdString();
        }
    }
}

TEST(TextLayoutTest, AButtonsIconCloseBesideItsLabelIsNoLetterOfIt)
{
    // Dialog buttons with an icon a pixel or two before their label: Qt's folder in clear
    // colours before "Open" and a red cross before "Cancel", each line starting at its label. A
    // Chinese character touching the text cursor before it is of its line.
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
    } cases[] = {
        {"real/chooser-qt-en", {630, 395, 80, 55}, "Open"},
        {"real/chooser-qt-en", {630, 395, 80, 55}, "Cancel"},
        {"real/qt-pcmanfm-prefs", {120, 420, 501, 100}, "Cancel"},
        {"real/editor-featherpad-zh", {0, 60, 400, 120}, "家庭事务清单"},
        {"real/desktop-2x-zh", {990, 110, 300, 120}, "周末计划"},
    };
    for (const auto &c : cases)
        expectOneLine(c.fixture, c.part, c.text);
}

TEST(TextLayoutTest, ToolBarsOfIconsAndAPathBarsArrowsAreNoLines)
{
    // FeatherPad's tool bar under its menu: symbolic icons 18 px high, 15 px apart, in groups
    // parted by thin bars (read as 户户加 Il9ceccQSX>》0DNR); the GTK chooser's path bar between
    // its arrows, a solid triangle either side (read as 4 and d).
    const struct
    {
        const char *fixture;
        QRect bar;
    } cases[] = {
        {"real/editor-featherpad-zh", {0, 45, 400, 35}},
        {"real/chooser-gtk-en", {155, 28, 230, 30}},
        {"real/chooser-gtk-zh-small", {155, 28, 160, 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const Fixture window = fixture(QString::fromLatin1(c.fixture));
        ASSERT_FALSE(window.image.isNull());
        expectEachOverATruthLine(window, TextLayout::of(InkImage::of(window.image)).lines(), c.bar);
    }
}

TEST(TextLayoutTest, AFileManagersToolBarPathBarAndTreeSignsAreNoLetters)
{
    // Each line meeting a part of a file manager's window lies over a line of the truth, and the
    // line over the text starts where the text does (x):
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
        int x;
    } cases[] = {
        // Thunar's path bar: the arrows back, forward and up, the home button and the folder's
        // icon before the path (read as < AN © BB), the search button far after it (read as Q);
        // in a dark theme, and at twice the scale (an arrow up as wide as a character is high,
        // read as nO).
        {"real/files-thunar-en-dark",
         {0, 50, 802, 32},
         "/tmp/larkspool-capture/ada/Pictures/",
         184},
        {"real/files-thunar-zh-2x", {0, 90, 1402, 55}, "/tmp/larkspool-capture/ada/音乐/", 367},
        // Its side pane: a place's icon, taller than the name after it but not than the icons
        // of the list beside it (read as 合 ada, _] File System).
        {"real/files-thunar-en-dark", {0, 145, 170, 115}, "ada", 45},
        {"real/files-thunar-en-dark", {0, 145, 170, 115}, "File System", 45},
        // ROX-Filer's tool bar before its count of items, one of its icons drawn in pieces (a
        // sorting sign's letters and arrow).
        {"real/files-rox-en", {0, 25, 440, 30}, "8 items", 378},
        // PCManFM's tool bar before its path, parted by a thin bar, its icons smaller than the
        // Chinese characters of the window's text (read as | 已所).
        {"real/files-pcmanfm-zh-icons", {0, 55, 702, 28}, "/tmp/larkspool-capture/ada/文档", 232},
        // Its tree: a branch sign drawn as an outline before a folder's icon (read as 了和问).
        {"real/files-pcmanfm-zh-tree", {0, 118, 150, 200}, "ada", 39},
        {"real/files-pcmanfm-zh-tree", {0, 118, 150, 200}, "旅行", 71},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixture << ": " << c.text);
        const Fixture window = fixture(QString::fromLatin1(c.fixture));
        ASSERT_FALSE(window.image.isNull());
        const std::optional<QRect> truth = window.boxOf(QString::fromUtf8(c.text));
        ASSERT_TRUE(truth.has_value());
        const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(window.image)).lines();
        const QList<QRect> over = linesOver(lines, *truth);
        ASSERT_EQ(over.size(), 1);
        EXPECT_GE(over.constFirst().left(), c.x - 3);
        expectEachOverATruthLine(window, lines, c.part);
    }
}

TEST(TextLayoutTest, AnIconViewsFileIconsAreNoLines)
{
    // Icon views: files' and folders' icons three times as tall as the names under them and
    // more, apart from each other (a folder read as 了, a music file's notes as dd), at twice
    // the scale in Thunar and in PCManFM. Each line lies over a name, and each name has one.
    const struct
    {
        const char *fixture;
        QRect part;
    } cases[] = {
        {"real/files-thunar-zh-2x", {330, 230, 1070, 390}},
        {"real/files-pcmanfm-zh-icons", {170, 90, 280, 80}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const Fixture part = fixture(QString::fromLatin1(c.fixture)).cropped(c.part);
        ASSERT_FALSE(part.image.isNull());
        ASSERT_GE(part.lines.size(), 3);
        const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(part.image)).lines();
        expectEachOverATruthLine(part, lines);
        for (const auto &[truth, text] : part.lines)
            EXPECT_EQ(linesOver(lines, truth).size(), 1) << text.toStdString();
    }
}
