/*
 * Drives PasteController through the fixture's in-memory clipboard, desktop and key sender and its
 * manual scheduler, so each delayed step of a paste runs only when a test advances the clock.
 * makeController wires those fakes into the controller's dependencies and records each pause and
 * resume in m_pauses, with its offset from kStart. A test calls pasteItem, advances the scheduler,
 * then checks clipboard writes, activations, keystroke attempts, the pause record and the captured
 * stdout lines. Tests that loop over cases reuse fakes whose histories keep growing, so they
 * compare counts taken before and after each paste.
 */
#include "paste/PasteController.h"

#include "PasteFixture.h"
#include "model/UuidText.h"
#include "paste/ScopedFileLease.h"
#include "platform/clipboard/PasteboardType.h"
#include "platform/desktop/FileBookmark.h"
#include "support/StdoutCapture.h"

#include <QUrl>

using namespace std::chrono_literals;

namespace {

// The target used where the window class does not matter. Tests copy it and set its WM_CLASS
// fields to choose the keystroke. Its last field is the name the activation line prints ("Text
// Editor").
const RunningApplication kEditor {0x2a00007, 4242, QStringLiteral("org.gnome.TextEditor"),
                                  QStringLiteral("Text Editor")};

} // namespace

class PasteControllerTest : public PasteFixture
{
protected:
    std::unique_ptr<PasteController> makeController()
    {
        return makeController(m_workspace, m_keystrokes);
    }
    // The same ManualScheduler fills two dependencies, so advancing it drives every delay the
    // controller sets. This overload lets a test give each case its own workspace and key sender
    // while keeping the fixture's clipboard and history.
    std::unique_ptr<PasteController> makeController(Workspace &workspace,
                                                    KeystrokeSender &keystrokes)
    {
        return std::make_unique<PasteController>(
            PasteController::Dependencies {*m_manager, m_pasteboard, workspace, keystrokes,
                                           m_scheduler, m_scheduler, [this](bool paused) {
                                               m_pauses.append({paused, elapsedMs()});
                                           }});
    }

    // Measured from kStart rather than from the current case, so pause times keep growing across
    // the hour-long jumps in TimelineByOutcomeAndKind.
    qint64 elapsedMs() const { return kStart.msecsTo(m_scheduler.now()); }

    ClipboardItem textItem() const
    {
        ClipboardItem item = historyEntry(ClipboardContentType::text);
        item.stringValue = QStringLiteral("pasted text");
        return item;
    }

    // The bookmark is made from the file as it is now, so the file must exist here.
    // StaleBookmarkOfAPastedFileIsRenewed renames its file only after building the item.
    ClipboardItem fileItem(const QString &path) const
    {
        ClipboardItem item = historyEntry(ClipboardContentType::file);
        item.stringValue = QFileInfo(path).fileName();
        item.filePath = path;
        item.fileBookmarkData = *FileBookmark::create(path);
        return item;
    }

    // Capture pauses and resumes, with the milliseconds since the start.
    QList<std::pair<bool, qint64>> m_pauses;
};

