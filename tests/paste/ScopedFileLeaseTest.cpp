/*
 * Checks ScopedFileLease on a ManualScheduler: how long a file lease is held, which reason ends
 * it, and that it ends only once. Each case runs timed steps against one lease, then advances 20 s
 * so the 8 s watchdog and any delayed release have fired. It then compares the captured log, with
 * lease ids masked, and requires that no task is left pending.
 */
#include "paste/ScopedFileLease.h"

#include "DragPasteDiagnostics.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/StdoutCapture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Log formats with the lease id already masked, to be filled with the path, the reason and the
// held milliseconds.
const QString kStarted
    = QStringLiteral("[DragPaste] beginScopedFileURLAccess started path=%1 lease=<lease>");
const QString kReleased
    = QStringLiteral("[DragPaste] releaseActiveScopedFileURLIfNeeded reason=%1 path=%2 heldMs=%3");

} // namespace

// The lease as a paste drives it: each step runs at its time, measured from the first.
TEST(ScopedFileLease, EachLeaseEndsOnceAndOnlyByItsOwnRelease)
{
    using Lease = ScopedFileLease;
    // A step's time counts from the start of the case; the loop advances the scheduler by the gap
    // since the previous step.
    struct Step
    {
        std::chrono::milliseconds at;
        std::function<void(Lease &)> run;
    };
    const auto begin = [](const QString &path) {
        return [path](Lease &lease) { lease.beginScopedFileURLAccess(path); };
    };
    const auto releaseLater = [](const QString &reason, std::chrono::milliseconds delay) {
        return [reason, delay](Lease &lease) { lease.scheduleScopedFileURLRelease(reason, delay); };
    };
    const auto releaseNow = [](const QString &reason) {
        return [reason](Lease &lease) { lease.releaseActiveScopedFileURLIfNeeded(reason); };
    };

    struct Case
    {
        const char *name;
        bool accessGranted;
        std::vector<Step> steps;
        QStringList lines;
    };
    const QString a = QStringLiteral("/home/user/a.pdf");
    const QString b = QStringLiteral("/home/user/b.pdf");
    // In the second case, beginning b at 500 ms ends a with reason normal, so a's release due at
    // 750 ms finds no lease of its own. b's release then lands at 1250 ms, 750 ms after b began.
    // In the fourth case, ending a at 7000 ms must also cancel a's watchdog, or it would fire at
    // 8000 ms and end b after only 500 ms.
    const Case cases[] = {
        {"paste: held from the write until 0.35 s after the keystroke",
         true,
         {{0ms, begin(a)}, {400ms, releaseLater(FileLeaseReason::pasteEventPosted, 350ms)}},
         {kStarted.arg(a), kReleased.arg(FileLeaseReason::pasteEventPosted, a).arg(750)}},
        {"second paste 0.5 s later ends the first lease; its delayed release then does nothing",
         true,
         {{0ms, begin(a)},
          {400ms, releaseLater(FileLeaseReason::pasteEventPosted, 350ms)},
          {500ms, begin(b)},
          {900ms, releaseLater(FileLeaseReason::pasteEventPosted, 350ms)}},
         {kStarted.arg(a), kReleased.arg(FileLeaseReason::normal, a).arg(500), kStarted.arg(b),
          kReleased.arg(FileLeaseReason::pasteEventPosted, b).arg(750)}},
        {"nothing ends the lease: the watchdog does after 8 s",
         true,
         {{0ms, begin(a)}},
         {kStarted.arg(a), kReleased.arg(FileLeaseReason::watchdogTimeout, a).arg(8000)}},
        {"a release before the watchdog stops it",
         true,
         {{0ms, begin(a)}, {7000ms, releaseNow(FileLeaseReason::appTerminate)}, {7500ms, begin(b)}},
         {kStarted.arg(a), kReleased.arg(FileLeaseReason::appTerminate, a).arg(7000),
          kStarted.arg(b), kReleased.arg(FileLeaseReason::watchdogTimeout, b).arg(8000)}},
        {"access refused: no watchdog, and the release prints nothing",
         false,
         {{0ms, begin(a)}, {400ms, releaseLater(FileLeaseReason::pasteEventPosted, 350ms)}},
         {u"[DragPaste] beginScopedFileURLAccess startAccessing returned false path=%1"_qs.arg(a)}},
        {"release without a lease", true, {{0ms, releaseNow(FileLeaseReason::normal)}}, {}},
    };

    const DragPasteDiagnostics diagnostics;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ManualScheduler scheduler;
        // The access check answers with the case's accessGranted for any path.
        Lease lease(scheduler, scheduler, [&c](const QString &) { return c.accessGranted; });
        StdoutCapture out;
        std::chrono::milliseconds now = 0ms;
        for (const Step &step : c.steps) {
            scheduler.advance(step.at - now);
            now = step.at;
            step.run(lease);
        }
        // 20 s is past the 8 s watchdog of a lease begun as late as 7.5 s, so every scheduled task
        // has run before the checks.
        scheduler.advance(20s);
        EXPECT_EQ(DragPasteDiagnostics::withoutLeaseIds(out.lines()), c.lines);
        EXPECT_EQ(scheduler.pendingCount(), 0u);
    }
}

// The watchdog is cancelled along with the lease. The delayed release stays queued, and when it
// runs it prints nothing because its lease is gone.
TEST(ScopedFileLease, ReleasesStillScheduledDoNothingOnceTheLeaseIsGone)
{
    const DragPasteDiagnostics diagnostics;
    ManualScheduler scheduler;
    StdoutCapture out;
    {
        ScopedFileLease lease(scheduler, scheduler);
        lease.beginScopedFileURLAccess(QStringLiteral("/tmp/a"));
        lease.scheduleScopedFileURLRelease(FileLeaseReason::pasteEventPosted, 350ms);
    }
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "the watchdog is cancelled with the lease";
    scheduler.advance(20s);
    EXPECT_EQ(out.lines().size(), 1) << "only the start was printed";
}
