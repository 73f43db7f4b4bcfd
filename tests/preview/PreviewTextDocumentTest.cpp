/*
 * Tests PreviewTextDocument, which loads a text into a QTextDocument split into blocks near a
 * chunk length and reads the text back after edits. The splits are soft breaks: each takes a
 * document position but is absent from text(), and documentRange maps text offsets to document
 * positions across them. isUnchanged compares the current text with the loaded one, so undoing an
 * edit by hand reads as unchanged. Edits go through cursors on the QTextDocument, or through a
 * ClipboardTextPreviewTextView for cut, copy and paste.
 */
#include "preview/PreviewTextDocument.h"

#include "preview/ClipboardTextPreviewTextView.h"
#include "support/QtPrinters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {
// Letters separated by a no-break space, U+2028, U+2029, a noncharacter and a private-use
// character, all of which must come back unchanged.
const QString specialCharacters = QStringLiteral("a\u00a0b\u2028c\u2029d\ufdd0e\ue000f");

class PreviewTextDocumentTest : public ::testing::Test
{
protected:
    void load(const QString &text) { m_text = std::make_unique<PreviewTextDocument>(text); }
    QTextDocument &document() { return *m_text->document(); }

    // Works in document positions, which count every soft break; callers map text offsets with
    // documentRange wherever a break may lie before the position.
    void insert(int position, const QString &text)
    {
        QTextCursor cursor(&document());
        cursor.setPosition(position);
        cursor.insertText(text);
    }
    void remove(int position, int length)
    {
        QTextCursor cursor(&document());
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    std::unique_ptr<PreviewTextDocument> m_text;
};

// Builds a single line with no line feeds from numbered pieces, so that neighbouring stretches
// differ, and cuts it to exactly length characters.
QString longLine(qsizetype length)
{
    QString line;
    for (qsizetype i = 0; line.size() < length; ++i)
        line += QStringLiteral("{\"k%1\":[1,2,3]},").arg(i);
    return line.left(length);
}
} // namespace

