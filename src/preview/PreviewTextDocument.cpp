#include "PreviewTextDocument.h"

#include "model/ClipboardItem.h"

#include <QPlainTextDocumentLayout>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <tuple>

namespace {
// Characters that stand for line breaks in the document: held by stand-ins when the text has
// them. U+2028 breaks a line inside a block; the others end a block.
constexpr std::array<char16_t, 4> blockBreakingCharacters {0x2028, 0x2029, 0xFDD0, 0xFDD1};
constexpr char16_t privateUseFirst = 0xE000;
constexpr char16_t privateUseLast = 0xF8FF;
// What the document shows for a block-breaking character of the text that has no stand-in.
constexpr QChar unplacedCharacter = QChar::ReplacementCharacter;
// How far back from a chunk's end a soft break looks for a space or punctuation to follow.
constexpr qsizetype breakSearchWindow = 128;

bool isBlockBreakingCharacter(QChar c)
{
    return std::find(blockBreakingCharacters.begin(), blockBreakingCharacters.end(), c.unicode())
        != blockBreakingCharacters.end();
}

// Private-use characters absent from text, one for each block-breaking character it holds, as
// far as there are enough of them.
std::vector<std::pair<QChar, QChar>> standInsFor(const QString &text)
{
    // One flag for each private-use character the text already holds; present lists each distinct
    // block-breaking character once, in order of first appearance.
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
    std::vector<std::pair<QChar, QChar>> standIns;
    std::size_t next = 0;
    for (const char16_t original : present) {
        while (next < used.size() && used[next])
            ++next;
        if (next == used.size())
            break;
        standIns.emplace_back(QChar(char16_t(privateUseFirst + next++)), QChar(original));
    }
    return standIns;
}

// Where a soft break goes to end a chunk that may run up to limit: after the last space or
// punctuation shortly before it, else at the limit, never inside a surrogate pair.
qsizetype chunkEnd(const QString &text, qsizetype start, qsizetype limit)
{
    // Looks back at most breakSearchWindow characters from the limit, without reaching start, and
    // breaks just after the character found. Example: a limit of 1000 with a space at 950 and none
    // after it returns 951.
    for (qsizetype at = limit; at > std::max(start, limit - breakSearchWindow); --at) {
        const QChar c = text.at(at - 1);
        if (c.isSpace() || c.isPunct())
            return at;
    }
    // With no space or punctuation found, the cut moves one earlier when it would split a
    // surrogate pair.
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

// Comparator that orders kept characters by their document position for lower_bound.
bool keptBefore(const std::pair<qsizetype, QChar> &kept, qsizetype position)
{
    return kept.first < position;
}
} // namespace

PreviewTextDocument::PreviewTextDocument(const QString &text, const QFont &font,
                                         const QByteArray &utf8)
    : m_document(std::make_unique<QTextDocument>())
{
    m_document->setDefaultFont(font);
    build(text);
    // Without given UTF-8, the text's own encoding serves as what was loaded.
    setLoaded(utf8.isNull() ? text.toUtf8() : utf8, text.size());
    // The layout announces the whole content as new: it comes before the changes are followed.
    m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document.get()));
    // Connected after the layout is set, so documentChanged() sees only later edits.
    QObject::connect(m_document.get(), &QTextDocument::contentsChange, m_document.get(),
                     [this](int position, int removed, int added) {
                         documentChanged(position, removed, added);
                     });
}

PreviewTextDocument::~PreviewTextDocument() = default;

void PreviewTextDocument::moveToThread(QThread *thread)
{
    m_document->moveToThread(thread);
}

