#pragma once

#include <QHash>
#include <QString>

#include <optional>

// An installed application as its desktop entry (a ".desktop" file) describes it.
struct DesktopEntry
{
    // The desktop-file id: the path below the applications folder with "/" turned into "-"
    // and without ".desktop", for example "org.gnome.TextEditor".
    QString id;
    // The file's absolute path.
    QString path;
    QString name;
    // Translated names by locale key, as in "Name[zh_CN]" → "zh_CN".
    QHash<QString, QString> localizedNames;
    // An icon-theme name or an absolute file path.
    QString icon;
    QString startupWMClass;
    // The program the entry needs (TryExec): an absolute path or a name looked up in PATH.
    QString tryExec;
    // The application does not want to be shown in menus.
    bool noDisplay = false;

    // The name for a locale such as "de_DE" or "sr_RS@latin", by the desktop-entry matching
    // rules; the untranslated name when no translation fits.
    QString localizedName(const QString &localeName) const;

    // A string value as the file writes it, with its escapes (\s, \n, \t, \r, \\) read.
    static QString unescaped(const QString &value);

    // Reads the [Desktop Entry] group of the file at path. None when the file cannot be read
    // or is not a visible application (no such group, another Type, or Hidden=true).
    static std::optional<DesktopEntry> read(const QString &path, const QString &id);

    bool operator==(const DesktopEntry &other) const = default;
};
