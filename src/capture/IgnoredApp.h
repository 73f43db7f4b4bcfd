#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <optional>

// An application whose copies are never recorded. Its identity is its application id.
struct IgnoredApp
{
    QString name;
    QString bundleIdentifier;
    // The application's desktop entry, when known.
    std::optional<QString> path;

    const QString &id() const { return bundleIdentifier; }

    // {"name", "bundleIdentifier", "path"}; "path" only when present.
    QJsonObject toJson() const;
    // Needs "name" and "bundleIdentifier" as strings; "path" is optional (a string or null);
    // other keys are ignored. None when the value does not have that form.
    static std::optional<IgnoredApp> fromJson(const QJsonValue &value);

    bool operator==(const IgnoredApp &) const = default;
};

size_t qHash(const IgnoredApp &app, size_t seed = 0) noexcept;
