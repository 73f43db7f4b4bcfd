#pragma once

#include "ClipboardTableView.h"
#include "HistoryFilter.h"
#include "model/ClipboardItem.h"
#include "window/filterbar/FilterCategory.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class ClipboardItemManager;
class ClipboardListModel;
class ClipboardRowDelegate;
class Clock;
class EntryActions;
class FavoriteLimitHint;
class FileManager;
class LeavingRowsOverlay;
class NotificationCenter;
class Pasteboard;
class PasteboardItemDataProvider;
class QMimeData;
class QWidget;
class RowDragWriter;
class RowPresenter;
class RowStates;
class Scheduler;
class SourceApplications;
class TagActions;
class TagManager;
class ThumbnailCache;
class UserDefaults;

// The history list of a history window: holds every entry the window hands it, shows those
// that pass the active filter and the search text, and brings its view up to date with little
// disturbance (a few changes are animated row by row, many become one layout change, rows whose
// entry changed in place are redrawn where they stand). Keys, clicks and the star reach the
// window through the callbacks. A right click opens the entry's menu (EntryActions, with the
// tags of TagActions); a dragged row carries its entry to other applications (RowDragWriter).
// Main thread only.
class ClipboardTableViewController : public QObject, public ClipboardTableViewContextMenuProvider
{
    Q_OBJECT

public:
    // What the list works with besides its entries.
    struct Services
    {
        // The history owner: favourite outcomes, deletions and fresh snapshots.
        ClipboardItemManager &history;
        UserDefaults &defaults;
        Scheduler &scheduler;
        const Clock &clock;
        SourceApplications &applications;
        // The search forms of the entries' texts, kept across windows.
        SearchForms &searchForms;
        std::function<QString()> languageCode;
        std::function<void()> beep;

        static Services standard();
        // The standard services over another history owner.
        static Services standardFor(ClipboardItemManager &history);
    };

    // What the entry actions work with besides the list's own services.
    struct ActionServices
    {
        Pasteboard &pasteboard;
        FileManager &fileManager;
        TagManager &tags;
        // Told before Copy writes to the clipboard, so capture skips the write.
        NotificationCenter &notifications;

        static ActionServices standard();
    };

    // The rows to show beyond which a change of more than this many rows is not animated.
    static constexpr int animatedListLimit = 100;
    static constexpr int animatedChangeLimit = 50;

    ClipboardTableViewController(
        QList<ClipboardItem> items, std::function<void(const ClipboardItem &)> onItemSelected,
        std::function<void(const QUuid &)> onFavoriteToggled,
        std::function<void(const ClipboardItem &, QWidget *)> onPreviewRequested,
        Services services = Services::standard(), QObject *parent = nullptr);
    ~ClipboardTableViewController() override;

    // Every entry of the history, newest first. Writing it changes nothing until applyFilter().
    QList<ClipboardItem> items;
    // The search field's text exactly as typed.
    QString searchText;
    FilterCategory activeFilter = FilterCategory::all();

    // Paste the entry.
    std::function<void(const ClipboardItem &)> onItemSelected;
    // An entry's favourite flag was flipped.
    std::function<void(const QUuid &)> onFavoriteToggled;
    // Ask the window to hide.
    std::function<void()> onWindowHidden;
    // Open the preview for an entry; the widget gets the focus back when it closes.
    std::function<void(const ClipboardItem &, QWidget *)> onPreviewRequested;

    // The list's view, for the window to place; it is deleted with the controller unless the
    // window has made it a child of its own.
    ClipboardTableView *tableView() const { return m_tableView; }
    // The entries shown; row i shows element i.
    const QList<ClipboardItem> &filteredItems() const;

    bool matchesCurrentFilter(const ClipboardItem &item);
    // Recomputes the shown entries and updates the view, scrolling to the top when asked: at
    // once, or once texts the history store holds have been searched (see HistoryFilter).
    void applyFilter(bool scrollToTop);
    // Whether a filter is still under way.
    bool isFiltering() const { return m_filter.isFiltering(); }
    // Runs action on the list as the user will see it: at once when no filter is under way,
    // else once the filter has finished, after the actions asked for before it. Keys that act
    // on the rows (Return, the arrows, Space, Delete) go through here, so a key pressed right
    // after typing acts on what was typed.
    void whenFiltered(std::function<void()> action);
    // The rows of newItems whose entry is also in oldItems and shows differently there.
    static QList<int> reloadChangedRows(const QList<ClipboardItem> &oldItems,
                                        const QList<ClipboardItem> &newItems);
    // Brings one row in line after its entry (already stored in items) changed; row is the
    // entry's row in filteredItems, none when it is not shown.
    void updateRow(const ClipboardItem &item, std::optional<int> row);
    // Fades a deleted entry's row out, then reloads items from the history owner and
    // re-filters.
    void fadeOutRowThenRefresh(int row, std::function<void()> completion = {});
    // Shows the selection on the row that has it, and on no other.
    void refreshVisibleSelection();
    // The pictures of rows that left the list, fading out where they stood.
    const LeavingRowsOverlay &leavingRows() const { return *m_leavingRows; }

