#include "PreviewTextDocument.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace {
// Characters that stand for line breaks in the document: held by stand-ins when the text has
// them. U+2028 breaks a line inside a block; the others end a block.
constexpr std::array<char16_t, 4> blockBreakingCharacters {0x2028, 0x2029, 0xFDD0, 0xFDD1};
constexpr char16_t privateUseFirst = 0xE000;
constexpr char16_t privateUseLast = 0xF8FF;
// How far back from a chunk's end a soft break looks for a space or punctuation to follow.
constexpr qsizetype breakSearchWindow = 128;

bool isBlockBreakingCharacter(QChar c)
{
    return std::find(blockBreakingCharacters.begin(), blockBreakingCharacters.end(), c.unicode())
        != blockBreakingCharacters.end();
}

// Private-use characters absent from text, one for each block-breaking character it holds.
std::vector<std::pair<QChar, QChar>> standInsFor(const QString &text)
{
    std::vector<std::pair<QChar, QChar>> standIns;
    std::vector<bool> used(privateUseLast - privateUseFirst + 1);
    std::vector<char16_t> present;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= privateUseFirst && unit <= privateUseLast)
            used[unit - privateUseFirst] = true;
        else if (isBlockBreakingCharacter(c)
                 && std::find(present.begin(), present.end(), unit) == present.end())
            present.push_back(unit);
    }
    char16_t next = privateUseFirst;
    for (const char16_t original : present) {
        while (used[next - privateUseFirst])
            ++next;
        standIns.emplace_back(QChar(next++), QChar(original));
    }
    return standIns;
}

// Where a soft break goes to end a chunk that may run up to limit: after the last space or
// punctuation shortly before it, else at the limit, never inside a surrogate pair.
qsizetype chunkEnd(const QString &text, qsizetype start, qsizetype limit)
{
    for (qsizetype at = limit; at > std::max(start, limit - breakSearchWindow); --at) {
        const QChar c = text.at(at - 1);
        if (c.isSpace() || c.isPunct())
            return at;
    }
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}
} // namespace

PreviewTextDocument::PreviewTextDocument(QTextDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    connect(m_document, &QTextDocument::contentsChange, this,
            &PreviewTextDocument::documentChanged);
}

void PreviewTextDocument::load(const QString &text)
{
    m_standIns = standInsFor(text);
    m_softBreaks.clear();

    QString content;
    content.reserve(text.size() + text.size() / chunkLength + 1);
    const auto append = [&](qsizetype from, qsizetype to) {
        if (m_standIns.empty()) {
            content.append(QStringView(text).sliced(from, to - from));
            return;
        }
        for (qsizetype at = from; at < to; ++at) {
            QChar c = text.at(at);
            for (const auto &[standIn, original] : m_standIns) {
                if (c == original)
                    c = standIn;
            }
            content.append(c);
        }
    };
    qsizetype blockStart = 0;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        end = end < 0 ? text.size() : end;
        qsizetype chunkStart = start;
        if (end - start > maxLineLength) {
            while (end - chunkStart > chunkLength) {
                const qsizetype cut = chunkEnd(text, chunkStart, chunkStart + chunkLength);
                append(chunkStart, cut);
                m_softBreaks.push_back(content.size());
                content.append(QChar::ParagraphSeparator);
                blockStart = content.size();
                chunkStart = cut;
            }
        }
        append(chunkStart, end);
        if (end < text.size()) {
            // Short lines share a block, each ended by a line break inside it.
            if (content.size() - blockStart >= chunkLength) {
                content.append(QChar::ParagraphSeparator);
                blockStart = content.size();
            } else {
                content.append(QChar::LineSeparator);
            }
        }
        start = end + 1;
    }

    m_loading = true;
    m_document->setUndoRedoEnabled(false);
    m_document->setPlainText(content);
    // An undone deletion of a soft break would come back as a break of the text's own.
    m_document->setUndoRedoEnabled(m_softBreaks.empty());
    m_loading = false;

    m_loadedText = text;
    // Nothing changed yet: the first change sets both ends of the changed span.
    m_changedFrom = content.size();
    m_unchangedTail = content.size();
}

QString PreviewTextDocument::text() const
{
    QString text = m_document->toRawText();
    auto soft = m_softBreaks.cbegin();
    qsizetype kept = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c == QChar::ParagraphSeparator && soft != m_softBreaks.cend() && *soft == at) {
            ++soft;
            continue;
        }
        text[kept++] = textCharacter(c);
    }
    text.truncate(kept);
    return text;
}

bool PreviewTextDocument::isUnchanged() const
{
    const qsizetype length = m_document->characterCount() - 1;
    if (length - qsizetype(m_softBreaks.size()) != m_loadedText.size())
        return false;
    // Before the changed span and after it the document is as loaded, so the span's text must
    // be the loaded text at the same place.
    const qsizetype end = length - m_unchangedTail;
    if (m_changedFrom >= end)
        return true;
    QTextCursor cursor(m_document);
    cursor.setPosition(int(m_changedFrom));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    const QString changed = cursor.selectedText();
    auto soft = std::lower_bound(m_softBreaks.cbegin(), m_softBreaks.cend(), m_changedFrom);
    qsizetype textAt = m_changedFrom - (soft - m_softBreaks.cbegin());
    for (qsizetype at = m_changedFrom; at < end; ++at) {
        if (soft != m_softBreaks.cend() && *soft == at) {
            ++soft;
            continue;
        }
        if (textCharacter(changed.at(at - m_changedFrom)) != m_loadedText.at(textAt++))
            return false;
    }
    return true;
}

QChar PreviewTextDocument::textCharacter(QChar c) const
{
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
        return u'\n';
    for (const auto &[standIn, original] : m_standIns) {
        if (c == standIn)
            return original;
    }
    return c;
}

TextRange PreviewTextDocument::documentRange(const TextRange &range) const
{
    const qsizetype start = documentPosition(range.location, true);
    return {start, documentPosition(range.end(), false) - start};
}

qsizetype PreviewTextDocument::documentPosition(qsizetype textPosition, bool afterBreak) const
{
    // The i-th soft break stands between text positions softBreaks[i] - i - 1 and that + 1.
    qsizetype low = 0;
    qsizetype high = qsizetype(m_softBreaks.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const qsizetype boundary = m_softBreaks[middle] - middle;
        if (boundary < textPosition || (afterBreak && boundary == textPosition))
            low = middle + 1;
        else
            high = middle;
    }
    return textPosition + low;
}

void PreviewTextDocument::documentChanged(int position, int removed, int added)
{
    if (m_loading)
        return;
    const qsizetype newLength = m_document->characterCount() - 1;
    const qsizetype oldLength = newLength - added + removed;
    const qsizetype changeEnd = qsizetype(position) + removed;

    m_changedFrom = std::min<qsizetype>(m_changedFrom, position);
    m_unchangedTail = std::max<qsizetype>(0, std::min(m_unchangedTail, oldLength - changeEnd));
    m_changedFrom = std::min(m_changedFrom, newLength - m_unchangedTail);

    const auto first = std::lower_bound(m_softBreaks.begin(), m_softBreaks.end(), position);
    const auto last = std::lower_bound(first, m_softBreaks.end(), changeEnd);
    const auto kept = m_softBreaks.erase(first, last);
    for (auto at = kept; at != m_softBreaks.end(); ++at)
        *at += added - removed;
}
