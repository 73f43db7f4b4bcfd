/*
 * Records one global hot key from the keyboard by filtering every event the application receives
 * while recording is on. `startRecording` installs the filter and `stopRecording` removes it.
 * Between the two, `eventFilter` swallows key releases and shortcut overrides and passes presses
 * to `handleKeyPress`. That method either refuses the key, with a reason shown through `refusal`,
 * or stops recording and reports the key through `onKeyRecorded`. `m_heldModifiers` follows the
 * modifier keys held down, only so that `focusLost` can record them and `endReason` can explain
 * why recording ended.
 */
#include "HotkeyRecorder.h"

#include "hotkey/HotkeySettings.h"
#include "hotkey/HotkeySettingsManager.h"
#include "l10n/LanguageManager.h"
#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <utility>

namespace {
// Pressing any of these keys alone never finishes a recording. CapsLock, NumLock, AltGr and the
// Hyper keys count here but give no Carbon bit below, so they leave the held set unchanged.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// The hot-key modifier a modifier key gives (a Carbon bit); 0 for the others.
quint32 carbonModifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return CarbonModifier::shift;
    case Qt::Key_Control:
        return CarbonModifier::control;
    case Qt::Key_Alt:
        return CarbonModifier::option;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return CarbonModifier::command;
    default:
        return 0;
    }
}

// The offered name of the key Qt reports; empty when it has none.
QString qtKeyName(int key)
{
    // Qt codes for A–Z and 0–9 equal their ASCII characters, so Key_A (0x41) becomes "A".
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QChar(key));
    // The function keys have consecutive Qt codes: Key_F5 gives 5 - 1 + 1 = 5, so "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    switch (key) {
    case Qt::Key_Minus:
    case Qt::Key_Equal:
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
    case Qt::Key_Semicolon:
    case Qt::Key_Apostrophe:
    case Qt::Key_Comma:
    case Qt::Key_Period:
    case Qt::Key_Slash:
    case Qt::Key_QuoteLeft:
    case Qt::Key_Backslash:
        // These punctuation keys also have codes equal to their character.
        return QString(QChar(key));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("Enter");
    case Qt::Key_Tab:
        return QStringLiteral("Tab");
    case Qt::Key_Space:
        return QStringLiteral("Space");
    default:
        return {};
    }
}
} // namespace

HotkeyRecorder::HotkeyRecorder(QObject *parent)
    : QObject(parent)
{ }

HotkeyRecorder::~HotkeyRecorder()
{
    // A recorder destroyed mid-recording still removes its application-wide filter and posts that
    // recording is off.
    stopRecording();
}

void HotkeyRecorder::startRecording()
{
    if (m_isRecording)
        return;
    // Installed on the application, the filter sees key events bound for every object.
    QCoreApplication::instance()->installEventFilter(this);
    setRefusal(Refusal::none);
    m_heldModifiers = 0;
    // `std::exchange` empties the last end reason; the optional tests its presence, so a stored 0
    // (focus lost with no modifier) also emits.
    if (std::exchange(m_focusLostWith, std::nullopt))
        Q_EMIT endReasonChanged();
    setRecording(true);
}

void HotkeyRecorder::stopRecording()
{
    if (!m_isRecording)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    setRefusal(Refusal::none);
    setRecording(false);
}

void HotkeyRecorder::focusLost()
{
    if (!m_isRecording)
        return;
    // `stopRecording` touches neither `m_heldModifiers` nor `m_focusLostWith`, so the modifiers
    // still held are read after it. The reason is emitted last, once recording is already off.
    stopRecording();
    m_focusLostWith = m_heldModifiers;
    Q_EMIT endReasonChanged();
}

