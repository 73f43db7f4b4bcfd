/*
 * Tests the interface-language manager: how a stored preference becomes a language, how following
 * the system picks a code from a list of preferred languages, how that code picks a resource
 * folder, and how string lookups fall back. Each fixture test builds a LanguageManager over a
 * settings file and an l10n root inside its own temporary directory. The manager is given a lambda
 * that returns the test's current preferred list, so a test can change that list between calls
 * without building a new manager. Counter pairs a notification observer with a Qt signal
 * connection, so tests can check that both channels report a change, and report only a real one.
 * The last tests read the tables compiled into the application's resources and use the shared
 * manager.
 */
#include "l10n/LanguageManager.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "support/StdoutCapture.h"
#include "support/UnwritableDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {
// A manager over its own settings file and resource tree, with a chosen list of preferred
// languages.
class LanguageManagerTest : public ::testing::Test
{
protected:
    // Every test gets a new temporary directory holding both the settings file and the l10n root,
    // so no setting or folder carries over from one test to the next.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The root is created before any manager exists, because the manager receives the root
        // path when it is constructed.
        m_root = m_dir.filePath(QStringLiteral("l10n"));
        QDir().mkpath(m_root);
        m_defaults
            = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.conf")));
    }

    std::unique_ptr<LanguageManager> makeManager()
    {
        // The lambda captures this and reads m_preferredLanguages each time it is called, so
        // reassigning the list after construction changes what the same manager resolves on its
        // next query.
        return std::make_unique<LanguageManager>(*m_defaults, m_root,
                                                 [this] { return m_preferredLanguages; });
    }

    void addFolder(const QString &name) { QDir(m_root).mkpath(name); }

    // Writes json to <root>/<folder>/<table>.json. With an empty folder the path becomes
    // <root>//<table>.json, which puts the table directly under the root.
    void writeTable(const QString &folder, const QString &table, const QByteArray &json)
    {
        addFolder(folder);
        QFile file(m_root + u'/' + folder + u'/' + table + QStringLiteral(".json"));
        // ASSERT inside a void helper only returns from the helper; the calling test carries on
        // with whatever was written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // Builds the full path of a language folder, which is the form localizationBundle returns.
    QString folder(const QString &name) const { return m_root + u'/' + name; }

    QTemporaryDir m_dir;
    QString m_root;
    std::unique_ptr<UserDefaults> m_defaults;
    // Empty unless a test sets it. It is read only through the lambda given to the manager.
    QStringList m_preferredLanguages;
};

// Counts the "languageChanged" posts and the manager's change signals.
struct Counter
{
    // The connection has no context object, so it lasts as long as the manager does; the lambda
    // writes into this Counter, so each test keeps its Counter alive while it triggers changes.
    explicit Counter(LanguageManager &manager)
    {
        QObject::connect(&manager, &LanguageManager::currentLanguageChanged, [this] { ++signals; });
    }

    // posts counts notifications and signals counts Qt signals; they are kept apart so a test can
    // check each channel separately.
    int posts = 0;
    int signals = 0;
    ScopedObserver observer {LanguageManager::languageChangedNotification,
                             [this](const Notification &) { ++posts; }};
};
} // namespace

// Every enum value must survive the round trip through its raw string. The three raw values are
// then pinned. Matching is exact, case-sensitive and untrimmed, so "System", " chinese" and locale
// codes such as "en" produce no value.
TEST(AppLanguage, StoredStringsMatchExactly)
{
    for (const AppLanguage language : allAppLanguages)
        EXPECT_EQ(appLanguageFromRawValue(appLanguageRawValue(language)), language);
    EXPECT_EQ(appLanguageRawValue(AppLanguage::system), QStringLiteral("system"));
    EXPECT_EQ(appLanguageRawValue(AppLanguage::english), QStringLiteral("english"));
    EXPECT_EQ(appLanguageRawValue(AppLanguage::chinese), QStringLiteral("chinese"));
    for (const char *other : {"", "System", "en", "zh-Hans", " chinese"})
        EXPECT_FALSE(appLanguageFromRawValue(QString::fromUtf8(other))) << other;
}

