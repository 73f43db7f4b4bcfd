#pragma once

#include "model/ClipboardItem.h"

#include <QList>
#include <QUuid>

#include <functional>

class QAction;

// The floating history window as the application sees it. The application builds one with the
// current history and the callbacks, shows it, hands it fresh history snapshots while it
// exists and drops it once it reports that it has hidden; the next request builds a new one.
// Main thread only.
class ClipboardSearchWindowProtocol
{
public:
    struct Callbacks
    {
        // The user picked an entry to paste; the window hides itself right after.
        std::function<void(const ClipboardItem &)> onPasteSelected;
        // The window has finished hiding.
        std::function<void()> onWindowHidden;
        // The user flipped an entry's favourite mark in the list.
        std::function<void(const QUuid &)> onFavoriteToggled;
        // The window has finished hiding with rows marked for edits the history refused, which
        // go with it: why the latest was not saved, for the application to tell.
        std::function<void(const QString &)> onClosedWithEditNotSaved;
    };

    virtual ~ClipboardSearchWindowProtocol() = default;

    // Whether the window is on screen (also while its exit animation runs).
    virtual bool isVisible() const = 0;
    // True from the start of hide()'s exit animation until it has completed, or until a later
    // show() takes over.
    virtual bool isHideAnimationInFlight() const = 0;
    virtual void show() = 0;
    // Takes the window down; onWindowHidden follows once it is gone.
    virtual void hide() = 0;
    // Replaces the listed entries (the whole history, newest first), keeping the current filter
    // and search and the scroll position.
    virtual void updateItems(const QList<ClipboardItem> &items) = 0;
    // Re-titles everything the window shows in the current interface language.
    virtual void applyLocalization() = 0;
    // Makes the application menu's shortcuts work while this window has the focus.
    virtual void addMenuShortcuts(const QList<QAction *> &actions) = 0;
};
