/*
 * Tests how the clipboard history manager writes, reads, names, sweeps and counts the image files
 * in its images folder. Each ManagerTest case seeds entries or files, calls start(), acts through
 * m_manager and calls settle() before it checks files on disk, captured stdout lines or the fake
 * store's call log. The storage format is chosen per case through m_defaults under
 * image.storage.format. Small helpers at the top read files back, mask permission bits and build a
 * rotated JPEG. ImagesFolder is also tested on its own, for which names it joins to its path and
 * how it forms thumbnail names.
 */
#include "ManagerTestSupport.h"
#include "model/images/ImageCodec.h"
#include "model/images/ImageFileType.h"
#include "model/images/ImagesFolder.h"
#include "support/ScopedAddressSpaceLimit.h"
#include "support/ScopedSmallFileSystem.h"
#include "support/StdoutCapture.h"
#include "support/TrapFifo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>

using namespace TestItems;

namespace {

// The owner-only mode expected for stored data: read and write for files, plus execute for folders
// so they can be entered. For example, ownerOnly(true) is rwx------ and ownerOnly(false) is
// rw-------.
QFileDevice::Permissions ownerOnly(bool folder)
{
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (folder)
        permissions |= QFileDevice::ExeOwner;
    return permissions;
}

// Compared against ownerOnly, so any group or other bit left on a stored file or folder makes the
// check fail.
QFileDevice::Permissions permissionsOf(const QString &path)
{
    // Only the bits a mode holds; Qt adds the "user" bits of the current process.
    return QFile::permissions(path)
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
           | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Decodes the whole file with ImageCodec, so the size is whatever decode yields; the thumbnail
// test expects upright sizes. An unreadable or undecodable file gives an invalid QSize, which
// never equals an expected size.
QSize imageSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto image = ImageCodec::decode(file.readAll());
    return image ? image->size() : QSize();
}

// An empty array on failure, so a missing file never equals any non-empty expected bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A JPEG stored sideways with an orientation tag that turns it upright.
QByteArray sidewaysJPEG(QSize storedSize)
{
    QImage image(storedSize, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // The pixels are kept at storedSize and the writer records a 90-degree turn. For a stored
    // 400x240 picture the upright one is 240x400, the size the thumbnail test expects.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    writer.write(image);
    return bytes;
}

} // namespace

// ---- Writing image files ----

TEST_F(ManagerTest, TheStorageFormatPreferencePicksTheFileFormat)
{
    const QByteArray png = encodedImage(photoLikeImage({64, 48}));
    struct Case
    {
        std::optional<QString> preference;
        QString extension;
    };
    // An absent preference and the unknown "gif" both give .jpg; "jpeg" gives .jpg whatever its
    // case; only png and tiff keep their own extension.
    const Case cases[]
        = {{std::nullopt, u"jpg"_qs}, {u"jpeg"_qs, u"jpg"_qs},  {u"JPEG"_qs, u"jpg"_qs},
           {u"png"_qs, u"png"_qs},    {u"tiff"_qs, u"tiff"_qs}, {u"gif"_qs, u"jpg"_qs}};
    start();
    // The expected name is this local time to the second, an underscore, eight upper-case hex
    // digits and the extension. It is read once from m_clock, so every case is expected to carry
    // the same time.
    const QString time = m_clock.now().toLocalTime().toString(u"yyyy-MM-dd_HH-mm-ss"_qs);
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.preference.value_or(u"absent"_qs).toStdString());
        if (testCase.preference)
            m_defaults.setString(u"image.storage.format"_qs, *testCase.preference);
        else
            m_defaults.remove(u"image.storage.format"_qs);
        // Emptying the history first keeps the same PNG from counting as a copy of an item already
        // listed, which would take that item's files over.
        m_manager->clearHistory(false);
        m_manager->addItem(image(png));
        settle();
        const ClipboardItem item = m_manager->items().first();
        ASSERT_TRUE(item.imageFileName);
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(time) + u"_[0-9A-F]{8}\\."_qs + testCase.extension));
        EXPECT_TRUE(pattern.match(*item.imageFileName).hasMatch())
            << item.imageFileName->toStdString();
        EXPECT_EQ(item.imageThumbnailFileName,
                  ImagesFolder::derivedThumbnailName(*item.imageFileName));
        // Once the file is written the entry holds no image bytes in memory, yet its stored hash
        // still matches the one computed from it.
        EXPECT_FALSE(item.imageRepresentation);
        EXPECT_EQ(item.contentHash, item.computedContentHash());
        EXPECT_EQ(imageSize(imagePath(*item.imageFileName)), QSize(64, 48));
        // What is kept as TIFF is a TIFF.
        if (testCase.extension == u"tiff") {
            EXPECT_EQ(imageDataType(fileBytes(imagePath(*item.imageFileName))),
                      ImageFileType::tiff);
        }
        // Both the image and its thumbnail must be readable and writable by the owner alone.
        EXPECT_EQ(permissionsOf(imagePath(*item.imageFileName)), ownerOnly(false));
        EXPECT_EQ(permissionsOf(imagePath(*item.imageThumbnailFileName)), ownerOnly(false));
        settle();
    }
    // Checked once after all cases: the data folder and the images folder are owner-only
    // directories.
    EXPECT_EQ(permissionsOf(dataFolder()), ownerOnly(true));
    EXPECT_EQ(permissionsOf(imagesFolder()), ownerOnly(true));
}

