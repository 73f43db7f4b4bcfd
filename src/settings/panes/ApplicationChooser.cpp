/*
 * Lists the visible desktop entries of an index in a dialog, one row each with its icon, and hands
 * back the row the user accepts. The constructor copies the entries and drops those marked
 * noDisplay. Each row it makes keeps its position in m_entries, its id and its path, but no text.
 * retranslate then names the rows in the current locale, sorts them by name and reapplies the
 * filter, so it must run before the list is shown. applyFilter hides the rows whose name and id
 * both miss the typed text. selectedApplication reads name, id and path off the selected row.
 */
#include "ApplicationChooser.h"

#include "l10n/LanguageManager.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "settings/panes/ApplicationIcon.h"
#include "window/ShownText.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Roles start at Qt::UserRole, so they never clash with Qt's display or tooltip roles.
enum Role
{
    idRole = Qt::UserRole,
    pathRole,
    nameRole,
    entryRole
};
} // namespace

ApplicationChooser::ApplicationChooser(DesktopEntryIndex &index, QWidget *parent)
    : QDialog(parent)
    , m_filter(new QLineEdit(this))
    , m_list(new QListWidget(this))
    , m_entries(index.entries())
{
    m_filter->setClearButtonEnabled(true);
    m_list->setIconSize(QSize(24, 24));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    // This must come before the loop: each row's entryRole is its position in the filtered list,
    // and removing entries later would point rows at other entries.
    m_entries.removeIf([](const DesktopEntry &entry) { return entry.noDisplay; });
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const DesktopEntry &entry = m_entries.at(i);
        auto *item = new QListWidgetItem(
            ApplicationIcon::filling(ApplicationIcon::forIconKey(entry.icon), m_list->iconSize()),
            QString(), m_list);
        item->setData(entryRole, i);
        item->setData(idRole, entry.id);
        item->setData(pathRole, entry.path);
        item->setToolTip(entry.id.toHtmlEscaped());
    }

    // Cancel is Qt's, in Qt's words; Add is ours, which Qt's retitling of its own buttons
    // leaves alone.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_addButton = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    // Add is enabled only while a row is selected; activating a row accepts at once.
    m_addButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_addButton->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(m_filter, &QLineEdit::textChanged, this, &ApplicationChooser::applyFilter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(420, 480);
    retranslate();
}

void ApplicationChooser::retranslate()
{
    setWindowTitle(localized(QStringLiteral("settings.privacy.open_panel.message"),
                             QStringLiteral("Choose an app to ignore")));
    m_addButton->setText(
        localized(QStringLiteral("settings.privacy.button.add"), QStringLiteral(u"Add…")));

    const QString locale = LanguageManager::shared().locale().name();
    // Items are taken out and put back rather than rebuilt, so the pointers in selected stay valid
    // and can be selected again below.
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    QList<QListWidgetItem *> items;
    while (m_list->count() > 0)
        items.append(m_list->takeItem(0));
    for (QListWidgetItem *item : std::as_const(items)) {
        const DesktopEntry &entry = m_entries.at(item->data(entryRole).toInt());
        const QString trimmed = entry.localizedName(locale).trimmed();
        // A name that is empty after trimming falls back to the id, so no row shows blank.
        const QString name = trimmed.isEmpty() ? entry.id : trimmed;
        item->setData(nameRole, name);
        // The name comes from outside: set apart, it reorders nothing around it.
        item->setText(ShownText::isolated(name));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The collator ignores case, so "files" and "Files" compare equal; stable_sort then keeps such
    // rows in their previous order.
    std::stable_sort(
        items.begin(), items.end(),
        [&collator](const QListWidgetItem *a, const QListWidgetItem *b) {
            return collator.compare(a->data(nameRole).toString(), b->data(nameRole).toString()) < 0;
        });
    for (QListWidgetItem *item : std::as_const(items))
        m_list->addItem(item);
    for (QListWidgetItem *item : selected)
        item->setSelected(true);
    // Rows have moved, so the filter runs again over the new order.
    applyFilter(m_filter->text());
}

void ApplicationChooser::applyFilter(const QString &text)
{
    // An empty or all-space filter matches every row, since every string contains the empty
    // string.
    const QString needle = text.trimmed();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool matches = item->data(nameRole).toString().contains(needle, Qt::CaseInsensitive)
            || item->data(idRole).toString().contains(needle, Qt::CaseInsensitive);
        item->setHidden(!matches);
        // Hidden rows are deselected, so no selection is left out of sight, and Add is disabled
        // again through itemSelectionChanged.
        if (!matches)
            item->setSelected(false);
    }
}

std::optional<IgnoredApp> ApplicationChooser::selectedApplication() const
{
    // A rejected dialog gives nothing, even with a row selected.
    if (result() != QDialog::Accepted)
        return std::nullopt;
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const QListWidgetItem *item = selected.constFirst();
    return IgnoredApp {item->data(nameRole).toString(), item->data(idRole).toString(),
                       item->data(pathRole).toString()};
}
