#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

// The X server time of the user's latest key or button press that reached Larkspool: in its
// windows, on its tray icon, or of its global hot key (whose presses the hot key reports here,
// since it takes them out of Qt's event stream). Activation requests carry it.
class X11UserTime final : private QAbstractNativeEventFilter
{
public:
    // Watches Qt's event stream from the first call on; needs a running QGuiApplication.
    static X11UserTime &shared();

    // Takes time when it is later than the one known (server time wraps after 49 days).
    void note(quint32 time);
    // 0 (the X11 "current time") before any input.
    quint32 latest() const { return m_latest; }

private:
    X11UserTime();
    ~X11UserTime() override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    quint32 m_latest = 0;
};
