#pragma once

#include "model/ClipboardItemManager.h"
#include "platform/core/UserDefaults.h"
#include "support/FakeHistoryStore.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestImages.h"

#include <QColor>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Entries and image bytes for the history owner's tests.
namespace TestItems {

inline const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

inline ClipboardItem text(const QString &text, int secondsAgo = 0)
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = kNow.addSecs(-secondsAgo);
    fields.stringValue = text;
    return ClipboardItem(std::move(fields));
}

inline ClipboardItem favorite(const QString &text, int secondsAgo = 0)
{
    ClipboardItem item = TestItems::text(text, secondsAgo);
    item.isFavorite = true;
    return item;
}

// A new image entry as the clipboard monitor makes it: bytes in memory, no files, no digest.
inline ClipboardItem image(const QByteArray &bytes, int secondsAgo = 0)
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = kNow.addSecs(-secondsAgo);
    fields.contentType = ClipboardContentType::image;
    fields.imageRepresentation = bytes;
    return ClipboardItem(std::move(fields));
}

// A stored image entry that names its files.
inline ClipboardItem imageFiles(const QString &imageFileName,
                                std::optional<QString> thumbnailFileName, int secondsAgo = 0)
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = kNow.addSecs(-secondsAgo);
    fields.contentType = ClipboardContentType::image;
    fields.imageFileName = imageFileName;
    fields.imageThumbnailFileName = std::move(thumbnailFileName);
    fields.imageDigest = sha256Hex(imageFileName.toUtf8());
    return ClipboardItem(std::move(fields));
}

} // namespace TestItems

// A history owner over the data folder with a store of its own, as a run of the program has it:
// the database (or, when it cannot be opened, the JSON file), or the JSON file alone.
std::unique_ptr<ClipboardItemManager> openOwner(const QString &dataFolder, UserDefaults &defaults,
                                                ClipboardItemManager::StoreOpener openStore
                                                = &ClipboardItemManager::openStandardStore,
                                                const Clock &clock = Clock::system());
ClipboardItemManager::OpenedStore openJsonStore(const QString &dataFolder);

// A history owner over a temporary data folder, a recording store and its own settings, with a
// clock that stands still.
class ManagerTest : public ::testing::Test
{
protected:
    using Prepare = std::function<void(FakeHistoryStore &)>;

    // Makes the owner over a store holding the given entries.
    void start(std::vector<ClipboardItem> stored = {}, const Prepare &prepare = {},
               bool storeHoldsWholeHistory = true);

    // Runs every queued change, store call and completion.
    void settle();

    QString dataFolder() const { return m_dir.filePath(QStringLiteral("data")); }
    QString imagesFolder() const { return dataFolder() + QStringLiteral("/images"); }
    QString imagePath(const QString &name) const { return imagesFolder() + u'/' + name; }
    // Writes a file of the given size into the images folder.
    void seedImageFile(const QString &name, qsizetype size = 10) const;
    // The names in the images folder, sorted by code unit.
    QStringList imageFileNames() const;
    QList<QUuid> ids() const;
    ClipboardItem itemWithId(const QUuid &id) const;

    QTemporaryDir m_dir;
    UserDefaults m_defaults {m_dir.filePath(QStringLiteral("larkspool.conf"))};
    ManualScheduler m_clock {TestItems::kNow};
    FakeHistoryStore *m_store = nullptr;
    // Makes the owner's image writer; the standard one when empty.
    ClipboardItemManager::ImageWriterMaker m_makeImageWriter;
    qint64 m_unsavedImageBytesLimit = 256 * 1024 * 1024;
    std::unique_ptr<ClipboardItemManager> m_manager;
};
