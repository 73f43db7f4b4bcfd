/*
 * Runs the history list: every entry the window hands over sits in items, HistoryFilter reduces it
 * to the active category and search text, and each result is turned into the smallest visible
 * change of the ClipboardListModel that the ClipboardTableView draws through the
 * ClipboardRowDelegate. A filter may finish later than it was asked for, so row actions such as
 * paste, the arrow moves and delete wait in m_afterFilter through whenFiltered and run in order
 * once it ends. Deletions and favourite flips go to the history owner. Its answer either reloads
 * items or puts a bubble over the row's star. Rows that leave are pictured onto LeavingRowsOverlay
 * so they fade while the rest move up.
 */
#include "ClipboardTableViewController.h"

#include "ClipboardListModel.h"
#include "ClipboardTableView.h"
#include "EntryActions.h"
#include "FavoriteLimitHint.h"
#include "LeavingRowsOverlay.h"
#include "RowChanges.h"
#include "RowDragWriter.h"
#include "SourceApplications.h"
#include "TagActions.h"
#include "l10n/LanguageManager.h"
#include "model/ClipboardItemManager.h"
#include "model/PreviewableText.h"
#include "model/tags/TagManager.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/FileManager.h"
#include "window/Appearance.h"
#include "window/list/rows/ClipboardRowDelegate.h"
#include "window/list/rows/RowPresenter.h"
#include "window/list/rows/RowStates.h"
#include "window/list/rows/ThumbnailCache.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

namespace {
// Whether both lists hold the same entries in the same order.
bool hasSameRows(const QList<ClipboardItem> &a, const QList<ClipboardItem> &b)
{
    // Lists of different sizes cannot hold the same rows.
    if (a.size() != b.size())
        return false;
    // Two lists that share one buffer hold the same elements, so the walk over the ids is skipped.
    if (a.constData() == b.constData())
        return true;
    // Only ids are compared: an entry whose content changed in place still counts as the same row,
    // and the caller finds such rows with rowContentDiffers.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).id != b.at(i).id)
            return false;
    }
    return true;
}

// Keeps the view where it is while its rows or its current row change: a view moves its
// current row into sight by itself, and a row removed under it hands the current row to the
// one above.
class ViewStaysPut
{
public:
    // Saves the view's autoScroll setting and turns it off for the guard's lifetime; while it is
    // off, setting the current index or removing rows does not scroll the current row into sight.
    explicit ViewStaysPut(QAbstractItemView &view)
        : m_view(view)
        , m_autoScroll(view.hasAutoScroll())
    {
        view.setAutoScroll(false);
    }
    // Puts back the setting it found, so a nested guard, or a view that already had autoScroll
    // off, keeps its own value.
    ~ViewStaysPut() { m_view.setAutoScroll(m_autoScroll); }
    // A copy would restore the setting a second time.
    ViewStaysPut(const ViewStaysPut &) = delete;
    ViewStaysPut &operator=(const ViewStaysPut &) = delete;

private:
    QAbstractItemView &m_view;
    const bool m_autoScroll;
};

// Linear search by id that returns -1 when the id is absent; if ids repeat, the first match wins.
qsizetype indexOf(const QList<ClipboardItem> &items, const QUuid &id)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == id)
            return i;
    }
    return -1;
}
} // namespace

// The process-wide instances; actionServices() builds these on first use unless setActionServices
// gave others.
ClipboardTableViewController::ActionServices
ClipboardTableViewController::ActionServices::standard()
{
    return {
        .pasteboard = Pasteboard::general(),
        .fileManager = FileManager::shared(),
        .tags = TagManager::shared(),
        .notifications = NotificationCenter::defaultCenter(),
    };
}

ClipboardTableViewController::Services ClipboardTableViewController::Services::standard()
{
    return standardFor(ClipboardItemManager::shared());
}

