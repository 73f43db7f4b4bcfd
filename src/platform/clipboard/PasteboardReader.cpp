#include "PasteboardReader.h"

#include "PasteboardType.h"

#include <QMimeData>

#include <algorithm>

namespace {
// The URLs of a list with one URI per line, skipping blank lines, comments and malformed URIs.
QList<QUrl> localFileURLs(const QList<QByteArray> &lines)
{
    QList<QUrl> urls;
    for (const QByteArray &line : lines) {
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(uri, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            urls.append(url);
    }
    return urls;
}
} // namespace

PasteboardReader::PasteboardReader(const QMimeData *mimeData)
    : m_mimeData(mimeData)
{ }

QStringList PasteboardReader::types() const
{
    return m_mimeData ? m_mimeData->formats() : QStringList();
}

bool PasteboardReader::hasType(const QString &type) const
{
    return m_mimeData && m_mimeData->hasFormat(type);
}

std::optional<QString> PasteboardReader::string() const
{
    // QMimeData::hasText() also answers true for a bare URL list, so ask for the format itself.
    if (!hasType(PasteboardType::string) && !hasType(QStringLiteral("text/plain;charset=utf-8")))
        return std::nullopt;
    return m_mimeData->text();
}

std::optional<QByteArray> PasteboardReader::data(const QString &type) const
{
    if (!hasType(type))
        return std::nullopt;
    return m_mimeData->data(type);
}

std::optional<QByteArray> PasteboardReader::htmlData() const
{
    return data(PasteboardType::html);
}

std::optional<QByteArray> PasteboardReader::rtfData() const
{
    for (const QString &type :
         {PasteboardType::rtf, PasteboardType::rtfApplication, PasteboardType::richText}) {
        if (hasType(type))
            return m_mimeData->data(type);
    }
    return std::nullopt;
}

QList<QUrl> PasteboardReader::fileURLs() const
{
    if (hasType(PasteboardType::uriList))
        return localFileURLs(m_mimeData->data(PasteboardType::uriList).split('\n'));
    if (hasType(PasteboardType::gnomeCopiedFiles)) {
        // The first line says "copy" or "cut"; the file URIs follow, one per line.
        const QList<QByteArray> lines
            = m_mimeData->data(PasteboardType::gnomeCopiedFiles).split('\n');
        return localFileURLs(lines.mid(1));
    }
    return {};
}

QImage PasteboardReader::image() const
{
    if (!m_mimeData)
        return {};
    // The system clipboard converts any image format it can decode into this one.
    if (m_mimeData->hasImage()) {
        const QImage image = qvariant_cast<QImage>(m_mimeData->imageData());
        if (!image.isNull())
            return image;
    }
    for (const QString &type : m_mimeData->formats()) {
        if (!PasteboardType::isImage(type))
            continue;
        const QImage image = QImage::fromData(m_mimeData->data(type));
        if (!image.isNull())
            return image;
    }
    return {};
}

bool PasteboardReader::hasRemoteMarker() const
{
    return hasType(PasteboardType::remoteMarker);
}

bool PasteboardReader::hasSecretMarker() const
{
    return hasType(PasteboardType::secretMarker) || hasType(PasteboardType::secretMarkerText);
}

PasteboardContent PasteboardReader::contentToCapture() const
{
    PasteboardContent content;
    const QStringList offered = types();
    for (const QString &marker : markers(offered))
        content.setData(marker, {});
    for (const QString &type : formatsToRead(offered)) {
        if (type == PasteboardType::string)
            content.setString(string().value_or(QString()));
        else
            content.setData(type, data(type).value_or(QByteArray()));
    }
    return content;
}

QStringList PasteboardReader::formatsToRead(const QStringList &offered)
{
    if (offered.contains(PasteboardType::secretMarker)
        || offered.contains(PasteboardType::secretMarkerText))
        return {};
    const auto firstOffered = [&offered](std::initializer_list<QString> candidates) {
        const auto found
            = std::find_if(candidates.begin(), candidates.end(),
                           [&offered](const QString &type) { return offered.contains(type); });
        return found == candidates.end() ? QString() : *found;
    };
    QStringList formats;
    for (const QString &type : {PasteboardType::string, PasteboardType::html,
                                firstOffered({PasteboardType::rtf, PasteboardType::rtfApplication,
                                              PasteboardType::richText}),
                                PasteboardType::uriList, PasteboardType::gnomeCopiedFiles}) {
        if (!type.isEmpty() && offered.contains(type))
            formats.append(type);
    }
    // An entry is made of an image only when there is no plain text; one image is enough, the
    // lossless kinds first.
    if (!offered.contains(PasteboardType::string)) {
        QString image = firstOffered({PasteboardType::png, PasteboardType::tiff});
        if (image.isEmpty()) {
            const auto other
                = std::find_if(offered.cbegin(), offered.cend(), PasteboardType::isImage);
            if (other != offered.cend())
                image = *other;
        }
        if (!image.isEmpty())
            formats.append(image);
    }
    return formats;
}

QStringList PasteboardReader::markers(const QStringList &offered)
{
    QStringList found;
    for (const QString &type : {PasteboardType::secretMarker, PasteboardType::secretMarkerText,
                                PasteboardType::remoteMarker}) {
        if (offered.contains(type))
            found.append(type);
    }
    return found;
}