// For each outcome and item kind, checks the millisecond at which the target is activated, the
// keystroke is tried and the paste ends. It also checks the log and, for a file, why the lease
// ended and how long it was held.
TEST_F(PasteControllerTest, TimelineByOutcomeAndKind)
{
    enum class Outcome
    {
        posted,
        targetGone,
        postFailed,
        notTrusted,
        noTarget
    };
    struct Expected
    {
        std::optional<qint64> activatedAt;
        std::optional<qint64> typedAt;
        qint64 resumedAt;
        QStringList lines;
        // For a file: why its lease ended.
        QString leaseReason;
    };
    const QString copied = QStringLiteral("Item copied to clipboard");
    const QString activating = QStringLiteral("Activating previous app: Text Editor");
    const QStringList granted {QStringLiteral("Accessibility permission: GRANTED ✓")};
    const QStringList typed {QStringLiteral("Posted keyDown event"),
                             QStringLiteral("Posted keyUp event"),
                             QStringLiteral("Simulated Cmd+V paste completed")};
    const QStringList denied {
        QStringLiteral("Accessibility permission: DENIED ✗"),
        QStringLiteral("ERROR: Automatic paste needs the XTest extension of the X server!"),
        QStringLiteral("Larkspool could not send Ctrl+V (for example in a Wayland session or when "
                       "XTest is disabled); the entry is on the clipboard, paste it by hand.")};
    // The fixed timeline is activation at 250 ms, keystroke at 400 ms and the end at 600 ms once
    // the keystroke is posted. A failed or refused keystroke ends the paste at 400 ms, and with no
    // target the paste ends at 250 ms without activating anything. targetGone expects the same as
    // posted: a failed activation still shows up as tried, and the keystroke is still sent.
    const auto expected = [&](Outcome outcome) -> Expected {
        switch (outcome) {
        case Outcome::posted:
        case Outcome::targetGone:
            return {250, 400, 600, QStringList {copied, activating} + granted + typed,
                    FileLeaseReason::pasteEventPosted};
        case Outcome::postFailed:
            return {
                250, 400, 400,
                QStringList {copied, activating} + granted
                    + QStringList {QStringLiteral("ERROR: Failed to post the Ctrl+V keystroke!")},
                FileLeaseReason::pasteEventNotPosted};
        case Outcome::notTrusted:
            return {250, std::nullopt, 400, QStringList {copied, activating} + denied,
                    FileLeaseReason::pasteEventNotPosted};
        case Outcome::noTarget:
            return {std::nullopt, std::nullopt, 250, {copied}, FileLeaseReason::noPreviousApp};
        }
        return {};
    };

    // One file on disk serves every file case; each case builds its own item and bookmark from it.
    const QString path = writeFile(m_dir.filePath(u"files/report.pdf"_qs), "pdf");
    for (const Outcome outcome : {Outcome::posted, Outcome::targetGone, Outcome::postFailed,
                                  Outcome::notTrusted, Outcome::noTarget}) {
        for (const bool isFile : {false, true}) {
            SCOPED_TRACE(testing::Message() << "outcome " << int(outcome) << ", file " << isFile);
            // Each case starts an hour later, well past anything the previous case scheduled, and
            // t0 becomes the origin for every timing in this case.
            m_scheduler.advance(1h);
            const QDateTime t0 = m_scheduler.now();
            m_pauses.clear();
            // The fakes are new for each case, so activations() and attemptCount() start empty and
            // the first poll that finds them non-empty marks that step's time.
            FakeWorkspace workspace;
            FakeKeystrokeSender keystrokes;
            workspace.setActivationSucceeds(outcome != Outcome::targetGone);
            keystrokes.setTrusted(outcome != Outcome::notTrusted);
            keystrokes.setPostSucceeds(outcome != Outcome::postFailed);
            const std::optional<RunningApplication> target
                = outcome == Outcome::noTarget ? std::nullopt : std::optional(kEditor);
            const ClipboardItem item = isFile ? fileItem(path) : textItem();
            const Expected want = expected(outcome);
            const auto sinceStart = [&] { return t0.msecsTo(m_scheduler.now()); };

            const std::unique_ptr<PasteController> controller
                = makeController(workspace, keystrokes);
            const qsizetype writes = m_pasteboard.writes().size();
            int hides = 0;
            StdoutCapture out;
            // pasteItem writes the clipboard and calls the hide callback before returning;
            // everything after that waits on the scheduler.
            controller->pasteItem(item, target, [&hides] { ++hides; });
            EXPECT_TRUE(controller->isPasting());
            EXPECT_EQ(hides, 1);
            ASSERT_EQ(m_pasteboard.writes().size(), writes + 1);
            if (isFile) {
                EXPECT_EQ(m_pasteboard.fileURLs(), QList {QUrl::fromLocalFile(path)});
            } else {
                EXPECT_EQ(m_pasteboard.string(), item.stringValue);
            }

            std::optional<qint64> activatedAt;
            std::optional<qint64> typedAt;
            std::optional<qint64> doneAt;
            // Polls after every millisecond and records the first tick at which each effect shows.
            // With 1 ms steps the values are exact: a keystroke due at t0+400 gives typedAt 400.
            while (sinceStart() < 1000) {
                m_scheduler.advance(1ms);
                if (!activatedAt && !workspace.activations().isEmpty())
                    activatedAt = sinceStart();
                if (!typedAt && keystrokes.attemptCount() > 0)
                    typedAt = sinceStart();
                if (!doneAt && !controller->isPasting())
                    doneAt = sinceStart();
            }
            EXPECT_EQ(activatedAt, want.activatedAt);
            EXPECT_EQ(typedAt, want.typedAt);
            EXPECT_EQ(doneAt, want.resumedAt);
            // The pause is reported when pasteItem runs and the resume when isPasting turns false.
            // For posted, the pairs are {true, base} and then {false, base + 600}.
            const qint64 base = kStart.msecsTo(t0);
            EXPECT_EQ(
                m_pauses,
                (QList<std::pair<bool, qint64>> {{true, base}, {false, base + want.resumedAt}}));
            if (want.activatedAt) {
                EXPECT_EQ(workspace.activations(), QList {kEditor});
            }

            // Lease identities differ on every run, so they are masked before comparing.
            QStringList lines = DragPasteDiagnostics::withoutLeaseIds(out.lines());
            const QString start = u"[DragPaste] pasteItem start type=%1 id=%2"_qs.arg(
                isFile ? u"file"_qs : u"text"_qs, uuidText(item.id));
            EXPECT_EQ(lines.takeFirst(), start);
            if (isFile) {
                // After a posted keystroke at 400 ms, the lease release is scheduled 350 ms later,
                // so the file is held to 750 ms, which is resumedAt (600) plus 150. In every other
                // outcome the lease ends with the paste, e.g. at 250 ms with no target.
                const qint64 heldMs = want.leaseReason == FileLeaseReason::pasteEventPosted
                    ? want.resumedAt + 150
                    : want.resumedAt;
                EXPECT_EQ(
                    lines.takeFirst(),
                    u"[DragPaste] beginScopedFileURLAccess started path=%1 lease=<lease>"_qs.arg(
                        path));
                EXPECT_EQ(lines.takeFirst(),
                          u"[DragPaste] pasteItem file writeObjects resolved url=%1 stale=false "
                          u"accessing=true"_qs.arg(path));
                // The lease release prints after all of the paste's own lines, so it is taken from
                // the end and what remains must equal want.lines.
                EXPECT_EQ(lines.takeLast(),
                          u"[DragPaste] releaseActiveScopedFileURLIfNeeded reason=%1 path=%2 "
                          u"heldMs=%3"_qs.arg(want.leaseReason, path)
                              .arg(heldMs));
            }
            EXPECT_EQ(lines, want.lines);
        }
    }
}