QString HotkeyRecorder::endReason() const
{
    if (!m_focusLostWith)
        return {};
    // An empty set means plain focus loss; any bit means a combination with that modifier went
    // elsewhere.
    if (*m_focusLostWith == 0)
        return localized(QStringLiteral("settings.shortcuts.recording_ended.focus_lost"),
                         QStringLiteral("Recording stopped: the window lost the keyboard focus."));
    // A modifier was still down: the desktop acted on a combination with it.
    return localized(QStringLiteral("settings.shortcuts.recording_ended.desktop_took_keys"),
                     QStringLiteral("Recording stopped: the desktop took that %1 combination for "
                                    "itself before Larkspool saw it. Choose another one."))
        .arg(HotkeySettings::modifierNames(*m_focusLostWith).join(u'+'));
}

void HotkeyRecorder::setRecording(bool recording)
{
    m_isRecording = recording;
    NotificationCenter::defaultCenter().post(recordingChangedNotification, recording);
    Q_EMIT isRecordingChanged(recording);
}

QString HotkeyRecorder::refusal() const
{
    switch (m_refusal) {
    case Refusal::none:
        break;
    case Refusal::unusableKey:
        return localized(QStringLiteral("hotkey.rule.unusable_key"),
                         QStringLiteral("This key cannot be part of a hot key."));
    case Refusal::needsModifier:
        return HotkeySettings::globalRuleText();
    }
    return {};
}

void HotkeyRecorder::setRefusal(Refusal refusal)
{
    // Emits only on a real change, so clearing an empty refusal signals nothing.
    if (refusal == m_refusal)
        return;
    m_refusal = refusal;
    Q_EMIT refusalChanged();
}

QString HotkeyRecorder::keyName(const QKeyEvent &event) const
{
    // A hot key names a physical key: with a Cyrillic layout, Super and the key of V is V.
    if (keyNameOfKey && event.nativeScanCode() != 0) {
        if (const auto name = keyNameOfKey(event.nativeScanCode()))
            return *name;
    }
    return qtKeyName(event.key());
}

bool HotkeyRecorder::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
        // A modifier let go is no longer held; the release itself reaches nothing.
        m_heldModifiers &= ~carbonModifierOfKey(static_cast<QKeyEvent *>(event)->key());
        event->accept();
        return true;
    case QEvent::ShortcutOverride:
        // Nothing of the press reaches the application's shortcuts or widgets.
        event->accept();
        return true;
    case QEvent::KeyPress:
        return handleKeyPress(*static_cast<QKeyEvent *>(event));
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool HotkeyRecorder::handleKeyPress(const QKeyEvent &press)
{
    if (isModifierKey(press.key())) {
        m_heldModifiers |= carbonModifierOfKey(press.key());
        return true;
    }
    if (press.key() == Qt::Key_Escape) {
        stopRecording();
        return true;
    }
    // The combination comes from the press's own modifier flags, not from `m_heldModifiers`.
    const Qt::KeyboardModifiers modifiers = press.modifiers();
    const QString name = keyName(press);
    const auto keyCode = HotkeySettingsManager::keyCode(name);
    // An empty name or a key without a key code keeps recording on, so another key can be tried.
    if (name.isEmpty() || !keyCode) {
        setRefusal(Refusal::unusableKey);
        return true;
    }
    quint32 carbonModifiers = 0;
    if (modifiers.testFlag(Qt::MetaModifier))
        carbonModifiers |= CarbonModifier::command;
    if (modifiers.testFlag(Qt::ShiftModifier))
        carbonModifiers |= CarbonModifier::shift;
    if (modifiers.testFlag(Qt::AltModifier))
        carbonModifiers |= CarbonModifier::option;
    if (modifiers.testFlag(Qt::ControlModifier))
        carbonModifiers |= CarbonModifier::control;
    // `HotkeySettings` decides whether the combination may be global. A refused one also leaves
    // recording running.
    if (!HotkeySettings {*keyCode, carbonModifiers}.canBeGlobal()) {
        setRefusal(Refusal::needsModifier);
        return true;
    }
    // Recording is off before the callback runs, so the callback already sees it stopped.
    stopRecording();
    if (onKeyRecorded)
        onKeyRecorded(name, modifiers.testFlag(Qt::MetaModifier),
                      modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier),
                      modifiers.testFlag(Qt::ControlModifier));
    return true;
}
