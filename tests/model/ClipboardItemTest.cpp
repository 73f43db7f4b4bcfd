/*
 * Checks how a clipboard entry derives its content hash, when two entries count as the same, how
 * its text is shortened for display, and how it is written to and read from its JSON stored form.
 * The helpers in the anonymous namespace build entries from designated-initialiser Fields, filling
 * in an id and a fixed time only where a test leaves them unset. Most tests are tables of named
 * cases run in one loop, with the case name streamed into any failure message. Hash tests state
 * the expected canonical string and hash it with the same sha256Hex, so a failure shows which
 * field layout changed.
 */
#include "model/ClipboardItem.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A fixed UTC instant, so timestamps and a defaulted updatedAt compare exactly on every run.
const QDateTime kTime = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// Only a null id or an invalid timestamp is replaced, so a test may pass its own. Construction
// then yields the content hash, unless Fields already carries one, as the initialiser test shows.
ClipboardItem make(ClipboardItem::Fields fields)
{
    if (fields.id.isNull())
        fields.id = QUuid::createUuid();
    if (!fields.timestamp.isValid())
        fields.timestamp = kTime;
    return ClipboardItem(std::move(fields));
}

// The type parameter lets the same text be built as a link, whose canonical string starts with
// "url" instead of "text".
ClipboardItem text(const QString &value, ClipboardContentType type = ClipboardContentType::text)
{
    return make({.contentType = type, .stringValue = value});
}

// Each argument is optional, so tests can tell an absent value from an empty one. The canonical
// string takes the digest first, then the data, then the file name.
ClipboardItem image(std::optional<QString> digest, std::optional<QByteArray> data,
                    std::optional<QString> file)
{
    return make({.contentType = ClipboardContentType::image,
                 .imageRepresentation = std::move(data),
                 .imageFileName = std::move(file),
                 .imageDigest = std::move(digest)});
}

// The expected hash is the SHA-256 hex of the canonical string's UTF-8 bytes.
QString hashOf(const QString &canonical)
{
    return sha256Hex(canonical.toUtf8());
}

} // namespace

// Canonical layout by type: text is "type|value|html hash|", image is "image|source|value", file
// is "file|path|types|bookmark size" and mixed is "mixed|value|path". For example "  hello\r\n" is
// trimmed to "text|hello||", while a lone CR inside the text is kept.
TEST(ClipboardItem, ContentHashFollowsTheCanonicalString)
{
    // The HTML bytes enter the canonical string only as their own SHA-256 hex, in the third field.
    const QByteArray html("<b>x</b>");
    const struct
    {
        const char *name;
        ClipboardItem item;
        QString canonical;
    } cases[] = {
        {"plain text", text(QStringLiteral("abc")), QStringLiteral("text|abc||")},
        {"trimmed and CRLF folded", text(QStringLiteral("  hello\r\n")),
         QStringLiteral("text|hello||")},
        {"lone CR kept", text(QStringLiteral("a\rb")), QStringLiteral("text|a\rb||")},
        {"link", text(QStringLiteral("abc"), ClipboardContentType::url),
         QStringLiteral("url|abc||")},
        {"no text", make({}), QStringLiteral("text|||")},
        {"rich text", make({.stringValue = QStringLiteral("x"), .htmlRepresentation = html}),
         QStringLiteral("text|x|") + sha256Hex(html) + u'|'},
        {"image by digest", image(QStringLiteral("d1"), QByteArray("x"), QStringLiteral("f.png")),
         QStringLiteral("image|digest|d1")},
        {"empty digest falls to data", image(QString(), QByteArray("x"), QStringLiteral("f.png")),
         QStringLiteral("image|data|") + sha256Hex("x")},
        {"empty data still hashed", image(std::nullopt, QByteArray(), std::nullopt),
         QStringLiteral("image|data|") + sha256Hex({})},
        {"image by file", image(std::nullopt, std::nullopt, QStringLiteral("f.png")),
         QStringLiteral("image|file|f.png")},
        {"image with nothing", image(std::nullopt, std::nullopt, std::nullopt),
         QStringLiteral("image|file|")},
        {"files",
         make({.contentType = ClipboardContentType::file,
               .filePath = QStringLiteral("/a"),
               .fileBookmarkData = QByteArray(7, 'b'),
               .fileTypes = {QStringLiteral("PDF"), QStringLiteral("txt")}}),
         QStringLiteral("file|/a|pdf,txt|7")},
        {"mixed",
         make({.contentType = ClipboardContentType::mixed,
               .stringValue = QStringLiteral(" s"),
               .filePath = QStringLiteral("/p")}),
         QStringLiteral("mixed| s|/p")},
    };
    // Every case is hashed by the constructor and compared with the hash of the canonical string
    // written in the table.
    for (const auto &c : cases)
        EXPECT_EQ(c.item.contentHash, hashOf(c.canonical)) << c.name;

    // A literal digest pins the result, so a change to the canonical form or to sha256Hex fails
    // here even though hashOf would follow it.
    EXPECT_EQ(text(QStringLiteral("abc")).contentHash,
              QStringLiteral("87f00d5e7b0abafc33faeaf973b6cbc37c381500ce69c6e695af0f43c71854a9"));
    // Builds a file entry that differs only in its type list and its bookmark length.
    const auto files = [](QStringList types, int bookmarkSize) {
        return make({.contentType = ClipboardContentType::file,
                     .filePath = QStringLiteral("/a"),
                     .fileBookmarkData = QByteArray(bookmarkSize, 'b'),
                     .fileTypes = types})
            .contentHash;
    };
    // File types are lowercased and sorted before joining, so {"txt", "PDF"} and {"pdf", "txt"}
    // both give "pdf,txt".
    EXPECT_EQ(files({QStringLiteral("pdf"), QStringLiteral("txt")}, 3),
              files({QStringLiteral("txt"), QStringLiteral("PDF")}, 3));
    // The bookmark's byte count, not its content, is the last field, so sizes 3 and 4 give
    // different hashes.
    EXPECT_NE(files({}, 3), files({}, 4));
}

