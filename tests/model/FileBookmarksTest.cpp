/*
 * Tests how the manager finds a file entry's file, from its bookmark first and its path second,
 * how it replaces a bookmark that has gone stale, and how a file entry of many names merges with a
 * later copy. The helpers build file entries from bare fields, write real files into the fixture's
 * directory, and switch the drag-and-paste diagnostics on for one scope. Each test calls start(),
 * with or without seed entries, acts on m_manager, then calls settle(). It checks the lines
 * captured from stdout, the manager's entries through itemWithId and ids(), and the store's call
 * log.
 */
#include "ManagerTestSupport.h"
#include "model/UuidText.h"
#include "support/StdoutCapture.h"

#include <QDir>
#include <QFile>

using namespace TestItems;

namespace {

// Each part may be absent, and the cases below rely on that. The name becomes stringValue, the
// text the entry shows. Every call gets a fresh id and the fixed time kNow.
ClipboardItem fileEntry(std::optional<QString> path, std::optional<QByteArray> bookmark,
                        std::optional<QString> name = std::nullopt)
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = kNow;
    fields.contentType = ClipboardContentType::file;
    fields.stringValue = std::move(name);
    fields.filePath = std::move(path);
    fields.fileBookmarkData = std::move(bookmark);
    return ClipboardItem(std::move(fields));
}

// The names of 40 copied files, as a file entry shows them: longer than memory keeps of a text.
QString manyNames()
{
    // Forty ASCII names of 33 or 34 characters, joined with two-byte separators, come to 10×33 +
    // 30×34 + 39×2 = 1428 bytes.
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names.append(QStringLiteral("a document with a long name %1.txt").arg(i));
    const QString joined = names.join(u", "_qs);
    // A failure here is recorded against the calling test, so a prefix limit that grew past this
    // text could not quietly leave the entry whole.
    EXPECT_GT(joined.toUtf8().size(), EntryText::prefixBytes);
    return joined;
}

// Turns the drag-and-paste diagnostics on while it lives.
class DiagnosticsOn
{
public:
    // The destructor removes the key rather than setting it to false, so the setting is left
    // absent again. Tests declare this object before their StdoutCapture.
    DiagnosticsOn() { UserDefaults::standard().setBool(kKey, true); }
    ~DiagnosticsOn() { UserDefaults::standard().remove(kKey); }

private:
    static inline const QString kKey = QStringLiteral("debug.drag_paste_logging");
};

} // namespace

class FileBookmarksTest : public ManagerTest
{
protected:
    // The file holds the seven bytes "content" and is closed when the QFile leaves scope. The path
    // is returned even when opening failed, but the failure is still recorded.
    QString makeFile(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        return path;
    }
};