// One controller pastes the same text into every window. The fakes' histories grow, so each check
// compares against counts taken before that paste.
TEST_F(PasteControllerTest, TheKeystrokeIsTheTargetWindowsAndXtermGetsThePrimarySelectionToo)
{
    using enum PasteKeystroke;
    // The xterm and urxvt family gets Shift+Insert, matched by either the instance or the class
    // name. The listed terminals get Ctrl+Shift+V, and every other window gets Ctrl+V, including
    // one with no WM_CLASS.
    const struct
    {
        // The target window's WM_CLASS.
        QString instance;
        QString windowClass;
        PasteKeystroke keystroke;
    } cases[] = {
        {u"xterm"_qs, u"XTerm"_qs, shiftInsert},
        {u"xterm"_qs, u"UXTerm"_qs, shiftInsert},
        {u"urxvt"_qs, u"URxvt"_qs, shiftInsert},
        // A terminal started with -name or -class keeps the other name.
        {u"scratchpad"_qs, u"XTerm"_qs, shiftInsert},
        {u"xterm"_qs, u"Scratchpad"_qs, shiftInsert},
        {u"gnome-terminal-server"_qs, u"Gnome-terminal"_qs, controlShiftV},
        {u"xfce4-terminal"_qs, u"Xfce4-terminal"_qs, controlShiftV},
        {u"tilix"_qs, u"Tilix"_qs, controlShiftV},
        {u"terminator"_qs, u"Terminator"_qs, controlShiftV},
        {u"lxterminal"_qs, u"Lxterminal"_qs, controlShiftV},
        {u"konsole"_qs, u"konsole"_qs, controlShiftV},
        {u"Alacritty"_qs, u"Alacritty"_qs, controlShiftV},
        {u"kitty"_qs, u"kitty"_qs, controlShiftV},
        {u"st-256color"_qs, u"st-256color"_qs, controlShiftV},
        {u"qterminal"_qs, u"qterminal"_qs, controlShiftV},
        {u"gedit"_qs, u"Gedit"_qs, controlV},
        {u"Navigator"_qs, u"firefox"_qs, controlV},
        // Only a whole name counts.
        {u"sterm"_qs, u"Xterminal"_qs, controlV},
        {{}, {}, controlV},
    };
    const std::unique_ptr<PasteController> controller = makeController();
    for (const auto &c : cases) {
        SCOPED_TRACE((c.instance + u' ' + c.windowClass).toStdString());
        RunningApplication target = kEditor;
        target.windowInstance = c.instance;
        target.windowClass = c.windowClass;
        const ClipboardItem item = textItem();
        const qsizetype primaryWrites = m_pasteboard.primaryWrites().size();
        const qsizetype attempts = m_keystrokes.attempts().size();
        StdoutCapture out;
        controller->pasteItem(item, target, {});
        m_scheduler.advance(1s);

        ASSERT_EQ(m_keystrokes.attempts().size(), attempts + 1);
        EXPECT_EQ(m_keystrokes.attempts().constLast(), c.keystroke);
        EXPECT_EQ(m_pasteboard.string(), item.stringValue);
        // Only the Shift+Insert cases also offer the item as PRIMARY, and that offer must hold
        // exactly what the last clipboard write held.
        const bool primary = c.keystroke == shiftInsert;
        ASSERT_EQ(m_pasteboard.primaryWrites().size(), primaryWrites + (primary ? 1 : 0));
        if (primary) {
            EXPECT_EQ(m_pasteboard.primaryWrites().constLast(), m_pasteboard.writes().constLast());
        }
        const QStringList lines = out.lines();
        EXPECT_EQ(lines.contains(u"Item also offered as the PRIMARY selection"_qs), primary);
        // The terminal notice names the keys through displayName and appears for both Shift+Insert
        // and Ctrl+Shift+V. A plain Ctrl+V paste prints no notice.
        EXPECT_EQ(lines.contains(u"Pasting into a terminal with "_qs + displayName(c.keystroke)),
                  c.keystroke != controlV);
        // The completion line reads the same whichever keystroke was posted.
        EXPECT_TRUE(lines.contains(u"Simulated Cmd+V paste completed"_qs));
        EXPECT_FALSE(controller->isPasting());
    }
}

