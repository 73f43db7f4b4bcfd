#include "recognition/checks/TerminalGlyphCheck.h"

#include "support/QtPrinters.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// What a terminal's row shows, and what the engine typically reads there: a 1 taken for an l,
// "so" for "s0", a closing curly quote for a straight one, a caret for 人.
struct Reading
{
    QString shown;
    QString misread;
};
const Reading fileNames {QStringLiteral("crt1.o libEGL.so.1 ‘count_rows’"),
                         QStringLiteral("crtl.o libEGL.s0.l ‘count_rows'")};
const Reading caret {QStringLiteral("^"), QStringLiteral("人")};
// A capital read as its small letter, a bar as an l.
const Reading capitals {QStringLiteral("Shift+V | ;"), QStringLiteral("Shift+v l ;")};
// A zero with a dot inside, alone, read as an at sign, a copyright sign or a nine (a nine stays
// one).
const Reading zero {QStringLiteral("upgraded, 0 removed, 0 held, 0 of 9"),
                    QStringLiteral("upgraded, @ removed, \u00a9 held, 9 of 9")};
// Marks the engine leaves out after a word, each shown in misread as unread (the row's first
// word gives the grid's pitch).
constexpr QChar unread = u'\uFFFF';
const Reading missedMarks {QStringLiteral("rows_count }, ^~~~ a;"),
                           QStringLiteral("rows_count }\uFFFF ^\uFFFF\uFFFF\uFFFF a\uFFFF")};

// A row of text drawn dark on white, as the engine's page holds it, and the row as the engine
// misreads it: each character of misread (but those unread) a symbol with the box of the ink
// shown at its place.
struct DrawnRow
{
    QImage page;
    RecognizedLine line;
    QList<QRect> symbolBoxes;
};

// Draws the row in font; on a terminal's grid of cells (each character at its cell, as a terminal
// draws it) or as running text.
DrawnRow drawRow(const Reading &reading, const QFont &font, bool onCells)
{
    const QString &shown = reading.shown;
    const QString &misread = reading.misread;
    const QFontMetrics metrics(font);
    const int pitch = metrics.horizontalAdvance(u'0');
    constexpr int margin = 4;
    QList<int> lefts;
    for (qsizetype i = 0; i <= shown.size(); ++i)
        lefts.append(margin
                     + (onCells ? int(i) * pitch : metrics.horizontalAdvance(shown.left(i))));
    QImage canvas(lefts.last() + margin, metrics.height() + 2 * margin, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(QColor(0x20, 0x20, 0x20));
        const int baseline = margin + metrics.ascent();
        if (!onCells)
            painter.drawText(QPoint(margin, baseline), shown);
        for (qsizetype i = 0; onCells && i < shown.size(); ++i)
            painter.drawText(QPoint(lefts.at(i), baseline), shown.mid(i, 1));
    }
    DrawnRow row {canvas.convertToFormat(QImage::Format_Grayscale8), {}, {}};
    bool wordStarts = true;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i) == u' ') {
            wordStarts = true;
            continue;
        }
        if (misread.at(i) == unread)
            continue;
        QRect ink;
        for (int y = 0; y < row.page.height(); ++y) {
            for (int x = lefts.at(i); x < lefts.at(i + 1); ++x) {
                if (row.page.pixel(x, y) != qRgb(255, 255, 255))
                    ink |= QRect(x, y, 1, 1);
            }
        }
        if (wordStarts)
            row.line.words.append(RecognizedWord {});
        wordStarts = false;
        RecognizedWord &word = row.line.words.last();
        word.text += misread.at(i);
        word.symbols.append({misread.mid(i, 1), ink});
        row.symbolBoxes.append(ink);
    }
    row.line.text = joinRecognizedWords(row.line.words);
    return row;
}

QString checked(DrawnRow row)
{
    TerminalGlyphCheck(row.page, [](const QRect &box) {
        return box;
    }).correct({{&row.line, row.symbolBoxes, row.page.rect()}});
    QStringList words;
    for (const RecognizedWord &word : std::as_const(row.line.words)) {
        QString symbols;
        for (const RecognizedSymbol &symbol : word.symbols)
            symbols += symbol.text;
        EXPECT_EQ(word.text, symbols);
        words.append(word.text);
    }
    EXPECT_EQ(row.line.text, words.join(u' '));
    return row.line.text;
}