// Only the exact raw strings select a language. An absent key, a wrongly cased word, a locale
// code, an empty string and (below) an integer all give English, never system.
TEST_F(LanguageManagerTest, StoredPreferenceGivesTheChoiceAndAnythingElseMeansEnglish)
{
    const struct
    {
        std::optional<QString> stored;
        AppLanguage expected;
    } cases[] = {
        {std::nullopt, AppLanguage::english},
        {QStringLiteral("system"), AppLanguage::system},
        {QStringLiteral("english"), AppLanguage::english},
        {QStringLiteral("chinese"), AppLanguage::chinese},
        {QStringLiteral("Chinese"), AppLanguage::english},
        {QStringLiteral("zh-Hans"), AppLanguage::english},
        {QString(), AppLanguage::english},
    };
    m_preferredLanguages = {QStringLiteral("zh-CN")};
    // A new manager is built after each write to the shared settings, so every case is read as
    // freshly stored.
    for (const auto &c : cases) {
        if (c.stored)
            m_defaults->setString(LanguageManager::defaultsKey, *c.stored);
        else
            m_defaults->remove(LanguageManager::defaultsKey);
        EXPECT_EQ(makeManager()->currentLanguage(), c.expected)
            << c.stored.value_or(QStringLiteral("<absent>")).toStdString();
    }
    // The same key holding a number instead of a string also falls back to English.
    m_defaults->setInteger(LanguageManager::defaultsKey, 3);
    EXPECT_EQ(makeManager()->currentLanguage(), AppLanguage::english);
}

// With nothing stored the code is "en", even though the system prefers Chinese. Choosing Chinese
// gives "zh-Hans" and a Chinese QLocale.
TEST_F(LanguageManagerTest, FixedChoicesResolveToTheirCodes)
{
    m_preferredLanguages = {QStringLiteral("zh-CN")};
    auto manager = makeManager();
    EXPECT_EQ(manager->resolvedLanguageCode(), QStringLiteral("en"));
    manager->setLanguage(AppLanguage::chinese);
    EXPECT_EQ(manager->resolvedLanguageCode(), QStringLiteral("zh-Hans"));
    EXPECT_EQ(manager->locale().language(), QLocale::Chinese);
}

// With "system" stored, the first preferred entry that is Chinese or English decides. Every zh
// variant, traditional ones included, maps to "zh-Hans". For example, with {"fr", "en-GB",
// "zh-CN"} the code skips fr and matches en-GB first, giving "en". An empty list, a list with no
// match, and the wrongly cased "ZH-cn" all give "en".
TEST_F(LanguageManagerTest, FollowingTheSystemTakesTheFirstChineseOrEnglishPreference)
{
    const struct
    {
        QStringList preferred;
        const char *expected;
    } cases[] = {
        {{"zh-CN"}, "zh-Hans"},
        {{"zh-TW"}, "zh-Hans"},
        {{"zh-Hant-HK", "en-US"}, "zh-Hans"},
        {{"en-US"}, "en"},
        {{"fr-FR", "zh-TW", "en-US"}, "zh-Hans"},
        {{"fr", "en-GB", "zh-CN"}, "en"},
        {{"fr", "de"}, "en"},
        {{}, "en"},
        {{"ZH-cn"}, "en"},
    };
    m_defaults->setString(LanguageManager::defaultsKey, QStringLiteral("system"));
    auto manager = makeManager();
    // One manager serves every case and only the preferred list changes, so the code must be
    // worked out on each call rather than kept from an earlier one.
    for (const auto &c : cases) {
        m_preferredLanguages = c.preferred;
        EXPECT_EQ(manager->resolvedLanguageCode(), QString::fromUtf8(c.expected))
            << c.preferred.join(u',').toStdString();
    }
}

TEST(LanguageManagerSystem, PreferredLanguagesNeverHoldTheCLocale)
{
    // Calls the real system query, so this holds whatever the machine's locale settings are.
    EXPECT_FALSE(LanguageManager::systemPreferredLanguages().contains(QStringLiteral("C")));
}

// Setting English, which is already the default, returns true but stores nothing and announces
// nothing. A real change writes the raw string, posts once and emits once, and a second manager on
// the same settings file reads the choice back.
TEST_F(LanguageManagerTest, SetLanguageStoresAndAnnouncesOnlyAChange)
{
    auto manager = makeManager();
    Counter counter(*manager);

    EXPECT_TRUE(manager->setLanguage(AppLanguage::english));
    EXPECT_FALSE(m_defaults->contains(LanguageManager::defaultsKey));
    EXPECT_EQ(counter.posts, 0);
    EXPECT_EQ(counter.signals, 0);

    EXPECT_TRUE(manager->setLanguage(AppLanguage::chinese));
    EXPECT_EQ(manager->currentLanguage(), AppLanguage::chinese);
    EXPECT_EQ(m_defaults->stringValue(LanguageManager::defaultsKey), QStringLiteral("chinese"));
    EXPECT_EQ(counter.posts, 1);
    EXPECT_EQ(counter.signals, 1);
    EXPECT_EQ(makeManager()->currentLanguage(), AppLanguage::chinese);
}

