/*
 * Drags entries out of the history list and checks what each drag carries. Text forms are placed
 * on the drag at once. Image and file forms come from a provider that the list keeps in
 * retainedDragProviders, and image formats other than the stored one are made only when their data
 * is asked for. Each test builds a list with makeList, gets the mime data for one entry through
 * drag, and reads its formats and data back. The last test checks the diagnostic lines printed
 * while a drag is made and read.
 */
#include "EntryActionsSupport.h"
#include "paste/DragPasteDiagnostics.h"
#include "paste/drag/ClipboardImagePasteboardDataProvider.h"
#include "paste/drag/PasteboardItemDataProvider.h"
#include "platform/clipboard/PasteboardType.h"
#include "support/QtPrinters.h"
#include "support/StdoutCapture.h"
#include "support/TestImages.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

class DragOutTest : public EntryActionsFixture
{
protected:
    // Finds the entry's row among the filtered rows. An entry that is not shown gives -1, for
    // which pasteboardWriterForRow returns null.
    std::unique_ptr<QMimeData> drag(const ClipboardItem &item)
    {
        return list->pasteboardWriterForRow(rowOf(item.id));
    }
    // QImage::fromData reads whichever format the bytes carry and gives a null image when it
    // cannot, so sizes and pixels can be compared across JPEG, PNG and TIFF.
    static QImage decoded(const QByteArray &bytes) { return QImage::fromData(bytes); }
};

TEST_F(DragOutTest, TextFormsGoOnTheDragAtOnce)
{
    const ClipboardItem rich = textItem(QStringLiteral("hello"), [](auto &f) {
        f.htmlRepresentation = QByteArray("<b>hello</b>");
        f.rtfRepresentation = QByteArray("{\\rtf1 hello}");
    });
    const ClipboardItem htmlOnly = makeItem(ClipboardContentType::text, std::nullopt, [](auto &f) {
        f.htmlRepresentation = QByteArray("<i>x</i>");
    });
    const ClipboardItem link
        = makeItem(ClipboardContentType::url, QStringLiteral("https://example.org/a?b=1"));
    const ClipboardItem notALink = makeItem(ClipboardContentType::url, QStringLiteral("not a url"));
    makeList({rich, htmlOnly, link, notALink});

    const auto richDrag = drag(rich);
    EXPECT_EQ(richDrag->formats(),
              (QStringList {PasteboardType::string, PasteboardType::html, PasteboardType::rtf,
                            PasteboardType::rtfApplication}));
    EXPECT_EQ(richDrag->data(PasteboardType::string), QByteArray("hello"));
    // An entry with HTML but no plain text offers HTML alone, with no empty string form beside it.
    EXPECT_EQ(drag(htmlOnly)->formats(), QStringList {PasteboardType::html});
    const auto linkDrag = drag(link);
    EXPECT_EQ(linkDrag->formats(), (QStringList {PasteboardType::string, PasteboardType::uriList}));
    EXPECT_EQ(linkDrag->urls(), QList<QUrl> {QUrl(QStringLiteral("https://example.org/a?b=1"))});
    // A url entry whose text is not a URL gets only the string form, with no uri-list.
    EXPECT_EQ(drag(notALink)->formats(), QStringList {PasteboardType::string});
    // Text-only drags carry all their bytes at once, so no provider is kept for any of them.
    EXPECT_TRUE(list->retainedDragProviders().isEmpty());
    // Four entries give rows 0 to 3, so row 4 is one past the end and, like -1, yields no mime
    // data.
    EXPECT_FALSE(list->pasteboardWriterForRow(-1));
    EXPECT_FALSE(list->pasteboardWriterForRow(4));
}

