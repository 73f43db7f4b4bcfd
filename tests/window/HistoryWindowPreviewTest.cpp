// The history window with its real preview offscreen: Space opens and closes the preview over
// the list, the search field searches inside the preview while it shows and goes back to the
// list's search afterwards, edits are saved and cancelled from the preview's keys, and a second
// show (another entry, or during the fade-out) leaves the list's search alone, and a wheel over
// the window reaches the preview.
#include "SearchWindowFixture.h"
#include "preview/ClipboardPreviewImageView.h"
#include "preview/ClipboardTextPreviewTextView.h"
#include "preview/PreviewNavButton.h"
#include "preview/PreviewTextSearch.h"
#include "support/TestImages.h"
#include "support/TestSupport.h"
#include "window/chrome/SearchField.h"
#include "window/list/ClipboardTableViewController.h"
#include "window/list/FavoriteLimitHint.h"
#include "window/list/FavoriteLimitHintOverlayView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

namespace {
class HistoryWindowPreviewTest : public SearchWindowTest
{
protected:
    ClipboardTextPreviewController &preview() { return window->textPreviewController(); }
    ClipboardTextPreviewContentView &content() { return *preview().contentView(); }
    QAbstractItemView *list() { return window->tableViewController()->tableView(); }
    QString matchLabel() { return content().matchCountLabel()->text(); }

    // Selects the first listed entry and presses Space on it.
    void previewFirstListedEntry()
    {
        pressInSearchField(Qt::Key_Down);
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Space);
        ASSERT_TRUE(preview().panel()->isVisible());
    }
    void searchInPreview(const QString &query)
    {
        typeInSearchField(query);
        scheduler.advance(PreviewTextSearch::searchDebounceInterval);
        runPreviewSearches();
    }
    void finishPreviewFade() { scheduler.advance(ClipboardTextPreviewPanel::fadeOutDuration); }
    // What the list's first row says when the pointer rests on it; nothing when it shows no
    // tooltip there.
    QString firstRowToolTip()
    {
        const QPoint middle = list()->visualRect(list()->model()->index(0, 0)).center();
        QHelpEvent help(QEvent::ToolTip, middle, list()->viewport()->mapToGlobal(middle));
        return QCoreApplication::sendEvent(list()->viewport(), &help) ? QToolTip::text()
                                                                      : QString();
    }
    void expectListSearch(const QString &text)
    {
        EXPECT_EQ(window->searchField()->text(), text);
        EXPECT_EQ(window->searchField()->placeholderText(), QStringLiteral("Search"));
        EXPECT_EQ(window->tableViewController()->searchText, text);
        EXPECT_TRUE(list()->isVisible());
    }
};

TEST_F(HistoryWindowPreviewTest, SpaceOpensThePreviewOverTheListAndClosesItBackToTheListSearch)
{
    makeHistory(
        {QStringLiteral("alpha beta alpha"), QStringLiteral("alpha other"), QStringLiteral("zzz")});
    makeWindow();
    showWindow();
    typeInSearchField(QStringLiteral("alpha"));
    previewFirstListedEntry();

    ClipboardTextPreviewPanel *panel = preview().panel();
    EXPECT_EQ(panel->parentWidget(), window.get());
    EXPECT_GE(panel->y(), ClipboardSearchWindowBase::searchAreaHeight);
    EXPECT_EQ(content().currentText(), QStringLiteral("alpha beta alpha"));
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(window->searchField()->text(), QString());
    EXPECT_EQ(window->searchField()->placeholderText(), QStringLiteral("Search in Preview"));

    // Space in the preview closes it; the list comes back as it was.
    QTest::keyClick(content().textView(), Qt::Key_Space);
    finishPreviewFade();
    EXPECT_FALSE(panel->isVisible());
    expectListSearch(QStringLiteral("alpha"));
    EXPECT_EQ(window->tableViewController()->filteredItems().size(), 2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isHideAnimationInFlight());
}