ClipboardTableViewController::Services
ClipboardTableViewController::Services::standardFor(ClipboardItemManager &history)
{
    // languageCode is a lambda, so the code is resolved each time it is called and follows a
    // change of language made after construction.
    return {
        .history = history,
        .defaults = UserDefaults::standard(),
        .scheduler = Scheduler::main(),
        .clock = Clock::system(),
        .applications = SourceApplications::shared(),
        .searchForms = SearchForms::shared(),
        .languageCode = [] { return LanguageManager::shared().resolvedLanguageCode(); },
        .beep = [] { QApplication::beep(); },
    };
}

// The filter's lambda captures a reference into m_services, so m_services must stay declared
// before m_filter: members are initialised in declaration order, not in the order of this list.
ClipboardTableViewController::ClipboardTableViewController(
    QList<ClipboardItem> items, std::function<void(const ClipboardItem &)> onItemSelected,
    std::function<void(const QUuid &)> onFavoriteToggled,
    std::function<void(const ClipboardItem &, QWidget *)> onPreviewRequested, Services services,
    QObject *parent)
    : QObject(parent)
    , items(std::move(items))
    , onItemSelected(std::move(onItemSelected))
    , onFavoriteToggled(std::move(onFavoriteToggled))
    , onPreviewRequested(std::move(onPreviewRequested))
    , m_services(std::move(services))
    , m_filter(m_services.searchForms, m_services.scheduler,
               [&history = m_services.history](const QString &query, const QList<QUuid> &ids,
                                               const std::function<bool()> &isCancelled) {
                   // Searches the texts the history store holds for these ids; isCancelled lets a
                   // newer filter end a search that has been overtaken.
                   return history.searchStoredTexts(query, ids, isCancelled);
               })
    , m_presenter(std::make_unique<RowPresenter>(m_services.applications, m_services.clock,
                                                 m_services.languageCode))
    , m_thumbnails(std::make_unique<ThumbnailCache>(m_services.history.imagesFolder()))
    , m_entryActions(new EntryActions(*this))
    , m_tagActions(new TagActions(*this))
    , m_dragWriter(std::make_unique<RowDragWriter>(m_services.history))
{
    // The model starts with all of items, unfiltered, until the first applyFilter.
    configureTableView();
    // Starting at 0 takes the snapshot of items that the later slices work through.
    warmUpSearchForms(0);
}

ClipboardTableViewController::~ClipboardTableViewController()
{
    // The scheduled slice captures a raw this, so it is cancelled before the controller goes.
    if (m_warmUpTask != 0)
        m_services.scheduler.cancel(m_warmUpTask);
    // Drops the hint bubbles before the view is torn down.
    m_hints.clear();
    // The view keeps a raw pointer to this controller as its menu provider; clearing it keeps a
    // view the window still owns from calling into a destroyed controller.
    if (m_tableView)
        m_tableView->contextMenuProvider = nullptr;
    // A view the window has not taken into its own widgets is still ours.
    if (m_tableView && !m_tableView->parent())
        delete m_tableView.data();
}

void ClipboardTableViewController::configureTableView()
{
    // Row states, model and delegate are QObject children of this controller and go with it; the
    // view gets no parent, so the window can adopt it.
    m_rowStates = new RowStates(this);
    m_model = new ClipboardListModel(this);
    m_model->replaceAll(items);
    m_delegate = new ClipboardRowDelegate(*m_presenter, *m_thumbnails, *m_rowStates, this);

    m_tableView = new ClipboardTableView();
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(m_delegate);
    m_tableView->dataSource = this;
    m_tableView->contextMenuProvider = this;
    // A child of the viewport, so the fading pictures sit over the rows and go with the view.
    m_leavingRows = new LeavingRowsOverlay(m_tableView->viewport());

    // The view and the delegate store these callbacks and may outlive the controller, so each one
    // checks the guard before calling in.
    const QPointer self(this);
    m_tableView->onEnter = [self] {
        if (self)
            self->pasteSelectedItem();
    };
    m_delegate->onFavoriteToggled = [self](const QUuid &id) {
        if (self)
            self->handleFavoriteToggle(id);
    };
    // Connections that name this as their context are dropped when the controller is destroyed, so
    // these lambdas capture this without a guard.
    connect(m_tableView, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { handleDoubleClick(index.row()); });
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ClipboardTableViewController::refreshVisibleSelection);
    // Redraws only the rectangle of the row whose state changed; an id that is not shown is
    // ignored.
    connect(m_rowStates, &RowStates::changed, this, [this](const QUuid &id) {
        const int row = m_model->rowOf(id);
        if (row >= 0 && m_tableView)
            m_tableView->viewport()->update(m_tableView->visualRect(m_model->index(row)));
    });
}

