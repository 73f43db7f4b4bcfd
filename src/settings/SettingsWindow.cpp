#include "SettingsWindow.h"

#include "l10n/LanguageManager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr QSize defaultSize(760, 540);
constexpr QSize defaultMinimumSize(700, 500);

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
    resize(defaultSize);
    fitPanes();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Once the pane's layout has settled; any number of changes at once make one fit.
    connect(m_view, &SettingsView::paneLayoutChanged, this, [this] {
        if (std::exchange(m_fitQueued, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_fitQueued = false;
                fitPanes();
            },
            Qt::QueuedConnection);
    });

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

void SettingsWindow::fitPanes()
{
    ensurePolished();
    // Laid out for the window's present size, also before it is shown.
    layout()->invalidate();
    layout()->activate();
    const QSize around = size() - m_view->size();
    QSize screen(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screen = primary->availableGeometry().size();
    const QSize minimum
        = (m_view->sizeShowingWholePanes(defaultMinimumSize - around) + around).boundedTo(screen);
    setMinimumSize(minimum);
    const QSize fitted = (m_view->sizeShowingWholePanes(size() - around) + around)
                             .boundedTo(screen)
                             .expandedTo(minimum);
    if (fitted == size())
        return;
    // A window not shown yet keeps its place in the middle of the screen.
    const QPoint centre = geometry().center();
    resize(fitted);
    if (!QWidget::isVisible())
        move(centre - rect().center());
}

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
    if (!QWidget::isVisible()) {
        m_model->handleAppear();
        // What was loaded may need more room than the window was made with.
        fitPanes();
    }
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
