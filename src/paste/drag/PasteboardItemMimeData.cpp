#include "PasteboardItemMimeData.h"

PasteboardItemMimeData::PasteboardItemMimeData(PasteboardContent content)
    : m_content(std::move(content))
{ }

void PasteboardItemMimeData::setDataProvider(
    const std::shared_ptr<PasteboardItemDataProvider> &provider)
{
    m_providers.append(provider);
    for (const QString &type : provider->advertisedTypes()) {
        if (!m_providedTypes.contains(type))
            m_providedTypes.append(type);
    }
}

QStringList PasteboardItemMimeData::formats() const
{
    QStringList types = m_content.types();
    for (const QString &type : m_providedTypes) {
        if (!types.contains(type))
            types.append(type);
    }
    return types;
}

bool PasteboardItemMimeData::hasFormat(const QString &mimeType) const
{
    return formats().contains(mimeType);
}

QVariant PasteboardItemMimeData::retrieveData(const QString &mimeType, QMetaType) const
{
    if (std::optional<QByteArray> bytes = m_content.data(mimeType))
        return *bytes;
    for (const std::weak_ptr<PasteboardItemDataProvider> &weak : m_providers) {
        const std::shared_ptr<PasteboardItemDataProvider> provider = weak.lock();
        if (!provider || !provider->advertisedTypes().contains(mimeType))
            continue;
        if (std::optional<QByteArray> bytes = provider->provideData(mimeType))
            return *bytes;
    }
    return {};
}