const QList<ClipboardItem> &ClipboardTableViewController::filteredItems() const
{
    return m_model->items();
}

// Uses the same category and search text as applyFilter; updateRow relies on it to decide whether
// an edited entry keeps its row.
bool ClipboardTableViewController::matchesCurrentFilter(const ClipboardItem &item)
{
    return m_filter.matches(item, activeFilter, searchText);
}

void ClipboardTableViewController::applyFilter(bool scrollToTop)
{
    // A filter still under way when the next one starts hands its scroll on.
    m_scrollToTopWhenFiltered = m_scrollToTopWhenFiltered || scrollToTop;
    // The callback gets the new list either at once or after the stored texts are searched.
    // std::exchange hands over the pending scroll request and clears it, so the next filter starts
    // without one, and then the queued actions run.
    m_filter.filter(items, activeFilter, searchText, [this](QList<ClipboardItem> newItems) {
        showFilteredItems(std::move(newItems), std::exchange(m_scrollToTopWhenFiltered, false));
        runPendingActions();
    });
    // Forms of entries gone from the history are dropped once they could double the cache.
    if (m_filter.keptCount() > items.size())
        m_filter.retainOnly(items);
    // The warm-up restarts from the first entry only when items is a different list, meaning
    // another buffer or another size. Assigning a fresh snapshot from the history owner gives a
    // new buffer and restarts it; an unchanged list lets the warm-up under way carry on.
    if (items.constData() != m_warmingItems.constData() || items.size() != m_warmingItems.size())
        warmUpSearchForms(0);
}

void ClipboardTableViewController::whenFiltered(std::function<void()> action)
{
    // The queue is checked too, so an action never runs ahead of ones that are still waiting.
    if (!isFiltering() && m_afterFilter.empty()) {
        action();
        return;
    }
    m_afterFilter.push_back(std::move(action));
}

void ClipboardTableViewController::runPendingActions()
{
    // An action may start another filter, which the rest then wait for, or end the window.
    const QPointer self(this);
    // isFiltering is checked on each turn: an action that calls applyFilter leaves the rest queued
    // until that filter's callback calls here again. The self check stops the loop if an action
    // destroyed the controller.
    while (self && !m_afterFilter.empty() && !isFiltering()) {
        // The action is moved out and popped before it runs, so one that calls whenFiltered queues
        // behind the others.
        const std::function<void()> action = std::move(m_afterFilter.front());
        m_afterFilter.pop_front();
        action();
    }
}

