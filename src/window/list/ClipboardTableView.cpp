#include "ClipboardTableView.h"

#include "ClipboardTableViewController.h"
#include "window/list/rows/ClipboardRowDelegate.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

ClipboardTableView::ClipboardTableView(QWidget *parent)
    : QListView(parent)
{
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Drawn over the window's own background, keeping the window's palette: the rows take
    // their colours, and the contrast of their text, from it.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

void ClipboardTableView::setAcceptsInput(bool accepts)
{
    // A disabled view would hand its focus on; its viewport alone takes the clicks and drags.
    viewport()->setEnabled(accepts);
}

bool ClipboardTableView::acceptsInput() const
{
    return viewport()->isEnabled();
}

namespace {
// Keys the view itself acts on with the rows it shows.
bool movesOrPreviews(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}
} // namespace

void ClipboardTableView::keyPressEvent(QKeyEvent *event)
{
    if (!acceptsInput()) {
        event->accept();
        return;
    }
    // While a filter is under way the rows are about to change: the key waits for them.
    if (dataSource && dataSource->isFiltering() && movesOrPreviews(*event)) {
        event->accept();
        std::shared_ptr<QKeyEvent> later(event->clone());
        dataSource->whenFiltered([self = QPointer(this), later] {
            if (self)
                self->keyPressEvent(later.get());
        });
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onEnter)
            onEnter();
        event->accept();
        return;
    case Qt::Key_Space:
        if (dataSource) {
            const int row = dataSource->selectedRow();
            if (row >= 0 && row < dataSource->filteredItems().size()
                && dataSource->requestPreview(dataSource->filteredItems().at(row))) {
                event->accept();
                return;
            }
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (dataSource)
            dataSource->deleteSelectedItem();
        event->accept();
        return;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void ClipboardTableView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Reached by Tab, the list has a row for Space, Return and Delete to act on: the current
    // one, else the first.
    const bool byTab
        = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (!byTab || !model() || model()->rowCount() == 0 || selectionModel()->hasSelection())
        return;
    const QModelIndex index = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void ClipboardTableView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    if (!contextMenuProvider)
        return;
    if (std::unique_ptr<QMenu> menu = contextMenuProvider->contextMenu(index.row()))
        menu->exec(event->globalPos());
}

bool ClipboardTableView::sendToStar(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    auto *delegate = qobject_cast<ClipboardRowDelegate *>(itemDelegate());
    if (!index.isValid() || !delegate)
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return delegate->editorEvent(event, model(), option, index);
}

void ClipboardTableView::mousePressEvent(QMouseEvent *event)
{
    if (!sendToStar(event))
        QListView::mousePressEvent(event);
}

void ClipboardTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!sendToStar(event))
        QListView::mouseReleaseEvent(event);
}

void ClipboardTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!sendToStar(event))
        QListView::mouseDoubleClickEvent(event);
}

void ClipboardTableView::startDrag(Qt::DropActions)
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !dataSource)
        return;
    std::unique_ptr<QMimeData> mimeData = dataSource->pasteboardWriterForRow(index.row());
    if (!mimeData)
        return;
    // The drag owns its data and goes with it; the data's providers stay with the list.
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeData.release());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}
