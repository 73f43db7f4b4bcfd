#pragma once

#include <QByteArray>
#include <QString>

// The plain characters of an HTML document as an application put it on the clipboard. The bytes
// are decoded by their byte-order mark (or, without one, UTF-16 recognised by a leading "<"),
// else by the charset their meta tag declares, else as UTF-8. Embedded objects such as images
// give no characters.
QString htmlBytesToPlainText(const QByteArray &html);
