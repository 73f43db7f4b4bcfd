#pragma once

#include "capture/IgnoredApp.h"
#include "settings/panes/SettingsPaneWidget.h"

#include <QList>
#include <QPointer>

class DesktopEntryIndex;
class ApplicationChooser;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class SettingsViewModel;

// What Larkspool promises about the user's data, with the privacy policy, and the applications
// whose copies are never recorded.
class PrivacyPane : public SettingsPaneWidget
{
    Q_OBJECT

public:
    PrivacyPane(SettingsViewModel &model, DesktopEntryIndex &applications,
                QWidget *parent = nullptr);

    QListWidget *ignoredAppList() const { return m_list; }
    QLabel *emptyLabel() const { return m_emptyLabel; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    // Opens the application chooser; a chosen application is added.
    ApplicationChooser *chooseIgnoredApp();

protected:
    void retranslate() override;

private:
    void refresh();
    void selectionEdited();

    SettingsViewModel &m_model;
    DesktopEntryIndex &m_applications;
    QGroupBox *m_commitmentSection = nullptr;
    QLabel *m_localTitle;
    QLabel *m_localDetail;
    QLabel *m_trackingTitle;
    QLabel *m_trackingDetail;
    QLabel *m_channelNote;
    QPushButton *m_policyLink;
    QGroupBox *m_ignoredSection = nullptr;
    QLabel *m_emptyLabel;
    QListWidget *m_list;
    QPushButton *m_addButton;
    QPushButton *m_removeButton;
    QLabel *m_footer;
    // The chooser while it is open.
    QPointer<ApplicationChooser> m_chooser;
    // The applications the list shows rows for.
    QList<IgnoredApp> m_shownApps;
};
