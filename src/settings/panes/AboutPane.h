/*
 * Declares the settings pane for the application's identity, update check and links, built from a
 * SettingsViewModel. Its accessors hand out the pane's widgets, and retranslate is the
 * SettingsPaneWidget override that resets its texts. Each link row pairs a title label with a link
 * button. The row's destination, shown text and copied text are passed to addLinkRow as functions
 * returning strings, not as fixed strings.
 */
#pragma once

#include "settings/panes/SettingsPaneWidget.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class SettingsViewModel;

// Larkspool's name and version with Check for Updates and its outcome, the maker's links and
// the support address.
class AboutPane : public SettingsPaneWidget
{
    Q_OBJECT

public:
    explicit AboutPane(SettingsViewModel &model, QWidget *parent = nullptr);

    QLabel *iconLabel() const { return m_icon; }
    QLabel *versionLabel() const { return m_version; }
    QPushButton *checkForUpdatesButton() const { return m_checkButton; }
    QProgressBar *progressIndicator() const { return m_progress; }
    QLabel *statusIcon() const { return m_statusIcon; }
    QLabel *statusMessage() const { return m_statusMessage; }
    // The link buttons: website, documentation, feedback, community.
    QList<QPushButton *> linkButtons() const;

protected:
    void retranslate() override;

private:
    // A titled link. The four link members below are value-initialised, so both pointers start
    // null.
    struct LinkRow
    {
        QLabel *title;
        QPushButton *link;
    };
    LinkRow addLinkRow(QWidget *section, const std::function<QString()> &destination,
                       const std::function<QString()> &displayText,
                       const std::function<QString()> &copyText);
    void refreshUpdateCheck();

    // Held by reference: the model must outlive the pane.
    SettingsViewModel &m_model;
    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_version;
    QPushButton *m_checkButton;
    QProgressBar *m_progress;
    QLabel *m_statusIcon;
    QLabel *m_statusMessage;
    QGroupBox *m_aboutSection = nullptr;
    QGroupBox *m_linksSection = nullptr;
    QGroupBox *m_supportSection = nullptr;
    LinkRow m_website {};
    LinkRow m_docs {};
    LinkRow m_feedback {};
    LinkRow m_community {};
    QLabel *m_credit;
    QList<std::function<void()>> m_linkRefreshers;
};
