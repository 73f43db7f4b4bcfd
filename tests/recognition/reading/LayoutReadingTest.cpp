#include "recognition/HelperTextRecognizerTest.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <initializer_list>

using namespace std::chrono_literals;

// Text read in the lines the layout finds: columns, windows, boxes, selected rows, form controls.
namespace {

TEST_F(HelperTextRecognizerTest, ReadsEnglishAndChineseLinesWithTheirBoxes)
{
    const QImage image(twoLinesImage);
    ASSERT_FALSE(image.isNull());
    const auto result = recognize(image);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, TextRecognizer::Outcome::Recognized) << result->error.toStdString();
    ASSERT_EQ(result->text.lines.size(), 2) << result->text.transcript().toStdString();
    EXPECT_EQ(result->text.transcript(), QStringLiteral("Clipboard history\n剪贴板历史"));

    // The image draws the English line with its baseline at y 56 and the Chinese one at y 118,
    // both from x 24.
    const RecognizedLine &english = result->text.lines[0];
    ASSERT_EQ(english.words.size(), 2);
    EXPECT_EQ(english.words[0].text, QStringLiteral("Clipboard"));
    EXPECT_TRUE(QRect(15, 15, 200, 55).contains(english.words[0].box));
    EXPECT_LT(english.words[0].box.right(), english.words[1].box.left());
    EXPECT_EQ(english.words[1].symbols.size(), 7);

    const RecognizedLine &chinese = result->text.lines[1];
    EXPECT_TRUE(QRect(15, 70, 250, 75).contains(chinese.box))
        << chinese.box.x() << "," << chinese.box.y() << " " << chinese.box.width() << "x"
        << chinese.box.height();
    EXPECT_GT(chinese.box.top(), english.box.bottom());

    // The same lines in white on a transparent background.
    QImage white = image.convertToFormat(QImage::Format_ARGB32);
    white.invertPixels(QImage::InvertRgb);
    const auto light = recognize(white);
    ASSERT_TRUE(light.has_value());
    EXPECT_EQ(light->text.transcript(), QStringLiteral("Clipboard history\n剪贴板历史"));
}

TEST_F(HelperTextRecognizerTest, ReadsSmallTextInTwoColumnsAsSeparateLines)
{
    // The top of the settings screenshot: 12 px English on the left, Chinese on the right, rows
    // aligned, a gutter of three em between them.
    const QImage screenshot = settingsScreenshot().copy(0, 0, 900, 200);
    const auto result = recognize(screenshot);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, TextRecognizer::Outcome::Recognized);
    const QString transcript = result->text.transcript();
    for (const char *expected : {"Launch Larkspool at login", "Show the history with Ctrl+Shift+V",
                                 "Keep up to 500 entries", "检查更新"}) {
        EXPECT_TRUE(result->text.transcript().contains(QString::fromUtf8(expected)))
            << expected << " in\n"
            << transcript.toStdString();
    }
    // Rows read left to right, every line in one column, boxes in the screenshot's pixels.
    const int gutter = 320;
    for (const RecognizedLine &line : result->text.lines) {
        EXPECT_TRUE(line.box.right() < gutter || line.box.left() > gutter)
            << line.text.toStdString();
        EXPECT_TRUE(QRect(0, 0, 900, 200).contains(line.box)) << line.text.toStdString();
        EXPECT_LT(line.box.height(), 24) << line.text.toStdString();
    }
    const qsizetype launch = transcript.indexOf(QStringLiteral("Launch"));
    EXPECT_LT(transcript.indexOf(QStringLiteral("General")), launch);
    EXPECT_LT(transcript.indexOf(QStringLiteral("检查更新")), launch);
}

