#pragma once

#include "PasteboardItemDataProvider.h"
#include "platform/clipboard/PasteboardContent.h"

#include <QList>
#include <QMimeData>

#include <memory>

// The data of one dragged entry: the formats set at once, and formats that data providers fill
// in when a drop target asks. The drag owns this object; the providers are owned by whoever
// keeps them alive (the history list keeps the last few), so a format whose provider is gone
// gives nothing.
class PasteboardItemMimeData final : public QMimeData
{
    Q_OBJECT

public:
    explicit PasteboardItemMimeData(PasteboardContent content);

    void setDataProvider(const std::shared_ptr<PasteboardItemDataProvider> &provider);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    const PasteboardContent m_content;
    QList<std::weak_ptr<PasteboardItemDataProvider>> m_providers;
    QStringList m_providedTypes;
};
