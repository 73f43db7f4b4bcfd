#pragma once

#include <QByteArrayView>
#include <QString>

// Reads the plain characters of an RTF document, as word processors and text editors put it on
// the clipboard: text in every group except the destinations that hold no document text (font
// and colour tables, style sheets, document information, pictures, headers and footers, field
// instructions and every "\*" destination); paragraph and line breaks as "\n", tabs as "\t";
// "\'hh" bytes decoded with the code page of the current font or of the document; "\uN"
// characters with their "\ucN" fallbacks skipped. Malformed input (unbalanced braces, truncated
// escapes, stray bytes) gives the text read so far, never a failure. Reading takes time in
// proportion to the size and memory in proportion to the text; groups nested beyond a depth
// limit are read as part of the deepest group kept.
class RtfTextExtractor
{
public:
    // Larger documents are not read (a line says so).
    static constexpr qsizetype maxBytes = 16 * 1024 * 1024;
    static constexpr qsizetype maxGroupDepth = 1024;

    // The text of the document; an empty string when the data does not start as RTF ("{\rtf").
    static QString plainText(QByteArrayView rtf);
};
