#pragma once

#include "platform/core/NotificationCenter.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class ClipboardItemManager;
class ClipboardTableViewController;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TagManager;

// The Manage Tags sheet: the user's tags, one row each with a Delete button. Deleting asks
// first, then takes the tag (every tag of exactly that name) out of the tag list, out of every
// history entry and out of the entries the open history list holds. A window-modal dialog over
// the history window; Done closes it. Its texts follow the interface language.
class ManageTagsViewController : public QDialog
{
    Q_OBJECT

public:
    ManageTagsViewController(TagManager &tags, ClipboardItemManager &history,
                             ClipboardTableViewController *parentSearchWindowController,
                             QWidget *parentWindow);

    // Builds the rows from the current tag list.
    void reloadList();
    // Asks whether to delete the tag; deletes it when the user confirms.
    void deleteTag(const QString &name);

    // The confirmation being shown, when there is one.
    QMessageBox *pendingAlert() const { return m_alert; }

private:
    // Sets every text in the current interface language, the confirmation's too.
    void retranslate();
    void retranslateAlert();
    void confirmDeletion(const QString &name);

    TagManager &m_tags;
    ClipboardItemManager &m_history;
    QPointer<ClipboardTableViewController> m_parentSearchWindowController;
    QLabel *m_title;
    QPushButton *m_doneButton;
    QWidget *m_listContainer;
    QVBoxLayout *m_listLayout;
    QPointer<QMessageBox> m_alert;
    // The tag the confirmation asks about.
    QString m_alertTagName;
    ScopedObserver m_languageObserver;
};
