#include "recognition/HelperTextRecognizerTest.h"

#include <gtest/gtest.h>
#include <initializer_list>

using namespace std::chrono_literals;

// The marks of a line read checked: words in order, marks read twice or from nothing dropped,
// underscores, middle dots, slashes, a terminal's characters.
namespace {

TEST_F(HelperTextRecognizerTest, ReadsTheWordsOfALineLeftToRight)
{
    // Mousepad's Python code: the engine gives the words of a docstring's line right to left.
    const QImage code = fixture(QStringLiteral("real/editor-python")).image;
    ASSERT_FALSE(code.isNull());
    const auto result = recognize(code);
    ASSERT_TRUE(result.has_value());
    bool docstring = false;
    for (const RecognizedLine &line : result->text.lines) {
        SCOPED_TRACE(line.text.toStdString());
        for (qsizetype i = 1; i < line.words.size(); ++i)
            EXPECT_LT(line.words[i - 1].box.left(), line.words[i].box.left());
        const qsizetype name = line.text.indexOf(QStringLiteral("\"\"\"rgb_"));
        if (name >= 0 && line.text.contains(QStringLiteral("a, b, c"))) {
            docstring = true;
            EXPECT_LT(name, line.text.indexOf(QStringLiteral("a, b, c")));
        }
    }
    EXPECT_TRUE(docstring) << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, AQuoteReadOnTheEdgeOfACharacterIsDropped)
{
    // NetSurf's Chinese table: the engine reads the 1 of "1 KB" as ”1, the quote's box two pixels
    // wide on the 1's left edge.
    const QImage table = fixture(QStringLiteral("real/browser-zh")).image.copy(0, 255, 300, 110);
    ASSERT_FALSE(table.isNull());
    const auto result = recognize(table);
    ASSERT_TRUE(result.has_value());
    QStringList lines = result->text.transcript().split(u'\n');
    for (QString &line : lines)
        line.remove(u' ');
    EXPECT_TRUE(lines.contains(QStringLiteral("校验文件1KB12月13日")))
        << lines.join(u'\n').toStdString();
}

TEST_F(HelperTextRecognizerTest, AMarkReadWhereThePageHoldsNoInkIsDropped)
{
    // A selected row of a list of names and addresses in DejaVu Serif: the engine reads a quote
    // in the blank gap before the address.
    const QImage list
        = fixture(QStringLiteral("real/zenity-list-contacts")).image.copy(0, 22, 442, 250);
    ASSERT_FALSE(list.isNull());
    const auto result = recognize(list);
    ASSERT_TRUE(result.has_value());
    const QStringList lines = result->text.transcript().split(u'\n');
    const auto row = std::find_if(lines.begin(), lines.end(), [](const QString &line) {
        return line.startsWith(QLatin1String("Mei Tanaka"));
    });
    ASSERT_NE(row, lines.end()) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(row->startsWith(QLatin1String("Mei Tanaka mei"))) << row->toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsAnUnderscoreTheEngineTakesForASpaceButNoneUnderALink)
{
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
    } lines[] = {
        // A selected row of a list in DejaVu Serif.
        {"real/zenity-list-contacts", {0, 120, 442, 40}, "Mei Tanaka mei_tanaka@example.jp"},
        // A link on a page, underlined as low as an underscore lies.
        {"real/browser-sync-zh", {0, 610, 400, 45}, "Learn more about encryption"},
    };
    for (const auto &line : lines) {
        const auto result
            = recognize(fixture(QString::fromLatin1(line.fixture)).image.copy(line.part));
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->text.transcript().split(u'\n').contains(QString::fromUtf8(line.text)))
            << result->text.transcript().toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsTheUnderscoresOfALinkBelowItsUnderline)
{
    // An italic link of a list in dillo: each underscore lies a row of pixels below the link's
    // underline, between two letters; the first was read as a space.
    const auto result
        = recognize(fixture(QStringLiteral("real/fltk-dillo-links")).image.copy(0, 155, 400, 28));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->text.transcript().endsWith(
        QLatin1String("https://en.wikipedia.org/wiki/HSL_and_HSV")))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsMiddleDotsAndMarksReadTwiceOnce)
{
    // NetSurf's Chinese release notes, at 1x and at twice the scale: a footer's links parted by
    // middle dots, which the engine read as hyphens, angle brackets and semicolons, once as a
    // dot and a hyphen over the same ink; a Chinese comma after a Latin word, read both as the
    // word's comma and as a Chinese character (2.1 MB, ，); and the l of Ctrl read again as a
    // capital I (CtrlI+Alt+H).
    const PageLines pages[] = {
        {"browser-release-notes-zh.png",
         {"下载大小约 2.1 MB，校验文件见下方。", "Download mirrors: Berlin · Tokyo · Seattle",
          "Last updated 18 Nov 2026 · 3 files", "Terms · Privacy · Status · Help"}},
        {"browser-release-notes-zh-2x.png",
         {"按 Ctrl+Alt+H 打开历史窗口。", "Last updated 18 Nov 2026 · 3 files",
          "Terms · Privacy · Status · Help"}},
    };
    for (const auto &page : pages)
        expectLinesOf(page.file, page.lines);
}

