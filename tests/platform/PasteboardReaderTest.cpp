/*
 * Checks how clipboard data offered as MIME formats is read into text, rich text, local file URLs,
 * an image and the remote and secret markers. It also checks how PasteboardContent builds formats
 * that the reader reads back, and which formats a capture keeps. mimeWith builds a QMimeData
 * holding the given formats in list order, which matters where a reader prefers one flavour over
 * another. The order and replacement rules of PasteboardContent are checked through its types()
 * list.
 */
#include "platform/clipboard/PasteboardReader.h"

#include "platform/clipboard/PasteboardContent.h"
#include "platform/clipboard/PasteboardType.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMimeData>

#include <gtest/gtest.h>
#include <memory>

namespace {
// Formats are set in list order, and QMimeData::setData replaces an earlier value for the same
// type.
std::unique_ptr<QMimeData> mimeWith(const QList<std::pair<QString, QByteArray>> &formats)
{
    auto mimeData = std::make_unique<QMimeData>();
    for (const auto &[type, bytes] : formats)
        mimeData->setData(type, bytes);
    return mimeData;
}

// Builds an ARGB32 image filled with red. Only its size is compared after decoding.
QImage redImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}
} // namespace

// A reader built on nullptr answers every query as empty or absent.
TEST(PasteboardReader, NoContentReadsAsEmpty)
{
    const PasteboardReader reader(nullptr);
    EXPECT_TRUE(reader.types().isEmpty());
    EXPECT_FALSE(reader.string());
    EXPECT_FALSE(reader.htmlData());
    EXPECT_FALSE(reader.rtfData());
    EXPECT_TRUE(reader.fileURLs().isEmpty());
    EXPECT_TRUE(reader.image().isNull());
    EXPECT_FALSE(reader.hasRemoteMarker());
    EXPECT_FALSE(reader.hasSecretMarker());
}

// string() is present only when some text/plain format is offered, including one with a charset
// parameter or with empty bytes. Invalid UTF-8 becomes U+FFFD, one per bad byte in this case.
// Neither a URL list nor HTML on its own counts as text.
TEST(PasteboardReader, StringIsPresentExactlyWhenPlainTextIsOffered)
{
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> formats;
        std::optional<QString> expected;
    };
    const QList<Case> cases = {
        {"utf-8 text", {{"text/plain", "caf\xc3\xa9 \xf0\x9f\x98\x80"}}, QStringLiteral("café 😀")},
        {"empty text is still text", {{"text/plain", ""}}, QString()},
        {"charset variant", {{"text/plain;charset=utf-8", "x"}}, QStringLiteral("x")},
        {"a URL list alone is not text", {{"text/uri-list", "file:///tmp/a\r\n"}}, std::nullopt},
        {"html alone is not text", {{"text/html", "<b>x</b>"}}, std::nullopt},
        {"malformed utf-8 still reads",
         {{"text/plain",
           "a\xff\xfe"
           "b"}},
         QStringLiteral("a\uFFFD\uFFFDb")},
    };
    for (const Case &c : cases) {
        const auto mimeData = mimeWith(c.formats);
        // Presence and value are compared separately, so empty text, which is present, is told
        // apart from no text at all.
        const std::optional<QString> string = PasteboardReader(mimeData.get()).string();
        EXPECT_EQ(string.has_value(), c.expected.has_value()) << c.name;
        if (string && c.expected) {
            EXPECT_EQ(*string, *c.expected) << c.name;
        }
    }
}

// HTML bytes come back as stored, here UTF-16 with a byte order mark, without being decoded. For
// RTF the traced preference is text/rtf, then application/rtf, then text/richtext, whatever order
// they were offered in.
TEST(PasteboardReader, RichTextIsReadUnchangedFromTheFirstFlavourOffered)
{
    const QByteArray utf16Html = QByteArray("\xff\xfe<\0b\0>\0", 8);
    const auto html = mimeWith({{"text/html", utf16Html}});
    EXPECT_EQ(PasteboardReader(html.get()).htmlData(), utf16Html);

    struct Case
    {
        QList<std::pair<QString, QByteArray>> formats;
        QByteArray expected;
    };
    const QList<Case> cases = {
        {{{"application/rtf", "app"}, {"text/rtf", "text"}}, "text"},
        {{{"text/richtext", "rich"}, {"application/rtf", "app"}}, "app"},
        {{{"text/richtext", "rich"}}, "rich"},
    };
    for (const Case &c : cases) {
        const auto mimeData = mimeWith(c.formats);
        EXPECT_EQ(PasteboardReader(mimeData.get()).rtfData(), c.expected) << c.expected.constData();
    }
}

