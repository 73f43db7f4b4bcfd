/*
 * Turns a clipboard entry into pasteboard content for pasting, and into a drag item. content()
 * chooses a writer by content type. Text and mixed entries are first read whole through the item
 * manager. An image is taken from its file in the images folder, with the in-memory representation
 * as the fallback. dragItem reuses the text and mixed writers, but for images and files it
 * attaches a data provider and file URL instead of image bytes. The writers report false or none
 * when nothing could be written.
 */
#include "ClipboardItemPasteboardWriter.h"

#include "model/ClipboardItemManager.h"
#include "model/UuidText.h"
#include "model/images/ImageFileType.h"
#include "paste/drag/ClipboardFileURLPasteboardDataProvider.h"
#include "paste/drag/ClipboardImagePasteboardDataProvider.h"
#include "platform/clipboard/PasteboardType.h"
#include "platform/core/DragPasteDebugLog.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace {

// The image encoded in format ("TIFF", "PNG"); none when there is no image or it cannot be
// encoded.
std::optional<QByteArray> encoded(const QImage &image, const char *format)
{
    // A null image has nothing to encode.
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The QBuffer writes into bytes and must be open for writing before QImage::save can use it.
    buffer.open(QIODevice::WriteOnly);
    // Fails when Qt has no writer for the format or the image cannot be written in it.
    if (!image.save(&buffer, format))
        return std::nullopt;
    return bytes;
}

void offerAsPng(const QImage &image, PasteboardContent &content)
{
    // PNG is only an extra; when it cannot be made it is simply left out.
    if (const std::optional<QByteArray> png = encoded(image, "PNG"))
        content.setData(PasteboardType::png, *png);
}

// Sets the image as TIFF (and PNG); false when it cannot be made into TIFF.
bool writeAsTiff(const QImage &image, PasteboardContent &content, const QString &logPrefix)
{
    const std::optional<QByteArray> tiff = encoded(image, "TIFF");
    // With no TIFF nothing is set, not even PNG, so the caller can try its next source.
    if (!tiff)
        return false;
    content.setData(PasteboardType::tiff, *tiff);
    offerAsPng(image, content);
    dragPasteDebugLog([&] { return logPrefix + QString::number(tiff->size()); });
    return true;
}

// The string as an absolute URL; none when it is not one.
std::optional<QUrl> absoluteURL(const QString &text)
{
    // In StrictMode, malformed text makes the URL invalid. Text with no scheme, such as
    // "example.org/page", is relative and gives none.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

} // namespace

ClipboardItemPasteboardWriter::ClipboardItemPasteboardWriter(ClipboardItemManager &itemManager)
    : m_itemManager(itemManager)
{ }

bool ClipboardItemPasteboardWriter::writeTextItemToPasteboard(const ClipboardItem &item,
                                                              PasteboardContent &content) const
{
    // The whole content is fetched through the item manager. When that fails, nothing is written
    // and the result is false.
    const Expected<ClipboardItem> whole = m_itemManager.wholeItem(item);
    if (!whole)
        return false;
    // An entry with no text still counts as written.
    if (const std::optional<QString> text = whole->stringValue.whole()) {
        content.setString(*text);
        // The plain string is always set. A URL is added only for the url type, and only when the
        // text is absolute.
        if (item.contentType == ClipboardContentType::url) {
            if (const std::optional<QUrl> url = absoluteURL(*text))
                content.setURL(*url);
        }
    }
    // HTML and RTF go alongside the text whenever the whole entry has them.
    if (const std::optional<QByteArray> html = whole->htmlRepresentation.whole())
        content.setHTML(*html);
    if (const std::optional<QByteArray> rtf = whole->rtfRepresentation.whole())
        content.setRTF(*rtf);
    return true;
}

