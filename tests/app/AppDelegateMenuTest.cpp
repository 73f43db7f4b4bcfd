// The tray menu with its pause submenu, the tray icon and the application's main menu.
#include "AppDelegateFixture.h"
#include "l10n/LanguageManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

using namespace std::chrono_literals;

namespace {
// A menu entry as the tests compare it: its title and its shortcut text, equal when both match.
struct MenuEntry
{
    QString title;
    QString shortcut;
    bool operator==(const MenuEntry &) const = default;
};

// Google Test finds this printer next to MenuEntry, so a failed comparison lists readable titles
// and shortcuts instead of raw bytes.
void PrintTo(const MenuEntry &entry, std::ostream *out)
{
    *out << '"' << entry.title.toStdString() << "\" " << entry.shortcut.toStdString();
}

// The entries of a menu, a separator as "-".
std::vector<MenuEntry> entries(const QMenu *menu)
{
    std::vector<MenuEntry> result;
    for (const QAction *action : menu->actions()) {
        // A separator has no title of its own, so it is written as "-" with an empty shortcut.
        if (action->isSeparator())
            result.push_back({QStringLiteral("-"), {}});
        else
            result.push_back({action->text(), action->shortcut().toString()});
    }
    return result;
}

QStringList titles(const QList<QAction *> &items)
{
    QStringList result;
    for (const QAction *item : items)
        result.append(item->text());
    return result;
}

TEST_F(AppDelegateTest, TheTrayMenuOffersShowPauseSettingsAndQuit)
{
    launch();
    openContextMenu();
    EXPECT_EQ(
        entries(delegate->contextMenu()),
        (std::vector<MenuEntry> {{QStringLiteral("Show Clipboard History"), {}},
                                 {QStringLiteral("-"), {}},
                                 {QStringLiteral("Pause Recording"), {}},
                                 {QStringLiteral("-"), {}},
                                 {QStringLiteral("Settings..."), QStringLiteral("Ctrl+,")},
                                 {QStringLiteral("-"), {}},
                                 {QStringLiteral("Quit Larkspool"), QStringLiteral("Ctrl+Q")}}));
    EXPECT_EQ(
        titles(pauseItems()),
        (QStringList {QStringLiteral("Pause"), QStringLiteral("Pause for 15 Minutes"),
                      QStringLiteral("Pause for 30 Minutes"), QStringLiteral("Pause for 1 Hour")}));
    // Each pause item carries its length in seconds in its data: 0 for the untimed pause, and 900
    // for 15 minutes (15 × 60).
    QList<int> durations;
    for (const QAction *item : pauseItems())
        durations.append(item->data().toInt());
    EXPECT_EQ(durations, (QList<int> {0, 900, 1800, 3600}));
}

TEST_F(AppDelegateTest, TheMainMenuCarriesTheStandardShortcuts)
{
    launch();
    const QList<QAction *> menus = delegate->mainMenu()->actions();
    // The main menu holds exactly the application menu and the Edit menu.
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("Larkspool"));
    EXPECT_EQ(
        entries(menus[0]->menu()),
        (std::vector<MenuEntry> {{QStringLiteral("About Larkspool"), {}},
                                 {QStringLiteral("-"), {}},
                                 {QStringLiteral("Settings..."), QStringLiteral("Ctrl+,")},
                                 {QStringLiteral("-"), {}},
                                 {QStringLiteral("Hide Larkspool"), QStringLiteral("Ctrl+H")},
                                 {QStringLiteral("Hide Others"), QStringLiteral("Ctrl+Alt+H")},
                                 {QStringLiteral("Show All"), {}},
                                 {QStringLiteral("-"), {}},
                                 {QStringLiteral("Quit Larkspool"), QStringLiteral("Ctrl+Q")}}));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("Edit"));
    EXPECT_EQ(entries(menus[1]->menu()),
              (std::vector<MenuEntry> {{QStringLiteral("Cut"), QStringLiteral("Ctrl+X")},
                                       {QStringLiteral("Copy"), QStringLiteral("Ctrl+C")},
                                       {QStringLiteral("Paste"), QStringLiteral("Ctrl+V")},
                                       {QStringLiteral("-"), {}},
                                       {QStringLiteral("Select All"), QStringLiteral("Ctrl+A")}}));

    // Hide takes the history window down.
    delegate->showClipboardHistoryWindow();
    window().calls.clear();
    // Index 4 counts the separators: About, -, Settings..., -, then Hide Larkspool.
    menus[0]->menu()->actions()[4]->trigger();
    // Hiding sends the window only hide, with no show or update around it.
    EXPECT_EQ(window().calls, QStringList {QStringLiteral("hide")});
}

// The About box's one button is Qt's own OK, in the interface language.
TEST_F(AppDelegateTest, TheAboutBoxAnswersInTheInterfaceLanguage)
{
    launch();
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });
    // The first entry of the application menu, About Larkspool.
    QAction *about = delegate->mainMenu()->actions().constFirst()->menu()->actions().constFirst();
    const std::pair<AppLanguage, QString> cases[] = {
        {AppLanguage::chinese, QStringLiteral(u"确定")},
        {AppLanguage::english, QStringLiteral("OK")},
    };
    for (const auto &[choice, ok] : cases) {
        language.setLanguage(choice);
        QStringList buttons;
        // The box waits for an answer: read, then answered, once it is up.
        QTimer::singleShot(0, [&buttons] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                for (const QAbstractButton *button : box->buttons())
                    buttons.append(button->text());
                box->buttons().constFirst()->click();
            }
        });
        about->trigger();
        // Exactly one button is expected, with Qt's OK text in the chosen language.
        EXPECT_EQ(buttons, QStringList {ok});
    }
}