void ClipboardTableViewController::showFilteredItems(QList<ClipboardItem> newItems,
                                                     bool scrollToTop)
{
    // A copy taken before newItems is moved into the model.
    const QList<ClipboardItem> oldItems = m_model->items();
    // Held for the whole method, so neither path moves the list by itself; only the explicit
    // scrollTo calls below do.
    const ViewStaysPut staysPut(*m_tableView);
    if (hasSameRows(oldItems, newItems)) {
        // The same entries in the same places: only rows whose entry changed are redrawn.
        QList<int> changed;
        // Row i of each list holds the same entry, as hasSameRows found, so the rows are compared
        // pairwise.
        for (int row = 0; row < newItems.size(); ++row) {
            if (rowContentDiffers(oldItems.at(row), newItems.at(row)))
                changed.append(row);
        }
        // An empty RowChanges means no insertions or removals; only the changed rows are redrawn.
        m_model->applyChanges(std::move(newItems), RowChanges(), changed);
        if (scrollToTop && m_model->rowCount() > 0)
            m_tableView->scrollTo(m_model->index(0));
        return;
    }
    // Both are worked out before newItems is moved into the model.
    const QList<int> changed = reloadChangedRows(oldItems, newItems);
    const RowChanges changes = RowChanges::between(idsOf(oldItems), idsOf(newItems));

    // For example, 150 rows to show with 60 ids inserted or removed is a big change and reloads at
    // once; 150 rows with 40 changes still animate.
    const bool bigChange
        = newItems.size() > animatedListLimit && changes.count() > animatedChangeLimit;
    // A filter that empties the list is one reload rather than many fades. From 10 rows to 1:
    // removals must reach max(5, 3) = 5, and 1 ≤ 2, so it collapses. From 4 rows the threshold is
    // max(2, 3) = 3.
    const bool collapse = newItems.size() < oldItems.size()
        && changes.removals.size() >= std::max<qsizetype>(oldItems.size() / 2, 3)
        && newItems.size() <= 2;
    if (oldItems.isEmpty() || bigChange || collapse) {
        // The selection follows its entry; when that is gone, its row keeps it.
        const int selected = selectedRow();
        m_model->replaceAll(std::move(newItems));
        if (selected >= 0 && selectedRow() < 0 && selected < m_model->rowCount())
            selectRow(selected);
    } else {
        // The pictures are taken while the old rows still stand at their places, before
        // applyChanges moves them.
        fadeOutLeavingRows(changes.removals);
        m_model->applyChanges(std::move(newItems), changes, changed);
        // Insertions are indices into the new list, so they are read from the model after
        // applyChanges.
        for (const qsizetype row : changes.insertions)
            m_rowStates->fadeIn(m_model->itemAt(int(row)).id);
    }

    if (scrollToTop && m_model->rowCount() > 0)
        m_tableView->scrollTo(m_model->index(0));
    // Bubbles of entries no longer shown are dropped, since their row is gone.
    dismissHintsOfHiddenRows();
}

void ClipboardTableViewController::warmUpSearchForms(qsizetype from)
{
    // Any pending slice is cancelled, so only one chain of slices runs.
    if (m_warmUpTask != 0)
        m_services.scheduler.cancel(std::exchange(m_warmUpTask, 0));
    // Later slices keep working through this snapshot even when items is reassigned; applyFilter
    // restarts from 0 when the lists differ.
    if (from == 0)
        m_warmingItems = items;
    // Each slice gets a budget of 4 ms, given in nanoseconds.
    constexpr qint64 sliceNs = 4'000'000;
    // prepare works until the absolute deadline and returns the index of the first entry it did
    // not reach.
    const qsizetype next = m_filter.searchForms().prepare(
        m_warmingItems, from, QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs() + sliceNs);
    // For example, with 10,000 entries and a first slice that reaches 2,500, the next slice is
    // scheduled from 2,500 with zero delay, so queued events run in between.
    if (next < m_warmingItems.size())
        m_warmUpTask = m_services.scheduler.schedule(std::chrono::milliseconds(0), [this, next] {
            // Cleared before the next call, so the cancel at its top does not aim at the task that
            // is running.
            m_warmUpTask = 0;
            warmUpSearchForms(next);
        });
}

QList<int> ClipboardTableViewController::reloadChangedRows(const QList<ClipboardItem> &oldItems,
                                                           const QList<ClipboardItem> &newItems)
{
    QList<int> rows;
    // When either list is empty, no entry can be in both.
    if (oldItems.isEmpty() || newItems.isEmpty())
        return rows;
    // Hashing the old ids keeps the check linear in the two sizes rather than their product.
    QHash<QUuid, qsizetype> oldIndex;
    oldIndex.reserve(oldItems.size());
    for (qsizetype i = 0; i < oldItems.size(); ++i)
        oldIndex.insert(oldItems.at(i).id, i);
    for (int row = 0; row < newItems.size(); ++row) {
        const auto it = oldIndex.constFind(newItems.at(row).id);
        // Entries new to the list are left out; they are inserted, not reloaded.
        if (it != oldIndex.constEnd() && rowContentDiffers(oldItems.at(*it), newItems.at(row)))
            rows.append(row);
    }
    return rows;
}

