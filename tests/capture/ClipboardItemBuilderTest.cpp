/*
 * Checks that the builder turns one clipboard snapshot and the front application into either a
 * history entry or nothing, and that it prints exactly one decision line that never holds the
 * copied text. The fixture keeps user defaults in a temporary directory, builds a privacy settings
 * manager over them and gives the builder a manual clock, so the ignored list and timestamps are
 * under the test's control. A table of cases copies formats to a fake pasteboard, sets the front
 * application, calls copySource then makeClipboardItem, and compares the entry field by field.
 * Further tests cover identity, the ignored list, bookmarks, file names and byte reuse.
 */
#include "capture/ClipboardItemBuilder.h"

#include "capture/PrivacySettingsManager.h"
#include "platform/clipboard/PasteboardType.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/FileBookmark.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualScheduler.h"
#include "support/StdoutCapture.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {
using Formats = QList<std::pair<QString, QByteArray>>;

// Sets each format on a new QMimeData in list order; setData replaces, so a type listed twice
// keeps only its later bytes.
std::unique_ptr<QMimeData> mimeData(const Formats &formats)
{
    auto data = std::make_unique<QMimeData>();
    for (const auto &[type, bytes] : formats)
        data->setData(type, bytes);
    return data;
}

// Gives the decoded size only when Qt's reader recognises the bytes as TIFF, and an invalid QSize
// otherwise, so comparing with a real size fails both for another format and for unreadable data.
QSize tiffSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.format() == "tiff" ? reader.read().size() : QSize();
}

// Not on any ignored list, so copies made while it is in front become entries whose source is this
// identifier.
const RunningApplication editor {11, 101, QStringLiteral("org.gnome.TextEditor"),
                                 QStringLiteral("Text Editor")};
// KeePassXC is on the built-in ignored list; the letter case of its id does not matter.
const RunningApplication passwordManager {12, 102, QStringLiteral("org.KeePassXC.keepassxc"),
                                          QStringLiteral("KeePassXC")};
// The same identifier as passwordManager in other letter case, with an empty name; the ignore line
// then prints Unknown in place of the name.
const RunningApplication unnamedPasswordManager {13, 103, QStringLiteral("org.keepassxc.KeePassXC"),
                                                 QString()};

// What a case expects of the entry; fields left empty are expected empty.
struct ExpectedItem
{
    ClipboardContentType kind;
    // Left empty for images, whose entries carry no string value.
    std::optional<QString> stringValue;
    // These two flags compare only whether a representation is present; where the bytes matter
    // they are compared in check.
    bool keepsHTML = false;
    bool keepsRTF = false;
    // Empty when no application is in front, and also for remote content even while an ignored
    // application is in front.
    std::optional<QString> source;
    bool remote = false;
    // Extra assertions run after the common ones; the table's lambdas capture the test's locals by
    // reference, so they are only called inside the test body.
    std::function<void(const ClipboardItem &)> check = {};
};

struct Case
{
    // Passed to SCOPED_TRACE, so a failure names its case.
    const char *name;
    Formats formats;
    // Empty means no application is in front.
    std::optional<RunningApplication> frontmost;
    // Empty means the builder must decline to make an entry.
    std::optional<ExpectedItem> expected;
    // The one line the decision prints.
    QString line;
};

class ClipboardItemBuilderTest : public ::testing::Test
{
protected:
    // Built in dependency order: the defaults file inside the temporary directory, the privacy
    // manager reading those defaults, then the builder, which is given the privacy manager and the
    // clock. ASSERT_TRUE ends the setup early when the directory could not be made.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults
            = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.conf")));
        m_privacy = std::make_unique<PrivacySettingsManager>(*m_defaults);
        m_builder = std::make_unique<ClipboardItemBuilder>(
            ClipboardItemBuilder::Dependencies {*m_privacy, m_clock});
    }

    // Writes a small body so the file really exists on disk, then returns its full path; a failed
    // open is recorded but does not stop the test.
    QString createFile(const QString &name)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        return file.fileName();
    }

    // Members are destroyed in reverse order, so the builder goes first and the privacy manager,
    // clock and defaults it was built from outlive it, with the directory removed last.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<PrivacySettingsManager> m_privacy;
    FakeWorkspace m_workspace;
    ManualScheduler m_clock;
    FakePasteboard m_pasteboard;
    std::unique_ptr<ClipboardItemBuilder> m_builder;
};
} // namespace