// Shift+Insert is sent even when PRIMARY is unavailable, and a paste with no target touches
// neither the keys nor PRIMARY.
TEST_F(PasteControllerTest, AnXtermPasteGoesOnWithoutAPrimarySelectionOrATarget)
{
    RunningApplication xterm = kEditor;
    xterm.windowInstance = u"xterm"_qs;
    xterm.windowClass = u"XTerm"_qs;
    const std::unique_ptr<PasteController> controller = makeController();

    // A desktop without PRIMARY: Shift+Insert still goes, for an xterm set to paste the clipboard.
    m_pasteboard.setHasPrimarySelection(false);
    StdoutCapture out;
    controller->pasteItem(textItem(), xterm, {});
    m_scheduler.advance(1s);
    EXPECT_EQ(m_keystrokes.attempts(), QList {PasteKeystroke::shiftInsert});
    EXPECT_FALSE(out.lines().contains(u"Item also offered as the PRIMARY selection"_qs));

    // Without a target nothing is typed, and PRIMARY is left alone.
    m_pasteboard.setHasPrimarySelection(true);
    controller->pasteItem(textItem(), std::nullopt, {});
    m_scheduler.advance(1s);
    // No PRIMARY write has happened yet, because the first paste had no PRIMARY to write. This
    // shows the paste without a target adds none either.
    EXPECT_TRUE(m_pasteboard.primaryWrites().isEmpty());
    // This is still the single Shift+Insert from the first paste.
    EXPECT_EQ(m_keystrokes.attempts().size(), 1);

    // A failed Shift+Insert says which keys it could not send.
    m_keystrokes.setPostSucceeds(false);
    StdoutCapture failed;
    controller->pasteItem(textItem(), xterm, {});
    m_scheduler.advance(1s);
    const QStringList lines = failed.lines();
    // The error names the keys actually tried rather than Ctrl+V.
    EXPECT_TRUE(lines.contains(u"ERROR: Failed to post the Shift+Insert keystroke!"_qs))
        << lines.join(u'\n').toStdString();
}

