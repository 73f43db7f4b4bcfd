/*
 * Drives a paste as a chain of scheduler steps. pasteItem builds the entry's content through the
 * writer and writes it; after() then queues activateTarget, which queues postPasteKeystroke, which
 * queues the reset that clears isPasting and resumes capture. Each queued step holds Private only
 * weakly, so steps still pending once the PasteController is destroyed do nothing. A file entry's
 * lease begins while the content is built. It is ended by whichever later step settles the outcome
 * (no target, keystroke not posted, or a release scheduled after a posted keystroke), or by the
 * lease's own watchdog.
 */
#include "PasteController.h"

#include "model/ClipboardItemManager.h"
#include "model/UuidText.h"
#include "paste/ClipboardItemPasteboardWriter.h"
#include "paste/ScopedFileLease.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/clipboard/PasteboardContent.h"
#include "platform/core/DragPasteDebugLog.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/KeystrokeSender.h"
#include "platform/desktop/PasteKeystroke.h"
#include "platform/desktop/Workspace.h"

namespace {
// From the clipboard write to the target's activation.
constexpr std::chrono::milliseconds activationDelay {250};
// From the activation to Ctrl+V.
constexpr std::chrono::milliseconds keystrokeDelay {150};
// From Ctrl+V to resuming capture.
constexpr std::chrono::milliseconds resumeDelay {200};
// From Ctrl+V to ending a pasted file's lease.
constexpr std::chrono::milliseconds fileReleaseDelay {350};
} // namespace

// Private is shared so that after() can hand the scheduler weak references; it must be created
// through make_shared, as the constructor does, for weak_from_this to lock.
class PasteController::Private : public std::enable_shared_from_this<Private>
{
public:
    // writer and lease are built from the member deps, which works only because deps is declared
    // before them and members initialise in declaration order.
    explicit Private(Dependencies dependencies)
        : deps(std::move(dependencies))
        , writer(deps.itemManager)
        , lease(deps.scheduler, deps.clock)
    { }

    void pasteItem(const ClipboardItem &item, const std::optional<RunningApplication> &target,
                   const std::function<void()> &hideWindow);
    void writeFile(const ClipboardItem &item, PasteboardContent &content);
    void activateTarget(const std::optional<RunningApplication> &target, bool isFile,
                        PasteKeystroke keystroke);
    void postPasteKeystroke(bool isFile, PasteKeystroke keystroke);
    bool simulatePasteKeystroke(PasteKeystroke keystroke);
    void resetPastingState(std::chrono::milliseconds delay);
    void setCapturePaused(bool paused)
    {
        // Capture pausing is optional: with no callback, pauses and resumes are skipped.
        if (deps.setCapturePaused)
            deps.setCapturePaused(paused);
    }
    // Runs step on this controller after delay, unless the controller is gone by then.
    void after(std::chrono::milliseconds delay, std::function<void(Private &)> step);

    Dependencies deps;
    ClipboardItemPasteboardWriter writer;
    ScopedFileLease lease;
    // True from pasteItem until the queued reset runs; even a zero-delay reset goes through the
    // scheduler, so the flag stays true until that step is executed.
    bool isPasting = false;
};

