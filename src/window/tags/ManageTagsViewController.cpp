/*
 * Builds the Manage Tags dialog from a header (title and Done) and a list container whose rows
 * reloadList rebuilds from the tag manager's list. Each row's Delete button carries its tag name
 * and calls deleteTag, which opens one window-modal confirmation at a time. Only the
 * confirmation's destructive button reaches confirmDeletion, which takes the tag out of the tag
 * manager, out of the history entries and out of the history window's list while that window
 * exists, then rebuilds the rows. A language change runs retranslate, which resets the dialog's
 * texts, rebuilds the rows and relabels an open confirmation.
 */
#include "ManageTagsViewController.h"

#include "TagButton.h"
#include "l10n/LanguageManager.h"
#include "model/ClipboardItemManager.h"
#include "model/tags/TagManager.h"
#include "window/Appearance.h"
#include "window/ShownText.h"
#include "window/list/ClipboardTableViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Localized text for key, or fallback, prepared by ShownText::actionTitle as a button title.
QString buttonTitle(const QString &key, const QString &fallback)
{
    return ShownText::actionTitle(localized(key, fallback));
}

// A name label that shows a long name cut in its middle.
class ElidedNameLabel final : public QLabel
{
public:
    ElidedNameLabel(QString name, QWidget *parent)
        : QLabel(parent)
        , m_name(std::move(name))
    {
        // Plain text, so markup characters in a tag name are shown as typed.
        setTextFormat(Qt::PlainText);
        // The ignored horizontal policy lets the layout give the label less than its text's width,
        // so resizeEvent has a narrower width to elide into rather than the row widening.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(ShownText::isolated(m_name));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Elides from the full m_name each time, never from the shown text, so widening the label
        // brings back characters cut earlier; the isolation is added after eliding.
        setText(ShownText::isolated(fontMetrics().elidedText(m_name, Qt::ElideMiddle, width())));
        QLabel::resizeEvent(event);
    }

private:
    const QString m_name;
};
} // namespace

ManageTagsViewController::ManageTagsViewController(
    TagManager &tags, ClipboardItemManager &history,
    ClipboardTableViewController *parentSearchWindowController, QWidget *parentWindow)
    : QDialog(parentWindow)
    , m_tags(tags)
    , m_history(history)
    , m_parentSearchWindowController(parentSearchWindowController)
    , m_title(new QLabel(this))
    , m_doneButton(new QPushButton(this))
    , m_listContainer(new QWidget(this))
    , m_listLayout(new QVBoxLayout(m_listContainer))
{
    // A window-modal sheet over the parent window that deletes itself when closed.
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Sheet | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(360, 280);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(13);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    connect(m_doneButton, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_doneButton);
    outer->addLayout(header);

    // The list keeps at least 170 pixels of height even when it holds only the empty note.
    m_listContainer->setMinimumHeight(170);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    m_listLayout->setAlignment(Qt::AlignTop);
    outer->addWidget(m_listContainer, 1);
    // The observer holds only a guarded pointer, so a notification arriving after the dialog is
    // gone does nothing.
    m_languageObserver = ScopedObserver(LanguageManager::languageChangedNotification,
                                        [self = QPointer(this)](const Notification &) {
                                            if (self)
                                                self->retranslate();
                                        });
    // Sets the first texts and builds the first rows.
    retranslate();
}

void ManageTagsViewController::retranslate()
{
    setWindowTitle(localized(QStringLiteral("menu.manage_tags"), QStringLiteral("Manage Tags")));
    m_title->setText(windowTitle());
    m_doneButton->setText(buttonTitle(QStringLiteral("button.done"), QStringLiteral("完成")));
    // Rows are rebuilt because their Delete titles and the empty note are localized too.
    reloadList();
    retranslateAlert();
}