TEST_F(ManagerTest, BytesThatCannotBeEncodedAreKeptAsTIFF)
{
    const QByteArray garbage("definitely not an image");
    start();
    // The bytes decode to no image, so neither PNG nor JPEG can be made. Each preference must
    // print its own fallback line and keep the bytes unchanged in a .tiff file.
    for (const auto &[preference, line] :
         {std::pair {u"png"_qs, u"Failed to save image as PNG, fallback to TIFF"_qs},
          std::pair {u"jpeg"_qs, u"Failed to save image as JPEG, fallback to TIFF"_qs}}) {
        m_defaults.setString(u"image.storage.format"_qs, preference);
        m_manager->clearHistory(false);
        StdoutCapture output;
        m_manager->addItem(image(garbage));
        settle();
        const ClipboardItem item = m_manager->items().first();
        EXPECT_TRUE(output.lines().contains(line));
        ASSERT_TRUE(item.imageFileName);
        EXPECT_TRUE(item.imageFileName->endsWith(u".tiff"_qs));
        // Nothing can be decoded for a thumbnail, so no thumbnail name is set.
        EXPECT_FALSE(item.imageThumbnailFileName);
        EXPECT_EQ(fileBytes(imagePath(*item.imageFileName)), garbage);
        // Only this case's file is left, so clearing the history and settling removed the previous
        // case's file.
        EXPECT_EQ(imageFileNames(), QStringList {*item.imageFileName});
    }
}

