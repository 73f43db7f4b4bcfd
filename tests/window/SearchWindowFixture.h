#pragma once

#include "model/ClipboardItemManager.h"
#include "platform/core/UserDefaults.h"
#include "support/FakeBeeper.h"
#include "support/FakeHistoryStore.h"
#include "support/FakeMouseDownMonitor.h"
#include "support/FakePasteboard.h"
#include "support/FakeTextRecognizer.h"
#include "support/FakeWindowActivator.h"
#include "support/FakeWorkspace.h"
#include "support/ManualScheduler.h"
#include "window/ClipboardSearchWindow.h"
#include "window/ClipboardSearchWindowCompat.h"

#include <QTemporaryDir>

#include <deque>
#include <gtest/gtest.h>
#include <memory>

// Fades that end only when the test says so. A stopped fade's completion is kept, as if it
// arrived late, so tests can check that the window ignores it.
class ManualWindowFade final : public WindowFade
{
public:
    void fade(qreal from, qreal to, std::chrono::milliseconds, QEasingCurve::Type,
              std::function<void(qreal)> apply, std::function<void()> completion) override
    {
        apply(from);
        m_pending.append({to, std::move(apply), std::move(completion)});
    }
    void stop() override { }

    qsizetype pendingCount() const { return m_pending.size(); }
    // Takes the fades begun so far to level, as a running one passes through it.
    void step(qreal level)
    {
        for (const Pending &fade : std::as_const(m_pending))
            fade.apply(level);
    }
    // Ends every fade begun so far, oldest first.
    void finish()
    {
        const QList<Pending> pending = std::exchange(m_pending, {});
        for (const Pending &fade : pending) {
            fade.apply(fade.to);
            if (fade.completion)
                fade.completion();
        }
    }

private:
    struct Pending
    {
        qreal to;
        std::function<void(qreal)> apply;
        std::function<void()> completion;
    };
    QList<Pending> m_pending;
};

// A history window over a history of its own, with fakes for the desktop. Its preview runs on
// the test's timers, and its searches wait until the test runs them.
class SearchWindowTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("defaults.conf"))};
    ManualScheduler scheduler;
    FakeWorkspace workspace;
    FakeWindowActivator activator;
    std::unique_ptr<ClipboardItemManager> itemManager;
    // The store of the history owner makeHistory made.
    FakeHistoryStore *store = nullptr;
    FakeBeeper beeper;
    FakeTextRecognizer recognizer;
    FakePasteboard pasteboard;
    std::deque<std::function<void()>> searchJobs;
    FakeMouseDownMonitor *clickMonitor = nullptr;
    ManualWindowFade *fade = nullptr;
    // The variant without a compositing manager instead of the translucent one.
    bool compatVariant = false;
    std::unique_ptr<ClipboardSearchWindowBase> window;

    QList<ClipboardItem> pasted;
    int hiddenCount = 0;
    // Why the latest refused edit was not saved, each time the window went with such rows.
    QStringList closedWithEditNotSaved;

    // Texts, newest first.
    void makeHistory(const QStringList &texts);
    void makeWindow();
    // Shows the window and lets its entrance end.
    void showWindow();
    void typeInSearchField(const QString &text);
    void pressInSearchField(Qt::Key key);
    // Runs the preview's searches handed to its worker so far and delivers their results.
    void runPreviewSearches();
};