    int selectedRow() const;
    void handleDoubleClick(int row);
    // Return and the arrows: on the rows a filter under way is about to show (whenFiltered).
    void pasteSelectedItem();
    void selectNextItem();
    void selectPreviousItem();

    // Asks the window to preview the entry, with all of its text, when it can be previewed;
    // returns whether it can. A text the store cannot give whole beeps instead.
    bool requestPreview(const ClipboardItem &item);
    // Delete: the selected entry once a filter under way has finished; selects the row that
    // takes its place without moving the list.
    void deleteSelectedItem();
    // Deletes the entry: its row fades out once the history has let it go, then the list is
    // reloaded and completion runs. A deletion the history refuses is told at the row, which
    // stays.
    void deleteEntry(const QUuid &id, std::function<void()> completion = {});

    void handleFavoriteToggle(const QUuid &id);
    bool canAddFavorite() const;
    void showFavoriteLimitHint(const QUuid &id);
    // While the history can only be read, a change of the entry is refused: the user hears it
    // and reads why at its row. Returns whether it was refused.
    bool refuseWhileReadOnly(const QUuid &id);
    // Shows the message in a bubble over the entry's star, when its row is in sight, and beeps.
    void showRowHint(const QUuid &id, const QString &message);
    // The bubble shown over the entry's star (the favourite limit, a refused change), when there
    // is one.
    const FavoriteLimitHint *rowHint(const QUuid &id) const;
    // An edit of the entry that the history refused: its row says NOT SAVED, and why, for as
    // long as this list lasts or until an edit of it is saved (RowPresenter).
    void markEditNotSaved(const QUuid &id, const QString &reason);
    void clearEditNotSaved(const QUuid &id);
    // Why the latest edit still marked was not saved; none when no row is so marked.
    std::optional<QString> latestEditNotSaved() const;

    const Services &services() const { return m_services; }
    // Replaces the standard action services (tests).
    void setActionServices(ActionServices services);
    ActionServices &actionServices() const;
    EntryActions &entryActions() const { return *m_entryActions; }
    TagActions &tagActions() const { return *m_tagActions; }

    // The entry shown with this id; none when it is not shown.
    std::optional<ClipboardItem> shownItem(const QUuid &id) const;
    // The row of the entry with this id; -1 when it is not shown.
    int rowOf(const QUuid &id) const;
    // The entry's index in items; -1 when it is not there.
    qsizetype indexInItems(const QUuid &id) const;

    // The entry's menu; none for a row that is not shown.
    std::unique_ptr<QMenu> contextMenu(int row) override;
    // Rename or remove a tag name in the list's entries, redrawing the rows that change.
    void renameTagInList(const QString &from, const QString &to);
    void removeTagFromList(const QString &name);

    // The data of a dragged row; none for a row that is not shown.
    std::unique_ptr<QMimeData> pasteboardWriterForRow(int row);
    const QList<std::shared_ptr<PasteboardItemDataProvider>> &retainedDragProviders() const;

private:
    void configureTableView();
    // Brings the view to the newly filtered entries.
    void showFilteredItems(QList<ClipboardItem> newItems, bool scrollToTop);
    void selectRow(int row);
    // Selects the row without moving the list.
    void selectRowInPlace(int row);
    void runPendingActions();
    void deleteSelectedItemNow();
    void dismissHintsOfHiddenRows();
    // Fades out the pictures of these rows, about to leave the list, where they are seen.
    void fadeOutLeavingRows(const QList<qsizetype> &rows);
    // Works out the search forms of items a few milliseconds at a time while the user has not
    // typed yet, so the first keystroke does not wait for them.
    void warmUpSearchForms(qsizetype from);
    // Sets the entry's row from the history owner's own copy of it.
    void followOwner(const QUuid &id);

    Services m_services;
    HistoryFilter m_filter;
    std::unique_ptr<RowPresenter> m_presenter;
    std::unique_ptr<ThumbnailCache> m_thumbnails;
    RowStates *m_rowStates = nullptr;
    ClipboardListModel *m_model = nullptr;
    ClipboardRowDelegate *m_delegate = nullptr;
    QPointer<ClipboardTableView> m_tableView;
    LeavingRowsOverlay *m_leavingRows = nullptr;
    // The entry whose row a deletion has faded out already, while the list drops it.
    std::optional<QUuid> m_fadedOutRow;
    std::map<QUuid, std::unique_ptr<FavoriteLimitHint>> m_hints;
    // The list the search forms are being worked out for.
    QList<ClipboardItem> m_warmingItems;
    quint64 m_warmUpTask = 0;
    bool m_scrollToTopWhenFiltered = false;
    // What waits for the filter under way, oldest first.
    std::deque<std::function<void()>> m_afterFilter;
    mutable std::optional<ActionServices> m_actions;
    EntryActions *m_entryActions = nullptr;
    TagActions *m_tagActions = nullptr;
    std::unique_ptr<RowDragWriter> m_dragWriter;
};
