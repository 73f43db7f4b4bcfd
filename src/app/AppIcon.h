#pragma once

#include <QIcon>

// Larkspool's own icon: "larkspool" of the icon theme when installed there, else the copy built
// into the program. The windows carry it and the About pane shows it.
namespace AppIcon {
QIcon icon();
} // namespace AppIcon
