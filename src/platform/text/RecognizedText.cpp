#include "RecognizedText.h"

#include <QStringList>

#include <algorithm>

namespace {

bool isCjk(QChar::Script script, char32_t code)
{
    switch (script) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return true;
    default:
        // CJK punctuation (、。「」) and the full-width forms (，！？) are common script.
        return (code >= 0x3000 && code <= 0x303F) || (code >= 0xFF00 && code <= 0xFFEF);
    }
}

char32_t firstCharacter(const QString &text)
{
    return text.at(0).isHighSurrogate() && text.size() > 1
        ? QChar::surrogateToUcs4(text.at(0), text.at(1))
        : text.at(0).unicode();
}

bool startsWithCjk(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char32_t code = firstCharacter(text);
    return isCjk(QChar::script(code), code);
}

// Whether text begins with a CJK mark that closes or parts what comes before it (，。：）」),
// which follows a Latin word without a space too.
bool startsWithClosingCjkMark(const QString &text)
{
    if (!startsWithCjk(text))
        return false;
    const QChar::Category category = QChar::category(firstCharacter(text));
    return category == QChar::Punctuation_Other || category == QChar::Punctuation_Close;
}

char32_t lastCharacter(const QString &text)
{
    const qsizetype last = text.size() - 1;
    return text.at(last).isLowSurrogate() && last > 0
        ? QChar::surrogateToUcs4(text.at(last - 1), text.at(last))
        : text.at(last).unicode();
}

bool endsWithCjk(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char32_t code = lastCharacter(text);
    return isCjk(QChar::script(code), code);
}

// Whether text ends with a CJK mark that opens what comes after it (（「), which a Latin word
// follows without a space too.
bool endsWithOpeningCjkMark(const QString &text)
{
    return endsWithCjk(text) && QChar::category(lastCharacter(text)) == QChar::Punctuation_Open;
}

// Whether two words of Chinese characters lie apart by a space: their ideographs meet with a
// blank between them at least this part of their height wide (a table's column gap, a blank cell
// of a terminal), wider than the blank beside a narrow character.
constexpr double ideographWordGap = 0.45;

bool setApart(const RecognizedWord &before, const RecognizedWord &after)
{
    if (before.box.isEmpty() || after.box.isEmpty() || before.text.isEmpty() || after.text.isEmpty()
        || !QChar::isLetter(lastCharacter(before.text))
        || !QChar::isLetter(firstCharacter(after.text)))
        return false;
    const int height = std::max(before.box.height(), after.box.height());
    return after.box.left() - before.box.right() - 1 >= ideographWordGap * height;
}

} // namespace

QString RecognizedText::transcript() const
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const RecognizedLine &line : lines)
        texts.append(line.text);
    return texts.join(QLatin1Char('\n'));
}

QString joinRecognizedWords(const QList<RecognizedWord> &words)
{
    QString text;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const RecognizedWord &word = words.at(i);
        const bool cjk = endsWithCjk(text) && startsWithCjk(word.text);
        if (!text.isEmpty()
            && ((cjk && setApart(words.at(i - 1), word))
                || (!cjk && !startsWithClosingCjkMark(word.text) && !endsWithOpeningCjkMark(text))))
            text += QLatin1Char(' ');
        text += word.text;
    }
    return text;
}

QString joinRecognizedSymbols(const QList<RecognizedSymbol> &symbols)
{
    QString text;
    for (const RecognizedSymbol &symbol : symbols)
        text += symbol.text;
    return text;
}
