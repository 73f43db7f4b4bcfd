/*
 * Tests for HistoryFilter, which narrows a list of clipboard entries by category and query. It
 * also covers FilterCategory equality, searchKeywords, rowContentDiffers and how
 * SourceApplications names an application. The fixture passes items to HistoryFilter::filter and
 * turns the scheduler until the callback hands back the result. The filter is built with a search
 * callback that matches whole texts in the fixture's `stored` map. Each call to that callback is
 * counted and records which ids it was asked about, so tests can check which long texts reach the
 * store and how often.
 */
#include "window/list/HistoryFilter.h"

#include "ListTestSupport.h"
#include "model/SearchFormMatcher.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <mutex>

namespace {
// Marks the entry as remote; the search cases find it through keywords rather than its text, and
// searchKeywords gives it four.
ClipboardItem remoteItem(const QString &text)
{
    return textItem(text, [](ClipboardItem::Fields &f) { f.isRemoteClipboard = true; });
}

// Sets the source identifier that the search turns into an application name, such as "Notes
// Keeper" for an installed desktop entry.
ClipboardItem fromApp(const QString &text, const QString &app)
{
    return textItem(text, [&app](ClipboardItem::Fields &f) { f.sourceAppBundleID = app; });
}

QStringList texts(const QList<ClipboardItem> &items)
{
    QStringList result;
    for (const ClipboardItem &item : items)
        result << item.stringValue.whole().value_or(QStringLiteral("<none>"));
    return result;
}

class HistoryFilterTest : public ::testing::Test
{
protected:
    // The entries the list works with, as the history store would search their whole texts.
    QList<ClipboardItem> filterItems(const QList<ClipboardItem> &items,
                                     const FilterCategory &category, const QString &searchText)
    {
        for (const ClipboardItem &item : items) {
            // An id already present is left alone, so a test that stored the whole text first
            // keeps it while the list carries only the shortened item. With storeKnowsNewEntries
            // off, nothing is added.
            if (storeKnowsNewEntries && !stored.contains(item.id))
                stored.insert(item.id, item.stringValue);
        }
        // Stays empty until the filter's callback runs; if waitUntil gives up, the empty list
        // returned below makes the caller's checks fail as well.
        std::optional<QList<ClipboardItem>> passed;
        filter.filter(items, category, searchText,
                      [&passed](QList<ClipboardItem> result) { passed = std::move(result); });
        // Slices the filter hands on run while the test's clock stands still.
        EXPECT_TRUE(waitUntil([&] {
            // A zero advance runs the tasks already due without moving the clock.
            environment.scheduler.advance(std::chrono::milliseconds(0));
            return passed.has_value();
        }));
        return passed.value_or(QList<ClipboardItem>());
    }

    // Counts the call and records the ids asked about under askedMutex, which askedNow also takes.
    // Each id's stored text, or a default EntryText for an id not in the map, is fed as UTF-8 to
    // its own matcher, and finish decides whether the id is found.
    Expected<QSet<QUuid>> searchStored(const QString &query, const QList<QUuid> &ids)
    {
        ++storeSearches;
        {
            const std::lock_guard lock(askedMutex);
            asked = QSet<QUuid>(ids.cbegin(), ids.cend());
        }
        QSet<QUuid> found;
        for (const QUuid &id : ids) {
            SearchFormMatcher matcher(query);
            matcher.feed(stored.value(id).utf8());
            if (matcher.finish())
                found.insert(id);
        }
        return found;
    }

    ListEnvironment environment;
    // The store's texts, by entry; entries a filter sees are stored unless told otherwise.
    QHash<QUuid, EntryText> stored;
    // Set false to model entries the store has not received yet.
    bool storeKnowsNewEntries = true;
    // Atomic and mutex-guarded because the store callback and the test body both touch these.
    std::atomic<int> storeSearches = 0;
    std::mutex askedMutex;
    QSet<QUuid> asked;
    // Declared after every member its callback uses. The third callback argument is ignored, so a
    // store search always runs through all of its ids.
    HistoryFilter filter {
        environment.searchForms, environment.scheduler,
        [this](const QString &query, const QList<QUuid> &ids, const std::function<bool()> &) {
            return searchStored(query, ids);
        }};
};
} // namespace

