/*
 * Builds the settings content: Back and Forward buttons, a sidebar with one row per pane, and a
 * stack holding each pane inside a frameless scroll area. Navigation goes through the
 * SettingsViewModel: the sidebar and buttons call it, and its paneChanged signal drives refresh,
 * which brings the stack, the sidebar row and the button states in line with it. refresh uses a
 * pane's enum value as both its sidebar row and its stack index, so allSettingsPanes and panes()
 * must list the panes in that order. Each pane's layout requests come out as paneLayoutChanged.
 */
#include "SettingsView.h"

#include "app/LaunchAtLogin.h"
#include "l10n/LanguageManager.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "settings/SettingsViewModel.h"
#include "settings/panes/AboutPane.h"
#include "settings/panes/GeneralPane.h"
#include "settings/panes/ListRowHeight.h"
#include "settings/panes/PrivacyPane.h"
#include "settings/panes/ShortcutsPane.h"
#include "settings/panes/StoragePane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Lays out what changed in widget, innermost first, also while it is hidden (a hidden widget
// otherwise waits until it is shown, and reports the sizes it had before).
void activateLayouts(QWidget *widget)
{
    // findChildren lists a widget before its descendants, so walking the list backwards activates
    // inner layouts before the ones that hold them.
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QLayout *layout = (*child)->layout())
            layout->activate();
    }
    if (QLayout *layout = widget->layout())
        layout->activate();
}

QWidget *scrollable(QWidget *pane)
{
    auto *area = new QScrollArea;
    area->setWidget(pane);
    // The pane is resized to fill the viewport (not below its minimum size), so its width follows
    // the area's.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}
} // namespace

SettingsView::Services SettingsView::sharedServices()
{
    return {LaunchAtLogin::shared(), LanguageManager::shared(), DesktopEntryIndex::shared()};
}

SettingsView::SettingsView(SettingsViewModel &model, Services services, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this))
    , m_sidebar(new QListWidget(this))
    , m_panes(new QStackedWidget(this))
    , m_general(new GeneralPane(model, services.launchAtLogin, services.languageManager))
    , m_storage(new StoragePane(model))
    , m_privacy(new PrivacyPane(model, services.applications))
    , m_shortcuts(new ShortcutsPane(model))
    , m_about(new AboutPane(model))
{
    m_back->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
    m_back->setArrowType(Qt::LeftArrow);
    m_forward->setIcon(QIcon::fromTheme(QStringLiteral("go-next")));
    m_forward->setArrowType(Qt::RightArrow);
    auto *toolbar = new QHBoxLayout;
    toolbar->addWidget(m_back);
    toolbar->addWidget(m_forward);
    toolbar->addStretch();

    for (const SettingsPane pane : allSettingsPanes) {
        auto *item = new QListWidgetItem(QIcon::fromTheme(settingsPaneIconName(pane)), QString(),
                                         m_sidebar);
        item->setData(Qt::UserRole, int(pane));
    }
    m_sidebar->setIconSize(QSize(18, 18));
    m_sidebar->setMinimumWidth(185);
    m_sidebar->setMaximumWidth(210);
    // setWidget and addWidget reparent each pane into the stack, which owns it from then on. The
    // filter goes on the pane itself, not its scroll area, so eventFilter sees the pane's own
    // layout requests.
    for (QWidget *pane : panes()) {
        m_panes->addWidget(scrollable(pane));
        pane->installEventFilter(this);
    }

    auto *columns = new QHBoxLayout;
    columns->addWidget(m_sidebar);
    columns->addWidget(m_panes, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(columns, 1);

    connect(m_back, &QToolButton::clicked, &m_model, &SettingsViewModel::goBack);
    connect(m_forward, &QToolButton::clicked, &m_model, &SettingsViewModel::goForward);
    // Only user selections record history: refresh sets the row with the sidebar's signals
    // blocked, so following the model never comes back here.
    connect(m_sidebar, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // A deselection keeps the pane.
        if (item)
            m_model.selectPane(SettingsPane(item->data(Qt::UserRole).toInt()), true);
    });
    connect(&m_model, &SettingsViewModel::paneChanged, this, &SettingsView::refresh);
    m_languageObserver = ScopedObserver(LanguageManager::languageChangedNotification,
                                        [self = QPointer(this)](const Notification &) {
                                            if (self)
                                                self->retranslate();
                                        });

    // paneChanged only reports later changes, so the texts and the model's current pane are shown
    // here once.
    retranslate();
    refresh();
}

QWidget *SettingsView::currentPane() const
{
    // Every page of the stack is a QScrollArea made by scrollable, so the cast holds.
    return static_cast<QScrollArea *>(m_panes->currentWidget())->widget();
}

std::array<QWidget *, 5> SettingsView::panes() const
{
    return {m_general, m_storage, m_privacy, m_shortcuts, m_about};
}

QSize SettingsView::sizeShowingWholePanes(QSize size)
{
    // What lies around the panes: the sidebar, the Back and Forward buttons, the margins.
    layout()->invalidate();
    layout()->activate();
    // Example: a view of 800×600 whose stack is 600×550 gives around 200×50, and a requested
    // 800×600 then starts from 600×550.
    const QSize around = this->size() - m_panes->size();
    // As wide as the widest pane needs, then as tall as the tallest pane is at that width.
    int width = size.width() - around.width();
    for (QWidget *pane : panes()) {
        // Panes other than the current one are hidden, so their layouts are activated first or
        // their hints would be stale.
        activateLayouts(pane);
        width = std::max(width, pane->minimumSizeHint().width());
    }
    int height = size.height() - around.height();
    for (const QWidget *pane : panes()) {
        // heightForWidth counts text that wraps at the chosen width.
        height = std::max(height,
                          pane->hasHeightForWidth() ? pane->heightForWidth(width)
                                                    : pane->sizeHint().height());
    }
    return QSize(width, height) + around;
}

bool SettingsView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        Q_EMIT paneLayoutChanged();
    // The event is passed on, not consumed, so the pane still lays itself out.
    return QWidget::eventFilter(watched, event);
}

void SettingsView::refresh()
{
    const int index = int(m_model.selectedPane());
    m_panes->setCurrentIndex(index);
    // Without the blocker, setting the row would call selectPane with history recording, adding an
    // entry on every Back or Forward.
    const QSignalBlocker blocker(m_sidebar);
    m_sidebar->setCurrentRow(index);
    m_back->setEnabled(m_model.canGoBack());
    m_forward->setEnabled(m_model.canGoForward());
}

void SettingsView::retranslate()
{
    for (int row = 0; row < m_sidebar->count(); ++row) {
        QListWidgetItem *item = m_sidebar->item(row);
        // Rows were created in allSettingsPanes order, so a row index picks its pane.
        item->setText(settingsPaneTitle(allSettingsPanes[row]));
        // Rows with room around their titles, in every language.
        item->setSizeHint(QSize(
            0, listRowHeight(m_sidebar->font(), item->text(), m_sidebar->iconSize().height(), 6)));
    }
}
