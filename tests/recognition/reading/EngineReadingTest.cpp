#include "recognition/HelperTextRecognizerTest.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// How the helper's engine reads a line: in which language, at which scale, and which words it reads
// again alone.
namespace {

TEST_F(HelperTextRecognizerTest, ReadsAWordOfTwoChineseCharactersAloneOnItsLine)
{
    // Bold two-character headings alone on their lines on a browser's page at 13 px, and a
    // settings page's heading beside its sidebar's item and its window's title: the engine's
    // search for lines finds none in them, or a character alone. The icons of a settings page,
    // read as one line each, come out as a character or two and stay no text.
    const struct
    {
        const char *fixture;
        QRect part;
        const char *word;
        qsizetype count;
    } cases[] = {
        {"real/browser-contents-zh", {0, 195, 400, 120}, "目录", 1},
        {"real/browser-contents-zh", {0, 195, 400, 120}, "步骤", 1},
        {"settings-zh-0", {}, "通用", 3},
        {"settings-zh-4", {}, "目", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixture << ": " << c.word);
        const QImage image = fixture(QString::fromLatin1(c.fixture)).image;
        ASSERT_FALSE(image.isNull());
        const auto result = recognize(c.part.isNull() ? image : image.copy(c.part));
        ASSERT_TRUE(result.has_value());
        const QStringList lines = result->text.transcript().split(u'\n');
        EXPECT_EQ(lines.count(QString::fromUtf8(c.word)), c.count)
            << result->text.transcript().toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsTheFullWidthQuestionMarkEndingAChineseLine)
{
    // A browser's page at 16 px: the engine leaves the question mark after a line's last
    // character out at the size it reads the line at, and reads it at another.
    const Fixture page = fixture(QStringLiteral("real/browser-quickstart-zh"));
    ASSERT_FALSE(page.image.isNull());
    const auto result = recognize(page.image.copy(0, 200, 400, 120));
    ASSERT_TRUE(result.has_value());
    QStringList lines;
    for (const QString &line : result->text.transcript().split(u'\n'))
        lines.append(line.normalized(QString::NormalizationForm_KC).remove(u' '));
    for (const char *expected : {"如何更改快捷键?请打开设置。", "为什么图片中的文字无法搜索?"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected)))
            << expected << " in " << lines.join(u'|').toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsASmallChineseLabelAtTheSizeItIsSurestAt)
{
    // A dark dialog's 13 px label "文件夹": at the size that suits its Latin neighbours the
    // engine reads its last character as 来, unsurely; at another it reads it right, surely.
    const QImage window = fixture(QStringLiteral("window-dark-ui")).image;
    ASSERT_FALSE(window.isNull());
    const auto result = recognize(window);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->text.transcript().split(u'\n').contains(QStringLiteral("文件夹")))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest,
       ReadsLatinLettersWithTheLatinModelUnlessAnotherIsClearlySurerOrReadsChineseAmongThem)
{
    // A line of Python on a terminal, which the Chinese model reads a little more surely than the
    // Latin one, taking its l for an L and its i for an l (Load("slzes.]son")); a key's lone V
    // beside its label, which the Latin model reads as "Vv", far less surely than the Chinese one
    // reads it right; and a table's rows of Latin words with a Chinese one, which the Latin model
    // reads surely but for the Chinese word, read as capitals ("BWA", "FARA", "Mi"), while the
    // Chinese model, reading the whole row, is unsure of the cell after a wide gap (“Protocol).
    const struct
    {
        const char *fixture;
        QRect part;
        const char *line;
    } cases[] = {
        {"real/terminal-light",
         {0, 105, 740, 85},
         "print(average(load(\"sizes.json\")[\"sizes\"]))"},
        {"window-preferences", {0, 50, 462, 70}, "V"},
        {"real/browser-guide-zh", {0, 350, 340, 95}, "Debian 12 GCC 12 已测试"},
        {"real/browser-sync-zh", {0, 386, 540, 100}, "Port Protocol 用途"},
        {"real/browser-sync-zh", {0, 386, 540, 100}, "7401 TCP 传输条目"},
    };
    for (const auto &c : cases) {
        const QImage part = fixture(QString::fromLatin1(c.fixture)).image.copy(c.part);
        ASSERT_FALSE(part.isNull());
        const auto result = recognize(part);
        ASSERT_TRUE(result.has_value());
        const QStringList lines = result->text.transcript().split(u'\n');
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << c.line << " in\n"
                                                               << lines.join(u'\n').toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsALineItReadsUnsurelyAtHalfAStepSmallerOrLarger)
{
    // Mousepad's docstring, in code of 14 px: enlarged to the size that suits its letters, the
    // engine parts its words wrongly (rgb_ to a bc), unsurely; half a step smaller, it reads them
    // right.
    const QImage code = fixture(QStringLiteral("real/editor-python")).image;
    ASSERT_FALSE(code.isNull());
    const auto result = recognize(code);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->text.transcript().split(u'\n').contains(
        QStringLiteral("\"\"\"rgb_to_abc(r, g, b) --> a, b, c\"\"\"")))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, AWordReadWithAStrayMarkInARowIsReadAgainAlone)
{
    // zenity's check list: reading the row whole, the Latin model reads a file's size with a stray
    // full stop (3.1. MB), unsurely; read alone, surely, without it. A table's row of a Chinese
    // cell and a Latin one, read by the Chinese model: a share with a stray 9 ((989%)).
    const struct
    {
        const char *fixture;
        QRect part;
        const char *line;
    } cases[] = {
        {"real/zenity-checklist-files", {0, 100, 542, 100}, "IMG_2041.jpg 3.1 MB 2026-12-09"},
        {"real/browser-troubleshoot-zh", {0, 352, 340, 85}, "图片没有保存 Disk is full (98%)"},
    };
    for (const auto &c : cases) {
        const QImage part = fixture(QString::fromLatin1(c.fixture)).image.copy(c.part);
        ASSERT_FALSE(part.isNull());
        const auto result = recognize(part);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->text.transcript().split(u'\n').contains(QString::fromUtf8(c.line)))
            << c.line << " in\n"
            << result->text.transcript().toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, AWordReadAgainAloneLeavesOutTheWordsItsBoxRunsOver)
{
    // A path before Chinese characters, in Mousepad's title and in a terminal's prompt: the
    // Chinese model's box of the path runs over the characters after it, and the path read again
    // alone brought them in a second time, in Latin letters (.../ada/ XH 文档 /i / 读 BE 书 &.txt
    // 会 .txt - Mousepad, ada@desk:~/ HR 期未 AES 资料 $).
    const struct
    {
        const char *fixture;
        QRect part;
    } cases[] = {
        {"real/editor-mousepad-zh", {0, 0, 642, 22}},
        {"real/terminal-qterminal-zh", {0, 280, 400, 40}},
    };
    const QRegularExpression ideograph(QStringLiteral("\\p{Han}"));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QImage part = fixture(QString::fromLatin1(c.fixture)).image.copy(c.part);
        ASSERT_FALSE(part.isNull());
        const auto result = recognize(part);
        ASSERT_TRUE(result.has_value());
        const QString text = result->text.transcript();
        ASSERT_TRUE(text.startsWith(QStringLiteral("/tmp/larkspool-capture/ada/"))
                    || text.startsWith(QStringLiteral("ada@desk:~/")))
            << text.toStdString();
        const qsizetype first = text.indexOf(ideograph);
        const qsizetype last = text.lastIndexOf(ideograph);
        ASSERT_GE(first, 0) << text.toStdString();
        EXPECT_FALSE(text.mid(first, last - first).contains(latin)) << text.toStdString();
        EXPECT_LE(text.count(QStringLiteral("txt")), 1) << text.toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsAPathTheLatinModelIsUnsureOfAtHalfAStepLarger)
{
    // A browser's address bar at twice the scale: the Chinese model, surer than the Latin one at
    // the address's own size, reads its slashes as letters (file:Wtmpylarkspool); the Latin model
    // reads it right, and surer, half a step larger.
    const QImage bar = fixture(QStringLiteral("real/desktop-4k")).image.copy(2028, 138, 712, 48);
    ASSERT_FALSE(bar.isNull());
    const auto result = recognize(bar);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text.transcript(),
              QStringLiteral("file:///tmp/larkspool-capture/pages/release-notes.html"));
}