// Tag names compare exactly, so case matters. A tag with an empty name is still a tag and differs
// from all().
TEST(FilterCategoryTest, EqualityComparesKindsTypesAndExactTagNames)
{
    EXPECT_EQ(FilterCategory::tag(QStringLiteral("Work")),
              FilterCategory::tag(QStringLiteral("Work")));
    EXPECT_NE(FilterCategory::tag(QStringLiteral("Work")),
              FilterCategory::tag(QStringLiteral("work")));
    EXPECT_NE(FilterCategory::content(ClipboardContentType::text),
              FilterCategory::content(ClipboardContentType::url));
    EXPECT_EQ(FilterCategory::content(ClipboardContentType::url),
              FilterCategory::content(ClipboardContentType::url));
    EXPECT_NE(FilterCategory::all(), FilterCategory::favorites());
    EXPECT_NE(FilterCategory::tag(QString()), FilterCategory::all());
}

TEST_F(HistoryFilterTest, CategoriesKeepTheOrderOfTheHistory)
{
    const auto image = makeItem(ClipboardContentType::image, std::nullopt);
    const auto link = makeItem(ClipboardContentType::url, QStringLiteral("https://a.example"));
    const auto favourite = textItem(QStringLiteral("fav"), [](auto &f) { f.isFavorite = true; });
    const auto work
        = textItem(QStringLiteral("work"), [](auto &f) { f.tags = {QStringLiteral("Work")}; });
    const auto lowerWork
        = textItem(QStringLiteral("lower"), [](auto &f) { f.tags = {QStringLiteral("work")}; });
    const QList<ClipboardItem> items {image, link, favourite, work, lowerWork};

    const struct
    {
        FilterCategory category;
        QStringList expected;
    } cases[] = {
        {FilterCategory::all(), {"<none>", "https://a.example", "fav", "work", "lower"}},
        {FilterCategory::content(ClipboardContentType::text), {"fav", "work", "lower"}},
        {FilterCategory::content(ClipboardContentType::image), {"<none>"}},
        {FilterCategory::content(ClipboardContentType::url), {"https://a.example"}},
        {FilterCategory::content(ClipboardContentType::file), {}},
        {FilterCategory::favorites(), {"fav"}},
        {FilterCategory::tag(QStringLiteral("Work")), {"work"}},
        {FilterCategory::tag(QStringLiteral("Work ")), {}},
    };
    // On failure, the message shows the category's kind and tag name.
    for (const auto &c : cases)
        EXPECT_EQ(texts(filterItems(items, c.category, {})), c.expected)
            << int(c.category.kind()) << c.category.tagName().toStdString();
}

TEST_F(HistoryFilterTest, SearchFindsKeywordsApplicationNamesAndText)
{
    // Gives the identifier a display name, so "keeper" finds the entry while "org.example" does
    // not.
    installDesktopEntry(QStringLiteral("org.example.Notes"), QStringLiteral("Notes Keeper"));
    const QList<ClipboardItem> items {
        remoteItem(QStringLiteral("from the phone")),
        fromApp(QStringLiteral("meeting at noon"), QStringLiteral("org.example.Notes")),
        fromApp(QStringLiteral("plain"), QStringLiteral("alpha.beta.my-tool")),
        textItem(QStringLiteral("Éclair recipe"),
                 [](auto &f) {
                     // The HTML and the tag are set only to show that neither is searched.
                     f.htmlRepresentation = QByteArray("<b>hidden html</b>");
                     f.tags = {QStringLiteral("tagged")};
                 }),
        textItem(QStringLiteral("two words")),
        makeItem(ClipboardContentType::image, std::nullopt),
        makeItem(ClipboardContentType::file, QStringLiteral("report.pdf"),
                 [](auto &f) { f.filePath = QStringLiteral("/home/u/secret-path/report.pdf"); }),
    };

    const struct
    {
        QString query;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("REMOTE"), {"from the phone"}},
        {QStringLiteral("Remote Clip"), {"from the phone"}},
        {QStringLiteral("手机"), {"from the phone"}},
        {QStringLiteral("远"), {"from the phone"}},
        {QStringLiteral("remote clipboard x"), {}},
        // The application's name is searched, its identifier is not.
        {QStringLiteral("keeper"), {"meeting at noon"}},
        {QStringLiteral("org.example"), {}},
        {QStringLiteral("my tool"), {"plain"}},
        // Case and composition: a decomposed query finds a precomposed text.
        {QStringLiteral("éCL"), {"Éclair recipe"}},
        {QStringLiteral("e\u0301cl"), {"Éclair recipe"}},
        // Rich forms, tags and paths are not searched; what the entry's text holds is.
        {QStringLiteral("hidden html"), {}},
        {QStringLiteral("tagged"), {}},
        {QStringLiteral("secret-path"), {}},
        {QStringLiteral("report"), {"report.pdf"}},
        // One space: texts and names with a space, and every remote entry.
        {QStringLiteral(" "),
         {"from the phone", "meeting at noon", "plain", "Éclair recipe", "two words"}},
        {QStringLiteral("two  words"), {}},
    };
    // For the one-space query, "plain" matches through its application name "My Tool". The remote
    // entry matches through its keywords. The image and "report.pdf" have no space anywhere and
    // drop out.
    for (const auto &c : cases)
        EXPECT_EQ(texts(filterItems(items, FilterCategory::all(), c.query)), c.expected)
            << c.query.toStdString();
}

