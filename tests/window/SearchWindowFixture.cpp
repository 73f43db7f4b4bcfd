#include "SearchWindowFixture.h"

#include "window/chrome/SearchField.h"

#include <QTest>

void SearchWindowTest::makeHistory(const QStringList &texts)
{
    std::vector<ClipboardItem> stored;
    QDateTime time = scheduler.now();
    for (const QString &text : texts) {
        stored.push_back(
            ClipboardItem({.id = QUuid::createUuid(), .timestamp = time, .stringValue = text}));
        time = time.addSecs(-60);
    }
    itemManager = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
        .dataFolder = dir.filePath(QStringLiteral("data")),
        .openStore = FakeHistoryStore::opener(std::move(stored)),
        .defaults = defaults,
        .clock = scheduler,
    });
}

void SearchWindowTest::makeWindow()
{
    if (!itemManager)
        makeHistory({});
    auto monitor = std::make_unique<FakeMouseDownMonitor>();
    clickMonitor = monitor.get();
    auto manualFade = std::make_unique<ManualWindowFade>();
    fade = manualFade.get();
    window = std::make_unique<ClipboardSearchWindow>(
        itemManager->items(),
        ClipboardSearchWindowProtocol::Callbacks {
            .onPasteSelected = [this](const ClipboardItem &item) { pasted.append(item); },
            .onWindowHidden = [this] { ++hiddenCount; },
            .onFavoriteToggled = {},
        },
        ClipboardSearchWindowServices {activator, workspace, *itemManager, defaults,
                                       std::move(monitor), std::move(manualFade)});
}

void SearchWindowTest::showWindow()
{
    window->show();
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