void PasteController::Private::pasteItem(const ClipboardItem &item,
                                         const std::optional<RunningApplication> &target,
                                         const std::function<void()> &hideWindow)
{
    // Ends a lease left from an earlier paste before this one starts, even if that paste's
    // scheduled release has not fired yet.
    lease.releaseActiveScopedFileURLIfNeeded(FileLeaseReason::normal);
    isPasting = true;
    setCapturePaused(true);
    dragPasteDebugLog([&item] {
        return QStringLiteral("pasteItem start type=") + toStoredString(item.contentType)
            + QStringLiteral(" id=") + uuidText(item.id);
    });

    // The whole content replaces the clipboard's in one write; an entry that gives nothing
    // leaves the clipboard empty. A text that cannot be read whole is not pasted at all.
    PasteboardContent content;
    // Only text, link and mixed entries can stop the paste. An image that fails is logged and the
    // paste goes on with whatever content holds, and a file entry naming no file adds nothing.
    bool written = true;
    switch (item.contentType) {
    case ClipboardContentType::text:
    case ClipboardContentType::url:
        written = writer.writeTextItemToPasteboard(item, content);
        break;
    case ClipboardContentType::image:
        if (!writer.writeImageToPasteboard(item, content)) {
            logLine(QStringLiteral("Failed to restore image data from history item"));
            dragPasteDebugLog(
                [] { return QStringLiteral("pasteItem image failed to write to NSPasteboard"); });
        }
        break;
    case ClipboardContentType::file:
        writeFile(item, content);
        break;
    case ClipboardContentType::mixed:
        written = writer.writeMixedItemToPasteboard(item, content);
        break;
    }
    // Failure path: the clipboard is left as it was, the window is still hidden, and pasting state
    // resets without activating anything or typing a keystroke.
    if (!written) {
        logLine(QStringLiteral("Nothing pasted: the entry's text could not be read whole"));
        if (hideWindow)
            hideWindow();
        resetPastingState(std::chrono::milliseconds::zero());
        return;
    }
    deps.pasteboard.write(content);
    logLine(QStringLiteral("Item copied to clipboard"));
    // A terminal takes another keystroke than Ctrl+V, and some paste PRIMARY with it.
    const PasteKeystroke keystroke = target
        ? pasteKeystrokeForWindowClass(target->windowInstance, target->windowClass)
        : PasteKeystroke::controlV;
    // PRIMARY is written only for keystrokes that paste it, and the log line appears only when
    // that write succeeded.
    if (pastesPrimarySelection(keystroke) && deps.pasteboard.writePrimarySelection(content))
        logLine(QStringLiteral("Item also offered as the PRIMARY selection"));

    if (hideWindow)
        hideWindow();
    const bool isFile = item.contentType == ClipboardContentType::file;
    // Timeline with a target: clipboard write at 0 ms, activation at 250, keystroke at 400,
    // capture resumes at 600, and a file lease ends at 750.
    after(activationDelay, [target, isFile, keystroke](Private &self) {
        self.activateTarget(target, isFile, keystroke);
    });
}

// Only a file the history owner resolved gets its bookmark refreshed and a lease. A recorded-path
// fallback gets neither, so the later release calls find no lease to end.
void PasteController::Private::writeFile(const ClipboardItem &item, PasteboardContent &content)
{
    using FileSource = ClipboardItemPasteboardWriter::FileSource;
    const std::optional<ClipboardItemPasteboardWriter::WrittenFile> written
        = writer.writeFileItemToPasteboard(item, content);
    if (!written)
        return;
    if (written->source == FileSource::recordedPath) {
        dragPasteDebugLog([&written] {
            return QStringLiteral("pasteItem file writeObjects fallback path=") + written->path;
        });
        return;
    }
    // The resolved path and stale flag go back to the item manager before access starts.
    deps.itemManager.refreshStaleBookmark(item, written->path, written->stale);
    // The lease begins here, before pasteItem writes the clipboard; refused access is only logged
    // and the paste continues.
    const bool accessing = lease.beginScopedFileURLAccess(written->path);
    dragPasteDebugLog([&written, accessing] {
        const auto flag
            = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        return QStringLiteral("pasteItem file writeObjects resolved url=") + written->path
            + QStringLiteral(" stale=") + flag(written->stale) + QStringLiteral(" accessing=")
            + flag(accessing);
    });
}

void PasteController::Private::activateTarget(const std::optional<RunningApplication> &target,
                                              bool isFile, PasteKeystroke keystroke)
{
    // With no application to return to, a file's lease ends now because nothing will read it, and
    // pasting state resets on the next scheduler turn.
    if (!target) {
        if (isFile)
            lease.releaseActiveScopedFileURLIfNeeded(FileLeaseReason::noPreviousApp);
        resetPastingState(std::chrono::milliseconds::zero());
        return;
    }
    const QString name
        = target->localizedName.isEmpty() ? QStringLiteral("Unknown") : target->localizedName;
    logLine(QStringLiteral("Activating previous app: ") + logValue(name));
    // Whatever the outcome, the keystroke goes to the window in front by then. The workspace
    // refuses a target whose window has gone or changed hands since it was recorded.
    deps.workspace.activate(*target);
    // The keystroke is scheduled whatever activation did.
    after(keystrokeDelay,
          [isFile, keystroke](Private &self) { self.postPasteKeystroke(isFile, keystroke); });
}

