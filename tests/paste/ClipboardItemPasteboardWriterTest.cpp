/*
 * Tests how ClipboardItemPasteboardWriter puts history entries onto a PasteboardContent: text and
 * links, mixed entries, images, and files. Each case builds an entry with the fixture's helpers,
 * runs one write method, and checks the types written, their bytes in order, and, for images, the
 * exact stdout log lines. Images are read from their file in the images folder when possible, then
 * from bytes held in memory, and are otherwise reported as exhausted. File entries are resolved
 * through a bookmark or an absolute path and go out as a URI list and a GNOME copied-files entry.
 */
#include "paste/ClipboardItemPasteboardWriter.h"

#include "PasteFixture.h"
#include "model/UuidText.h"
#include "platform/clipboard/PasteboardContent.h"
#include "platform/clipboard/PasteboardType.h"
#include "platform/desktop/FileBookmark.h"
#include "support/StdoutCapture.h"

#include <QUrl>

namespace {

const QByteArray kHtml = QByteArrayLiteral("<b>bold</b>");
const QByteArray kRtf = QByteArrayLiteral("{\\rtf1 bold}");
// RTF is always written under both of these types together.
const QStringList kRtfTypes {PasteboardType::rtf, PasteboardType::rtfApplication};

// Builds an entry of the given type whose optional text, HTML, and RTF fields are set as passed.
ClipboardItem textEntry(ClipboardContentType type, std::optional<QString> text,
                        std::optional<QByteArray> html = std::nullopt,
                        std::optional<QByteArray> rtf = std::nullopt)
{
    ClipboardItem item = historyEntry(type);
    item.stringValue = std::move(text);
    item.htmlRepresentation = std::move(html);
    item.rtfRepresentation = std::move(rtf);
    return item;
}

// Removes suffix from the end of line; false when line does not end with it.
bool chopSuffix(QString &line, const QString &suffix)
{
    if (!line.endsWith(suffix))
        return false;
    line.chop(suffix.size());
    return true;
}

QImage decoded(const PasteboardContent &content, const QString &type)
{
    // A missing type yields empty bytes, which decode to a null image.
    return QImage::fromData(content.data(type).value_or(QByteArray()));
}

} // namespace

using Writer = ClipboardItemPasteboardWriter;
using ClipboardItemPasteboardWriterTest = PasteFixture;

