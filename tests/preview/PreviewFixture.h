#pragma once

#include "model/ClipboardItemManager.h"
#include "model/images/ImagesFolder.h"
#include "preview/ClipboardPreviewImageView.h"
#include "preview/ClipboardTextPreviewContentView.h"
#include "preview/ClipboardTextPreviewController.h"
#include "preview/ClipboardTextPreviewPanel.h"
#include "preview/ClipboardTextPreviewTextView.h"
#include "preview/ImageAnalysisCache.h"
#include "preview/PreviewNavButton.h"
#include "support/FakeBeeper.h"
#include "support/FakeHistoryStore.h"
#include "support/FakePasteboard.h"
#include "support/FakeTextRecognizer.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestImages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <deque>
#include <gtest/gtest.h>
#include <memory>

// History entries for the preview's tests.
namespace PreviewItems {

inline ClipboardItem make(ClipboardContentType type, std::optional<QString> text)
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    fields.contentType = type;
    fields.stringValue = std::move(text);
    return ClipboardItem(std::move(fields));
}

inline ClipboardItem text(const QString &text)
{
    return make(ClipboardContentType::text, text);
}

inline ClipboardItem link(const QString &url)
{
    return make(ClipboardContentType::url, url);
}

// An image entry holding a plain PNG of the size.
inline ClipboardItem image(QSize size)
{
    ClipboardItem item = make(ClipboardContentType::image, std::nullopt);
    item.imageRepresentation = encodedImage(size);
    return item;
}

} // namespace PreviewItems

// A preview controller over a plain widget standing for the history window, with timers that
// move only when the test advances them, a counted beep and searches that run when the test
// says so. The history owner keeps its entries in a fake store under a temporary folder.
class PreviewTest : public ::testing::Test
{
protected:
    PreviewTest();
    ~PreviewTest() override;

    // Puts the entries into the history (newest first) and returns them as stored.
    QList<ClipboardItem> addToHistory(const QList<ClipboardItem> &items);
    // The window saves edits through the history owner, as the history window does.
    void saveThroughHistory();

    ClipboardTextPreviewContentView &content() { return *m_controller->contentView(); }
    ClipboardTextPreviewTextView &textView() { return *content().textView(); }
    QString matchLabel() { return content().matchCountLabel()->text(); }

    // Shows the entry as the window does, and waits until an image's pixels are decoded.
    void show(const ClipboardItem &item);
    // Runs the searches handed to the worker so far and delivers their results.
    void runSearches();
    // Types a query into the preview's search as the window does, then lets the search run.
    void search(const QString &query);
    // Runs the history owner's queued work and its completions.
    void settleHistory();
    ClipboardPreviewImageView &imageView() { return *content().imageView(); }
    // The text recognizer's requests still waiting, oldest first.
    QList<TextRecognizer::RequestId> pendingRecognitions() const;
    // Completes the oldest waiting recognition with result.
    void completeNextRecognition(const TextRecognizer::Result &result);

    // Lets a hide's fade-out finish.
    void finishFade() { m_scheduler.advance(ClipboardTextPreviewPanel::fadeOutDuration); }

    QTemporaryDir m_dir;
    ManualScheduler m_scheduler;
    FakeBeeper m_beeper;
    FakeTextRecognizer m_recognizer;
    FakePasteboard m_pasteboard;
    UserDefaults m_defaults {m_dir.filePath(QStringLiteral("larkspool.conf"))};
    std::unique_ptr<ClipboardItemManager> m_history;
    // The history owner's store.
    FakeHistoryStore *m_store = nullptr;
    std::deque<std::function<void()>> m_searchJobs;
    QWidget m_window;
    QWidget m_list {&m_window};
    std::unique_ptr<ClipboardTextPreviewController> m_controller;
    QList<bool> m_visibilityReports;
    QList<bool> m_editingReports;
};
