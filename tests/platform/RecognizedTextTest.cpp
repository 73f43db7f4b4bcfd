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

} // namespace
