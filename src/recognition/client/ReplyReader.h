#pragma once

#include "platform/text/RecognizedText.h"
#include "recognition/RecognitionImage.h"

#include <QList>
#include <QMap>
#include <QRect>

#include <optional>
#include <string_view>
#include <vector>

// Puts together the text of one image from the helper's answer, in the original image's pixels.
// Its lines are kept when the engine is sure enough of them, their words put in order, marks read
// twice or from nothing dropped, words parted at an underscore joined, marks checked against the
// shape of their ink (SymbolShapeCheck) and a terminal's characters against its font
// (TerminalGlyphCheck).
class ReplyReader
{
public:
    explicit ReplyReader(const RecognitionImage &image)
        : m_image(image)
    { }

    // The answers that follow are about the part of the page whose top left corner is at origin
    // (RecognitionImage::parts): their boxes lie in the part's pixels.
    void startPart(QPoint origin) { m_partOrigin = origin; }

    // Takes in a line of the helper's answer about the image's text: a line, a word or a symbol.
    void read(std::string_view reply);

    // The text read, its lines in reading order.
    RecognizedText take();

private:
    // The box read, in the original image and on the page.
    bool takeBox(std::string_view *reply, QRect *box, QRect *pageBox);

    // The words of the line read left to right, by their boxes: the engine may give the words
    // of one line in another order (the parts of a line it takes for two lines, right first).
    void orderWords();

    // Whether a box of the page holds no ink: none of its pixels is darker than a letter's
    // faintest edge.
    bool blank(const QRect &pageBox) const;

    // A quote, a bracket, a bar or a capital I read within the box of a symbol beside it in its
    // word and at most half as wide (a quote read on the edge of a 1, a bracket between the slash
    // and t of /tmp, bold and touching in a small title, an I after the l of Ctrl) is that
    // symbol's ink read twice, and one read where the page holds no ink (in the wide gap before a
    // list's cell) is read from nothing: it is dropped. So is a comma or a full stop read beside
    // its own full-width form.
    void dropStrayMarks();

    // Two words of a line of proportional text read apart where an underscore joins them (the
    // engine reads a thin underscore as a space: mei_tanaka as mei tanaka) are one word with the
    // underscore: right of the first word's last letter, two pixels' gap at most from it, runs a
    // stroke a pixel or two high below the line's baseline (where most of its letters end) and a
    // third of its letters' height long at least, up to two pixels' gap from the second word's
    // first letter, and not on under the first word's last letter (an underline). Under an
    // underline (a link), the underscore is the ink reaching below it between the two letters.
    void joinWordsOverUnderscores();
    // The longest run of ink below the underline, in the page's pixels, between the letters last
    // and following of a line (line on the page, with its baseline) whose underline runs on
    // under last; an empty rectangle when there is none.
    QRect underscoreBelowUnderline(const QRect &line, int baseline, const QRect &last,
                                   const QRect &following) const;

    // Ends the line being read: keeps it when the engine is sure enough of it, cleaned up, and
    // notes a terminal's rows, read or not.
    void finishLine();

    // The mean confidence the line being read needs to be kept. A line the engine is unsure of
    // as a whole is no text: a box, an icon or a texture. A line of a character or two needs
    // more (a clock's hands, a window's icon), but on a terminal, where a brace or a bar is a
    // line of its own; a long line of many letters needs less (a shell's prompt).
    int requiredConfidence() const;

    // Corrects the characters of the terminals' rows, terminal by terminal, and reads those of
    // their rows that the engine could not.
    void checkTerminalGlyphs();
    // Reads the narrow glyphs of the terminals' rows by their ink (SymbolShapeCheck), each row by
    // the heights of the capitals and digits its terminal's rows show.
    void readTerminalsNarrowGlyphs();

    // A line read from a terminal's row: its place in m_text.lines, its block, the box on the
    // page of each of its symbols, the row's rectangle on the page, the height of its letters and
    // whether a word of it was read unsurely.
    struct TerminalRow
    {
        qsizetype line = 0;
        int block = 0;
        QList<QRect> symbolBoxes;
        QRect page;
        int textHeight = 0;
        bool unsure = false;
    };

    const RecognitionImage &m_image;
    QPoint m_partOrigin;
    RecognizedText m_text;
    QList<QRect> m_symbolBoxes;
    std::vector<TerminalRow> m_terminalRows;
    std::optional<RecognizedLine> m_line;
    std::vector<int> m_confidences;
    bool m_wordKept = false;
    // The line of the page being read, and its place on the page; the block of each line read.
    qsizetype m_lineIndex = -1;
    const RecognitionImage::Placement *m_placement = nullptr;
    std::vector<int> m_blocks;
    // The rows of each terminal (by its block) that the engine could not read, on the page.
    QMap<int, QList<QRect>> m_unreadTerminalRows;
};
