#include "preview/PreviewTextDocument.h"

#include "support/QtPrinters.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {
const QString specialCharacters = QStringLiteral("a\u00a0b\u2028c\u2029d\ufdd0e\ue000f");

class PreviewTextDocumentTest : public ::testing::Test
{
protected:
    PreviewTextDocumentTest()
    {
        m_document.setDocumentLayout(new QPlainTextDocumentLayout(&m_document));
    }

    void insert(int position, const QString &text)
    {
        QTextCursor cursor(&m_document);
        cursor.setPosition(position);
        cursor.insertText(text);
    }
    void remove(int position, int length)
    {
        QTextCursor cursor(&m_document);
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    QTextDocument m_document;
    PreviewTextDocument m_text {&m_document};
};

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
        m_text.load(text);
        EXPECT_EQ(m_text.text(), text);
        EXPECT_TRUE(m_text.isUnchanged());
    }
}

TEST_F(PreviewTextDocumentTest, KeepsBlocksNearTheChunkLength)
{
    m_text.load(longLine(PreviewTextDocument::maxLineLength) + QStringLiteral("\nshort"));
    EXPECT_EQ(m_document.blockCount(), 2);
    m_text.load(QStringLiteral("a short line\n").repeated(1000));
    EXPECT_EQ(m_document.blockCount(), 13000 / PreviewTextDocument::chunkLength + 1);
    m_text.load(longLine(10'000'000));
    EXPECT_GT(m_document.blockCount(), 10'000'000 / PreviewTextDocument::chunkLength);
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
        ASSERT_LE(block.length(), PreviewTextDocument::chunkLength + 1);
}

TEST_F(PreviewTextDocumentTest, EditsChangeOnlyWhatTheUserChanged)
{
    m_text.load(specialCharacters);
    insert(0, QStringLiteral("X"));
    EXPECT_EQ(m_text.text(), QStringLiteral("X") + specialCharacters);
    EXPECT_FALSE(m_text.isUnchanged());
    remove(0, 1);
    EXPECT_TRUE(m_text.isUnchanged());

    const QString line = longLine(10'000);
    m_text.load(line);
    const int firstBreak = m_document.begin().length() - 1;
    // Typing around and deleting a soft break, and a line break of the user's own.
    insert(firstBreak, QStringLiteral("ab"));
    insert(firstBreak + 3, QStringLiteral("\n"));
    EXPECT_EQ(m_text.text(), line.left(firstBreak) + QStringLiteral("ab\n") + line.mid(firstBreak));
    remove(firstBreak, 4);
    EXPECT_EQ(m_text.text(), line);
    EXPECT_TRUE(m_text.isUnchanged());
    remove(firstBreak, 1);
    EXPECT_EQ(m_text.text(), line.left(firstBreak) + line.mid(firstBreak + 1));
    EXPECT_FALSE(m_text.isUnchanged());
    // The same length and characters, but a line break where the text had none.
    m_text.load(line);
    remove(firstBreak, 1);
    insert(firstBreak, QStringLiteral("\n"));
    EXPECT_FALSE(m_text.isUnchanged());
    EXPECT_EQ(m_text.text(), line.left(firstBreak) + u'\n' + line.mid(firstBreak));
}

TEST_F(PreviewTextDocumentTest, MapsTextRangesAcrossSoftBreaks)
{
    const QString line = longLine(10'000);
    m_text.load(line);
    const qsizetype firstBreak = m_document.begin().length() - 1;
    const TextRange spanning = m_text.documentRange({firstBreak - 2, 4});
    QTextCursor cursor(&m_document);
    cursor.setPosition(int(spanning.location));
    cursor.setPosition(int(spanning.end()), QTextCursor::KeepAnchor);
    EXPECT_EQ(cursor.selectedText().remove(QChar::ParagraphSeparator), line.mid(firstBreak - 2, 4));
    const TextRange after = m_text.documentRange({firstBreak, 3});
    EXPECT_EQ(after.location, firstBreak + 1);
    EXPECT_EQ(m_text.documentRange({9990, 5}).location, 9990 + m_document.blockCount() - 1);
}
