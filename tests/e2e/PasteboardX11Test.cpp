/*
 * Drives a real X server's clipboard through QtPasteboard, outside xclip copies, a silent owner
 * process and an X11ClipboardReader of its own. The tests check several things: outside copies
 * raise the change count and read back per format; a write is exactly one change and is offered
 * under the expected targets; clearing it or losing it to another client is a change too; and
 * PRIMARY stays apart from the clipboard. Capture reads must take a 30 MiB copy whole, fail with a
 * stated reason when an owner is silent or killed mid-transfer, and keep all formats of one copy
 * under the reader's byte limit.
 */
#include "platform/clipboard/PasteboardType.h"
#include "platform/clipboard/QtPasteboard.h"
#include "platform/x11/X11ClipboardReader.h"
#include "support/OutsideClient.h"
#include "support/OutsideClipboardOwner.h"
#include "support/StdoutCapture.h"
#include "support/TestImages.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>

#include <functional>
#include <gtest/gtest.h>
#include <list>

TEST(PasteboardX11, OutsideCopiesRaiseTheChangeCountAndReadBack)
{
    QtPasteboard pasteboard(QGuiApplication::clipboard());
    QTemporaryFile existing;
    ASSERT_TRUE(existing.open());
    // An existing file's URL; the file-list case expects only it back, so the https line beside it
    // must be dropped.
    const QUrl existingURL = QUrl::fromLocalFile(existing.fileName());

    struct Case
    {
        const char *name;
        QString target;
        QByteArray bytes;
        std::function<void(const Pasteboard &)> check;
    };
    const QList<Case> cases = {
        {"utf-8 text", "UTF8_STRING", "h\xc3\xa9llo",
         [](const Pasteboard &p) {
             // An outside UTF8_STRING copy is reported as the string type, which is why the
             // offered-target check below lets UTF8_STRING through unlisted.
             EXPECT_TRUE(p.types().contains(PasteboardType::string));
             EXPECT_EQ(p.string(), QStringLiteral("héllo"));
             // Text alone offers no HTML, and HTML alone (next case) gives no plain string.
             EXPECT_FALSE(p.htmlData());
         }},
        {"html", "text/html", "<b>bold</b>",
         [](const Pasteboard &p) {
             EXPECT_EQ(p.htmlData(), QByteArray("<b>bold</b>"));
             EXPECT_FALSE(p.string());
         }},
        {"rtf", "text/rtf", "{\\rtf1 x}",
         [](const Pasteboard &p) { EXPECT_EQ(p.rtfData(), QByteArray("{\\rtf1 x}")); }},
        {"application rtf", "application/rtf", "{\\rtf1 y}",
         [](const Pasteboard &p) { EXPECT_EQ(p.rtfData(), QByteArray("{\\rtf1 y}")); }},
        {"png image", "image/png", encodedImage(QSize(7, 5)),
         [](const Pasteboard &p) {
             EXPECT_TRUE(p.types().contains(PasteboardType::png));
             EXPECT_EQ(p.image().size(), QSize(7, 5));
         }},
        {"file list", "text/uri-list", existingURL.toEncoded() + "\r\nhttps://example.org/\r\n",
         [&existingURL](const Pasteboard &p) {
             EXPECT_EQ(p.fileURLs(), QList<QUrl> {existingURL});
         }},
        {"remote marker", PasteboardType::remoteMarker, "1",
         [](const Pasteboard &p) {
             // The two markers are independent: each copy sets one and must not imply the other.
             EXPECT_TRUE(p.hasRemoteMarker());
             EXPECT_FALSE(p.hasSecretMarker());
         }},
        {"secret marker", PasteboardType::secretMarker, "secret",
         [](const Pasteboard &p) {
             EXPECT_TRUE(p.hasSecretMarker());
             EXPECT_FALSE(p.hasRemoteMarker());
         }},
    };
    // Each copy takes the clipboard over from the one before, which then ends by itself.
    std::list<XclipCopy> copies;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the copy starts, so a change notice that arrives quickly still counts as a
        // rise.
        const qint64 before = pasteboard.changeCount();
        copies.emplace_back(c.target, c.bytes);
        // ASSERT, not EXPECT: without the change, the checks would read the previous case's copy.
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }));
        // On failure the offered types are printed, joined by spaces.
        EXPECT_TRUE(pasteboard.types().contains(c.target) || c.target == "UTF8_STRING")
            << qPrintable(pasteboard.types().join(' '));
        c.check(pasteboard);
    }
}