TEST_F(HistoryWindowPreviewTest, TheSearchFieldSearchesInThePreviewWhileItShows)
{
    makeHistory({QStringLiteral("one two one three one")});
    makeWindow();
    showWindow();
    previewFirstListedEntry();

    searchInPreview(QStringLiteral("one"));
    EXPECT_EQ(matchLabel(), QStringLiteral("1/3"));
    EXPECT_EQ(window->tableViewController()->searchText, QString());

    // Return is swallowed: nothing is pasted and the window stays.
    pressInSearchField(Qt::Key_Return);
    EXPECT_TRUE(pasted.isEmpty());
    EXPECT_FALSE(window->isHideAnimationInFlight());

    // Down and Up move through the matches, with wrap-around.
    const QList<std::pair<Qt::Key, QString>> moves {{Qt::Key_Down, QStringLiteral("2/3")},
                                                    {Qt::Key_Down, QStringLiteral("3/3")},
                                                    {Qt::Key_Down, QStringLiteral("1/3")},
                                                    {Qt::Key_Up, QStringLiteral("3/3")}};
    for (const auto &[key, label] : moves) {
        pressInSearchField(key);
        EXPECT_EQ(matchLabel(), label);
    }

    // Escape first empties the preview's search, then closes the preview; the window stays.
    pressInSearchField(Qt::Key_Escape);
    EXPECT_EQ(window->searchField()->text(), QString());
    EXPECT_EQ(content().totalMatchCount(), 0);
    EXPECT_TRUE(preview().panel()->isVisible());
    pressInSearchField(Qt::Key_Escape);
    finishPreviewFade();
    EXPECT_FALSE(preview().panel()->isVisible());
    EXPECT_FALSE(window->isHideAnimationInFlight());
    expectListSearch(QString());
}

TEST_F(HistoryWindowPreviewTest, CtrlSSavesAnEditAndEscapeCancelsOneWithoutClosingAnything)
{
    makeHistory({QStringLiteral("draft")});
    makeWindow();
    showWindow();
    previewFirstListedEntry();
    ClipboardTextPreviewTextView *textView = content().textView();

    content().beginTextEditing();
    EXPECT_FALSE(window->searchField()->isEnabled());
    QTest::keyClick(textView, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(textView, QStringLiteral(" one"));
    QTest::keyClick(textView, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !content().isTextEditing(); }));
    EXPECT_EQ(itemManager->items().constFirst().stringValue, QStringLiteral("draft one"));
    EXPECT_TRUE(window->searchField()->isEnabled());

    content().beginTextEditing();
    QTest::keyClicks(textView, QStringLiteral("xyz"));
    QTest::keyClick(textView, Qt::Key_Escape);
    EXPECT_FALSE(content().isTextEditing());
    EXPECT_EQ(content().currentText(), QStringLiteral("draft one"));
    EXPECT_TRUE(preview().panel()->isVisible());
    EXPECT_FALSE(window->isHideAnimationInFlight());
    EXPECT_TRUE(window->searchField()->isEnabled());
}

TEST_F(HistoryWindowPreviewTest, AnEditTheStoreCannotTakeKeepsTheEditorOpenAndSaysWhy)
{
    makeHistory({QStringLiteral("draft")});
    store->failOperation(QStringLiteral("upsert"), QStringLiteral("database or disk is full"));
    makeWindow();
    showWindow();
    previewFirstListedEntry();
    ClipboardTextPreviewTextView *textView = content().textView();

    content().beginTextEditing();
    QTest::keyClick(textView, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(textView, QStringLiteral(" kept"));
    QTest::keyClick(textView, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return beeper.count() == 1; }));

    // The user's text stays in the open editor, with the reason beside it.
    EXPECT_TRUE(content().isTextEditing());
    EXPECT_EQ(content().currentText(), QStringLiteral("draft kept"));
    EXPECT_TRUE(content().saveTextButton()->isEnabled());
    EXPECT_EQ(content().hintLabel()->text(), QStringLiteral("Not saved: database or disk is full"));
    // Nothing changed in the history or in the store.
    EXPECT_EQ(itemManager->items().constFirst().stringValue, QStringLiteral("draft"));
    EXPECT_EQ(window->tableViewController()->filteredItems().constFirst().stringValue,
              QStringLiteral("draft"));
    EXPECT_EQ(store->content(itemManager->items().constFirst().id)->stringValue,
              QStringLiteral("draft"));

    // Saved again once the store takes it: the refusal's hint goes as the save starts, and the
    // row's mark once it is stored; a window that goes then has nothing to hand on.
    store->succeedOperation(QStringLiteral("upsert"));
    QTest::keyClick(textView, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(content().hintLabel()->text(),
              QStringLiteral("Editing text. Ctrl+S to save, Esc to cancel."));
    ASSERT_TRUE(waitUntil([&] { return !content().isTextEditing(); }));
    EXPECT_EQ(itemManager->items().constFirst().stringValue, QStringLiteral("draft kept"));
    EXPECT_EQ(content().hintLabel()->text(), QStringLiteral("Press Space or Esc to close"));
    QTest::keyClick(textView, Qt::Key_Escape);
    finishPreviewFade();
    EXPECT_EQ(firstRowToolTip(), QString());
    pressInSearchField(Qt::Key_Escape);
    fade->finish();
    EXPECT_EQ(hiddenCount, 1);
    EXPECT_TRUE(closedWithEditNotSaved.isEmpty());
}