// Every case runs against the same fixture, each copy replacing the previous clipboard content and
// each case setting the front application afresh.
TEST_F(ClipboardItemBuilderTest, FirstMatchingKindInOrderWithOneLineAndNoContentInTheLog)
{
    const QString notes = createFile(QStringLiteral("notes.txt"));
    const QString photo = createFile(QStringLiteral("photo.png"));
    const QString readme = createFile(QStringLiteral("README"));
    // A text/uri-list body with a CR LF after each of the three URLs; README has no suffix, which
    // the file case expects as an empty file type.
    const QByteArray threeFiles = QUrl::fromLocalFile(notes).toEncoded() + "\r\n"
        + QUrl::fromLocalFile(photo).toEncoded() + "\r\n" + QUrl::fromLocalFile(readme).toEncoded()
        + "\r\n";
    // A URL for a file that is never created; appended to the list, it makes one of four entries
    // point at nothing, and the whole list is then rejected as files.
    const QByteArray goneFile
        = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("gone.txt"))).toEncoded();
    // The same words in two encodings: the HTML holds é as UTF-8 bytes and the RTF as a hex
    // escape, and both rich-text cases expect the text Café menu.
    const QByteArray html = "<p>Caf\xc3\xa9 <b>menu</b></p>";
    const QByteArray rtf = "{\\rtf1\\ansi Caf\\'e9 {\\b menu}\\par}";
    const QString secretMarker = PasteboardType::secretMarker;
    const QString remoteMarker = PasteboardType::remoteMarker;
    const QString text = PasteboardType::string;
    // A small white image encoded by pngWithChunks; the PNG case expects these exact bytes back,
    // so any re-encoding by the builder would fail it.
    QImage window(QSize(7, 5), QImage::Format_RGB32);
    window.fill(Qt::white);
    const QByteArray screenshot = pngWithChunks(window);

    // The logged count is of the text before trimming: two spaces, Café menu and a newline make 12
    // characters, while the entry holds the nine trimmed ones. Blank text logs its 4 characters
    // yet gives no entry, and the PNG beside it is not used. A megabyte name is logged as its
    // first 200 characters, an ellipsis and its length. A scheme in capitals, or one not at the
    // start, gives text rather than a url.
    const QList<Case> cases = {
        {"plain text from the front application",
         {{text, "  Caf\xc3\xa9 menu\n"}},
         editor,
         ExpectedItem {ClipboardContentType::text, QStringLiteral("Café menu"), false, false,
                       editor.bundleIdentifier},
         "Detected: Text/URL - '12 characters...' remote=false"},
        {"no front application",
         {{text, "lunch"}},
         std::nullopt,
         ExpectedItem {ClipboardContentType::text, QStringLiteral("lunch")},
         "Detected: Text/URL - '5 characters...' remote=false"},
        {"an ignored application",
         {{text, "hunter2"}},
         passwordManager,
         std::nullopt,
         "Ignored clipboard change from app: KeePassXC (org.KeePassXC.keepassxc)"},
        {"an ignored application with a name of megabytes",
         {{text, "hunter2"}},
         RunningApplication {14, 104, passwordManager.bundleIdentifier,
                             QString(5'000'000, u'\u00fe')},
         std::nullopt,
         u"Ignored clipboard change from app: %1... (5000000 characters) "
         u"(org.KeePassXC.keepassxc)"_qs.arg(QString(200, u'\u00fe'))},
        {"an ignored application without a name",
         {{text, "hunter2"}},
         unnamedPasswordManager,
         std::nullopt,
         "Ignored clipboard change from app: Unknown (org.keepassxc.KeePassXC)"},
        {"remote content while an ignored application is in front",
         {{text, "from the phone"}, {remoteMarker, "1"}},
         passwordManager,
         ExpectedItem {ClipboardContentType::text, QStringLiteral("from the phone"), false, false,
                       std::nullopt, true},
         "Detected: Text/URL - '14 characters...' remote=true"},
        {"marked secret by a password manager",
         {{text, "hunter2"}, {secretMarker, "secret"}},
         editor,
         std::nullopt,
         "Ignored clipboard change marked as secret"},
        {"marked secret under the text name, empty value, remote",
         {{text, "hunter2"}, {PasteboardType::secretMarkerText, ""}, {remoteMarker, "1"}},
         editor,
         std::nullopt,
         "Ignored clipboard change marked as secret"},
        {"files that exist, with their names as text",
         {{PasteboardType::uriList, threeFiles}, {text, "notes.txt photo.png README"}},
         editor,
         ExpectedItem {ClipboardContentType::file, QStringLiteral("notes.txt, photo.png, README"),
                       false, false, editor.bundleIdentifier, false,
                       [&](const ClipboardItem &item) {
                           // One file type per file, the suffix or empty for README; filePath and
                           // the bookmark both name the first file, and the bookmark must resolve
                           // back to that path.
                           EXPECT_EQ(item.fileTypes, QStringList({"txt", "png", QString()}));
                           EXPECT_EQ(item.filePath, notes);
                           ASSERT_TRUE(item.fileBookmarkData);
                           const auto resolved = FileBookmark::resolve(*item.fileBookmarkData);
                           ASSERT_TRUE(resolved);
                           EXPECT_EQ(resolved->path, notes);
                       }},
         "Detected: File(s) - 3 items remote=false"},
        {"a file list with a gone file falls through to its name as text",
         {{PasteboardType::uriList, threeFiles + goneFile}, {text, "gone.txt"}},
         editor,
         ExpectedItem {ClipboardContentType::text, QStringLiteral("gone.txt"), false, false,
                       editor.bundleIdentifier},
         "Detected: Text/URL - '8 characters...' remote=false"},
        {"a gone file alone",
         {{PasteboardType::uriList, goneFile}},
         editor,
         std::nullopt,
         "Detected: Unknown type, ignoring remote=false"},
        {"blank text beside an image",
         {{text, " \n\t "}, {PasteboardType::png, encodedImage(QSize(4, 3))}},
         editor,
         std::nullopt,
         "Detected: Text/URL - '4 characters...' remote=false"},
        {"a link after spaces",
         {{text, "  https://example.org/a?b=1 \n"}},
         editor,
         ExpectedItem {ClipboardContentType::url, QStringLiteral("https://example.org/a?b=1"),
                       false, false, editor.bundleIdentifier},
         "Detected: Text/URL - '29 characters...' remote=false"},
        {"a plain http link",
         {{text, "http://example.org"}},
         std::nullopt,
         ExpectedItem {ClipboardContentType::url, QStringLiteral("http://example.org")},
         "Detected: Text/URL - '18 characters...' remote=false"},
        {"a link scheme in capitals is text",
         {{text, "HTTPS://EXAMPLE.ORG"}},
         std::nullopt,
         ExpectedItem {ClipboardContentType::text, QStringLiteral("HTTPS://EXAMPLE.ORG")},
         "Detected: Text/URL - '19 characters...' remote=false"},
        {"a host name is text",
         {{text, "example.org/https://"}},
         std::nullopt,
         ExpectedItem {ClipboardContentType::text, QStringLiteral("example.org/https://")},
         "Detected: Text/URL - '20 characters...' remote=false"},
        {"text from a web page keeps its HTML and RTF",
         {{text, "Café menu"}, {PasteboardType::html, html}, {PasteboardType::rtfApplication, rtf}},
         editor,
         ExpectedItem {ClipboardContentType::text, QStringLiteral("Café menu"), true, true,
                       editor.bundleIdentifier, false,
                       [&](const ClipboardItem &item) {
                           // Both rich forms are kept byte for byte beside the plain text.
                           EXPECT_EQ(item.htmlRepresentation, html);
                           EXPECT_EQ(item.rtfRepresentation, rtf);
                       }},
         "Detected: Text/URL - '9 characters...' remote=false"},
        {"HTML without plain text",
         {{PasteboardType::html, html}},
         editor,
         ExpectedItem {ClipboardContentType::text, QStringLiteral("Café menu"), true, false,
                       editor.bundleIdentifier},
         "Detected: Rich Text remote=false"},
        {"RTF when the HTML gives no text",
         {{PasteboardType::html, "<p> <img src=\"x.png\"> </p>"}, {PasteboardType::rtf, rtf}},
         editor,
         ExpectedItem {ClipboardContentType::text, QStringLiteral("Café menu"), true, true,
                       editor.bundleIdentifier},
         "Detected: Rich Text remote=false"},
        {"rich text that gives no text",
         {{PasteboardType::html, "<p> </p>"}, {PasteboardType::rtf, "{\\rtf1 {\\fonttbl x;}}"}},
         editor,
         std::nullopt,
         "Detected: Unknown type, ignoring remote=false"},
        {"a PNG image, kept as it came with its colour and text chunks",
         {{PasteboardType::png, screenshot}},
         editor,
         ExpectedItem {ClipboardContentType::image, std::nullopt, false, false,
                       editor.bundleIdentifier, false,
                       [&](const ClipboardItem &item) {
                           // The PNG is stored exactly as copied, with no image file name, and its
                           // digest is the SHA-256 hex of those same bytes.
                           EXPECT_EQ(item.imageRepresentation, screenshot);
                           EXPECT_FALSE(item.imageFileName);
                           EXPECT_EQ(item.imageDigest, sha256Hex(screenshot));
                       }},
         "Detected: Image remote=false"},
        {"an image of another format becomes TIFF",
         {{QStringLiteral("image/bmp"), encodedImage(QSize(7, 5), Qt::red, "bmp")}},
         editor,
         ExpectedItem {ClipboardContentType::image, std::nullopt, false, false,
                       editor.bundleIdentifier, false,
                       [](const ClipboardItem &item) {
                           // A BMP is re-encoded as a TIFF of the same 7 by 5 size.
                           ASSERT_TRUE(item.imageRepresentation);
                           EXPECT_EQ(tiffSize(*item.imageRepresentation), QSize(7, 5));
                       }},
         "Detected: Image remote=false"},
        {"a PNG that is no image, beside one that is",
         {{PasteboardType::png, "not a PNG"},
          {PasteboardType::tiff, encodedImage(QSize(6, 2), Qt::red, "tiff")}},
         editor,
         ExpectedItem {ClipboardContentType::image, std::nullopt, false, false,
                       editor.bundleIdentifier, false,
                       [](const ClipboardItem &item) {
                           // The undecodable PNG is passed over and the 6 by 2 TIFF is the image
                           // kept.
                           ASSERT_TRUE(item.imageRepresentation);
                           EXPECT_EQ(tiffSize(*item.imageRepresentation), QSize(6, 2));
                       }},
         "Detected: Image remote=false"},
        {"an image without size",
         {{PasteboardType::png, QByteArray()}},
         editor,
         std::nullopt,
         "Detected: Unknown type, ignoring remote=false"},
        {"nothing readable",
         {{QStringLiteral("application/x-unknown"), "?"}},
         editor,
         std::nullopt,
         "Detected: Unknown type, ignoring remote=false"},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_workspace.setFrontmostApplication(c.frontmost);
        m_pasteboard.copy(mimeData(c.formats));

        // Started after the copy, so only what the builder prints while deciding is caught.
        StdoutCapture capture;
        const std::optional<ClipboardItem> item = m_builder->makeClipboardItem(
            m_pasteboard.reader(), m_builder->copySource(m_workspace.frontmostApplication()));
        const QStringList lines = capture.lines();

        // Exactly one line, whatever the decision.
        EXPECT_EQ(lines, QStringList {c.line});
        // The log must never show copied text: for each non-blank plain-text format its trimmed
        // text is searched for in the whole log; blank text is skipped because an empty string is
        // found in any line.
        for (const auto &[type, bytes] : c.formats) {
            const QString content = QString::fromUtf8(bytes).trimmed();
            if (type == PasteboardType::string && !content.isEmpty()) {
                EXPECT_FALSE(lines.join('\n').contains(content)) << "the log shows the content";
            }
        }

        // ASSERT ends the whole test on a mismatch, so no later case runs after a wrong decision.
        ASSERT_EQ(item.has_value(), c.expected.has_value());
        if (!item)
            continue;
        const ExpectedItem &expected = *c.expected;
        EXPECT_EQ(item->contentType, expected.kind);
        EXPECT_EQ(item->stringValue, expected.stringValue);
        EXPECT_EQ(item->htmlRepresentation.has_value(), expected.keepsHTML);
        EXPECT_EQ(item->rtfRepresentation.has_value(), expected.keepsRTF);
        EXPECT_EQ(item->sourceAppBundleID, expected.source);
        EXPECT_EQ(item->isRemoteClipboard, expected.remote);
        // The manual clock is never advanced here, so the timestamp must equal its current time
        // exactly.
        EXPECT_EQ(item->timestamp, m_clock.now());
        EXPECT_FALSE(item->id.isNull());
        EXPECT_FALSE(item->isFavorite);
        EXPECT_TRUE(item->tags.isEmpty());
        // The stored hash must match a fresh computation from the entry's own content.
        EXPECT_EQ(item->contentHash, item->computedContentHash());
        // Entries of any other kind carry none of the file fields.
        if (expected.kind != ClipboardContentType::file) {
            EXPECT_TRUE(item->fileTypes.isEmpty());
            EXPECT_FALSE(item->filePath);
            EXPECT_FALSE(item->fileBookmarkData);
        }
        if (expected.check)
            expected.check(*item);
    }
}