// A hash passed in is kept even when it is empty. Otherwise the hash is computed, updatedAt falls
// back to the timestamp, and dataFingerprint gives an empty string for absent or empty data.
TEST(ClipboardItem, InitialiserKeepsAGivenHashAndDefaultsUpdatedAt)
{
    const ClipboardItem given
        = make({.stringValue = QStringLiteral("a"), .contentHash = QString()});
    EXPECT_TRUE(given.contentHash.isEmpty());
    const ClipboardItem computed = make({.stringValue = QStringLiteral("a")});
    EXPECT_EQ(computed.contentHash, hashOf(QStringLiteral("text|a||")));
    EXPECT_EQ(computed.updatedAt, kTime);
    EXPECT_EQ(dataFingerprint(std::nullopt), QString());
    EXPECT_EQ(dataFingerprint(QByteArray()), QString());
}

// Equal hashes make entries equivalent. With unequal hashes, text must match exactly, images are
// compared by digests when both are non-empty, else by data when both have it, else by file names.
// Files compare by path alone, and mixed entries need both the text and the path to match.
TEST(ClipboardItem, Equivalence)
{
    // Forces unequal hashes, so the comparison has to fall through to the per-type rules.
    const auto withHash = [](ClipboardItem item, const QString &hash) {
        item.contentHash = hash;
        return item;
    };
    const struct
    {
        const char *name;
        ClipboardItem a;
        ClipboardItem b;
        bool equivalent;
    } cases[] = {
        {"trailing white space: equal hashes", text(QStringLiteral("a ")),
         text(QStringLiteral("a")), true},
        {"same text, hashes differ", withHash(text(QStringLiteral("a ")), QStringLiteral("1")),
         withHash(text(QStringLiteral("a")), QStringLiteral("2")), false},
        {"exact text, hashes differ", withHash(text(QStringLiteral("a")), QStringLiteral("1")),
         withHash(text(QStringLiteral("a")), QStringLiteral("2")), true},
        {"text vs link", text(QStringLiteral("a")),
         text(QStringLiteral("a"), ClipboardContentType::url), false},
        {"digests decide", image(QStringLiteral("d"), QByteArray("x"), std::nullopt),
         image(QStringLiteral("d"), QByteArray("y"), std::nullopt), true},
        {"one digest: data decides", image(QStringLiteral("d"), QByteArray("x"), std::nullopt),
         image(std::nullopt, QByteArray("x"), std::nullopt), true},
        {"no data: file names decide",
         image(QStringLiteral("d"), std::nullopt, QStringLiteral("f")),
         image(std::nullopt, std::nullopt, QStringLiteral("f")), true},
        {"empty digests are no identity", image(QString(), std::nullopt, QStringLiteral("f1")),
         image(QString(), std::nullopt, QStringLiteral("f2")), false},
        {"nothing to compare",
         withHash(image(std::nullopt, std::nullopt, std::nullopt), QStringLiteral("1")),
         withHash(image(std::nullopt, std::nullopt, std::nullopt), QStringLiteral("2")), false},
        {"files by path",
         make({.contentType = ClipboardContentType::file,
               .filePath = QStringLiteral("/a"),
               .fileBookmarkData = QByteArray("1")}),
         make({.contentType = ClipboardContentType::file,
               .filePath = QStringLiteral("/a"),
               .fileBookmarkData = QByteArray("22")}),
         true},
        {"mixed needs both",
         withHash(
             make({.contentType = ClipboardContentType::mixed, .stringValue = QStringLiteral("s")}),
             QStringLiteral("1")),
         withHash(make({.contentType = ClipboardContentType::mixed,
                        .stringValue = QStringLiteral("s"),
                        .filePath = QStringLiteral("/p")}),
                  QStringLiteral("2")),
         false},
    };
    // Each pair is checked both ways, because equivalence has to come out the same in either
    // order.
    for (const auto &c : cases) {
        EXPECT_EQ(c.a.isEquivalent(c.b), c.equivalent) << c.name;
        EXPECT_EQ(c.b.isEquivalent(c.a), c.equivalent) << c.name << " (reversed)";
    }
}

