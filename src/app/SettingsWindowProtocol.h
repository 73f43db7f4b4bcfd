#pragma once

#include <QList>
#include <QString>

class QAction;

// The settings window as the application sees it. The application builds one on the first
// request, with a callback the window calls once it has closed, and drops it then; the next
// request builds a new one. Main thread only.
class SettingsWindowProtocol
{
public:
    virtual ~SettingsWindowProtocol() = default;

    // Whether the window is on screen (not hidden, not minimised).
    virtual bool isVisible() const = 0;
    virtual void setTitle(const QString &title) = 0;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void showAndActivate() = 0;
    virtual void hide() = 0;
    // Makes the application menu's shortcuts work while this window has the focus.
    virtual void addMenuShortcuts(const QList<QAction *> &actions) = 0;
};