// When the settings cannot be written, setLanguage returns false and prints exactly one line
// carrying the failure text. The new language still takes effect in memory and is still announced.
TEST_F(LanguageManagerTest, AChoiceThatDoesNotReachTheFileIsReportedAsFailedAndStillApplies)
{
    UnwritableDefaults unwritable;
    // Built directly rather than through makeManager, so it uses the unwritable settings and an
    // empty preference list.
    LanguageManager manager(unwritable.defaults(), m_root, [] { return QStringList(); });
    Counter counter(manager);
    StdoutCapture output;
    EXPECT_FALSE(manager.setLanguage(AppLanguage::chinese));
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("Failed to save the interface language: ")
                           + unwritable.failure()});
    EXPECT_EQ(manager.currentLanguage(), AppLanguage::chinese);
    EXPECT_EQ(counter.posts, 1);
}

// A locale change is sent to the application instance. While a fixed language is chosen, nothing
// is posted; while following the system, the locale change is posted and emitted once.
TEST_F(LanguageManagerTest, SystemLocaleChangeIsAnnouncedOnlyWhileFollowingTheSystem)
{
    auto manager = makeManager();
    Counter counter(*manager);
    QEvent localeChange(QEvent::LocaleChange);

    QCoreApplication::sendEvent(QCoreApplication::instance(), &localeChange);
    EXPECT_EQ(counter.posts, 0);

    manager->setLanguage(AppLanguage::system);
    // The counters are cleared because switching from English to system is itself a change and was
    // already counted.
    counter.posts = 0;
    counter.signals = 0;
    QCoreApplication::sendEvent(QCoreApplication::instance(), &localeChange);
    EXPECT_EQ(counter.posts, 1);
    EXPECT_EQ(counter.signals, 1);
}

// Each case wipes the root and creates only its listed folders. The first existing candidate for
// the chosen language wins, and the root is used when none exist. For English, "en-CN" beats
// "en_CN", and "zh-Hant" beats "zh". An English choice with only "zh-Hans" present still lands
// there. For Chinese, "zh_CN" beats "zh", and "zh_Hans" beats "zh-Hant".
TEST_F(LanguageManagerTest, BundleIsTheFirstExistingCandidateFolder)
{
    const struct
    {
        QStringList folders;
        AppLanguage language;
        QString expected; // empty: the resources root
    } cases[] = {
        {{"en", "zh-Hans"}, AppLanguage::english, "en"},
        {{"en", "zh-Hans"}, AppLanguage::chinese, "zh-Hans"},
        {{"en_CN", "en-CN"}, AppLanguage::english, "en-CN"},
        {{"en_CN", "zh-Hans"}, AppLanguage::english, "en_CN"},
        {{"zh-Hans"}, AppLanguage::english, "zh-Hans"},
        {{"zh", "zh-Hant"}, AppLanguage::english, "zh-Hant"},
        {{"zh", "zh_CN"}, AppLanguage::chinese, "zh_CN"},
        {{"zh_Hans", "zh-Hant"}, AppLanguage::chinese, "zh_Hans"},
        {{"zh"}, AppLanguage::english, "zh"},
        {{"fr", "de"}, AppLanguage::english, ""},
        {{}, AppLanguage::chinese, ""},
    };
    for (const auto &c : cases) {
        // Removing the root and then recreating it empty leaves only the current case's folders on
        // disk.
        QDir(m_root).removeRecursively();
        QDir().mkpath(m_root);
        for (const QString &name : c.folders)
            addFolder(name);
        auto manager = makeManager();
        // The language is set on the manager before the bundle is read, so the search is checked
        // for both languages.
        manager->setLanguage(c.language);
        EXPECT_EQ(manager->localizationBundle(), c.expected.isEmpty() ? m_root : folder(c.expected))
            << c.folders.join(u',').toStdString();
    }
}

