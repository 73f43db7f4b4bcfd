/*
 * Builds the preview fixture: a history owner over a fake store, and a preview controller whose
 * search jobs wait in a queue until the test drains it. The helpers then move time, history work
 * and text recognitions forward by hand. The controller reads images and whole entries through the
 * history owner, so the controller is reset in the destructor while the history owner still
 * exists. Results posted to the event loop show only after a helper flushes posted events.
 */
#include "PreviewFixture.h"

#include "support/TestSupport.h"

#include <QTest>

PreviewTest::PreviewTest()
{
    ImageAnalysisCache::shared().clear();
    // The store factory hands ownership of the fake store to the history owner and keeps only a
    // raw pointer in m_store, which stays valid as long as m_history does.
    m_history = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
        m_dir.filePath(QStringLiteral("data")),
        [this](const QString &) {
            auto store = std::make_unique<FakeHistoryStore>();
            m_store = store.get();
            return ClipboardItemManager::OpenedStore {std::move(store), true};
        },
        m_defaults, m_scheduler});
    // Search jobs are queued in m_searchJobs rather than run, so a test decides when each search
    // runs and can interleave it with other steps.
    m_controller = std::make_unique<ClipboardTextPreviewController>(
        ClipboardTextPreviewController::Services {
            m_scheduler, m_beeper,
            [this]() -> const ImagesFolder & { return m_history->imagesFolder(); },
            [this](std::function<void()> job) { m_searchJobs.push_back(std::move(job)); },
            &m_recognizer, &m_pasteboard,
            [this](const ClipboardItem &item) { return m_history->wholeItem(item); }});
    m_controller->onVisibilityChanged
        = [this](bool visible) { m_visibilityReports.append(visible); };
    m_controller->onTextEditingStateChanged
        = [this](bool editing) { m_editingReports.append(editing); };
    m_list.setFocusPolicy(Qt::StrongFocus);
    m_window.resize(680, 600);
    m_window.show();
    m_window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
}

PreviewTest::~PreviewTest()
{
    // m_visibilityReports and m_editingReports are declared after m_controller, so by default they
    // would be destroyed first. Resetting the controller here ends it while the lists its
    // callbacks append to still exist.
    m_controller.reset();
}

QList<ClipboardItem> PreviewTest::addToHistory(const QList<ClipboardItem> &items)
{
    // Adds from the last entry to the first, so the first entry given is added last and ends up
    // newest.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        m_history->addItem(*it);
    settleHistory();
    return m_history->items();
}

void PreviewTest::saveThroughHistory()
{
    m_controller->onTextSaveRequested
        = [this](const QUuid &id, QFuture<QString> text,
                 ClipboardTextPreviewContentView::SaveCompletion completion) {
              m_history->updateTextContent(id, std::move(text), std::move(completion));
          };
}

void PreviewTest::show(const ClipboardItem &item)
{
    m_controller->show(item, &m_window, &m_list);
    // For a text entry no image is loading, so this returns at once; for an image it waits up to
    // 60 seconds.
    EXPECT_TRUE(
        waitUntil([this] { return !content().isLoadingImage(); }, std::chrono::seconds(60)));
}

void PreviewTest::runSearches()
{
    // Each job leaves the queue before it runs, and jobs queued while it runs are taken in turn
    // until the queue is empty.
    while (!m_searchJobs.empty()) {
        const std::function<void()> job = std::move(m_searchJobs.front());
        m_searchJobs.pop_front();
        job();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void PreviewTest::search(const QString &query)
{
    content().updateSearch(query, false);
    // Advancing the full debounce interval lets the pending query hand its job to m_searchJobs.
    m_scheduler.advance(PreviewTextSearch::searchDebounceInterval);
    runSearches();
}

void PreviewTest::settleHistory()
{
    ASSERT_TRUE(m_history->waitForPendingWork());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QList<TextRecognizer::RequestId> PreviewTest::pendingRecognitions() const
{
    QList<TextRecognizer::RequestId> ids;
    for (const auto &[id, request] : m_recognizer.pending())
        ids.append(id);
    return ids;
}

void PreviewTest::completeNextRecognition(const TextRecognizer::Result &result)
{
    ASSERT_FALSE(m_recognizer.pending().empty());
    // Completes the first entry that pending() yields.
    m_recognizer.complete(m_recognizer.pending().begin()->first, result);
}
