#pragma once

#include "app/SettingsWindowProtocol.h"
#include "platform/core/NotificationCenter.h"
#include "settings/SettingsView.h"
#include "settings/SettingsViewModel.h"

#include <QWidget>

class HotkeyManager;

#include <functional>
#include <memory>

// The settings window: the settings view, above ordinary windows, titled with the selected pane
// in the interface language. It offers no minimise button (where the window manager honours the
// hints), and showing it brings it back from minimised anyway. It reports each close to its
// owner, which then drops it: every opening builds a fresh window and view model.
class SettingsWindow : public QWidget, public SettingsWindowProtocol
{
    Q_OBJECT

public:
    SettingsWindow(std::function<void()> onClose, HotkeyManager &hotkeys);
    SettingsWindow(std::function<void()> onClose, std::shared_ptr<SettingsViewModel> model,
                   SettingsView::Services services);
    ~SettingsWindow() override;

    bool isVisible() const override;
    void setTitle(const QString &title) override;
    void showAndActivate() override;
    void hide() override;
    void addMenuShortcuts(const QList<QAction *> &actions) override;

    SettingsViewModel &model() const { return *m_model; }
    SettingsView &view() const { return *m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Grows the window, and the least size it can be given, until every pane shows whole in the
    // current language and font. Where the screen is too small for that, the panes scroll.
    void fitPanes();

    const std::function<void()> m_onCloseHandler;
    // Shared with a running update check, which may outlive the window.
    const std::shared_ptr<SettingsViewModel> m_model;
    SettingsView *m_view;
    ScopedObserver m_languageObserver;
    ScopedObserver m_paneTitleObserver;
    bool m_fitQueued = false;
};