TEST_F(HistoryFilterTest, LongTextsAreSearchedWholeInTheStore)
{
    QString longText;
    // Repeats the phrase until the text is at least 60,000 characters long.
    while (longText.size() < 60'000)
        longText += QStringLiteral("lorem ipsum dolor sit amet ");
    // Capitals only in ASCII letters, upper-case accented letters, a decomposed accent, and
    // capitals with lower-case accented letters and Chinese.
    const QString needles[]
        = {QStringLiteral("Needle"), QStringLiteral("Ünïcödé"), QStringLiteral("e\u0301t\u00e9"),
           QStringLiteral("Zürich Café 报告")};
    // The list holds the prefix of each text, the store the whole.
    QList<ClipboardItem> items;
    const auto add = [&](const QString &text) {
        const ClipboardItem whole = textItem(text);
        stored.insert(whole.id, whole.stringValue);
        items << whole.shortened();
    };
    for (const QString &needle : needles)
        add(longText.left(8190) + needle + longText);
    add(longText);

    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("needle")).size(), 1);
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("ÜNÏCÖDÉ")).size(), 1);
    // The query uses a precomposed é, and the stored text has e plus a combining accent; one match
    // shows that composition is ignored.
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("\u00e9t\u00e9")).size(), 1);
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("zürich café")).size(), 1);
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("CAFÉ 报")).size(), 1);
    // "lorem" begins the filler after the needle, so the match spans the join.
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("报告lorem")).size(), 1);
    // Case is ignored but accents are not: "cafe" does not find "Café".
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("zürich cafe")).size(), 0);
    // "amet lorem" occurs where the phrase repeats, so all five texts match.
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("amet lorem")).size(), 5);
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("zebra")).size(), 0);
}

TEST_F(HistoryFilterTest, WhatTheStoreAnsweredDecidesTheNextQueryWhereItCan)
{
    // Twice the prefix size in ASCII 'x' puts each word past what the shortened item keeps. The
    // third text is short and is answered from its own prefix.
    const QString filler = QString(2 * EntryText::prefixBytes, u'x');
    QList<ClipboardItem> items;
    for (const QString &text :
         {filler + QStringLiteral(" needle"), filler + QStringLiteral(" nest"),
          QStringLiteral("needle in a short text")}) {
        const ClipboardItem whole = textItem(text);
        stored.insert(whole.id, whole.stringValue);
        items << whole.shortened();
    }
    const QUuid needle = items.at(0).id;
    const QUuid nest = items.at(1).id;
    const auto askedNow = [this] {
        const std::lock_guard lock(askedMutex);
        return std::exchange(asked, {});
    };

    // "nee" sends both long texts to the store. The result is the long needle plus the short text.
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("nee")).size(), 2);
    EXPECT_EQ(askedNow(), (QSet {needle, nest}));
    // Typing on: a text without "nee" has no "need"; only the text that had it is asked.
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("need")).size(), 2);
    EXPECT_EQ(askedNow(), QSet {needle});
    // Deleting back: a text with "need" has "ne"; only the other is asked.
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("ne")).size(), 3);
    EXPECT_EQ(askedNow(), QSet {nest});
    // The same query again, or one the store's texts need not answer, asks nothing.
    const int searches = storeSearches;
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("ne")).size(), 3);
    EXPECT_EQ(filterItems(items, FilterCategory::all(), QStringLiteral("short")).size(), 1);
    // Across the repeated "ne" and the new "short", the store is searched exactly once in all.
    EXPECT_EQ(storeSearches, searches + 1);
    // A category with no long text asks nothing either.
    EXPECT_EQ(filterItems(items, FilterCategory::favorites(), QStringLiteral("zz")).size(), 0);
    EXPECT_EQ(storeSearches, searches + 1);
}