TEST(PasteboardX11, OurWriteIsOneChangeThatOthersRead)
{
    QtPasteboard pasteboard(QGuiApplication::clipboard());
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"));
    PasteboardContent content;
    content.setString(QStringLiteral("héllo"));
    content.setHTML("<i>h</i>");
    content.setRTF("{\\rtf1 h}");
    content.setFileURLs({file});
    content.setData(PasteboardType::png, encodedImage(QSize(2, 3)));

    // Taken right before the write so the write must account for exactly one step of the count.
    const qint64 before = pasteboard.changeCount();
    pasteboard.write(content);
    EXPECT_EQ(pasteboard.changeCount(), before + 1);

    // xclip lists the offered targets one per line, hence the split on newlines.
    const std::optional<QByteArray> targets = readClipboard(QStringLiteral("TARGETS"));
    ASSERT_TRUE(targets);
    const QList<QByteArray> offered = targets->split('\n');
    // RTF is offered under both RTF names, and the file URL both as a URI list and in the GNOME
    // file-copy format.
    for (const char *target : {"UTF8_STRING", "text/html", "text/rtf", "application/rtf",
                               "text/uri-list", "x-special/gnome-copied-files", "image/png"})
        EXPECT_TRUE(offered.contains(target)) << target << " missing from " << targets->constData();

    EXPECT_EQ(readClipboard(QStringLiteral("UTF8_STRING")), QByteArray("h\xc3\xa9llo"));
    EXPECT_EQ(readClipboard(QStringLiteral("text/html")), QByteArray("<i>h</i>"));
    EXPECT_EQ(readClipboard(QStringLiteral("application/rtf")), QByteArray("{\\rtf1 h}"));
    // The GNOME format is the word copy, a newline, then the encoded URL, whose space is
    // percent-encoded by toEncoded.
    EXPECT_EQ(readClipboard(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + file.toEncoded());
    const std::optional<QByteArray> png = readClipboard(QStringLiteral("image/png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png).size(), QSize(2, 3));
    // Serving those reads was no change.
    EXPECT_EQ(pasteboard.changeCount(), before + 1);

    // Clearing is one more change and leaves nothing for others or for ourselves to read.
    pasteboard.clearContents();
    EXPECT_EQ(pasteboard.changeCount(), before + 2);
    EXPECT_FALSE(readClipboard(QStringLiteral("UTF8_STRING")));
    EXPECT_TRUE(pasteboard.types().isEmpty());

    // Losing the clipboard to another application is a change too.
    pasteboard.write(content);
    // Taken after the second write, so only the takeover by xclip can raise it.
    const qint64 beforeTakeover = pasteboard.changeCount();
    XclipCopy copy(QStringLiteral("UTF8_STRING"), "outside");
    EXPECT_TRUE(waitUntil([&] { return pasteboard.changeCount() > beforeTakeover; }));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("outside"));
}

TEST(PasteboardX11, ThePrimarySelectionIsOfferedApartFromTheClipboard)
{
    QtPasteboard pasteboard(QGuiApplication::clipboard());
    PasteboardContent clipboard;
    clipboard.setString(QStringLiteral("on the clipboard"));
    PasteboardContent primary;
    primary.setString(QStringLiteral("für PRIMARY"));
    pasteboard.write(clipboard);
    // Taken after the clipboard write: nothing done to PRIMARY from here on may move the count.
    const qint64 before = pasteboard.changeCount();

    EXPECT_TRUE(pasteboard.writePrimarySelection(primary));
    // Empty content is refused, and the PRIMARY text written just before stays, as the read below
    // shows.
    EXPECT_FALSE(pasteboard.writePrimarySelection(PasteboardContent {}));
    const auto readPrimary = [] { return readPrimarySelection(QStringLiteral("UTF8_STRING")); };
    EXPECT_EQ(readPrimary(), QByteArray("f\xc3\xbcr PRIMARY"));
    EXPECT_EQ(readClipboard(QStringLiteral("UTF8_STRING")), QByteArray("on the clipboard"));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("on the clipboard"));
    EXPECT_EQ(pasteboard.changeCount(), before);

    // Another application taking PRIMARY is no change of the clipboard either.
    QProcess selection;
    selection.setStandardOutputFile(QProcess::nullDevice());
    selection.setStandardErrorFile(QProcess::nullDevice());
    // With -quiet, xclip stays in the foreground serving PRIMARY until it is killed at the end of
    // the test.
    selection.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                     QStringLiteral("primary"), QStringLiteral("-i")});
    ASSERT_TRUE(selection.waitForStarted());
    selection.write("selected elsewhere");
    selection.closeWriteChannel();
    // Polled, since xclip takes PRIMARY some time after its input is closed.
    EXPECT_TRUE(waitUntil([&] { return readPrimary() == QByteArray("selected elsewhere"); }));
    EXPECT_EQ(pasteboard.changeCount(), before);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("on the clipboard"));
    selection.kill();
    selection.waitForFinished();
}

namespace {
// Reads the clipboard for capture and waits for the result. A read that a change overtook (the
// notice of an earlier owner's end may arrive late) is made again, as the monitor does.
std::optional<PasteboardRead> readForCapture(Pasteboard &pasteboard)
{
    // At most five reads, each waited for up to ten seconds. It stops at the first outcome that is
    // not superseded, or at a timeout, which returns no value. After five superseded reads the
    // last one is returned.
    std::optional<PasteboardRead> result;
    for (int attempt = 0; attempt < 5; ++attempt) {
        result.reset();
        pasteboard.readContents([&result](PasteboardRead read) { result = std::move(read); });
        waitUntil([&] { return result.has_value(); }, std::chrono::seconds(10));
        if (!result || result->outcome != PasteboardRead::Outcome::superseded)
            break;
    }
    return result;
}
} // namespace

