#include "platform/text/RecognizedText.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

RecognizedWord word(const QString &text)
{
    return {text, {}, {}};
}

TEST(RecognizedTextTest, WordsJoinWithASpaceExceptBetweenTwoCjkCharactersOrBeforeACjkMark)
{
    const struct
    {
        QStringList words;
        QString line;
    } cases[] = {
        {{"Clipboard", "history"}, "Clipboard history"},
        {{"剪", "贴板", "历史"}, "剪贴板历史"},
        {{"价格", "100", "元"}, "价格 100 元"},
        {{"你好", "，", "世界", "。"}, "你好，世界。"},
        {{"Qt", "中文"}, "Qt 中文"},
        {{"2.1", "MB", "，", "见", "（", "Tab", "）", "。"}, "2.1 MB，见（Tab）。"},
        {{"ひらがな", "カタカナ", "한국어"}, "ひらがなカタカナ한국어"},
        {{"𠀀", "𠀁"}, "𠀀𠀁"},
        {{}, ""},
    };
    for (const auto &c : cases) {
        QList<RecognizedWord> words;
        for (const QString &text : c.words)
            words.append(word(text));
        EXPECT_EQ(joinRecognizedWords(words), c.line) << c.words.join('|').toStdString();
    }
}

// Chinese words read apart (Tesseract parts its characters into words at random) are one text,
// but where a blank about half as wide as their characters are high parts them: a table's
// header over its columns, a terminal's blank cell. Marks hold blanks of their own.
TEST(RecognizedTextTest, ChineseWordsSetApartByAWideBlankKeepASpace)
{
    const struct
    {
        const char *name;
        QList<RecognizedWord> words;
        QString line;
    } cases[] = {
        {"a table's header",
         {{"名称", {10, 4, 26, 13}, {}},
          {"大小", {120, 4, 26, 13}, {}},
          {"数据类型", {200, 4, 52, 13}, {}}},
         "名称 大小 数据类型"},
        {"a terminal's blank cell between two words",
         {{"班主任", {0, 4, 42, 14}, {}}, {"张老师", {50, 4, 42, 14}, {}}},
         "班主任 张老师"},
        {"characters of one word parted by the engine",
         {{"剪", {0, 4, 13, 13}, {}}, {"贴板", {15, 4, 27, 13}, {}}, {"川", {45, 4, 11, 13}, {}}},
         "剪贴板川"},
        {"a full-width colon's own blank",
         {{"周一：", {0, 4, 40, 13}, {}}, {"交", {48, 4, 13, 13}, {}}},
         "周一：交"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(joinRecognizedWords(c.words), c.line);
    }
}

} // namespace