// Without its file the picture would be gone after a restart: it stays in the history with its
// bytes, marked, and is not stored.
TEST_F(ManagerTest, AnImageWhoseFileCannotBeWrittenStaysMarkedWithItsBytes)
{
    const QByteArray png = encodedImage(photoLikeImage({64, 48}));
    const ClipboardItem kept = text(u"kept"_qs, 10);
    start({kept});
    // The images folder is replaced by a plain file, so nothing can be written into it.
    ASSERT_TRUE(QDir(imagesFolder()).removeRecursively());
    QFile blocker(imagesFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString keptInMemory
        = u"Image kept in memory only: its image file could not be written: "_qs;
    // The lines expected on stdout, in order, compared by prefix because the error text follows.
    // JPEG fails, then the TIFF fallback fails, then the keep-in-memory line; a TIFF preference
    // skips the first step.
    for (const auto &[preference, expected] :
         {std::pair {u"jpeg"_qs,
                     QStringList {u"Failed to save image as JPEG, fallback to TIFF"_qs,
                                  u"Failed to save fallback TIFF image: "_qs, keptInMemory}},
          std::pair {u"tiff"_qs, QStringList {u"Failed to save TIFF image: "_qs, keptInMemory}}}) {
        m_defaults.setString(u"image.storage.format"_qs, preference);
        StdoutCapture output;
        const ClipboardItem picture = image(png, -1);
        m_manager->addItem(picture);
        settle();
        const QStringList lines = output.lines();
        // Asserting the count first makes an extra or missing line fail before the lines are
        // compared one by one.
        ASSERT_EQ(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines.at(i).startsWith(expected.at(i))) << lines.at(i).toStdString();
        const ClipboardItem listed = m_manager->items().constFirst();
        EXPECT_EQ(listed.id, picture.id);
        // The copied bytes stay on the listed item, so it can still be shown and pasted without a
        // file.
        EXPECT_EQ(listed.imageRepresentation, png);
        ASSERT_TRUE(listed.storeFailure);
        // The failure kind must be notSaved, with a reason that begins with the file-write cause.
        EXPECT_EQ(listed.storeFailure->kind, ClipboardItem::StoreFailure::Kind::notSaved);
        EXPECT_TRUE(listed.storeFailure->reason.startsWith(u"its image file could not be written"))
            << listed.storeFailure->reason.toStdString();
        // A favourite of it cannot be stored without its file either: it stays marked.
        m_manager->toggleFavorite(picture.id);
        settle();
        EXPECT_TRUE(m_manager->items().constFirst().storeFailure);
    }
    // The second copy of the picture took the place of the first.
    EXPECT_EQ(m_manager->items().size(), 2);
    settle();
    // The store's call log must be empty: neither marked picture nor its favourite toggle was ever
    // stored.
    EXPECT_TRUE(m_store->callLog().isEmpty());
}

TEST_F(ManagerTest, AnImageCopyOnAFullDiskStaysMarkedAndLeavesNoFile)
{
    start();
    settle();
    // The images folder becomes a small file system of its own, filled up. Mounting needs root.
    const ScopedSmallFileSystem small(imagesFolder(), "64k");
    if (!small.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here: " << small.failure();
    // Fills the mounted file system so the next image write runs out of space.
    ASSERT_TRUE(ScopedSmallFileSystem::fillUp(imagePath(u"filler"_qs)));

    StdoutCapture output;
    const QByteArray bytes = encodedImage({300, 200}, Qt::red);
    m_manager->addItem(image(bytes));
    settle();
    ASSERT_EQ(m_manager->items().size(), 1);
    const ClipboardItem listed = m_manager->items().constFirst();
    // The entry keeps its bytes in memory, and its failure reason carries the system's
    // out-of-space message.
    EXPECT_EQ(listed.imageRepresentation, bytes);
    ASSERT_TRUE(listed.storeFailure);
    EXPECT_TRUE(listed.storeFailure->reason.contains(u"No space left on device"_qs))
        << listed.storeFailure->reason.toStdString();
    EXPECT_FALSE(output.lines().filter(u"Image kept in memory only: "_qs).isEmpty());
    // Only the filler remains, so no partly written image or thumbnail is left behind.
    EXPECT_EQ(imageFileNames(), QStringList {u"filler"_qs});
    EXPECT_TRUE(m_store->callLog().isEmpty());
}

TEST_F(ManagerTest, UnderTheJPEGPreferenceOnlyAnOpaquePhotoBecomesJPEG)
{
    // Fully transparent except one red row at y = 15, so the corner pixel (0, 0) checked below has
    // alpha 0.
    QImage transparent(40, 30, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    for (int x = 10; x < 30; ++x)
        transparent.setPixelColor(x, 15, Qt::red);
    // Flat colours and sharp lines, as in a screenshot of a window: a title bar, then lines of
    // dark strokes of different lengths on white.
    QImage screenshot(320, 200, QImage::Format_RGB32);
    screenshot.fill(Qt::white);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool titleBar = y < 20;
            const bool stroke
                = y % 14 > 4 && y % 14 < 11 && x > 12 && x < 20 + (y * 37) % 280 && (x + y) % 5 < 3;
            if (titleBar || stroke)
                screenshot.setPixelColor(x, y, titleBar ? QColor(0x35, 0x84, 0xe4) : Qt::black);
        }
    }
    const QImage photo = photoLikeImage({320, 200});
    struct Case
    {
        const char *name;
        QImage picture;
        QString extension;
    };
    start();
    for (const Case &testCase :
         {Case {"transparent", transparent, u".png"_qs},
          Case {"screenshot", screenshot, u".png"_qs}, Case {"photo", photo, u".jpg"_qs}}) {
        SCOPED_TRACE(testCase.name);
        const QByteArray copied = encodedImage(testCase.picture);
        m_manager->addItem(image(copied));
        settle();
        const ClipboardItem item = m_manager->items().first();
        ASSERT_TRUE(item.imageFileName);
        EXPECT_TRUE(item.imageFileName->endsWith(testCase.extension))
            << item.imageFileName->toStdString();
        // A screenshot copied as PNG is kept as it came.
        if (std::string_view(testCase.name) == "screenshot") {
            // Here the stored file must be byte-for-byte what was copied, not a fresh encode of
            // the same pixels.
            EXPECT_EQ(fileBytes(imagePath(*item.imageFileName)), copied);
        }
        const auto stored = ImageCodec::decode(fileBytes(imagePath(*item.imageFileName)));
        ASSERT_TRUE(stored);
        // The alpha at (0, 0) is 0 for the transparent picture and 255 for the others. Both the
        // stored file and its thumbnail must keep it.
        const int alpha = testCase.picture.pixelColor(0, 0).alpha();
        EXPECT_EQ(stored->pixelColor(0, 0).alpha(), alpha);
        // What is kept as PNG is kept pixel for pixel.
        if (testCase.extension == u".png") {
            // Pixels are compared in one common format so a change of pixel format alone does not
            // fail the check.
            EXPECT_EQ(stored->convertToFormat(QImage::Format_ARGB32),
                      testCase.picture.convertToFormat(QImage::Format_ARGB32));
        }
        // The list's thumbnail keeps the transparency too.
        ASSERT_TRUE(item.imageThumbnailFileName);
        const auto thumbnail
            = ImageCodec::decode(fileBytes(imagePath(*item.imageThumbnailFileName)));
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->pixelColor(0, 0).alpha(), alpha);
    }
}