// Rows drawn one below the other on a terminal's grid of cells, below a row the engine read
// exactly (which gives the grid's pitch), each misread as the reading says (and unsurely, if so),
// or not read at all when the engine read none of it: the texts of the misread rows after the
// check, in order, then the lines the check read from the others.
QStringList checkedBelowAKnownRow(const QList<Reading> &rows, const QFont &font,
                                  bool unsure = false)
{
    const QString known = QStringLiteral("count_rows(store) returns");
    QList<DrawnRow> drawn {drawRow({known, known}, font, true)};
    int width = 0;
    int height = 0;
    for (const Reading &reading : rows)
        drawn.append(drawRow(reading, font, true));
    for (const DrawnRow &row : std::as_const(drawn)) {
        width = std::max(width, row.page.width());
        height += row.page.height();
    }
    QImage page(width, height, QImage::Format_Grayscale8);
    page.fill(255);
    QList<TerminalGlyphCheck::Row> read;
    QList<QRect> unreadRows;
    {
        QPainter painter(&page);
        int top = 0;
        for (DrawnRow &row : drawn) {
            painter.drawImage(0, top, row.page);
            const QRect rect(QPoint(0, top), row.page.size());
            for (QRect &box : row.symbolBoxes)
                box.translate(0, top);
            if (row.line.words.isEmpty())
                unreadRows.append(rect);
            else
                read.append({&row.line, row.symbolBoxes, rect, unsure && top > 0});
            top += row.page.height();
        }
    }
    const QList<RecognizedLine> fromFont
        = TerminalGlyphCheck(page, [](const QRect &box) { return box; }).correct(read, unreadRows);
    QStringList texts;
    for (qsizetype i = 1; i < read.size(); ++i)
        texts.append(read.at(i).line->text);
    for (const RecognizedLine &line : fromFont) {
        EXPECT_EQ(line.text, joinRecognizedWords(line.words));
        texts.append(line.text);
    }
    return texts;
}

// The lines read by the font from rows the engine could not read.
QStringList readUnread(const QStringList &unreadRows, const QFont &font)
{
    QList<Reading> rows;
    for (const QString &shown : unreadRows)
        rows.append({shown, QString(shown.size(), unread)});
    return checkedBelowAKnownRow(rows, font);
}

QFont fontOf(const QString &family, QFont::StyleHint hint)
{
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(12);
    return font;
}

} // namespace

TEST(TerminalGlyphCheckTest, readsLookAlikesOfATerminalRowAsItsFontDrawsThem)
{
    const QFont monospace = fontOf(QStringLiteral("monospace"), QFont::Monospace);
    const Reading row {
        fileNames.shown + u' ' + caret.shown + u' ' + capitals.shown + u' ' + zero.shown,
        fileNames.misread + u' ' + caret.misread + u' ' + capitals.misread + u' ' + zero.misread};
    EXPECT_EQ(checked(drawRow(row, monospace, true)), row.shown);
}

// A terminal draws its font at a size of its own, whose strokes fall on other pixels than those
// of the size whose advance is nearest its cells': it may round the font's advance up to whole
// pixels (11 pixels on cells of 7, 16 pixels on cells of 10).
TEST(TerminalGlyphCheckTest, readsLookAlikesAtTheSizeTheTerminalDrawsItsFontAt)
{
    const Reading row {fileNames.shown + u' ' + zero.shown,
                       fileNames.misread + u' ' + zero.misread};
    for (const int pixels : {11, 16}) {
        QFont monospace = fontOf(QStringLiteral("monospace"), QFont::Monospace);
        monospace.setPixelSize(pixels);
        EXPECT_EQ(checked(drawRow(row, monospace, true)), row.shown) << pixels << " pixels";
    }
}

TEST(TerminalGlyphCheckTest, addsTheMarksLeftOutAfterAWord)
{
    const QFont monospace = fontOf(QStringLiteral("monospace"), QFont::Monospace);
    EXPECT_EQ(checked(drawRow(missedMarks, monospace, true)), missedMarks.shown);
}

// Words the engine parts within a run of characters filling neighbouring cells are one: a bracket
// right after a letter (NetworkManager[733]) is apart from it by more than its own ink shows.
TEST(TerminalGlyphCheckTest, joinsWordsPartedBetweenNeighbouringCells)
{
    const QString shown = QStringLiteral("NetworkManager[733]: wlan0 up");
    for (const int pixels : {12, 13, 14, 16}) {
        QFont monospace = fontOf(QStringLiteral("monospace"), QFont::Monospace);
        monospace.setPixelSize(pixels);
        DrawnRow row = drawRow({shown, shown}, monospace, true);
        // Read as NetworkManager [733]: wlan0 up.
        RecognizedWord &word = row.line.words.first();
        const qsizetype bracket = word.text.indexOf(u'[');
        RecognizedWord after {word.text.mid(bracket), {}, word.symbols.mid(bracket)};
        word.text.truncate(bracket);
        word.symbols.resize(bracket);
        row.line.words.insert(1, after);
        row.line.text = joinRecognizedWords(row.line.words);
        EXPECT_EQ(checked(row), shown) << pixels << " pixels";
    }
}

// Another font draws the look-alikes otherwise than the terminal's (a caret, alike in every font,
// is no look-alike there).
TEST(TerminalGlyphCheckTest, leavesARowInAnotherFontAsRead)
{
    const QFont sans = fontOf(QStringLiteral("DejaVu Sans"), QFont::SansSerif);
    EXPECT_EQ(checked(drawRow(fileNames, sans, false)), fileNames.misread);
    const QFont serif = fontOf(QStringLiteral("DejaVu Serif"), QFont::Serif);
    EXPECT_EQ(checked(drawRow(fileNames, serif, true)), fileNames.misread);
}