// Only file URLs are kept, percent escapes decoded. The uri-list is read skipping comments, blank
// lines and other schemes, and the gnome-copied-files list drops its leading copy or cut line.
// When both lists are offered only the uri-list is used, and plain text holding a file URL yields
// nothing.
TEST(PasteboardReader, FileURLsKeepOnlyLocalFiles)
{
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> formats;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"uri list with comments, blanks and other schemes",
         {{"text/uri-list",
           "# copied\r\nfile:///tmp/a%20b.txt\r\n\r\nhttps://example.org/x\r\nfile:///tmp/c\n"}},
         {"/tmp/a b.txt", "/tmp/c"}},
        {"gnome copied files",
         {{"x-special/gnome-copied-files", "cut\nfile:///tmp/d\nfile:///tmp/e"}},
         {"/tmp/d", "/tmp/e"}},
        {"uri list wins over gnome list",
         {{"text/uri-list", "file:///tmp/a"},
          {"x-special/gnome-copied-files", "copy\nfile:///tmp/b"}},
         {"/tmp/a"}},
        {"no local file", {{"text/uri-list", "https://example.org/\r\nmailto:a@b.c"}}, {}},
        {"binary junk", {{"text/uri-list", QByteArray("\x00\xff\x01\nfile://%zz\n", 15)}}, {}},
        {"empty gnome list", {{"x-special/gnome-copied-files", ""}}, {}},
        {"plain text is not a file", {{"text/plain", "file:///tmp/a"}}, {}},
    };
    for (const Case &c : cases) {
        const auto mimeData = mimeWith(c.formats);
        QStringList paths;
        for (const QUrl &url : PasteboardReader(mimeData.get()).fileURLs())
            paths.append(url.toLocalFile());
        EXPECT_EQ(paths, c.expected) << c.name;
    }
}

// Image formats are tried in offered order until one decodes. Decoding goes by the bytes, not the
// declared type, so PNG data labelled image/tiff still decodes, while PNG bytes under a non-image
// type are not used. An image set through QMimeData::setImageData is read as well.
TEST(PasteboardReader, ImageComesFromTheFirstFormatThatDecodes)
{
    const QImage red = redImage(3, 2);
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> formats;
        QSize expected; // empty: no image
    };
    const QList<Case> cases = {
        {"png", {{"image/png", encodedImage(red, "png")}}, QSize(3, 2)},
        {"tiff", {{"image/tiff", encodedImage(red, "tiff")}}, QSize(3, 2)},
        {"broken jpeg before a good bmp",
         {{"image/jpeg", "\xff\xd8 not really"}, {"image/bmp", encodedImage(red, "bmp")}},
         QSize(3, 2)},
        {"a format name that lies", {{"image/tiff", encodedImage(red, "png")}}, QSize(3, 2)},
        {"garbage only", {{"image/png", "garbage"}}, QSize()},
        {"empty image data", {{"image/png", ""}}, QSize()},
        {"no image format", {{"application/octet-stream", encodedImage(red, "png")}}, QSize()},
    };
    for (const Case &c : cases) {
        const auto mimeData = mimeWith(c.formats);
        const QImage image = PasteboardReader(mimeData.get()).image();
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.expected) << c.name;
    }

    QMimeData qtImage;
    qtImage.setImageData(red);
    EXPECT_EQ(PasteboardReader(&qtImage).image().size(), QSize(3, 2));
}

// Markers count by format name alone, with a non-empty or an empty value alike. The secret marker
// has two accepted names, and a name that only begins like one does not count.
TEST(PasteboardReader, MarkersAreFoundByFormatWhateverTheirValue)
{
    struct Case
    {
        QString type;
        bool remote;
        bool secret;
    };
    const QList<Case> cases = {
        {PasteboardType::remoteMarker, true, false},
        {PasteboardType::secretMarker, false, true},
        {PasteboardType::secretMarkerText, false, true},
        {QStringLiteral("x-kde-passwordManagerHint-other"), false, false},
    };
    for (const Case &c : cases) {
        for (const QByteArray &value : {QByteArray("secret"), QByteArray()}) {
            const auto mimeData = mimeWith({{c.type, value}, {"text/plain", "x"}});
            const PasteboardReader reader(mimeData.get());
            EXPECT_EQ(reader.hasRemoteMarker(), c.remote) << qPrintable(c.type);
            EXPECT_EQ(reader.hasSecretMarker(), c.secret) << qPrintable(c.type);
        }
    }
}

