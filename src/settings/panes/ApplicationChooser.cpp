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
enum Role
{
    idRole = Qt::UserRole,
    pathRole,
    nameRole
};
} // namespace

ApplicationChooser::ApplicationChooser(DesktopEntryIndex &index, QWidget *parent)
    : QDialog(parent)
    , m_filter(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    setWindowTitle(localized(QStringLiteral("settings.privacy.open_panel.message"),
                             QStringLiteral("Choose an app to ignore")));
    m_filter->setClearButtonEnabled(true);
    m_list->setIconSize(QSize(24, 24));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    const QString locale = LanguageManager::shared().locale().name();
    QList<DesktopEntry> entries = index.entries();
    entries.removeIf([](const DesktopEntry &entry) { return entry.noDisplay; });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(
        entries.begin(), entries.end(), [&](const DesktopEntry &a, const DesktopEntry &b) {
            return collator.compare(a.localizedName(locale), b.localizedName(locale)) < 0;
        });
    for (const DesktopEntry &entry : std::as_const(entries)) {
        const QString trimmed = entry.localizedName(locale).trimmed();
        const QString name = trimmed.isEmpty() ? entry.id : trimmed;
        // The name comes from outside: set apart, it reorders nothing around it.
        auto *item = new QListWidgetItem(
            ApplicationIcon::filling(ApplicationIcon::forIconKey(entry.icon), m_list->iconSize()),
            ShownText::isolated(name), m_list);
        item->setData(nameRole, name);
        item->setData(idRole, entry.id);
        item->setData(pathRole, entry.path);
        item->setToolTip(entry.id.toHtmlEscaped());
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *add = buttons->button(QDialogButtonBox::Ok);
    add->setText(localized(QStringLiteral("settings.privacy.button.add"), QStringLiteral(u"Add…")));
    add->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this, add] { add->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(m_filter, &QLineEdit::textChanged, this, &ApplicationChooser::applyFilter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(420, 480);
}

void ApplicationChooser::applyFilter(const QString &text)
{
    const QString needle = text.trimmed();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool matches = item->data(nameRole).toString().contains(needle, Qt::CaseInsensitive)
            || item->data(idRole).toString().contains(needle, Qt::CaseInsensitive);
        item->setHidden(!matches);
        if (!matches)
            item->setSelected(false);
    }
}

std::optional<IgnoredApp> ApplicationChooser::selectedApplication() const
{
    if (result() != QDialog::Accepted)
        return std::nullopt;
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const QListWidgetItem *item = selected.constFirst();
    return IgnoredApp {item->data(nameRole).toString(), item->data(idRole).toString(),
                       item->data(pathRole).toString()};
}
