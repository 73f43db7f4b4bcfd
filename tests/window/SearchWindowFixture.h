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
    void fade(QWidget &window, qreal from, qreal to, std::chrono::milliseconds, QEasingCurve::Type,
              std::function<void()> completion) override
    {
        window.setWindowOpacity(from);
        m_pending.append({&window, to, std::move(completion)});
    }
    void stop() override { }

    qsizetype pendingCount() const { return m_pending.size(); }
    // Ends every fade begun so far, oldest first.
    void finish()
    {
        const QList<Pending> pending = std::exchange(m_pending, {});
        for (const Pending &fade : pending) {
            fade.window->setWindowOpacity(fade.to);
            if (fade.completion)
                fade.completion();
        }
    }

private:
    struct Pending
    {
        QWidget *window;
        qreal to;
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