void ManageTagsViewController::reloadList()
{
    // Empties the layout: each widget is hidden at once so it leaves the view now, and deleted
    // later through the event loop so a handler still running in it is not cut short; delete item
    // frees only the layout item.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // With no tags the list is a single grey, wrapped note and no rows.
    if (m_tags.tags().isEmpty()) {
        auto *empty = new QLabel(
            localized(QStringLiteral("alert.manage_tags.empty"), QStringLiteral("No tags yet.")),
            m_listContainer);
        empty->setTextFormat(Qt::PlainText);
        empty->setWordWrap(true);
        QPalette palette = empty->palette();
        palette.setColor(QPalette::WindowText, Appearance(palette).secondaryLabel());
        empty->setPalette(palette);
        m_listLayout->addWidget(empty);
        return;
    }
    // One row per tag in the tag manager's order: the elided name takes the spare width and the
    // Delete button keeps its fixed size.
    for (const Tag &tag : m_tags.tags()) {
        auto *row = new QWidget(m_listContainer);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(new ElidedNameLabel(tag.name, row), 1);
        auto *remove = new TagButton(row);
        // The name travels with the button; the click handler reads it from there.
        remove->tagText = tag.name;
        remove->setText(buttonTitle(QStringLiteral("button.delete"), QStringLiteral("删除")));
        remove->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(remove, &QPushButton::clicked, this, [this, remove] {
            if (remove->tagText)
                deleteTag(*remove->tagText);
        });
        layout->addWidget(remove);
        m_listLayout->addWidget(row);
    }
}

void ManageTagsViewController::deleteTag(const QString &name)
{
    // Only one confirmation at a time: while one is open a further Delete does nothing, and
    // m_alert is guarded, so it clears itself once the box is deleted on close.
    if (m_alert)
        return;
    auto *alert = new QMessageBox(this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setTextFormat(Qt::PlainText);
    alert->setIcon(QMessageBox::Warning);
    // Both buttons start with empty texts; retranslateAlert names them by role, so a language
    // change while the box is open relabels them too.
    QPushButton *confirm = alert->addButton(QString(), QMessageBox::DestructiveRole);
    alert->addButton(QString(), QMessageBox::RejectRole);
    // finished fires for every way the box closes, but only the destructive button confirms, so
    // Escape or the cancel button leaves the tag; name is captured by value for the deletion.
    connect(alert, &QMessageBox::finished, this, [this, alert, confirm, name] {
        if (alert->clickedButton() == confirm)
            confirmDeletion(name);
    });
    // Set before retranslateAlert, which reads both.
    m_alert = alert;
    m_alertTagName = name;
    retranslateAlert();
    // open returns at once; the answer arrives through finished.
    alert->open();
}

void ManageTagsViewController::retranslateAlert()
{
    if (!m_alert)
        return;
    QString text
        = localized(QStringLiteral("alert.delete_tag.confirm"),
                    QStringLiteral("Are you sure you want to delete “%@”? This tag will be "
                                   "removed from all related items."));
    // The name replaces %@, isolated so its writing direction cannot reorder the sentence around
    // it.
    text.replace(QStringLiteral("%@"), ShownText::isolated(m_alertTagName));
    m_alert->setWindowTitle(
        localized(QStringLiteral("alert.delete_tag.title"), QStringLiteral("Delete Tag")));
    m_alert->setText(text);
    // The box holds only the two buttons added in deleteTag, so each button that isn't destructive
    // is the cancel one.
    for (QAbstractButton *button : m_alert->buttons()) {
        button->setText(m_alert->buttonRole(button) == QMessageBox::DestructiveRole
                            ? buttonTitle(QStringLiteral("button.delete"), QStringLiteral("删除"))
                            : buttonTitle(QStringLiteral("button.cancel"), QStringLiteral("取消")));
    }
}

void ManageTagsViewController::confirmDeletion(const QString &name)
{
    // The tag list first, then every history entry, then the open history window's copy when that
    // guarded pointer still holds it; the rows are rebuilt last so the deleted tag's row
    // disappears.
    m_tags.deleteTag(name);
    m_history.removeTagFromItems(name);
    if (m_parentSearchWindowController)
        m_parentSearchWindowController->removeTagFromList(name);
    reloadList();
}