TEST_F(PreviewTextDocumentTest, ReadsBackEveryCharacterAsLoaded)
{
    // Covers the empty text, empty and trailing lines, a line long enough to be split, one exactly
    // maxLineLength long, two long lines joined by U+2029, and 5000 surrogate pairs.
    const QList<QString> texts {
        QString(),
        QStringLiteral("one\ntwo\n\nthree\n"),
        specialCharacters,
        QStringLiteral("start\n") + longLine(20'000) + QStringLiteral("\nend"),
        longLine(PreviewTextDocument::maxLineLength),
        longLine(9000) + QStringLiteral("\u2029") + longLine(9000),
        QStringLiteral("\U0001F600").repeated(5000),
    };
    for (const QString &text : texts) {
        load(text);
        EXPECT_EQ(m_text->text(), text);
        EXPECT_TRUE(m_text->isUnchanged());
    }
}

TEST_F(PreviewTextDocumentTest, KeepsBlocksNearTheChunkLength)
{
    load(longLine(PreviewTextDocument::maxLineLength) + QStringLiteral("\nshort"));
    // A line of exactly maxLineLength stays one block, so together with "short" there are two.
    EXPECT_EQ(document().blockCount(), 2);
    load(QStringLiteral("a short line\n").repeated(1000));
    // 1000 lines of 13 characters make 13000, and the expected count follows from that total and
    // chunkLength, not from the number of lines.
    EXPECT_EQ(document().blockCount(), 13000 / PreviewTextDocument::chunkLength + 1);
    load(longLine(10'000'000));
    EXPECT_GT(document().blockCount(), 10'000'000 / PreviewTextDocument::chunkLength);
    for (QTextBlock block = document().begin(); block.isValid(); block = block.next())
        ASSERT_LE(block.length(), PreviewTextDocument::chunkLength + 1);
}

TEST_F(PreviewTextDocumentTest, EditsChangeOnlyWhatTheUserChanged)
{
    load(specialCharacters);
    // Inserting and then removing the same character reads as unchanged again, since the check
    // compares text, not whether an edit happened.
    insert(0, QStringLiteral("X"));
    EXPECT_EQ(m_text->text(), QStringLiteral("X") + specialCharacters);
    EXPECT_FALSE(m_text->isUnchanged());
    remove(0, 1);
    EXPECT_TRUE(m_text->isUnchanged());

    const QString line = longLine(10'000);
    load(line);
    // The first block's length minus its separator is the document position of the first soft
    // break.
    const int firstBreak = document().begin().length() - 1;
    // Typing around and deleting a soft break, and a line break of the user's own.
    insert(firstBreak, QStringLiteral("ab"));
    // "ab" fills firstBreak and firstBreak + 1 and pushes the soft break to firstBreak + 2, so
    // this line feed lands just after the break and reads back right after "ab".
    insert(firstBreak + 3, QStringLiteral("\n"));
    EXPECT_EQ(m_text->text(),
              line.left(firstBreak) + QStringLiteral("ab\n") + line.mid(firstBreak));
    remove(firstBreak, 4);
    EXPECT_EQ(m_text->text(), line);
    EXPECT_TRUE(m_text->isUnchanged());
    // With the blocks joined, firstBreak now holds the character that followed the break, so
    // removing it drops line[firstBreak].
    remove(firstBreak, 1);
    EXPECT_EQ(m_text->text(), line.left(firstBreak) + line.mid(firstBreak + 1));
    EXPECT_FALSE(m_text->isUnchanged());
    // The same length and characters, but a line break where the text had none.
    load(line);
    // Deleting the soft break and typing a line feed in its place keeps the document's characters,
    // but the line feed is the user's own and reads back as one.
    remove(firstBreak, 1);
    insert(firstBreak, QStringLiteral("\n"));
    EXPECT_FALSE(m_text->isUnchanged());
    EXPECT_EQ(m_text->text(), line.left(firstBreak) + u'\n' + line.mid(firstBreak));
}

TEST_F(PreviewTextDocumentTest, MapsTextRangesAcrossSoftBreaks)
{
    const QString line = longLine(10'000);
    load(line);
    const qsizetype firstBreak = document().begin().length() - 1;
    // {firstBreak - 2, 4} straddles the break, so its document range covers the break as well as
    // the four characters.
    const TextRange spanning = m_text->documentRange({firstBreak - 2, 4});
    QTextCursor cursor(&document());
    cursor.setPosition(int(spanning.location));
    cursor.setPosition(int(spanning.end()), QTextCursor::KeepAnchor);
    EXPECT_EQ(cursor.selectedText().remove(QChar::ParagraphSeparator), line.mid(firstBreak - 2, 4));
    const TextRange after = m_text->documentRange({firstBreak, 3});
    // Text offset firstBreak is the first character after the break, one position further on in
    // the document.
    EXPECT_EQ(after.location, firstBreak + 1);
    // Every soft break lies before offset 9990, so the offset shifts by blockCount() - 1, one
    // position per break.
    EXPECT_EQ(m_text->documentRange({9990, 5}).location, 9990 + document().blockCount() - 1);
}

TEST_F(PreviewTextDocumentTest, PrivateUseCharactersTypedOrPastedReadBackAsTyped)
{
    // The text's line separator is held by the first free private-use character, U+E000.
    const QString text = QStringLiteral("a\u2028b\u2029c");
    load(text);
    // Loading leaves nothing on the undo stack.
    EXPECT_FALSE(document().isUndoAvailable());
    const QString typed = QStringLiteral("\ue000\ue001x\ue000");
    // Typed private-use characters, U+E000 among them, read back as typed and not as line
    // separators.
    insert(1, typed.left(1));
    insert(2, typed.mid(1));
    EXPECT_EQ(m_text->text(), u'a' + typed + text.mid(1));
    EXPECT_FALSE(m_text->isUnchanged());
    // Deleting what was typed gives back the text as loaded, stand-ins and all.
    remove(1, int(typed.size()));
    EXPECT_EQ(m_text->text(), text);
    EXPECT_TRUE(m_text->isUnchanged());
    // Typed over a selection that held a stand-in, and pasted across a soft break.
    insert(0, QStringLiteral("\ue000"));
    // After the insert at 0, position 2 holds the character for U+2028; replacing it with U+E001
    // leaves U+E001 in the text and no separator.
    remove(2, 1);
    insert(2, QStringLiteral("\ue001"));
    EXPECT_EQ(m_text->text(), QStringLiteral("\ue000a\ue001b\u2029c"));

    const QString line = longLine(10'000) + QStringLiteral("\u2028");
    load(line);
    const int firstBreak = document().begin().length() - 1;
    // Inserted at the soft break, the two U+E000 must still read back as themselves and not as the
    // U+2028 that ends this text.
    insert(firstBreak, QStringLiteral("\ue000\ue000"));
    EXPECT_EQ(m_text->text(),
              line.left(firstBreak) + QStringLiteral("\ue000\ue000") + line.mid(firstBreak));
}

TEST_F(PreviewTextDocumentTest, ATextUsingEveryPrivateUseCharacterKeepsItsBreaksInPlace)
{
    QString everyPrivateUse;
    // All 6400 private-use characters appear, so none is free to hold the U+2028 breaks, which
    // must still come back in place.
    for (char16_t c = 0xE000; c <= 0xF8FF; ++c)
        everyPrivateUse.append(QChar(c));
    const QString text = QStringLiteral("\u2028") + everyPrivateUse
        + QStringLiteral("\u2029x\ufdd0") + QStringLiteral("\ufdd1\nend\u2028");
    load(text);
    EXPECT_EQ(m_text->text(), text);
    EXPECT_TRUE(m_text->isUnchanged());
    // The breaks without a stand-in move with the text around them and vanish when deleted.
    insert(0, QStringLiteral("\ue000>"));
    EXPECT_EQ(m_text->text(), QStringLiteral("\ue000>") + text);
    // Removes the inserted pair and the leading U+2028, which gives text.mid(1).
    remove(0, 3);
    EXPECT_EQ(m_text->text(), text.mid(1));
    insert(0, QStringLiteral("\u2028"));
    EXPECT_FALSE(m_text->isUnchanged()) << "a line break typed is a line feed";
    EXPECT_EQ(m_text->text(), u'\n' + text.mid(1));
}

// Edits anywhere (around soft breaks, stand-ins and surrogate pairs, at either end), with saves
// in between: typed, deleted, and cut, copied and pasted through the text view's clipboard
// path. Reading back gives what the edits made of the text, and a copy gives the text's own
// characters.
TEST_F(PreviewTextDocumentTest, ReadsBackWhatRandomEditsMade)
{
    const QString pieces[]
        = {QStringLiteral("x"),          QStringLiteral("new words "), QStringLiteral("\n"),
           QStringLiteral("\U0001F600"), QStringLiteral("\u2028"),     QStringLiteral("\ue000")};
    // Pasted from outside: each character stays as it is.
    const QString pasted[] = {QStringLiteral("\u00a0"),
                              QStringLiteral("\u2028"),
                              QStringLiteral("\u2029x\ufdd0\ufdd1"),
                              QStringLiteral("\ue000\ue001"),
                              QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
                              QStringLiteral("two\nlines")};
    QClipboard &clipboard = *QGuiApplication::clipboard();
    ClipboardTextPreviewTextView view;
    view.setEditable(true);
    // A fixed seed makes a failing edit repeat, and SCOPED_TRACE reports its number.
    std::mt19937 random(11);
    for (QString text : {longLine(20'000) + QStringLiteral("\ntail\n") + specialCharacters,
                         QStringLiteral("\U0001F600 line\n").repeated(1500)}) {
        // load destroys the previous document, so the view lets go of it first.
        view.setPreviewDocument(nullptr);
        load(text);
        view.setPreviewDocument(m_text.get());
        // Selects a text range in the view by mapping it to document positions, so the selection
        // can span soft breaks.
        const auto place = [&](qsizetype from, qsizetype to) {
            const TextRange range = m_text->documentRange({from, to - from});
            QTextCursor cursor(&document());
            cursor.setPosition(int(range.location));
            cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
            view.setTextCursor(cursor);
        };
        for (int edit = 0; edit < 400; ++edit) {
            SCOPED_TRACE(edit);
            // Picks an offset between from and the text's end, stepping back off the low half of a
            // surrogate pair.
            const auto at = [&](qsizetype from) {
                qsizetype position
                    = std::uniform_int_distribution<qsizetype>(from, text.size())(random);
                // Never between the halves of a pair.
                if (position > 0 && position < text.size() && text.at(position).isLowSurrogate())
                    --position;
                return position;
            };
            const qsizetype position = at(0);
            const qsizetype end = std::min(at(position), position + 40);
            // end comes from at() unless the 40-character cap picks it, and the cap can land on a
            // low surrogate, in which case last takes in the rest of the pair.
            const qsizetype last
                = end < text.size() && text.at(end).isLowSurrogate() ? end + 1 : end;
            switch (random() % 4) {
            case 0: {
                const QString piece = pieces[random() % std::size(pieces)];
                insert(int(m_text->documentRange({position, 0}).location), piece);
                // A line break the user types reads back as a line feed.
                text.insert(position, piece == u"\u2028" ? QStringLiteral("\n") : piece);
                break;
            }
            case 1: {
                // The document range counts any soft breaks inside it, so the removal takes
                // exactly last - position text characters.
                const TextRange range = m_text->documentRange({position, last - position});
                remove(int(range.location), int(range.length));
                text.remove(position, last - position);
                break;
            }
            case 2: {
                // Cut, and pasted elsewhere, or copied and pasted over a selection.
                const QString span = text.mid(position, last - position);
                place(position, last);
                const bool cut = random() % 2 == 0;
                if (cut) {
                    view.cut();
                    text.remove(position, span.size());
                } else {
                    view.copy();
                }
                // Whether cut or copied, the clipboard holds the text's own characters, with the
                // soft breaks left out.
                ASSERT_EQ(clipboard.text(), span);
                const qsizetype target = at(0);
                // After a cut the paste is a plain insertion; after a copy it replaces up to 10
                // characters from target.
                qsizetype over = cut ? target : std::min(at(target), target + 10);
                if (over < text.size() && text.at(over).isLowSurrogate())
                    ++over;
                place(target, over);
                view.paste();
                text.replace(target, over - target, span);
                break;
            }
            default: {
                clipboard.setText(pasted[random() % std::size(pasted)]);
                place(position, position);
                view.paste();
                // Unlike a typed U+2028, a pasted one stays U+2028, so the expected text gains the
                // clipboard string unchanged.
                text.insert(position, clipboard.text());
                break;
            }
            }
            ASSERT_EQ(textDifference(m_text->text(), text), "");
            // Every 50th edit marks the current text as loaded, as a save does, so later edits are
            // measured against that text.
            if (edit % 50 == 49)
                m_text->markLoaded(text.toUtf8());
        }
    }
    view.setPreviewDocument(nullptr);
}
