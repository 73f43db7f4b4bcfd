/*
 * Turns a response body into an UpdateManifest. The body must parse as a JSON object; then each
 * known key is read as an optional string. The camel-case URL keys win over their snake-case
 * fallbacks.
 */
#include "UpdateManifest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The key's string; none when it is absent or null. False when it holds anything else.
bool readOptionalString(const QJsonObject &object, const QString &key,
                        std::optional<QString> &value)
{
    // QJsonObject::value gives an undefined value for a missing key. Both that and an explicit
    // null leave value untouched and count as success.
    const QJsonValue field = object.value(key);
    if (field.isUndefined() || field.isNull())
        return true;
    // A number, bool, array or object under a listed key fails the whole manifest, not just that
    // field.
    if (!field.isString())
        return false;
    value = field.toString();
    return true;
}
} // namespace

std::optional<UpdateManifest> UpdateManifest::decode(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    std::optional<QString> version;
    std::optional<QString> downloadURL;
    std::optional<QString> downloadURLFallback;
    std::optional<QString> releaseNotesURL;
    std::optional<QString> releaseNotesURLFallback;
    // The checks short-circuit from left to right. The !version test rejects a version that is
    // absent or null, which readOptionalString itself accepts.
    if (!readOptionalString(object, QStringLiteral("version"), version) || !version
        || !readOptionalString(object, QStringLiteral("downloadURL"), downloadURL)
        || !readOptionalString(object, QStringLiteral("download_url"), downloadURLFallback)
        || !readOptionalString(object, QStringLiteral("releaseNotesURL"), releaseNotesURL)
        || !readOptionalString(object, QStringLiteral("release_notes_url"),
                               releaseNotesURLFallback))
        return std::nullopt;
    // A present camel-case key wins even when the snake-case one is also there:
    // {"downloadURL":"a","download_url":"b"} gives "a".
    return UpdateManifest {*version, downloadURL ? downloadURL : downloadURLFallback,
                           releaseNotesURL ? releaseNotesURL : releaseNotesURLFallback};
}