TEST_F(DragOutTest, ImagesAreServedInTheirOwnFormatOrConvertedOnRequest)
{
    // Decoding the encoded test image gives the picture that both jpeg and png below are encoded
    // from.
    const QImage picture = decoded(encodedImage(QSize(12, 8), Qt::darkGreen));
    const QByteArray jpeg = encodedImage(picture, "jpeg");
    const QByteArray png = encodedImage(picture, "png");
    const ClipboardItem jpegFile = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
        // The extension is upper-case, yet the drag still treats the file as JPEG, as the
        // advertised formats below show.
        f.imageFileName = QStringLiteral("a.JPG");
    });
    const ClipboardItem pngInline = makeItem(ClipboardContentType::image, std::nullopt,
                                             [&](auto &f) { f.imageRepresentation = png; });
    const ClipboardItem heic = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
        f.imageFileName = QStringLiteral("b.heic");
    });
    const ClipboardItem gone = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
        f.imageFileName = QStringLiteral("gone.png");
    });
    const ClipboardItem badName = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
        // This name leads out of the images folder and is never resolved to a file.
        f.imageFileName = QStringLiteral("../settings.conf");
    });
    const ClipboardItem nothing = makeItem(ClipboardContentType::image, std::nullopt);
    makeList({jpegFile, pngInline, heic, gone, badName, nothing});
    // The files are written after makeList, into the images folder of the history it created.
    // gone.png is never written.
    ASSERT_TRUE(images().writeFile(QStringLiteral("a.JPG"), jpeg));
    // The .heic file holds JPEG bytes. The drag still offers only a URL and PNG for it, and that
    // PNG decodes from those bytes.
    ASSERT_TRUE(images().writeFile(QStringLiteral("b.heic"), jpeg));

    // A stored JPEG: its file's URL, its bytes unchanged, and PNG for the applications that
    // take nothing else.
    const auto jpegDrag = drag(jpegFile);
    EXPECT_EQ(jpegDrag->formats(),
              (QStringList {PasteboardType::uriList, PasteboardType::jpeg, PasteboardType::png}));
    EXPECT_EQ(jpegDrag->urls(),
              QList<QUrl> {QUrl::fromLocalFile(*images().filePath(QStringLiteral("a.JPG")))});
    EXPECT_EQ(jpegDrag->data(PasteboardType::jpeg), jpeg);
    // PNG is converted on demand. imageSourceType confirms the bytes really are PNG, and both
    // sides are compared in RGB32 so that only the colour values count, not the storage format.
    const QByteArray asPng = jpegDrag->data(PasteboardType::png);
    EXPECT_EQ(ClipboardImagePasteboardDataProvider::imageSourceType(asPng),
              ClipboardImagePasteboardDataProvider::SourceType::png);
    EXPECT_EQ(decoded(asPng).convertToFormat(QImage::Format_RGB32),
              decoded(jpeg).convertToFormat(QImage::Format_RGB32));
    // The JPEG drag's provider is the newest one retained, and it returns nothing for a string
    // form.
    const auto provider = list->retainedDragProviders().last();
    EXPECT_FALSE(provider->provideData(PasteboardType::string));

    // Bytes in memory only: PNG unchanged, TIFF converted.
    const auto pngDrag = drag(pngInline);
    EXPECT_EQ(pngDrag->formats(), QStringList {PasteboardType::png});
    EXPECT_EQ(pngDrag->data(PasteboardType::png), png);
    // TIFF is not advertised for this entry, yet the provider still makes it when asked directly.
    const std::optional<QByteArray> tiff
        = list->retainedDragProviders().last()->provideData(PasteboardType::tiff);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(decoded(*tiff).convertToFormat(QImage::Format_RGB32),
              picture.convertToFormat(QImage::Format_RGB32));

    // A kind of its own: offered, and made, as PNG.
    const auto heicDrag = drag(heic);
    EXPECT_EQ(heicDrag->formats(), (QStringList {PasteboardType::uriList, PasteboardType::png}));
    EXPECT_EQ(decoded(heicDrag->data(PasteboardType::png)).size(), picture.size());

    // A file that is gone still names its file, but serves no image; a bad name is no file.
    const auto goneDrag = drag(gone);
    // A missing file still gets its URL because its name resolves, but a PNG read from it gives
    // empty data.
    EXPECT_TRUE(goneDrag->hasFormat(PasteboardType::uriList));
    EXPECT_TRUE(goneDrag->data(PasteboardType::png).isEmpty());
    const auto badDrag = drag(badName);
    EXPECT_FALSE(badDrag->hasFormat(PasteboardType::uriList));
    EXPECT_TRUE(badDrag->data(PasteboardType::png).isEmpty());
    EXPECT_TRUE(drag(nothing)->data(PasteboardType::png).isEmpty());
}