TEST_F(HelperTextRecognizerTest, ReadsAddressesOfOneWordAndTheirKernedSlashes)
{
    // NetSurf's address bar: an address is one word to the engine, as unsure as its least sure
    // character, and one stray mark (probe/ read probej/) dropped the whole line; where the
    // slash is kerned close to the letters beside it (e/j, e/f), it was read as a semicolon.
    expectLinesOf(
        "browser-address-bars.png",
        {"file:///tmp/larkspool-probe/lily.html", "file:///tmp/larkspool-probe/holiday.html",
         "file:///tmp/larkspool-probe/jelly.html", "file:///tmp/larkspool-probe/full-list.html"});
}

TEST_F(HelperTextRecognizerTest, ReadsATerminalsLowercaseLQuotesAndUnderscoresAsTheyAre)
{
    // An xterm (12 px DejaVu Sans Mono, light on dark) showing a JSON file: its lowercase l
    // read as a capital, its underscores as spaces and its straight quotes as curly ones would
    // change what a user pastes.
    const QImage screenshot = fixture(QStringLiteral("terminal-data")).image;
    ASSERT_FALSE(screenshot.isNull());
    const auto result = recognize(screenshot);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, TextRecognizer::Outcome::Recognized);
    // Compared as users' paste targets read them: a full-width comma is a comma.
    const QStringList lines
        = result->text.transcript().normalized(QString::NormalizationForm_KC).split(u'\n');
    for (const char *expected :
         {"\"name\": \"larkspool\",", "\"limit\": 500,", "\"keep_days\": 30,",
          "\"pinned_first\": true", "\"hotkey\": \"Super+Shift+V\",",
          "\"languages\": [\"en\", \"zh-Hans\"]"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << " in\n"
                                                                 << lines.join(u'\n').toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsFullStopsCommasDashesAndParenthesesOfManPagesInBitmapFonts)
{
    // man's pages in xterm in X's bitmap fonts, where the engine takes a full stop for a comma
    // and a comma for a full stop: 6x13 (xterm's default font) draws a full stop as a small cross
    // reaching a pixel below the baseline, as low as its comma; 10x20's comma is a slanted dot,
    // read as a full stop or as both; Terminus's comma steps down to the left by a corner. In
    // 6x13's bold the two hyphens of an option join into one dash running on into its first
    // letter. Terminus's parentheses, thin bowed strokes no taller than its capitals, were read as
    // a t or an l before a letter and a C before a digit. 8x13's semicolon, its comma a slanted
    // dot, was read as a colon. A small comma of proportional text whose
    // faint tail falls straight down stays a comma. A browser's full stop on a desktop, whose box
    // the engine stretched over the r before it, is no comma for the r's arm.
    const struct
    {
        const char *fixture;
        std::initializer_list<const char *> lines;
    } cases[] = {
        {"real/manpage-grep-fixed",
         {"is used in a shell command.", "searches read standard input.", "related option instead.",
          "-P, --perl-regexp"}},
        {"real/manpage-find-10x20",
         {"rectory, the contents of that directory will be examined (though of course",
          "cessed. Specifically, there are a number of tests that compare files listed on the"}},
        {"real/manpage-chmod-terminus",
         {"mode bits of each given file according to mode, which can be either a symbolic",
          "ugo. Multiple symbolic modes can be given, separated by commas.",
          "be changed: the user who owns it (u), other users in the file's group (g), other",
          "CHMOD(1) User Commands CHMOD(1)"}},
        {"real/manpage-xargs-8x13",
         {"cuted in parallel too; see the -P option.",
          "behaviour is often problematic; filenames containing blanks and/or new-"}},
        {"real/browser-small",
         {"Syncing again in eight minutes, or as soon as you copy something.",
          "Images are kept for 30 days, text for a year, pinned entries forever."}},
        {"real/desktop-1080-tiles",
         {"Every 12 minutes from 06:10 to 20:40, then every half hour."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QImage page = fixture(QString::fromLatin1(c.fixture)).image;
        ASSERT_FALSE(page.isNull());
        const auto result = recognize(page);
        ASSERT_TRUE(result.has_value());
        const QStringList lines = result->text.transcript().split(u'\n');
        for (const char *expected : c.lines) {
            EXPECT_TRUE(lines.contains(QString::fromLatin1(expected)))
                << expected << " in\n"
                << lines.join(u'\n').toStdString();
        }
    }
}

TEST_F(HelperTextRecognizerTest, ReadsTheBoldWordsOfManPagesWhoseLettersRunTogether)
{
    // man's pages in xterm: 6x13's bold face draws every upright stroke two pixels wide and fills
    // the column its cells leave empty, so that the letters of a heading or an option run
    // together (SYNOPSIS was read as STHOPSIS); Terminus's bold face keeps its
    // letters apart, and reads as drawn.
    const PageLines cases[] = {
        {"manpage-bold-headings-6x13.png",
         {"SYNOPSIS", "grep searches for PATTERNS in each FILE. PATTERNS is one or more"}},
        {"manpage-bold-letters-apart-terminus.png",
         {"The letters rwxXst select file mode bits for the affected users: read (r), write",
          "(w), execute (or search for directories) (x), execute/search only if the file is"}},
    };
    for (const auto &c : cases)
        expectLinesOf(c.file, c.lines);
}

TEST_F(HelperTextRecognizerTest, ReadsATerminalsCharactersAsTheSameCharactersElsewhereOnItsGridAre)
{
    // man's page in xterm in FreeMono: the f of an underlined option was read as a Z and a pound
    // sign, though it is drawn as every f of the page is.
    const QImage page(
        QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/manpage-underlined-option-freemono.png"));
    ASSERT_FALSE(page.isNull());
    const auto result = recognize(page);
    ASSERT_TRUE(result.has_value());
    const QStringList lines = result->text.transcript().split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("sort [OPTION]... --files0-from=F")))
        << lines.join(u'\n').toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsATerminalsCellsTheEngineReadAstrayAsTheGridDrawsThem)
{
    // man's page in xterm in 8x13: the engine read a parenthesis and the letter after it as one
    // symbol over two cells and left the parenthesis out ("(default" read as "default"), and read
    // a closing parenthesis twice in its cell, as a ? and a ) ("backslash?)"). A journal in xterm
    // on a desktop: the engine read "upgrade..." right with the e's box half over the d and the
    // first dot's over the e, which is no second e ("upgradee..").
    const struct
    {
        const char *fixture;
        QRect part;
        std::vector<const char *> lines;
    } cases[] = {
        {"real/manpage-xargs-8x13",
         {0, 0, 646, 340},
         {"with double or single quotes or a backslash) or newlines, and executes",
          "the command (default is echo) one or more times with any initial-argu-",
          "fined limit (unless the -n and -L options are used). The specified"}},
        {"real/desktop-1080-icons",
         {0, 60, 960, 120},
         {"Dec 16 08:58:01 kestrel systemd[1]: Starting Daily apt upgrade..."}},
    };
    for (const auto &c : cases)
        expectLinesOfFixture(c.fixture, c.lines, c.part);
}

TEST_F(HelperTextRecognizerTest, ReadsNarrowLettersAsTheirInkShowsThem)
{
    const struct
    {
        const char *fixture;
        const char *text;
    } lines[] = {
        // File managers' size columns: the i of KiB and MiB, its dot apart, was read as an I.
        {"real/files-pcmanfm-en", "meeting notes.txt plain text document 2.2 KiB 10/07/2024 10:15"},
        {"real/files-thunar-en-dark", "garden after.png 1.6 MiB PNG image 06/30/2024"},
        // A terminal's CJK monospace font: its l, flagged at the top and footed like a 1 but
        // taller, read as a 1 in ls and -l and as an L in lrwx; the 1 after it, a digit, stays.
        {"real/terminal-qterminal-colours-zh", "ada@desk:~/期末资料$ ls -l 整理"},
        {"real/terminal-xterm-colours-zh",
         "lrwxrwxrwx 1 root root 22 2024年11月 8日 通知 -> ../家长会通知.txt"},
        // An fl drawn joined, the i after it, and a small serif L, its top serif leaning left:
        // they stay as they are.
        {"real/chooser-gtk-en-dates", "flight booking.pdf 76.1 kB Document 5 Nov 2024"},
        {"real/fltk-dillo-links",
         "Last edited by Mira Santos, 2 days ago. Copies: ~/bin/meetup and /srv/share/colour."},
    };
    for (const auto &line : lines) {
        SCOPED_TRACE(line.text);
        const auto result = recognize(fixture(QString::fromLatin1(line.fixture)).image);
        ASSERT_TRUE(result.has_value());
        QStringList read = result->text.transcript().split(u'\n');
        // Spaces aside: a terminal's wide gaps and the gaps around Chinese characters are no
        // matter here.
        for (QString &text : read)
            text.remove(u' ');
        EXPECT_TRUE(read.contains(QString::fromUtf8(line.text).remove(u' ')))
            << result->text.transcript().toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsTheGlyphsOfABitmapFontThatFillsItsCellsByTheRestOfItsGrid)
{
    // man's page in xterm in 6x13, whose letters fill their cells but for a column: an O read as
    // a Q or a D is drawn as every O of the page is.
    expectLinesOfFixture(
        "real/manpage-grep-fixed",
        {"--help Output a usage message and exit.", "Output the version number of grep and exit."});
}

TEST_F(HelperTextRecognizerTest, ReadsParenthesesTakenForBracesAndKeepsBracesAndLetters)
{
    // A terminal's parentheses, thin strokes bowed round, were read as braces (GREP{1),
    // ESC-{ or LEFTARROW); a brace, bowed to a point, stays one, and so does a dim terminal's t,
    // whose faint bar leaves a stem hooked at its foot alone (cat read ca().
    const struct
    {
        const char *fixture;
        QRect part;
        std::vector<const char *> lines;
    } cases[] = {
        {"real/manpage-grep-fixed",
         {0, 0, 486, 654},
         {"GREP(1) User Commands GREP(1)",
          "Manual page grep(1) line 1 (press h for help or q to quit)"}},
        {"real/manpage-less-dejavu",
         {0, 285, 666, 130},
         {"ESC-( or LEFTARROW", "ESC-{ or ^LEFTARROW"}},
        {"real/terminal-lxterminal-dim-zh",
         {0, 0, 592, 348},
         {"ada@desk:~/期末资料$ cat 家长会通知.txt"}},
    };
    for (const auto &c : cases)
        expectLinesOfFixture(c.fixture, c.lines, c.part);
}

} // namespace