// An edit the store refuses is told however Escape and the refusal meet: the preview that
// still shows the entry says why, also once Escape has put the text back; the list marks the
// row, with a bubble once it shows; and the window that goes with the mark hands it on. A save
// that is stored says nothing.
TEST_F(HistoryWindowPreviewTest, AnEditRefusedAroundEscapeIsToldInThePreviewTheListAndOnClosing)
{
    enum class Answer
    {
        // The store answers while the editor waits; Escape then puts the text back.
        beforeEscape,
        // Escape closes the preview at once; the answer comes while it fades out, or later.
        duringFadeOut,
        afterFadeOut,
    };
    const struct
    {
        const char *name;
        Answer answer;
        bool refused;
    } cases[] = {
        {"refused before Escape", Answer::beforeEscape, true},
        {"refused while the preview fades out", Answer::duringFadeOut, true},
        {"refused once the list shows", Answer::afterFadeOut, true},
        {"stored while the preview fades out", Answer::duringFadeOut, false},
    };
    const QString reason = QStringLiteral("database or disk is full");
    for (const auto &edit : cases) {
        SCOPED_TRACE(edit.name);
        makeHistory({QStringLiteral("draft")});
        if (edit.refused)
            store->failOperation(QStringLiteral("upsert"), reason);
        makeWindow();
        showWindow();
        closedWithEditNotSaved.clear();
        const QUuid id = itemManager->items().constFirst().id;
        previewFirstListedEntry();
        ClipboardTextPreviewTextView *textView = content().textView();
        content().beginTextEditing();
        QTest::keyClicks(textView, QStringLiteral("edited "));
        const int beepsBefore = beeper.count();
        const auto answer = [this] {
            ASSERT_TRUE(itemManager->waitForPendingWork());
            QCoreApplication::sendPostedEvents();
        };
        QTest::keyClick(textView, Qt::Key_S, Qt::ControlModifier);
        if (edit.answer == Answer::beforeEscape) {
            answer();
            EXPECT_EQ(content().hintLabel()->text(), QStringLiteral("Not saved: ") + reason);
            EXPECT_EQ(content().currentText(), QStringLiteral("edited draft"));
        }
        // Escape puts the text back, or, while the save is out, closes the preview.
        QTest::keyClick(textView, Qt::Key_Escape);
        if (edit.answer == Answer::beforeEscape) {
            EXPECT_EQ(content().currentText(), QStringLiteral("draft"));
            EXPECT_EQ(content().hintLabel()->text(), QStringLiteral("Not saved: ") + reason);
            QTest::keyClick(textView, Qt::Key_Escape);
        }
        if (edit.answer == Answer::duringFadeOut)
            answer();
        finishPreviewFade();
        ASSERT_FALSE(preview().panel()->isVisible());
        if (edit.answer == Answer::afterFadeOut)
            answer();

        const FavoriteLimitHint *bubble = window->tableViewController()->rowHint(id);
        // The editor that got the answer beeped; a preview on its way out leaves the answer to
        // the bubble at the row.
        EXPECT_EQ(beeper.count(),
                  beepsBefore + (edit.refused && edit.answer == Answer::beforeEscape ? 1 : 0));
        if (edit.refused) {
            EXPECT_EQ(bubble != nullptr, edit.answer != Answer::beforeEscape);
            EXPECT_EQ(firstRowToolTip(), QStringLiteral("Not saved: ") + reason);
        } else {
            EXPECT_EQ(bubble, nullptr);
            EXPECT_NE(firstRowToolTip(), QStringLiteral("Not saved: ") + reason);
        }
        EXPECT_EQ(itemManager->items().constFirst().stringValue,
                  edit.refused ? QStringLiteral("draft") : QStringLiteral("edited draft"));

        pressInSearchField(Qt::Key_Escape);
        fade->finish();
        EXPECT_EQ(hiddenCount, 1);
        EXPECT_EQ(closedWithEditNotSaved, edit.refused ? QStringList {reason} : QStringList {});
        window.reset();
        hiddenCount = 0;
    }
}

