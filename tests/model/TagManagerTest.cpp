/*
 * Tests how TagManager adds, renames, moves, deletes, loads, migrates and saves tags, checking
 * both its in-memory list and what lands in the defaults store. The fixture gives each test a
 * fresh settings file in a temporary folder and counts "tagsDidChange" notifications, both those
 * posted at once and those delivered when the event queue runs. Stored state is read back through
 * the fixture's helpers, bypassing the manager: the newer JSON list under tagsV2Key and the older
 * name list under tagsKey. Loading prefers the JSON list and falls back to the name list only when
 * the JSON list is missing or unreadable.
 */
#include "model/tags/TagManager.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "support/StdoutCapture.h"
#include "support/UnwritableDefaults.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {
// Builds the compact JSON array form the manager writes, so a test can seed the store with it or
// compare the stored text exactly.
QString storedJson(const QList<Tag> &tags)
{
    QJsonArray array;
    for (const Tag &tag : tags)
        array.append(tag.toStoredForm());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

Tag makeTag(const char *name, TagColor color)
{
    // Each call makes a new id, so two tags with the same name and colour still differ.
    return Tag {QUuid::createUuid(), QString::fromUtf8(name), color};
}
} // namespace

class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Notifications still queued by an earlier test must not be counted here.
        QCoreApplication::processEvents();
        // Counting starts only after the drain, so a queued post from an earlier test is never
        // counted here.
        posted = 0;
    }

    // The notifications seen so far, once those queued on the main queue have run.
    int postedAfterQueue()
    {
        QCoreApplication::processEvents();
        return posted;
    }

    // The tag list as stored under "custom.tags.v2", read without the manager.
    QList<Tag> storedTags() const
    {
        // A missing key yields an empty list; every stored element must parse, since the parsed
        // value is dereferenced without a check.
        const auto json = defaults.stringValue(TagManager::tagsV2Key);
        if (!json)
            return {};
        QList<Tag> tags;
        for (const QJsonValue &value : QJsonDocument::fromJson(json->toUtf8()).array())
            tags.append(*Tag::fromStoredForm(value));
        return tags;
    }

    QStringList storedNames() const
    {
        // The "<absent>" marker tells a missing key apart from a stored empty list.
        return defaults.stringListValue(TagManager::tagsKey).value_or(QStringList {"<absent>"});
    }

    // Declared before defaults because members are built in declaration order, and the defaults
    // file path comes from this folder.
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("larkspool.conf"))};
    int posted = 0;
    // Counts every post of the notification, whether it is delivered at once or later from the
    // queue.
    ScopedObserver observer {QStringLiteral("tagsDidChange"),
                             [this](const Notification &) { ++posted; }};
};

TEST_F(TagManagerTest, AddTrimsCutsAndRefusesDuplicatesEmptyNamesAndTheSixteenthTag)
{
    TagManager manager(defaults);
    EXPECT_TRUE(manager.addTag(QStringLiteral("  Work\n")));
    EXPECT_FALSE(manager.addTag(QStringLiteral("Work")));
    // The duplicate check on add is exact, so a name that differs only in letter case is accepted.
    EXPECT_TRUE(manager.addTag(QStringLiteral("work")));
    EXPECT_FALSE(manager.addTag(QStringLiteral(" \t\n")));
    EXPECT_TRUE(manager.addTag(QStringLiteral("abcdefghijklmnopqrstuvwxy")));
    // Cut to twenty user-perceived characters, each here a letter with a combining accent.
    QString accented;
    for (int i = 0; i < 25; ++i)
        accented += QStringLiteral("e\u0301");
    EXPECT_TRUE(manager.addTag(accented));
    // Twenty accented characters of two UTF-16 units each make the first 40 units of the string.
    EXPECT_EQ(manager.tagNames(),
              (QStringList {"Work", "work", "abcdefghijklmnopqrst", accented.left(40)}));

    // Without a colour a tag avoids the colours in use; a given colour is taken as it is.
    EXPECT_EQ(manager.tags()[0].color, TagColor::teal);
    EXPECT_EQ(manager.tags()[1].color, TagColor::cyan);
    EXPECT_TRUE(manager.addTag(QStringLiteral("abc"), TagColor::teal));
    EXPECT_EQ(manager.tags().last().color, TagColor::teal);

    // Five tags exist at this point, so ten more are added to reach the limit of 15.
    for (int i = manager.tags().size(); i < TagManager::absoluteMaxTagCount; ++i)
        ASSERT_TRUE(manager.addTag(QStringLiteral("tag %1").arg(i)));
    EXPECT_EQ(manager.tags().size(), 15);
    EXPECT_FALSE(manager.addTag(QStringLiteral("one more")));
    // Renames and moves still work at the limit.
    EXPECT_TRUE(manager.renameTag(QStringLiteral("abc"), QStringLiteral("def")));
    EXPECT_TRUE(manager.moveTagToFront(QStringLiteral("def")));
    EXPECT_EQ(manager.tags().size(), 15);
}

