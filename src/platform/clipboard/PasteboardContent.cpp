#include "PasteboardContent.h"

#include "PasteboardType.h"

#include <QMimeData>

#include <algorithm>

namespace {
QByteArray uriList(const QList<QUrl> &urls)
{
    QByteArray list;
    for (const QUrl &url : urls)
        list += url.toEncoded() + "\r\n";
    return list;
}
} // namespace

void PasteboardContent::setString(const QString &text)
{
    setData(PasteboardType::string, text.toUtf8());
}

void PasteboardContent::setURL(const QUrl &url)
{
    setData(PasteboardType::uriList, uriList({url}));
}

void PasteboardContent::setFileURLs(const QList<QUrl> &urls)
{
    setData(PasteboardType::uriList, uriList(urls));
    QByteArrayList lines {QByteArrayLiteral("copy")};
    for (const QUrl &url : urls)
        lines.append(url.toEncoded());
    setData(PasteboardType::gnomeCopiedFiles, lines.join('\n'));
}

void PasteboardContent::setHTML(const QByteArray &html)
{
    setData(PasteboardType::html, html);
}

void PasteboardContent::setRTF(const QByteArray &rtf)
{
    setData(PasteboardType::rtf, rtf);
    setData(PasteboardType::rtfApplication, rtf);
}

void PasteboardContent::setData(const QString &type, const QByteArray &bytes)
{
    const auto found = std::find_if(m_formats.begin(), m_formats.end(),
                                    [&type](const auto &format) { return format.first == type; });
    if (found != m_formats.end())
        found->second = bytes;
    else
        m_formats.append({type, bytes});
}

QStringList PasteboardContent::types() const
{
    QStringList types;
    for (const auto &format : m_formats)
        types.append(format.first);
    return types;
}

std::optional<QByteArray> PasteboardContent::data(const QString &type) const
{
    for (const auto &format : m_formats) {
        if (format.first == type)
            return format.second;
    }
    return std::nullopt;
}

qsizetype PasteboardContent::byteSize() const
{
    qsizetype size = 0;
    for (const auto &format : m_formats)
        size += format.second.size();
    return size;
}

std::unique_ptr<QMimeData> PasteboardContent::toMimeData() const
{
    auto mimeData = std::make_unique<QMimeData>();
    for (const auto &format : m_formats)
        mimeData->setData(format.first, format.second);
    return mimeData;
}
