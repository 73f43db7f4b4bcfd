#pragma once

#include "settings/update/UpdateCheckFailure.h"
#include "settings/update/UpdateManifest.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <variant>

class QNetworkAccessManager;
class Scheduler;

// Fetches the update manifest: one GET of the server address followed by
// "/updates/latest.json", always from the network, given up after the timeout, the body read
// up to a bound. The server must be an https address; certificates are always checked and a
// redirect may not lead to a less safe scheme. Main thread only.
class UpdateManifestFetcher
{
public:
    using Result = std::variant<UpdateManifest, UpdateCheckFailure>;

    static constexpr std::chrono::milliseconds defaultTimeout {12'000};
    // A larger manifest is an invalid response.
    static constexpr qint64 maximumBodySize = 64 * 1024;

    struct Options
    {
        std::chrono::milliseconds timeout = defaultTimeout;
        // Lets a test talk plain http to a server of its own on the loopback interface.
        bool allowsPlainHttpOnLoopback = false;
    };

    UpdateManifestFetcher(QNetworkAccessManager &network, Scheduler &scheduler, Options options);

    // Starts one request; done runs once, on the main thread, with its outcome.
    void fetch(const QString &serverURL, std::function<void(Result)> done);

    // The manifest address for a server address, when that server may be asked.
    std::optional<QUrl> manifestURL(const QString &serverURL) const;

private:
    QNetworkAccessManager &m_network;
    Scheduler &m_scheduler;
    const Options m_options;
};