// Each kind reaches the clipboard as one write holding all its types, never as a clear followed by
// a write. The keystroke follows in all four cases, including the file with no path, whose write
// carries no types.
TEST_F(PasteControllerTest, EachKindIsCommittedInOneWrite)
{
    ClipboardItem link = historyEntry(ClipboardContentType::url);
    link.stringValue = QStringLiteral("https://example.org/");
    ClipboardItem image = historyEntry(ClipboardContentType::image);
    image.imageRepresentation = encodedImage(QSize(8, 8), "png");
    ClipboardItem mixed = historyEntry(ClipboardContentType::mixed);
    mixed.stringValue = QStringLiteral("mixed");
    ClipboardItem lostFile = historyEntry(ClipboardContentType::file);

    struct Case
    {
        const char *name;
        ClipboardItem item;
        QStringList types;
    };
    const Case cases[] = {
        {"link", link, {PasteboardType::string, PasteboardType::uriList}},
        {"image", image, {PasteboardType::tiff, PasteboardType::png}},
        {"mixed", mixed, {PasteboardType::string}},
        // The clipboard is emptied and the paste goes on.
        {"file that is nowhere", lostFile, {}},
    };
    const std::unique_ptr<PasteController> controller = makeController();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype writes = m_pasteboard.writes().size();
        StdoutCapture out;
        controller->pasteItem(c.item, kEditor, {});
        m_scheduler.advance(1s);
        out.lines();
        ASSERT_EQ(m_pasteboard.writes().size(), writes + 1);
        EXPECT_EQ(m_pasteboard.writes().last().types(), c.types);
        EXPECT_EQ(m_pasteboard.clearCount(), 0) << "no separate clear before the write";
    }
    // Four pastes give four posted keystrokes: an empty clipboard write does not stop the paste.
    EXPECT_EQ(m_keystrokes.postedCount(), 4);
}

// The entry names an image file that does not exist and holds no image data of its own, so
// restoring it fails.
TEST_F(PasteControllerTest, ImageThatCannotBeRestoredIsReportedAndThePasteGoesOn)
{
    ClipboardItem image = historyEntry(ClipboardContentType::image);
    image.imageFileName = QStringLiteral("gone.png");
    const std::unique_ptr<PasteController> controller = makeController();

    StdoutCapture out;
    controller->pasteItem(image, kEditor, {});
    m_scheduler.advance(1s);
    const QStringList lines = out.lines();
    // The three lines from index 3 on must be the failed restore, the diagnostic and the copy
    // notice, in that order: the failure is reported and the paste carries on.
    EXPECT_EQ(lines.mid(3, 3),
              (QStringList {u"Failed to restore image data from history item"_qs,
                            u"[DragPaste] pasteItem image failed to write to NSPasteboard"_qs,
                            u"Item copied to clipboard"_qs}))
        << lines.join(u'\n').toStdString();
    // The clipboard still gets exactly one write, but it is empty, and the keystroke is still
    // posted.
    EXPECT_TRUE(m_pasteboard.writes().last().isEmpty());
    EXPECT_EQ(m_keystrokes.postedCount(), 1);
    EXPECT_FALSE(controller->isPasting());
}

