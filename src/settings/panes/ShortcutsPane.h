#pragma once

#include "settings/panes/SettingsPaneWidget.h"

#include <memory>

class HotkeyRecorder;
class PickerComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class SettingsViewModel;

// The global hot key: four modifier switches, a key picker, and Record, which takes the next
// key press as the new combination. A combination that is refused, or that could not be
// registered, is explained beside the current one. Recording ends when the window loses the
// focus or goes away.
class ShortcutsPane : public SettingsPaneWidget
{
    Q_OBJECT

public:
    explicit ShortcutsPane(SettingsViewModel &model, QWidget *parent = nullptr);
    ~ShortcutsPane() override;

    QLabel *currentHotkeyLabel() const { return m_current; }
    QLabel *hotkeyProblemLabel() const { return m_problem; }
    QLabel *recordingHintLabel() const { return m_recordingHint; }
    QCheckBox *commandSwitch() const { return m_command; }
    QCheckBox *shiftSwitch() const { return m_shift; }
    QCheckBox *optionSwitch() const { return m_option; }
    QCheckBox *controlSwitch() const { return m_control; }
    PickerComboBox *keyPicker() const { return m_keyPicker; }
    QPushButton *recordButton() const { return m_recordButton; }
    HotkeyRecorder &recorder() const { return *m_recorder; }

protected:
    void retranslate() override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refresh();
    void refreshRecording();

    SettingsViewModel &m_model;
    // Goes before the pane's widgets, so it never sees an event of one being torn down.
    const std::unique_ptr<HotkeyRecorder> m_recorder;
    QGroupBox *m_hotkeySection = nullptr;
    QLabel *m_currentLabel;
    QLabel *m_current;
    QLabel *m_problem;
    QGroupBox *m_shortcutsSection = nullptr;
    QLabel *m_modifiersLabel;
    QCheckBox *m_command;
    QCheckBox *m_shift;
    QCheckBox *m_option;
    QCheckBox *m_control;
    QLabel *m_keyLabel;
    PickerComboBox *m_keyPicker;
    QPushButton *m_recordButton;
    QLabel *m_recordingHint;
    QLabel *m_instructions;
};
