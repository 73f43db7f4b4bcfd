#pragma once

#include "platform/core/NotificationCenter.h"
#include "settings/panes/SettingsPane.h"

#include <QWidget>

#include <array>

class AboutPane;
class DesktopEntryIndex;
class GeneralPane;
class LanguageManager;
class LaunchAtLogin;
class PrivacyPane;
class QListWidget;
class QStackedWidget;
class QToolButton;
class SettingsViewModel;
class ShortcutsPane;
class StoragePane;

// The settings window's content: Back and Forward over the visited panes, the sidebar of the
// five panes and the selected pane.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        LaunchAtLogin &launchAtLogin;
        LanguageManager &languageManager;
        DesktopEntryIndex &applications;
    };
    static Services sharedServices();

    SettingsView(SettingsViewModel &model, Services services, QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    QListWidget *sidebar() const { return m_sidebar; }
    QWidget *currentPane() const;
    // The least size, from size on, at which every pane shows whole, without scrolling, in the
    // current language and font, given the view's present size.
    QSize sizeShowingWholePanes(QSize size);
    GeneralPane *generalPane() const { return m_general; }
    StoragePane *storagePane() const { return m_storage; }
    PrivacyPane *privacyPane() const { return m_privacy; }
    ShortcutsPane *shortcutsPane() const { return m_shortcuts; }
    AboutPane *aboutPane() const { return m_about; }

Q_SIGNALS:
    // A pane's contents changed what it needs: other texts, a row shown or hidden.
    void paneLayoutChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::array<QWidget *, 5> panes() const;
    void refresh();
    void retranslate();

    SettingsViewModel &m_model;
    QToolButton *m_back;
    QToolButton *m_forward;
    QListWidget *m_sidebar;
    QStackedWidget *m_panes;
    GeneralPane *m_general;
    StoragePane *m_storage;
    PrivacyPane *m_privacy;
    ShortcutsPane *m_shortcuts;
    AboutPane *m_about;
    ScopedObserver m_languageObserver;
};
