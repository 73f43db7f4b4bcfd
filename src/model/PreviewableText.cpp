#include "PreviewableText.h"

std::optional<QString> previewableText(const ClipboardItem &item)
{
    if (item.contentType != ClipboardContentType::text
        && item.contentType != ClipboardContentType::url)
        return std::nullopt;
    if (!item.stringValue)
        return std::nullopt;
    const QString text = normalizeLineBreaks(*item.stringValue);
    // A view: trimming the text itself would copy it whole when it ends in white space.
    if (QStringView(text).trimmed().isEmpty())
        return std::nullopt;
    return text;
}

bool canPreview(const ClipboardItem &item)
{
    if (previewableText(item))
        return true;
    return item.contentType == ClipboardContentType::image
        && (item.imageRepresentation || item.imageFileName);
}
