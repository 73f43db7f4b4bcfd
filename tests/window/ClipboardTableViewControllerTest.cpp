#include "ListTestSupport.h"
#include "l10n/LanguageManager.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/WindowPixels.h"
#include "window/Appearance.h"
#include "window/list/ClipboardTableView.h"
#include "window/list/EntryActions.h"
#include "window/list/FavoriteLimitHint.h"
#include "window/list/FavoriteLimitHintOverlayView.h"
#include "window/list/LeavingRowsOverlay.h"
#include "window/list/TagActions.h"
#include "window/list/rows/ClipboardRowDelegate.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
QList<ClipboardItem> texts(int count, const QString &prefix = QStringLiteral("entry "))
{
    QList<ClipboardItem> items;
    for (int i = 0; i < count; ++i)
        items << textItem(prefix + QString::number(i));
    return items;
}

class ListTest : public ::testing::Test
{
protected:
    void makeList(QList<ClipboardItem> items)
    {
        list = std::make_unique<ClipboardTableViewController>(
            std::move(items), [this](const ClipboardItem &item) { pasted << item.id; },
            [this](const QUuid &id) {
                toggled << id;
                if (forwardToOwner)
                    environment->history->toggleFavorite(id);
            },
            [this](const ClipboardItem &item, QWidget *) { previewed << item.id; },
            environment->services());
        tester = std::make_unique<QAbstractItemModelTester>(
            view()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void showList()
    {
        view()->resize(680, 500);
        view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view()));
    }

    // The owner's notifications are delivered while the settings they read still exist.
    void TearDown() override
    {
        environment->history->waitForPendingWork();
        QCoreApplication::processEvents();
    }

    ClipboardTableView *view() const { return list->tableView(); }
    QPoint rowCentre(int row) const
    {
        return view()->visualRect(view()->model()->index(row, 0)).center();
    }
    QPoint starCentre(int row) const
    {
        return ClipboardRowDelegate::starRect(view()->visualRect(view()->model()->index(row, 0)))
            .center();
    }
    // A press and release, then the second press as a double click and its release.
    void doubleClick(QPoint pos)
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, pos);
    }
    QList<QUuid> shownIds() const
    {
        QList<QUuid> ids;
        for (const ClipboardItem &item : list->filteredItems())
            ids << item.id;
        return ids;
    }

    std::unique_ptr<ListEnvironment> environment = std::make_unique<ListEnvironment>();
    std::unique_ptr<ClipboardTableViewController> list;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QList<QUuid> pasted;
    QList<QUuid> toggled;
    QList<QUuid> previewed;
    bool forwardToOwner = false;
};
} // namespace

TEST_F(ListTest, StartsUnfilteredWithEveryEntry)
{
    makeList(texts(5));
    EXPECT_EQ(list->filteredItems().size(), 5);
    EXPECT_EQ(view()->model()->rowCount(), 5);
    EXPECT_EQ(list->activeFilter, FilterCategory::all());
    EXPECT_TRUE(list->searchText.isEmpty());
}