// The bookmark is made before the rename, so resolving it finds the new path but flags it stale.
// The paste must use the new path, and the stored entry must get a renewed bookmark.
TEST_F(PasteControllerTest, StaleBookmarkOfAPastedFileIsRenewed)
{
    const QString before = writeFile(m_dir.filePath(u"files/before.txt"_qs), "text");
    const ClipboardItem item = fileItem(before);
    const QString after = m_dir.filePath(u"files/after.txt"_qs);
    ASSERT_TRUE(QFile::rename(before, after));
    // Reloads history holding this item, so the manager has an entry whose bookmark can be
    // renewed.
    start({item});
    const std::unique_ptr<PasteController> controller = makeController();

    StdoutCapture out;
    controller->pasteItem(item, kEditor, {});
    m_scheduler.advance(1s);
    // The renewed bookmark is read back only after the manager's pending work has finished.
    ASSERT_TRUE(m_manager->waitForPendingWork());
    EXPECT_TRUE(out.lines().contains(
        u"[DragPaste] pasteItem file writeObjects resolved url=%1 stale=true accessing=true"_qs.arg(
            after)));
    EXPECT_EQ(m_pasteboard.fileURLs(), QList {QUrl::fromLocalFile(after)});
    const QList<ClipboardItem> items = m_manager->items();
    ASSERT_EQ(items.size(), 1);
    ASSERT_TRUE(items.first().fileBookmarkData);
    const Expected<FileBookmark::Resolved> renewed
        = FileBookmark::resolve(*items.first().fileBookmarkData);
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->path, after);
    EXPECT_FALSE(renewed->stale);
}

// The controller is a temporary, destroyed as soon as pasteItem returns. The steps it scheduled
// must then activate nothing, type nothing, never resume, and leave no task pending.
TEST_F(PasteControllerTest, StepsStillScheduledDoNothingOnceTheControllerIsGone)
{
    const QString path = writeFile(m_dir.filePath(u"files/report.pdf"_qs), "pdf");
    StdoutCapture out;
    makeController()->pasteItem(fileItem(path), kEditor, {});
    m_scheduler.advance(10s);
    EXPECT_TRUE(m_workspace.activations().isEmpty());
    EXPECT_EQ(m_keystrokes.attemptCount(), 0);
    // Only the pause from pasteItem itself is recorded; no resume ever follows.
    EXPECT_EQ(m_pauses.size(), 1);
    EXPECT_EQ(m_scheduler.pendingCount(), 0u);
}

// The manager keeps only part of a long text in memory (isWhole is false), so the paste must read
// the whole text from the store. If that read fails, nothing is pasted.
TEST_F(PasteControllerTest, ALongTextIsPastedWholeOrNotAtAll)
{
    ClipboardItem stored = historyEntry(ClipboardContentType::text);
    // 50,000 characters followed by " the end", 50,008 in all.
    const QString longText = QString(50'000, u'w') + QStringLiteral(" the end");
    stored.stringValue = longText;
    stored.contentHash = stored.computedContentHash();
    start({stored});
    const ClipboardItem kept = m_manager->items().constFirst();
    ASSERT_FALSE(kept.stringValue.isWhole());
    const std::unique_ptr<PasteController> controller = makeController();

    StdoutCapture out;
    controller->pasteItem(kept, kEditor, {});
    m_scheduler.advance(1s);
    ASSERT_EQ(m_pasteboard.writes().size(), 1);
    // The clipboard receives all 50,008 characters as UTF-8, not the partial copy held in memory.
    EXPECT_EQ(m_pasteboard.writes().last().data(PasteboardType::string), longText.toUtf8());
    EXPECT_EQ(m_keystrokes.postedCount(), 1);

    // An entry the store no longer holds leaves the clipboard alone and posts nothing.
    ClipboardItem gone = kept;
    // With a new id the store does not know the entry, so its whole text cannot be read.
    gone.id = QUuid::createUuid();
    int hides = 0;
    controller->pasteItem(gone, kEditor, [&hides] { ++hides; });
    m_scheduler.advance(1s);
    EXPECT_EQ(m_pasteboard.writes().size(), 1);
    EXPECT_EQ(m_keystrokes.postedCount(), 1);
    // The hide callback runs even though nothing is pasted.
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(controller->isPasting());
    EXPECT_TRUE(
        out.lines().contains(u"Nothing pasted: the entry's text could not be read whole"_qs));
}
