#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// An application's XDG autostart entry: the desktop file <id>.desktop in the autostart folder of
// the user's configuration ($XDG_CONFIG_HOME/autostart), which the desktop session reads at
// login. An entry of the same id in a system folder ($XDG_CONFIG_DIRS/autostart) applies unless
// the user's file overrides it.
class AutostartEntry
{
public:
    AutostartEntry(QString desktopId, QString name, QString programPath, QString iconName);

    // The user's entry file.
    QString filePath() const;
    // The program the entry starts when it is written.
    QString programPath() const { return m_programPath; }

    // Whether the session will start the program: the entry in force (the user's, else a
    // system one) exists, is a readable desktop file and is neither Hidden=true nor
    // X-GNOME-Autostart-enabled=false.
    bool isEnabled() const;

    // Writes the user's entry so the session starts the program. On failure gives false and
    // the reason in errorString.
    bool enable(QString *errorString) const;
    // The command line of the user's entry, as its Exec value gives it; none when the user has
    // no entry, or it cannot be read or has no Exec value that can be read.
    std::optional<QStringList> userCommand() const;

    // Removes the user's entry, or, when a system entry of the same id exists, overrides it
    // with a hidden one. On failure gives false and the reason in errorString.
    bool disable(QString *errorString) const;

    // The Exec value, as written in the file, that runs arguments: each argument quoted when
    // the Desktop Entry rules ask for it, "%" doubled, then the escapes of every string value.
    static QString execValue(const QStringList &arguments);
    // The arguments an Exec value, as written in the file, runs: the reverse of execValue();
    // none when its quotes do not close.
    static std::optional<QStringList> execArguments(const QString &value);

private:
    QString systemEntryPath() const;
    bool write(const QStringList &lines, QString *errorString) const;

    QString m_desktopId;
    QString m_name;
    QString m_programPath;
    QString m_iconName;
};