// A plain file named "en" is skipped as a candidate, so the default English search goes on to the
// "zh-Hans" folder.
TEST_F(LanguageManagerTest, AFileIsNotALanguageFolder)
{
    // Opening the file for writing creates an empty file exactly where the "en" folder would be.
    QFile file(folder(QStringLiteral("en")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    addFolder(QStringLiteral("zh-Hans"));
    EXPECT_EQ(makeManager()->localizationBundle(), folder(QStringLiteral("zh-Hans")));
}

// A value counts as a translation only when it is a string that differs from its key. A missing
// key, a value equal to its key, and a number all return the caller's fallback.
TEST_F(LanguageManagerTest, LookupFallsBackWhenTheTableHasNoOtherText)
{
    writeTable(QStringLiteral("en"), QStringLiteral("Localizable"),
               R"({"menu.quit": "Quit", "menu.same": "menu.same", "menu.number": 3})");
    auto manager = makeManager();
    const auto lookup = [&](const char *key) {
        return manager->localizedString(QString::fromUtf8(key), QString(),
                                        QStringLiteral("fallback"));
    };
    EXPECT_EQ(lookup("menu.quit"), QStringLiteral("Quit"));
    EXPECT_EQ(lookup("menu.missing"), QStringLiteral("fallback"));
    EXPECT_EQ(lookup("menu.same"), QStringLiteral("fallback"));
    EXPECT_EQ(lookup("menu.number"), QStringLiteral("fallback"));
}

TEST_F(LanguageManagerTest, NoLanguageFolderMeansEveryLookupGivesItsFallback)
{
    // Without a language folder the root answers; the application ships no table there.
    writeTable(QString(), QStringLiteral("Localizable"), R"({"menu.quit": "Quit"})");
    EXPECT_EQ(
        makeManager()->localizedString(QStringLiteral("menu.quit"), QString(), QStringLiteral("Q")),
        QStringLiteral("Quit"));
    // Each lookup builds its own manager, so the second one cannot answer from anything the first
    // one read.
    QFile::remove(m_root + QStringLiteral("/Localizable.json"));
    EXPECT_EQ(
        makeManager()->localizedString(QStringLiteral("menu.quit"), QString(), QStringLiteral("Q")),
        QStringLiteral("Q"));
}

// Malformed JSON is treated like a missing table: the lookup returns the fallback and nothing
// fails.
TEST_F(LanguageManagerTest, UnreadableTableGivesFallbacks)
{
    writeTable(QStringLiteral("en"), QStringLiteral("Localizable"), "{ not json");
    EXPECT_EQ(
        makeManager()->localizedString(QStringLiteral("menu.quit"), QString(), QStringLiteral("Q")),
        QStringLiteral("Q"));
}

// Lookups try the named table first, then the default Localizable table, then the fallback. In
// Extra, "b" maps to itself, which counts as no translation, so the default table answers. A table
// name containing a path is not followed into the en folder; only the default table is consulted.
TEST_F(LanguageManagerTest, NamedTableIsConsultedBeforeTheDefaultTable)
{
    writeTable(QStringLiteral("en"), QStringLiteral("Localizable"),
               R"({"a": "default a", "b": "default b"})");
    writeTable(QStringLiteral("en"), QStringLiteral("Extra"), R"({"a": "extra a", "b": "b"})");
    auto manager = makeManager();
    const auto lookup = [&](const char *key, const QString &table) {
        return manager->localizedString(QString::fromUtf8(key), table, QStringLiteral("fallback"));
    };
    EXPECT_EQ(lookup("a", QStringLiteral("Extra")), QStringLiteral("extra a"));
    EXPECT_EQ(lookup("b", QStringLiteral("Extra")), QStringLiteral("default b"));
    EXPECT_EQ(lookup("a", QString()), QStringLiteral("default a"));
    EXPECT_EQ(lookup("a", QStringLiteral("Missing")), QStringLiteral("default a"));
    EXPECT_EQ(lookup("c", QStringLiteral("Extra")), QStringLiteral("fallback"));
    EXPECT_EQ(lookup("a", QStringLiteral("../en/Extra")), QStringLiteral("default a"));
}

// The same manager is used throughout, and each lookup reflects the current choice without any
// reload call. While following the system, "en-AU" reads the English table and "zh-TW" reads the
// zh-Hans table.
TEST_F(LanguageManagerTest, ChangeOfLanguageShowsInTheNextLookup)
{
    writeTable(QStringLiteral("en"), QStringLiteral("Localizable"), R"({"menu.pause": "Pause"})");
    writeTable(QStringLiteral("zh-Hans"), QStringLiteral("Localizable"),
               R"({"menu.pause": "暂停"})");
    auto manager = makeManager();
    const auto lookup = [&] {
        return manager->localizedString(QStringLiteral("menu.pause"), QString(),
                                        QStringLiteral("?"));
    };
    EXPECT_EQ(lookup(), QStringLiteral("Pause"));
    manager->setLanguage(AppLanguage::chinese);
    EXPECT_EQ(lookup(), QStringLiteral("暂停"));
    manager->setLanguage(AppLanguage::system);
    m_preferredLanguages = {QStringLiteral("en-AU")};
    EXPECT_EQ(lookup(), QStringLiteral("Pause"));
    m_preferredLanguages = {QStringLiteral("zh-TW")};
    EXPECT_EQ(lookup(), QStringLiteral("暂停"));
}

// Qt's own texts (its standard buttons) follow the interface language: from a start in Chinese,
// through each switch, with the system's language while following it, and back to Qt's own
// English once the manager is gone.
TEST_F(LanguageManagerTest, QtsOwnTextsFollowTheInterfaceLanguage)
{
    // translate returns whatever the installed translators give for Qt's own Cancel text in this
    // context, and the source text when none applies.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const QString chinese = QStringLiteral(u"取消");
    const QString english = QStringLiteral("Cancel");
    m_defaults->setString(LanguageManager::defaultsKey, appLanguageRawValue(AppLanguage::chinese));
    auto manager = makeManager();
    // A Chinese choice that is already stored takes effect at construction, before any setLanguage
    // call.
    EXPECT_EQ(cancel(), chinese);
    manager->setLanguage(AppLanguage::english);
    EXPECT_EQ(cancel(), english);
    manager->setLanguage(AppLanguage::chinese);
    EXPECT_EQ(cancel(), chinese);

    m_preferredLanguages = {QStringLiteral("en-GB")};
    manager->setLanguage(AppLanguage::system);
    EXPECT_EQ(cancel(), english);
    m_preferredLanguages = {QStringLiteral("zh-CN")};
    QEvent localeChange(QEvent::LocaleChange);
    // The locale change makes the manager re-read the preferred list, which is now zh-CN.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &localeChange);
    EXPECT_EQ(cancel(), chinese);

    manager.reset();
    // This holds only if destroying the manager leaves no translation of its own in effect.
    EXPECT_EQ(cancel(), english);
}

// The tables shipped with the application.
namespace {
// Reads from the Qt resource system. A file that cannot be opened gives an empty object, and so
// does invalid JSON, because a null QJsonDocument yields an empty object.
QJsonObject shippedTable(const QString &folder)
{
    QFile file(QStringLiteral(":/l10n/%1/Localizable.json").arg(folder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Returns at the first Han character it finds; empty text gives false.
bool hasHanCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Han)
            return true;
    }
    return false;
}
} // namespace

// keys() returns sorted lists, so comparing them checks that the two tables hold the same key set
// in any order. Every English value must be a non-empty string with no Han characters, every
// Chinese value must be a string, and nothing is shipped at the resource root.
TEST(ShippedTables, BothLanguagesHoldTheSameKeysWithTextsInTheirLanguage)
{
    const QJsonObject english = shippedTable(QStringLiteral("en"));
    const QJsonObject chinese = shippedTable(QStringLiteral("zh-Hans"));
    // Without this, a missing resource would pass, because two empty tables have equal key lists.
    ASSERT_FALSE(english.isEmpty());
    EXPECT_EQ(english.keys(), chinese.keys());
    for (auto it = english.begin(); it != english.end(); ++it) {
        EXPECT_TRUE(it.value().isString()) << it.key().toStdString();
        EXPECT_FALSE(it.value().toString().isEmpty()) << it.key().toStdString();
        EXPECT_FALSE(hasHanCharacters(it.value().toString())) << it.key().toStdString();
        EXPECT_TRUE(chinese.value(it.key()).isString()) << it.key().toStdString();
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/l10n/Localizable.json")));
}

// Uses the shared manager and the localized helper. Each fallback is Chinese, so any pause-menu
// key that falls back fails the Han check. An unknown key still shows its fallback.
TEST(ShippedTables, EnglishTranslatesThePauseMenu)
{
    // Stops here if the shared manager is not in English, since the checks below only mean
    // something in English.
    ASSERT_EQ(LanguageManager::shared().currentLanguage(), AppLanguage::english);
    const struct
    {
        const char *key;
        const char *fallback;
    } pauseTexts[] = {
        {"menu.pause", "暂停"},
        {"menu.pause_15m", "暂停 15 分钟"},
        {"menu.pause_30m", "暂停 30 分钟"},
        {"menu.pause_1h", "暂停 1 小时"},
        {"menu.paused", "已暂停"},
        {"menu.pause_recording", "暂停记录"},
        {"menu.resume", "恢复"},
    };
    for (const auto &text : pauseTexts) {
        const QString shown
            = localized(QString::fromUtf8(text.key), QString::fromUtf8(text.fallback));
        EXPECT_FALSE(hasHanCharacters(shown)) << text.key << " shows " << shown.toStdString();
    }
    EXPECT_EQ(localized(QStringLiteral("menu.pause"), QStringLiteral("暂停")),
              QStringLiteral("Pause"));
    EXPECT_EQ(localized(QStringLiteral("menu.no_such_key"), QStringLiteral("Shown")),
              QStringLiteral("Shown"));
}