void PreviewTextDocument::build(const QString &text)
{
    m_standIns = standInsFor(text);
    // Verbatim means the document's characters are the text's own, apart from line feeds.
    // m_standIns can be empty while the text still has block-breaking characters (no free
    // private-use character), hence the second check.
    const bool verbatim
        = m_standIns.empty() && std::none_of(text.cbegin(), text.cend(), isBlockBreakingCharacter);

    // Undo is off while building, so the load itself cannot be undone.
    m_document->setUndoRedoEnabled(false);
    QTextCursor cursor(m_document.get());
    cursor.beginEditBlock();
    // The block being filled, and the document position where it starts.
    QString block;
    qsizetype blockStart = 0;
    // Each closed block adds its characters and one block separator to the document position.
    const auto endBlock = [&] {
        cursor.insertText(block);
        cursor.insertBlock();
        blockStart += block.size() + 1;
        block.clear();
    };
    const auto append = [&](qsizetype from, qsizetype to) {
        if (verbatim) {
            block.append(QStringView(text).sliced(from, to - from));
            return;
        }
        for (qsizetype at = from; at < to; ++at) {
            QChar c = text.at(at);
            if (isBlockBreakingCharacter(c)) {
                const auto standIn
                    = std::find_if(m_standIns.cbegin(), m_standIns.cend(),
                                   [c](const auto &pair) { return pair.second == c; });
                if (standIn != m_standIns.cend()) {
                    c = standIn->first;
                } else {
                    // The original is recorded at the replacement character's document position.
                    m_keptCharacters.emplace_back(blockStart + block.size(), c);
                    c = unplacedCharacter;
                }
            }
            block.append(c);
        }
    };
    // "<=" runs one more pass after a final line feed, giving the trailing empty line, and one
    // pass for empty text.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        end = end < 0 ? text.size() : end;
        qsizetype chunkStart = start;
        // Only lines longer than maxLineLength are cut, into chunks while more than chunkLength
        // characters remain.
        if (end - start > maxLineLength) {
            while (end - chunkStart > chunkLength) {
                const qsizetype cut = chunkEnd(text, chunkStart, chunkStart + chunkLength);
                append(chunkStart, cut);
                // The soft break is the position of the block separator that endBlock() inserts
                // next.
                m_softBreaks.push_back(blockStart + block.size());
                endBlock();
                chunkStart = cut;
            }
        }
        append(chunkStart, end);
        if (end < text.size()) {
            // Short lines share a block, each ended by a line break inside it.
            if (block.size() >= chunkLength)
                endBlock();
            else
                block.append(QChar::LineSeparator);
        }
        start = end + 1;
    }
    // The last block is inserted without insertBlock(), so no empty block follows it.
    cursor.insertText(block);
    cursor.endEditBlock();
    m_document->setUndoRedoEnabled(verbatim && m_softBreaks.empty());
}

void PreviewTextDocument::setLoaded(const QByteArray &utf8, qsizetype length)
{
    // Checkpoints pair a UTF-16 position with a byte offset, one at the first character start at
    // or after each multiple of checkpointLength.
    m_loadedUtf8 = utf8;
    m_loadedLength = length;
    m_checkpoints.clear();
    qsizetype position = 0;
    for (qsizetype at = 0; at < utf8.size(); ++at) {
        const uchar byte = uchar(utf8.at(at));
        // Continuation bytes are inside a character; a four-byte one is two UTF-16 units.
        if ((byte & 0xC0) == 0x80)
            continue;
        if (position >= qsizetype(m_checkpoints.size()) * checkpointLength)
            m_checkpoints.emplace_back(position, at);
        // Example: in "a😀b", 'a' is at position 0, the emoji at 1 (bytes 1–4) and 'b' at position
        // 3, byte 5.
        position += byte >= 0xF0 ? 2 : 1;
    }
    // Nothing changed yet: the first change sets both ends of the changed span.
    m_changedFrom = m_document->characterCount() - 1;
    m_unchangedTail = m_changedFrom;
}

void PreviewTextDocument::markLoaded(const QByteArray &utf8)
{
    // The text's length is the document's characters, less the final paragraph separator and the
    // soft breaks.
    setLoaded(utf8, m_document->characterCount() - 1 - qsizetype(m_softBreaks.size()));
    // Cleared so undo cannot return to states from before this loaded baseline.
    m_document->clearUndoRedoStacks();
}

