#include "PreviewTextDocument.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace {
// Characters that the document turns into block breaks of its own.
constexpr std::array<char16_t, 3> blockBreakingCharacters {0x2029, 0xFDD0, 0xFDD1};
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
    bool hasLongLine = false;
    for (qsizetype start = 0; start < text.size() && !hasLongLine;) {
        qsizetype end = text.indexOf(u'\n', start);
        end = end < 0 ? text.size() : end;
        hasLongLine = end - start > maxLineLength;
        start = end + 1;
    }
    if (!hasLongLine && m_standIns.empty()) {
        content = text;
    } else {
        content.reserve(text.size() + text.size() / chunkLength + 1);
        const auto append = [&](qsizetype from, qsizetype to) {
            for (qsizetype at = from; at < to; ++at) {
                QChar c = text.at(at);
                for (const auto &[standIn, original] : m_standIns) {
                    if (c == original)
                        c = standIn;
                }
                content.append(c);
            }
        };
        for (qsizetype start = 0; start <= text.size();) {
            qsizetype end = text.indexOf(u'\n', start);
            end = end < 0 ? text.size() : end;
            qsizetype chunkStart = start;
            if (end - start > maxLineLength) {
                while (end - chunkStart > chunkLength) {
                    const qsizetype cut = chunkEnd(text, chunkStart, chunkStart + chunkLength);
                    append(chunkStart, cut);
                    m_softBreaks.push_back(content.size());
                    content.append(u'\n');
                    chunkStart = cut;
                }
            }
            append(chunkStart, end);
            if (end < text.size())
                content.append(u'\n');
            start = end + 1;
        }
    }

    m_loading = true;
    m_document->setUndoRedoEnabled(false);
    m_document->setPlainText(content);
    // An undone deletion of a soft break would come back as a break of the text's own.
    m_document->setUndoRedoEnabled(m_softBreaks.empty());
    m_loading = false;

    m_loadedContent = content;
    m_loadedSoftBreaks = m_softBreaks;
    // Nothing changed yet: the first change sets both ends of the changed span.
    m_changedFrom = content.size();
    m_unchangedTail = content.size();
}

QString PreviewTextDocument::text() const
{
    QString raw = m_document->toRawText();
    if (m_softBreaks.empty() && m_standIns.empty())
        return raw.replace(QChar::ParagraphSeparator, u'\n');
    QString text;
    text.reserve(raw.size());
    auto soft = m_softBreaks.cbegin();
    for (qsizetype at = 0; at < raw.size(); ++at) {
        QChar c = raw.at(at);
        if (c == QChar::ParagraphSeparator) {
            if (soft != m_softBreaks.cend() && *soft == at) {
                ++soft;
                continue;
            }
            c = u'\n';
        } else {
            for (const auto &[standIn, original] : m_standIns) {
                if (c == standIn)
                    c = original;
            }
        }
        text.append(c);
    }
    return text;
}

bool PreviewTextDocument::isUnchanged() const
{
    const qsizetype length = m_document->characterCount() - 1;
    if (length - qsizetype(m_softBreaks.size())
        != m_loadedContent.size() - qsizetype(m_loadedSoftBreaks.size()))
        return false;
    const qsizetype end = length - m_unchangedTail;
    const qsizetype loadedEnd = m_loadedContent.size() - m_unchangedTail;
    QString changed;
    if (m_changedFrom < end) {
        QTextCursor cursor(m_document);
        cursor.setPosition(int(m_changedFrom));
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
        changed = cursor.selectedText();
    }
    // Compare the changed span character by character, passing over soft breaks on both sides.
    auto soft = std::lower_bound(m_softBreaks.cbegin(), m_softBreaks.cend(), m_changedFrom);
    auto loadedSoft
        = std::lower_bound(m_loadedSoftBreaks.cbegin(), m_loadedSoftBreaks.cend(), m_changedFrom);
    qsizetype at = m_changedFrom;
    qsizetype loadedAt = m_changedFrom;
    while (true) {
        for (; soft != m_softBreaks.cend() && *soft == at; ++soft)
            ++at;
        for (; loadedSoft != m_loadedSoftBreaks.cend() && *loadedSoft == loadedAt; ++loadedSoft)
            ++loadedAt;
        if (at >= end || loadedAt >= loadedEnd)
            return at >= end && loadedAt >= loadedEnd;
        const QChar c = changed.at(at - m_changedFrom);
        const QChar loaded = m_loadedContent.at(loadedAt);
        if (c != loaded && !(c == QChar::ParagraphSeparator && loaded == u'\n'))
            return false;
        ++at;
        ++loadedAt;
    }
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
