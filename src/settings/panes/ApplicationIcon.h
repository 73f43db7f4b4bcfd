#pragma once

#include <QIcon>
#include <QString>

class DesktopEntryIndex;

// Icons of installed applications, from their desktop entries. Every application gets one, so
// that the names in a list line up whether their applications have icons or not.
namespace ApplicationIcon {
// A desktop entry's Icon value: a theme icon name, or an absolute path when that is an
// existing regular file; else the generic application icon.
QIcon forIconKey(const QString &iconKey);
// An ignored application's icon: that of the desktop entry at its recorded path, else that of
// the installed application with its id, else the generic application icon.
QIcon forApplication(DesktopEntryIndex &index, const QString &id, const QString &path);
// The icon theme's generic application icon; an empty square of the same room where the theme
// has none.
QIcon generic();
// icon in the middle of an otherwise empty square of size: an icon drawn smaller than a list
// asks for takes the same room as the others.
QIcon filling(const QIcon &icon, QSize size);
} // namespace ApplicationIcon
