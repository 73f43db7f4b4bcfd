/*
 * Tests PrivacySettingsManager, which keeps a list of ignored applications as a JSON string under
 * a single UserDefaults key. The fixture gives each test a fresh settings file in a temporary
 * directory and a manager built on it. store writes raw text under the key, and storedArray parses
 * what is there back into an array. The tests cover the built-in fallback when nothing or
 * something unreadable is stored, normalizing, saving and the report of a failed save, the
 * lowercased identifier set with its aliases, and localized names of built-in entries.
 */
#include "capture/PrivacySettingsManager.h"

#include "l10n/LanguageManager.h"
#include "platform/core/UserDefaults.h"
#include "support/StdoutCapture.h"
#include "support/UnwritableDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {
class PrivacySettingsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults
            = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.conf")));
        // m_manager is declared after m_defaults, so it is destroyed first and never outlives the
        // defaults object it was given.
        m_manager = std::make_unique<PrivacySettingsManager>(*m_defaults);
    }

    void store(const QString &json)
    {
        m_defaults->setString(PrivacySettingsManager::defaultsKey, json);
    }

    QJsonArray storedArray() const
    {
        const auto stored = m_defaults->stringValue(PrivacySettingsManager::defaultsKey);
        // Gives an empty array both when the key is missing and when the stored JSON is not an
        // array.
        return stored ? QJsonDocument::fromJson(stored->toUtf8()).array() : QJsonArray();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<PrivacySettingsManager> m_manager;
};

QStringList identifiers(const QList<IgnoredApp> &apps)
{
    QStringList result;
    for (const IgnoredApp &app : apps)
        result.append(app.bundleIdentifier);
    return result;
}

QStringList names(const QList<IgnoredApp> &apps)
{
    QStringList result;
    for (const IgnoredApp &app : apps)
        result.append(app.name);
    return result;
}

// The expected fallback, sorted by name so that "KeePassXC" comes before "Passwords and Keys",
// with no paths.
const QList<IgnoredApp> builtInList {
    {QStringLiteral("KeePassXC"), QStringLiteral("org.keepassxc.KeePassXC"), std::nullopt},
    {QStringLiteral("Passwords and Keys"), QStringLiteral("org.gnome.seahorse.Application"),
     std::nullopt},
};
} // namespace

TEST_F(PrivacySettingsManagerTest, NothingStoredGivesTheBuiltInEntriesSortedByName)
{
    // The identifier set is lowercased from the built-in identifiers.
    EXPECT_EQ(m_manager->loadIgnoredApps(), builtInList);
    EXPECT_EQ(m_manager->ignoredBundleIdentifiers(),
              QSet<QString>({QStringLiteral("org.keepassxc.keepassxc"),
                             QStringLiteral("org.gnome.seahorse.application")}));
    // Reading the fallback writes nothing back to the defaults.
    EXPECT_FALSE(m_defaults->contains(PrivacySettingsManager::defaultsKey));
}

TEST_F(PrivacySettingsManagerTest, StoredEmptyListStaysEmpty)
{
    // An explicitly stored empty list is honoured, not replaced by the built-in entries.
    store(QStringLiteral("[]"));
    EXPECT_TRUE(m_manager->loadIgnoredApps().isEmpty());
    EXPECT_TRUE(m_manager->ignoredBundleIdentifiers().isEmpty());
}

TEST_F(PrivacySettingsManagerTest, UnreadableStoredValueReadsAsTheBuiltInListAndIsKept)
{
    // Each value is rejected as a whole. The cases are text that is not JSON, an object instead of
    // an array, one record lacking bundleIdentifier, a non-string name or path, a non-object
    // element, and empty text.
    const char *unreadable[] = {
        "not json",
        "{}",
        R"({"name": "A", "bundleIdentifier": "a"})",
        R"([{"name": "A", "bundleIdentifier": "a"}, {"name": "B"}])",
        R"([{"name": 1, "bundleIdentifier": "a"}])",
        R"([{"name": "A", "bundleIdentifier": "a", "path": 5}])",
        R"([1])",
        "",
    };
    for (const char *value : unreadable) {
        store(QString::fromUtf8(value));
        EXPECT_EQ(m_manager->loadIgnoredApps(), builtInList) << value;
        // The unreadable value is left in place rather than overwritten.
        EXPECT_EQ(m_defaults->stringValue(PrivacySettingsManager::defaultsKey),
                  QString::fromUtf8(value));
    }
    // Stored as data rather than a string, even "[]" reads as the built-in list.
    m_defaults->setData(PrivacySettingsManager::defaultsKey, QByteArray("[]"));
    EXPECT_EQ(m_manager->loadIgnoredApps(), builtInList);
}