TEST_F(HelperTextRecognizerTest, TheLinesOfEachWindowComeOutTogether)
{
    // Two windows of one colour side by side on a dark desktop, their lines on the same heights;
    // in the left one the second line is a selected row, which stays in its window's text.
    const QColor window(239, 239, 239);
    const QColor selected(48, 140, 198);
    const QImage onWindow = drawnText(Qt::black, window);
    const QImage onSelected = drawnText(Qt::white, selected);
    const QRect english(0, 0, 520, 70);
    const QRect chinese(0, 70, 520, 80);
    QImage desktop(1200, 280, QImage::Format_RGB32);
    desktop.fill(QColor(31, 35, 43));
    {
        QPainter painter(&desktop);
        painter.fillRect(QRect(20, 20, 560, 240), window);
        painter.fillRect(QRect(620, 20, 560, 240), window);
        painter.fillRect(QRect(20, 110, 560, 80), selected);
        painter.drawImage(QPoint(40, 30), onWindow.copy(english));
        painter.drawImage(QPoint(40, 110), onSelected.copy(chinese));
        painter.drawImage(QPoint(640, 30), onWindow.copy(chinese));
        painter.drawImage(QPoint(640, 110), onWindow.copy(english));
    }
    const auto result = recognize(desktop);
    ASSERT_TRUE(result.has_value());
    const QList<RecognizedLine> &lines = result->text.lines;
    ASSERT_EQ(lines.size(), 4) << result->text.transcript().toStdString();
    EXPECT_EQ(result->text.transcript().toStdString(),
              "Clipboard history\n剪贴板历史\n剪贴板历史\nClipboard history");
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].box.left() > 600, i >= 2) << lines[i].text.toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsTheNarrowLettersOfBoldText)
{
    // A dialog's bold question on a desktop: the stems of its l and i are solid bars, as high as
    // a letter, yet no terminal's cursor.
    const QImage desktop = fixture(QStringLiteral("desktop-pattern")).image;
    ASSERT_FALSE(desktop.isNull());
    const auto result = recognize(desktop);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->text.transcript().split(u'\n').contains(
        QStringLiteral("Delete the 3 selected entries?")))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsALargeBoldHeadingWhole)
{
    // Headings of large bold letters on a browser's page: their thick strokes are no backgrounds
    // (剪, 板 and 史 at 52 px; the R at twice the scale), nor is the l's stem a cursor's block.
    // At twice the scale, 44 to 64 px: strokes closing in small counters (册, 题), boxed in by
    // their own frame (目, 图) or narrow (the 占 of 贴) are no backgrounds either, and the top
    // of 常, a box of ink around a strip of page, is no highlight behind selected text.
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
    } headings[] = {
        {"real/browser-zh", {0, 60, 400, 90}, "剪贴板历史"},
        {"real/desktop-4k", {1700, 230, 520, 70}, "Release notes"},
        {"bold-chinese-headings-2x.png", {0, 5, 800, 90}, "Larkspool 2.4 用户手册"},
        {"bold-chinese-headings-2x.png", {0, 200, 400, 70}, "常见问题"},
        {"bold-chinese-headings-2x.png", {0, 545, 560, 95}, "剪贴板历史与标签"},
        {"bold-chinese-headings-2x.png", {0, 660, 420, 95}, "题目 : 图像识别"},
    };
    for (const auto &heading : headings) {
        SCOPED_TRACE(heading.text);
        const QString name = QString::fromLatin1(heading.fixture);
        const QImage page = name.endsWith(u".png")
            ? QImage(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/") + name)
            : fixture(name).image;
        const QImage part = page.copy(heading.part);
        ASSERT_FALSE(part.isNull());
        const auto result = recognize(part);
        ASSERT_TRUE(result.has_value());
        // One line, its characters all read; a colon read in its full width (题目：) as well.
        const auto comparable = [](const QString &text) {
            return text.normalized(QString::NormalizationForm_KC).remove(u' ');
        };
        EXPECT_EQ(comparable(result->text.transcript()),
                  comparable(QString::fromUtf8(heading.text)))
            << result->text.transcript().toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsPaleSmallPrintWhileGreyedButtonsStayNoText)
{
    // Footers of browsers' pages in #bbb and #ccc at 11 and 12 px, English in DejaVu Serif and
    // Sans and Chinese: read whole, and so is a tip in #aab2bb on a light blue band (#e6ecf2)
    // across a white page (joined to the page's background, the band left it of two colours, no
    // plain page, and the tip's letters lost strokes). The browser's greyed back and forward
    // buttons (pale arrows with two pale rings each) and its reload button stay no text.
    const struct
    {
        const char *fixture;
        QRect part;
        QStringList lines;
    } cases[] = {
        {"real/browser-downloads-zh",
         {0, 355, 520, 50},
         {QStringLiteral("Copyright 2026 The Larkspool developers. Privacy Terms"),
          QStringLiteral("本页面最后由发布小组更新")}},
        {"real/browser-keys-zh",
         {0, 440, 450, 60},
         {QStringLiteral("Larkspool 2.4 帮助中心 Privacy")}},
        {"real/browser-pinned-zh", {0, 22, 135, 40}, {}},
        // A settings window's greyed buttons that scroll its tabs: each frame beside the arrow
        // of the other, a run of four faint marks of two heights.
        {"settings-zh-0", {2, 20, 70, 40}, {}},
        {"real/browser-paused-zh",
         {0, 280, 520, 32},
         {QStringLiteral("Tip: pinned entries are kept after a restart")}},
        // Text of low contrast: #bbb on a #e4e4e4 band (hardly a mark of it stands out as far as
        // a pale letter's partner must), and a hint at 14 px and a footer at 12 px in #ccc on
        // white, thin strokes of their characters fainter still.
        {"real/browser-paused-zh",
         {0, 365, 520, 32},
         {QStringLiteral("Read-only: synced from work laptop")}},
        {"real/browser-pinned-zh", {0, 255, 300, 32}, {QStringLiteral("在搜索框中输入关键词")}},
        {"real/browser-pinned-zh",
         {0, 400, 300, 28},
         {QStringLiteral("本文档适用于 Larkspool 2.4 及更高版本")}},
        // A pale comma hanging below the foot of the letter before it, in #d0d0d0 at 11 px.
        {"real/browser-footers-zh",
         {0, 241, 260, 22},
         {QStringLiteral("see also: search, tags, pins")}},
        // A date in #bdbdbd on a #e4e4e4 band at 11 px: its wide digits, each with only its two
        // neighbours near enough, made no run of faint marks and were left out ("Dec 2 26").
        {"real/browser-device-zh",
         {0, 494, 520, 28},
         {QStringLiteral("Last sync: 16 Dec 2026, 07:45")}},
        // Chinese of 12 to 14 px, #bbb on #ddd to #c0c0c0 on #e6e6e6: a horizontal stroke drawn
        // across two rows, its lighter row taken into the band, had its darker row measured
        // against that row and left out (同步已在此设备上关闭 lost, 固定的条目 read 国定的条局).
        {"real/browser-device-zh", {0, 138, 520, 22}, {QStringLiteral("同步已在此设备上关闭")}},
        {"real/browser-device-zh", {0, 242, 520, 28}, {QStringLiteral("固定的条目无法删除")}},
        {"real/browser-device-zh",
         {0, 352, 520, 26},
         {QStringLiteral("历史记录已满，请清理旧条目")}},
        // The dot of an i in #bbb on #ddd and in #c0c0c0 on #e6e6e6, as faint as its stem: left
        // out, the i read as a 1 ("Sync 1s turned off").
        {"real/browser-device-zh",
         {0, 110, 520, 24},
         {QStringLiteral("Sync is turned off for this device")}},
        {"real/browser-device-zh",
         {0, 325, 520, 27},
         {QStringLiteral("History is full: 500 of 500 entries")}},
        // A line of low contrast, #b0b0b0 on a #e0e0e0 band at 12 px: its ink whole, each mark
        // at full black and its smoothed edges white, its strokes came out thinner and harder
        // than those of the same text in black, and the engine read nothing.
        {"real/browser-paused-zh", {0, 455, 520, 26}, {QStringLiteral("剪贴板历史已暂停")}},
        // A greyed icon, a #c8c8c8 square of 10 px before a pale line, is no letter of it (read
        // 图 or WE).
        {"real/browser-paused-zh", {0, 252, 520, 24}, {QStringLiteral("此功能在当前版本中不可用")}},
        {"real/browser-paused-zh",
         {0, 427, 520, 22},
         {QStringLiteral("No entries match the filter")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QImage image = fixture(QString::fromLatin1(c.fixture)).image;
        ASSERT_FALSE(image.isNull());
        const auto result = recognize(image.copy(c.part));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->text.transcript().toStdString(), c.lines.join(u'\n').toStdString());
    }
    // A browser's page in WenQuanYi Micro Hei at 10 and 11 px, #999 to #ccc: the comma and the
    // full stop of the pale lines stand out from the pale fringes of the digits and letters
    // beside them by less than from the page. Lost, they left gaps wide enough to part each line
    // in two columns.
    const QImage footer(
        QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/pale-wenquanyi-footer.png"));
    ASSERT_FALSE(footer.isNull());
    const auto result = recognize(footer);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(
        result->text.transcript().toStdString(),
        "Copyright 2026 Larkspool project. All rights reserved.\n版权所有 2026 Larkspool 项目\n"
        "Last updated 9 November 2026, 17:05");
    // A footer at 11 px in #d8d8d8 on white: in "age was gen" no letter is tall enough to reach
    // past the one beside it, so none has three faint marks beside it; the run of them is text
    // all the same.
    const QImage shortLetters(
        QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/pale-short-letters.png"));
    ASSERT_FALSE(shortLetters.isNull());
    const auto shortResult = recognize(shortLetters);
    ASSERT_TRUE(shortResult.has_value());
    EXPECT_EQ(shortResult->text.transcript().toStdString(),
              "This page was generated automatically");
}

TEST_F(HelperTextRecognizerTest, ReadsTheDotsOfItsIsOverALineWithoutTallLetters)
{
    // A browser's page at twice the scale: words in monospace on grey and in the page's font,
    // none of their letters taller than an x, so the dots of their i's lie above the line, apart
    // from it. Without them --version read --Version, and ascii nothing.
    const QImage words(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/dotted-words-2x.png"));
    ASSERT_FALSE(words.isNull());
    const auto result = recognize(words);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text.transcript(),
              QStringLiteral("--version\nrunning\nascii\n--version\nrunning\nascii"));
}

TEST_F(HelperTextRecognizerTest, ReadsWordsInBoxesOfTheirOwnWithTheirSentence)
{
    // NetSurf at twice the scale: a command set in code on a grey box, key caps and tags on
    // backgrounds of their own within their lines. Each box was a line of its own, after its
    // sentence's other words. At 1x the tags, too small to be backgrounds of their own, were
    // parted where the page's white between two of them looked like a line between two tabs.
    const PageLines pages[] = {
        {"browser-inline-boxes-2x.png",
         {"运行 larkspool --clear 清除历史。",
          "The file ~/.config/larkspool.conf holds your settings.", "按 Esc 关闭，按 Enter 粘贴。",
          "Tags: work links todo"}},
        {"browser-inline-boxes.png",
         {"Run larkspool --version to see the version.", "Tags: work links todo"}},
    };
    for (const auto &page : pages)
        expectLinesOf(page.file, page.lines);
}

TEST_F(HelperTextRecognizerTest, ABoldChineseCharacterIsNoRadioButton)
{
    // NetSurf's 18 px bold heading 命令行 over 13 px text: its first character, one mark of
    // about square bounds clearly taller than the text's letters, with strokes through the
    // middle of each side and none in its corners, was taken for a chosen radio button, the
    // blended edges between its strokes for the button's fill, and left out.
    const QImage page(
        QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/bold-chinese-heading-over-code.png"));
    ASSERT_FALSE(page.isNull());
    const auto result = recognize(page);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text.transcript().split(u'\n').value(0), QStringLiteral("命令行"))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsAWindowsTitleAloneBesideItsIconAndButtons)
{
    // The title bars of NetSurf and Mousepad under openbox: white letters with a dark shadow on a
    // blue gradient, an icon before them (a ball with a dark outline) and buttons after them,
    // which were read as Q and as mE]; the slash and t of /tmp, bold and touching at 9 px, were
    // read as /[t; the engine found no line in xterm's short title in small bold letters (man
    // ls), and FeatherPad's icon, read as one line, came out as an a.
    const struct
    {
        const char *fixture;
        int width;
        const char *end;
    } cases[] = {
        {"real/browser-small", 902, "Sync status - NetSurf"},
        {"real/editor-python", 722, "/tmp/larkspool-capture/pages/rgb.py - Mousepad"},
        {"real/manpage-ls-nimbus", 726, "man ls"},
        {"real/qt-featherpad-prefs", 443, "Preferences"},
    };
    for (const auto &c : cases) {
        const QImage bar = fixture(QString::fromLatin1(c.fixture)).image.copy(0, 0, c.width, 22);
        ASSERT_FALSE(bar.isNull());
        const auto result = recognize(bar);
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->text.lines.size(), 1) << result->text.transcript().toStdString();
        EXPECT_TRUE(result->text.transcript().endsWith(QString::fromUtf8(c.end)))
            << result->text.transcript().toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsASelectedRowInsideItsDottedFocusRectangle)
{
    // A list in Adwaita's dark theme: the row chosen with the keyboard is selected and framed by
    // a dotted focus rectangle, which hid its end.
    const QImage list
        = fixture(QStringLiteral("real/zenity-list-dark")).image.copy(0, 55, 462, 150);
    ASSERT_FALSE(list.isNull());
    const auto result = recognize(list);
    ASSERT_TRUE(result.has_value());
    const QStringList lines = result->text.transcript().split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Downloads ~/Downloads 1093")))
        << lines.join(u'\n').toStdString();
}

TEST_F(HelperTextRecognizerTest, ACellsFirstCharacterIsNoIconOrArrow)
{
    // Rows of lists whose cells start after wide gaps: an owner's name, its capital black and
    // taller than the dark grey small letters after it and a little apart from them; an address,
    // its 1 (flag, stem, no foot) as solid as an arrow and as far from the 9 after it.
    const struct
    {
        const char *fixture;
        QRect row;
        const char *line;
    } cases[] = {
        {"real/zenity-list-tickets", {0, 80, 562, 30}, "4102 Tray icon blurry at 2x Mira Mon 14"},
        {"real/zenity-list-servers", {0, 109, 562, 24}, "2 build-02.lan\n192.168.4.12 88% 09:41"},
    };
    for (const auto &c : cases) {
        const QImage row = fixture(QString::fromLatin1(c.fixture)).image.copy(c.row);
        ASSERT_FALSE(row.isNull());
        const auto result = recognize(row);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->text.transcript(), QString::fromUtf8(c.line));
    }
}

TEST_F(HelperTextRecognizerTest, WhiteLettersOnACrimsonBarKeepTheirDescendersAndTops)
{
    // White letters on a crimson bar hardly taller than them, the window's or page's white
    // around it: Mousepad's warning to root, whose descenders reach a row above the white below
    // (they were taken for the bar's edge: Warnina: vou are usinq), and a browser's warning,
    // whose tops touch the white above (they were grown into it, or taken for the bar's edge:
    // vvarning ... Dul | IC). On a desktop, Mousepad's bar starts right under the page's white:
    // the stem of harm's h touches it, and beside its arch the bar between them is narrower than
    // at its top (only the top was ink: ^arm).
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
    } cases[] = {
        {"real/editor-python", QRect(0, 44, 722, 26),
         "Warning: you are using the root account. You may harm your system."},
        {"real/browser-small", QRect(0, 64, 902, 36),
         "Warning: you are using a preview build, copying is paused."},
        {"real/desktop-1080-forms", QRect(990, 98, 680, 28),
         "Warning: you are using the root account. You may harm your system."},
    };
    for (const auto &c : cases) {
        const QImage bar = fixture(QString::fromLatin1(c.fixture)).image.copy(c.part);
        ASSERT_FALSE(bar.isNull());
        const auto result = recognize(bar);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->text.transcript(), QString::fromLatin1(c.text)) << c.fixture;
    }
}

TEST_F(HelperTextRecognizerTest, ACheckListsBoxesAndARadioListsButtonsAreNoText)
{
    // zenity's Chinese check list: an unchecked box, a square with rounded corners framed in
    // pale grey on the list's white, was read as 口 or 加 before its row. Its radio list: a
    // button not chosen, a ring in pale grey clearly taller than the letters, was read as ©, O
    // or @ (the row's words are compared without their spaces).
    const struct
    {
        const char *fixture;
        std::vector<const char *> rows;
    } lists[] = {
        {"real/zenity-checklist-zh",
         {"文档工作文件和报告", "图片手机上传的照片", "音乐播放列表和专辑"}},
        {"real/zenity-radiolist-light",
         {"Plaintext(.txt)1.2MBTextentriesonly", "Archive(.zip)41MBPicturesincluded"}},
    };
    for (const auto &list : lists) {
        const QImage image = fixture(QString::fromLatin1(list.fixture)).image;
        ASSERT_FALSE(image.isNull());
        const auto result = recognize(image);
        ASSERT_TRUE(result.has_value());
        QStringList lines = result->text.transcript().split(u'\n');
        for (QString &line : lines)
            line.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char *row : list.rows)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(row))) << row << " in\n"
                                                                << lines.join(u'\n').toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, KeepsThePaleUprightStrokesOfAThinTerminalFont)
{
    // man's pages in xterm in Nimbus Mono and FreeMono, whose upright strokes are smoothed over
    // two pale columns too faint to be marks: an L without its stem read as a rule (LS as 2S), a
    // U as a J, a W as a w, an f as nothing.
    const struct
    {
        const char *fixture;
        std::vector<const char *> lines;
    } pages[] = {
        {"real/manpage-ls-nimbus",
         {"List information about the FILEs (the current directory by default).",
          "Manual page ls(1) line 1 (press h for help or q to quit)"}},
        {"real/manpage-sort-freemono",
         {"Write sorted concatenation of all FILE(s) to standard output.",
          "fold lower case to upper case characters"}},
    };
    for (const auto &c : pages)
        expectLinesOfFixture(c.fixture, c.lines);
}

} // namespace
