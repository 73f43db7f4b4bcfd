#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the update server says about the latest release: a JSON object with a required string
// "version" and optional strings "downloadURL" (else "download_url") and "releaseNotesURL"
// (else "release_notes_url"). Other keys are ignored.
struct UpdateManifest
{
    // A longer version (after trimming) is no version but an invalid manifest: the message
    // that shows it has no room for more.
    static constexpr qsizetype maximumVersionLength = 64;

    QString version;
    std::optional<QString> downloadURL;
    std::optional<QString> releaseNotesURL;

    // None when the body is not such an object: "version" missing or null, or a listed key
    // holding something other than a string.
    static std::optional<UpdateManifest> decode(const QByteArray &body);

    bool operator==(const UpdateManifest &) const = default;
};
