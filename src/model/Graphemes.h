#pragma once

#include <QString>

// User-perceived characters (grapheme clusters): a letter with its combining marks, an emoji
// with its modifiers. Names people type are limited and cut in these, never in UTF-16 units.
namespace Graphemes {
qsizetype count(const QString &text);
// The first n characters of text; all of it when it has no more.
QString first(const QString &text, qsizetype n);
// The last n characters of text; all of it when it has no more.
QString last(const QString &text, qsizetype n);
} // namespace Graphemes
