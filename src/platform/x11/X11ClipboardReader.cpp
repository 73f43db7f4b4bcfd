/*
 * Reads the CLIPBOARD selection into a PasteboardRead. read queues readNow on the reader's serial
 * queue and hands its result to done. readNow asks the owner for its TARGETS and maps them to
 * pasteboard types. It then fetches each format worth reading through the X11SelectionTransfer,
 * trying that format's candidate targets in order until one succeeds. One byte budget is shared by
 * all fetches. When a transfer does not deliver, the owner is queried again, so a vanished owner,
 * a newer copy, a timeout and a broken transfer each get a distinct outcome.
 */
#include "X11ClipboardReader.h"

#include "platform/clipboard/PasteboardType.h"
#include "platform/core/Log.h"

namespace {
// The X names of plain text, the best first. Latin-1 is what the oldest one, STRING, holds.
const QList<QByteArray> textTargets
    = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"};

// The formats on offer, named as the rest of Larkspool names them.
QStringList typesOnOffer(const QList<QByteArray> &targets)
{
    // All four text targets become PasteboardType::string, and each type is kept only once. For
    // example, {UTF8_STRING, STRING, image/png} gives {string, image/png}.
    QStringList types;
    for (const QByteArray &target : targets) {
        const QString type
            = textTargets.contains(target) ? PasteboardType::string : QString::fromLatin1(target);
        if (!types.contains(type))
            types.append(type);
    }
    return types;
}

PasteboardRead failedRead(const QString &why)
{
    return {PasteboardRead::Outcome::failed, {}, why};
}
} // namespace

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::open()
{
    return open(X11SelectionTransfer::Limits {});
}

std::unique_ptr<X11ClipboardReader>
X11ClipboardReader::open(const X11SelectionTransfer::Limits &limits)
{
    std::unique_ptr<X11SelectionTransfer> transfer = X11SelectionTransfer::open(limits);
    if (!transfer)
        return nullptr;
    return std::unique_ptr<X11ClipboardReader>(new X11ClipboardReader(std::move(transfer)));
}

X11ClipboardReader::X11ClipboardReader(std::unique_ptr<X11SelectionTransfer> transfer)
    : m_transfer(std::move(transfer))
{ }

X11ClipboardReader::~X11ClipboardReader() = default;

void X11ClipboardReader::read(std::function<bool()> superseded,
                              std::function<void(PasteboardRead)> done)
{
    // The lambda runs later on the queue's thread, so superseded and done are moved into it. done
    // receives whatever readNow returns, including failures.
    m_queue.async([this, superseded = std::move(superseded), done = std::move(done)] {
        done(readNow(superseded));
    });
}

PasteboardRead X11ClipboardReader::readNow(const std::function<bool()> &superseded)
{
    using Status = X11SelectionTransfer::Status;
    const xcb_window_t owner = m_transfer->owner();
    // With no owner there is nothing on the clipboard, which is an empty read rather than a
    // failure.
    if (owner == XCB_WINDOW_NONE)
        return {PasteboardRead::Outcome::empty, {}, {}};
    // What a transfer that did not give the format means, once the owner is asked again: an
    // owner that has gone (its program ended or was killed) took the copy with it; another
    // owner holds a newer copy.
    const auto ownerChanged
        = [this, owner](const QByteArray &target) -> std::optional<PasteboardRead> {
        const xcb_window_t now = m_transfer->owner();
        if (now == XCB_WINDOW_NONE) {
            return failedRead(QStringLiteral("the clipboard's owner went away during the "
                                             "transfer of %1")
                                  .arg(logValue(QString::fromLatin1(target))));
        }
        if (now != owner)
            return PasteboardRead {PasteboardRead::Outcome::superseded, {}, {}};
        return std::nullopt;
    };
    // The owner check comes first, so a vanished or replaced owner outranks whatever status the
    // transfer itself reported.
    const auto failure = [&](Status status, const QByteArray &target) -> PasteboardRead {
        if (std::optional<PasteboardRead> changed = ownerChanged(target))
            return *changed;
        if (status == Status::abandoned)
            return {PasteboardRead::Outcome::superseded, {}, {}};
        if (status == Status::timedOut) {
            return failedRead(QStringLiteral("the clipboard's owner did not answer within %1 ms "
                                             "(%2)")
                                  .arg(m_transfer->limits().answerTime.count())
                                  .arg(logValue(QString::fromLatin1(target))));
        }
        return failedRead(QStringLiteral("the transfer of %1 broke off")
                              .arg(logValue(QString::fromLatin1(target))));
    };

    QList<QByteArray> targets;
    const X11SelectionTransfer::Result offer = m_transfer->targets(superseded, &targets);
    // A refused TARGETS request is still read as a lost or replaced owner if the owner changed
    // meanwhile.
    if (offer.status == Status::refused) {
        // An owner that names no formats offers nothing.
        return ownerChanged("TARGETS").value_or(
            PasteboardRead {PasteboardRead::Outcome::empty, {}, {}});
    }
    if (offer.status != Status::done)
        return failure(offer.status, "TARGETS");

    PasteboardRead read;
    // One budget for the whole read: each fetch may use only what earlier formats left. For
    // example, with maximumBytes of 64 MiB and 10 MiB of text already read, the next format may
    // take at most 54 MiB.
    qsizetype budget = m_transfer->limits().maximumBytes;
    const QStringList types = typesOnOffer(targets);
    // The types that PasteboardReader::markers picks are recorded with empty data before any
    // fetch, so they stay in the result even if a later fetch fails.
    for (const QString &marker : PasteboardReader::markers(types))
        read.content.setData(marker, {});
    for (const QString &type : PasteboardReader::formatsToRead(types)) {
        const bool isText = type == PasteboardType::string;
        QList<QByteArray> candidates;
        // For text, the candidates are the offered text targets in textTargets order, best first.
        // Any other type has just one candidate, its own name as a Latin-1 target.
        for (const QByteArray &target : isText ? textTargets : QList {type.toLatin1()}) {
            if (targets.contains(target))
                candidates.append(target);
        }
        for (const QByteArray &target : candidates) {
            X11SelectionTransfer::Result fetched = m_transfer->fetch(target, budget, superseded);
            // A refusal while the owner is unchanged only skips this target; the next candidate
            // for the same type is tried.
            if (fetched.status == Status::refused) {
                // Refused by the owner, or by the display for an owner that is no more.
                if (std::optional<PasteboardRead> changed = ownerChanged(target))
                    return *changed;
                continue;
            }
            // A format too large for the remaining budget is left out, and the loop goes on to the
            // other types.
            if (fetched.status == Status::tooLarge) {
                logLine(QStringLiteral("Clipboard format %1 does not fit in the %2 MiB one copy "
                                       "may take; left out")
                            .arg(logValue(QString::fromLatin1(target)))
                            .arg(m_transfer->limits().maximumBytes / (1024 * 1024)));
                break;
            }
            if (fetched.status != Status::done)
                return failure(fetched.status, target);
            // STRING holds Latin-1, so it is re-encoded to UTF-8 like the other text targets.
            if (target == "STRING")
                fetched.bytes = QString::fromLatin1(fetched.bytes).toUtf8();
            // The stored size is what counts against the budget, so converted STRING text is
            // counted in its UTF-8 length.
            budget -= fetched.bytes.size();
            read.content.setData(type, fetched.bytes);
            break;
        }
    }
    return read;
}
