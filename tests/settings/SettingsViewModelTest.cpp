// The settings' state and rules without any widget: pane history, loading and saving, the
// ignored applications and the pieces of the update check.
#include "SettingsFixture.h"
#include "settings/update/AppVersion.h"
#include "settings/update/UpdateManifest.h"
#include "support/StdoutCapture.h"

namespace {
using Pane = SettingsPane;

// An empty subclass only gives the tests below their own suite name over SettingsFixture.
class SettingsViewModelTest : public SettingsFixture
{
};

// Each step: a pane to choose in the sidebar, or Back ('<') or Forward ('>').
struct PaneStep
{
    // '<' means Back, '>' means Forward, and any other character selects pane.
    char move;
    // Read only when move is neither '<' nor '>', so Back and Forward steps leave it at its
    // default.
    Pane pane = Pane::general;
};

TEST_F(SettingsViewModelTest, PaneHistoryFollowsTheSidebarBackAndForward)
{
    struct Case
    {
        const char *name;
        QList<PaneStep> steps;
        QList<Pane> history;
        int index;
        bool canGoBack;
        bool canGoForward;
    };
    // Worked case "back twice then a new pane": after two visits the history is [general, storage,
    // privacy] at index 2; two Backs reach index 0, and choosing shortcuts drops everything after
    // index 0 and appends, giving [general, shortcuts] at index 1. In "the current entry chosen
    // again after Back", Back lands on storage at index 1 and choosing storage again still drops
    // privacy but adds no second storage entry.
    const Case cases[] = {
        {"fresh", {}, {Pane::general}, 0, false, false},
        {"three visits",
         {{'s', Pane::storage}, {'s', Pane::privacy}},
         {Pane::general, Pane::storage, Pane::privacy},
         2,
         true,
         false},
        {"back twice then a new pane drops the forward part",
         {{'s', Pane::storage}, {'s', Pane::privacy}, {'<'}, {'<'}, {'s', Pane::shortcuts}},
         {Pane::general, Pane::shortcuts},
         1,
         true,
         false},
        {"the current entry chosen again after Back keeps the index",
         {{'s', Pane::storage}, {'s', Pane::privacy}, {'<'}, {'s', Pane::storage}},
         {Pane::general, Pane::storage},
         1,
         true,
         false},
        {"back then forward",
         {{'s', Pane::about}, {'<'}, {'>'}},
         {Pane::general, Pane::about},
         1,
         true,
         false},
        {"back in the middle",
         {{'s', Pane::about}, {'<'}},
         {Pane::general, Pane::about},
         0,
         false,
         true},
        {"the same pane twice",
         {{'s', Pane::privacy}, {'s', Pane::privacy}},
         {Pane::general, Pane::privacy},
         1,
         true,
         false},
        {"back and forward at the ends change nothing",
         {{'<'}, {'>'}},
         {Pane::general},
         0,
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case, so each starts from the history [general] at index 0.
        const auto model = makeModel();
        for (const PaneStep &step : c.steps) {
            if (step.move == '<')
                model->goBack();
            else if (step.move == '>')
                model->goForward();
            else
                model->selectPane(step.pane, true);
        }
        EXPECT_EQ(model->paneHistory(), c.history);
        EXPECT_EQ(model->paneHistoryIndex(), c.index);
        // The selected pane must be the entry at the index; a model keeping the two apart would
        // fail here.
        EXPECT_EQ(model->selectedPane(), c.history.at(c.index));
        EXPECT_EQ(model->canGoBack(), c.canGoBack);
        EXPECT_EQ(model->canGoForward(), c.canGoForward);
    }
}

TEST_F(SettingsViewModelTest, EveryPaneChangePostsItsTitleAndTheStoragePaneRefreshesItsFigures)
{
    const auto model = makeModel();
    // handleAppear posts the first title even though no pane was chosen yet.
    model->handleAppear();
    EXPECT_EQ(paneTitles, QStringList {QStringLiteral("General")});

    itemManager().addItem(textItem(QStringLiteral("one")));
    itemManager().addItem(textItem(QStringLiteral("two"), true));
    // The history owner works off the calling thread; without settle() the counts below could
    // still be zero.
    settle();
    model->selectPane(Pane::storage, true);
    // The favourite item is counted apart from the regular one, so each count is 1, not 2.
    EXPECT_EQ(model->regularHistoryCount(), 1);
    EXPECT_EQ(model->favoriteHistoryCount(), 1);
    EXPECT_GT(model->totalDiskUsage(), 0);

    model->goBack();
    model->goForward();
    // Back and Forward post titles too, not only choices in the sidebar.
    EXPECT_EQ(paneTitles,
              (QStringList {QStringLiteral("General"), QStringLiteral("Storage"),
                            QStringLiteral("General"), QStringLiteral("Storage")}));
}

TEST_F(SettingsViewModelTest, LoadingShowsTheStoredSettingsAndNeverChangesTheHotKey)
{
    struct Case
    {
        const char *name;
        std::optional<HotkeySettings> storedHotkey;
        std::optional<qint64> storedLimit;
        std::optional<QString> storedFormat;
        QString key;
        bool cmd, shift, option, control;
        int limit;
        QString format;
        // The hot keys saved and announced by the load.
        QList<HotkeySettings> saved;
    };
    const HotkeySettings defaultHotkey;
    const QString defaultKey = HotkeySettingsManager::keyName(defaultHotkey.keyCode);
    const HotkeySettings optionSpace {49, CarbonModifier::option};
    const HotkeySettings commandShiftV {9, CarbonModifier::command | CarbonModifier::shift};
    const HotkeySettings controlEsc {53, CarbonModifier::control};
    const HotkeySettings commandUnknown {65, CarbonModifier::command};
    // Reads the default's modifier bits, so the first case's expectations follow whatever the
    // default combination is.
    const auto has = [&](quint32 bit) { return bool(defaultHotkey.modifiers & bit); };
    // With nothing stored, the load is expected to save and post the default once, unless the
    // default equals Command+Shift+V, in which case no save is expected.
    const QList<HotkeySettings> defaultSaves
        = defaultHotkey == commandShiftV ? QList<HotkeySettings> {} : QList {defaultHotkey};
    // "a key the settings do not offer" shows Esc although it is not among the offered keys and
    // saves nothing; "limit 5000 and format bmp" shows the fall-backs 1000 and jpeg while, as the
    // last checks prove, 5000 and bmp stay stored.
    const Case cases[] = {
        {"nothing stored",
         {},
         {},
         {},
         defaultKey,
         has(CarbonModifier::command),
         has(CarbonModifier::shift),
         has(CarbonModifier::option),
         has(CarbonModifier::control),
         1000,
         QStringLiteral("jpeg"),
         defaultSaves},
        {"Option+Space, saved once as a whole",
         optionSpace,
         {},
         {},
         QStringLiteral("Space"),
         false,
         false,
         true,
         false,
         1000,
         QStringLiteral("jpeg"),
         {optionSpace}},
        {"Command+Shift+V",
         commandShiftV,
         10000,
         QStringLiteral("png"),
         QStringLiteral("V"),
         true,
         true,
         false,
         false,
         10000,
         QStringLiteral("png"),
         {}},
        {"a key the settings do not offer",
         controlEsc,
         {},
         {},
         QStringLiteral("Esc"),
         false,
         false,
         false,
         true,
         1000,
         QStringLiteral("jpeg"),
         {}},
        {"a key without a name",
         commandUnknown,
         {},
         {},
         QStringLiteral("Unknown"),
         true,
         false,
         false,
         false,
         1000,
         QStringLiteral("jpeg"),
         {}},
        {"limit 5000 and format bmp",
         commandShiftV,
         5000,
         QStringLiteral("bmp"),
         QStringLiteral("V"),
         true,
         true,
         false,
         false,
         1000,
         QStringLiteral("jpeg"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case shares one preference file, so the three keys are removed before a case
        // writes its own.
        for (const QString &key :
             {HotkeySettingsManager::kHotkeySettingsKey, SettingsViewModel::historyLimitKey,
              SettingsViewModel::imageStorageFormatKey})
            defaults.remove(key);
        if (c.storedHotkey)
            hotkeySettings.saveSettings(*c.storedHotkey);
        if (c.storedLimit)
            defaults.setInteger(SettingsViewModel::historyLimitKey, *c.storedLimit);
        if (c.storedFormat)
            defaults.setString(SettingsViewModel::imageStorageFormatKey, *c.storedFormat);
        // The stored text as it was, to prove below that the load did not rewrite it.
        const auto hotkeyBefore = storedHotkey();
        postedHotkeys.clear();

        const auto model = makeModel();
        model->handleAppear();
        settle();

        EXPECT_EQ(model->selectedKey(), c.key);
        EXPECT_EQ(model->cmdEnabled(), c.cmd);
        EXPECT_EQ(model->shiftEnabled(), c.shift);
        EXPECT_EQ(model->optionEnabled(), c.option);
        EXPECT_EQ(model->controlEnabled(), c.control);
        EXPECT_EQ(model->historyLimitSelection(), c.limit);
        EXPECT_EQ(model->imageStorageFormat(), c.format);
        EXPECT_EQ(postedHotkeys, c.saved);
        // Without an expected save, the stored text must be unchanged, not just decode to the same
        // combination.
        if (c.saved.isEmpty() && c.storedHotkey) {
            EXPECT_EQ(storedHotkey(), hotkeyBefore);
        }
        if (!c.saved.isEmpty()) {
            // With saves, the last one announced is what the file now holds.
            EXPECT_EQ(hotkeySettings.loadSettings(), c.saved.constLast());
        }
        // Values outside the offered ones are shown as the fall-back and left as stored.
        EXPECT_EQ(defaults.integerValue(SettingsViewModel::historyLimitKey), c.storedLimit);
        EXPECT_EQ(defaults.stringValue(SettingsViewModel::imageStorageFormatKey), c.storedFormat);
    }
}

TEST_F(SettingsViewModelTest, EveryOfferedKeyNameSavesTheCodeThatNamesIt)
{
    // Command+Shift+V: code 9 is V, as the table below confirms.
    storeHotkey(9, CarbonModifier::command | CarbonModifier::shift);
    const auto model = makeModel();
    model->handleAppear();
    for (const QString &name : HotkeySettingsManager::availableKeys()) {
        SCOPED_TRACE(name.toStdString());
        postedHotkeys.clear();
        model->setSelectedKey(name);
        // V is the stored key, so choosing it is no change and is not checked; every other name
        // must give exactly one save.
        if (name == QStringLiteral("V"))
            continue;
        ASSERT_EQ(postedHotkeys.size(), 1);
        EXPECT_EQ(HotkeySettingsManager::keyName(postedHotkeys.constFirst().keyCode), name);
        EXPECT_EQ(hotkeySettings.loadSettings(), postedHotkeys.constFirst());
        // Back to V, so the next name is again a change from Command+Shift+V.
        model->setSelectedKey(QStringLiteral("V"));
    }
    // A fixed table of offered names and their codes, checked through keyCode() independently of
    // the loop above.
    const std::pair<const char *, quint32> rows[] = {
        {"A", 0},   {"S", 1},  {"V", 9},    {"B", 11},     {"Q", 12},         {"1", 18},
        {"=", 24},  {"-", 27}, {"]", 30},   {"[", 33},     {"Enter", 36},     {"'", 39},
        {"\\", 42}, {"`", 50}, {"Tab", 48}, {"Space", 49}, {"Backspace", 51}, {"Esc", 53},
    };
    for (const auto &[name, code] : rows)
        EXPECT_EQ(HotkeySettingsManager::keyCode(QString::fromLatin1(name)), code) << name;
}

TEST_F(SettingsViewModelTest, EverySaveIsAWholeCombination)
{
    storeHotkey(49, CarbonModifier::option);
    const auto model = makeModel();
    model->handleAppear();
    postedHotkeys.clear();

    // A recorded press sets the key and all four modifiers in one step: one save.
    model->handleRecordedKey(QStringLiteral("K"), true, true, false, false);
    const HotkeySettings commandShiftK {40, CarbonModifier::command | CarbonModifier::shift};
    EXPECT_EQ(postedHotkeys, QList {commandShiftK});
    EXPECT_EQ(hotkeySettings.loadSettings(), commandShiftK);
    EXPECT_EQ(model->currentHotkeyText(), QStringLiteral("Super+Shift+K"));

    // The same combination recorded again is saved again.
    model->handleRecordedKey(QStringLiteral("K"), true, true, false, false);
    EXPECT_EQ(postedHotkeys.size(), 2);

    // Names that are no offered key are dropped.
    for (const char *name : {"!", " ", "", "F21", "Esc", "k"})
        model->handleRecordedKey(QString::fromLatin1(name), false, false, true, false);
    EXPECT_EQ(postedHotkeys.size(), 2);

    // Without Super, Ctrl or Alt a key is no global hot key: the change is refused, said why,
    // and the combination before stays.
    model->setCmdEnabled(false);
    EXPECT_TRUE(model->cmdEnabled());
    EXPECT_EQ(
        model->hotkeyProblem(),
        QStringLiteral("A hot key needs Super, Ctrl or Alt; only a function key may stand alone."));
    EXPECT_EQ(postedHotkeys.size(), 2);
    EXPECT_EQ(hotkeySettings.loadSettings(), commandShiftK);
    // A function key may stand alone.
    model->handleRecordedKey(QStringLiteral("F12"), false, false, false, false);
    // F12 is saved with code 111 and no modifier bits.
    EXPECT_EQ(postedHotkeys.constLast(), (HotkeySettings {111, 0}));
    EXPECT_EQ(model->currentHotkeyText(), QStringLiteral("F12"));
    // A successful save clears the problem set by the refused change before.
    EXPECT_FALSE(model->hotkeyProblem());
}

TEST_F(SettingsViewModelTest, AKeyIsNamedByItsPlaceOnTheKeyboard)
{
    // X key code 55 gives V in the first group, 9 gives Escape, 61 nothing the hot key knows.
    globalHotkey.keyCodesOfKeys.insert(55, 9);
    // Native code 9 maps to 53, which is Esc: a known code, but not an offered key, so it gets no
    // name.
    globalHotkey.keyCodesOfKeys.insert(9, 53);
    const auto model = makeModel();
    EXPECT_EQ(model->keyNameOfKey(55), QStringLiteral("V"));
    EXPECT_FALSE(model->keyNameOfKey(9));
    EXPECT_FALSE(model->keyNameOfKey(61));
}

TEST_F(SettingsViewModelTest, OutOfRangeStorageValuesAreResetAndStored)
{
    const auto model = makeModel();
    model->handleAppear();
    // "gif" is not offered: the model falls back to jpeg and writes jpeg too, unlike a load, which
    // leaves an out-of-range stored value alone.
    model->setImageStorageFormat(QStringLiteral("gif"));
    EXPECT_EQ(model->imageStorageFormat(), QStringLiteral("jpeg"));
    EXPECT_EQ(defaults.stringValue(SettingsViewModel::imageStorageFormatKey),
              QStringLiteral("jpeg"));
    model->setImageStorageFormat(QStringLiteral("tiff"));
    EXPECT_EQ(defaults.stringValue(SettingsViewModel::imageStorageFormatKey),
              QStringLiteral("tiff"));

    // 5000 is not offered either, so 1000 is shown and stored; 10000 below is accepted as it is.
    model->setHistoryLimitSelection(5000);
    EXPECT_EQ(model->historyLimitSelection(), 1000);
    EXPECT_EQ(defaults.integerValue(SettingsViewModel::historyLimitKey), 1000);
    model->setHistoryLimitSelection(10000);
    EXPECT_EQ(defaults.integerValue(SettingsViewModel::historyLimitKey), 10000);
}

TEST_F(SettingsViewModelTest, IgnoredApplicationsAreAddedSelectedAndRemoved)
{
    const auto model = makeModel();
    model->handleAppear();
    // The built-in entries, sorted, the first selected.
    ASSERT_EQ(model->ignoredApps(), privacySettings.loadIgnoredApps());
    ASSERT_EQ(model->ignoredApps().size(), 2);
    EXPECT_EQ(model->selectedIgnoredAppIDs(),
              QSet {model->ignoredApps().constFirst().bundleIdentifier});

    model->setSelectedIgnoredAppIDs(
        {model->ignoredApps().at(0).bundleIdentifier, model->ignoredApps().at(1).bundleIdentifier});
    // With both built-in entries selected, removal leaves an empty list and an empty selection.
    model->removeSelectedIgnoredApps();
    EXPECT_TRUE(model->ignoredApps().isEmpty());
    EXPECT_TRUE(model->selectedIgnoredAppIDs().isEmpty());
    // An empty stored list stays empty.
    EXPECT_TRUE(privacySettings.loadIgnoredApps().isEmpty());

    const IgnoredApp alpha {QStringLiteral("alpha"), QStringLiteral("org.example.Alpha"), {}};
    const IgnoredApp beta {QStringLiteral("Beta"), QStringLiteral("org.example.Beta"), {}};
    const IgnoredApp zed {QStringLiteral("Zed"), QStringLiteral("dev.zed.Zed"),
                          QStringLiteral("/usr/share/applications/dev.zed.Zed.desktop")};
    model->addIgnoredApp(beta);
    model->addIgnoredApp(zed);
    model->addIgnoredApp(alpha);
    // Sorted by name without regard to case: by plain character order "Beta" and "Zed" would come
    // before "alpha", and by identifier dev.zed.Zed would come first.
    EXPECT_EQ(model->ignoredApps(), (QList {alpha, beta, zed}));
    // The application added last is the one selected.
    EXPECT_EQ(model->selectedIgnoredAppIDs(), QSet {alpha.bundleIdentifier});
    EXPECT_EQ(privacySettings.loadIgnoredApps(), model->ignoredApps());

    // The same id again only selects it; another letter case is another application.
    model->addIgnoredApp({QStringLiteral("Renamed"), beta.bundleIdentifier, {}});
    EXPECT_EQ(model->ignoredApps(), (QList {alpha, beta, zed}));
    // The list keeps "Beta" rather than "Renamed": an existing identifier is not replaced.
    EXPECT_EQ(model->selectedIgnoredAppIDs(), QSet {beta.bundleIdentifier});
    model->addIgnoredApp({QStringLiteral("beta"), QStringLiteral("org.example.beta"), {}});
    EXPECT_EQ(model->ignoredApps().size(), 4);

    // A reload keeps only selected ids still listed.
    model->setSelectedIgnoredAppIDs({zed.bundleIdentifier, QStringLiteral("gone")});
    model->reloadIgnoredApps();
    // "gone" is not listed and is dropped; zed survives the reload.
    EXPECT_EQ(model->selectedIgnoredAppIDs(), QSet {zed.bundleIdentifier});
}

TEST_F(SettingsViewModelTest, VersionsCompareComponentByComponent)
{
    struct Case
    {
        const char *version;
        QList<qint64> components;
    };
    // Each dot-separated piece gives its leading digits: "2.0-rc1" gives {2, 0}, "3-beta.x" gives
    // {3, 0}, and "v2.0" gives {0, 0} since "v2" starts with no digit. Empty pieces are skipped
    // ("1..2"), a string with no pieces gives {0}, surrounding blanks are trimmed, and a number
    // too large for qint64 gives 0.
    const Case parses[] = {
        {"1.2.0", {1, 2, 0}}, {" 2.0 \n", {2, 0}},  {"2.0-rc1", {2, 0}},
        {"1..2", {1, 2}},     {"v2.0", {0, 0}},     {"", {0}},
        {"...", {0}},         {"3-beta.x", {3, 0}}, {"99999999999999999999", {0}},
    };
    for (const Case &c : parses)
        EXPECT_EQ(parseVersionComponents(QString::fromLatin1(c.version)), c.components)
            << c.version;

    // Components compare as numbers, so 10 beats 9 in "1.10" against "1.9"; missing components
    // count as zero, so "1.2" equals "1.2.0" and is not newer, while "2.0.1" beats "2".
    const std::tuple<const char *, const char *, bool> comparisons[] = {
        {"1.2.0", "1.1.9", true}, {"1.10", "1.9", true},    {"1.2", "1.2.0", false},
        {"1.0", "1.0.1", false},  {"v2.0", "1.0.0", false}, {"2.0.1", "2", true},
    };
    for (const auto &[version, current, newer] : comparisons)
        EXPECT_EQ(isVersionNewerThan(QString::fromLatin1(version), QString::fromLatin1(current)),
                  newer)
            << version << " vs " << current;
}

TEST_F(SettingsViewModelTest, ManifestsDecodeWithTheirFallbackKeysAndDownloadPagesAreWebAddresses)
{
    struct Case
    {
        const char *body;
        std::optional<UpdateManifest> manifest;
    };
    const QString site = QStringLiteral("https://get.example.org/x");
    // downloadURL wins over download_url when both are present, even when it is empty (third
    // case). A version that is not a string, a download_url that is not a string, a top-level
    // array and text that is no JSON are all rejected; unknown keys are ignored.
    const Case cases[] = {
        {R"({"version":"1.2.0","downloadURL":"https://get.example.org/x"})",
         UpdateManifest {QStringLiteral("1.2.0"), site, {}}},
        {R"({"version":"1","download_url":"https://get.example.org/x","release_notes_url":"n"})",
         UpdateManifest {QStringLiteral("1"), site, QStringLiteral("n")}},
        {R"({"version":"1","downloadURL":"","download_url":"https://get.example.org/x"})",
         UpdateManifest {QStringLiteral("1"), QString(), {}}},
        {R"({"version":"1","downloadURL":null,"other":3})",
         UpdateManifest {QStringLiteral("1"), {}, {}}},
        {R"({"version":null})", std::nullopt},
        {R"({"downloadURL":"https://x"})", std::nullopt},
        {R"({"version":2})", std::nullopt},
        {R"({"version":"1","download_url":7})", std::nullopt},
        {R"(["version"])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateManifest::decode(c.body), c.manifest) << c.body;

    const auto model = makeModel();
    // The page used whenever a manifest's address is not accepted.
    const QUrl fallback(model->makerLinks().websiteURL() + QStringLiteral("/#download"));
    EXPECT_EQ(fallback.host(), QStringLiteral("larkspool.example.org"));
    // Blanks are trimmed and the scheme's case is folded; only http and https with a host are
    // kept, so ftp, a missing scheme, an empty host, a javascript: address and no address all give
    // the fallback.
    const std::pair<std::optional<QString>, QUrl> pages[] = {
        {QStringLiteral(" HTTPS://get.example.org/x "),
         QUrl(QStringLiteral("https://get.example.org/x"))},
        {QStringLiteral("http://get.example.org/"),
         QUrl(QStringLiteral("http://get.example.org/"))},
        {QStringLiteral("ftp://get.example.org/x"), fallback},
        {QStringLiteral("get.example.org/x"), fallback},
        {QStringLiteral("https:///nohost"), fallback},
        {QStringLiteral("javascript:alert(1)"), fallback},
        {std::nullopt, fallback},
    };
    for (const auto &[address, page] : pages)
        EXPECT_EQ(model->downloadPageURL({QStringLiteral("2"), address, {}}), page)
            << address.value_or(QStringLiteral("none")).toStdString();

    // Only web and mail addresses go to the desktop, and a failure is said.
    StdoutCapture output;
    // A file: address is refused before openURL is called: openedURLs ends up with the fallback
    // alone.
    EXPECT_FALSE(model->openLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    // The fixture's openURL returns this flag, so the desktop now reports failure and openLink
    // prints "Cannot open".
    browserOpens = false;
    EXPECT_FALSE(model->openLink(fallback));
    EXPECT_EQ(openedURLs, QList {fallback});
    EXPECT_EQ(
        output.lines(),
        (QStringList {QStringLiteral("Not opening file:///etc/passwd: not a web or mail address"),
                      QStringLiteral("Cannot open ") + fallback.toDisplayString()}));
}
} // namespace
