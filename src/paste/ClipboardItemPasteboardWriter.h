#pragma once

#include "model/ClipboardItem.h"
#include "paste/drag/PasteboardItemMimeData.h"
#include "platform/clipboard/PasteboardContent.h"

#include <QString>

#include <memory>
#include <optional>

class ClipboardItemManager;

// Puts a history entry's content, kind by kind, into a clipboard content that the caller then
// commits in one write: pasting an entry and copying it from the history list build on it. It
// also makes the data of an entry dragged out of the history list.
class ClipboardItemPasteboardWriter
{
public:
    enum class FileSource
    {
        // The history owner found the file, through its bookmark or at its recorded path.
        resolved,
        // Nothing was found; the recorded path is offered as it stands.
        recordedPath
    };
    struct WrittenFile
    {
        QString path;
        FileSource source = FileSource::resolved;
        // The bookmark found the file but should be made anew.
        bool stale = false;
    };

    // What a drag of an entry carries.
    struct DragItem
    {
        std::unique_ptr<PasteboardItemMimeData> mimeData;
        // Serves the image or the file when a drop target asks; none for other kinds. The drag
        // data holds it weakly: the caller keeps it alive.
        std::shared_ptr<PasteboardItemDataProvider> provider;
        // The file of a file entry, when there is one.
        std::optional<WrittenFile> file;
    };

    explicit ClipboardItemPasteboardWriter(ClipboardItemManager &itemManager);

    // The whole content of an entry by its kind, as a paste writes it; empty when the entry
    // gives nothing (an image whose file is gone, a file that no longer resolves, a text the
    // store cannot give whole).
    PasteboardContent content(const ClipboardItem &item) const;

    // The data of a dragged entry. Text forms are set at once. An image carries its file's URL
    // at once and its picture through a provider (read, and converted when the target asks for
    // another format, only then); a file entry's URL comes from a provider when the history
    // owner resolves the file, else its recorded path is set at once. A mixed entry carries
    // its string and its image in memory as TIFF. A text the store cannot give whole gives no
    // drag data at all.
    DragItem dragItem(const ClipboardItem &item) const;

    // The text forms of a text or link entry: its string as plain text (a link also as a URI
    // list when the string is an absolute URL), then its HTML and its RTF, which are written
    // whether or not there is a string. Content held by the store is read whole from it; when
    // that fails, nothing is written (never a part of the text) and the answer is false.
    bool writeTextItemToPasteboard(const ClipboardItem &item, PasteboardContent &content) const;

    // The image of an image entry. Its file in the images folder goes out unchanged, as JPEG,
    // PNG or (any other extension) TIFF by the file's extension. When the file cannot be read,
    // the in-memory bytes go out as TIFF (unchanged when they decode to no image) or, with
    // nothing in memory, the file is read once more and converted to TIFF. An image not offered
    // as PNG is also offered converted to PNG, which most desktop applications take. Returns
    // whether any image data was set.
    bool writeImageToPasteboard(const ClipboardItem &item, PasteboardContent &content) const;

    // The file of a file entry as a file URL: the file the history owner resolves, else the
    // entry's recorded absolute path. Returns what was written; none when the entry names no
    // file.
    std::optional<WrittenFile> writeFileItemToPasteboard(const ClipboardItem &item,
                                                         PasteboardContent &content) const;

    // A mixed entry's string as plain text, read whole as for a text entry; false when it
    // cannot be.
    bool writeMixedItemToPasteboard(const ClipboardItem &item, PasteboardContent &content) const;

private:
    ClipboardItemManager &m_itemManager;
};
