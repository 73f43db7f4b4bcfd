/*
 * Provides the shared fixture for the entry menu and drag tests. makeList builds a fresh history
 * environment from the given entries, then a tag manager over its defaults and the list
 * controller. The controller's paste and preview callbacks and its hidden-window hook are wired to
 * fields that the tests read back, and a fake pasteboard, a fake file manager and a notification
 * center are handed to it as action services. Helpers map entry ids to filtered rows or stored
 * entries and find menu items by kind or title. Tests that build several lists in one run call
 * TearDown between them.
 */
#pragma once

#include "ListTestSupport.h"
#include "model/images/ImagesFolder.h"
#include "model/tags/TagManager.h"
#include "platform/core/NotificationCenter.h"
#include "support/FakeFileManager.h"
#include "support/FakePasteboard.h"
#include "support/TestSupport.h"

#include <QMenu>
#include <QWidgetAction>

#include <gtest/gtest.h>

// A history list over a private history, tag list, clipboard and file manager, for the entry's
// menu and the tag controls.
class EntryActionsFixture : public ::testing::Test
{
protected:
    void makeList(const QList<ClipboardItem> &stored)
    {
        // Replaces any earlier environment, so each call starts from only the entries given.
        environment = std::make_unique<ListEnvironment>(
            std::vector<ClipboardItem>(stored.cbegin(), stored.cend()));
        tags = std::make_unique<TagManager>(environment->defaults);
        // The paste and preview callbacks record the entry's id. The second callback, which takes
        // a QUuid, does nothing.
        list = std::make_unique<ClipboardTableViewController>(
            environment->history->items(), [this](const ClipboardItem &item) { pasted << item.id; },
            [](const QUuid &) {},
            [this](const ClipboardItem &item, QWidget *) { previewed << item.id; },
            environment->services());
        list->setActionServices({
            .pasteboard = pasteboard,
            .fileManager = fileManager,
            .tags = *tags,
            .notifications = notifications,
        });
        list->onWindowHidden = [this] { ++hides; };
    }

    // The list must go first. pasteboard, fileManager and notifications are declared after it and
    // are destroyed before it, so it must not outlive them. After that, pending history work is
    // waited on and queued events run.
    void TearDown() override
    {
        list.reset();
        if (environment)
            environment->history->waitForPendingWork();
        QCoreApplication::processEvents();
    }

    const ImagesFolder &images() const { return environment->history->imagesFolder(); }
    ClipboardItem stored(const QUuid &id) const
    {
        for (const ClipboardItem &item : environment->history->items()) {
            if (item.id == id)
                return item;
        }
        // A default item, whose id is null, stands for an entry that is no longer stored.
        return {};
    }
    int rowOf(const QUuid &id) const
    {
        // Searches only the filtered rows, so an entry hidden by the search gives -1.
        for (int row = 0; row < list->filteredItems().size(); ++row) {
            if (list->filteredItems().at(row).id == id)
                return row;
        }
        return -1;
    }
    // The menu's items: titles, "-" for a separator and "[chips]" for the tag chips.
    static QStringList layout(const QMenu &menu)
    {
        QStringList titles;
        for (const QAction *action : menu.actions()) {
            if (action->isSeparator())
                titles << QStringLiteral("-");
            else if (qobject_cast<const QWidgetAction *>(action))
                titles << QStringLiteral("[chips]");
            else
                titles << action->text();
        }
        return titles;
    }
    // Returns the first widget action, which in these menus is the tag chips row, or null when the
    // menu has none.
    static QWidgetAction *chipsItem(const QMenu &menu)
    {
        for (QAction *action : menu.actions()) {
            if (auto *chips = qobject_cast<QWidgetAction *>(action))
                return chips;
        }
        return nullptr;
    }
    // Matches the exact action text and returns the first match, or null when there is none.
    static QAction *action(const QMenu &menu, const QString &title)
    {
        for (QAction *action : menu.actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    std::unique_ptr<ListEnvironment> environment;
    std::unique_ptr<TagManager> tags;
    std::unique_ptr<ClipboardTableViewController> list;
    FakePasteboard pasteboard;
    FakeFileManager fileManager;
    NotificationCenter notifications;
    QList<QUuid> pasted;
    QList<QUuid> previewed;
    int hides = 0;
};