// Reads the same pasteboard twice: each entry gets a new id, while the content hash is the same.
TEST_F(ClipboardItemBuilderTest, EveryCopyGetsItsOwnIdentity)
{
    m_pasteboard.copy(mimeData({{PasteboardType::string, "same"}}));
    const auto first = m_builder->makeClipboardItem(
        m_pasteboard.reader(), m_builder->copySource(m_workspace.frontmostApplication()));
    const auto second = m_builder->makeClipboardItem(
        m_pasteboard.reader(), m_builder->copySource(m_workspace.frontmostApplication()));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(first->contentHash, second->contentHash);
}

TEST_F(ClipboardItemBuilderTest, IgnoredListIsReadAtEveryCopy)
{
    // The editor is captured first; once the saved list names it in capitals it is ignored, so
    // matching ignores letter case and the list is read again on each call.
    m_workspace.setFrontmostApplication(editor);
    m_pasteboard.copy(mimeData({{PasteboardType::string, "draft"}}));
    StdoutCapture capture;
    EXPECT_TRUE(m_builder->makeClipboardItem(
        m_pasteboard.reader(), m_builder->copySource(m_workspace.frontmostApplication())));
    m_privacy->saveIgnoredApps(
        {{QStringLiteral("Text Editor"), QStringLiteral("ORG.GNOME.TEXTEDITOR"), std::nullopt}});
    EXPECT_FALSE(m_builder->makeClipboardItem(
        m_pasteboard.reader(), m_builder->copySource(m_workspace.frontmostApplication())));
    // After an empty list is saved, the password manager ignored throughout the case table is
    // captured, so a saved list takes the place of the built-in one.
    m_privacy->saveIgnoredApps({});
    m_workspace.setFrontmostApplication(passwordManager);
    EXPECT_TRUE(m_builder->makeClipboardItem(
        m_pasteboard.reader(), m_builder->copySource(m_workspace.frontmostApplication())));
}

