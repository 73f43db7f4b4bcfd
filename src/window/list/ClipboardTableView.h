#pragma once

#include <QListView>
#include <QPointer>

#include <functional>
#include <memory>

class ClipboardTableViewController;
class QMenu;

// Gives the context menu of a row.
class ClipboardTableViewContextMenuProvider
{
public:
    virtual ~ClipboardTableViewContextMenuProvider() = default;
    // The menu for the row; none for no menu.
    virtual std::unique_ptr<QMenu> contextMenu(int row) = 0;
};

// The history list's view: one column of 72-pixel rows, single selection, scrolled by the
// pixel, drawn over the window's own background. Return pastes, Space previews, Backspace and
// Delete delete the selected entry, each on the rows a filter under way is about to show; a
// right click selects its row before asking for the menu.
// Presses on a row's star go to the row delegate alone, so they neither select nor paste. A row
// dragged out of the view carries its entry to another application, as a copy.
class ClipboardTableView : public QListView
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 72;

    explicit ClipboardTableView(QWidget *parent = nullptr);

    // Called for Return (and Enter).
    std::function<void()> onEnter;
    // Not owned; must outlive the view or be cleared first.
    ClipboardTableViewContextMenuProvider *contextMenuProvider = nullptr;
    // The controller whose rows the view shows.
    QPointer<ClipboardTableViewController> dataSource;

    // While it takes no input (a deletion under way), clicks and keys do nothing, but the view
    // keeps the keyboard focus: a key pressed meanwhile never lands in the search field.
    void setAcceptsInput(bool accepts);
    bool acceptsInput() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    // Hands a mouse event over a row's star to the delegate; true when it took it.
    bool sendToStar(QMouseEvent *event);
};