TEST_F(PrivacySettingsManagerTest, StoredRecordsKeepTheirPathAndIgnoreOtherKeys)
{
    // A null path reads as no path, and unknown keys such as "extra" are ignored.
    store(QStringLiteral(
        R"([{"name": "Editor", "bundleIdentifier": "org.example.Editor", "path": "/usr/share/applications/org.example.Editor.desktop", "extra": true},
                            {"name": "Notes", "bundleIdentifier": "org.example.Notes", "path": null}])"));
    const QList<IgnoredApp> expected {
        {QStringLiteral("Editor"), QStringLiteral("org.example.Editor"),
         QStringLiteral("/usr/share/applications/org.example.Editor.desktop")},
        {QStringLiteral("Notes"), QStringLiteral("org.example.Notes"), std::nullopt},
    };
    EXPECT_EQ(m_manager->loadIgnoredApps(), expected);
}

TEST(PrivacySettingsNormalizing, TrimsDropsBlankAndRepeatedIdentifiersAndSortsIgnoringCase)
{
    // Names and identifiers are trimmed, and blank or empty identifiers are dropped. A repeated
    // trimmed identifier keeps its first entry, so "banana" with /b.desktop wins over "Banana
    // copy". Identifiers that differ only in case both stay. Sorting ignores case and keeps input
    // order for ties, so "Alpha" stays before "alpha".
    const QList<IgnoredApp> input {
        {QStringLiteral("  Zeta "), QStringLiteral(" org.example.Zeta\n"), std::nullopt},
        {QStringLiteral("Blank"), QStringLiteral(" \t\n"), std::nullopt},
        {QStringLiteral("Empty"), QString(), std::nullopt},
        {QStringLiteral("banana"), QStringLiteral("org.example.Banana"),
         QStringLiteral("/b.desktop")},
        {QStringLiteral("Banana copy"), QStringLiteral("org.example.Banana "),
         QStringLiteral("/c.desktop")},
        {QStringLiteral("Alpha"), QStringLiteral("org.example.alpha"), std::nullopt},
        {QStringLiteral("alpha"), QStringLiteral("ORG.EXAMPLE.ALPHA"), std::nullopt},
        {QStringLiteral("Cherry"), QStringLiteral("org.example.Cherry"), std::nullopt},
    };
    const QList<IgnoredApp> normalized = PrivacySettingsManager::normalizedIgnoredApps(input);
    EXPECT_EQ(names(normalized), QStringList({"Alpha", "alpha", "banana", "Cherry", "Zeta"}));
    EXPECT_EQ(identifiers(normalized),
              QStringList({"org.example.alpha", "ORG.EXAMPLE.ALPHA", "org.example.Banana",
                           "org.example.Cherry", "org.example.Zeta"}));
    EXPECT_EQ(normalized[2].path, QStringLiteral("/b.desktop"));
}

TEST_F(PrivacySettingsManagerTest, SaveStoresTheNormalizedListAsAJsonString)
{
    StdoutCapture output;
    // The third entry has a blank identifier and is dropped, leaving two records.
    EXPECT_TRUE(m_manager->saveIgnoredApps({
        {QStringLiteral(" Notes "), QStringLiteral(" org.example.Notes "), std::nullopt},
        {QStringLiteral("Editor"), QStringLiteral("org.example.Editor"),
         QStringLiteral("/e.desktop")},
        {QStringLiteral("Blank"), QStringLiteral("  "), std::nullopt},
    }));
    // A successful save prints nothing.
    EXPECT_TRUE(output.lines().isEmpty());
    const QJsonArray stored = storedArray();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].toObject(),
              QJsonObject({{"name", "Editor"},
                           {"bundleIdentifier", "org.example.Editor"},
                           {"path", "/e.desktop"}}));
    // A missing path is left out of the JSON object rather than written as null.
    EXPECT_EQ(stored[1].toObject(),
              QJsonObject({{"name", "Notes"}, {"bundleIdentifier", "org.example.Notes"}}));
    EXPECT_EQ(identifiers(m_manager->loadIgnoredApps()),
              QStringList({"org.example.Editor", "org.example.Notes"}));
}

