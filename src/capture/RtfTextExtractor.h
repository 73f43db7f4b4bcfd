#pragma once

#include <QByteArrayView>
#include <QString>

// Reads the plain characters of an RTF document, as word processors and text editors put it on
// the clipboard: text in every group except the destinations that hold no document text (font
// and colour tables, style sheets, document information, pictures, headers and footers, field
// instructions and every "\*" destination); paragraph and line breaks as "\n", tabs as "\t";
// "\'hh" bytes decoded with the code page of the current font or of the document; "\uN"
// characters with their "\ucN" fallbacks skipped. Malformed input (unbalanced braces, truncated
// escapes, stray bytes) gives the text read so far, never a failure.
class RtfTextExtractor
{
public:
    // The text of the document; an empty string when the data does not start as RTF ("{\rtf").
    static QString plainText(QByteArrayView rtf);
};
