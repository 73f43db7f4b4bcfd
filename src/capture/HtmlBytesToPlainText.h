#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Bounds on the work of reading one HTML document: the cost of Qt's HTML import grows with the
// square of the nesting depth and with the product of style rules and elements.
namespace HtmlReadingLimits {
// Larger documents are not read.
inline constexpr qsizetype maxBytes = 1024 * 1024;
// Documents whose elements nest deeper are not read.
inline constexpr int maxDepth = 128;
// Characters of style sheet text (and a few for each style element) times the number of
// elements: a document over this is read without its style elements.
inline constexpr qint64 maxStyleWork = 4'000'000;
} // namespace HtmlReadingLimits

// The plain characters of an HTML document as an application put it on the clipboard. The bytes
// are decoded by their byte-order mark (or, without one, UTF-16 recognised by a leading "<"),
// else by the charset their meta tag declares, else as UTF-8. Embedded objects such as images
// give no characters. Nothing the document names (style sheets, images, other files) is loaded.
// A document over the size or depth limit gives an empty string and a line saying why.
QString htmlBytesToPlainText(const QByteArray &html);
