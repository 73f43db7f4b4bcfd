/*
 * Declares the general settings pane, built from the settings model, the launch-at-login service
 * and the language manager. All three are held by reference, so each must outlive the pane. The
 * accessors hand out the three controls; the private refresh rereads their values from the
 * sources.
 */
#pragma once

#include "settings/panes/SettingsPaneWidget.h"

class LanguageManager;
class LaunchAtLogin;
class PickerComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class SettingsViewModel;

// Launch at login, the history window's pin button and the interface language.
class GeneralPane : public SettingsPaneWidget
{
    Q_OBJECT

public:
    GeneralPane(SettingsViewModel &model, LaunchAtLogin &launchAtLogin,
                LanguageManager &languageManager, QWidget *parent = nullptr);

    QCheckBox *launchAtLoginSwitch() const { return m_launchAtLogin; }
    QCheckBox *showPinButtonSwitch() const { return m_showPinButton; }
    PickerComboBox *languagePicker() const { return m_languagePicker; }

protected:
    void retranslate() override;

private:
    void refresh();

    SettingsViewModel &m_model;
    LaunchAtLogin &m_launchAtLoginService;
    LanguageManager &m_languageManager;
    // Section boxes start null and are filled through addSection in the constructor.
    QGroupBox *m_generalSection = nullptr;
    QCheckBox *m_launchAtLogin;
    QCheckBox *m_showPinButton;
    QGroupBox *m_languageSection = nullptr;
    QLabel *m_languageLabel;
    PickerComboBox *m_languagePicker;
};