TEST_F(ClipboardItemBuilderTest, FileBookmarkDiagnosticsAndAFailedBookmark)
{
    const QString notes = createFile(QStringLiteral("notes.txt"));
    // Switches the diagnostics on in the standard defaults rather than the fixture's and syncs so
    // the builder sees it; the key is removed again before any ASSERT can end the test.
    UserDefaults::standard().setBool(QStringLiteral("debug.drag_paste_logging"), true);
    UserDefaults::standard().sync();

    StdoutCapture capture;
    const ClipboardItem made
        = m_builder->createFileItem({QUrl::fromLocalFile(notes)}, std::nullopt, false);
    const QString gone = m_dir.filePath(QStringLiteral("gone.txt"));
    const ClipboardItem failed
        = m_builder->createFileItem({QUrl::fromLocalFile(gone)}, std::nullopt, false);
    const QStringList lines = capture.lines();
    UserDefaults::standard().remove(QStringLiteral("debug.drag_paste_logging"));
    UserDefaults::standard().sync();

    ASSERT_TRUE(made.fileBookmarkData);
    EXPECT_FALSE(failed.fileBookmarkData);
    // A failed bookmark still leaves the entry with its path and file name.
    EXPECT_EQ(failed.filePath, gone);
    EXPECT_EQ(failed.stringValue, QStringLiteral("gone.txt"));
    // Three lines in order: the success diagnostic with the bookmark's byte count, the
    // always-printed failure line, then the failure diagnostic.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0],
              QStringLiteral("[DragPaste] createFileItem bookmark created path=%1 bytes=%2 "
                             "startedAccessing=true")
                  .arg(notes)
                  .arg(made.fileBookmarkData->size()));
    // The always-printed line leaves the copied file's path out; the diagnostics, switched on
    // from outside for a diagnosis, name it.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Failed to create bookmark for file: ")));
    EXPECT_FALSE(lines[1].contains(QStringLiteral("gone.txt"))) << qPrintable(lines[1]);
    // The error text between the path and startedAccessing varies, so only the line's two ends are
    // compared.
    EXPECT_TRUE(lines[2].startsWith(
        QStringLiteral("[DragPaste] createFileItem bookmark failed path=%1 error=").arg(gone)));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" startedAccessing=true")));
}

