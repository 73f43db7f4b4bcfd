#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QKeyEvent;

// Captures the next key press of the application as a hot key. While recording it filters every
// event of the application: a key press ends the recording (Escape with nothing reported, any
// other key reported with its name and modifiers), a press of a modifier alone keeps it going,
// and no key press or shortcut reaches a window meanwhile. The recording is announced with
// recordingChangedNotification, so the current global hot key can be released and taken again.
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

    // The name a key press gives a hot key: a letter, a digit or one of - = [ ] ; ' , . / ` \;
    // empty for any other key.
    static QString keyName(const QKeyEvent &event);

    KeyRecorded onKeyRecorded;

Q_SIGNALS:
    void isRecordingChanged(bool isRecording);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setRecording(bool recording);

    bool m_isRecording = false;
};