bool ClipboardItemPasteboardWriter::writeImageToPasteboard(const ClipboardItem &item,
                                                           PasteboardContent &content) const
{
    const ImagesFolder &folder = m_itemManager.imagesFolder();
    // The image file is tried before the in-memory representation.
    if (item.imageFileName) {
        const QString &name = *item.imageFileName;
        // The type comes from the file name's extension; an unknown extension gives an empty type.
        const QString type = mimeType(imageFileType(name));
        const std::optional<QByteArray> bytes = folder.readFile(name);
        // With a known type the file's bytes go out unchanged, plus a PNG decoded from them unless
        // they already are PNG.
        if (bytes && !type.isEmpty()) {
            content.setData(type, *bytes);
            if (type != PasteboardType::png)
                offerAsPng(QImage::fromData(*bytes), content);
            dragPasteDebugLog([&] {
                return QStringLiteral("writeImageToPasteboard from file name=") + name
                    + QStringLiteral(" ext=") + QFileInfo(name).suffix().toLower()
                    + QStringLiteral(" bytes=") + QString::number(bytes->size())
                    + QStringLiteral(" type=") + type;
            });
            return true;
        }
        // A file whose name does not tell its kind goes out decoded, as TIFF and PNG.
        if (bytes
            && writeAsTiff(QImage::fromData(*bytes), content,
                           QStringLiteral("writeImageToPasteboard from file of unknown kind -> "
                                          "tiff bytes=")))
            return true;
        // Only a failed read is logged here; a file that reads but does not decode falls through
        // silently.
        if (!bytes) {
            dragPasteDebugLog([&name] {
                return QStringLiteral("writeImageToPasteboard failed reading file name=") + name;
            });
        }
        // Retries only when there is no in-memory representation to fall back to. Bytes from the
        // retry always go out as TIFF and PNG, whatever the extension says.
        if (!bytes && !item.imageRepresentation) {
            // A read can fail for a moment (a file being replaced); try once more.
            const std::optional<QByteArray> bytes = folder.readFile(name);
            if (bytes
                && writeAsTiff(QImage::fromData(*bytes), content,
                               QStringLiteral("writeImageToPasteboard fallback loadImage() -> "
                                              "tiff bytes=")))
                return true;
        }
    }
    // Decoded and re-encoded as TIFF and PNG.
    if (item.imageRepresentation) {
        const QByteArray &bytes = *item.imageRepresentation;
        if (writeAsTiff(QImage::fromData(bytes), content,
                        QStringLiteral("writeImageToPasteboard from in-memory "
                                       "imageRepresentation -> tiff bytes=")))
            return true;
        // Bytes that do not decode are still offered, unchanged, under the TIFF type, so any
        // in-memory representation gives a result of true.
        content.setData(PasteboardType::tiff, bytes);
        dragPasteDebugLog([&bytes] {
            return QStringLiteral("writeImageToPasteboard fallback raw imageRepresentation bytes=")
                + QString::number(bytes.size());
        });
        return true;
    }
    // Reached when no file bytes could be written and there is no in-memory representation.
    dragPasteDebugLog([&item] {
        return QStringLiteral("writeImageToPasteboard exhausted all sources for id=")
            + uuidText(item.id);
    });
    return false;
}

std::optional<ClipboardItemPasteboardWriter::WrittenFile>
ClipboardItemPasteboardWriter::writeFileItemToPasteboard(const ClipboardItem &item,
                                                         PasteboardContent &content) const
{
    // A resolved bookmark comes first, and its stale flag is passed on. WrittenFile records which
    // source gave the path.
    if (const std::optional<FileBookmark::Resolved> resolved = m_itemManager.resolveFileURL(item)) {
        content.setFileURLs({QUrl::fromLocalFile(resolved->path)});
        return WrittenFile {resolved->path, FileSource::resolved, resolved->stale};
    }
    // Only an absolute path makes a file URL; anything else names no file.
    if (item.filePath && QDir::isAbsolutePath(*item.filePath)) {
        content.setFileURLs({QUrl::fromLocalFile(*item.filePath)});
        return WrittenFile {*item.filePath, FileSource::recordedPath, false};
    }
    return std::nullopt;
}

bool ClipboardItemPasteboardWriter::writeMixedItemToPasteboard(const ClipboardItem &item,
                                                               PasteboardContent &content) const
{
    // A mixed entry pastes only its text; its image is added only when it is dragged.
    const Expected<ClipboardItem> whole = m_itemManager.wholeItem(item);
    if (!whole)
        return false;
    if (const std::optional<QString> text = whole->stringValue.whole())
        content.setString(*text);
    return true;
}

