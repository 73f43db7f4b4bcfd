#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardItemManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "support/FakeHistoryStore.h"
#include "support/ManualScheduler.h"
#include "support/TestSupport.h"
#include "window/list/ClipboardTableViewController.h"
#include "window/list/EntryActions.h"
#include "window/list/SourceApplications.h"
#include "window/list/TagActions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A text entry made now-ish, with the given text and optional fields set by the caller.
inline ClipboardItem makeItem(ClipboardContentType type, std::optional<QString> text,
                              const std::function<void(ClipboardItem::Fields &)> &adjust = {})
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'000 - 120, Qt::UTC);
    fields.contentType = type;
    fields.stringValue = std::move(text);
    if (adjust)
        adjust(fields);
    return ClipboardItem(std::move(fields));
}

inline ClipboardItem textItem(const QString &text,
                              const std::function<void(ClipboardItem::Fields &)> &adjust = {})
{
    return makeItem(ClipboardContentType::text, text, adjust);
}

// Installs desktop entries in the test's own XDG data folder.
inline void installDesktopEntry(const QString &id, const QString &name, const QString &icon = {},
                                const QString &windowClass = {})
{
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + id + QStringLiteral(".desktop"));
    file.open(QIODevice::WriteOnly);
    file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=true\n");
    if (!icon.isEmpty())
        file.write("Icon=" + icon.toUtf8() + "\n");
    if (!windowClass.isEmpty())
        file.write("StartupWMClass=" + windowClass.toUtf8() + "\n");
}

// A history owner over a fake store, the settings, a scheduler and the application names a
// history list works with, all private to one test.
class ListEnvironment
{
public:
    explicit ListEnvironment(std::vector<ClipboardItem> stored = {})
        : defaults(dir.filePath(QStringLiteral("settings.conf")))
        , index(scheduler)
        , applications(index)
    {
        history = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
            .dataFolder = dir.filePath(QStringLiteral("data")),
            .openStore =
                [this, stored = std::move(stored)](const QString &) {
                    auto fake = std::make_unique<FakeHistoryStore>(stored);
                    store = fake.get();
                    return ClipboardItemManager::OpenedStore {std::move(fake), true};
                },
            .defaults = defaults,
            .clock = scheduler,
        });
        // The owner sweeps image files no entry names after its load: let it finish before a
        // test puts its own files there.
        history->waitForPendingWork();
    }

    // Filters list and lets the filter finish: the slices it hands to the scheduler run while
    // the test's clock stands still, and the store's answers arrive.
    void applyFilter(ClipboardTableViewController &list, bool animated)
    {
        list.applyFilter(animated);
        ASSERT_TRUE(waitUntil([&] {
            scheduler.advance(std::chrono::milliseconds(0));
            return !list.isFiltering();
        }));
    }

    ClipboardTableViewController::Services services()
    {
        return {
            .history = *history,
            .defaults = defaults,
            .scheduler = scheduler,
            .clock = scheduler,
            .applications = applications,
            .searchForms = searchForms,
            .languageCode = [this] { return languageCode; },
            .beep = [this] { ++beeps; },
        };
    }

    QTemporaryDir dir;
    UserDefaults defaults;
    ManualScheduler scheduler;
    DesktopEntryIndex index;
    SourceApplications applications;
    SearchForms searchForms {applications};
    std::unique_ptr<ClipboardItemManager> history;
    // The store of the history owner, which a test can slow down.
    FakeHistoryStore *store = nullptr;
    QString languageCode = QStringLiteral("en");
    int beeps = 0;
};
