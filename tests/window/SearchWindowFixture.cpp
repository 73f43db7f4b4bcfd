/*
 * Builds and drives a history window for SearchWindowTest. makeHistory seeds a FakeHistoryStore
 * through the manager's openStore hook. makeWindow wires fakes and recording callbacks into the
 * chosen window variant, and the other helpers type keys, finish the entrance fade and run queued
 * preview searches. makeWindow makes an empty history when none exists yet.
 */
#include "SearchWindowFixture.h"

#include "window/chrome/SearchField.h"

#include <QCoreApplication>
#include <QTest>

void SearchWindowTest::makeHistory(const QStringList &texts)
{
    std::vector<ClipboardItem> stored;
    // Each text is a minute older than the one before, so three texts get now, now minus 60 s and
    // now minus 120 s.
    QDateTime time = scheduler.now();
    for (const QString &text : texts) {
        stored.push_back(
            ClipboardItem({.id = QUuid::createUuid(), .timestamp = time, .stringValue = text}));
        time = time.addSecs(-60);
    }
    itemManager = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
        .dataFolder = dir.filePath(QStringLiteral("data")),
        .openStore =
            [this, &stored](const QString &) {
                auto fake = std::make_unique<FakeHistoryStore>(std::move(stored));
                // The manager takes ownership of the fake through OpenedStore; store is only a
                // pointer for the tests to inspect.
                store = fake.get();
                return ClipboardItemManager::OpenedStore {std::move(fake)};
            },
        .defaults = defaults,
        .clock = scheduler,
    });
}

void SearchWindowTest::makeWindow()
{
    if (!itemManager)
        makeHistory({});
    // The pointers are taken before ownership moves into the services, so tests can still drive
    // the monitor and the fade afterwards.
    auto monitor = std::make_unique<FakeMouseDownMonitor>();
    clickMonitor = monitor.get();
    auto manualFade = std::make_unique<ManualWindowFade>();
    fade = manualFade.get();
    ClipboardSearchWindowProtocol::Callbacks callbacks {
        .onPasteSelected = [this](const ClipboardItem &item) { pasted.append(item); },
        .onWindowHidden = [this] { ++hiddenCount; },
        .onFavoriteToggled = {},
        .onClosedWithEditNotSaved
        = [this](const QString &reason) { closedWithEditNotSaved.append(reason); },
    };
    ClipboardSearchWindowServices services {
        activator,
        workspace,
        *itemManager,
        defaults,
        std::move(monitor),
        std::move(manualFade),
        ClipboardTextPreviewController::Services {
            scheduler, beeper,
            [this]() -> const ImagesFolder & { return itemManager->imagesFolder(); },
            [this](std::function<void()> job) { searchJobs.push_back(std::move(job)); },
            &recognizer, &pasteboard}};
    if (compatVariant)
        window = std::make_unique<ClipboardSearchWindowCompat>(
            itemManager->items(), std::move(callbacks), std::move(services));
    else
        window = std::make_unique<ClipboardSearchWindow>(itemManager->items(), std::move(callbacks),
                                                         std::move(services));
}

void SearchWindowTest::showWindow()
{
    window->show();
    // The manual fade never completes on its own, so without finish the window would stay
    // mid-entrance.
    fade->finish();
}

void SearchWindowTest::typeInSearchField(const QString &text)
{
    QTest::keyClicks(window->searchField(), text);
}

void SearchWindowTest::pressInSearchField(Qt::Key key)
{
    QTest::keyClick(window->searchField(), key);
}

void SearchWindowTest::runPreviewSearches()
{
    while (!searchJobs.empty()) {
        // The job is moved out and popped before it runs, so jobs it queues are appended without
        // disturbing it and run in the same loop.
        const std::function<void()> job = std::move(searchJobs.front());
        searchJobs.pop_front();
        job();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