// The writers' results are ignored here, so an entry that cannot be written gives empty content.
PasteboardContent ClipboardItemPasteboardWriter::content(const ClipboardItem &item) const
{
    PasteboardContent content;
    switch (item.contentType) {
    case ClipboardContentType::text:
    case ClipboardContentType::url:
        writeTextItemToPasteboard(item, content);
        break;
    case ClipboardContentType::image:
        writeImageToPasteboard(item, content);
        break;
    case ClipboardContentType::file:
        writeFileItemToPasteboard(item, content);
        break;
    case ClipboardContentType::mixed:
        writeMixedItemToPasteboard(item, content);
        break;
    }
    return content;
}

ClipboardItemPasteboardWriter::DragItem
ClipboardItemPasteboardWriter::dragItem(const ClipboardItem &item) const
{
    PasteboardContent content;
    DragItem drag;
    switch (item.contentType) {
    case ClipboardContentType::text:
    case ClipboardContentType::url:
        // A text that cannot be read whole is not dragged at all.
        if (!writeTextItemToPasteboard(item, content))
            return {};
        // A readable text is dragged with the same content it would paste.
        break;
    case ClipboardContentType::image: {
        // No image bytes are encoded here. The file URL is set only when the folder gives a path,
        // and the provider gets both the file name and the in-memory bytes.
        const ImagesFolder &folder = m_itemManager.imagesFolder();
        if (item.imageFileName) {
            if (const std::optional<QString> path = folder.filePath(*item.imageFileName)) {
                content.setURL(QUrl::fromLocalFile(*path));
                dragPasteDebugLog([&path] {
                    return QStringLiteral("pasteboardWriter image provides fileURL=") + *path;
                });
            }
        }
        drag.provider = std::make_shared<ClipboardImagePasteboardDataProvider>(
            folder, item.imageFileName, item.imageRepresentation);
        dragPasteDebugLog([&] {
            return QStringLiteral("pasteboardWriter image advertisedTypes=")
                + drag.provider->advertisedTypes().join(QLatin1Char(',')) + QStringLiteral(" id=")
                + uuidText(item.id);
        });
        break;
    }
    case ClipboardContentType::file:
        // A resolved file goes out through a provider and sets no URL in content. A recorded
        // absolute path sets the URL directly and has no provider. With neither, the drag carries
        // only empty mime data.
        if (const std::optional<FileBookmark::Resolved> resolved
            = m_itemManager.resolveFileURL(item)) {
            drag.file = WrittenFile {resolved->path, FileSource::resolved, resolved->stale};
            drag.provider
                = std::make_shared<ClipboardFileURLPasteboardDataProvider>(resolved->path);
            dragPasteDebugLog([&resolved] {
                return QStringLiteral("pasteboardWriter file resolved url=") + resolved->path
                    + QStringLiteral(" stale=")
                    + (resolved->stale ? QStringLiteral("true") : QStringLiteral("false"));
            });
        } else if (item.filePath && QDir::isAbsolutePath(*item.filePath)) {
            drag.file = WrittenFile {*item.filePath, FileSource::recordedPath, false};
            content.setURL(QUrl::fromLocalFile(*item.filePath));
            dragPasteDebugLog([&item] {
                return QStringLiteral("pasteboardWriter file fallback path=") + *item.filePath;
            });
        }
        break;
    case ClipboardContentType::mixed:
        // Unlike pasting, a drag also carries the in-memory image as TIFF when it decodes and
        // re-encodes; it is skipped silently otherwise.
        if (!writeMixedItemToPasteboard(item, content))
            return {};
        if (item.imageRepresentation) {
            if (const std::optional<QByteArray> tiff
                = encoded(QImage::fromData(*item.imageRepresentation), "TIFF"))
                content.setData(PasteboardType::tiff, *tiff);
        }
        break;
    }
    // The content moves into the mime data. The provider is shared, so drag.provider and the mime
    // data hold the same one.
    drag.mimeData = std::make_unique<PasteboardItemMimeData>(std::move(content));
    if (drag.provider)
        drag.mimeData->setDataProvider(drag.provider);
    return drag;
}