void PasteController::Private::postPasteKeystroke(bool isFile, PasteKeystroke keystroke)
{
    const bool posted = simulatePasteKeystroke(keystroke);
    // A posted keystroke keeps the file readable another 350 ms, beyond the 200 ms after which
    // capture resumes; a keystroke that never went out ends the lease at once.
    if (isFile) {
        if (posted)
            lease.scheduleScopedFileURLRelease(FileLeaseReason::pasteEventPosted, fileReleaseDelay);
        else
            lease.releaseActiveScopedFileURLIfNeeded(FileLeaseReason::pasteEventNotPosted);
    }
    resetPastingState(posted ? resumeDelay : std::chrono::milliseconds::zero());
}

bool PasteController::Private::simulatePasteKeystroke(PasteKeystroke keystroke)
{
    const QString keys = displayName(keystroke);
    // Without the permission nothing is typed and false is returned, so the caller ends any lease
    // and resumes capture at once; the entry stays on the clipboard.
    const bool trusted = deps.keystrokes.isTrusted();
    logLine(QStringLiteral("Accessibility permission: ")
            + (trusted ? QStringLiteral("GRANTED ✓") : QStringLiteral("DENIED ✗")));
    if (!trusted) {
        logLine(
            QStringLiteral("ERROR: Automatic paste needs the XTest extension of the X server!"));
        logLine(QStringLiteral("Larkspool could not send %1 (for example in a Wayland session or "
                               "when XTest is disabled); the entry is on the clipboard, paste it "
                               "by hand.")
                    .arg(keys));
        return false;
    }
    // Any keystroke other than Ctrl+V is a terminal's, so it is logged by name.
    if (keystroke != PasteKeystroke::controlV)
        logLine(QStringLiteral("Pasting into a terminal with ") + keys);
    // The caller treats a failed post the same as a refused permission.
    if (!deps.keystrokes.postPaste(keystroke)) {
        logLine(QStringLiteral("ERROR: Failed to post the %1 keystroke!").arg(keys));
        return false;
    }
    logLine(QStringLiteral("Posted keyDown event"));
    logLine(QStringLiteral("Posted keyUp event"));
    logLine(QStringLiteral("Simulated Cmd+V paste completed"));
    return true;
}

void PasteController::Private::resetPastingState(std::chrono::milliseconds delay)
{
    // The flag and capture change in the same queued step, so isPasting is true exactly while
    // capture is paused by this paste.
    after(delay, [](Private &self) {
        self.isPasting = false;
        self.setCapturePaused(false);
    });
}

void PasteController::Private::after(std::chrono::milliseconds delay,
                                     std::function<void(Private &)> step)
{
    // The step captures only a weak reference: once the controller's shared pointer is gone, lock
    // fails and the step is skipped.
    deps.scheduler.schedule(delay, [weak = weak_from_this(), step = std::move(step)] {
        if (const std::shared_ptr<Private> self = weak.lock())
            step(*self);
    });
}

// make_shared here is what lets after() take weak_from_this.
PasteController::PasteController(Dependencies dependencies)
    : d(std::make_shared<Private>(std::move(dependencies)))
{ }

PasteController::~PasteController() = default;

void PasteController::pasteItem(const ClipboardItem &item,
                                const std::optional<RunningApplication> &target,
                                const std::function<void()> &hideWindow)
{
    d->pasteItem(item, target, hideWindow);
}

bool PasteController::isPasting() const
{
    return d->isPasting;
}

void PasteController::releaseActiveScopedFileURLIfNeeded(const QString &reason)
{
    // The reason string is passed through as given and printed by the lease.
    d->lease.releaseActiveScopedFileURLIfNeeded(reason);
}
