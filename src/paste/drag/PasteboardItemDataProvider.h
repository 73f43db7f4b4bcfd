#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Hands out an entry's data in a format only when a drop target asks for that format, so a
// drag costs nothing for the formats nobody takes. Main thread only.
class PasteboardItemDataProvider
{
public:
    virtual ~PasteboardItemDataProvider() = default;

    // The formats the provider serves.
    virtual QStringList advertisedTypes() const = 0;
    // The data for one of them; none for any other format, or when the data cannot be made.
    virtual std::optional<QByteArray> provideData(const QString &type) const = 0;
};
