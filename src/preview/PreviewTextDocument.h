#pragma once

#include "preview/TextMatchFinder.h"

#include <QObject>
#include <QString>

#include <vector>

class QTextDocument;

// Keeps a text view's document in step with an entry's text, both ways, so that reading the
// document back gives the text shown with only the user's own changes.
//
// The document holds the text in blocks of about chunkLength units, so that no block is laid
// out whole at once and the document keeps few blocks (a block costs far more memory than its
// characters: a 10 MB text of short lines would take six times its size as one block a line,
// and a minified 10 MB line seconds to lay out). Reading back undoes three differences:
// - short lines share a block, each ended by a line break inside it (U+2028);
// - a line longer than maxLineLength is split at "soft" block breaks, which are no characters
//   of the text;
// - the characters the document holds for breaks (U+2028, U+2029, U+FDD0, U+FDD1) are held by
//   private-use stand-ins that the text does not contain.
// A line break the user types, of either kind, reads back as a line feed.
// Edits are followed through the document's change reports: soft breaks move with the text
// around them and vanish when deleted, and the span that may differ from the text as loaded is
// kept, so that asking whether anything changed costs no more than that span.
class PreviewTextDocument : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype maxLineLength = 4096;
    static constexpr qsizetype chunkLength = 2048;

    explicit PreviewTextDocument(QTextDocument *document, QObject *parent = nullptr);

    // Replaces the document's content by text; the undo history starts afresh.
    void load(const QString &text);
    // The document's content as text.
    QString text() const;
    // Whether the document still holds exactly the text last loaded.
    bool isUnchanged() const;

    // Where a range of the text lies in the document.
    TextRange documentRange(const TextRange &range) const;

    QTextDocument *document() const { return m_document; }

private:
    void documentChanged(int position, int removed, int added);
    // The text's character for a character of the document.
    QChar textCharacter(QChar c) const;
    // Document position of the text position, before (false) or after (true) a soft break there.
    qsizetype documentPosition(qsizetype textPosition, bool afterBreak) const;

    QTextDocument *m_document;
    // Document positions of the soft block breaks, ascending.
    std::vector<qsizetype> m_softBreaks;
    QString m_loadedText;
    // Stand-in and the character it holds.
    std::vector<std::pair<QChar, QChar>> m_standIns;
    // The document is the loaded content with [m_changedFrom, end - m_unchangedTail) replaced.
    qsizetype m_changedFrom = 0;
    qsizetype m_unchangedTail = 0;
    bool m_loading = false;
};
