#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class Scheduler;

// Why a file lease ended, as the diagnostics print it.
namespace FileLeaseReason {
// A new paste or a new lease began.
inline const QString normal = QStringLiteral("normal");
inline const QString noPreviousApp = QStringLiteral("no previous app for paste");
inline const QString pasteEventPosted = QStringLiteral("paste event posted");
inline const QString pasteEventNotPosted = QStringLiteral("paste event not posted");
inline const QString watchdogTimeout = QStringLiteral("watchdog timeout");
inline const QString appTerminate = QStringLiteral("app terminate");
} // namespace FileLeaseReason

// Access to the one file a paste has put on the clipboard, held from the clipboard write until
// shortly after the paste keystroke, so the receiving application can still read the file. At most
// one lease is held at a time. Every lease has an identity of its own: a delayed release, and the
// watchdog that ends a lease nothing else ended within eight seconds, only end the lease they were
// made for. Main thread only.
class ScopedFileLease
{
public:
    // Starts access to the file at a path; false when access is refused. Files on the desktop
    // need no grant, so by default access is always granted; the lease keeps its timing and
    // diagnostics either way.
    using AccessGate = std::function<bool(const QString &path)>;

    ScopedFileLease(Scheduler &scheduler, const Clock &clock, AccessGate startAccessing = {});
    // Drops the current lease silently; releases still scheduled do nothing.
    ~ScopedFileLease();
    ScopedFileLease(const ScopedFileLease &) = delete;
    ScopedFileLease &operator=(const ScopedFileLease &) = delete;

    // Ends any earlier lease ("normal") and starts a new one on the file; returns whether access
    // was granted.
    bool beginScopedFileURLAccess(const QString &path);
    // Ends the current lease after delay, unless another lease has taken its place by then.
    void scheduleScopedFileURLRelease(const QString &reason, std::chrono::milliseconds delay);
    // Ends the current lease now, if there is one.
    void releaseActiveScopedFileURLIfNeeded(const QString &reason);

private:
    class Private;
    std::shared_ptr<Private> d;
};