QString PreviewTextDocument::loadedSpan(qsizetype position, qsizetype length) const
{
    // Finds the last checkpoint at or before position; with none, the span is empty.
    const auto after
        = std::upper_bound(m_checkpoints.cbegin(), m_checkpoints.cend(), position,
                           [](qsizetype at, const std::pair<qsizetype, qsizetype> &checkpoint) {
                               return at < checkpoint.first;
                           });
    if (after == m_checkpoints.cbegin())
        return {};
    const auto [start, offset] = *std::prev(after);
    // A character takes at most three bytes for each of its UTF-16 units.
    const qsizetype units = position - start + length;
    const QString decoded
        = QString::fromUtf8(QByteArrayView(m_loadedUtf8)
                                .sliced(offset, std::min(m_loadedUtf8.size() - offset, units * 3)));
    return decoded.mid(position - start, length);
}

std::optional<qsizetype> PreviewTextDocument::loadedOffset(qsizetype position) const
{
    const auto after
        = std::upper_bound(m_checkpoints.cbegin(), m_checkpoints.cend(), position,
                           [](qsizetype at, const std::pair<qsizetype, qsizetype> &checkpoint) {
                               return at < checkpoint.first;
                           });
    // Starts from the last checkpoint at or before position, or from the start.
    qsizetype at = 0;
    qsizetype offset = 0;
    if (after != m_checkpoints.cbegin())
        std::tie(at, offset) = *std::prev(after);
    // Walks whole characters by their lead byte; a position inside a surrogate pair is overshot
    // and yields nullopt.
    while (at < position && offset < m_loadedUtf8.size()) {
        const uchar byte = uchar(m_loadedUtf8.at(offset));
        at += byte >= 0xF0 ? 2 : 1;
        offset += byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    }
    if (at != position)
        return std::nullopt;
    return offset;
}

PreviewTextDocument::Snapshot PreviewTextDocument::snapshot() const
{
    Snapshot snapshot;
    snapshot.m_softBreaks = m_softBreaks;
    snapshot.m_keptCharacters = m_keptCharacters;
    snapshot.m_standIns = m_standIns;
    // Before the changed span and after it the document is as loaded.
    const qsizetype length = m_document->characterCount() - 1;
    // The span's end is never before its start, even when nothing has changed.
    const qsizetype end = std::max(m_changedFrom, length - m_unchangedTail);
    // Soft breaks before and after the span turn its document ends into text positions.
    const auto softBefore
        = std::lower_bound(m_softBreaks.cbegin(), m_softBreaks.cend(), m_changedFrom)
        - m_softBreaks.cbegin();
    const auto softAfter
        = m_softBreaks.cend() - std::lower_bound(m_softBreaks.cbegin(), m_softBreaks.cend(), end);
    // Byte offsets of the unchanged prefix's end and of the unchanged tail's start in the loaded
    // UTF-8.
    const std::optional<qsizetype> prefixBytes = loadedOffset(m_changedFrom - softBefore);
    const std::optional<qsizetype> tailFrom
        = loadedOffset(m_loadedLength - (length - end - softAfter));
    if (prefixBytes && tailFrom && *prefixBytes <= *tailFrom) {
        QTextCursor cursor(m_document.get());
        cursor.setPosition(int(m_changedFrom));
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
        snapshot.m_loadedUtf8 = m_loadedUtf8;
        snapshot.m_prefixBytes = *prefixBytes;
        snapshot.m_tailFrom = *tailFrom;
        snapshot.m_span = cursor.selectedText();
        snapshot.m_spanFrom = m_changedFrom;
        // An upper bound on the length: readBack() drops the span's soft breaks, and text()
        // truncates to what it writes.
        snapshot.m_length
            = (m_changedFrom - softBefore) + snapshot.m_span.size() + (length - end - softAfter);
    } else {
        // A span that begins or ends inside a surrogate pair: the whole document is read.
        snapshot.m_span = m_document->toRawText();
        snapshot.m_length = snapshot.m_span.size();
    }
    return snapshot;
}