// A row of carets and tildes under an error is read cell by cell where the engine read nothing;
// a rule across the cells and characters the font does not draw are not read.
TEST(TerminalGlyphCheckTest, readsTheRowsTheEngineCouldNotReadCellByCell)
{
    const QFont monospace = fontOf(QStringLiteral("monospace"), QFont::Monospace);
    EXPECT_EQ(readUnread({QStringLiteral("|     ^~~~~~"), QStringLiteral("^^^^^^^^^^^^"),
                          QStringLiteral("~~~~~~^~~~~~"), QStringLiteral("\"^\" ~~~")},
                         monospace),
              QStringList({QStringLiteral("| ^~~~~~"), QStringLiteral("^^^^^^^^^^^^"),
                           QStringLiteral("~~~~~~^~~~~~"), QStringLiteral("\"^\" ~~~")}));
    EXPECT_TRUE(
        readUnread({QStringLiteral("────────────"), QStringLiteral("剪贴板历史")}, monospace)
            .isEmpty());
}

// Characters that fill their cells (an M, a W, whose outer strokes are smoothed to faint ink) are
// read cell by cell whole.
TEST(TerminalGlyphCheckTest, readsCharactersFillingTheirCellsCellByCell)
{
    for (const int pixels : {12, 13, 16}) {
        QFont monospace = fontOf(QStringLiteral("monospace"), QFont::Monospace);
        monospace.setPixelSize(pixels);
        EXPECT_EQ(readUnread({QStringLiteral("511M 6.1M W")}, monospace),
                  QStringList {QStringLiteral("511M 6.1M W")})
            << pixels << " pixels";
    }
}

// A row the engine read unsurely, or whose marks it left partly out (the tildes under a caret
// taken for a comma), is read cell by cell when every cell can be; one of letters the font reads
// no better is left as the engine read it.
TEST(TerminalGlyphCheckTest, readsARowReadUnsurelyOrLeftPartlyOutCellByCell)
{
    const QFont monospace = fontOf(QStringLiteral("monospace"), QFont::Monospace);
    const Reading caretAndTildes {QStringLiteral("|  ^~~~~~"),
                                  QStringLiteral("|  A,\uFFFF\uFFFF\uFFFF\uFFFF")};
    EXPECT_EQ(checkedBelowAKnownRow({caretAndTildes}, monospace),
              QStringList {QStringLiteral("| ^~~~~~")});
    const Reading carets {QStringLiteral("^^^^^^^^"), QStringLiteral("AAAnANAA")};
    const Reading sizes {QStringLiteral("{\"sizes\": []}"), QStringLiteral("{\"sizes\": []}")};
    EXPECT_EQ(checkedBelowAKnownRow({carets, sizes}, monospace, true),
              QStringList({carets.shown, sizes.shown}));
}

// A word whose symbols do not fill the cells it spans one each is read again cell by cell: two
// symbols in one cell (a zero alone in ps's columns read as (0, a 1 as 1l) or a cell left empty
// within it (0 ? read as 0?).
TEST(TerminalGlyphCheckTest, readsAWordNotFillingItsCellsOneEachCellByCell)
{
    const QString shown = QStringLiteral("count_rows(store) 0.0     0      0 ? Mcrt1.o");
    for (const int pixels : {12, 16}) {
        QFont monospace = fontOf(QStringLiteral("monospace"), QFont::Monospace);
        monospace.setPixelSize(pixels);
        DrawnRow row = drawRow({shown, shown}, monospace, true);
        QList<RecognizedWord> &words = row.line.words;
        // A bracket over the left edge of the first lone zero.
        const QRect zero = words[2].symbols.first().box;
        words[2].symbols.prepend(
            {QStringLiteral("("), QRect(zero.left() - 1, zero.top(), 3, zero.height())});
        words[2].text = QStringLiteral("(0");
        // The second lone zero and the question mark as one word.
        words[3].symbols.append(words[4].symbols);
        words[3].text = QStringLiteral("0?");
        words.removeAt(4);
        // The 1 as a 1 and an l, each over half of it.
        QList<RecognizedSymbol> &file = words[4].symbols;
        const QRect one = file[4].box;
        file[4].box.setRight(one.center().x());
        file.insert(5, {QStringLiteral("l"), one.adjusted(one.width() / 2, 0, 0, 0)});
        words[4].text = QStringLiteral("Mcrt1l.o");
        row.symbolBoxes.clear();
        for (const RecognizedWord &word : std::as_const(words)) {
            for (const RecognizedSymbol &symbol : word.symbols)
                row.symbolBoxes.append(symbol.box);
        }
        row.line.text = joinRecognizedWords(words);
        EXPECT_EQ(checked(row), QStringLiteral("count_rows(store) 0.0 0 0 ? Mcrt1.o"))
            << pixels << " pixels";
    }
}