TEST_F(DragOutTest, FilesAndMixedEntries)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("notes.txt"));
    QFile(path).open(QIODevice::WriteOnly);
    const QString missing = files.filePath(QStringLiteral("missing.txt"));
    const QByteArray png = encodedImage(QSize(4, 4), Qt::blue);
    const ClipboardItem file
        = makeItem(ClipboardContentType::file, path, [&](auto &f) { f.filePath = path; });
    const ClipboardItem moved
        = makeItem(ClipboardContentType::file, missing, [&](auto &f) { f.filePath = missing; });
    const ClipboardItem pathless = makeItem(ClipboardContentType::file, std::nullopt);
    const ClipboardItem mixed = makeItem(ClipboardContentType::mixed, QStringLiteral("caption"),
                                         [&](auto &f) { f.imageRepresentation = png; });
    makeList({file, moved, pathless, mixed});

    const auto fileDrag = drag(file);
    EXPECT_EQ(fileDrag->formats(), QStringList {PasteboardType::uriList});
    EXPECT_EQ(fileDrag->urls(), QList<QUrl> {QUrl::fromLocalFile(path)});
    // A file drag also retains its provider. This is the first drag in this list, so the count is
    // 1.
    EXPECT_EQ(list->retainedDragProviders().size(), 1);
    // The URL is given even though the file does not exist.
    EXPECT_EQ(drag(moved)->urls(), QList<QUrl> {QUrl::fromLocalFile(missing)});
    // Without a path there is nothing to offer, so the mime data exists but holds no formats.
    EXPECT_TRUE(drag(pathless)->formats().isEmpty());
    const auto mixedDrag = drag(mixed);
    // A mixed entry carries its caption as text and its image as TIFF, even though the image was
    // stored as PNG.
    EXPECT_EQ(mixedDrag->formats(), (QStringList {PasteboardType::string, PasteboardType::tiff}));
    EXPECT_EQ(decoded(mixedDrag->data(PasteboardType::tiff)).size(), QSize(4, 4));
}

TEST_F(DragOutTest, TheLastSixteenProvidersAreKept)
{
    const ClipboardItem image = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
        f.imageRepresentation = encodedImage(QSize(2, 2));
    });
    makeList({image});
    // first keeps its mime data alive. The weak_ptr watches the first provider without extending
    // its life.
    const auto first = drag(image);
    const std::weak_ptr<PasteboardItemDataProvider> firstProvider
        = list->retainedDragProviders().first();
    // Fifteen more drags bring the kept providers to sixteen. Each temporary mime data is dropped
    // at once, but its provider stays in the list.
    for (int i = 0; i < 15; ++i)
        drag(image);
    EXPECT_EQ(list->retainedDragProviders().size(), 16);
    EXPECT_FALSE(first->data(PasteboardType::png).isEmpty());
    // The seventeenth drag pushes out the oldest provider. first's mime data still exists, but its
    // PNG now reads empty.
    drag(image);
    EXPECT_EQ(list->retainedDragProviders().size(), 16);
    EXPECT_TRUE(firstProvider.expired());
    EXPECT_TRUE(first->data(PasteboardType::png).isEmpty());
}

TEST_F(DragOutTest, DiagnosticsPrintOnlyWhenSwitchedOn)
{
    const QByteArray jpeg = encodedImage(QSize(3, 3), Qt::red, "jpeg");
    const ClipboardItem image = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
        f.imageFileName = QStringLiteral("c.jpg");
    });
    makeList({image});
    ASSERT_TRUE(images().writeFile(QStringLiteral("c.jpg"), jpeg));
    {
        // While no DragPasteDiagnostics object exists, even a full JPEG read prints nothing.
        StdoutCapture output;
        drag(image)->data(PasteboardType::jpeg);
        EXPECT_TRUE(output.lines().isEmpty());
    }
    // While diagnostics is alive, the output is switched on. The writer prints the file URL and
    // the advertised types when the drag is made, and the provider prints the request, the file
    // load and the native serve when JPEG is read.
    DragPasteDiagnostics diagnostics;
    StdoutCapture output;
    const auto mimeData = drag(image);
    mimeData->data(PasteboardType::jpeg);
    const QString path = *images().filePath(QStringLiteral("c.jpg"));
    const QString size = QString::number(jpeg.size());
    // The id is printed without braces and in upper case. Both byte counts are the stored JPEG's
    // size, because the native bytes are served unchanged. The advertised types leave out
    // uri-list.
    EXPECT_EQ(
        output.lines(),
        (QStringList {
            QStringLiteral("[DragPaste] pasteboardWriter image provides fileURL=") + path,
            QStringLiteral(
                "[DragPaste] pasteboardWriter image advertisedTypes=image/jpeg,image/png id=")
                + image.id.toString(QUuid::WithoutBraces).toUpper(),
            QStringLiteral("[DragPaste] drag provider requested type=image/jpeg sourceType=jpeg"),
            QStringLiteral("[DragPaste] drag provider loaded source file name=c.jpg bytes=") + size,
            QStringLiteral("[DragPaste] drag provider served native jpeg bytes=") + size,
        }));
}

} // namespace
