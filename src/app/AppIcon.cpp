/*
 * Prefers the theme's icon, falling back to the built-in resource.
 */
#include "AppIcon.h"

QIcon AppIcon::icon()
{
    return QIcon::fromTheme(QStringLiteral("larkspool"),
                            QIcon(QStringLiteral(":/icons/larkspool.svg")));
}
