/*
 * Converts an ignored-application record to and from the JSON object kept in the preferences, and
 * hashes it so records can be used as keys in Qt hash containers.
 */
#include "IgnoredApp.h"

#include <QJsonValue>

namespace {
const QString nameKey = QStringLiteral("name");
const QString bundleIdentifierKey = QStringLiteral("bundleIdentifier");
const QString pathKey = QStringLiteral("path");
} // namespace

QJsonObject IgnoredApp::toJson() const
{
    QJsonObject object {{nameKey, name}, {bundleIdentifierKey, bundleIdentifier}};
    if (path)
        object.insert(pathKey, *path);
    return object;
}

std::optional<IgnoredApp> IgnoredApp::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(nameKey);
    const QJsonValue bundleIdentifier = object.value(bundleIdentifierKey);
    const QJsonValue path = object.value(pathKey);
    // A non-object value gives an empty object above, so all three keys read as undefined; the
    // isObject test rejects such a value here.
    if (!value.isObject() || !name.isString() || !bundleIdentifier.isString())
        return std::nullopt;
    IgnoredApp app {name.toString(), bundleIdentifier.toString(), std::nullopt};
    // A missing or null path leaves the field unset, while any other non-string path, such as a
    // number or an array, rejects the whole record.
    if (path.isString())
        app.path = path.toString();
    else if (!path.isUndefined() && !path.isNull())
        return std::nullopt;
    return app;
}

size_t qHash(const IgnoredApp &app, size_t seed) noexcept
{
    // Hashing has_value as well as the text keeps an absent path apart from a present empty one,
    // which the defaulted operator== also tells apart.
    return qHashMulti(seed, app.name, app.bundleIdentifier, app.path.has_value(),
                      app.path.value_or(QString()));
}
