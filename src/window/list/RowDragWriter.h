#pragma once

#include "model/ClipboardItem.h"

#include <QList>

#include <memory>

class ClipboardItemManager;
class PasteboardItemDataProvider;
class QMimeData;

// Turns the entry of a row dragged out of the list into the data another application receives,
// and keeps the newest data providers alive for drop targets that ask late. Main thread only.
class RowDragWriter
{
public:
    // The drag data providers kept alive at most.
    static constexpr int maxRetainedDragProviders = 16;

    explicit RowDragWriter(ClipboardItemManager &history);

    std::unique_ptr<QMimeData> pasteboardWriter(const ClipboardItem &item);
    const QList<std::shared_ptr<PasteboardItemDataProvider>> &retainedDragProviders() const
    {
        return m_retainedDragProviders;
    }

private:
    void retainDragProvider(std::shared_ptr<PasteboardItemDataProvider> provider);

    ClipboardItemManager &m_history;
    QList<std::shared_ptr<PasteboardItemDataProvider>> m_retainedDragProviders;
};
