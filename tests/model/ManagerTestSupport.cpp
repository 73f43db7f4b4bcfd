/*
 * Helpers that build history owners for tests. openOwner wraps a data folder, settings, a store
 * opener and a clock into a manager config, and openJsonStore opens the JSON file store in the
 * data folder. ManagerTest's start makes an owner over a fake store, settle drains pending work
 * and events, and the remaining methods read back the owner's items and the images folder. start
 * has to run before any method that uses m_manager.
 */
#include "ManagerTestSupport.h"

#include "model/store/JSONClipboardHistoryStore.h"
#include "platform/core/Clock.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>

std::unique_ptr<ClipboardItemManager> openOwner(const QString &dataFolder, UserDefaults &defaults,
                                                ClipboardItemManager::StoreOpener openStore,
                                                const Clock &clock)
{
    return std::make_unique<ClipboardItemManager>(
        ClipboardItemManager::Config {dataFolder, std::move(openStore), defaults, clock});
}

ClipboardItemManager::OpenedStore openJsonStore(const QString &dataFolder)
{
    // The second value is the same flag that start passes as storeHoldsWholeHistory.
    return {std::make_unique<JSONClipboardHistoryStore>(dataFolder + u"/clipboard_history.json"_qs),
            true};
}

void ManagerTest::start(std::vector<ClipboardItem> stored, const Prepare &prepare,
                        bool storeHoldsWholeHistory)
{
    ASSERT_TRUE(m_dir.isValid());
    auto store = std::make_unique<FakeHistoryStore>(std::move(stored));
    if (prepare)
        prepare(*store);
    // Kept before ownership moves into the owner, so tests can still configure and inspect the
    // store through m_store.
    m_store = store.get();
    m_manager = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
        dataFolder(),
        [&store, storeHoldsWholeHistory](const QString &) {
            return ClipboardItemManager::OpenedStore {std::move(store), storeHoldsWholeHistory};
        },
        m_defaults, m_clock, m_makeImageWriter, m_unsavedImageBytesLimit});
}

void ManagerTest::settle()
{
    ASSERT_TRUE(m_manager->waitForPendingWork());
    // Pending work is finished first. Then the events that completions posted are delivered and
    // processed, so callbacks and notifications have run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void ManagerTest::seedImageFile(const QString &name, qsizetype size) const
{
    QDir().mkpath(imagesFolder());
    QFile file(imagePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

QStringList ManagerTest::imageFileNames() const
{
    QStringList names
        = QDir(imagesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Sorted so that comparisons with fixed lists do not depend on the order the directory lists
    // names in.
    std::sort(names.begin(), names.end());
    return names;
}

QList<QUuid> ManagerTest::ids() const
{
    QList<QUuid> ids;
    for (const ClipboardItem &item : m_manager->items())
        ids.append(item.id);
    return ids;
}

ClipboardItem ManagerTest::itemWithId(const QUuid &id) const
{
    for (const ClipboardItem &item : m_manager->items()) {
        if (item.id == id)
            return item;
    }
    // Records a non-fatal failure and returns a default entry, so the test goes on.
    ADD_FAILURE() << "no entry " << id.toString().toStdString();
    return {};
}