TEST_F(AppDelegateTest, PausingFromTheMenuBadgesTheIconAndOffersResume)
{
    launch();
    EXPECT_FALSE(iconShowsPause());
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral("Larkspool: recording copies"));

    // The first item is the untimed pause, with data 0.
    pauseItems()[0]->trigger();
    EXPECT_TRUE(monitor().isUserPaused());
    EXPECT_TRUE(iconShowsPause());
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral("Larkspool: paused"));
    LanguageManager::shared().setLanguage(AppLanguage::chinese);
    // The tooltip follows the language at once, without the menu opening.
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral(u"Larkspool：已暂停"));
    LanguageManager::shared().setLanguage(AppLanguage::english);
    openContextMenu();
    // The submenu's title and its first entry change only when the menu opens.
    EXPECT_EQ(delegate->pauseMenuItem()->text(), QStringLiteral("Paused"));
    EXPECT_EQ(pauseItems()[0]->text(), QStringLiteral("Resume"));

    // The first item now resumes.
    pauseItems()[0]->trigger();
    EXPECT_FALSE(monitor().isUserPaused());
    EXPECT_FALSE(iconShowsPause());
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral("Larkspool: recording copies"));
    openContextMenu();
    EXPECT_EQ(delegate->pauseMenuItem()->text(), QStringLiteral("Pause Recording"));
    EXPECT_EQ(pauseItems()[0]->text(), QStringLiteral("Pause"));
    pauseItems()[0]->trigger();
    EXPECT_TRUE(monitor().isUserPaused());

    // A short pause around Larkspool's own copies leaves the icon alone.
    pauseItems()[0]->trigger();
    openContextMenu();
    pauseItems()[0]->trigger();
    ASSERT_FALSE(monitor().isUserPaused());
    // The monitor's own short pause for an internal copy is not a user pause, so the icon stays
    // without the badge.
    NotificationCenter::defaultCenter().post(ClipboardMonitor::internalCopyWillWriteNotification);
    EXPECT_FALSE(iconShowsPause());
}

TEST_F(AppDelegateTest, ATimedPauseEndsByItself)
{
    launch();
    // The second item pauses for 15 minutes; it is still paused one second before and resumes
    // exactly at the 15-minute mark.
    pauseItems()[1]->trigger();
    EXPECT_TRUE(iconShowsPause());
    advance(15min - 1s);
    EXPECT_TRUE(monitor().isUserPaused());
    advance(1s);
    EXPECT_FALSE(monitor().isUserPaused());
    EXPECT_FALSE(iconShowsPause());

    // A longer pause chosen while paused replaces the running one.
    pauseItems()[1]->trigger();
    // The one-hour item chosen during the 15-minute pause sets a new end, so recording stays
    // paused at 59 minutes, well past 15, and resumes at 60.
    pauseItems()[3]->trigger();
    advance(59min);
    EXPECT_TRUE(monitor().isUserPaused());
    advance(1min);
    EXPECT_FALSE(monitor().isUserPaused());
}

TEST_F(AppDelegateTest, ChangingTheLanguageRetitlesTheMenus)
{
    launch();
    // The guard sets English back when the test ends, since the language manager is shared with
    // the other tests.
    const auto english
        = qScopeGuard([] { LanguageManager::shared().setLanguage(AppLanguage::english); });
    // Pausing first makes the submenu's first entry read Resume, so its retitling can be followed
    // below.
    pauseItems()[0]->trigger();
    openContextMenu();
    delegate->showClipboardHistoryWindow();
    window().calls.clear();

    LanguageManager::shared().setLanguage(AppLanguage::chinese);
    EXPECT_EQ(delegate->showMenuItem()->text(), QStringLiteral("显示剪贴板历史"));
    EXPECT_EQ(delegate->mainMenu()->actions()[1]->text(), QStringLiteral("编辑"));
    // The open history window is asked once to apply the new language.
    EXPECT_EQ(window().calls, QStringList {QStringLiteral("applyLocalization")});
    // The timed items change at once, the pause item and the first entry when the menu opens.
    EXPECT_EQ(titles(pauseItems()),
              (QStringList {QStringLiteral("Resume"), QStringLiteral("暂停 15 分钟"),
                            QStringLiteral("暂停 30 分钟"), QStringLiteral("暂停 1 小时")}));
    // The pause item keeps its English title until the menu is next opened.
    EXPECT_EQ(delegate->pauseMenuItem()->text(), QStringLiteral("Paused"));
    openContextMenu();
    EXPECT_EQ(delegate->pauseMenuItem()->text(), QStringLiteral("已暂停"));
    EXPECT_EQ(pauseItems()[0]->text(), QStringLiteral("恢复"));
}
} // namespace