TEST_F(FileBookmarksTest, ResolvingPrefersTheBookmarkThenThePath)
{
    start();
    const QString kept = makeFile(u"kept.txt"_qs);
    const QString renamed = makeFile(u"before.txt"_qs);
    // Both bookmarks are made before the rename, so renamedBookmark now leads to after.txt while
    // its entry's path still names before.txt.
    const QByteArray keptBookmark = *FileBookmark::create(kept);
    const QByteArray renamedBookmark = *FileBookmark::create(renamed);
    ASSERT_TRUE(QFile::rename(renamed, m_dir.filePath(u"after.txt"_qs)));
    // Memory holds a long list of names as its start.
    const ClipboardItem manyFiles = fileEntry(renamed, renamedBookmark, manyNames()).shortened();

    struct Case
    {
        const char *name;
        ClipboardItem item;
        std::optional<FileBookmark::Resolved> expected;
        QStringList lines;
    };
    // Expected lines are matched by their start, so the resolver's error text after "Failed to
    // resolve bookmark data: " may be anything. When no file can be found the result is empty and
    // nothing is printed.
    const Case cases[] = {
        {"bookmark wins over a missing path",
         fileEntry(m_dir.filePath(u"gone.txt"_qs), keptBookmark),
         FileBookmark::Resolved {kept},
         {}},
        {"renamed file",
         fileEntry(renamed, renamedBookmark, u"before.txt"_qs),
         FileBookmark::Resolved {m_dir.filePath(u"after.txt"_qs), true},
         {u"Bookmark data is stale for item: before.txt"_qs}},
        {"renamed file among many",
         manyFiles,
         FileBookmark::Resolved {m_dir.filePath(u"after.txt"_qs), true},
         {u"Bookmark data is stale for item: "_qs + manyFiles.stringValue.prefix() + u'\u2026'}},
        {"renamed file without text",
         fileEntry(std::nullopt, renamedBookmark),
         FileBookmark::Resolved {m_dir.filePath(u"after.txt"_qs), true},
         {u"Bookmark data is stale for item: unknown"_qs}},
        {"unreadable bookmark, existing path",
         fileEntry(kept, QByteArray("bplist00")),
         FileBookmark::Resolved {kept, false},
         {u"Failed to resolve bookmark data: "_qs}},
        {"path only", fileEntry(kept, std::nullopt), FileBookmark::Resolved {kept, false}, {}},
        {"neither", fileEntry(std::nullopt, std::nullopt), std::nullopt, {}},
        {"missing path", fileEntry(m_dir.filePath(u"gone.txt"_qs), std::nullopt), std::nullopt, {}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new capture for each case means the lines counted belong to that case alone.
        StdoutCapture output;
        const auto resolved = m_manager->resolveFileURL(testCase.item);
        const QStringList lines = output.lines();
        // This is an ASSERT, so testCase.expected is dereferenced below only when both sides agree
        // that it holds a value.
        ASSERT_EQ(resolved.has_value(), testCase.expected.has_value());
        if (resolved) {
            EXPECT_EQ(resolved->path, testCase.expected->path);
            EXPECT_EQ(resolved->stale, testCase.expected->stale);
        }
        ASSERT_EQ(lines.size(), testCase.lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines.at(i).startsWith(testCase.lines.at(i))) << lines.at(i).toStdString();
    }
}

TEST_F(FileBookmarksTest, AStaleBookmarkIsReplacedOnce)
{
    const QString original = makeFile(u"doc.txt"_qs);
    const ClipboardItem item = fileEntry(original, *FileBookmark::create(original), u"doc"_qs);
    start({item});
    ASSERT_TRUE(QFile::rename(original, m_dir.filePath(u"doc-renamed.txt"_qs)));
    // Moving the clock means the refreshed entry's updatedAt can be told apart from kNow, the time
    // it was created with.
    m_clock.advance(std::chrono::seconds(5));

    const DiagnosticsOn diagnostics;
    StdoutCapture output;
    const auto resolved = m_manager->resolveFileURL(item);
    ASSERT_TRUE(resolved && resolved->stale);
    // The same entry is passed four times: not stale, stale, already refreshed, and with an id the
    // manager does not hold. Only the second call may write to the store, as the call log at the
    // end shows.
    m_manager->refreshStaleBookmark(item, resolved->path, false); // not stale: nothing
    m_manager->refreshStaleBookmark(item, resolved->path, resolved->stale);
    // This is read before settle(), and the checks below show that the manager's copy already
    // holds the new bookmark at this point.
    const ClipboardItem refreshed = itemWithId(item.id);
    // Its bookmark is already the new one, so this call should log "skipped unchanged".
    m_manager->refreshStaleBookmark(refreshed, resolved->path, true);
    // This entry is new with a fresh id, so the manager has no such item and logs "skipped missing
    // item" exactly once.
    m_manager->refreshStaleBookmark(fileEntry(original, std::nullopt), resolved->path, true);
    settle();

    ASSERT_TRUE(refreshed.fileBookmarkData);
    EXPECT_NE(refreshed.fileBookmarkData, item.fileBookmarkData);
    // The hash is recomputed over the new bookmark rather than kept from before.
    EXPECT_EQ(refreshed.contentHash, refreshed.computedContentHash());
    EXPECT_EQ(refreshed.updatedAt, m_clock.now());
    const auto again = m_manager->resolveFileURL(refreshed);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path, resolved->path);
    EXPECT_FALSE(again->stale);

    const QString id = uuidText(item.id);
    const QStringList lines = output.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("[DragPaste] refreshStaleBookmark updated id=%1 "
                                              "bytes=%2")
                                   .arg(id)
                                   .arg(refreshed.fileBookmarkData->size())));
    EXPECT_TRUE(lines.contains(u"[DragPaste] refreshStaleBookmark skipped unchanged id="_qs + id));
    EXPECT_EQ(lines.filter(u"[DragPaste] refreshStaleBookmark skipped missing item id="_qs).size(),
              1);
    EXPECT_EQ(m_store->callLog(), QStringList {callText(u"updateAttributes"_qs, {item.id})});
}