TEST_F(ListTest, SmallChangesAreAnimatedRowByRowLargeOnesBecomeOneLayoutChange)
{
    const struct
    {
        const char *name;
        int before;
        int after; // the first entries of the same pool, unless newAtTop
        bool newAtTop;
        bool layoutChange;
    } cases[] = {
        {"first fill", 0, 3, false, true},
        {"one new entry on 120 rows", 120, 120, true, false},
        {"100 to 160 rows", 100, 160, false, true},
        {"150 to 90 rows", 150, 90, false, false},
        {"10 to 2 rows", 10, 2, false, true},
        {"10 to 3 rows", 10, 3, false, false},
        {"4 to 2 rows", 4, 2, false, false},
    };
    for (const auto &c : cases) {
        const QList<ClipboardItem> pool = texts(200);
        makeList({});
        list->items = pool.mid(0, c.before);
        environment->applyFilter(*list, false);
        QSignalSpy layouts(view()->model(), &QAbstractItemModel::layoutChanged);
        QSignalSpy inserted(view()->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(view()->model(), &QAbstractItemModel::rowsRemoved);

        list->items = pool.mid(0, c.after);
        if (c.newAtTop)
            list->items.prepend(textItem(QStringLiteral("new")));
        environment->applyFilter(*list, false);

        EXPECT_EQ(layouts.size(), c.layoutChange ? 1 : 0) << c.name;
        EXPECT_EQ(inserted.isEmpty() && removed.isEmpty(), c.layoutChange) << c.name;
        EXPECT_EQ(list->filteredItems().size(), list->items.size()) << c.name;
        EXPECT_EQ(view()->model()->rowCount(), list->items.size()) << c.name;
    }
}

TEST_F(ListTest, ARowWhoseEntryChangedInPlaceIsRedrawnWhereItStands)
{
    makeList(texts(3));
    environment->applyFilter(*list, false);
    QSignalSpy changed(view()->model(), &QAbstractItemModel::dataChanged);
    list->items[1].stringValue = QStringLiteral("edited");
    list->items[1].contentHash = list->items[1].computedContentHash();
    list->items[2].updatedAt = list->items[2].updatedAt.addSecs(60);
    environment->applyFilter(*list, false);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(list->filteredItems().at(1).stringValue, "edited");
}

TEST_F(ListTest, SelectionFollowsItsEntryAcrossALayoutChange)
{
    QList<ClipboardItem> items = texts(150, QStringLiteral("a "));
    items += texts(150, QStringLiteral("b "));
    makeList(items);
    environment->applyFilter(*list, false);
    list->selectNextItem(); // row 0
    for (int i = 0; i < 160; ++i)
        list->selectNextItem();
    const QUuid selected = list->filteredItems().at(list->selectedRow()).id;
    ASSERT_EQ(list->filteredItems().at(list->selectedRow()).stringValue, "b 10");

    list->searchText = QStringLiteral("b ");
    QSignalSpy layouts(view()->model(), &QAbstractItemModel::layoutChanged);
    environment->applyFilter(*list, true);
    ASSERT_EQ(layouts.size(), 1);
    ASSERT_EQ(list->filteredItems().size(), 150);
    EXPECT_EQ(list->filteredItems().at(list->selectedRow()).id, selected);
}

TEST_F(ListTest, UnfavouritingUnderTheFavouritesFilterMovesTheSelection)
{
    QList<ClipboardItem> items = texts(3);
    for (ClipboardItem &item : items)
        item.isFavorite = true;
    makeList(items);
    list->activeFilter = FilterCategory::favorites();
    environment->applyFilter(*list, false);

    const struct
    {
        int selectedRow;
        int expectedSelection; // -1: none
    } steps[] = {{1, 1}, {1, 0}, {0, -1}};
    for (const auto &step : steps) {
        if (list->selectedRow() < 0)
            list->selectNextItem();
        while (list->selectedRow() < step.selectedRow)
            list->selectNextItem();
        while (list->selectedRow() > step.selectedRow)
            list->selectPreviousItem();
        const QUuid id = list->filteredItems().at(step.selectedRow).id;
        list->handleFavoriteToggle(id);
        EXPECT_EQ(list->selectedRow(), step.expectedSelection);
        EXPECT_EQ(list->filteredItems().size(), list->items.size() - toggled.size());
    }
    EXPECT_EQ(toggled.size(), 3);
}

TEST_F(ListTest, KeysPasteMoveAndPreview)
{
    QList<ClipboardItem> items = texts(2);
    items << makeItem(ClipboardContentType::file, QStringLiteral("a.txt"),
                      [](auto &f) { f.filePath = QStringLiteral("/tmp/a.txt"); });
    makeList(items);
    showList();

    // Return with nothing selected pastes the top row.
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(pasted, QList<QUuid> {items.at(0).id});

    // Up with no selection selects row 0; Up on row 0 and Down on the last row stay.
    list->selectPreviousItem();
    EXPECT_EQ(list->selectedRow(), 0);
    QTest::keyClick(view(), Qt::Key_Up);
    EXPECT_EQ(list->selectedRow(), 0);
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(list->selectedRow(), 2);
    list->selectNextItem();
    EXPECT_EQ(list->selectedRow(), 2);

    // Space previews text, not a file.
    QTest::keyClick(view(), Qt::Key_Space);
    EXPECT_TRUE(previewed.isEmpty());
    list->selectPreviousItem();
    QTest::keyClick(view(), Qt::Key_Space);
    EXPECT_EQ(previewed, QList<QUuid> {items.at(1).id});
    QTest::keyClick(view(), Qt::Key_Enter);
    EXPECT_EQ(pasted.last(), items.at(1).id);
}

TEST_F(ListTest, DeleteKeysDeleteTheSelectedEntryThroughTheOwner)
{
    const QList<ClipboardItem> items = texts(3);
    environment = std::make_unique<ListEnvironment>(
        std::vector<ClipboardItem>(items.cbegin(), items.cend()));
    makeList(environment->history->items());
    showList();

    // Nothing selected: nothing happens.
    QTest::keyClick(view(), Qt::Key_Backspace);
    EXPECT_EQ(environment->history->items().size(), 3);

    list->selectNextItem();
    list->selectNextItem();
    list->selectNextItem();
    const QUuid last = list->filteredItems().at(2).id;
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_FALSE(view()->acceptsInput());
    // A key pressed while the row fades out is dropped, not taken as a second deletion.
    QTest::keyClick(view(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([this] { return view()->acceptsInput(); }));
    EXPECT_FALSE(shownIds().contains(last));
    EXPECT_EQ(list->filteredItems().size(), 2);
    EXPECT_EQ(list->selectedRow(), 1);

    QTest::keyClick(view(), Qt::Key_Backspace);
    ASSERT_TRUE(
        waitUntil([this] { return list->filteredItems().size() == 1 && view()->acceptsInput(); }));
    EXPECT_EQ(list->selectedRow(), 0);
}

// A deletion the history refuses is not shown as done: the row stays, marked, selected, and a
// bubble says so. While the history can only be read, deleting, favourites and tags are refused
// before anything changes, with a word at the row.
TEST_F(ListTest, RefusedChangesLeaveTheRowAndSaySo)
{
    const QList<ClipboardItem> items = texts(3);
    environment = std::make_unique<ListEnvironment>(
        std::vector<ClipboardItem>(items.cbegin(), items.cend()));
    makeList(environment->history->items());
    showList();
    environment->store->failOperation(u"markDeleted"_qs, u"database or disk is full"_qs);

    list->selectNextItem();
    const QUuid first = list->filteredItems().at(0).id;
    QTest::keyClick(view(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([this] { return view()->acceptsInput(); }));
    EXPECT_EQ(shownIds(), idsOf(items));
    EXPECT_EQ(list->selectedRow(), 0);
    EXPECT_EQ(list->filteredItems().at(0).storeFailure->kind,
              ClipboardItem::StoreFailure::Kind::notDeleted);
    ASSERT_NE(list->rowHint(first), nullptr);
    EXPECT_EQ(list->rowHint(first)->bubble()->message(), u"Not deleted"_qs);
    EXPECT_EQ(environment->beeps, 1);

    environment->store->setReadOnly(true);
    const QUuid second = list->filteredItems().at(1).id;
    list->entryActions().deleteFromMenu(second);
    forwardToOwner = true;
    list->handleFavoriteToggle(second);
    list->tagActions().toggleTag(u"Work"_qs, second);
    environment->history->waitForPendingWork();
    EXPECT_EQ(environment->beeps, 4);
    EXPECT_EQ(environment->history->items().size(), 3);
    EXPECT_TRUE(toggled.isEmpty());
    EXPECT_FALSE(list->filteredItems().at(1).isFavorite);
    EXPECT_TRUE(list->filteredItems().at(1).tags.isEmpty());
    EXPECT_EQ(list->rowHint(second)->bubble()->message(), u"History is read-only"_qs);
    EXPECT_EQ(environment->store->callLog(), QStringList {callText(u"markDeleted"_qs, {first})});
}

TEST_F(ListTest, ADeletedRowOutOfSightGoesAtOnceAVisibleOneFadesFirst)
{
    const QList<ClipboardItem> items = texts(20);
    environment = std::make_unique<ListEnvironment>(
        std::vector<ClipboardItem>(items.cbegin(), items.cend()));
    makeList(environment->history->items());
    showList();

    const QUuid below = list->filteredItems().at(15).id;
    environment->history->deleteItem(below);
    bool refreshed = false;
    list->fadeOutRowThenRefresh(15, [&refreshed] { refreshed = true; });
    EXPECT_TRUE(refreshed);
    EXPECT_FALSE(shownIds().contains(below));

    const QUuid top = list->filteredItems().at(0).id;
    environment->history->deleteItem(top);
    refreshed = false;
    list->fadeOutRowThenRefresh(0, [&refreshed] { refreshed = true; });
    EXPECT_FALSE(refreshed);
    EXPECT_TRUE(shownIds().contains(top));
    ASSERT_TRUE(waitUntil([&refreshed] { return refreshed; }));
    EXPECT_FALSE(shownIds().contains(top));
    EXPECT_EQ(list->filteredItems().size(), 18);
    // Faded once, where it stood, not a second time as it leaves.
    EXPECT_EQ(list->leavingRows().count(), 0);
}

TEST_F(ListTest, RowsLeavingByASearchOrAFavouriteFadeOutWhereTheyStood)
{
    QList<ClipboardItem> items
        = texts(4, QStringLiteral("apple ")) + texts(2, QStringLiteral("pear "));
    items[1].isFavorite = true;
    items[2].isFavorite = true;
    makeList(items);
    showList();
    // The list over the window's background, as the window shows it.
    const auto picture = [this] {
        QImage image(view()->size(), QImage::Format_RGB32);
        image.fill(Appearance(view()->palette()).windowBackground());
        QPainter painter(&image);
        painter.drawPixmap(view()->viewport()->pos(), view()->viewport()->grab());
        return image;
    };
    const auto rowBand = [](int row) {
        return QRect(0, row * ClipboardTableView::rowHeight, 680, ClipboardTableView::rowHeight);
    };

    // The pears leave the list at once; their pictures fade out where they stood.
    list->searchText = QStringLiteral("apple");
    environment->applyFilter(*list, false);
    EXPECT_EQ(list->filteredItems().size(), 4);
    EXPECT_EQ(list->leavingRows().count(), 2);
    EXPECT_TRUE(WindowPixels::holdsText(picture(), rowBand(5)));
    ASSERT_TRUE(waitUntil([this] { return list->leavingRows().count() == 0; }));
    EXPECT_FALSE(WindowPixels::holdsText(picture(), rowBand(5)));

    // A favourite taken off under the favourites filter leaves the same way.
    list->activeFilter = FilterCategory::favorites();
    environment->applyFilter(*list, false);
    ASSERT_TRUE(waitUntil([this] { return list->leavingRows().count() == 0; }));
    ASSERT_EQ(list->filteredItems().size(), 2);
    list->handleFavoriteToggle(list->filteredItems().at(1).id);
    EXPECT_EQ(list->filteredItems().size(), 1);
    EXPECT_EQ(list->leavingRows().count(), 1);
    EXPECT_TRUE(WindowPixels::holdsText(picture(), rowBand(1)));
}

namespace {
struct RecordingMenuProvider : ClipboardTableViewContextMenuProvider
{
    std::unique_ptr<QMenu> contextMenu(int row) override
    {
        rows << row;
        return nullptr;
    }
    QList<int> rows;
};
} // namespace

TEST_F(ListTest, ClicksPasteSelectAndLeaveTheStarToItself)
{
    makeList(texts(3));
    showList();
    RecordingMenuProvider menus;
    view()->contextMenuProvider = &menus;

    // A right click below the rows asks for no menu; one on a row selects it first.
    QContextMenuEvent below(QContextMenuEvent::Mouse, QPoint(100, 400),
                            view()->mapToGlobal(QPoint(100, 400)));
    QCoreApplication::sendEvent(view()->viewport(), &below);
    EXPECT_TRUE(menus.rows.isEmpty());
    const QPoint second = rowCentre(1);
    QContextMenuEvent onRow(QContextMenuEvent::Mouse, second,
                            view()->viewport()->mapToGlobal(second));
    QCoreApplication::sendEvent(view()->viewport(), &onRow);
    EXPECT_EQ(menus.rows, QList<int> {1});
    EXPECT_EQ(list->selectedRow(), 1);

    // A click on the star toggles without selecting.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, starCentre(0));
    EXPECT_EQ(toggled, QList<QUuid> {list->filteredItems().at(0).id});
    EXPECT_TRUE(list->filteredItems().at(0).isFavorite);
    EXPECT_EQ(list->selectedRow(), 1);

    // A double click pastes the row clicked, not the selected one; outside the rows, nothing.
    doubleClick(rowCentre(2));
    EXPECT_EQ(pasted, QList<QUuid> {list->filteredItems().at(2).id});
    doubleClick(QPoint(100, 400));
    EXPECT_EQ(pasted.size(), 1);

    // A double click on the star never pastes.
    doubleClick(starCentre(0));
    EXPECT_EQ(pasted.size(), 1);
    view()->contextMenuProvider = nullptr;
}

TEST_F(ListTest, TheFavouriteLimitRefusesWithABeepAndABubble)
{
    // As many favourites as the limit, between a plain entry at the top and one far below.
    QList<ClipboardItem> items = texts(1002);
    for (int i = 1; i <= 1000; ++i)
        items[i].isFavorite = true;
    makeList(items);
    showList();

    LanguageManager::shared().setLanguage(AppLanguage::chinese);
    list->handleFavoriteToggle(items.at(0).id);
    LanguageManager::shared().setLanguage(AppLanguage::english);
    EXPECT_EQ(environment->beeps, 1);
    EXPECT_TRUE(toggled.isEmpty());
    EXPECT_FALSE(list->filteredItems().at(0).isFavorite);
    const FavoriteLimitHint *hint = list->rowHint(items.at(0).id);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->bubble()->message(), QStringLiteral("已达收藏上限"));

    // A refusal for a row out of sight only beeps.
    list->handleFavoriteToggle(items.at(1001).id);
    EXPECT_EQ(environment->beeps, 2);
    EXPECT_EQ(list->rowHint(items.at(1001).id), nullptr);

    // Removing a favourite is never refused.
    list->handleFavoriteToggle(items.at(1).id);
    EXPECT_EQ(toggled, QList<QUuid> {items.at(1).id});
    EXPECT_FALSE(list->filteredItems().at(1).isFavorite);
    EXPECT_EQ(environment->beeps, 2);
}

TEST_F(ListTest, TheStarShowsWhatTheOwnerDecided)
{
    // The owner holds 1000 favourites; the list has seen only 999 of them.
    QList<ClipboardItem> stored = texts(1001);
    for (int i = 1; i < 1001; ++i)
        stored[i].isFavorite = true;
    environment = std::make_unique<ListEnvironment>(
        std::vector<ClipboardItem>(stored.cbegin(), stored.cend()));
    QList<ClipboardItem> seen = environment->history->items();
    const QUuid plain = stored.at(0).id;
    for (ClipboardItem &item : seen) {
        if (item.id == stored.at(1000).id)
            item.isFavorite = false;
    }
    forwardToOwner = true;
    makeList(seen);

    list->handleFavoriteToggle(plain);
    EXPECT_EQ(toggled, QList<QUuid> {plain});
    const int row = int(std::find_if(list->filteredItems().cbegin(), list->filteredItems().cend(),
                                     [&](const ClipboardItem &i) { return i.id == plain; })
                        - list->filteredItems().cbegin());
    EXPECT_FALSE(list->filteredItems().at(row).isFavorite);

    // Accepted once there is room.
    environment->history->toggleFavorite(stored.at(1).id);
    list->handleFavoriteToggle(plain);
    EXPECT_TRUE(list->filteredItems().at(row).isFavorite);
}

TEST_F(ListTest, TheBubbleSitsOverTheStarAndGoesOnItsOwnTime)
{
    QList<ClipboardItem> items = texts(1001);
    for (int i = 1; i < 1001; ++i)
        items[i].isFavorite = true;
    makeList(items);
    showList();
    const QUuid id = items.at(0).id;
    ManualScheduler &time = environment->scheduler;

    list->handleFavoriteToggle(id);
    const FavoriteLimitHint *hint = list->rowHint(id);
    ASSERT_NE(hint, nullptr);
    FavoriteLimitHintOverlayView *bubble = hint->bubble();
    const QRect star(
        view()->viewport()->mapToGlobal(
            ClipboardRowDelegate::starRect(view()->visualRect(view()->model()->index(0, 0)))
                .topLeft()),
        QSize(ClipboardRowDelegate::starSize, ClipboardRowDelegate::starSize));
    // Once slid in: centred over the star, the capsule's bottom edge 2 pixels above its top.
    ASSERT_TRUE(waitUntil(
        [&] { return bubble->pos().x() + bubble->width() / 2 == star.center().x() + 1; }));
    EXPECT_EQ(bubble->mapToGlobal(bubble->capsuleRect().bottomLeft()).y() + 1, star.top() - 2);
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Another refusal replaces it and starts the time again.
    time.advance(std::chrono::milliseconds(1000));
    list->handleFavoriteToggle(id);
    EXPECT_NE(hint->bubble(), nullptr);
    time.advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(hint->isDismissing());
    time.advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(hint->isDismissing());
    EXPECT_NE(hint->bubble(), nullptr);
    time.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(list->rowHint(id), nullptr);
    EXPECT_EQ(time.pendingCount(), 0u);
}

TEST(FavoriteLimitHintOverlayViewTest, TheCapsuleFitsItsMessageWithinBounds)
{
    EXPECT_EQ(FavoriteLimitHintOverlayView(QStringLiteral("Full")).fittingSize(), QSize(140, 74));
    EXPECT_EQ(FavoriteLimitHintOverlayView(QString(200, QLatin1Char('x'))).fittingSize(),
              QSize(260, 74));
}

TEST_F(ListTest, ASearchShowsALongTextFoundInTheStoreOnceTheStoreHasAnswered)
{
    const QString filler = QString(10'000, u'x');
    const QList<ClipboardItem> items {textItem(filler + QStringLiteral(" far needle")),
                                      textItem(filler), textItem(QStringLiteral("short"))};
    environment = std::make_unique<ListEnvironment>(
        std::vector<ClipboardItem>(items.cbegin(), items.cend()));
    // The list holds what memory keeps: the long texts' prefixes.
    makeList(environment->history->items());
    ASSERT_FALSE(list->items.constFirst().stringValue.isWhole());

    list->searchText = QStringLiteral("NEEDLE");
    environment->applyFilter(*list, true);
    EXPECT_EQ(shownIds(), QList {items.at(0).id});

    // A search the next one replaces never answers.
    list->searchText = QStringLiteral("far");
    list->applyFilter(true);
    list->searchText = QStringLiteral("short");
    environment->applyFilter(*list, true);
    EXPECT_EQ(shownIds(), QList {items.at(2).id});
}

namespace {
// Newest first: a long text that lacks the word searched for beyond what memory keeps of it,
// so that a search waits for the store, then entries decided at once.
QList<ClipboardItem> entriesForASlowSearch()
{
    return {textItem(QString(10'000, u'x') + QStringLiteral(" nothing")),
            textItem(QStringLiteral("plain")), textItem(QStringLiteral("lark two")),
            textItem(QStringLiteral("lark three"))};
}
} // namespace

TEST_F(ListTest, KeysPressedWhileTheStoreIsSearchedActOnTheFinishedResult)
{
    const QList<ClipboardItem> items = entriesForASlowSearch();
    environment = std::make_unique<ListEnvironment>(
        std::vector<ClipboardItem>(items.cbegin(), items.cend()));
    environment->store->delayOperation(QStringLiteral("textsContaining"),
                                       std::chrono::milliseconds(300));
    makeList(environment->history->items());
    showList();
    const auto search = [this](const QString &text) {
        list->searchText = text;
        list->applyFilter(true);
        ASSERT_TRUE(list->isFiltering());
    };
    const auto finished = [this] {
        return waitUntil([this] {
            environment->scheduler.advance(std::chrono::milliseconds(0));
            return !list->isFiltering();
        });
    };

    // The search field's Down, Down and Return: on the list as it stood they would paste
    // "plain".
    search(QStringLiteral("lark"));
    list->selectNextItem();
    list->selectNextItem();
    list->pasteSelectedItem();
    EXPECT_TRUE(pasted.isEmpty());
    EXPECT_EQ(list->selectedRow(), -1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(shownIds(), (QList {items.at(2).id, items.at(3).id}));
    EXPECT_EQ(pasted, QList {items.at(3).id});

    // The list's own keys: Return with nothing selected pastes the top row of what was
    // typed, not the long text; an arrow moves within the rows found.
    list->searchText.clear();
    environment->applyFilter(*list, true);
    view()->selectionModel()->clear();
    search(QStringLiteral("two"));
    QTest::keyClick(view(), Qt::Key_Return);
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(pasted.size(), 1);
    EXPECT_EQ(list->selectedRow(), -1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(pasted.last(), items.at(2).id);
    EXPECT_EQ(list->selectedRow(), 0);

    // With no filter under way, keys act at once.
    list->searchText.clear();
    environment->applyFilter(*list, true);
    view()->selectionModel()->clear();
    list->selectNextItem();
    EXPECT_EQ(list->selectedRow(), 0);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(pasted.last(), items.at(0).id);
}

TEST_F(ListTest, AKeyboardDeletionLeavesTheListWhereItIs)
{
    const QList<ClipboardItem> items = texts(12);
    environment = std::make_unique<ListEnvironment>(
        std::vector<ClipboardItem>(items.cbegin(), items.cend()));
    makeList(environment->history->items());
    showList();
    const auto scrolled = [this] { return view()->verticalScrollBar()->value(); };

    // Scrolled a little, the lowest row shown is cut by the bottom edge; a click on what shows
    // of it selects it where it stands.
    view()->verticalScrollBar()->setValue(2 * ClipboardTableView::rowHeight + 10);
    const int position = scrolled();
    const int lowest = view()->indexAt(QPoint(340, view()->viewport()->height() - 5)).row();
    const QRect lowestRect = view()->visualRect(view()->model()->index(lowest, 0));
    ASSERT_GT(lowestRect.bottom(), view()->viewport()->height());
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                      QPoint(340, view()->viewport()->height() - 5));
    ASSERT_EQ(list->selectedRow(), lowest);
    ASSERT_EQ(scrolled(), position);

    // Deleting it selects the row that takes its place, cut as it was, and nothing scrolls.
    const QUuid next = list->filteredItems().at(lowest + 1).id;
    QTest::keyClick(view(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([this] { return view()->acceptsInput(); }));
    EXPECT_EQ(list->selectedRow(), lowest);
    EXPECT_EQ(list->filteredItems().at(lowest).id, next);
    EXPECT_EQ(scrolled(), position);

    // The same for the row at the top cut by the top edge.
    const int top = view()->indexAt(QPoint(340, 2)).row();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(340, 2));
    ASSERT_EQ(list->selectedRow(), top);
    QTest::keyClick(view(), Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([this] { return view()->acceptsInput(); }));
    EXPECT_EQ(list->selectedRow(), top);
    EXPECT_EQ(scrolled(), position);
}

TEST_F(ListTest, ALongCopyMadeWhileTheListShowsIsFoundBeforeAndAfterTheStoreHasIt)
{
    environment->store->delayOperation(QStringLiteral("upsert"), std::chrono::milliseconds(500));
    makeList(environment->history->items());
    list->searchText = QStringLiteral("needle");
    environment->applyFilter(*list, false);
    EXPECT_TRUE(shownIds().isEmpty());

    // A copy of 4 MB whose match lies far beyond what memory keeps of it once it is stored:
    // the window gets the history while the store is still writing it.
    const ClipboardItem copy = textItem(QString(4 * 1024 * 1024, u'x') + QStringLiteral(" needle"));
    environment->history->addItem(copy);
    list->items = environment->history->items();
    ASSERT_TRUE(list->items.constFirst().stringValue.isWhole());
    environment->applyFilter(*list, false);
    EXPECT_EQ(shownIds(), QList {copy.id});

    // Stored: the history keeps its start, and the copy stays found, as typing goes on too.
    ASSERT_TRUE(environment->history->waitForPendingWork());
    list->items = environment->history->items();
    ASSERT_FALSE(list->items.constFirst().stringValue.isWhole());
    for (const QString &query : {QStringLiteral("needle"), QStringLiteral("needl"),
                                 QStringLiteral("x needle"), QStringLiteral("needles")}) {
        list->searchText = query;
        environment->applyFilter(*list, false);
        EXPECT_EQ(shownIds(), query == u"needles" ? QList<QUuid>() : QList {copy.id})
            << query.toStdString();
    }
}