TEST_F(HistoryFilterTest, ChangedTextIsSearchedAfresh)
{
    ClipboardItem item = textItem(QStringLiteral("before"));
    EXPECT_EQ(filterItems({item}, FilterCategory::all(), QStringLiteral("before")).size(), 1);
    item.stringValue = QStringLiteral("after");
    // The id is unchanged, so `stored` still holds "before" for it. The results below follow the
    // entry's own short text.
    item.contentHash = item.computedContentHash();
    EXPECT_EQ(filterItems({item}, FilterCategory::all(), QStringLiteral("before")).size(), 0);
    EXPECT_EQ(filterItems({item}, FilterCategory::all(), QStringLiteral("after")).size(), 1);
}

TEST_F(HistoryFilterTest, WhatWasFoundOfALongTextHoldsOnlyForThatVersionOfTheEntry)
{
    // Two versions of one entry, of the same size: edited (a new hash), or, from an older
    // history, neither with a hash to tell them apart.
    const QString filler = QString(2 * EntryText::prefixBytes, u'x');
    // Both passes keep one id and equal sizes. Without hashes, only the text itself separates the
    // two versions, so the empty result for "before" must not be reused for "after".
    for (const bool hashed : {true, false}) {
        ClipboardItem before = textItem(filler + QStringLiteral(" nothing"));
        ClipboardItem after = before;
        after.stringValue = filler + QStringLiteral(" needle!");
        after.contentHash = after.computedContentHash();
        if (!hashed)
            before.contentHash = after.contentHash = QString();

        // QHash::insert replaces the value under the same id, so the store holds whichever version
        // is being searched.
        stored.insert(before.id, before.stringValue);
        EXPECT_TRUE(
            filterItems({before.shortened()}, FilterCategory::all(), QStringLiteral("needle"))
                .isEmpty());
        stored.insert(after.id, after.stringValue);
        EXPECT_EQ(filterItems({after.shortened()}, FilterCategory::all(), QStringLiteral("needle"))
                      .size(),
                  1)
            << "hashed " << hashed;
    }
}

