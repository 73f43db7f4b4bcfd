/*
 * Checks bookmarks that record a file so it can be found again. create turns a path into bytes,
 * and resolve turns them back into a path with a stale flag set when the file found is not the one
 * recorded. The tests cover in-place edits, relative paths, replacement by rename, renames within
 * the folder, deletion and malformed bytes. Both calls return a result offering ok(), dereference
 * and error().description; bookmarkOf uses these to report a failed create.
 */
#include "platform/desktop/FileBookmark.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Returns the path so a test can create a file and keep its name in one step. A failed open is
// recorded by EXPECT_TRUE, and the test still continues.
QString writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return path;
}
} // namespace

class FileBookmarkTest : public ::testing::Test
{
protected:
    // Reports the error description when creation fails and returns an empty array, so the calling
    // test can still reach its own checks.
    QByteArray bookmarkOf(const QString &path)
    {
        const auto bookmark = FileBookmark::create(path);
        EXPECT_TRUE(bookmark.ok())
            << (bookmark.ok() ? "" : qPrintable(bookmark.error().description));
        return bookmark.ok() ? *bookmark : QByteArray();
    }

    QTemporaryDir dir;
};

// The file name holds a comma and a space. Rewriting the contents through the same path leaves the
// file itself in place, so the same bookmark still resolves as not stale.
TEST_F(FileBookmarkTest, ResolvesTheSameFileAtItsPath)
{
    const QString path = writeFile(dir.filePath(QStringLiteral("report, final.txt")), "one");
    const QByteArray bookmark = bookmarkOf(path);
    EXPECT_TRUE(bookmark.startsWith("LKBM1"));

    const auto resolved = FileBookmark::resolve(bookmark);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->path, path);
    EXPECT_FALSE(resolved->stale);

    // Changing the contents in place keeps the file the same one.
    writeFile(path, "two");
    EXPECT_FALSE(FileBookmark::resolve(bookmark)->stale);
}

// create runs with the working folder set to the temporary folder, and the old folder is restored
// before any assertion could end the test. The resolved path is the absolute one with ./ and
// sub/.. removed, even though sub does not exist.
TEST_F(FileBookmarkTest, RelativePathsAreBookmarkedAbsolute)
{
    const QString path = writeFile(dir.filePath(QStringLiteral("a.txt")), "a");
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto bookmark = FileBookmark::create(QStringLiteral("./sub/../a.txt"));
    QDir::setCurrent(cwd);
    ASSERT_TRUE(bookmark.ok());
    EXPECT_EQ(FileBookmark::resolve(*bookmark)->path, path);
}

// On commit, QSaveFile writes a new file and renames it over the old one, so the same path now
// holds a different file. resolve still gives that path but marks it stale, and a bookmark made
// from the new file resolves as not stale.
TEST_F(FileBookmarkTest, ReplacedFileResolvesStaleAtItsPath)
{
    const QString path = writeFile(dir.filePath(QStringLiteral("notes.txt")), "first");
    const QByteArray bookmark = bookmarkOf(path);
    // An editor's atomic save: a new file renamed over the old one.
    QSaveFile save(path);
    ASSERT_TRUE(save.open(QIODevice::WriteOnly));
    save.write("second");
    ASSERT_TRUE(save.commit());

    const auto resolved = FileBookmark::resolve(bookmark);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->path, path);
    EXPECT_TRUE(resolved->stale);
    // The fresh bookmark of the new file is no longer stale.
    EXPECT_FALSE(FileBookmark::resolve(bookmarkOf(resolved->path))->stale);
}

// After a rename inside sub, resolve picks out the renamed file even with other.txt in the same
// folder, and reports it stale. Once the file moves up to the parent folder, resolve fails.
TEST_F(FileBookmarkTest, FileRenamedWithinItsFolderIsFoundStale)
{
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    writeFile(dir.filePath(QStringLiteral("sub/other.txt")), "other");
    const QString path = writeFile(dir.filePath(QStringLiteral("sub/draft.txt")), "draft");
    const QByteArray bookmark = bookmarkOf(path);
    const QString renamed = dir.filePath(QStringLiteral("sub/final ✓.txt"));
    ASSERT_TRUE(QFile::rename(path, renamed));

    const auto resolved = FileBookmark::resolve(bookmark);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->path, renamed);
    EXPECT_TRUE(resolved->stale);

    // Moved to another folder: not looked for there.
    ASSERT_TRUE(QFile::rename(renamed, dir.filePath(QStringLiteral("final.txt"))));
    EXPECT_FALSE(FileBookmark::resolve(bookmark).ok());
}

// Removing the file itself or its whole folder makes resolve fail, in both cases with a non-empty
// description. create also fails for a missing path and for an empty one.
TEST_F(FileBookmarkTest, DeletedFileOrFolderIsAnError)
{
    QDir(dir.path()).mkdir(QStringLiteral("gone"));
    const QString inFolder = writeFile(dir.filePath(QStringLiteral("gone/a.txt")), "a");
    const QString path = writeFile(dir.filePath(QStringLiteral("b.txt")), "b");
    const QByteArray inFolderBookmark = bookmarkOf(inFolder);
    const QByteArray bookmark = bookmarkOf(path);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());

    for (const QByteArray &data : {bookmark, inFolderBookmark}) {
        const auto resolved = FileBookmark::resolve(data);
        ASSERT_FALSE(resolved.ok());
        EXPECT_FALSE(resolved.error().description.isEmpty());
    }
    EXPECT_FALSE(FileBookmark::create(path).ok());
    EXPECT_FALSE(FileBookmark::create(QString()).ok());
}

// Every entry must fail to resolve. Cases include empty, truncated or shifted data, a bare prefix,
// foreign bytes and a JSON array. Others are objects missing ino, objects with numeric dev and
// ino, a negative ino string and a non-string path. The rest are paths that reach the file only
// after normalization or after cutting at an escaped NUL. withPath swaps the real path inside a
// valid bookmark, so in those cases only the path differs.
TEST_F(FileBookmarkTest, BytesThatAreNoBookmarkAreAnError)
{
    const QString path = writeFile(dir.filePath(QStringLiteral("x.txt")), "x");
    const QByteArray good = bookmarkOf(path);
    const auto withPath
        = [&](const QByteArray &other) { return QByteArray(good).replace(path.toUtf8(), other); };
    const QByteArray garbage[] = {
        QByteArray(),
        "LKBM1",
        good.left(good.size() / 2),
        good.left(good.size() - 1),
        good.mid(1),
        QByteArray("book\0\0\0\0mark", 12), // a bookmark of another system
        QByteArray(4096, '\xff'),
        "LKBM1[]",
        "LKBM1{\"path\":\"" + path.toUtf8() + "\",\"dev\":1}",
        "LKBM1{\"path\":\"" + path.toUtf8() + "\",\"dev\":1,\"ino\":2}",
        "LKBM1{\"path\":\"" + path.toUtf8() + "\",\"dev\":\"1\",\"ino\":\"-2\"}",
        // Paths that would reach the file only after the system cleaned them up or cut them.
        withPath("x.txt"),
        withPath(dir.path().toUtf8() + "/./x.txt"),
        withPath(dir.path().toUtf8() + "//x.txt"),
        withPath(path.toUtf8() + "\\u0000.png"),
        "LKBM1{\"path\":42,\"dev\":\"1\",\"ino\":\"2\"}",
    };
    for (const QByteArray &data : garbage) {
        SCOPED_TRACE(data.toStdString());
        EXPECT_FALSE(FileBookmark::resolve(data).ok());
    }
}
