#pragma once

#include <QString>

// How the window's widgets show texts: titles of actions and buttons, and names and texts that
// come from outside (entries, tags, application names).
namespace ShownText {

// The text as the title of an action or a button: "&" shows as itself, never as a mnemonic.
QString actionTitle(QString text);

// The text set apart from what surrounds it (a first-strong isolate), so that bidirectional
// controls inside it, such as a right-to-left override, reorder nothing outside it.
QString isolated(const QString &text);

} // namespace ShownText