TEST_F(TagManagerTest, MovesChangePlacesAndRefuseAtTheEnds)
{
    TagManager manager(defaults);
    for (const char *name : {"A", "B", "C"})
        manager.addTag(QString::fromUtf8(name));
    struct Step
    {
        bool (TagManager::*move)(const QString &);
        const char *name;
        bool moved;
        QStringList order;
    };
    // Steps run in order, each on the list the previous step left; a move refuses a tag already at
    // that end and a name that does not match exactly.
    const Step steps[] = {
        {&TagManager::moveTagToFront, "C", true, {"C", "A", "B"}},
        {&TagManager::moveTagUp, "A", true, {"A", "C", "B"}},
        {&TagManager::moveTagDown, "B", false, {"A", "C", "B"}},
        {&TagManager::moveTagUp, "A", false, {"A", "C", "B"}},
        {&TagManager::moveTagToFront, "A", false, {"A", "C", "B"}},
        {&TagManager::moveTagDown, "A", true, {"C", "A", "B"}},
        {&TagManager::moveTagUp, "missing", false, {"C", "A", "B"}},
        {&TagManager::moveTagDown, "a", false, {"C", "A", "B"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Calls the chosen move through its member-function pointer.
        EXPECT_EQ((manager.*step.move)(QString::fromUtf8(step.name)), step.moved);
        EXPECT_EQ(manager.tagNames(), step.order);
        // Every step is stored at once in the older name list as well.
        EXPECT_EQ(storedNames(), step.order);
    }
}

TEST_F(TagManagerTest, RenameComparesIgnoringCaseOnlyAgainstOtherNames)
{
    TagManager manager(defaults);
    // setTags takes the list as given, including names that differ only in letter case.
    manager.setTags({makeTag("Work", TagColor::teal), makeTag("work", TagColor::cyan),
                     makeTag("Home", TagColor::red)});
    const QUuid workId = manager.tags()[0].id;

    // "WORK" matches both "Work" and "work" when case is ignored, so the rename is refused.
    EXPECT_FALSE(manager.renameTag(QStringLiteral("Home"), QStringLiteral("WORK")));
    EXPECT_FALSE(manager.renameTag(QStringLiteral("Nowhere"), QStringLiteral("Garden")));
    EXPECT_FALSE(manager.renameTag(QStringLiteral("Home"), QStringLiteral("   ")));
    // A change of letter case only, even while another tag differs from the new name only in
    // case; but never into the exact name of another tag.
    EXPECT_TRUE(manager.renameTag(QStringLiteral("Work"), QStringLiteral(" WORK ")));
    EXPECT_FALSE(manager.renameTag(QStringLiteral("WORK"), QStringLiteral("work")));
    EXPECT_EQ(manager.tagNames(), (QStringList {"WORK", "work", "Home"}));
    EXPECT_EQ(manager.tags()[0].id, workId);

    // The colour is picked anew, avoiding the colours of the other tags.
    EXPECT_TRUE(manager.renameTag(QStringLiteral("Home"), QStringLiteral("abc")));
    EXPECT_EQ(manager.tags()[2].color, TagColor::blue);
    // Renaming a tag to its current name is accepted, and the colour is picked again to the same
    // blue.
    EXPECT_TRUE(manager.renameTag(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_EQ(manager.tags()[2].color, TagColor::blue);
    EXPECT_TRUE(
        manager.renameTag(QStringLiteral("abc"), QStringLiteral("abcdefghijklmnopqrstuvwxyz")));
    EXPECT_EQ(manager.tagNames()[2], QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(storedTags(), manager.tags());
}

TEST_F(TagManagerTest, DeleteRemovesEveryTagOfTheNameAndAlwaysSaves)
{
    TagManager manager(defaults);
    manager.setTags({makeTag("Work", TagColor::teal), makeTag("Home", TagColor::red),
                     makeTag("Work", TagColor::cyan)});
    // Both tags named "Work" go, whatever their colours.
    manager.deleteTag(QStringLiteral("Work"));
    EXPECT_EQ(manager.tagNames(), QStringList {"Home"});
    EXPECT_EQ(storedNames(), QStringList {"Home"});

    manager.deleteTag(QStringLiteral("Home"));
    // Deleting a name that is absent still writes the store.
    manager.deleteTag(QStringLiteral("absent"));
    EXPECT_TRUE(manager.tags().isEmpty());
    EXPECT_EQ(storedNames(), QStringList());
    // An empty list is stored as "[]" and is not removed from the store.
    EXPECT_EQ(defaults.stringValue(TagManager::tagsV2Key), QStringLiteral("[]"));
}

TEST_F(TagManagerTest, ASaveThatDoesNotReachTheFileIsReportedAsFailed)
{
    UnwritableDefaults unwritable;
    TagManager manager(unwritable.defaults());
    StdoutCapture output;
    // The tag is made for this run; only the save fails.
    EXPECT_TRUE(manager.addTag(QStringLiteral("Work")));
    // Two failure lines are expected: one from the save that addTag does itself and one from this
    // call.
    EXPECT_FALSE(manager.saveTags());
    EXPECT_EQ(output.lines(),
              QStringList(2, QStringLiteral("Failed to save tags: ") + unwritable.failure()));
    EXPECT_EQ(manager.tagNames(), QStringList {"Work"});
    // The same call on the writable store succeeds, so the failure came from the store.
    EXPECT_TRUE(TagManager(defaults).saveTags());
}

TEST_F(TagManagerTest, StoredFormsRoundTripAwkwardNames)
{
    // Commas, quotes, the "@ByteArray(" prefix, '=' and ';', and non-ASCII text all have special
    // meaning or encoding in the settings file format.
    const QStringList names {"a,b", "say \"hi\"", "@ByteArray(x)", "x=y;z", "中文", "x"};
    QList<Tag> written;
    {
        TagManager manager(defaults);
        for (const QString &name : names)
            ASSERT_TRUE(manager.addTag(name));
        written = manager.tags();
        EXPECT_EQ(storedTags(), written);
        EXPECT_EQ(storedNames(), names);
    }
    // A single-name list survives the settings file's list form too.
    UserDefaults reopened(defaults.filePath());
    TagManager again(reopened);
    EXPECT_EQ(again.tags(), written);
    again.deleteTag(QStringLiteral("x"));
    // After "x" and the first four names are deleted, only "中文" remains: a list with one element.
    for (int i = 0; i < names.size() - 2; ++i)
        again.deleteTag(names[i]);
    EXPECT_EQ(UserDefaults(defaults.filePath()).stringListValue(TagManager::tagsKey),
              QStringList {"中文"});
}

TEST_F(TagManagerTest, LoadNormalisesColoursAndSavesOnlyWhenOneChanged)
{
    const QList<Tag> stored {makeTag("Work", TagColor::red), makeTag("work", TagColor::red),
                             makeTag("abc", TagColor::cyan)};
    // Both names carry red, and "abc" carries cyan, its name's own colour.
    defaults.setString(TagManager::tagsV2Key, storedJson(stored));
    defaults.setStringList(TagManager::tagsKey, {"ignored"});
    {
        TagManager manager(defaults);
        EXPECT_EQ(manager.tagNames(), (QStringList {"Work", "work", "abc"}));
        EXPECT_EQ(manager.tags()[0].id, stored[0].id);
        // Colours are picked again in list order while avoiding those already used: Work gets
        // teal, work falls to cyan, and abc, finding cyan taken, gets blue.
        EXPECT_EQ(usedColors(manager.tags()),
                  (QList<TagColor> {TagColor::teal, TagColor::cyan, TagColor::blue}));
        EXPECT_EQ(storedTags(), manager.tags());
        EXPECT_EQ(posted, 0);
        // The changed list is written, and the change is announced only from the queue, not during
        // construction.
        EXPECT_EQ(postedAfterQueue(), 1);
    }
    // Already normal: nothing is written or announced.
    const QString before = *defaults.stringValue(TagManager::tagsV2Key);
    TagManager unchanged(defaults);
    EXPECT_EQ(postedAfterQueue(), 1);
    EXPECT_EQ(defaults.stringValue(TagManager::tagsV2Key), before);
    // The manager picks the same whatever the strategy setting holds.
    defaults.setString(TagManager::tagColorStrategyDefaultsKey, QStringLiteral("rainbow"));
    EXPECT_EQ(unchanged.pickColor(QStringLiteral("abc"), {}), TagColor::cyan);
}

TEST_F(TagManagerTest, OlderNameListIsMigratedWhenTheTagListIsMissingOrUnreadable)
{
    // "violet" is no colour in the table, so the whole JSON list is unreadable.
    const QString unreadable = QStringLiteral(
        R"([{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Work","color":"violet"}])");
    for (const std::optional<QString> &v2 : {std::optional<QString>(), std::optional(unreadable),
                                             std::optional(QStringLiteral("not json"))}) {
        SCOPED_TRACE(v2.value_or(QStringLiteral("<missing>")).toStdString());
        defaults.remove(TagManager::tagsV2Key);
        if (v2)
            defaults.setString(TagManager::tagsV2Key, *v2);
        // Names are taken exactly as stored: untrimmed, uncut, repeated, beyond the limit.
        QStringList names {"Work", "work", " padded ", "abcdefghijklmnopqrstuvwxyz"};
        for (int i = 0; i < 14; ++i)
            names.append(QStringLiteral("n%1").arg(i));
        defaults.setStringList(TagManager::tagsKey, names);
        // The previous pass queued a notification; draining the queue here keeps it out of this
        // count.
        QCoreApplication::processEvents();
        posted = 0;

        TagManager manager(defaults);
        EXPECT_EQ(manager.tagNames(), names);
        // Each gets its name's own colour, so Work and work share one until the next load.
        EXPECT_EQ(manager.tags()[0].color, TagColor::teal);
        EXPECT_EQ(manager.tags()[1].color, TagColor::teal);
        EXPECT_NE(manager.tags()[0].id, manager.tags()[1].id);
        EXPECT_EQ(storedTags(), manager.tags());
        EXPECT_EQ(posted, 0);
        EXPECT_EQ(postedAfterQueue(), 1);

        // This load reads the migrated JSON list: ids are kept, and colours are normalised, so
        // "work" moves from teal to cyan.
        TagManager next(defaults);
        EXPECT_EQ(next.tags()[0].id, manager.tags()[0].id);
        EXPECT_EQ(next.tags()[1].color, TagColor::cyan);
        EXPECT_EQ(storedTags(), next.tags());
    }
}

TEST_F(TagManagerTest, EmptyOrUnreadableStoreLoadsNothingAndWritesNothing)
{
    {
        // "[]" is a readable empty list, so the older name list is not migrated and is left as it
        // was.
        defaults.setString(TagManager::tagsV2Key, QStringLiteral("[]"));
        defaults.setStringList(TagManager::tagsKey, {"Work"});
        TagManager manager(defaults);
        EXPECT_TRUE(manager.tags().isEmpty());
        EXPECT_EQ(storedNames(), QStringList {"Work"});
    }
    // A JSON object is not a list, and the older key holds raw bytes rather than a string list, so
    // neither source yields tags.
    defaults.setString(TagManager::tagsV2Key, QStringLiteral("{\"id\":1}"));
    defaults.setData(TagManager::tagsKey, QByteArrayLiteral("Work"));
    EXPECT_TRUE(TagManager(defaults).tags().isEmpty());
    defaults.remove(TagManager::tagsV2Key);
    defaults.remove(TagManager::tagsKey);
    EXPECT_TRUE(TagManager(defaults).tags().isEmpty());
    EXPECT_FALSE(defaults.contains(TagManager::tagsV2Key));
    EXPECT_FALSE(defaults.contains(TagManager::tagsKey));
    // None of these loads wrote anything or posted a notification, either at once or from the
    // queue.
    EXPECT_EQ(postedAfterQueue(), 0);

    // The tag list written as raw bytes is read as well.
    const QList<Tag> stored {makeTag("abc", TagColor::cyan)};
    // The JSON list stored as raw bytes instead of a string.
    defaults.setData(TagManager::tagsV2Key, storedJson(stored).toUtf8());
    EXPECT_EQ(TagManager(defaults).tags(), stored);
}

TEST_F(TagManagerTest, ChangesAnnounceAtOnceAndAgainFromTheQueueRefusalsNeither)
{
    TagManager manager(defaults);
    manager.setTags({makeTag("A", TagColor::red), makeTag("B", TagColor::orange)});
    struct Case
    {
        const char *label;
        std::function<bool()> change;
        bool accepted;
        int atOnce;
    };
    // Cases run in order on the state the previous case left: A,B → A,B,C → A,B,D → D,A,B → A,D,B
    // → D,A,B → A,B; the add is refused because A exists, the rename because "b" matches B when
    // case is ignored, and the move because A is already first.
    const Case cases[] = {
        {"add", [&] { return manager.addTag(QStringLiteral("C")); }, true, 1},
        {"rename", [&] { return manager.renameTag(QStringLiteral("C"), QStringLiteral("D")); },
         true, 1},
        {"to front", [&] { return manager.moveTagToFront(QStringLiteral("D")); }, true, 1},
        {"up", [&] { return manager.moveTagUp(QStringLiteral("A")); }, true, 1},
        {"down", [&] { return manager.moveTagDown(QStringLiteral("A")); }, true, 1},
        {"delete",
         [&] {
             // A delete posts nothing at once; its single notification comes from the queue, even
             // when no tag had the name.
             manager.deleteTag(QStringLiteral("D"));
             return true;
         },
         true, 0},
        {"delete absent",
         [&] {
             manager.deleteTag(QStringLiteral("Z"));
             return true;
         },
         true, 0},
        {"refused add", [&] { return manager.addTag(QStringLiteral("A")); }, false, 0},
        {"refused rename",
         [&] { return manager.renameTag(QStringLiteral("A"), QStringLiteral("b")); }, false, 0},
        {"refused move", [&] { return manager.moveTagToFront(QStringLiteral("A")); }, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString storedBefore
            = defaults.stringValue(TagManager::tagsV2Key).value_or(QString());
        posted = 0;
        EXPECT_EQ(c.change(), c.accepted);
        EXPECT_EQ(posted, c.atOnce);
        // Every accepted change adds one queued post on top of those made at once.
        EXPECT_EQ(postedAfterQueue(), c.atOnce + (c.accepted ? 1 : 0));
        // A refusal writes nothing; every accepted change is stored at once.
        EXPECT_EQ(defaults.stringValue(TagManager::tagsV2Key).value_or(QString()),
                  c.accepted ? storedJson(manager.tags()) : storedBefore);
    }
    // The older name list is kept in step with the tag list after every change.
    EXPECT_EQ(storedNames(), manager.tagNames());
}
