#pragma once

#include <QIcon>
#include <QString>

class DesktopEntryIndex;

// Icons of installed applications, from their desktop entries.
namespace ApplicationIcon {
// A desktop entry's Icon value: a theme icon name, or an absolute path when that is an
// existing regular file; else none.
QIcon forIconKey(const QString &iconKey);
// An ignored application's icon: that of the desktop entry at its recorded path, else that of
// the installed application with its id, else the generic application icon.
QIcon forApplication(DesktopEntryIndex &index, const QString &id, const QString &path);
} // namespace ApplicationIcon