TEST_F(FileBookmarksTest, ABookmarkThatCannotBeMadeKeepsTheOldOne)
{
    // No bookmark can be made for a path under /nowhere. Two lines are expected, a plain error
    // line and a diagnostics line, and both the kept bookmark and the store stay untouched.
    const ClipboardItem item = fileEntry(u"/nowhere/x"_qs, QByteArray("old"));
    start({item});
    const DiagnosticsOn diagnostics;
    StdoutCapture output;
    m_manager->refreshStaleBookmark(item, u"/nowhere/x"_qs, true);
    settle();
    const QStringList lines = output.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).startsWith(u"Failed to refresh stale bookmark for item: "_qs
                                       + uuidText(item.id) + u", error: "_qs));
    EXPECT_TRUE(lines.at(1).startsWith(u"[DragPaste] refreshStaleBookmark failed id="_qs
                                       + uuidText(item.id) + u" path=/nowhere/x error="_qs));
    EXPECT_EQ(itemWithId(item.id).fileBookmarkData, QByteArray("old"));
    EXPECT_TRUE(m_store->callLog().isEmpty());
}

// A file entry's identity is its path, types and bookmark, not the names it shows, which memory
// holds only in part when there are many.
TEST_F(FileBookmarksTest, AnEntryOfManyFilesMergesWithACopyOfItsFirstAndTakesNewBookmarks)
{
    const QString first = makeFile(u"first.txt"_qs);
    ClipboardItem many = fileEntry(first, *FileBookmark::create(first), manyNames());
    many.fileTypes = QStringList(40, u"txt"_qs);
    // fileTypes are set after construction, so the hash is recomputed to match the content that is
    // actually stored.
    many.contentHash = many.computedContentHash();
    const ClipboardItem reCopied = fileEntry(first, *FileBookmark::create(first), u"first.txt"_qs);
    // The second entry gives the list a survivor, so the merge leaves two entries rather than one.
    start({many, fileEntry(u"/elsewhere"_qs, std::nullopt)});
    const ClipboardItem kept = itemWithId(many.id);
    ASSERT_FALSE(kept.holdsWholeContent());

    // A refreshed bookmark gives the entry the hash of its new content, in memory and store.
    ASSERT_TRUE(QFile::rename(first, m_dir.filePath(u"first-renamed.txt"_qs)));
    const auto resolved = m_manager->resolveFileURL(kept);
    ASSERT_TRUE(resolved && resolved->stale);
    m_manager->refreshStaleBookmark(kept, resolved->path, resolved->stale);
    settle();
    // The expectation is built from the whole entry, not from the shortened copy the manager
    // keeps. The hashes can only agree because the names are not part of the identity.
    ClipboardItem expected = many;
    expected.fileBookmarkData = itemWithId(many.id).fileBookmarkData;
    const QString expectedHash = expected.computedContentHash();
    EXPECT_NE(expectedHash, many.contentHash);
    EXPECT_EQ(itemWithId(many.id).contentHash, expectedHash);
    const auto calls = m_store->calls();
    ASSERT_EQ(calls.back().operation, u"updateAttributes"_qs);
    EXPECT_EQ(calls.back().item->contentHash, expectedHash);

    // A copy of the first file alone replaces the entry.
    m_manager->addItem(reCopied);
    settle();
    EXPECT_EQ(ids().size(), 2);
    EXPECT_EQ(ids().first(), reCopied.id);
    EXPECT_FALSE(ids().contains(many.id));
    // mid(1) skips the updateAttributes written by the refresh above.
    EXPECT_EQ(m_store->callLog().mid(1),
              (QStringList {callText(u"upsert"_qs, {reCopied.id}),
                            callText(u"markDeleted"_qs, {many.id})}));
}