TEST_F(ClipboardItemPasteboardWriterTest, TextFormsOfTextLinkAndMixedEntries)
{
    struct Case
    {
        const char *name;
        ClipboardItem item;
        QStringList types;
        std::optional<QByteArray> uriList;
    };
    const Case cases[] = {
        {"text with HTML and RTF", textEntry(ClipboardContentType::text, u"bold"_qs, kHtml, kRtf),
         QStringList {PasteboardType::string, PasteboardType::html} + kRtfTypes, std::nullopt},
        {"text that looks like a link stays text",
         textEntry(ClipboardContentType::text, u"https://example.org"_qs),
         {PasteboardType::string},
         std::nullopt},
        {"link",
         textEntry(ClipboardContentType::url, u"https://example.org/a?b=c"_qs, kHtml),
         {PasteboardType::string, PasteboardType::uriList, PasteboardType::html},
         QByteArrayLiteral("https://example.org/a?b=c\r\n")},
        {"link that is no URL",
         textEntry(ClipboardContentType::url, u"not a link"_qs, std::nullopt, kRtf),
         QStringList {PasteboardType::string} + kRtfTypes, std::nullopt},
        {"relative link",
         textEntry(ClipboardContentType::url, u"example.org/page"_qs),
         {PasteboardType::string},
         std::nullopt},
        {"HTML without a string",
         textEntry(ClipboardContentType::text, std::nullopt, kHtml),
         {PasteboardType::html},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PasteboardContent content;
        EXPECT_TRUE(Writer(*m_manager).writeTextItemToPasteboard(c.item, content));
        EXPECT_EQ(content.types(), c.types);
        EXPECT_EQ(content.data(PasteboardType::uriList), c.uriList);
        if (c.item.stringValue) {
            EXPECT_EQ(content.data(PasteboardType::string), c.item.stringValue.utf8());
        }
        if (c.item.htmlRepresentation) {
            EXPECT_EQ(content.data(PasteboardType::html), kHtml);
        }
        if (c.item.rtfRepresentation) {
            EXPECT_EQ(content.data(PasteboardType::rtf), kRtf);
        }
    }

    PasteboardContent mixed;
    // A mixed entry is written as its string alone; its HTML is left out.
    Writer(*m_manager)
        .writeMixedItemToPasteboard(textEntry(ClipboardContentType::mixed, u"both"_qs, kHtml),
                                    mixed);
    EXPECT_EQ(mixed.types(), QStringList {PasteboardType::string});
    EXPECT_EQ(mixed.data(PasteboardType::string), QByteArrayLiteral("both"));
}

TEST_F(ClipboardItemPasteboardWriterTest,
       ImageComesFromItsFileUnderTheTypeOfItsExtensionAndAlsoAsPng)
{
    const QSize size(40, 30);
    const QByteArray png = encodedImage(size, "png");
    const QByteArray jpeg = encodedImage(size, "jpeg");
    const QByteArray tiff = encodedImage(size, "tiff");
    const QByteArray bmp = encodedImage(size, "bmp");

    struct Case
    {
        QString fileName;
        QByteArray bytes;
        QString type;
    };
    // The extension is compared ignoring case, and both "tif" and "tiff" map to TIFF.
    const Case cases[] = {
        {u"shot.png"_qs, png, PasteboardType::png},
        {u"photo.jpg"_qs, jpeg, PasteboardType::jpeg},
        {u"photo.JPEG"_qs, jpeg, PasteboardType::jpeg},
        {u"scan.tiff"_qs, tiff, PasteboardType::tiff},
        {u"scan.tif"_qs, tiff, PasteboardType::tiff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        writeFile(imagesFolder() + u'/' + c.fileName, c.bytes);
        ClipboardItem item = historyEntry(ClipboardContentType::image);
        item.imageFileName = c.fileName;
        // The file wins over bytes in memory.
        item.imageRepresentation = encodedImage(QSize(5, 5), "tiff");

        PasteboardContent content;
        StdoutCapture out;
        EXPECT_TRUE(Writer(*m_manager).writeImageToPasteboard(item, content));
        const QString extension = QFileInfo(c.fileName).suffix().toLower();
        // Exactly one log line, naming the file, its lowercased extension, the byte count, and the
        // chosen type.
        EXPECT_EQ(out.lines(),
                  QStringList {u"[DragPaste] writeImageToPasteboard from file name=%1 ext=%2 "
                               u"bytes=%3 type=%4"_qs.arg(c.fileName, extension)
                                   .arg(c.bytes.size())
                                   .arg(c.type)});
        EXPECT_EQ(content.data(c.type), c.bytes);
        // A PNG file is not written a second time as PNG.
        if (c.type == PasteboardType::png) {
            EXPECT_EQ(content.types(), QStringList {PasteboardType::png});
        } else {
            EXPECT_EQ(content.types(), (QStringList {c.type, PasteboardType::png}));
            EXPECT_EQ(decoded(content, PasteboardType::png).size(), size);
        }
    }

    // A name that does not tell the kind: the picture goes out decoded, as TIFF and PNG, never
    // as bytes under a type they are not.
    writeFile(imagesFolder() + u"/picture.bmp"_qs, bmp);
    ClipboardItem item = historyEntry(ClipboardContentType::image);
    item.imageFileName = u"picture.bmp"_qs;
    PasteboardContent content;
    EXPECT_TRUE(Writer(*m_manager).writeImageToPasteboard(item, content));
    // The BMP bytes never appear; the picture goes out decoded, as TIFF first and PNG second.
    EXPECT_EQ(content.types(), (QStringList {PasteboardType::tiff, PasteboardType::png}));
    EXPECT_EQ(decoded(content, PasteboardType::tiff).size(), size);
}

TEST_F(ClipboardItemPasteboardWriterTest, ImageFallsBackToMemoryAndReportsWhenNothingIsLeft)
{
    const QSize size(16, 12);
    const QByteArray inMemory = encodedImage(size, "png");
    const QByteArray noImage = QByteArrayLiteral("these bytes are no image");
    // A real image just outside the images folder, named through a path.
    writeFile(QFileInfo(imagesFolder()).absolutePath() + u"/outside.png"_qs,
              encodedImage(size, "png"));

    struct Case
    {
        const char *name;
        std::optional<QString> fileName;
        std::optional<QByteArray> bytes;
        bool written;
        QStringList types;
        QStringList lines;
    };
    const QString inMemoryLine
        = u"[DragPaste] writeImageToPasteboard from in-memory imageRepresentation -> tiff bytes="_qs;
    const QString exhaustedLine
        = u"[DragPaste] writeImageToPasteboard exhausted all sources for id="_qs;
    // A symlink inside the images folder, with an image extension, that points to an endless
    // device.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, imagesFolder() + u"/zero.png"_qs));
    const QString linkedOutLine
        = u"Not reading zero.png in the images folder: it links out of the folder"_qs;
    const Case cases[] = {
        {"bytes in memory only",
         std::nullopt,
         inMemory,
         true,
         {PasteboardType::tiff, PasteboardType::png},
         {inMemoryLine}},
        {"deleted file, bytes in memory",
         u"gone.png"_qs,
         inMemory,
         true,
         {PasteboardType::tiff, PasteboardType::png},
         {u"[DragPaste] writeImageToPasteboard failed reading file name=gone.png"_qs,
          inMemoryLine}},
        {"bytes that are no image",
         std::nullopt,
         noImage,
         true,
         {PasteboardType::tiff},
         {u"[DragPaste] writeImageToPasteboard fallback raw imageRepresentation bytes=%1"_qs.arg(
             noImage.size())}},
        {"deleted file from the store",
         u"gone.png"_qs,
         std::nullopt,
         false,
         {},
         {u"[DragPaste] writeImageToPasteboard failed reading file name=gone.png"_qs,
          exhaustedLine}},
        {"a name that leaves the images folder is no file",
         u"../outside.png"_qs,
         std::nullopt,
         false,
         {},
         {u"[DragPaste] writeImageToPasteboard failed reading file name=../outside.png"_qs,
          exhaustedLine}},
        {"an image file linked to an endless device is not read",
         u"zero.png"_qs,
         std::nullopt,
         false,
         {},
         {linkedOutLine, u"[DragPaste] writeImageToPasteboard failed reading file name=zero.png"_qs,
          linkedOutLine, exhaustedLine}},
        {"no source at all", std::nullopt, std::nullopt, false, {}, {exhaustedLine}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardItem item = historyEntry(ClipboardContentType::image);
        item.imageFileName = c.fileName;
        item.imageRepresentation = c.bytes;

        PasteboardContent content;
        StdoutCapture out;
        EXPECT_EQ(Writer(*m_manager).writeImageToPasteboard(item, content), c.written);
        QStringList lines = out.lines();
        EXPECT_EQ(content.types(), c.types);
        // The last line ends with a value made in the write: the TIFF's size or the entry's id.
        if (c.types.contains(PasteboardType::png)) {
            const QByteArray tiff = content.data(PasteboardType::tiff).value_or(QByteArray());
            EXPECT_EQ(QImage::fromData(tiff).size(), size);
            EXPECT_EQ(decoded(content, PasteboardType::png).size(), size);
            EXPECT_TRUE(chopSuffix(lines.last(), QString::number(tiff.size())));
        } else if (c.written) {
            // The raw-bytes case: the undecodable bytes are passed through unchanged.
            EXPECT_EQ(content.data(PasteboardType::tiff), noImage);
        } else {
            EXPECT_TRUE(chopSuffix(lines.last(), uuidText(item.id)));
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(ClipboardItemPasteboardWriterTest, FileGoesOutAsTheResolvedFileOrTheRecordedPath)
{
    const QString kept = writeFile(m_dir.filePath(u"files/report.pdf"_qs), "pdf");
    const QString moved = writeFile(m_dir.filePath(u"files/before.txt"_qs), "text");
    // The bookmark is made before the rename, so resolving it must follow the file to its new
    // name.
    const QByteArray movedBookmark = *FileBookmark::create(moved);
    const QString movedTo = m_dir.filePath(u"files/after.txt"_qs);
    ASSERT_TRUE(QFile::rename(moved, movedTo));
    const QString missing = m_dir.filePath(u"files/missing.txt"_qs);

    using Written = Writer::WrittenFile;
    struct Case
    {
        const char *name;
        std::optional<QString> path;
        std::optional<QByteArray> bookmark;
        std::optional<Written> written;
    };
    const Case cases[] = {
        {"bookmarked file", kept, *FileBookmark::create(kept),
         Written {kept, Writer::FileSource::resolved, false}},
        {"moved file", moved, movedBookmark, Written {movedTo, Writer::FileSource::resolved, true}},
        {"path only", kept, std::nullopt, Written {kept, Writer::FileSource::resolved, false}},
        {"missing file", missing, std::nullopt,
         Written {missing, Writer::FileSource::recordedPath, false}},
        {"relative path", u"files/report.pdf"_qs, std::nullopt, std::nullopt},
        {"empty path", QString(), std::nullopt, std::nullopt},
        {"nothing recorded", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardItem item = historyEntry(ClipboardContentType::file);
        item.filePath = c.path;
        item.fileBookmarkData = c.bookmark;

        PasteboardContent content;
        StdoutCapture out;
        const std::optional<Written> written
            = Writer(*m_manager).writeFileItemToPasteboard(item, content);
        // The log is read and dropped; these cases check only the result and the content.
        out.lines();
        ASSERT_EQ(written.has_value(), c.written.has_value());
        if (!written) {
            EXPECT_TRUE(content.isEmpty());
            continue;
        }
        EXPECT_EQ(written->path, c.written->path);
        EXPECT_EQ(written->source, c.written->source);
        EXPECT_EQ(written->stale, c.written->stale);
        const QByteArray url = QUrl::fromLocalFile(c.written->path).toEncoded();
        EXPECT_EQ(content.data(PasteboardType::uriList), url + "\r\n");
        // Both forms carry the same percent-encoded file URL; the GNOME form starts with "copy"
        // and a newline.
        EXPECT_EQ(content.data(PasteboardType::gnomeCopiedFiles), "copy\n" + url);
    }
}