void ClipboardTableViewController::updateRow(const ClipboardItem &item, std::optional<int> row)
{
    const bool matches = matchesCurrentFilter(item);
    // A row that is given and in range means the entry is on screen.
    if (row && *row >= 0 && *row < m_model->rowCount()) {
        if (matches) {
            // Still passes the filter: the row is replaced where it stands.
            m_model->replaceRow(*row, item);
            return;
        }
        // Read before the removal, which takes the selection away.
        const bool wasSelected = selectedRow() == *row;
        // The picture is taken while the row is still there.
        fadeOutLeavingRows({*row});
        {
            const ViewStaysPut staysPut(*m_tableView);
            // The guard covers only the removal, so the selectRow below may scroll the new
            // selection into sight.
            m_model->removeRowAt(*row);
        }
        if (!wasSelected)
            return;
        // The selection stays at the same index, which now holds the entry that slid up, or moves
        // to the last row. For example, removing row 4 of 5 leaves 4 rows, and min(4, 3) = 3.
        if (m_model->rowCount() > 0)
            selectRow(std::min(*row, m_model->rowCount() - 1));
        else
            m_tableView->selectionModel()->clearSelection();
        return;
    }
    // Not shown but now passing, for example when an entry is starred under a favourites filter: a
    // full filter puts it in its place.
    if (matches)
        applyFilter(false);
}

void ClipboardTableViewController::fadeOutRowThenRefresh(int row, std::function<void()> completion)
{
    // The id is taken now, since the row index may shift before the fade ends.
    const std::optional<QUuid> id = row >= 0 && row < m_model->rowCount()
        ? std::optional(m_model->itemAt(row).id)
        : std::nullopt;
    // The fade's completion may arrive after the controller is gone, hence the QPointer check.
    auto refresh = [self = QPointer(this), id, completion = std::move(completion)] {
        if (!self)
            return;
        // Reloads from the owner, which no longer holds the deleted entry.
        self->items = self->m_services.history.items();
        // Set only around the applyFilter call, so fadeOutLeavingRows skips this already faded row
        // only when the filter result arrives within that call.
        self->m_fadedOutRow = id;
        self->applyFilter(false);
        self->m_fadedOutRow.reset();
        // completion waits for the filter, and for actions already queued, before it runs.
        if (completion)
            self->whenFiltered(completion);
    };
    // Only a row inside the viewport fades; otherwise the list is refreshed at once.
    const bool shown = row >= 0 && row < m_model->rowCount()
        && m_tableView->viewport()->rect().intersects(m_tableView->visualRect(m_model->index(row)));
    if (!shown) {
        refresh();
        return;
    }
    m_rowStates->fadeOut(m_model->itemAt(row).id, std::move(refresh));
}

