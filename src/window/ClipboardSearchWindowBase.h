#pragma once

#include "WindowFade.h"
#include "app/ClipboardSearchWindowProtocol.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/MouseDownMonitor.h"
#include "preview/ClipboardTextPreviewController.h"
#include "window/filterbar/FilterCategory.h"

#include <QWidget>

#include <memory>

class ClipboardItemManager;
class ClipboardTableViewController;
class EdgeResizeView;
class FadeCurtain;
class FilterBarView;
class PinButton;
class QLabel;
class SearchField;
class UserDefaults;
class WindowActivator;
class WindowDragView;
class Workspace;
enum class SearchFieldCommand;

// What a history window needs of the desktop and the history.
struct ClipboardSearchWindowServices
{
    WindowActivator &activator;
    Workspace &workspace;
    ClipboardItemManager &itemManager;
    UserDefaults &defaults;
    // Reports presses anywhere on the desktop while the window is up.
    std::unique_ptr<MouseDownMonitor> clickOutsideMonitor;
    // The entrance and exit.
    std::unique_ptr<WindowFade> fade;
    // What the preview runs on; the desktop's timers, beep, recognizer and clipboard when none.
    std::optional<ClipboardTextPreviewController::Services> preview = std::nullopt;
};

// The floating history window: a frameless tool window above the others with the search area
// (drag strip, search icon, search field, pin button), the filter bar and the history list over
// a rounded background, and a resize strip along its top and bottom edges. The two variants
// differ only in how the background is drawn. Main thread only.
class ClipboardSearchWindowBase : public QWidget, public ClipboardSearchWindowProtocol
{
    Q_OBJECT

public:
    static constexpr int resizeHandleHeight = 8;
    static constexpr int searchAreaHeight = 100;
    // The outline drawn around the window, which the list keeps clear of.
    static constexpr int edgeWidth = 1;

    ~ClipboardSearchWindowBase() override;

    // ClipboardSearchWindowProtocol
    bool isVisible() const override { return QWidget::isVisible(); }
    bool isHideAnimationInFlight() const override { return m_isHideAnimationInFlight; }
    void show() override;
    void hide() override;
    void updateItems(const QList<ClipboardItem> &items) override;
    void applyLocalization() override;
    void addMenuShortcuts(const QList<QAction *> &actions) override;

    bool isPinned() const { return m_isPinned; }
    // The level the window's content shows at while it fades in or out; 1 at rest.
    qreal contentOpacity() const;
    quint64 visibilityAnimationToken() const { return m_visibilityAnimationToken; }
    SearchField *searchField() const { return m_searchField; }
    PinButton *pinButton() const { return m_pinButton; }
    FilterBarView *filterBar() const { return m_filterBar; }
    ClipboardTableViewController *tableViewController() const
    {
        return m_tableViewController.get();
    }
    ClipboardTextPreviewController &textPreviewController() const
    {
        return *m_textPreviewController;
    }

    void togglePin();
    // Lays the content out for a window height.
    void layoutContent(int height);
    // Runs a search-field command; answers whether it was handled.
    bool handleSearchFieldCommand(SearchFieldCommand command);
    // The preview's request to store edited text; completion gets the updated entry once it is
    // stored, or why it was not.
    void saveEditedText(const QUuid &itemID, QFuture<QString> text,
                        std::function<void(Expected<ClipboardItem>)> completion);

protected:
    struct Look
    {
        qreal cornerRadius;
        // A window with an alpha channel: a rounded fill with soft edges and a thin border, for
        // a desktop with a compositing manager; otherwise a fill cut to the rounded shape.
        bool translucent;
    };

    ClipboardSearchWindowBase(Look look, const QList<ClipboardItem> &items, Callbacks callbacks,
                              ClipboardSearchWindowServices services);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void configureWindow();
    void setupSearchArea();
    void setupFilterBar();
    void setupTableView(const QList<ClipboardItem> &items);
    void setupResizeViews();
    void observeLanguageChanges();
    void observePinButtonVisibility();
    // A change of an entry that the history did not store is told where the user looks while
    // this window is in front: in the preview's hint line while it is open, else at the entry's
    // row once the list shows. Deletions and clearings are told by those who asked for them, an
    // edit the open editor waits for by the preview. A refused edit also marks its row.
    void tellChangeNotSaved(const Notification &notification);
    // A bubble saying "Not saved" over the entry's row, and a beep.
    void showNotSavedAtRow(const QUuid &id);
    void applyPinButtonVisibility();

    void searchTextDidChange(const QString &text);
    void filterBarDidSelect(const FilterCategory &category);
    void forwardPasteSelection(const ClipboardItem &item);
    void previewVisibilityChanged(bool visible);
    void previewEditingStateChanged(bool editing);
    void updateSearchFieldEnabledState();
    void resetListSearch();

    void hideAnimationDidFinish(quint64 token);
    void presentWindow();
    // Shows the content at a level of the fade.
    std::function<void(qreal)> fadeStep();
    void startDismissalWatchers();
    void stopDismissalWatchers();
    void handleClickOutside();
    void handleAppActivation(const Notification &notification);
    void cancelOperation();
    bool isPointerOverOwnWindow() const;
    void updateMasks();

    const Look m_look;
    WindowActivator &m_activator;
    Workspace &m_workspace;
    ClipboardItemManager &m_itemManager;
    UserDefaults &m_defaults;
    const std::unique_ptr<MouseDownMonitor> m_clickOutsideMonitor;
    const std::unique_ptr<WindowFade> m_fade;
    const Callbacks m_callbacks;

    // Children of this window.
    WindowDragView *m_dragView = nullptr;
    QLabel *m_searchIcon = nullptr;
    SearchField *m_searchField = nullptr;
    PinButton *m_pinButton = nullptr;
    FilterBarView *m_filterBar = nullptr;
    QWidget *m_tableContainerView = nullptr;
    EdgeResizeView *m_topResizeView = nullptr;
    EdgeResizeView *m_bottomResizeView = nullptr;
    FadeCurtain *m_curtain = nullptr;

    std::unique_ptr<ClipboardTableViewController> m_tableViewController;
    const std::unique_ptr<ClipboardTextPreviewController> m_textPreviewController;

    QString m_listSearchText;
    // Entries whose refused change is told at their row once the closing preview is gone.
    QList<QUuid> m_rowHintsAfterPreview;
    // As the preview last reported it.
    bool m_isPreviewShown = false;
    bool m_isPreviewTextEditing = false;
    bool m_isPinned = false;
    bool m_isHideAnimationInFlight = false;
    quint64 m_visibilityAnimationToken = 0;

    ScopedObserver m_appSwitchObserver;
    ScopedObserver m_languageObserver;
    ScopedObserver m_changeNotSavedObserver;
    ScopedObserver m_pinButtonVisibilityObserver;
};
