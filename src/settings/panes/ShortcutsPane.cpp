/*
 * Wires the hot key pane. Checkboxes and the key picker write straight to the SettingsViewModel,
 * and the model's hotkeyChanged signal brings its state back through refresh. The HotkeyRecorder
 * hands a recorded combination to the model's handleRecordedKey and asks the model to name native
 * key codes. Its recording, refusal and end-reason signals redraw the Record button and hint
 * through refreshRecording. Hiding the pane or losing window activation tells the recorder to stop
 * or that the focus is gone.
 */
#include "ShortcutsPane.h"

#include "hotkey/HotkeySettingsManager.h"
#include "l10n/LanguageManager.h"
#include "settings/HotkeyRecorder.h"
#include "settings/SettingsViewModel.h"
#include "settings/panes/PickerComboBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

ShortcutsPane::ShortcutsPane(SettingsViewModel &model, QWidget *parent)
    : SettingsPaneWidget(parent)
    , m_model(model)
    , m_recorder(std::make_unique<HotkeyRecorder>())
{
    QFormLayout *hotkey = addSection(m_hotkeySection);
    m_currentLabel = new QLabel(m_hotkeySection);
    m_current = plainLabel(m_hotkeySection);
    QFont font = m_current->font();
    // The current combination is drawn at 1.3 times the font's size, so a 10 pt font becomes 13
    // pt, and demi-bold.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    m_current->setFont(font);
    m_problem = plainLabel(m_hotkeySection);
    m_problem->setWordWrap(true);
    // refresh shows this label only while the model reports a problem, so it is styled as a
    // warning from the start.
    setWarningStyle(m_problem);
    auto *current = new QHBoxLayout;
    current->setSpacing(12);
    // AlignTop keeps the combination level with the first line when the problem text wraps;
    // stretch factor 1 gives the problem the spare width.
    current->addWidget(m_current, 0, Qt::AlignTop);
    current->addWidget(m_problem, 1);
    hotkey->addRow(m_currentLabel, current);

    QFormLayout *shortcuts = addSection(m_shortcutsSection);
    m_modifiersLabel = new QLabel(m_shortcutsSection);
    auto *modifiers = new QHBoxLayout;
    modifiers->setSpacing(16);
    m_command = new QCheckBox(m_shortcutsSection);
    m_shift = new QCheckBox(m_shortcutsSection);
    m_option = new QCheckBox(m_shortcutsSection);
    m_control = new QCheckBox(m_shortcutsSection);
    for (QCheckBox *box : {m_command, m_shift, m_option, m_control})
        modifiers->addWidget(box);
    modifiers->addStretch();
    shortcuts->addRow(m_modifiersLabel, modifiers);

    m_keyLabel = new QLabel(m_shortcutsSection);
    m_keyPicker = new PickerComboBox(m_shortcutsSection);
    m_keyPicker->setMinimumWidth(120);
    // Each item's text and data are the same key name, so showValue and committed both work with
    // the name.
    for (const QString &name : HotkeySettingsManager::availableKeys())
        m_keyPicker->addItem(name, name);
    shortcuts->addRow(m_keyLabel, m_keyPicker);

    auto *record = new QHBoxLayout;
    m_recordButton = new QPushButton(m_shortcutsSection);
    m_recordingHint = plainLabel(m_shortcutsSection);
    // Why a recording ended takes a sentence or two: it wraps beside the button.
    m_recordingHint->setWordWrap(true);
    setSecondaryStyle(m_recordingHint);
    record->addWidget(m_recordButton, 0, Qt::AlignTop);
    record->addWidget(m_recordingHint, 1);
    shortcuts->addRow(record);
    m_instructions = addFootnote();

    // Each toggle goes to the model at once; refresh blocks these signals when it sets the boxes,
    // so the model's values are not written back to it.
    connect(m_command, &QCheckBox::toggled, &m_model, &SettingsViewModel::setCmdEnabled);
    connect(m_shift, &QCheckBox::toggled, &m_model, &SettingsViewModel::setShiftEnabled);
    connect(m_option, &QCheckBox::toggled, &m_model, &SettingsViewModel::setOptionEnabled);
    connect(m_control, &QCheckBox::toggled, &m_model, &SettingsViewModel::setControlEnabled);
    // committed carries the row index; the row's data, the key name, is what the model receives.
    connect(m_keyPicker, &PickerComboBox::committed, this,
            [this](int index) { m_model.setSelectedKey(m_keyPicker->itemData(index).toString()); });
    // One button both starts and stops; its text and icon follow isRecordingChanged through
    // refreshRecording.
    connect(m_recordButton, &QPushButton::clicked, this, [this] {
        if (m_recorder->isRecording())
            m_recorder->stopRecording();
        else
            m_recorder->startRecording();
    });
    // The recorder passes the key name and the four modifier flags, which reach the model as one
    // combination.
    m_recorder->onKeyRecorded
        = [this](const QString &name, bool command, bool shift, bool option, bool control) {
              m_model.handleRecordedKey(name, command, shift, option, control);
          };
    // The recorder gets key names from the model, so a recorded key is named the same way the
    // model names its keys.
    m_recorder->keyNameOfKey
        = [this](quint32 nativeKeyCode) { return m_model.keyNameOfKey(nativeKeyCode); };
    connect(m_recorder.get(), &HotkeyRecorder::isRecordingChanged, this,
            &ShortcutsPane::refreshRecording);
    connect(m_recorder.get(), &HotkeyRecorder::refusalChanged, this,
            &ShortcutsPane::refreshRecording);
    connect(m_recorder.get(), &HotkeyRecorder::endReasonChanged, this,
            &ShortcutsPane::refreshRecording);
    connect(&m_model, &SettingsViewModel::hotkeyChanged, this, &ShortcutsPane::refresh);

    // Sets every text once; through it refreshRecording and refresh also fill in the current state
    // before the pane is shown.
    retranslate();
}

