#pragma once

#include "app/AppDelegate.h"
#include "capture/ClipboardMonitor.h"
#include "capture/PrivacySettingsManager.h"
#include "hotkey/HotkeySettingsManager.h"
#include "model/ClipboardItemManager.h"
#include "platform/core/UserDefaults.h"
#include "support/FakeGlobalHotkey.h"
#include "support/FakeHistoryStore.h"
#include "support/FakeKeystrokeSender.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// What happened to one history window the application built.
struct SearchWindowRecord
{
    QList<ClipboardItem> initialItems;
    ClipboardSearchWindowProtocol::Callbacks callbacks;
    // "show", "hide", "updateItems", "applyLocalization", in order.
    QStringList calls;
    QList<QList<ClipboardItem>> updates;
    QList<QAction *> shortcuts;
    bool visible = false;
    bool hideAnimationInFlight = false;
    bool destroyed = false;
};

// A history window that records how it is driven. Its hide starts an exit animation that the
// test ends with finishHide().
class FakeSearchWindow final : public ClipboardSearchWindowProtocol
{
public:
    explicit FakeSearchWindow(std::shared_ptr<SearchWindowRecord> record)
        : m_record(std::move(record))
    { }
    ~FakeSearchWindow() override { m_record->destroyed = true; }

    bool isVisible() const override { return m_record->visible; }
    bool isHideAnimationInFlight() const override { return m_record->hideAnimationInFlight; }
    void show() override
    {
        m_record->calls.append(QStringLiteral("show"));
        m_record->visible = true;
        m_record->hideAnimationInFlight = false;
    }
    void hide() override
    {
        m_record->calls.append(QStringLiteral("hide"));
        m_record->hideAnimationInFlight = m_record->visible;
    }
    void updateItems(const QList<ClipboardItem> &items) override
    {
        m_record->calls.append(QStringLiteral("updateItems"));
        m_record->updates.append(items);
    }
    void applyLocalization() override
    {
        m_record->calls.append(QStringLiteral("applyLocalization"));
    }
    void addMenuShortcuts(const QList<QAction *> &actions) override
    {
        m_record->shortcuts.append(actions);
    }

private:
    std::shared_ptr<SearchWindowRecord> m_record;
};

// What happened to one settings window.
struct SettingsWindowRecord
{
    std::function<void()> onClose;
    QStringList calls;
    QString title;
    QList<QAction *> shortcuts;
    bool visible = false;
};

class FakeSettingsWindow final : public SettingsWindowProtocol
{
public:
    explicit FakeSettingsWindow(std::shared_ptr<SettingsWindowRecord> record)
        : m_record(std::move(record))
    { }

    bool isVisible() const override { return m_record->visible; }
    void setTitle(const QString &title) override { m_record->title = title; }
    void showAndActivate() override
    {
        m_record->calls.append(QStringLiteral("showAndActivate"));
        m_record->visible = true;
    }
    void hide() override
    {
        m_record->calls.append(QStringLiteral("hide"));
        m_record->visible = false;
    }
    void addMenuShortcuts(const QList<QAction *> &actions) override
    {
        m_record->shortcuts.append(actions);
    }

private:
    std::shared_ptr<SettingsWindowRecord> m_record;
};

// The application over a recording history store, a clipboard, desktop, key sender and hot
// key of the test's own, and a clock that moves only when told to.
class AppDelegateTest : public ::testing::Test
{
protected:
    static inline const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

    // The menus are titled with the application's name.
    void SetUp() override { QCoreApplication::setApplicationName(QStringLiteral("Larkspool")); }

    // Makes the application (which loads the stored entries) without launching it.
    void makeDelegate(std::vector<ClipboardItem> stored = {});
    // Makes the application and runs its start-up.
    void launch(std::vector<ClipboardItem> stored = {});

    // Another application copies text.
    void copyText(const QString &text);
    // Moves the clock on, running the polls and delayed steps that fall due.
    void advance(std::chrono::milliseconds by) { scheduler.advance(by); }
    // Runs the history owner's queued work and the main thread's pending events.
    void settle();

    // Ends the exit animation of the newest window, which then reports it has hidden.
    void finishHide();
    SearchWindowRecord &window() { return *searchWindows.back(); }
    std::size_t windowCount() const { return searchWindows.size(); }

    ClipboardMonitor &monitor() { return delegate->clipboardMonitor(); }
    // The tray menu's pause submenu items.
    QList<QAction *> pauseItems() const { return delegate->pauseMenuItem()->menu()->actions(); }
    // The tray menu as it opens.
    void openContextMenu() { Q_EMIT delegate->contextMenu()->aboutToShow(); }
    // Whether the tray icon currently carries the pause badge.
    bool iconShowsPause() const;

    static ClipboardItem textItem(const QString &text, int secondsAgo = 0);
    static RunningApplication application(const QString &name, qint64 pid = 4242);

    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("larkspool.conf"))};
    ManualScheduler scheduler {kNow};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeKeystrokeSender keystrokes;
    HotkeySettingsManager hotkeySettings {defaults};
    PrivacySettingsManager privacySettings {defaults};
    FakeHistoryStore *store = nullptr;
    // Makes the history owner's image writer; the standard one when empty.
    ClipboardItemManager::ImageWriterMaker makeImageWriter;
    std::unique_ptr<ClipboardItemManager> itemManager;
    FakeGlobalHotkey *hotkey = nullptr;

    bool trayAvailable = true;
    AppDelegate::ShutdownWait shutdownWait;
    std::vector<std::shared_ptr<SearchWindowRecord>> searchWindows;
    std::vector<std::shared_ptr<SettingsWindowRecord>> settingsWindows;
    std::unique_ptr<AppDelegate> delegate;
};
