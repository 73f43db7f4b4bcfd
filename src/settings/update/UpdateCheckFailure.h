#pragma once

#include <QString>

// Why an update check gave no manifest.
struct UpdateCheckFailure
{
    enum class Kind
    {
        // No network, the host unknown or unreachable, the connection lost, no answer in time.
        offline,
        // Any other transport failure: refused certificate, refused redirect, cancellation, a
        // server address that is not allowed.
        transport,
        // The server answered with a status outside 200 to 299.
        httpStatus,
        // The answer is not an HTTP response, or its body is too large.
        invalidResponse,
        // The manifest's version is empty after trimming.
        invalidManifest,
        // The body is not a manifest.
        invalidJSON,
    };

    Kind kind;
    int status = 0;
};

// The message the About pane shows for a failed check, in the current interface language.
QString updateCheckErrorMessage(const UpdateCheckFailure &failure);