QString PreviewTextDocument::Snapshot::text() const
{
    // The text is never longer than the loaded parts and the span's characters.
    QString text(m_length, Qt::Uninitialized);
    QChar *out = text.data();
    const QByteArrayView loaded(m_loadedUtf8);
    // ConvertInitialBom keeps a leading U+FEFF as a character instead of skipping it; a separate
    // decoder for the tail does the same at its start.
    QStringDecoder before(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    out = before.appendToBuffer(out, loaded.first(m_prefixBytes));
    readBack(m_span, m_spanFrom, m_softBreaks, m_keptCharacters, m_standIns,
             [&out](QChar c) { *out++ = c; });
    QStringDecoder after(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    out = after.appendToBuffer(out, loaded.sliced(m_tailFrom));
    text.truncate(out - text.constData());
    return text;
}

template<typename Sink>
void PreviewTextDocument::readBack(QStringView characters, qsizetype position,
                                   const std::vector<qsizetype> &softBreaks,
                                   const std::vector<std::pair<qsizetype, QChar>> &keptCharacters,
                                   const std::vector<std::pair<QChar, QChar>> &standIns, Sink sink)
{
    // Both vectors are sorted, so each iterator starts at position and only moves forward along
    // with the characters.
    auto soft = std::lower_bound(softBreaks.cbegin(), softBreaks.cend(), position);
    auto kept
        = std::lower_bound(keptCharacters.cbegin(), keptCharacters.cend(), position, keptBefore);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const qsizetype at = position + i;
        // Soft breaks are dropped, kept characters restored, and every other character goes
        // through textCharacter().
        if (soft != softBreaks.cend() && *soft == at) {
            ++soft;
            continue;
        }
        if (kept != keptCharacters.cend() && kept->first == at) {
            sink((kept++)->second);
            continue;
        }
        sink(textCharacter(characters[i], standIns));
    }
}

bool PreviewTextDocument::isUnchanged() const
{
    const qsizetype length = m_document->characterCount() - 1;
    // A different text length means the text has changed.
    if (length - qsizetype(m_softBreaks.size()) != m_loadedLength)
        return false;
    // Before the changed span and after it the document is as loaded, so the span's text must
    // be the loaded text at the same place.
    const qsizetype end = length - m_unchangedTail;
    // An empty changed span means the whole document is as loaded.
    if (m_changedFrom >= end)
        return true;
    QTextCursor cursor(m_document.get());
    cursor.setPosition(int(m_changedFrom));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    QString changed;
    readBack(cursor.selectedText(), m_changedFrom, m_softBreaks, m_keptCharacters, m_standIns,
             [&changed](QChar c) { changed.append(c); });
    const auto softBefore
        = std::lower_bound(m_softBreaks.cbegin(), m_softBreaks.cend(), m_changedFrom)
        - m_softBreaks.cbegin();
    return loadedSpan(m_changedFrom - softBefore, changed.size()) == changed;
}

QChar PreviewTextDocument::textCharacter(QChar c,
                                         const std::vector<std::pair<QChar, QChar>> &standIns)
{
    // Block ends and line separators of the document's selected text both become line feeds.
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
        return u'\n';
    for (const auto &[standIn, original] : standIns) {
        if (c == standIn)
            return original;
    }
    return c;
}

bool PreviewTextDocument::isStandIn(QChar c) const
{
    return std::any_of(m_standIns.cbegin(), m_standIns.cend(),
                       [c](const auto &pair) { return pair.first == c; });
}

QString PreviewTextDocument::textOf(qsizetype from, qsizetype to) const
{
    QTextCursor cursor(m_document.get());
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    QString text;
    text.reserve(to - from);
    readBack(cursor.selectedText(), std::min(from, to), m_softBreaks, m_keptCharacters, m_standIns,
             [&text](QChar c) { text.append(c); });
    return text;
}

void PreviewTextDocument::insertText(QTextCursor &cursor, const QString &text)
{
    // The document's characters for the text: its line feeds end blocks, and a character that
    // the document would take for something else is held by its stand-in or keeps its place.
    QString characters = normalizeLineBreaks(text);
    std::vector<std::pair<qsizetype, QChar>> kept;
    for (qsizetype at = 0; at < characters.size(); ++at) {
        const QChar c = characters.at(at);
        if (isBlockBreakingCharacter(c)) {
            const auto standIn = std::find_if(m_standIns.cbegin(), m_standIns.cend(),
                                              [c](const auto &pair) { return pair.second == c; });
            if (standIn != m_standIns.cend()) {
                characters[at] = standIn->first;
                continue;
            }
            characters[at] = unplacedCharacter;
            // The document shows a replacement character here; the original is kept at its offset.
            kept.emplace_back(at, c);
        } else if (isStandIn(c)) {
            kept.emplace_back(at, c);
        }
    }
    // Once kept characters are inserted, undo is switched off, and nothing here turns it back on.
    if (!kept.empty())
        m_document->setUndoRedoEnabled(false);
    // Points at a local vector only during the insertion; documentChanged() reads it from the
    // change signal that insertText() emits.
    m_insertedKeptCharacters = &kept;
    cursor.insertText(characters);
    m_insertedKeptCharacters = nullptr;
}

TextRange PreviewTextDocument::documentRange(const TextRange &range) const
{
    const qsizetype start = documentPosition(range.location, true);
    return {start, documentPosition(range.end(), false) - start};
}

// A binary search counts the soft breaks before the text position. Example: one soft break at
// document position 100 gives boundary 100; text position 100 maps to 101 when afterBreak, else to
// 100, so a range starting there begins in the next block.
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
    const qsizetype newLength = m_document->characterCount() - 1;
    const qsizetype oldLength = newLength - added + removed;
    const qsizetype changeEnd = qsizetype(position) + removed;

    // Example: loaded length 10 with nothing changed (from 10, tail 10); inserting 2 at 4 gives
    // changedFrom 4, tail min(10, 10 − 4) = 6, new length 12, and the span 4 to 6.
    m_changedFrom = std::min<qsizetype>(m_changedFrom, position);
    m_unchangedTail = std::max<qsizetype>(0, std::min(m_unchangedTail, oldLength - changeEnd));
    m_changedFrom = std::min(m_changedFrom, newLength - m_unchangedTail);

    const auto first = std::lower_bound(m_softBreaks.begin(), m_softBreaks.end(), position);
    const auto last = std::lower_bound(first, m_softBreaks.end(), changeEnd);
    // Soft breaks inside the removed range are erased and the later ones shifted by the change in
    // length.
    for (auto at = m_softBreaks.erase(first, last); at != m_softBreaks.end(); ++at)
        *at += added - removed;

    const auto firstKept
        = std::lower_bound(m_keptCharacters.begin(), m_keptCharacters.end(), position, keptBefore);
    const auto lastKept
        = std::lower_bound(firstKept, m_keptCharacters.end(), changeEnd, keptBefore);
    // Kept characters inside the removed range are dropped, later ones shifted, and new ones go
    // where the erased ones were.
    auto insertAt = m_keptCharacters.erase(firstKept, lastKept);
    for (auto at = insertAt; at != m_keptCharacters.end(); ++at)
        at->first += added - removed;
    if (m_insertedKeptCharacters) {
        for (const auto &[offset, c] : *m_insertedKeptCharacters)
            insertAt = m_keptCharacters.emplace(insertAt, position + offset, c) + 1;
        return;
    }
    if (m_standIns.empty() || added == 0)
        return;
    // A stand-in the user typed is the user's own character: its place is kept.
    QTextCursor cursor(m_document.get());
    cursor.setPosition(position);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    const QString typed = cursor.selectedText();
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (isStandIn(typed.at(i)))
            insertAt = m_keptCharacters.emplace(insertAt, position + i, typed.at(i)) + 1;
    }
}
