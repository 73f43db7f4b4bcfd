#pragma once

#include "DragPasteDiagnostics.h"
#include "model/ClipboardItemManager.h"
#include "platform/core/UserDefaults.h"
#include "support/FakeHistoryStore.h"
#include "support/FakeKeystrokeSender.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// The moment a paste test starts at.
inline const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// A new history entry of the kind, with nothing in it yet.
inline ClipboardItem historyEntry(ClipboardContentType type)
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = kStart;
    fields.contentType = type;
    return ClipboardItem(std::move(fields));
}

// Pastes and clipboard writes against a history owner over a temporary folder, a clipboard,
// desktop and key sender in memory, and a scheduler that moves only when told. The
// drag-and-paste diagnostics are on while a test runs.
class PasteFixture : public ::testing::Test
{
protected:
    void SetUp() override { start(); }

    // Makes the history owner anew over a store holding the entries.
    void start(std::vector<ClipboardItem> stored = {})
    {
        ASSERT_TRUE(m_dir.isValid());
        m_manager.reset();
        m_manager = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
            m_dir.filePath(QStringLiteral("data")),
            [&stored](const QString &) {
                return ClipboardItemManager::OpenedStore {
                    std::make_unique<FakeHistoryStore>(std::move(stored))};
            },
            m_defaults, m_scheduler});
        // The owner sweeps image files no entry names after its load: let it finish before a
        // test puts its own files there.
        m_manager->waitForPendingWork();
    }

    QString imagesFolder() const { return m_manager->imagesDirectoryURL(); }

    // Writes a file and gives its path.
    static QString writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    static QByteArray encodedImage(QSize size, const char *format)
    {
        return ::encodedImage(size, QColor(30, 120, 200), format);
    }

    const DragPasteDiagnostics m_diagnostics;
    QTemporaryDir m_dir;
    UserDefaults m_defaults {m_dir.filePath(QStringLiteral("larkspool.conf"))};
    ManualScheduler m_scheduler {kStart};
    std::unique_ptr<ClipboardItemManager> m_manager;
    FakePasteboard m_pasteboard;
    FakeWorkspace m_workspace;
    FakeKeystrokeSender m_keystrokes;
};