TEST(PasteboardX11, ReadsForCaptureTakeLargeCopiesWholeAndGiveUpOnASilentOwner)
{
    QtPasteboard pasteboard(QGuiApplication::clipboard());

    // Far larger than one X request: it comes in parts.
    QByteArray large(30 * 1024 * 1024, 'x');
    large.replace(0, 5, "start");
    large.replace(large.size() - 3, 3, "end");
    qint64 before = pasteboard.changeCount();
    {
        // Scoped so this xclip copy ends before the silent owner takes the clipboard.
        XclipCopy copy("UTF8_STRING", large);
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }));
        const std::optional<PasteboardRead> read = readForCapture(pasteboard);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->outcome, PasteboardRead::Outcome::read) << qPrintable(read->failure);
        // EXPECT_TRUE on ==, not EXPECT_EQ, so a failure does not print both 30 MiB values.
        EXPECT_TRUE(read->content.data(PasteboardType::string) == large);
    }

    QProcess silentOwner;
    silentOwner.start(QStringLiteral(SILENT_CLIPBOARD_OWNER), {});
    before = pasteboard.changeCount();
    // The owner's first line of output is waited for before the change count is.
    ASSERT_TRUE(waitUntil([&] { return silentOwner.canReadLine(); }));
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }));
    const std::optional<PasteboardRead> read = readForCapture(pasteboard);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->outcome, PasteboardRead::Outcome::failed);
    // The owner never answers the first request, TARGETS, so the read fails on the 1000 ms timeout
    // there.
    EXPECT_EQ(read->failure,
              QStringLiteral("the clipboard's owner did not answer within 1000 ms (TARGETS)"));
    silentOwner.kill();
    silentOwner.waitForFinished();
}

TEST(PasteboardX11, AnOwnerKilledDuringATransferFailsTheReadAndLeavesTheClipboardEmpty)
{
    QtPasteboard pasteboard(QGuiApplication::clipboard());
    QProcess owner;
    // With image/png named, the owner offers that target and reports on stdout when it owns the
    // clipboard and when it is asked for it.
    owner.start(QStringLiteral(SILENT_CLIPBOARD_OWNER), {QStringLiteral("image/png")});
    const qint64 before = pasteboard.changeCount();
    ASSERT_TRUE(waitUntil([&] { return owner.canReadLine(); }));
    ASSERT_EQ(owner.readLine().trimmed(), QByteArray("owning"));
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }));

    std::optional<PasteboardRead> read;
    // readContents is called directly, not through readForCapture, so the owner is killed during
    // this very read.
    pasteboard.readContents([&read](PasteboardRead result) { read = std::move(result); });
    // The owner has named its formats and is being asked for the image: it is killed there.
    ASSERT_TRUE(waitUntil([&] { return owner.canReadLine(); }));
    ASSERT_EQ(owner.readLine().trimmed(), QByteArray("asked for image/png"));
    owner.kill();
    owner.waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(read->outcome, PasteboardRead::Outcome::failed);
    EXPECT_EQ(read->failure,
              QStringLiteral("the clipboard's owner went away during the transfer of image/png"));

    // With the killed owner gone, a fresh capture read finds nobody holding the clipboard and
    // reports it empty.
    const std::optional<PasteboardRead> after = readForCapture(pasteboard);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->outcome, PasteboardRead::Outcome::empty);
}

TEST(PasteboardX11, AReadTakesNoMoreThanItsLimitForAllFormatsTogether)
{
    QtPasteboard pasteboard(QGuiApplication::clipboard());
    // A reader of its own with a 1 MiB limit, apart from the pasteboard, which serves only to
    // watch the change count.
    const std::unique_ptr<X11ClipboardReader> reader
        = X11ClipboardReader::open({.maximumBytes = 1024 * 1024});
    ASSERT_TRUE(reader);
    const auto readNow = [&reader] {
        std::optional<PasteboardRead> result;
        reader->read([] { return false; }, [&result](PasteboardRead read) { result = read; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, std::chrono::seconds(10)));
        // If the wait times out, a default read is returned so the checks below fail instead of
        // throwing.
        return result.value_or(PasteboardRead {});
    };

    // The text fits; the HTML beside it would pass the limit for the two together.
    const QByteArray text(700 * 1024, 't');
    const QByteArray html(700 * 1024, 'h');
    const qint64 before = pasteboard.changeCount();
    OutsideClipboardOwner owner({{"UTF8_STRING", text}, {"text/html", html}});
    ASSERT_TRUE(owner.ownsClipboard());
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }));
    // Set up before the read so the notice printed during it is captured.
    StdoutCapture output;
    const PasteboardRead read = readNow();
    EXPECT_EQ(read.outcome, PasteboardRead::Outcome::read);
    EXPECT_TRUE(read.content.data(PasteboardType::string) == text);
    EXPECT_FALSE(read.content.data(PasteboardType::html));
    EXPECT_EQ(output.lines(),
              QStringList({"Clipboard format text/html does not fit in the 1 MiB "
                           "one copy may take; left out"}));
}
