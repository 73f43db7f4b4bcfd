#pragma once

#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/DesktopEntry.h"

#include <QObject>

// The "Launch at Login" switch. Its only state is Larkspool's autostart entry: isEnabled starts
// as whether the entry is in force, and every write makes the entry follow it. When the entry
// cannot be changed the switch returns to the entry's real state on the next turn of the main
// event loop.
class LaunchAtLogin : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)

public:
    explicit LaunchAtLogin(AutostartEntry entry, QObject *parent = nullptr);
    // The entry "larkspool" that starts this program.
    static LaunchAtLogin &shared();

    // The program a login is to start: when the running program is the one Larkspool's
    // installed menu entry names (its TryExec), that entry's path, which stays valid when a
    // folder on the way is a link to a versioned one; else the running program's file.
    static QString programToStart(const QString &runningProgram,
                                  const std::optional<DesktopEntry> &installedEntry);

    bool isEnabled() const { return m_isEnabled; }
    // Every write, also one that keeps the value, is followed by updateRegistration().
    void setEnabled(bool enabled);

    // Writes or removes the entry when it disagrees with isEnabled.
    void updateRegistration();
    // Sets isEnabled from the entry.
    void refreshStatus();

    // Run at start: while the switch is on, an entry of the user's that starts another copy of
    // Larkspool (one left in a build folder, or installed elsewhere before) is written again to
    // start this one. An entry whose command is more than the program alone was written by hand
    // and stays as it is.
    void followRunningProgram();

Q_SIGNALS:
    void isEnabledChanged(bool isEnabled);

private:
    AutostartEntry m_entry;
    bool m_isEnabled;
};
