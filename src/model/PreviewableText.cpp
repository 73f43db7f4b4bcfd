#include "PreviewableText.h"

namespace {
bool isTextOrLink(const ClipboardItem &item)
{
    return item.contentType == ClipboardContentType::text
        || item.contentType == ClipboardContentType::url;
}
} // namespace

std::optional<QString> previewableText(const ClipboardItem &item)
{
    if (!isTextOrLink(item))
        return std::nullopt;
    std::optional<QString> text = item.stringValue.whole();
    if (!text)
        return std::nullopt;
    *text = normalizeLineBreaks(std::move(*text));
    // A view: trimming the text itself would copy it whole when it ends in white space.
    if (QStringView(*text).trimmed().isEmpty())
        return std::nullopt;
    return text;
}

bool canPreview(const ClipboardItem &item)
{
    // A text held by the store is read whole for the preview, which tells whether it is blank.
    if (isTextOrLink(item) && item.stringValue && !item.stringValue.isWhole())
        return true;
    if (previewableText(item))
        return true;
    return item.contentType == ClipboardContentType::image
        && (item.imageRepresentation || item.imageFileName);
}
