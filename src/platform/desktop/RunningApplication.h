#pragma once

#include <QMetaType>
#include <QString>

// An application as seen through one of its top-level windows.
struct RunningApplication
{
    // The X11 window the application was seen through.
    quint64 windowId = 0;
    // The process that owns the window; 0 when the window does not say.
    qint64 pid = 0;
    // The application's identifier: its desktop-entry id where one is known (for example
    // "org.gnome.TextEditor"), else its window class as reported. Empty when unknown.
    QString bundleIdentifier;
    // The name to show (the desktop entry's, in the user's language); empty when unknown.
    QString localizedName;
    // The window's WM_CLASS: its instance name and its class name ("xterm", "XTerm"); empty
    // when the window has none.
    QString windowInstance;
    QString windowClass;

    bool operator==(const RunningApplication &other) const = default;
};

Q_DECLARE_METATYPE(RunningApplication)