// Setting text, HTML, RTF, file URLs and PNG lists the types in that order. RTF is stored under
// both RTF names and the file URLs under both list formats. The uri-list ends each URL with CRLF,
// while the gnome list starts with copy and has no trailing newline. Non-ASCII path characters are
// percent-encoded as UTF-8, so ü becomes %C3%BC.
TEST(PasteboardContent, WritesWhatTheReaderReadsBack)
{
    const QList<QUrl> files = {QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/ü")};
    PasteboardContent content;
    content.setString(QStringLiteral("café"));
    content.setHTML("<i>café</i>");
    content.setRTF("{\\rtf1 caf\\'e9}");
    content.setFileURLs(files);
    content.setData(PasteboardType::png, encodedImage(redImage(2, 2), "png"));

    EXPECT_EQ(content.types(),
              QStringList({"text/plain", "text/html", "text/rtf", "application/rtf",
                           "text/uri-list", "x-special/gnome-copied-files", "image/png"}));
    EXPECT_EQ(content.data(PasteboardType::uriList),
              QByteArray("file:///tmp/a%20b.txt\r\nfile:///tmp/%C3%BC\r\n"));
    EXPECT_EQ(content.data(PasteboardType::gnomeCopiedFiles),
              QByteArray("copy\nfile:///tmp/a%20b.txt\nfile:///tmp/%C3%BC"));

    const auto mimeData = content.toMimeData();
    const PasteboardReader reader(mimeData.get());
    EXPECT_EQ(reader.string(), QStringLiteral("café"));
    EXPECT_EQ(reader.htmlData(), QByteArray("<i>café</i>"));
    EXPECT_EQ(reader.rtfData(), QByteArray("{\\rtf1 caf\\'e9}"));
    EXPECT_EQ(reader.data(PasteboardType::rtfApplication), QByteArray("{\\rtf1 caf\\'e9}"));
    EXPECT_EQ(reader.fileURLs(), files);
    EXPECT_EQ(reader.image().size(), QSize(2, 2));
}

// The second setString keeps text/plain in its first place after text/uri-list, holding the new
// bytes. setURL escapes the space as %20 and ends the line with CRLF, and a format never set reads
// as absent.
TEST(PasteboardContent, SettingAFormatAgainReplacesItInPlace)
{
    PasteboardContent content;
    EXPECT_TRUE(content.isEmpty());
    content.setURL(QUrl(QStringLiteral("https://example.org/a?b=c d")));
    content.setString(QStringLiteral("first"));
    content.setString(QStringLiteral("second"));
    EXPECT_EQ(content.types(), QStringList({"text/uri-list", "text/plain"}));
    EXPECT_EQ(content.data(PasteboardType::string), QByteArray("second"));
    EXPECT_EQ(content.data(PasteboardType::uriList),
              QByteArray("https://example.org/a?b=c%20d\r\n"));
    EXPECT_FALSE(content.data(PasteboardType::html));
}

// formatsToRead keeps text/plain, text/html and one RTF flavour, preferring text/rtf, plus both
// file lists, in a fixed order rather than the offered one. It keeps one image only when no text
// is kept: PNG if offered, otherwise the first image offered. A secret marker under either name
// empties the list, and unknown formats are dropped.
TEST(PasteboardReader, ACaptureReadsWhatAnEntryCanBeBuiltFromAndNoMore)
{
    struct Case
    {
        const char *name;
        QStringList offered;
        QStringList read;
    };
    const QList<Case> cases = {
        {"text from a web page: text, HTML and the first RTF flavour",
         {"text/html", "application/rtf", "text/plain", "text/rtf", "image/png"},
         {"text/plain", "text/html", "text/rtf"}},
        {"files: both lists",
         {"x-special/gnome-copied-files", "text/uri-list"},
         {"text/uri-list", "x-special/gnome-copied-files"}},
        {"an image without text: one image, PNG first",
         {"image/bmp", "image/tiff", "image/png"},
         {"image/png"}},
        {"an image of another kind", {"image/bmp", "image/jpeg"}, {"image/bmp"}},
        {"a secret copy: nothing", {"text/plain", "x-kde-passwordManagerHint"}, {}},
        {"a secret copy with the other marker name",
         {"text/plain", "text/x-kde-passwordManagerHint"},
         {}},
        {"formats of no use", {"application/x-private", "TIMESTAMP"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteboardReader::formatsToRead(c.offered), c.read);
    }

    // What a capture gives: those formats with their bytes, the markers by name alone.
    const auto mimeData = mimeWith({{"text/plain", "words"},
                                    {"image/png", "png bytes"},
                                    {"com.apple.is-remote-clipboard", "marker bytes"}});
    // Text is present, so the capture keeps text/plain and drops the PNG, as in the first case.
    // The remote marker format is kept with empty data and listed before text/plain.
    const PasteboardContent captured = PasteboardReader(mimeData.get()).contentToCapture();
    EXPECT_EQ(captured.types(), QStringList({"com.apple.is-remote-clipboard", "text/plain"}));
    EXPECT_EQ(captured.data("text/plain"), QByteArray("words"));
    EXPECT_EQ(captured.data("com.apple.is-remote-clipboard"), QByteArray());
}
