#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Text found in an image. Every box is in the image's own pixels, y pointing down.
struct RecognizedSymbol
{
    QString text;
    QRect box;
};

struct RecognizedWord
{
    QString text;
    QRect box;
    QList<RecognizedSymbol> symbols;
};

struct RecognizedLine
{
    QString text;
    QRect box;
    QList<RecognizedWord> words;
};

struct RecognizedText
{
    QList<RecognizedLine> lines;

    bool isEmpty() const { return lines.isEmpty(); }
    // The lines' texts, one per line, joined by line feeds.
    QString transcript() const;
};

// The text of a line made of these words: nothing between two CJK characters (Chinese and
// Japanese are written without spaces) but between two words of them set apart by a blank about
// half as wide as they are high, nor before a CJK mark that closes or parts what comes
// before it (a full-width comma after a Latin word) or after one that opens what follows, one
// space between any other two words.
QString joinRecognizedWords(const QList<RecognizedWord> &words);
// The text of a word made of these symbols.
QString joinRecognizedSymbols(const QList<RecognizedSymbol> &symbols);