TEST_F(ManagerTest, ACopiedPNGIsWrittenAsItCameWhereverAPNGIsWritten)
{
    // A window as a screenshot tool writes it, with chunks Qt's encoder would not write again.
    QImage window(160, 100, QImage::Format_RGB32);
    window.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 160; ++x)
            window.setPixelColor(x, y, QColor(0x35, 0x84, 0xe4));
    // A fully transparent picture with one red pixel at (3, 4), so it must be kept as PNG.
    QImage see(window.size(), QImage::Format_ARGB32);
    see.fill(Qt::transparent);
    see.setPixelColor(3, 4, Qt::red);
    const QByteArray screenshot = pngWithChunks(window);
    const QByteArray translucent = pngWithChunks(see);
    const QByteArray tiff = encodedImage(window, "tiff");
    struct Case
    {
        const char *name;
        std::optional<QString> preference;
        QByteArray copied;
        QString extension;
        // Whether the file holds the copied bytes as they came.
        bool asItCame;
    };
    // asItCame is false only when a PNG is copied under the TIFF preference: it is then re-encoded
    // as TIFF. A copied TIFF under TIFF stays as it came, and no preference turns a copied PNG
    // into JPEG.
    const Case cases[] = {
        {"screenshot, JPEG preferred", std::nullopt, screenshot, u".png"_qs, true},
        {"transparent, JPEG preferred", u"jpeg"_qs, translucent, u".png"_qs, true},
        {"screenshot, PNG preferred", u"png"_qs, screenshot, u".png"_qs, true},
        {"screenshot, TIFF preferred", u"tiff"_qs, screenshot, u".tiff"_qs, false},
        {"TIFF, TIFF preferred", u"tiff"_qs, tiff, u".tiff"_qs, true},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.preference)
            m_defaults.setString(u"image.storage.format"_qs, *c.preference);
        else
            m_defaults.remove(u"image.storage.format"_qs);
        // A copy of an image already listed would take its files over.
        m_manager->clearHistory(false);
        m_manager->addItem(image(c.copied));
        settle();
        const ClipboardItem item = m_manager->items().first();
        ASSERT_TRUE(item.imageFileName);
        EXPECT_TRUE(item.imageFileName->endsWith(c.extension)) << item.imageFileName->toStdString();
        const QByteArray stored = fileBytes(imagePath(*item.imageFileName));
        // When the bytes were not kept as they came, the file must at least be a real TIFF.
        if (c.asItCame)
            EXPECT_EQ(stored, c.copied);
        else
            EXPECT_EQ(imageDataType(stored), ImageFileType::tiff);
        const auto pixels = ImageCodec::decode(stored);
        ASSERT_TRUE(pixels);
        // Whatever the container, the decoded pixels must equal those of the copied bytes.
        EXPECT_EQ(pixels->convertToFormat(QImage::Format_ARGB32),
                  ImageCodec::decode(c.copied)->convertToFormat(QImage::Format_ARGB32));
    }
}

