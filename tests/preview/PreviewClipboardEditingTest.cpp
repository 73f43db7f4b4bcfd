// Copy, cut and paste in the preview's editor, through the text view's own clipboard path, on
// texts whose first line is long enough to be laid out in several blocks.
#include "PreviewFixture.h"
#include "preview/PreviewTextDocument.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>

namespace {
// A minified JSON line of about length characters whose values hold every character the
// editor holds differently from the text: NBSP, the line and paragraph separators, the two
// noncharacters that end a frame, a ZWJ family and a character outside the BMP.
QString minifiedJson(qsizetype length)
{
    QString line = QStringLiteral("[");
    for (int i = 0; line.size() < length; ++i)
        line += QStringLiteral("{\"k%1\":\"a\u00a0b\u2028c\u2029d\ufdd0e\ufdd1f"
                               "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F600\"},")
                    .arg(i);
    return line + QStringLiteral("0]");
}

const QString firstLine = minifiedJson(10'000);
const QString longFirstLineText = firstLine + QStringLiteral("\nsecond line\u00a0\n");

class PreviewClipboardTest : public PreviewTest
{
protected:
    // Shows text from the history and begins editing it.
    void edit(const QString &text)
    {
        saveThroughHistory();
        show(addToHistory({PreviewItems::text(text)}).constFirst());
        ASSERT_TRUE(
            waitUntil([this] { return !content().isLoadingText(); }, std::chrono::seconds(60)));
        content().beginTextEditing();
        ASSERT_TRUE(content().isTextEditing());
    }

    // The document position where the first line's block number `block` begins or, with
    // atEnd, where the block before it ends; and the text position both stand for.
    std::pair<int, qsizetype> blockBoundary(int block, bool atEnd)
    {
        const QTextBlock after = textView().document()->findBlockByNumber(block);
        // Every block break of the first line is a soft one, no character of the text.
        const qsizetype textPosition = after.position() - block;
        return {atEnd ? after.position() - 1 : after.position(), textPosition};
    }

    void select(int from, int to)
    {
        QTextCursor cursor(textView().document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        textView().setTextCursor(cursor);
    }
    void placeCursor(int at) { select(at, at); }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }
    static void setClipboardText(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
    }

    // Ctrl+S, and the text the history then holds.
    QString saved()
    {
        QTest::keyClick(&textView(), Qt::Key_S, Qt::ControlModifier);
        settleHistory();
        EXPECT_FALSE(content().isTextEditing());
        return m_history->wholeItem(m_history->items().constFirst())
            ->stringValue.whole()
            .value_or(QString());
    }
};
} // namespace

TEST_F(PreviewClipboardTest, APasteInsertsExactlyItsCharactersWhereverItLands)
{
    ASSERT_GT(firstLine.size(), 2 * PreviewTextDocument::maxLineLength);
    struct Case
    {
        const char *name;
        int block;
        bool atEnd;
        QString pasted;
    };
    const QString outside = QStringLiteral("PASTED \u00a0\u2028\u2029\ufdd0\ufdd1\ue000\ue001 "
                                           "\U0001F468\u200D\U0001F469 ");
    const QList<Case> cases {
        {"at the very start", 0, false, QStringLiteral("PASTED ")},
        {"at the start, with every special character", 0, false, outside},
        {"at the end of the first block", 1, true, QStringLiteral("X")},
        {"at the start of the second block", 1, false, QStringLiteral("X")},
        {"at the end of the second block", 2, true, outside},
        {"at the start of the third block", 2, false, QStringLiteral("two\nlines")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        edit(longFirstLineText);
        ASSERT_GT(textView().document()->blockCount(), 4);
        const auto [at, textPosition] = blockBoundary(test.block, test.atEnd);
        if (test.block == 0)
            QTest::keyClick(&textView(), Qt::Key_Home, Qt::ControlModifier);
        else
            placeCursor(at);
        setClipboardText(test.pasted);
        QTest::keyClick(&textView(), Qt::Key_V, Qt::ControlModifier);
        QString expected = longFirstLineText;
        expected.insert(textPosition, test.pasted);
        EXPECT_EQ(textDifference(content().currentText(), expected), "");
        EXPECT_EQ(textDifference(saved(), expected), "");
    }
}

TEST_F(PreviewClipboardTest, ASpanCutAndPastedBackChangesNothingAndAMovedSpanKeepsItsCharacters)
{
    edit(longFirstLineText);
    const auto [secondBlock, secondText] = blockBoundary(1, false);
    const auto [thirdBlock, thirdText] = blockBoundary(2, false);
    // Spans at the start, across a soft break, and up to a block's end.
    const QList<std::pair<int, int>> spans {
        {0, 37}, {secondBlock - 30, secondBlock + 30}, {thirdBlock - 45, thirdBlock - 1}};
    for (const auto &[from, to] : spans) {
        select(from, to);
        QTest::keyClick(&textView(), Qt::Key_X, Qt::ControlModifier);
        EXPECT_FALSE(content().currentText() == longFirstLineText);
        QTest::keyClick(&textView(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(textDifference(content().currentText(), longFirstLineText), "");
    }
    EXPECT_FALSE(content().hasUnsavedTextChanges());

    // Moved from across the second block's soft break to the start of the text (the soft
    // breaks cut above are gone: the text is shown afresh).
    QTest::keyClick(&textView(), Qt::Key_Escape);
    edit(longFirstLineText);
    select(secondBlock - 30, secondBlock + 30);
    textView().cut();
    QTest::keyClick(&textView(), Qt::Key_Home, Qt::ControlModifier);
    textView().paste();
    // Sixty characters of the document, one of them the soft break.
    const QString moved = longFirstLineText.mid(secondText - 29, 59);
    QString expected = longFirstLineText;
    expected.remove(secondText - 29, 59).prepend(moved);
    EXPECT_EQ(textDifference(saved(), expected), "");
}

TEST_F(PreviewClipboardTest, CopyingOutOfThePreviewGivesTheEntrysOwnCharacters)
{
    const QString text = QStringLiteral("nbsp:\u00a0|ls:\u2028|ps:\u2029|\n") + minifiedJson(6000)
        + QStringLiteral("\n\ue000 kept as typed\n");
    saveThroughHistory();
    show(addToHistory({PreviewItems::text(text)}).constFirst());
    // In reading mode: Select All and Copy.
    QTest::keyClick(&textView(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&textView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(textDifference(clipboardText(), text), "");

    // A part across a soft break, and a cut of it while editing.
    content().beginTextEditing();
    const int thirdBlock = blockBoundary(2, false).first;
    select(thirdBlock - 100, thirdBlock + 100);
    textView().copy();
    const QString copied = clipboardText();
    EXPECT_EQ(copied.size(), 200 - 1);
    ASSERT_TRUE(text.contains(copied));
    textView().cut();
    EXPECT_EQ(clipboardText(), copied);
    EXPECT_EQ(textDifference(content().currentText(),
                             QString(text).remove(text.indexOf(copied), copied.size())),
              "");
}

TEST_F(PreviewClipboardTest, APressInsideTheSelectionPlacesTheCursorInsteadOfDragging)
{
    edit(QStringLiteral("select some of these words and press inside them"));
    select(7, 30);
    QTextCursor middle(textView().document());
    middle.setPosition(15);
    const QPoint press = textView().cursorRect(middle).center();
    QTest::mousePress(textView().viewport(), Qt::LeftButton, Qt::NoModifier, press);
    EXPECT_FALSE(textView().textCursor().hasSelection());
    EXPECT_NEAR(textView().textCursor().position(), 15, 1);
    QTest::mouseRelease(textView().viewport(), Qt::LeftButton, Qt::NoModifier, press);
}

// Where the text has no undo (its document holds soft breaks or stand-ins, or a paste needed a
// kept place), Ctrl+Z and Ctrl+Shift+Z say so and change nothing; elsewhere they undo.
TEST_F(PreviewClipboardTest, UndoWorksOrSaysWhyItDoesNothing)
{
    const QString undoHint
        = QStringLiteral("Undo is not available for this text; Esc reverts every edit.");
    struct Case
    {
        const char *name;
        QString text;
        QString pasted;
        bool undoes;
    };
    const QList<Case> cases {
        {"a plain text", QStringLiteral("plain text"), QStringLiteral("!"), true},
        {"a long line", longFirstLineText, QStringLiteral("!"), false},
        {"a line separator", QStringLiteral("a\u2028b"), QStringLiteral("!"), false},
        {"a paste of a paragraph separator", QStringLiteral("plain"), QStringLiteral("\u2029"),
         false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        edit(test.text);
        QTest::keyClick(&textView(), Qt::Key_End, Qt::ControlModifier);
        setClipboardText(test.pasted);
        textView().paste();
        const QString edited = content().currentText();
        ASSERT_EQ(edited, test.text + test.pasted);
        for (const QKeySequence::StandardKey keys : {QKeySequence::Undo, QKeySequence::Redo}) {
            QTest::keySequence(&textView(), keys);
            if (test.undoes)
                continue;
            EXPECT_EQ(content().hintLabel()->text(), undoHint);
            EXPECT_EQ(textDifference(content().currentText(), edited), "");
        }
        if (test.undoes) {
            EXPECT_EQ(content().currentText(), edited) << "undone, then redone";
        }
        QTest::keyClick(&textView(), Qt::Key_Escape);
        m_scheduler.advance(std::chrono::seconds(2));
    }
}

// A long text is read back from the editor after Ctrl+S; the save reaches the history also
// when the preview closes, or the window goes, before that.
TEST_F(PreviewClipboardTest, ASaveOfALongTextIsKeptWhenThePreviewClosesOrGoesRightAfterIt)
{
    const QString text = QStringLiteral("a long line of text; ").repeated(60'000);
    for (const bool windowGoes : {false, true}) {
        SCOPED_TRACE(windowGoes ? "the window goes" : "Escape closes the preview");
        edit(text);
        QTest::keyClick(&textView(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&textView(), QStringLiteral("!"));
        QTest::keyClick(&textView(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(content().isSaving());
        if (windowGoes) {
            m_controller.reset();
        } else {
            QTest::keyClick(&textView(), Qt::Key_Escape);
            finishFade();
            EXPECT_FALSE(m_controller->panel()->isVisible());
        }
        ASSERT_TRUE(m_history->waitForPendingWork(std::chrono::seconds(60)));
        EXPECT_TRUE(m_history->wholeItem(m_history->items().constFirst())->stringValue
                    == text + u'!');
    }
}

// The entry's whole text copied out of its own preview, or cut and pasted back in its editor, is
// captured as a copy, which takes the entry's place in the history under a new id: the edit is
// saved onto that entry, which the preview shows from then on.
TEST_F(PreviewClipboardTest, AnEditIsSavedAfterItsOwnTextWasCopiedIntoTheHistory)
{
    for (const QString &text : {QStringLiteral("a short entry"), QString(6'038, u'x')}) {
        for (const bool cutInEditor : {false, true}) {
            SCOPED_TRACE(std::to_string(text.size()) + (cutInEditor ? " cut" : " copied"));
            m_history->clearHistory(false);
            saveThroughHistory();
            const QUuid shown = addToHistory({PreviewItems::text(text)}).constFirst().id;
            show(m_history->items().constFirst());
            ASSERT_TRUE(waitUntil([this] { return !content().isLoadingText(); }));
            if (!cutInEditor) {
                QTest::keyClick(&textView(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(&textView(), Qt::Key_C, Qt::ControlModifier);
            }
            content().beginTextEditing();
            if (cutInEditor) {
                QTest::keyClick(&textView(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(&textView(), Qt::Key_X, Qt::ControlModifier);
            }
            // Captured as any copy is.
            ASSERT_EQ(clipboardText(), text);
            addToHistory({PreviewItems::text(clipboardText())});
            ASSERT_EQ(m_history->items().size(), 1);
            const QUuid copy = m_history->items().constFirst().id;
            ASSERT_NE(copy, shown);

            if (cutInEditor)
                QTest::keyClick(&textView(), Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(&textView(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(&textView(), QStringLiteral(" edited"));
            EXPECT_EQ(saved(), text + QStringLiteral(" edited"));
            EXPECT_EQ(m_history->items().constFirst().id, copy);
            EXPECT_EQ(content().currentPreviewItemID(), copy);
            EXPECT_EQ(m_controller->shownItemID(), copy);
            EXPECT_EQ(clipboardText(), text);
            m_controller->hide(false);
            finishFade();
        }
    }
}
