#pragma once

#include "settings/panes/SettingsPaneWidget.h"

#include <QPointer>

class PickerComboBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;
class SettingsViewModel;

// The image format of new captures, the history capacity with the figures of what the history
// holds, and Clear History.
class StoragePane : public SettingsPaneWidget
{
    Q_OBJECT

public:
    explicit StoragePane(SettingsViewModel &model, QWidget *parent = nullptr);

    PickerComboBox *imageFormatPicker() const { return m_formatPicker; }
    PickerComboBox *historyLimitPicker() const { return m_limitPicker; }
    QLabel *currentUsageLabel() const { return m_currentUsage; }
    QLabel *diskUsageLabel() const { return m_diskUsage; }
    QPushButton *clearButton() const { return m_clearButton; }
    QLabel *clearCaptionLabel() const { return m_clearCaption; }
    // Asks whether to clear the history; Clear clears it, Cancel does nothing.
    QMessageBox *confirmClearHistory();

protected:
    void retranslate() override;

private:
    void refresh();
    void retranslateClearAlert();

    SettingsViewModel &m_model;
    QGroupBox *m_formatSection = nullptr;
    QLabel *m_formatLabel;
    PickerComboBox *m_formatPicker;
    QLabel *m_formatNote;
    QGroupBox *m_capacitySection = nullptr;
    QLabel *m_keepHistoryLabel;
    PickerComboBox *m_limitPicker;
    QLabel *m_currentUsageLabel;
    QLabel *m_currentUsage;
    QLabel *m_diskUsageLabel;
    QLabel *m_diskUsage;
    QLabel *m_favoritesLabel;
    QLabel *m_favoritesValue;
    QGroupBox *m_clearSection = nullptr;
    QLabel *m_clearTitle;
    QLabel *m_clearCaption;
    QPushButton *m_clearButton;
    // The Clear History question while it is open.
    QPointer<QMessageBox> m_clearAlert;
};