TEST_F(ManagerTest, ThumbnailsAreUprightAndAtMost200Pixels)
{
    start();
    struct Case
    {
        QByteArray bytes;
        QSize image;
        QSize thumbnail;
    };
    // The longer side is scaled down to 200 and smaller pictures are kept as they are. The
    // sideways 400x240 JPEG is 240x400 upright, so its thumbnail is 120x200.
    const Case cases[] = {
        {encodedImage({1000, 500}, Qt::red), {1000, 500}, {200, 100}},
        {encodedImage({50, 40}, Qt::red), {50, 40}, {50, 40}},
        // A portrait photograph stored sideways with its orientation tag.
        {sidewaysJPEG({400, 240}), {240, 400}, {120, 200}},
    };
    for (const Case &testCase : cases) {
        m_manager->addItem(image(testCase.bytes));
        settle();
        const ClipboardItem item = m_manager->items().first();
        ASSERT_TRUE(item.imageThumbnailFileName);
        EXPECT_EQ(imageSize(imagePath(*item.imageFileName)), testCase.image);
        EXPECT_EQ(imageSize(imagePath(*item.imageThumbnailFileName)), testCase.thumbnail);
        // The list shows the thumbnail, so its size is the thumbnail's.
        EXPECT_EQ(item.listImage(m_manager->imagesFolder())->size(), testCase.thumbnail);
    }
    // Saved within one second, each still got its own name.
    EXPECT_EQ(imageFileNames().size(), 6);
}

// ---- The orphan sweep and its guard ----

TEST_F(ManagerTest, TheSweepRemovesOnlyWhatNoEntryNames)
{
    // a.png names a-small.jpg as its thumbnail, while b.jpg names none. Seeded files cover named,
    // derived, hidden and stray names, plus a subfolder.
    const ClipboardItem named = imageFiles(u"a.png"_qs, u"a-small.jpg"_qs, 1);
    const ClipboardItem noThumbnail = imageFiles(u"b.jpg"_qs, std::nullopt, 2);
    for (const char *name : {"a.png", "a-small.jpg", "a_thumb.jpg", "b.jpg", "b_thumb.jpg", ".keep",
                             "stray.png", "stray_thumb.jpg"})
        seedImageFile(QString::fromLatin1(name));
    QDir(imagesFolder()).mkpath(u"folder/inner"_qs);
    start({named, noThumbnail});

    // The file of an entry added before the sweep lists the folder is never removed.
    m_manager->addItem(image(encodedImage({10, 10}, Qt::yellow)));
    // The sweep is started right after the copy, before settle, so the new files may be written
    // while the folder is being listed.
    m_manager->enforceCurrentLimits();
    settle();
    const ClipboardItem added = m_manager->items().first();
    // Kept are the new image's files, .keep, both a thumbnails (named and derived), b.jpg and its
    // derived thumbnail. Only the stray files are gone, and the subfolder is not among the listed
    // names.
    QStringList expected {*added.imageFileName, *added.imageThumbnailFileName,
                          u".keep"_qs,          u"a-small.jpg"_qs,
                          u"a.png"_qs,          u"a_thumb.jpg"_qs,
                          u"b.jpg"_qs,          u"b_thumb.jpg"_qs};
    // Sorted because the expected list is compared in name order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(imageFileNames(), expected);
}

TEST_F(ManagerTest, FilesLeftByACrashAreSweptAtStartUp)
{
    // The program ended after writing these image files and before storing their entries.
    const ClipboardItem stored = imageFiles(u"kept.png"_qs, u"kept_thumb.jpg"_qs, 1);
    for (const char *name :
         {"kept.png", "kept_thumb.jpg", "lost.jpg", "lost_thumb.jpg", "thumbnail-only_thumb.jpg"})
        seedImageFile(QString::fromLatin1(name));
    start({stored});
    settle();
    // The crash left lost.jpg, its thumbnail and a thumbnail with no image. Only the stored
    // entry's two files survive the start's sweep.
    EXPECT_EQ(imageFileNames(), (QStringList {u"kept.png"_qs, u"kept_thumb.jpg"_qs}));
}

