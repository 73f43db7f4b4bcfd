#pragma once

#include "preview/TextMatchFinder.h"

#include <QFont>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTextCursor;
class QTextDocument;
class QThread;

// An entry's text held by a text document of its own, kept in step with the text both ways, so
// that reading the document back gives the text with only the user's own changes.
//
// The document holds the text in blocks of about chunkLength units, so that no block is laid
// out whole at once and the document keeps few blocks (a block costs far more memory than its
// characters: a 10 MB text of short lines would take six times its size as one block a line,
// and a minified 10 MB line seconds to lay out). Reading back undoes these differences:
// - short lines share a block, each ended by a line break inside it (U+2028);
// - a line longer than maxLineLength is split at "soft" block breaks, which are no characters
//   of the text;
// - the characters the document holds for breaks (U+2028, U+2029, U+FDD0, U+FDD1) are held by
//   private-use stand-ins that the text does not contain; when the text leaves too few of those
//   free, the rest of them show as U+FFFD and their places are kept instead;
// - a character the user types that is one of the stand-ins keeps its place too, so it reads
//   back as typed.
// A line break the user types, of either kind, reads back as a line feed. Text put in through
// insertText (a paste) reads back as exactly its characters, and textOf reads a range back as
// the text's characters (a copy), so that a span cut and pasted back changes nothing.
// Edits are followed through the document's change reports: soft breaks and kept places move
// with the text around them and vanish when deleted, and the span that may differ from the text
// as loaded is kept, so that asking whether anything changed costs no more than that span. The
// text as loaded is kept in UTF-8 only (shared with the entry that holds it), with the places of
// every checkpointLength-th character in it, so that any span of it can be read quickly. Undo
// is offered only while the document holds the text as it is, apart from line breaks: an undone
// deletion of a soft break or a stand-in would come back as a character of the user's own. A
// paste that needs a kept place turns undo off for the same reason.
// The change reports must be exact: a fragment inserted whole (QTextCursor::insertFragment, as
// QPlainTextEdit pastes) is reported over its whole first block, soft breaks included, so text
// goes in through insertText.
//
// A document can be built on any thread and then handed to the main thread; it is used on one
// thread at a time.
class PreviewTextDocument
{
public:
    static constexpr qsizetype maxLineLength = 4096;
    static constexpr qsizetype chunkLength = 2048;
    static constexpr qsizetype checkpointLength = 4096;

    // Builds the document for text, laid out as plain text with font as its default font, on the
    // calling thread. utf8 is the same text in UTF-8 when it is at hand; it is made otherwise.
    explicit PreviewTextDocument(const QString &text, const QFont &font = QFont(),
                                 const QByteArray &utf8 = QByteArray());
    ~PreviewTextDocument();
    PreviewTextDocument(const PreviewTextDocument &) = delete;
    PreviewTextDocument &operator=(const PreviewTextDocument &) = delete;

    QTextDocument *document() const { return m_document.get(); }
    // Gives the document to thread; called on the thread it belongs to.
    void moveToThread(QThread *thread);

    // The document's content as read at one moment, turned into text on any thread. Only the
    // span that may differ from the text as loaded is read from the document; the rest is the
    // loaded text, shared.
    class Snapshot
    {
    public:
        QString text() const;

    private:
        friend class PreviewTextDocument;
        // The loaded text's bytes before the span and from the end of the span on.
        QByteArray m_loadedUtf8;
        qsizetype m_prefixBytes = 0;
        qsizetype m_tailFrom = 0;
        // The document's characters of the span, from document position m_spanFrom on.
        QString m_span;
        qsizetype m_spanFrom = 0;
        qsizetype m_length = 0;
        std::vector<qsizetype> m_softBreaks;
        std::vector<std::pair<qsizetype, QChar>> m_keptCharacters;
        std::vector<std::pair<QChar, QChar>> m_standIns;
    };
    Snapshot snapshot() const;
    // The document's content as text.
    QString text() const { return snapshot().text(); }
    // Whether the document still holds exactly the text last loaded.
    bool isUnchanged() const;
    // The text last loaded, in UTF-8.
    const QByteArray &loadedUtf8() const { return m_loadedUtf8; }
    // The document's content has been saved as the text utf8 holds (what text() read): it counts
    // as loaded, and the undo history starts afresh.
    void markLoaded(const QByteArray &utf8);

    // Where a range of the text lies in the document.
    TextRange documentRange(const TextRange &range) const;
    // The text's characters that the document's characters from position from to position to
    // stand for.
    QString textOf(qsizetype from, qsizetype to) const;
    // Puts text in at the cursor, in place of its selection, so that it reads back as exactly
    // its characters (line breaks of any kind in it become line feeds, as the history keeps
    // them). The cursor ends after it.
    void insertText(QTextCursor &cursor, const QString &text);

private:
    void build(const QString &text);
    void setLoaded(const QByteArray &utf8, qsizetype length);
    // The loaded text from position on, length characters.
    QString loadedSpan(qsizetype position, qsizetype length) const;
    // Where in the loaded UTF-8 the character at position starts; none inside a surrogate pair.
    std::optional<qsizetype> loadedOffset(qsizetype position) const;
    void documentChanged(int position, int removed, int added);
    // Passes to sink the text's characters for the document's characters from position on, by
    // the soft breaks, kept places and stand-ins given.
    template<typename Sink>
    static void readBack(QStringView characters, qsizetype position,
                         const std::vector<qsizetype> &softBreaks,
                         const std::vector<std::pair<qsizetype, QChar>> &keptCharacters,
                         const std::vector<std::pair<QChar, QChar>> &standIns, Sink sink);
    // The text's character for a character of the document, where no place is kept.
    static QChar textCharacter(QChar c, const std::vector<std::pair<QChar, QChar>> &standIns);
    bool isStandIn(QChar c) const;
    // Document position of the text position, before (false) or after (true) a soft break there.
    qsizetype documentPosition(qsizetype textPosition, bool afterBreak) const;

    std::unique_ptr<QTextDocument> m_document;
    // Document positions of the soft block breaks, ascending.
    std::vector<qsizetype> m_softBreaks;
    // Document positions whose character reads back as the one kept with them, ascending.
    std::vector<std::pair<qsizetype, QChar>> m_keptCharacters;
    // While insertText puts text in: the places it keeps, counted from the start of the text.
    const std::vector<std::pair<qsizetype, QChar>> *m_insertedKeptCharacters = nullptr;
    QByteArray m_loadedUtf8;
    qsizetype m_loadedLength = 0;
    // Where in m_loadedUtf8 the character at each multiple of checkpointLength starts (or the
    // one after, inside a surrogate pair): character position and byte offset.
    std::vector<std::pair<qsizetype, qsizetype>> m_checkpoints;
    // Stand-in and the character it holds.
    std::vector<std::pair<QChar, QChar>> m_standIns;
    // The document is the loaded content with [m_changedFrom, end - m_unchangedTail) replaced.
    qsizetype m_changedFrom = 0;
    qsizetype m_unchangedTail = 0;
};