// A tab becomes " | ", each line break (CR LF counted as one) becomes " / ", and runs of spaces,
// including no-break spaces, collapse to one. The result is cut to maxLength user-perceived
// characters with "..." added. Absent or all-white-space text gives nullopt.
TEST(ClipboardItem, DisplayText)
{
    const struct
    {
        std::optional<QString> value;
        int maxLength;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("a\tb\r\nc"), 80, QStringLiteral("a | b / c")},
        {QStringLiteral("abcdef"), 5, QStringLiteral("abcde...")},
        {QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
        {QStringLiteral(" \t\r\n "), 5, std::nullopt},
        {QStringLiteral("a\n\nb"), 80, QStringLiteral("a / / b")},
        {QStringLiteral("a\rb   c\u00a0\u00a0d"), 80, QStringLiteral("a / b c d")},
        {std::nullopt, 5, std::nullopt},
        // Five user-perceived characters, each more than one code unit.
        {QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301x"), 5,
         QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301...")},
        {QStringLiteral("\U0001F600\U0001F600"), 1, QStringLiteral("\U0001F600...")},
        // A long text is shown from its start only, whether it is in memory whole or not.
        {QStringLiteral("x\t") + QString(100'000, u'y'), 4, QStringLiteral("x | ...")},
        {QStringLiteral("short start") + QString(EntryText::prefixBytes, u' ') + u'z', 80,
         QStringLiteral("short start...")},
        {QString(EntryText::prefixBytes, u'\n') + u'z', 80, QStringLiteral("...")},
    };
    for (const auto &c : cases) {
        // The text is set after construction, so the hash stays that of an empty entry; only the
        // display text is under test.
        ClipboardItem item = make({});
        item.stringValue = c.value;
        EXPECT_EQ(item.displayText(c.maxLength), c.expected)
            << c.value.value_or(QStringLiteral("<none>")).left(40).toStdString();
        // A shortened copy has to show exactly the same display text. This covers the last cases,
        // where only the first EntryText::prefixBytes are looked at: the "z" after them is not
        // shown, but it still adds "...".
        EXPECT_EQ(item.shortened().displayText(c.maxLength), c.expected);
    }
}

// A shortened entry has lost part of its text, so it can match another entry only through the hash
// computed over the whole content.
TEST(ClipboardItem, AnEntryWhoseContentIsInTheStoreKeepsItsHashAndComparesByIt)
{
    ClipboardItem whole = make({});
    whole.stringValue = QStringLiteral("  ") + QString(1000, u'x') + QStringLiteral("\r\n");
    whole.htmlRepresentation = QByteArray("<p>x</p>");
    // Computed while the whole text is present: the value is trimmed, CR LF is folded, and the
    // HTML is hashed as in the canonical text form.
    whole.contentHash = whole.computedContentHash();
    // The hash is made over the stored bytes, CR LF folded and trimmed, as of old.
    EXPECT_EQ(
        whole.contentHash,
        sha256Hex("text|" + QByteArray(1000, 'x') + "|" + sha256Hex("<p>x</p>").toLatin1() + "|"));

    // Its recomputed hash equals the whole entry's, so the hash is kept rather than derived from
    // the shortened text.
    const ClipboardItem kept = whole.shortened();
    EXPECT_FALSE(kept.holdsWholeContent());
    EXPECT_EQ(kept.computedContentHash(), whole.contentHash);
    EXPECT_TRUE(kept.isEquivalent(whole));

    // Without equal hashes, content that is not all here is never taken for the same.
    ClipboardItem other = whole;
    // With a different hash, two whole copies still match by exact text, but once either side is
    // shortened the text rule cannot apply and they are never equivalent.
    other.contentHash = QStringLiteral("another");
    EXPECT_TRUE(other.isEquivalent(whole));
    EXPECT_FALSE(other.shortened().isEquivalent(whole));
    EXPECT_FALSE(whole.isEquivalent(other.shortened()));
}

// Every field is written and read back through JSON text. Two fields do not come back: the image
// bytes are never stored, and updatedAt is written in whole seconds, so its 700 ms are lost.
TEST(ClipboardItemStoredForm, EveryFieldRoundTrips)
{
    const ClipboardItem original = make({
        .timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'123, Qt::UTC),
        .contentType = ClipboardContentType::mixed,
        .stringValue = QStringLiteral("s\u0000t"),
        .htmlRepresentation = QByteArray("<p>\xff</p>"),
        .rtfRepresentation = QByteArray("{\\rtf1}"),
        .imageRepresentation = QByteArray("bytes"),
        .imageFileName = QStringLiteral("a.png"),
        .imageThumbnailFileName = QStringLiteral("a_thumb.jpg"),
        .imageDigest = QStringLiteral("dd"),
        .filePath = QStringLiteral("/tmp/x"),
        .fileBookmarkData = QByteArray("\0\1", 2),
        .fileTypes = {QStringLiteral("pdf")},
        .isFavorite = true,
        .cloudRecordID = QStringLiteral("cloud"),
        .syncStatus = SyncStatus::synced,
        .lastSyncTime = QDateTime::fromSecsSinceEpoch(1'700'000'200, Qt::UTC),
        .sourceAppBundleID = QStringLiteral("org.gnome.gedit"),
        .isRemoteClipboard = true,
        .updatedAt = QDateTime::fromSecsSinceEpoch(1'700'000'300, Qt::UTC).addMSecs(700),
        .deletedAt = QDateTime::fromSecsSinceEpoch(1'700'000'400, Qt::UTC),
        .tags = {QStringLiteral("work"), QStringLiteral("x")},
    });
    const QJsonObject stored = original.toStoredForm();
    EXPECT_FALSE(stored.contains(QStringLiteral("imageRepresentation")));
    EXPECT_EQ(stored.value(QStringLiteral("updatedAt")).toString(),
              QStringLiteral("2023-11-14T22:18:20Z"));
    // The id is stored in upper case without braces.
    EXPECT_EQ(stored.value(QStringLiteral("id")).toString(),
              original.id.toString(QUuid::WithoutBraces).toUpper());

    // Through JSON text, as the file store keeps it.
    const auto read = ClipboardItem::fromStoredForm(
        QJsonDocument::fromJson(QJsonDocument(stored).toJson()).object());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, original.id);
    EXPECT_EQ(read->timestamp, original.timestamp);
    EXPECT_EQ(read->contentType, original.contentType);
    EXPECT_EQ(read->stringValue, original.stringValue);
    EXPECT_EQ(read->htmlRepresentation, original.htmlRepresentation);
    EXPECT_EQ(read->rtfRepresentation, original.rtfRepresentation);
    EXPECT_FALSE(read->imageRepresentation);
    EXPECT_EQ(read->imageFileName, original.imageFileName);
    EXPECT_EQ(read->imageThumbnailFileName, original.imageThumbnailFileName);
    EXPECT_EQ(read->imageDigest, original.imageDigest);
    EXPECT_EQ(read->filePath, original.filePath);
    EXPECT_EQ(read->fileBookmarkData, original.fileBookmarkData);
    EXPECT_EQ(read->fileTypes, original.fileTypes);
    EXPECT_EQ(read->isFavorite, original.isFavorite);
    EXPECT_EQ(read->cloudRecordID, original.cloudRecordID);
    EXPECT_EQ(read->syncStatus, original.syncStatus);
    EXPECT_EQ(read->lastSyncTime, original.lastSyncTime);
    EXPECT_EQ(read->sourceAppBundleID, original.sourceAppBundleID);
    EXPECT_EQ(read->isRemoteClipboard, original.isRemoteClipboard);
    // Only the sub-second part is dropped, so the value read back is 700 ms earlier than the
    // original.
    EXPECT_EQ(read->updatedAt, original.updatedAt.addMSecs(-700));
    EXPECT_EQ(read->contentHash, original.contentHash);
    EXPECT_EQ(read->deletedAt, original.deletedAt);
    EXPECT_EQ(read->tags, original.tags);
}

// Only id, timestamp and contentType are required. Missing optional fields take defaults, an empty
// hash is recomputed, an unknown sync status becomes local, and a null tag list reads as empty.
TEST(ClipboardItemStoredForm, ReadingRules)
{
    const QString id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto parse = [](const char *json) {
        return ClipboardItem::fromStoredForm(QJsonDocument::fromJson(json).object());
    };
    const auto minimal = parse(
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","timestamp":"2025-01-31T08:15:00Z","contentType":"text"})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->id, QUuid::fromString(id));
    EXPECT_EQ(minimal->updatedAt, minimal->timestamp);
    EXPECT_EQ(minimal->syncStatus, SyncStatus::local);
    EXPECT_FALSE(minimal->isFavorite);
    EXPECT_TRUE(minimal->tags.isEmpty());
    EXPECT_EQ(minimal->contentHash, hashOf(QStringLiteral("text|||")));

    // An upper-case id is accepted, and the empty contentHash is replaced by the image's computed
    // "image|file|f.png" hash.
    const auto image = parse(
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","timestamp":"2025-01-31T08:15:00Z","contentType":"image","imageFileName":"f.png","contentHash":"","syncStatus":"archived","tags":null})");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->contentHash, hashOf(QStringLiteral("image|file|f.png")));
    EXPECT_EQ(image->syncStatus, SyncStatus::local);
    // A stored hash that disagrees with the content is kept as it is, not recomputed.
    const auto wrongHash = parse(
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","timestamp":"2025-01-31T08:15:00Z","contentType":"text","contentHash":"bad"})");
    ASSERT_TRUE(wrongHash);
    EXPECT_EQ(wrongHash->contentHash, QStringLiteral("bad"));

    // Each entry breaks exactly one rule: a missing id, a malformed id, a braced id, a missing or
    // unparsable timestamp, a timestamp with no zone, an unknown type, a wrong JSON type, or
    // invalid Base64.
    const char *unreadable[] = {
        R"({"timestamp":"2025-01-31T08:15:00Z","contentType":"text"})",
        R"({"id":"not-a-uuid","timestamp":"2025-01-31T08:15:00Z","contentType":"text"})",
        R"({"id":"{0f8fad5b-d9cb-469f-a165-70867728950e}","timestamp":"2025-01-31T08:15:00Z","contentType":"text"})",
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","contentType":"text"})",
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","timestamp":"yesterday","contentType":"text"})",
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","timestamp":"2025-01-31T08:15:00","contentType":"text"})",
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","timestamp":"2025-01-31T08:15:00Z","contentType":"video"})",
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","timestamp":"2025-01-31T08:15:00Z","contentType":"text","isFavorite":"yes"})",
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","timestamp":"2025-01-31T08:15:00Z","contentType":"text","tags":"work"})",
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","timestamp":"2025-01-31T08:15:00Z","contentType":"text","fileTypes":[1]})",
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","timestamp":"2025-01-31T08:15:00Z","contentType":"text","rtfRepresentation":"@@@="})",
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","timestamp":"2025-01-31T08:15:00Z","contentType":"text","htmlRepresentation":"YWJj"})",
    };
    // The last one is valid Base64 ("abc"): a sanity check that the table can say yes.
    for (std::size_t i = 0; i + 1 < std::size(unreadable); ++i) {
        // Every refused entry also has to fill the error text, not just return nothing.
        QString error;
        EXPECT_FALSE(
            ClipboardItem::fromStoredForm(QJsonDocument::fromJson(unreadable[i]).object(), &error))
            << unreadable[i];
        EXPECT_FALSE(error.isEmpty());
    }
    // The final entry, skipped by the loop, must parse, proving that a single valid field is
    // enough for an entry to be accepted.
    EXPECT_TRUE(parse(unreadable[std::size(unreadable) - 1]));
}