TEST_F(ManagerTest, TheSweepIsSkippedWhenTheHistoryDoesNotMirrorTheImagesFolder)
{
    // Each case sets up one way the history in memory can fail to match the images folder: a
    // failed load, a store that does not hold the whole history, entries left out of the load, or
    // a set-aside damaged store file.
    struct Case
    {
        const char *name;
        bool failLoad;
        bool storeHoldsWholeHistory;
        qsizetype entriesLeftOut;
        const char *setAsideFile = nullptr;
    };
    for (const Case &testCase :
         {Case {"load failed", true, true, 0}, Case {"stand-in store", false, false, 0},
          Case {"an entry left out of the load", false, true, 1},
          Case {"a damaged store set aside", false, true, 0,
                "clipboard_history.store.damaged-20250101-120000"}}) {
        SCOPED_TRACE(testCase.name);
        seedImageFile(u"favourite-of-the-real-store.png"_qs);
        if (testCase.setAsideFile) {
            QFile aside(QDir(dataFolder()).filePath(QString::fromLatin1(testCase.setAsideFile)));
            ASSERT_TRUE(aside.open(QIODevice::WriteOnly));
        }
        start(
            {text(u"a"_qs)},
            [&](FakeHistoryStore &store) {
                if (testCase.failLoad)
                    store.failOperation(u"loadAll"_qs);
                store.leaveOut(testCase.entriesLeftOut);
            },
            testCase.storeHoldsWholeHistory);
        StdoutCapture output;
        m_manager->enforceCurrentLimits();
        m_manager->clearHistory(false);
        settle();
        // After start, the two calls that would sweep must each print the skip line, so it appears
        // twice in all.
        EXPECT_EQ(output.lines().count(u"Skipped removing unreferenced image files: entries "
                                       "that are not in the history in memory may name them"_qs),
                  2);
        // The file named by no entry in memory must survive every case.
        EXPECT_EQ(imageFileNames(), QStringList {u"favourite-of-the-real-store.png"_qs});
        // The manager is dropped and the data folder wiped so the next case starts empty; the seed
        // file is made again at the top of the loop.
        m_manager.reset();
        QDir(dataFolder()).removeRecursively();
    }
}

// ---- Names from the stored history ----

TEST(ImagesFolder, OnlyPlainFileNamesAreJoinedToTheFolder)
{
    // Hidden names, spaces, all dots but "." and "..", and backslashes count as plain names.
    for (const char *name :
         {"a.png", "2024-01-01_10-00-00_ABCDEF12.jpg", ".hidden", "a b", "...", "back\\slash"})
        EXPECT_TRUE(ImagesFolder::isPlainFileName(QString::fromUtf8(name))) << name;
    // Rejected: empty, ".", "..", any name with a slash, an absolute path and an embedded NUL.
    for (const QString &name : {QString(), u"."_qs, u".."_qs, u"../a.png"_qs, u"/etc/passwd"_qs,
                                u"sub/a.png"_qs, u"a.png/"_qs, QString(u"a\0b"_qs)})
        EXPECT_FALSE(ImagesFolder::isPlainFileName(name)) << name.toStdString();

    // The folder path is only joined, never touched, so it need not exist. A name that leaves the
    // folder yields no path, no read and a failed write.
    const ImagesFolder folder(u"/data/images"_qs);
    EXPECT_EQ(folder.filePath(u"a.png"_qs), u"/data/images/a.png"_qs);
    EXPECT_FALSE(folder.filePath(u"../a.png"_qs));
    EXPECT_FALSE(folder.readFile(u"../../etc/passwd"_qs));
    EXPECT_FALSE(folder.writeFile(u"../a.png"_qs, "x").ok());

    // The last extension is replaced by _thumb.jpg, so a.b.png gives a.b_thumb.jpg. A name with no
    // dot just gets _thumb.jpg added.
    EXPECT_EQ(ImagesFolder::derivedThumbnailName(u"a.b.png"_qs), u"a.b_thumb.jpg"_qs);
    EXPECT_EQ(ImagesFolder::derivedThumbnailName(u"noext"_qs), u"noext_thumb.jpg"_qs);
}

TEST_F(ManagerTest, NamesThatLeaveTheImagesFolderCountAsNoFile)
{
    // Files beside the images folder that hostile stored names point at.
    const QString outside = dataFolder() + u"/outside.png"_qs;
    QDir().mkpath(dataFolder());
    for (const QString &path : {outside, dataFolder() + u"/outside_thumb.jpg"_qs}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodedImage({8, 8}, Qt::red));
    }
    // One entry's image name climbs out of the folder; the other's thumbnail is an absolute path
    // to the same outside file.
    ClipboardItem hostile = imageFiles(u"../outside.png"_qs, std::nullopt, 1);
    ClipboardItem absolute = imageFiles(u"x.png"_qs, outside, 2);
    start({hostile, absolute});

    // Neither outside file is counted, so usage is 0 and neither entry has a list image.
    EXPECT_EQ(m_manager->storageUsageBytes(), 0);
    EXPECT_FALSE(hostile.listImage(m_manager->imagesFolder()));
    EXPECT_FALSE(absolute.listImage(m_manager->imagesFolder()));
    m_manager->deleteItem(hostile.id);
    m_manager->deleteItem(absolute.id);
    m_manager->enforceCurrentLimits();
    settle();
    // Deleting both entries and sweeping must leave the outside files in place.
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(dataFolder() + u"/outside_thumb.jpg"_qs));
}