ShortcutsPane::~ShortcutsPane() = default;

// Closing the window or leaving the pane ends a recording; the desktop hiding the window (its
// Show Desktop, a minimise) takes the focus from it.
void ShortcutsPane::hideEvent(QHideEvent *event)
{
    if (event->spontaneous())
        m_recorder->focusLost();
    else
        m_recorder->stopRecording();
    SettingsPaneWidget::hideEvent(event);
}

// While another window has the focus the keys go there: the recording would keep the hot key
// released for nothing.
bool ShortcutsPane::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        m_recorder->focusLost();
    // The event still goes to the base class; the override only watches for deactivation.
    return SettingsPaneWidget::event(event);
}

void ShortcutsPane::refresh()
{
    m_current->setText(m_model.currentHotkeyText());
    // hotkeyProblem is read twice: once for its text (empty when there is none) and once to decide
    // whether the label shows.
    m_problem->setText(m_model.hotkeyProblem().value_or(QString()));
    m_problem->setVisible(m_model.hotkeyProblem().has_value());
    const std::pair<QCheckBox *, bool> switches[] = {
        {m_command, m_model.cmdEnabled()},
        {m_shift, m_model.shiftEnabled()},
        {m_option, m_model.optionEnabled()},
        {m_control, m_model.controlEnabled()},
    };
    for (const auto &[box, on] : switches) {
        // Without the blocker, setChecked would emit toggled and call the model's setter with the
        // value it has just reported.
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
    m_keyPicker->showValue(m_model.selectedKey());
}

void ShortcutsPane::refreshRecording()
{
    const bool recording = m_recorder->isRecording();
    m_recordButton->setText(
        recording
            ? localized(QStringLiteral("settings.button.recording"), QStringLiteral("Recording..."))
            : localized(QStringLiteral("settings.button.record"), QStringLiteral("Record")));
    m_recordButton->setIcon(QIcon::fromTheme(recording ? QStringLiteral("media-playback-stop")
                                                       : QStringLiteral("media-record")));
    // While recording: the hint, or why the last press was refused. After a recording the
    // focus ended: why it ended.
    const QString notice = recording ? m_recorder->refusal() : m_recorder->endReason();
    m_recordingHint->setText(
        notice.isEmpty() ? localized(QStringLiteral("settings.shortcuts.recording_hint"),
                                     QStringLiteral("Press a key combination, Esc to cancel"))
                         : notice);
    // The style follows the notice: secondary for the plain hint, warning for a refusal or an end
    // reason.
    if (notice.isEmpty())
        setSecondaryStyle(m_recordingHint);
    else
        setWarningStyle(m_recordingHint);
    // With no recording and an empty end reason the row shows only the button.
    m_recordingHint->setVisible(recording || !notice.isEmpty());
}

void ShortcutsPane::retranslate()
{
    m_hotkeySection->setTitle(
        localized(QStringLiteral("settings.hotkey.label"), QStringLiteral("Global Hotkey")));
    m_currentLabel->setText(
        localized(QStringLiteral("settings.current"), QStringLiteral("Current:")));
    m_shortcutsSection->setTitle(
        localized(QStringLiteral("settings.shortcuts.title"), QStringLiteral("Shortcuts")));
    m_modifiersLabel->setText(
        localized(QStringLiteral("settings.shortcuts.modifiers"), QStringLiteral("Modifiers")));
    m_command->setText(
        localized(QStringLiteral("settings.shortcuts.cmd"), QStringLiteral("Super")));
    m_shift->setText(
        localized(QStringLiteral("settings.shortcuts.shift"), QStringLiteral("Shift")));
    m_option->setText(
        localized(QStringLiteral("settings.shortcuts.option"), QStringLiteral("Alt")));
    m_control->setText(
        localized(QStringLiteral("settings.shortcuts.control"), QStringLiteral("Ctrl")));
    m_keyLabel->setText(localized(QStringLiteral("settings.shortcuts.key"), QStringLiteral("Key")));
    // Two localized pieces joined by ": ", e.g. "Instructions: Click Record and press any key"
    // with the fallback texts.
    m_instructions->setText(
        localized(QStringLiteral("settings.instructions.title"), QStringLiteral("Instructions"))
        + QStringLiteral(": ")
        + localized(QStringLiteral("settings.instruction.3"),
                    QStringLiteral("Click Record and press any key")));
    // The Record button's text and the hint are localized in refreshRecording, so it has to run on
    // every language change.
    refreshRecording();
    // The problem beside the combination is told in the new language too.
    refresh();
}