TEST_F(HelperTextRecognizerTest, ReadsAnAddressInAChineseSentenceWithTheLatinModel)
{
    // NetSurf's Chinese page: the Chinese model reads the sentence, but the slashes of the
    // address in it as a letter (https:Wexample.org); the Latin model reads the address alone
    // right.
    const QImage sentence
        = fixture(QStringLiteral("real/browser-guide-zh")).image.copy(0, 276, 600, 36);
    ASSERT_FALSE(sentence.isNull());
    const auto result = recognize(sentence);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text.transcript().remove(u' ').normalized(QString::NormalizationForm_KC),
              QStringLiteral("源代码位于https://example.org/larkspool,欢迎提交补丁。"))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsTheLOfATableCellInWenQuanYiAsAnL)
{
    // NetSurf's Chinese guide in WenQuanYi Micro Hei: the l of a cell's text/html, read as an
    // exclamation mark.
    expectLinesOf("browser-guide-wenquanyi.png", {"text/html 网页片段 48 KB"});
}

TEST_F(HelperTextRecognizerTest, ATerminalsCaretRowsAreNoChinese)
{
    // lxterminal: gcc's caret and tilde rows under an error were read as Chinese (| 必一, 1 入):
    // the marks are far lower than the terminal's letters.
    const QImage errors
        = fixture(QStringLiteral("real/terminal-dark")).image.copy(0, 170, 740, 200);
    ASSERT_FALSE(errors.isNull());
    const auto result = recognize(errors);
    ASSERT_TRUE(result.has_value());
    for (const RecognizedLine &line : result->text.lines) {
        for (const QChar c : line.text)
            EXPECT_NE(c.script(), QChar::Script_Han) << line.text.toStdString();
    }
    // The rows around them are read.
    EXPECT_TRUE(result->text.transcript().contains(QStringLiteral("return rows")))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsChineseInATerminalsDoubleWidthCells)
{
    // lxterminal's listing of Chinese file names: the Latin model reads the characters of its
    // double-width cells as a few letters, some surely (总计 as it, 成绩单 as #4), or leaves them
    // unread, and the rows' Latin words pass the terminal's bar.
    const QImage listing
        = fixture(QStringLiteral("real/terminal-lxterminal-zh")).image.copy(0, 20, 760, 112);
    ASSERT_FALSE(listing.isNull());
    const auto result = recognize(listing);
    ASSERT_TRUE(result.has_value());
    // Their spaces aside: those around Chinese are the terminal's cells, not the recogniser's.
    QStringList lines;
    for (const QString &line : result->text.transcript().split(u'\n'))
        lines.append(QString(line).remove(u' '));
    for (const char *expected : {"总计352", "-rw-r--r--1rootroot2262024年11月8日成绩单.txt",
                                 "-rw-r--r--1rootroot384002024年11月8日宽带合同.odt"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << " in\n"
                                                                 << lines.join(u'\n').toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsTheLatinOfChineseLinesOnceAndInOrder)
{
    // Rows of real terminals read by the line recognizer, with Tesseract's sure Latin words in
    // place of its characters: QTerminal's prompt $ was read as S; the recognizer's full stop
    // before Tesseract's .txt stayed (家长会通知. .txt), as did one Tesseract's box of its full
    // stop lay right of (三岁体检报告. .pdf), and Tesseract's symbols, sorted by their boxes, lost
    // a letter (.tt); the left of 期 read by Tesseract as # came after ~/. Each part holds rows
    // enough around the one looked at for its terminal to be seen as one.
    const struct
    {
        const char *fixture;
        QRect part;
        std::vector<const char *> expected;
    } cases[] = {
        {"real/terminal-qterminal-zh",
         {0, 20, 480, 300},
         {"ada@desk:~/期末资料$cat家长会通知.txt",
          "打气筒说明书.pdf三岁体检报告.pdf逾期账单说明.pdf", "ada@desk:~/期末资料$ls*.pdf",
          "20514总计ada@desk:~/期末资料$"}},
        {"real/terminal-lxterminal-zh",
         {0, 20, 760, 200},
         {"-rw-r--r--1rootroot1300002024年11月8日三岁体检报告.pdf"}},
        {"real/desktop-2x-zh", {0, 20, 740, 450}, {"ada@desk:~/期末资料$du-ch*.pdf|tail-n1"}},
    };
    for (const auto &c : cases)
        expectReadingOf(c.fixture, c.part, c.expected);
}

TEST_F(HelperTextRecognizerTest, ReadsChineseTheLatinModelMisreadAsMarksAndKeepsEnglishRows)
{
    // Chinese names in ls's colours and a prompt's folder in a terminal's colours, read by the
    // Latin model as letters and marks it is unsure of (班级合影 as ¥%£&¥, 安装 as %4}, 期末资料 as
    // #HRAER), are read by the line recognizer, and so is a small title's character it is unsure
    // of; English rows with a word the Latin model is
    // unsure of (a man page's underlined or bracketed words) keep its reading. Each part holds
    // rows enough around the one looked at for its terminal to be seen as one.
    const struct
    {
        const char *fixture;
        QRect part;
        std::vector<const char *> expected;
        bool english = false;
    } cases[] = {
        {"real/terminal-xterm-colours-zh",
         {0, 100, 762, 200},
         {"-rw-r--r--1rootroot640002024年11月8日班级合影.png",
          "-rw-r--r--1rootroot310002024年11月8日封面.jpg"}},
        {"real/terminal-lxterminal-mixed-zh",
         {0, 200, 592, 130},
         {"2:安装:sudoaptinstall./larkspool_2.4.1_amd64.deb", "ada@desk:~/期末资料"}},
        // xterm's title, as openbox draws it small and bold: 末 was read as 未.
        {"real/terminal-xterm-dim-zh", {0, 0, 678, 22}, {"ada@desk:~/期末资料"}},
        {"real/manpage-grep-fixed",
         {0, 470, 486, 50},
         {"InterpretPATTERNSasextendedregularexpressions(EREs,see"},
         true},
        {"real/manpage-grep-fixed",
         {0, 560, 486, 55},
         {"InterpretPATTERNSasbasicregularexpressions(BREs,see", "below).Thisisthedefault."},
         true},
    };
    for (const auto &c : cases) {
        const QString read = expectReadingOf(c.fixture, c.part, c.expected);
        for (const QChar character : read) {
            if (c.english)
                EXPECT_NE(character.script(), QChar::Script_Han)
                    << c.fixture << ": " << read.toStdString();
        }
    }
}

TEST_F(HelperTextRecognizerTest, ReadsTheNumbersAndCharactersOfChineseRowsAsTheRecognizerSurelyDoes)
{
    // xterm's listing of Chinese file names in ls's colours: Tesseract read a size's 0 as a 9 or
    // a 6 (10 as 19, 4096 as 4696) where the line recognizer was sure of every digit, and the
    // recognizer read the upright of 旧 apart, unsurely, as a letter (l旧作业) where Tesseract
    // read one character. The part holds rows enough around them for its terminal to be seen as
    // one.
    expectReadingOf("real/terminal-xterm-colours-zh", {0, 110, 762, 120},
                    {"-rwxr-xr-x1rootroot102024年11月8日备份.sh",
                     "drwxr-xr-x2rootroot40962024年11月8日草稿",
                     "drwxr-xr-x2rootroot40962024年11月8日旧作业"});
}

TEST_F(HelperTextRecognizerTest, ReadsALatinRowTheChineseModelReadsInLatinLetters)
{
    // man's bold options in a thin font: the Chinese model read -a, --all as 一忌，一一忌工| and
    // -G, as -C，, and neither model read --author at all; the line recognizer reads them surely
    // in Latin letters alone. Each part holds rows enough around them for its terminal to be seen
    // as one.
    const struct
    {
        const char *fixture;
        QRect part;
        std::vector<const char *> expected;
    } cases[] = {
        {"real/manpage-ls-nimbus",
         {0, 255, 726, 130},
         {"-a,--all", "--author", "with-l,printtheauthorofeachfile"}},
        {"real/manpage-grep-fixed", {0, 560, 486, 60}, {"-G,--basic-regexp"}},
    };
    for (const auto &c : cases) {
        const QString read = expectReadingOf(c.fixture, c.part, c.expected);
        for (const QChar character : read)
            EXPECT_NE(character.script(), QChar::Script_Han)
                << c.fixture << ": " << read.toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsTheLatinOfChineseLinesAsTheLatinModelAndTheRecognizerAgree)
{
    // Latin words in Chinese lines of real programs: the readers of Chinese took the l of
    // larkspool for an L and ls for 1s, where the Latin model reads them right; Tesseract ran
    // letters and points together (.tar.gz as .targz) where the recognizer read each surely;
    // the recognizer read the 9 of 9:30 after 早 twice, and a speck before .py as a mark. Each part
    // holds rows enough around the one looked at for its terminal to be seen as one.
    const struct
    {
        const char *fixture;
        QRect part;
        std::vector<const char *> expected;
    } cases[] = {
        {"real/terminal-lxterminal-mixed-zh",
         {0, 20, 592, 110},
         {"版本2.4.1于2024-11-08发布，安装包larkspool_2.4.1_amd64.deb",
          "配置文件在~/.config/larkspool/larkspool.conf"}},
        {"real/terminal-qterminal-colours-zh",
         {0, 0, 850, 320},
         {"ada@desk:~/期末资料$ls整理", "备份.sh封面.jpg旧作业说明.txt统计分数.py"}},
        {"real/editor-featherpad-zh",
         {0, 200, 722, 140},
         {"备注：明早9:30开家长会，记得带笔记本。"}},
        {"real/browser-downloads-zh",
         {0, 140, 822, 70},
         {"当前版本是larkspool-2.4.1.tar.gz，大小约1.8MB。"}},
    };
    for (const auto &c : cases)
        expectReadingOf(c.fixture, c.part, c.expected);
}

} // namespace