// A change of an entry that the history did not store is told where the user looks: at the
// entry's row while the list shows, in the hint line while the preview shows another entry.
TEST_F(HistoryWindowPreviewTest, AChangeNotSavedIsToldWhereTheUserLooks)
{
    makeHistory({QStringLiteral("first"), QStringLiteral("second")});
    store->failOperation(QStringLiteral("updateAttributes"),
                         QStringLiteral("database or disk is full"));
    makeWindow();
    showWindow();
    const QUuid second = itemManager->items().at(1).id;
    const auto settle = [this] {
        ASSERT_TRUE(itemManager->waitForPendingWork());
        QCoreApplication::sendPostedEvents();
    };
    itemManager->toggleFavorite(second);
    settle();
    const FavoriteLimitHint *hint = window->tableViewController()->rowHint(second);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->bubble()->message(), QStringLiteral("Not saved"));

    previewFirstListedEntry();
    itemManager->updateTags(second, {QStringLiteral("Work")});
    settle();
    EXPECT_EQ(content().hintLabel()->text(), QStringLiteral("Not saved: database or disk is full"));
}

// The preview reports "visible" again when it moves to another entry, and when it is called
// back during its fade-out; the field then holds the preview's query, which must not become the
// list's search.
TEST_F(HistoryWindowPreviewTest, ASecondShowKeepsTheListSearch)
{
    for (const bool duringFadeOut : {false, true}) {
        SCOPED_TRACE(duringFadeOut ? "during the fade-out" : "while shown");
        makeHistory({QStringLiteral("first entry"), QStringLiteral("second entry")});
        makeWindow();
        showWindow();
        typeInSearchField(QStringLiteral("entry"));
        previewFirstListedEntry();
        searchInPreview(QStringLiteral("e"));

        if (duringFadeOut) {
            preview().hide(true);
            scheduler.advance(ClipboardTextPreviewPanel::fadeOutDuration / 2);
        }
        preview().show(window->tableViewController()->filteredItems().at(1), window.get(), list());
        finishPreviewFade();
        EXPECT_TRUE(preview().panel()->isVisible());
        EXPECT_EQ(content().currentText(), QStringLiteral("second entry"));
        EXPECT_FALSE(list()->isVisible());

        window->searchField()->clear();
        pressInSearchField(Qt::Key_Escape);
        finishPreviewFade();
        EXPECT_FALSE(preview().panel()->isVisible());
        expectListSearch(QStringLiteral("entry"));
    }
}
} // namespace

namespace {
TEST_F(HistoryWindowPreviewTest, AWheelOnTheWindowZoomsAShownImageAndScrollsAShownText)
{
    QStringList lines;
    for (int line = 0; line < 200; ++line)
        lines.append(QStringLiteral("line %1").arg(line));
    makeHistory({lines.join(u'\n')});
    makeWindow();
    showWindow();
    previewFirstListedEntry();
    QScrollBar *textScroll = content().textView()->verticalScrollBar();
    const int top = textScroll->value();
    QWheelEvent down(QPointF(300, 36), window->mapToGlobal(QPointF(300, 36)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &down);
    EXPECT_GT(textScroll->value(), top);

    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = QDateTime::currentDateTimeUtc();
    fields.contentType = ClipboardContentType::image;
    ClipboardItem image(std::move(fields));
    image.imageRepresentation = encodedImage(QSize(400, 300));
    preview().show(image, window.get(), list());
    const qreal fitted = content().imageView()->magnification();
    QWheelEvent zoom(QPointF(300, 36), window->mapToGlobal(QPointF(300, 36)), QPoint(),
                     QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &zoom);
    EXPECT_GT(content().imageView()->magnification(), fitted);
}
} // namespace

// Tab from the search field gives the list the keyboard with a row to act on, so the Space that
// follows previews it.
TEST_F(HistoryWindowPreviewTest, SpaceRightAfterTabbingIntoTheListPreviewsTheFirstEntry)
{
    makeHistory({QStringLiteral("alpha"), QStringLiteral("beta")});
    makeWindow();
    showWindow();
    QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(list(), &tabbedIn);
    QTest::keyClick(list(), Qt::Key_Space);
    ASSERT_TRUE(preview().panel()->isVisible());
    EXPECT_EQ(content().currentText(), QStringLiteral("alpha"));
}
