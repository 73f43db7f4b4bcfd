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

SettingsWindow::SettingsWindow(std::function<void()> onClose)
    : SettingsWindow(std::move(onClose),
                     std::make_shared<SettingsViewModel>(SettingsViewModel::sharedDependencies()),
                     SettingsView::sharedServices())
{ }

SettingsWindow::SettingsWindow(std::function<void()> onClose,
                               std::shared_ptr<SettingsViewModel> model,
                               SettingsView::Services services)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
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
    m_languageObserver = ScopedObserver(LanguageManager::languageChangedNotification,
                                        [self](const Notification &) {
                                            if (self)
                                                self->setTitle(settingsTitle());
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
    const bool appearing = !QWidget::isVisible();
    show();
    raise();
    activateWindow();
    if (appearing)
        m_model->handleAppear();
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
