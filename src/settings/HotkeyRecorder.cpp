#include "HotkeyRecorder.h"

#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {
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
} // namespace

HotkeyRecorder::HotkeyRecorder(QObject *parent)
    : QObject(parent)
{ }

HotkeyRecorder::~HotkeyRecorder()
{
    stopRecording();
}

void HotkeyRecorder::startRecording()
{
    if (m_isRecording)
        return;
    QCoreApplication::instance()->installEventFilter(this);
    setRecording(true);
}

void HotkeyRecorder::stopRecording()
{
    if (!m_isRecording)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    setRecording(false);
}

void HotkeyRecorder::setRecording(bool recording)
{
    m_isRecording = recording;
    NotificationCenter::defaultCenter().post(recordingChangedNotification, recording);
    Q_EMIT isRecordingChanged(recording);
}

QString HotkeyRecorder::keyName(const QKeyEvent &event)
{
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QChar(key));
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
        return QString(QChar(key));
    default:
        return {};
    }
}

bool HotkeyRecorder::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease:
        // Nothing of the press reaches the application's shortcuts or widgets.
        event->accept();
        return true;
    case QEvent::KeyPress:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    const auto *press = static_cast<QKeyEvent *>(event);
    if (isModifierKey(press->key()))
        return true;
    const bool cancelled = press->key() == Qt::Key_Escape;
    const Qt::KeyboardModifiers modifiers = press->modifiers();
    const QString name = keyName(*press);
    stopRecording();
    if (!cancelled && onKeyRecorded)
        onKeyRecorded(name, modifiers.testFlag(Qt::MetaModifier),
                      modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier),
                      modifiers.testFlag(Qt::ControlModifier));
    return true;
}
