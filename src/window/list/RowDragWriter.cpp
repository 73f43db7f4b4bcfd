/*
 * Builds the drag data for a dragged row through the pasteboard writer. When the file was
 * resolved, the history's stale bookmark for it is refreshed. The writer's data provider is held
 * in a bounded list, and the oldest is dropped first.
 */
#include "RowDragWriter.h"

#include "model/ClipboardItemManager.h"
#include "paste/ClipboardItemPasteboardWriter.h"

#include <QMimeData>

RowDragWriter::RowDragWriter(ClipboardItemManager &history)
    : m_history(history)
{ }

std::unique_ptr<QMimeData> RowDragWriter::pasteboardWriter(const ClipboardItem &item)
{
    ClipboardItemPasteboardWriter::DragItem drag
        = ClipboardItemPasteboardWriter(m_history).dragItem(item);
    if (drag.file && drag.file->source == ClipboardItemPasteboardWriter::FileSource::resolved)
        m_history.refreshStaleBookmark(item, drag.file->path, drag.file->stale);
    if (drag.provider)
        retainDragProvider(std::move(drag.provider));
    return std::move(drag.mimeData);
}

void RowDragWriter::retainDragProvider(std::shared_ptr<PasteboardItemDataProvider> provider)
{
    m_retainedDragProviders.append(std::move(provider));
    // With the limit of 16, the seventeenth provider pushes out the first one held.
    while (m_retainedDragProviders.size() > maxRetainedDragProviders)
        m_retainedDragProviders.removeFirst();
}