void ClipboardTableViewController::fadeOutLeavingRows(const QList<qsizetype> &rows)
{
    // A hidden view has nothing to picture.
    if (!m_tableView->isVisible())
        return;
    QWidget *viewport = m_tableView->viewport();
    const QColor background = Appearance(m_tableView->palette()).windowBackground();
    // The pixmap is sized in device pixels: at a ratio of 2.0, a 400×72 row gives an 800×144
    // pixmap, drawn at its logical size.
    const qreal ratio = viewport->devicePixelRatioF();
    for (const qsizetype row : rows) {
        if (m_model->itemAt(int(row)).id == m_fadedOutRow)
            continue;
        // Clipped to the viewport: a row only partly in sight is pictured in its visible part, and
        // a row scrolled out of sight is skipped.
        const QRect rect = m_tableView->visualRect(m_model->index(int(row))) & viewport->rect();
        if (rect.isEmpty())
            continue;
        // On the window's background, so the rows that move up show only as it fades.
        QPixmap picture(rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(background);
        QPainter painter(&picture);
        // Draws only the row's region of the viewport, placed at the picture's origin.
        viewport->render(&painter, QPoint(), QRegion(rect), {});
        painter.end();
        m_leavingRows->fadeOut(picture, rect);
    }
}

void ClipboardTableViewController::refreshVisibleSelection()
{
    // Tells the row states which entry has the selection, by id, or none when nothing is selected.
    const int row = selectedRow();
    m_rowStates->selectionMoved(row >= 0 ? std::optional(m_model->itemAt(row).id) : std::nullopt,
                                true);
}

int ClipboardTableViewController::selectedRow() const
{
    // The view uses single selection, so the first selected row is the only one.
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void ClipboardTableViewController::selectRow(int row)
{
    const QModelIndex index = m_model->index(row);
    // ClearAndSelect makes this row both the current row and the only selected one, so the arrow
    // keys move on from it.
    m_tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // An explicit scroll, which brings the row into sight even while a ViewStaysPut guard is held.
    m_tableView->scrollTo(index);
}

void ClipboardTableViewController::selectRowInPlace(int row)
{
    const ViewStaysPut staysPut(*m_tableView);
    m_tableView->selectionModel()->setCurrentIndex(m_model->index(row),
                                                   QItemSelectionModel::ClearAndSelect);
}

void ClipboardTableViewController::handleDoubleClick(int row)
{
    // A row that is out of range, such as -1, is ignored.
    if (row >= 0 && row < m_model->rowCount() && onItemSelected)
        onItemSelected(m_model->itemAt(row));
}

void ClipboardTableViewController::pasteSelectedItem()
{
    // Runs on the rows shown once the filter ends: the selected entry, or with nothing selected
    // the top row; an empty list pastes nothing.
    whenFiltered([this] {
        if (!onItemSelected)
            return;
        const int row = selectedRow();
        if (row >= 0 && row < m_model->rowCount())
            onItemSelected(m_model->itemAt(row));
        else if (m_model->rowCount() > 0)
            onItemSelected(m_model->itemAt(0));
    });
}

void ClipboardTableViewController::selectNextItem()
{
    whenFiltered([this] {
        if (m_model->rowCount() == 0)
            return;
        const int row = selectedRow();
        // With nothing selected the first row is chosen, and the last row stays put. For example,
        // with 3 rows and row 2 selected, min(3, 2) = 2.
        selectRow(row < 0 ? 0 : std::min(row + 1, m_model->rowCount() - 1));
    });
}

void ClipboardTableViewController::selectPreviousItem()
{
    whenFiltered([this] {
        if (m_model->rowCount() == 0)
            return;
        const int row = selectedRow();
        // With nothing selected, or at row 0, row 0 is chosen.
        selectRow(row <= 0 ? 0 : row - 1);
    });
}

bool ClipboardTableViewController::requestPreview(const ClipboardItem &item)
{
    if (!canPreview(item))
        return false;
    // The preview reads a text the store holds whole itself, off the main thread.
    if (onPreviewRequested)
        onPreviewRequested(item, m_tableView);
    return true;
}

void ClipboardTableViewController::deleteSelectedItem()
{
    whenFiltered([this] { deleteSelectedItemNow(); });
}

void ClipboardTableViewController::deleteSelectedItemNow()
{
    const int row = selectedRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QUuid id = m_model->itemAt(row).id;
    // The read-only check comes before input is turned off, so a refusal leaves the view taking
    // input.
    if (refuseWhileReadOnly(id))
        return;
    const int count = m_model->rowCount();
    // For example, with 5 rows, deleting row 4 (the last) selects row 3 afterwards, while deleting
    // row 2 selects row 2, the next entry after it slides up; with a single row nothing is chosen
    // (-1).
    const int selectAfter = count < 2 ? -1 : (row == count - 1 ? row - 1 : row);
    // Turned back on in the completion, which deleteEntry calls on every outcome that reaches a
    // live controller.
    m_tableView->setAcceptsInput(false);
    deleteEntry(id, [self = QPointer(this), id, selectAfter] {
        if (!self)
            return;
        self->m_tableView->setAcceptsInput(true);
        // A refused deletion leaves the entry, and its selection, where they were.
        if (const int kept = self->m_model->rowOf(id); kept >= 0)
            self->selectRowInPlace(kept);
        else if (selectAfter >= 0 && selectAfter < self->m_model->rowCount())
            self->selectRowInPlace(selectAfter);
        else if (self->m_model->rowCount() > 0)
            self->selectRowInPlace(0);
    });
}

void ClipboardTableViewController::deleteEntry(const QUuid &id, std::function<void()> completion)
{
    // The completion still runs after a refusal, so a caller waiting on it can undo what it set
    // up.
    if (refuseWhileReadOnly(id)) {
        if (completion)
            completion();
        return;
    }
    // The history answers with an Expected<void>: success, or the reason the deletion failed.
    m_services.history.deleteItem(
        id,
        [self = QPointer(this), id, completion = std::move(completion)](Expected<void> deleted) {
            if (!self)
                return;
            if (deleted) {
                // rowOf gives -1 for an entry that is not shown; fadeOutRowThenRefresh then
                // refreshes at once.
                self->fadeOutRowThenRefresh(self->m_model->rowOf(id), completion);
                return;
            }
            // The entry is back in the history, marked with why.
            self->items = self->m_services.history.items();
            self->applyFilter(false);
            // The hint comes after the new filter, so it points at the row's place in the
            // refreshed list.
            self->showRowHint(id,
                              localized(QStringLiteral("history.delete_failed.short"),
                                        QStringLiteral("Not deleted")));
            if (completion)
                self->whenFiltered(completion);
        });
}

void ClipboardTableViewController::handleFavoriteToggle(const QUuid &id)
{
    // The id is looked up in items, the whole history, not just the rows shown; an unknown id does
    // nothing.
    const qsizetype index = indexOf(items, id);
    if (index < 0 || refuseWhileReadOnly(id))
        return;
    const int row = m_model->rowOf(id);
    // The limit is checked only when starring; unstarring is always allowed.
    if (!items.at(index).isFavorite && !canAddFavorite()) {
        showFavoriteLimitHint(id);
        return;
    }
    // The local copy flips first, so the row redraws at once; the owner is told through
    // onFavoriteToggled.
    items[index].isFavorite = !items.at(index).isFavorite;
    updateRow(items.at(index), row >= 0 ? std::optional(row) : std::nullopt);
    if (onFavoriteToggled)
        onFavoriteToggled(id);
    // Runs after the callback, so the row ends up matching the owner's flag, whether the owner
    // took the flip or not.
    followOwner(id);
}

void ClipboardTableViewController::followOwner(const QUuid &id)
{
    const QList<ClipboardItem> owned = m_services.history.items();
    const qsizetype ownedIndex = indexOf(owned, id);
    const qsizetype index = indexOf(items, id);
    // Nothing to do when either copy lacks the entry or the two flags already agree.
    if (ownedIndex < 0 || index < 0
        || owned.at(ownedIndex).isFavorite == items.at(index).isFavorite)
        return;
    items[index].isFavorite = owned.at(ownedIndex).isFavorite;
    const int row = m_model->rowOf(id);
    updateRow(items.at(index), row >= 0 ? std::optional(row) : std::nullopt);
}

bool ClipboardTableViewController::canAddFavorite() const
{
    // Counts favourites across all of items, not only the rows shown.
    const auto favorites = std::count_if(items.cbegin(), items.cend(),
                                         [](const ClipboardItem &item) { return item.isFavorite; });
    // For example, with a limit of 20, 19 favourites allows another and 20 does not.
    return favorites < ClipboardItemManager::effectiveFavoriteLimit(m_services.defaults);
}

void ClipboardTableViewController::showFavoriteLimitHint(const QUuid &id)
{
    showRowHint(
        id, localized(QStringLiteral("favorite.limit_reached"), QStringLiteral("已达收藏上限")));
}

bool ClipboardTableViewController::refuseWhileReadOnly(const QUuid &id)
{
    if (!m_services.history.isReadOnly())
        return false;
    showRowHint(id,
                localized(QStringLiteral("history.read_only.refused"),
                          QStringLiteral("History is read-only")));
    return true;
}

void ClipboardTableViewController::showRowHint(const QUuid &id, const QString &message)
{
    const int row = m_model->rowOf(id);
    const QRect rowRect = row >= 0 ? m_tableView->visualRect(m_model->index(row)) : QRect();
    // A bubble is shown only for a row in sight of a visible view; the beep sounds either way.
    if (row >= 0 && m_tableView->isVisible()
        && m_tableView->viewport()->rect().intersects(rowRect)) {
        const QRect star = ClipboardRowDelegate::starRect(rowRect);
        // One bubble per entry, reused; the map creates an empty pointer for a new id.
        auto &hint = m_hints[id];
        if (!hint)
            hint = std::make_unique<FavoriteLimitHint>(m_services.scheduler);
        // The star's rectangle is mapped from viewport to global coordinates, where the bubble is
        // placed.
        hint->show(message,
                   QRect(m_tableView->viewport()->mapToGlobal(star.topLeft()), star.size()));
    }
    if (m_services.beep)
        m_services.beep();
}

const FavoriteLimitHint *ClipboardTableViewController::rowHint(const QUuid &id) const
{
    const auto it = m_hints.find(id);
    // An entry whose bubble object exists but shows nothing yields null.
    return it == m_hints.end() || !it->second->bubble() ? nullptr : it->second.get();
}

void ClipboardTableViewController::markEditNotSaved(const QUuid &id, const QString &reason)
{
    m_presenter->markEditNotSaved(id, reason);
    // Redraws the whole viewport rather than looking up the entry's row.
    m_tableView->viewport()->update();
}

void ClipboardTableViewController::clearEditNotSaved(const QUuid &id)
{
    m_presenter->clearEditNotSaved(id);
    m_tableView->viewport()->update();
}

std::optional<QString> ClipboardTableViewController::latestEditNotSaved() const
{
    return m_presenter->latestEditNotSaved();
}

void ClipboardTableViewController::dismissHintsOfHiddenRows()
{
    // Erasing an entry destroys its bubble.
    std::erase_if(m_hints, [this](const auto &hint) { return m_model->rowOf(hint.first) < 0; });
}

// What the entry actions, the tags and drag-out reach -------------------------------------

void ClipboardTableViewController::setActionServices(ActionServices services)
{
    m_actions.emplace(services);
}

ClipboardTableViewController::ActionServices &ClipboardTableViewController::actionServices() const
{
    // Built on first use when no services were set; the member is mutable so this const accessor
    // can fill it.
    if (!m_actions)
        m_actions.emplace(ActionServices::standard());
    return *m_actions;
}

std::optional<ClipboardItem> ClipboardTableViewController::shownItem(const QUuid &id) const
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return std::nullopt;
    return m_model->itemAt(row);
}

int ClipboardTableViewController::rowOf(const QUuid &id) const
{
    return m_model->rowOf(id);
}

qsizetype ClipboardTableViewController::indexInItems(const QUuid &id) const
{
    return indexOf(items, id);
}

std::unique_ptr<QMenu> ClipboardTableViewController::contextMenu(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    return m_entryActions->contextMenu(m_model->itemAt(row));
}

void ClipboardTableViewController::renameTagInList(const QString &from, const QString &to)
{
    // items and the model's rows are updated separately; only the first occurrence of the name in
    // each entry is renamed, and only model rows that held the name are replaced and redrawn.
    for (ClipboardItem &item : items) {
        if (const qsizetype at = item.tags.indexOf(from); at >= 0)
            item.tags[at] = to;
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        ClipboardItem item = m_model->itemAt(row);
        if (const qsizetype at = item.tags.indexOf(from); at >= 0) {
            item.tags[at] = to;
            m_model->replaceRow(row, std::move(item));
        }
    }
}

void ClipboardTableViewController::removeTagFromList(const QString &name)
{
    // removeAll returns how many it removed, so only rows that held the tag are replaced.
    for (ClipboardItem &item : items)
        item.tags.removeAll(name);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        ClipboardItem item = m_model->itemAt(row);
        if (item.tags.removeAll(name) > 0)
            m_model->replaceRow(row, std::move(item));
    }
}

std::unique_ptr<QMimeData> ClipboardTableViewController::pasteboardWriterForRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    // The row's entry is handed to the drag writer, which builds the data that the drag carries.
    return m_dragWriter->pasteboardWriter(m_model->itemAt(row));
}

const QList<std::shared_ptr<PasteboardItemDataProvider>> &
ClipboardTableViewController::retainedDragProviders() const
{
    // The data providers the drag writer keeps for drags it has already started.
    return m_dragWriter->retainedDragProviders();
}