TEST(PrivacySettingsManager, ASaveThatDoesNotReachTheFileIsReportedAsFailed)
{
    UnwritableDefaults unwritable;
    PrivacySettingsManager manager(unwritable.defaults());
    StdoutCapture output;
    // The failure is both returned and printed, with the defaults' own failure text appended to
    // the message.
    EXPECT_FALSE(manager.saveIgnoredApps(
        {{QStringLiteral("Notes"), QStringLiteral("org.example.Notes"), std::nullopt}}));
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("Failed to save ignored applications: ")
                           + unwritable.failure()});
}

TEST_F(PrivacySettingsManagerTest, IdentifierSetIsLowerCasedAndWidenedByAliases)
{
    // com.apple.Passwords adds com.apple.systempreferences to the set, and the two Editor entries
    // fold into one lowercased identifier.
    store(QStringLiteral(R"([{"name": "Passwords", "bundleIdentifier": "com.apple.Passwords"},
                            {"name": "Editor", "bundleIdentifier": "org.example.Editor"},
                            {"name": "editor", "bundleIdentifier": "ORG.example.editor"}])"));
    EXPECT_EQ(m_manager->ignoredBundleIdentifiers(),
              QSet<QString>({QStringLiteral("com.apple.passwords"),
                             QStringLiteral("com.apple.systempreferences"),
                             QStringLiteral("org.example.editor")}));

    // An alias is applied to listed identifiers only, in one direction.
    store(QStringLiteral(
        R"([{"name": "Settings", "bundleIdentifier": "com.apple.systempreferences"}])"));
    // Listing only the alias target adds nothing back.
    EXPECT_EQ(m_manager->ignoredBundleIdentifiers(),
              QSet<QString>({QStringLiteral("com.apple.systempreferences")}));
}

TEST_F(PrivacySettingsManagerTest, BuiltInEntriesShowInTheCurrentInterfaceLanguage)
{
    LanguageManager &language = LanguageManager::shared();
    ASSERT_EQ(language.currentLanguage(), AppLanguage::english);
    // A built-in entry is matched by its identifier regardless of case. It takes the name in the
    // current language but keeps the stored identifier and path, and the list is re-sorted by
    // those names.
    store(QStringLiteral(
        R"([{"name": "密码和密钥", "bundleIdentifier": "ORG.GNOME.Seahorse.Application", "path": "/s.desktop"},
                            {"name": "Old name", "bundleIdentifier": "org.keepassxc.KeePassXC"},
                            {"name": "Other", "bundleIdentifier": "org.example.Other"}])"));
    const QList<IgnoredApp> english {
        {QStringLiteral("KeePassXC"), QStringLiteral("org.keepassxc.KeePassXC"), std::nullopt},
        {QStringLiteral("Other"), QStringLiteral("org.example.Other"), std::nullopt},
        {QStringLiteral("Passwords and Keys"), QStringLiteral("ORG.GNOME.Seahorse.Application"),
         QStringLiteral("/s.desktop")},
    };
    EXPECT_EQ(m_manager->loadIgnoredApps(), english);

    language.setLanguage(AppLanguage::chinese);
    const QList<IgnoredApp> chinese = m_manager->loadIgnoredApps();
    // LanguageManager is shared, so English is restored before checking, leaving other tests with
    // the language they expect.
    language.setLanguage(AppLanguage::english);
    EXPECT_TRUE(names(chinese).contains(QStringLiteral("密码和密钥")));
    EXPECT_TRUE(names(chinese).contains(QStringLiteral("Other")));
}
