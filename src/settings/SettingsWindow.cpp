#include "SettingsWindow.h"

#include "l10n/LanguageManager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QString settingsTitle()
{
    return localized(QStringLiteral("settings.window.title"), QStringLiteral("Settings"));
}
} // namespace

SettingsWindow::SettingsWindow(std::function<void()> onClose, HotkeyManager &hotkeys)
    : SettingsWindow(
        std::move(onClose),
        std::make_shared<SettingsViewModel>(SettingsViewModel::sharedDependencies(hotkeys)),
        SettingsView::sharedServices())
{ }

SettingsWindow::SettingsWindow(std::function<void()> onClose,
                               std::shared_ptr<SettingsViewModel> model,
                               SettingsView::Services services)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
                  | Qt::WindowStaysOnTopHint)
    , m_onCloseHandler(std::move(onClose))
    , m_model(std::move(model))
    , m_view(new SettingsView(*m_model, services, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setWindowTitle(settingsTitle());
    resize(760, 540);
    setMinimumSize(700, 500);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    QPointer self(this);
    // The pane's title in the new language: the title never turns into "Settings" for a pane.
    m_languageObserver = ScopedObserver(
        LanguageManager::languageChangedNotification, [self](const Notification &) {
            if (self)
                self->setTitle(settingsPaneTitle(self->m_model->selectedPane()));
        });
    m_paneTitleObserver
        = ScopedObserver(SettingsViewModel::settingsPaneTitleChangedNotification,
                         [self](const Notification &notification) {
                             if (self && notification.object.typeId() == QMetaType::QString)
                                 self->setTitle(notification.object.toString());
                         });
}

SettingsWindow::~SettingsWindow() = default;

bool SettingsWindow::isVisible() const
{
    return QWidget::isVisible() && !isMinimized();
}

void SettingsWindow::setTitle(const QString &title)
{
    setWindowTitle(title);
}

void SettingsWindow::showAndActivate()
{
    // Loaded before the window maps, so that it appears with its pane's title.
    if (!QWidget::isVisible())
        m_model->handleAppear();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void SettingsWindow::hide()
{
    QWidget::hide();
}

void SettingsWindow::addMenuShortcuts(const QList<QAction *> &actions)
{
    for (QAction *action : actions) {
        if (action)
            addAction(action);
    }
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_onCloseHandler)
        m_onCloseHandler();
}
