/*
 * Serves one file path to a drop target as a file URL, advertised only under the URI-list type,
 * and logs its creation and each request for drag diagnostics.
 */
#include "ClipboardFileURLPasteboardDataProvider.h"

#include "platform/clipboard/PasteboardType.h"
#include "platform/core/DragPasteDebugLog.h"

#include <QUrl>

ClipboardFileURLPasteboardDataProvider::ClipboardFileURLPasteboardDataProvider(QString path)
    : m_path(std::move(path))
{
    dragPasteDebugLog([this] {
        return QStringLiteral("file drag provider init url=") + m_path
            + QStringLiteral(" startedAccessing=")
            + (m_startedAccessing ? QStringLiteral("true") : QStringLiteral("false"));
    });
}

QStringList ClipboardFileURLPasteboardDataProvider::advertisedTypes() const
{
    return {PasteboardType::uriList};
}

std::optional<QByteArray>
ClipboardFileURLPasteboardDataProvider::provideData(const QString &type) const
{
    // Any other type gets no data.
    if (type != PasteboardType::uriList)
        return std::nullopt;
    dragPasteDebugLog([this] {
        return QStringLiteral("file drag provider provideData type=fileURL url=") + m_path;
    });
    return QUrl::fromLocalFile(m_path).toEncoded() + "\r\n";
}
