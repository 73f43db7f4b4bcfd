/*
 * Sends one GET for the update manifest and turns whatever comes back into a Result. fetch checks
 * the address with manifestURL and starts the request. A Transfer record is shared by the
 * readyRead, metaDataChanged, timeout and finished handlers, which fill the body, set tooLarge or
 * timedOut, and abort the reply. When the reply finishes, outcome ranks those flags, the HTTP
 * status and the network error into one manifest or failure. That result reaches done from a later
 * main-queue turn.
 */
#include "UpdateManifestFetcher.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Scheduler.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace {
// What one request has seen so far.
struct Transfer
{
    // Grows to at most maximumBodySize + 1 bytes: the one byte over the limit is what shows the
    // body is too large.
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
    // Kept so the finished handler can cancel the timeout once the reply ends first.
    Scheduler::TaskId timeoutTask = 0;
};

bool isLoopback(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// These errors point at the network or the host rather than at the server's answer, so they count
// as offline. Every other error falls to transport.
bool meansOffline(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// The order matters because abort also sets an error on the reply. Checking tooLarge and timedOut
// first keeps their own aborts from reading as a transport failure. A status outside 2xx wins over
// the network error, so a 404 becomes httpStatus with status 404.
UpdateManifestFetcher::Result outcome(QNetworkReply &reply, const Transfer &transfer)
{
    using Kind = UpdateCheckFailure::Kind;
    if (transfer.tooLarge) {
        logLine(QStringLiteral("Update manifest is larger than %1 bytes")
                    .arg(UpdateManifestFetcher::maximumBodySize));
        return UpdateCheckFailure {Kind::invalidResponse};
    }
    if (transfer.timedOut)
        return UpdateCheckFailure {Kind::offline};
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return UpdateCheckFailure {Kind::httpStatus, status.toInt()};
    if (reply.error() != QNetworkReply::NoError)
        return UpdateCheckFailure {meansOffline(reply.error()) ? Kind::offline : Kind::transport};
    // No error and no HTTP status means the reply did not come over HTTP.
    if (!status.isValid())
        return UpdateCheckFailure {Kind::invalidResponse};
    if (auto manifest = UpdateManifest::decode(transfer.body))
        return std::move(*manifest);
    return UpdateCheckFailure {Kind::invalidJSON};
}
} // namespace

UpdateManifestFetcher::UpdateManifestFetcher(QNetworkAccessManager &network, Scheduler &scheduler,
                                             Options options)
    : m_network(network)
    , m_scheduler(scheduler)
    , m_options(options)
{ }

std::optional<QUrl> UpdateManifestFetcher::manifestURL(const QString &serverURL) const
{
    const QUrl url(serverURL + QStringLiteral("/updates/latest.json"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() == QLatin1String("https"))
        return url;
    // Plain http is allowed only when the options permit it and the host is loopback. Any other
    // scheme is refused.
    if (url.scheme() == QLatin1String("http") && m_options.allowsPlainHttpOnLoopback
        && isLoopback(url.host()))
        return url;
    return std::nullopt;
}

void UpdateManifestFetcher::fetch(const QString &serverURL, std::function<void(Result)> done)
{
    const auto url = manifestURL(serverURL);
    if (!url) {
        logLine(QStringLiteral("Not checking for updates: the update server address is not an "
                               "https address: ")
                + serverURL);
        // Even a refused address is reported asynchronously, so done never runs inside fetch
        // itself.
        MainQueue::async([done = std::move(done)] {
            done(UpdateCheckFailure {UpdateCheckFailure::Kind::transport});
        });
        return;
    }

    QNetworkRequest request(*url);
    // Always fetched from the network and never stored in the cache, so each check asks the server
    // afresh.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed only when they do not go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    // Qt reads ahead of what is taken from the reply into a buffer of its own, which has no
    // bound by default: an endless body would grow it faster than the check below can act.
    reply->setReadBufferSize(maximumBodySize + 1);
    // Shared because the handlers and the timeout task all outlive this call and must see the same
    // record.
    auto transfer = std::make_shared<Transfer>();

    const auto readBounded = [reply, transfer] {
        // Reads only enough to end one byte over the limit. With 65,000 bytes held, it reads at
        // most 537 more; reaching 65,537 marks the body as too large.
        transfer->body += reply->read(maximumBodySize + 1 - transfer->body.size());
        // The tooLarge test keeps abort from running a second time when more data arrives.
        if (transfer->body.size() > maximumBodySize && !transfer->tooLarge) {
            transfer->tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, readBounded);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared Content-Length over the limit is refused as soon as the headers arrive,
        // before any of the body is read.
        if (length.isValid() && length.toLongLong() > maximumBodySize && !transfer->tooLarge) {
            transfer->tooLarge = true;
            reply->abort();
        }
    });
    transfer->timeoutTask
        = m_scheduler.schedule(m_options.timeout, [guarded = QPointer(reply), transfer] {
              if (!guarded || guarded->isFinished())
                  return;
              transfer->timedOut = true;
              guarded->abort();
          });
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [&scheduler = m_scheduler, reply, transfer, readBounded, done = std::move(done)]() mutable {
            // The reply has ended, so the timeout must not fire later.
            scheduler.cancel(transfer->timeoutTask);
            // Data still in the reply's buffer is taken here. A body cut short by abort or by an
            // error is not read further.
            if (!transfer->tooLarge && reply->error() == QNetworkReply::NoError)
                readBounded();
            // Deletion waits for the event loop, so outcome can still read the reply just below.
            reply->deleteLater();
            // Handed on from a later turn of the event loop: whoever the outcome
            // reaches may let go of the network access, and with it this reply,
            // which is still sending its signal here.
            MainQueue::async(
                [done = std::move(done), result = outcome(*reply, *transfer)] { done(result); });
        });
}
