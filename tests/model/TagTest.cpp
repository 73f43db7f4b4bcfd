/*
 * Tests the free tag-colour helpers and the Tag value type. pickColor starts at the colour its
 * name maps to, skips colours to avoid, and wraps around the 15-entry table. The tests also check
 * the hash the mapping uses, round-trip every colour through its stored string, and check that
 * Tag's JSON form reads back equal and rejects malformed objects.
 */
#include "model/tags/Tag.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(TagColor, PickStartsAtTheNamesColourAndSkipsAvoidedOnes)
{
    // "abc" maps to cyan; each avoided colour moves the pick one step further along the table:
    // cyan, then blue, then indigo.
    EXPECT_EQ(pickColor(QStringLiteral("abc"), {}), TagColor::cyan);
    EXPECT_EQ(pickColor(QStringLiteral("abc"), {TagColor::cyan}), TagColor::blue);
    EXPECT_EQ(pickColor(QStringLiteral("abc"), {TagColor::cyan, TagColor::blue}), TagColor::indigo);
    // The name is trimmed and its case ignored before mapping, so all four spellings give teal.
    for (const char *name : {"work", "Work", "work ", " WORK\n"})
        EXPECT_EQ(pickColor(QString::fromUtf8(name), {}), TagColor::teal) << name;
    // An empty name and a whitespace-only name both map to yellow.
    EXPECT_EQ(pickColor(QString(), {}), TagColor::yellow);
    EXPECT_EQ(pickColor(QStringLiteral(" \t"), {}), TagColor::yellow);

    QSet<TagColor> all;
    for (TagColor color : allTagColors())
        all.insert(color);
    // When every colour is avoided, the name's own colour is returned.
    EXPECT_EQ(pickColor(QStringLiteral("abc"), all), TagColor::cyan);
    // Wrapping past the end of the table.
    QSet<TagColor> fromCyanOn;
    // Avoids every entry from index 6 (cyan) to the end, so the search wraps to the first entry,
    // red.
    for (std::size_t i = 6; i < kTagColorCount; ++i)
        fromCyanOn.insert(allTagColors()[i]);
    EXPECT_EQ(pickColor(QStringLiteral("abc"), fromCyanOn), TagColor::red);
}

TEST(TagColor, StoredStringsAndHash)
{
    EXPECT_EQ(fnv1aHash(QString()), 0xcbf29ce484222325ULL);
    // Pins the hash of fixed inputs, so any change to the name-to-colour mapping shows up here.
    EXPECT_EQ(fnv1aHash(QStringLiteral("a")), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(allTagColors().size(), 15u);
    for (TagColor color : allTagColors())
        EXPECT_EQ(tagColorFromStoredString(toStoredString(color)), color);
    EXPECT_EQ(toStoredString(TagColor::sky), QStringLiteral("sky"));
    // An unknown colour string yields no colour.
    EXPECT_FALSE(tagColorFromStoredString(QStringLiteral("violet")));
}

TEST(Tag, KeyedFormAndEquality)
{
    const Tag tag {QUuid::createUuid(), QStringLiteral("Work"), TagColor::lime};
    EXPECT_EQ(Tag::fromStoredForm(tag.toStoredForm()), tag);
    // Equality includes the colour, not just the id and name.
    EXPECT_NE((Tag {tag.id, tag.name, TagColor::red}), tag);

    // An unknown colour, a missing id, and a name that is not a string each make the whole object
    // unreadable.
    for (const char *json :
         {R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"a","color":"violet"})",
          R"({"name":"a","color":"red"})",
          R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":1,"color":"red"})"})
        EXPECT_FALSE(Tag::fromStoredForm(QJsonDocument::fromJson(json).object())) << json;
}
