#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;

// Captures the next key press of the application as a hot key. While recording it filters every
// event of the application: Escape ends the recording with nothing reported, a combination that
// can be a global hot key ends it and is reported with its key name and modifiers, and any other
// press is refused with the reason (refusal()) while the recording goes on. A press of a modifier
// alone keeps it going, and no key press or shortcut reaches a window meanwhile. The recording
// is announced with recordingChangedNotification, so the current global hot key can be released
// and taken again. When the window loses the keyboard focus the recording ends with the reason
// told (endReason()): a combination the desktop keeps for itself never reaches Larkspool, and
// the desktop's action (showing the desktop, a window menu, another workspace) takes the focus
// while its modifier is still held.
class HotkeyRecorder : public QObject
{
    Q_OBJECT

public:
    // Posted when recording starts (object true) and ends (false).
    static inline const QString recordingChangedNotification
        = QStringLiteral("hotkeyRecordingChanged");

    using KeyRecorded = std::function<void(const QString &name, bool command, bool shift,
                                           bool option, bool control)>;

    explicit HotkeyRecorder(QObject *parent = nullptr);
    ~HotkeyRecorder() override;

    bool isRecording() const { return m_isRecording; }
    void startRecording();
    void stopRecording();
    // The window lost the keyboard focus: ends a recording and keeps why.
    void focusLost();
    // Why the last press of this recording was refused, in the interface language; empty when
    // none was.
    QString refusal() const;
    // Why the last recording ended when the focus went, in the interface language; empty after
    // any other end, and while recording.
    QString endReason() const;

    // The name a key press gives a hot key: that of its physical key when keyNameOfKey knows
    // it, else that of the key Qt reports (a letter, a digit, one of - = [ ] ; ' , . / ` \,
    // Enter, Tab, Space or F1–F20); empty for any other key.
    QString keyName(const QKeyEvent &event) const;

    KeyRecorded onKeyRecorded;
    // The offered key name of a physical key, by its native key code.
    std::function<std::optional<QString>(quint32 nativeKeyCode)> keyNameOfKey;

Q_SIGNALS:
    void isRecordingChanged(bool isRecording);
    void refusalChanged();
    void endReasonChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Refusal
    {
        none,
        unusableKey,
        needsModifier
    };

    void setRecording(bool recording);
    void setRefusal(Refusal refusal);
    bool handleKeyPress(const QKeyEvent &press);

    bool m_isRecording = false;
    Refusal m_refusal = Refusal::none;
    // The modifiers seen pressed and not yet released during the recording (Carbon bits).
    quint32 m_heldModifiers = 0;
    // Those held when the focus went, when that ended the last recording.
    std::optional<quint32> m_focusLostWith;
};