TEST_F(HistoryFilterTest, ALongTextMemoryHoldsWholeIsSearchedThereNotInTheStore)
{
    // Just copied: memory holds it whole, and the store does not know it yet.
    storeKnowsNewEntries = false;
    const ClipboardItem copy
        = textItem(QString(2 * EntryText::prefixBytes, u'x') + QStringLiteral(" Needle"));
    const ClipboardItem other = textItem(QStringLiteral("other"));
    const QList<ClipboardItem> found
        = filterItems({copy, other}, FilterCategory::all(), QStringLiteral("needle"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.constFirst().id, copy.id);
    EXPECT_EQ(storeSearches, 0);
    EXPECT_TRUE(
        filterItems({copy, other}, FilterCategory::all(), QStringLiteral("needles")).isEmpty());
}

TEST(SearchKeywordsTest, OnlyRemoteEntriesHaveKeywords)
{
    EXPECT_TRUE(searchKeywords(textItem(QStringLiteral("x"))).isEmpty());
    // A non-remote entry has none, and a remote entry has four.
    EXPECT_EQ(searchKeywords(remoteItem(QStringLiteral("x"))).size(), 4);
}

TEST(RowContentDiffersTest, OnlyWhatTheRowShowsCounts)
{
    // Two tags, so that reordering them can be tested on its own.
    const ClipboardItem base = textItem(QStringLiteral("text"), [](auto &f) {
        f.tags = {QStringLiteral("a"), QStringLiteral("b")};
    });
    const struct
    {
        const char *change;
        std::function<void(ClipboardItem &)> apply;
        bool differs;
    } cases[] = {
        {"updatedAt", [](ClipboardItem &i) { i.updatedAt = i.updatedAt.addSecs(5); }, false},
        {"html", [](ClipboardItem &i) { i.htmlRepresentation = QByteArray("<p>"); }, false},
        {"tag order",
         [](ClipboardItem &i) {
             i.tags = {QStringLiteral("b"), QStringLiteral("a")};
         },
         true},
        {"favourite", [](ClipboardItem &i) { i.isFavorite = true; }, true},
        {"text absent", [](ClipboardItem &i) { i.stringValue.reset(); }, true},
        {"source", [](ClipboardItem &i) { i.sourceAppBundleID = QString(); }, true},
        {"timestamp", [](ClipboardItem &i) { i.timestamp = i.timestamp.addSecs(1); }, true},
        {"thumbnail", [](ClipboardItem &i) { i.imageThumbnailFileName = QStringLiteral("t.jpg"); },
         true},
    };
    for (const auto &c : cases) {
        ClipboardItem changed = base;
        c.apply(changed);
        // Both argument orders are checked, so the comparison must be symmetric.
        EXPECT_EQ(rowContentDiffers(base, changed), c.differs) << c.change;
        EXPECT_EQ(rowContentDiffers(changed, base), c.differs) << c.change;
    }
}

TEST(SourceApplicationsTest, NamesComeFromDesktopEntriesElseFromTheIdentifier)
{
    // The fourth argument is matched against the window class "Paintbox" below; the differing
    // capital still finds the entry.
    installDesktopEntry(QStringLiteral("org.example.Editor"), QStringLiteral("Example Editor"));
    installDesktopEntry(QStringLiteral("org.example.Paint"), QStringLiteral("Example Paint"),
                        QStringLiteral("/nonexistent/paint.png"), QStringLiteral("paintbox"));
    ListEnvironment environment;
    SourceApplications &apps = environment.applications;
    EXPECT_EQ(apps.sourceAppDisplayName(QStringLiteral("org.example.Editor")), "Example Editor");
    // A window class finds its application through the desktop entries.
    EXPECT_EQ(apps.sourceAppDisplayName(QStringLiteral("Paintbox")), "Example Paint");

    // An installed application always has an icon: its own, else our drawn one.
    EXPECT_TRUE(apps.sourceAppIcon(QStringLiteral("org.example.Editor")).has_value());
    EXPECT_TRUE(apps.sourceAppIcon(QStringLiteral("paintbox")).has_value());
    // No desktop entry, an empty id or no id at all gives no icon.
    EXPECT_FALSE(apps.sourceAppIcon(QStringLiteral("alpha.beta.my-tool")).has_value());
    EXPECT_FALSE(apps.sourceAppIcon(QString()).has_value());
    EXPECT_FALSE(apps.sourceAppIcon(std::nullopt).has_value());
}

// Without a desktop entry the name is made from the identifier: an application id in reverse-DNS
// form is named by its last piece, anything else (a window class as the window gave it) is the
// name as a whole.
TEST(SourceApplicationsTest, OnlyAReverseDnsIdentifierIsNamedByItsLastPiece)
{
    // Only the test's own applications are installed.
    const QTemporaryDir dataDirs;
    // Points XDG_DATA_DIRS at an empty temporary directory, so only entries this test installs can
    // name an application.
    const ScopedEnvironment dataDirsVariable("XDG_DATA_DIRS", QFile::encodeName(dataDirs.path()));
    // A window class with a dot whose application is installed still finds it.
    installDesktopEntry(QStringLiteral("org.example.Boxes"), QStringLiteral("Example Boxes"), {},
                        QStringLiteral("Boxes.py"));
    ListEnvironment environment;
    const struct
    {
        QString identifier;
        QString name;
    } cases[] = {
        // Reverse-DNS ids.
        {u"org.gnome.Nautilus"_qs, u"Nautilus"_qs},
        {u"com.example.App"_qs, u"App"_qs},
        {u"io.github.some_user.Tool"_qs, u"Tool"_qs},
        {u"ca.desrt.dconf-editor"_qs, u"Dconf Editor"_qs},
        {u"alpha.beta.my-tool"_qs, u"My Tool"_qs},
        // Empty pieces do not count.
        {u"alpha.beta.sample."_qs, u"Sample"_qs},
        {u"org..kde.kate"_qs, u"Kate"_qs},
        // Window classes and other names, with or without dots.
        {u"Gtkbox.py"_qs, u"Gtkbox.py"_qs},
        {u"python3.11"_qs, u"Python3.11"_qs},
        {u"Mousepad"_qs, u"Mousepad"_qs},
        {u"notes-keeper"_qs, u"Notes Keeper"_qs},
        {u"notepad.exe"_qs, u"Notepad.exe"_qs},
        {u"alpha.sample."_qs, u"Alpha.sample."_qs},
        {u"My.tool.v2.py"_qs, u"My.tool.v2.py"_qs},
        {u"org.example.2048"_qs, u"Org.example.2048"_qs},
        {u"org.example.Tool 2"_qs, u"Org.example.tool 2"_qs},
        {u"../../etc/passwd"_qs, u"../../etc/passwd"_qs},
        {u"Boxes.py"_qs, u"Example Boxes"_qs},
    };
    // Worked examples: "ca.desrt.dconf-editor" keeps its last piece and becomes "Dconf Editor".
    // "alpha.beta.sample." ignores the empty piece and gives "Sample". "alpha.sample." has only
    // two pieces and is named whole as "Alpha.sample.". "Boxes.py" finds its installed entry
    // despite the dot.
    for (const auto &c : cases)
        EXPECT_EQ(environment.applications.sourceAppDisplayName(c.identifier), c.name)
            << c.identifier.toStdString();
}