TEST_F(ClipboardItemBuilderTest, FolderNamesAndDottedNames)
{
    // A folder URL with a trailing slash is named by the folder, a name starting with a dot has no
    // file type, and a double suffix yields only its last part; the source identifier passes
    // through unchanged.
    const ClipboardItem item
        = m_builder->createFileItem({QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/")),
                                     QUrl::fromLocalFile(QStringLiteral("/tmp/.profile")),
                                     QUrl::fromLocalFile(QStringLiteral("/tmp/backup.tar.gz"))},
                                    QStringLiteral("org.gnome.Nautilus"), false);
    EXPECT_EQ(item.stringValue,
              QFileInfo(m_dir.path()).fileName() + QStringLiteral(", .profile, backup.tar.gz"));
    EXPECT_EQ(item.fileTypes, QStringList({QString(), QString(), "gz"}));
    EXPECT_EQ(item.sourceAppBundleID, QStringLiteral("org.gnome.Nautilus"));
}

TEST_F(ClipboardItemBuilderTest, ACopiedTextKeepsTheBytesItCameInWhenTheyAreItsText)
{
    // About 200 KB of non-ASCII text with a newline inside but nothing to trim at either end, so
    // decoding and trimming change nothing.
    const QByteArray plain = QByteArray("Zürich ") + QByteArray(200'000, 'x') + "\n报告 🦊 end";
    // Trimming yields new text, so these bytes cannot be reused.
    const QByteArray padded = "  padded \n";
    // 0xff is not valid UTF-8, so decoding replaces it and the text no longer matches the bytes.
    const QByteArray invalid = "bad \xff byte";
    const struct
    {
        QByteArray bytes;
        bool kept;
    } cases[] = {{plain, true}, {padded, false}, {invalid, false}};
    for (const auto &[bytes, kept] : cases) {
        const auto data = mimeData({{PasteboardType::string, bytes}});
        // The reader wraps the mime data directly, bypassing the fake pasteboard, and the source
        // comes straight from editor.
        const PasteboardReader reader(data.get());
        const std::optional<ClipboardItem> item
            = m_builder->makeClipboardItem(reader, m_builder->copySource(editor));
        ASSERT_TRUE(item);
        // The expected text is the bytes decoded and trimmed, whether or not they were reused.
        const QString decoded = QString::fromUtf8(bytes).trimmed();
        EXPECT_EQ(item->stringValue, decoded);
        // The very bytes of the copy when nothing was trimmed or replaced.
        EXPECT_EQ(item->stringValue.utf8().constData()
                      == data->data(PasteboardType::string).constData(),
                  kept);
    }
}