TEST_F(ManagerTest, ReadsTakeOnlyRegularFilesInsideTheFolderAndNoMoreThanSuchAFileHolds)
{
    start();
    // The start's sweep of unreferenced files is done before files of no entry are made.
    settle();
    const ImagesFolder &folder = m_manager->imagesFolder();
    const QByteArray red = encodedImage({8, 6}, Qt::red);
    ASSERT_TRUE(folder.writeFile(u"real.png"_qs, red).ok());
    const QString secret = dataFolder() + u"/secret.png"_qs;
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(red);
    }
    // A relative link that stays inside the folder and resolves to real.png, so reading it
    // succeeds.
    ASSERT_TRUE(QFile::link(u"real.png"_qs, imagePath(u"inside.png"_qs)));
    ASSERT_TRUE(QFile::link(secret, imagePath(u"outside.png"_qs)));
    // Links to an outside file and to a device both count as leaving the folder; a directory with
    // an image name is no regular file.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, imagePath(u"zero.png"_qs)));
    ASSERT_TRUE(QDir().mkdir(imagePath(u"folder.png"_qs)));
    // Sizes without their bytes: the files take no room.
    for (const auto &[name, size] :
         {std::pair {u"huge.png"_qs, ImagesFolder::maximumImageFileBytes + 1},
          std::pair {u"huge_thumb.jpg"_qs, ImagesFolder::maximumThumbnailBytes + 1}}) {
        QFile file(imagePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize gives each file a size one byte over its limit without writing those bytes.
        ASSERT_TRUE(file.resize(size));
    }
    // TrapFifo makes a FIFO that a reader would block on. caughtAReader tells afterwards whether
    // anything opened it.
    const TrapFifo fifo(imagePath(u"fifo_thumb.jpg"_qs));
    ASSERT_TRUE(fifo.isMade());
    // A read that never ends fails here at once, instead of taking the machine's memory.
    const ScopedAddressSpaceLimit limit(qint64(1) << 30);

    struct Case
    {
        QString name;
        qint64 maxBytes;
        // The line a refused read prints; none when the file is read.
        std::optional<QString> refusal;
    };
    const qint64 image = ImagesFolder::maximumImageFileBytes;
    const qint64 thumbnail = ImagesFolder::maximumThumbnailBytes;
    const QString notRegular = u"it is not a regular file"_qs;
    const QString linksOut = u"it links out of the folder"_qs;
    const Case cases[] = {
        {u"real.png"_qs, image, std::nullopt},
        {u"inside.png"_qs, image, std::nullopt},
        {u"outside.png"_qs, image, linksOut},
        {u"zero.png"_qs, image, linksOut},
        {u"fifo_thumb.jpg"_qs, thumbnail, notRegular},
        {u"folder.png"_qs, image, notRegular},
        {u"huge.png"_qs, image, u"it is larger than the 512 MiB such a file can hold"_qs},
        {u"huge_thumb.jpg"_qs, thumbnail, u"it is larger than the 4 MiB such a file can hold"_qs},
        // A missing file is not worth a line.
        {u"missing.png"_qs, image, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        StdoutCapture output;
        const std::optional<QByteArray> bytes = folder.readFile(c.name, c.maxBytes);
        const QStringList lines = output.lines();
        if (!c.refusal) {
            EXPECT_EQ(bytes, red);
            EXPECT_TRUE(lines.isEmpty());
            continue;
        }
        EXPECT_FALSE(bytes);
        // openFile must refuse every name that readFile refuses, with the same limit.
        EXPECT_FALSE(folder.openFile(c.name, c.maxBytes));
        // The refusal line holds the file name and the reason. A missing file prints no line.
        EXPECT_EQ(lines,
                  c.refusal->isEmpty() ? QStringList()
                                       : QStringList {u"Not reading %1 in the images "
                                                      u"folder: %2"_qs.arg(c.name, *c.refusal)});
    }

    // A row of an image whose thumbnail is no file shows the image file instead.
    const ClipboardItem entry = imageFiles(u"real.png"_qs, u"fifo_thumb.jpg"_qs);
    // The thumbnail is a FIFO that is refused, so the 8x6 image file is shown; the FIFO must never
    // have been opened.
    EXPECT_EQ(entry.listImage(folder)->size(), QSize(8, 6));
    EXPECT_FALSE(fifo.caughtAReader());
}

// ---- Storage usage and the list image ----

TEST_F(ManagerTest, StorageUsageCountsContentAndEachFileOnce)
{
    // The expected sum, traced: 6 bytes of UTF-8 text, 3 of HTML and 4 of RTF. The file entry adds
    // its 2-byte path and 5 bookmark bytes; its string was reset, so it adds no text.
    ClipboardItem textual = text(u"h\u00e9llo"_qs, 1); // 6 bytes in UTF-8
    textual.htmlRepresentation = QByteArray("<p>");
    textual.rtfRepresentation = QByteArray("{rtf");
    ClipboardItem file = text(u"f"_qs, 2);
    file.contentType = ClipboardContentType::file;
    file.stringValue.reset();
    file.filePath = u"/p"_qs;
    file.fileBookmarkData = QByteArray(5, 'b');
    // Its stored thumbnail name equals the derived one: counted once.
    const ClipboardItem a = imageFiles(u"a.png"_qs, u"a_thumb.jpg"_qs, 3);
    // A second entry naming a.png, whose files must not be counted again, and whose tag adds
    // nothing.
    ClipboardItem aAgain = imageFiles(u"a.png"_qs, std::nullopt, 4);
    aAgain.tags = {u"not counted"_qs};
    // No thumbnail named, but the derived one exists.
    const ClipboardItem b = imageFiles(u"b.png"_qs, std::nullopt, 5);
    // Files that do not exist add nothing, and unrelated.png is named by no entry, so its 5000
    // bytes are left out.
    const ClipboardItem missing = imageFiles(u"gone.png"_qs, u"gone_thumb.jpg"_qs, 6);
    seedImageFile(u"a.png"_qs, 100);
    seedImageFile(u"a_thumb.jpg"_qs, 20);
    seedImageFile(u"b.png"_qs, 1000);
    seedImageFile(u"b_thumb.jpg"_qs, 7);
    seedImageFile(u"unrelated.png"_qs, 5000);
    start({textual, file, a, aAgain, b, missing});
    // That is 1147 in all; a.png and a_thumb.jpg count once, and b's derived thumbnail adds its 7
    // bytes.
    EXPECT_EQ(m_manager->storageUsageBytes(), 6 + 3 + 4 + 2 + 5 + 100 + 20 + 1000 + 7);
}

TEST_F(ManagerTest, TheListImageComesFromTheFirstSourceThatWorks)
{
    start();
    // The start's sweep of unreferenced files is done before files of no entry are made.
    settle();
    // A thumbnail file that the test expects not to decode.
    seedImageFile(u"broken_thumb.jpg"_qs);
    const ImagesFolder &folder = m_manager->imagesFolder();
    const auto write = [&](const QString &name, QSize size) {
        ASSERT_TRUE(folder.writeFile(name, encodedImage(size, Qt::gray)).ok());
    };
    write(u"file.png"_qs, {30, 20});
    write(u"file_thumb.jpg"_qs, {3, 2});

    ClipboardItem thumbnail = imageFiles(u"file.png"_qs, u"file_thumb.jpg"_qs);
    // A working thumbnail wins over the 30x20 image file.
    EXPECT_EQ(thumbnail.listImage(folder)->size(), QSize(3, 2));
    ClipboardItem missingThumbnail = imageFiles(u"file.png"_qs, u"missing_thumb.jpg"_qs);
    // With the named thumbnail missing and no bytes in memory, the image file is used.
    EXPECT_EQ(missingThumbnail.listImage(folder)->size(), QSize(30, 20));
    missingThumbnail.imageRepresentation = encodedImage({5, 5}, Qt::red);
    // Bytes in memory win over the image file.
    EXPECT_EQ(missingThumbnail.listImage(folder)->size(), QSize(5, 5));
    ClipboardItem undecodableData = imageFiles(u"file.png"_qs, u"broken_thumb.jpg"_qs);
    undecodableData.imageRepresentation = QByteArray("junk");
    // With junk bytes in memory and an undecodable thumbnail, no image is given, even though
    // file.png still decodes.
    EXPECT_FALSE(undecodableData.listImage(folder));
    // No files and no bytes give no image, and neither does a text entry.
    EXPECT_FALSE(imageFiles(u"nothing.png"_qs, std::nullopt).listImage(folder));
    EXPECT_FALSE(text(u"text"_qs).listImage(folder));
}
