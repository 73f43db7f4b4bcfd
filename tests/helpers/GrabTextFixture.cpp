// Takes a screenshot for the text-recognition benchmark from the X server it runs on (the root
// window, as a screenshot tool takes it) and writes its truth beside it (scripts/capture-text-
// screenshots.sh runs it):
//
//   grab_text_fixture OUTPUT [--rect X Y W H] SOURCE...
//
// writes OUTPUT.png, the screen or its rectangle, and OUTPUT.tsv, the truth in the image's
// pixels in the format text_fixture_windows writes. The truth comes from the sources, each in
// screen pixels:
//   --truth FILE            a truth file of text_fixture_windows;
//   --terminal X Y W H ROW FILE
//                           a terminal's client area, the height of its rows and the text it
//                           shows, one screen row per line of FILE (blank rows hold no text);
//   --line L T R B TEXT     one line of text known to lie within the box;
//   --rows X Y W H RULE FILE
//                           a region of a program's window holding the lines of FILE (its
//                           lines that are not blank) one below the other, top to bottom, as
//                           the program was given them: each line's box is a band of the
//                           region's rows that hold text, found in the picture. Text is what
//                           stands out from the region's background (its most common colour),
//                           but for straight or dotted lines at least RULE pixels long (frames,
//                           rules, table borders, a selected row's fill, a focus rectangle); a
//                           band far lower than the others (the dots of an i, the top strokes
//                           of a character) joins the band nearest to it. There must be as many
//                           bands as lines, or nothing is written.
//   --contrast LEVEL        text of the --rows sources after it stands out from its background
//                           by LEVEL at least in one channel (48 unless given: the faint fringes
//                           of letters are left out), for pale text on a band of grey hardly
//                           darker than it.
// Each source is a block of its own, each line of a truth file keeps its own block. Every box but
// those of --rows is narrowed to the pixels that differ from its background (its most common
// colour), so that it holds the text's own pixels; a line whose box holds none is not on the
// screen (hidden or cut off by the rectangle) and is left out.
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Line
{
    int block = 0;
    QString language;
    QRect box;
    QString text;
    // Whether the box is already the text's own (found in the picture).
    bool found = false;
};

// A region whose lines are found in the picture (--rows), in screen pixels.
struct Rows
{
    int block = 0;
    QRect region;
    int rule = 0;
    QStringList texts;
    int contrast = 0;
};

// Pixels differing by at least this much in one channel from their background are drawn on it,
// unless a source asks for another level.
constexpr int drawn = 48;

int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The colour most pixels of the area have (of equally common ones the lowest, whatever order
// the hash holds them in).
QRgb commonest(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most || (it.value() == most && it.key() < background)) {
            most = it.value();
            background = it.key();
        }
    }
    return background;
}

QString languageOf(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Han)
            return QStringLiteral("zh");
    }
    return QStringLiteral("en");
}

QRect boxOf(const QString &l, const QString &t, const QString &r, const QString &b)
{
    return QRect(QPoint(l.toInt(), t.toInt()), QPoint(r.toInt() - 1, b.toInt() - 1));
}

// The part of box (in image pixels) holding pixels drawn on its most common colour; empty when
// none is.
QRect inkBox(const QImage &image, const QRect &box)
{
    const QRect area = box.intersected(image.rect());
    const QRgb background = commonest(image, area);
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (difference(image.pixel(x, y), background) >= drawn)
                ink = ink.united(QRect(x, y, 1, 1));
        }
    }
    return ink;
}

// The text of the area (in image pixels): its pixels standing out by contrast at least from its
// most common colour but for straight or dotted lines of one colour (gaps of up to two pixels) at
// least rule pixels long, across or down.
std::vector<bool> textIn(const QImage &image, const QRect &area, int rule, int contrast)
{
    const QRgb background = commonest(image, area);
    const int width = area.width();
    const auto colourAt = [&](size_t index) {
        return image.pixel(area.left() + int(index % size_t(width)),
                           area.top() + int(index / size_t(width)));
    };
    std::vector<bool> ink(size_t(width) * size_t(area.height()), false);
    for (size_t index = 0; index < ink.size(); ++index)
        ink[index] = difference(colourAt(index), background) >= contrast;
    std::vector<bool> line(ink.size(), false);
    // Marks the lines along count pixels from first on, a step apart.
    constexpr int sameColour = 24;
    constexpr int gap = 2;
    const auto findLines = [&](size_t first, int count, size_t step) {
        int start = -1;
        int last = -1;
        QRgb colour = 0;
        const auto close = [&] {
            if (start < 0 || last - start + 1 < rule)
                return;
            for (int i = start; i <= last; ++i) {
                const size_t index = first + size_t(i) * step;
                line[index] = line[index] || difference(colourAt(index), colour) <= sameColour;
            }
        };
        for (int i = 0; i < count; ++i) {
            const size_t index = first + size_t(i) * step;
            if (!ink[index])
                continue;
            const bool same = start >= 0 && difference(colourAt(index), colour) <= sameColour;
            if (same && i - last <= gap + 1) {
                last = i;
            } else if (start < 0 || i - last > gap + 1) {
                close();
                start = last = i;
                colour = colourAt(index);
            }
        }
        close();
    };
    for (int y = 0; y < area.height(); ++y)
        findLines(size_t(y) * size_t(width), width, 1);
    for (int x = 0; x < width; ++x)
        findLines(size_t(x), area.height(), size_t(width));
    for (size_t i = 0; i < ink.size(); ++i)
        ink[i] = ink[i] && !line[i];
    return ink;
}

// The lines of a --rows region with their boxes in image pixels, found in the image; an error
// when the region's bands of text are not as many as its lines.
bool findRows(const QImage &image, const Rows &rows, const QPoint &origin, QList<Line> *lines)
{
    const QRect area = rows.region.translated(-origin).intersected(image.rect());
    if (area.isEmpty())
        return false;
    const std::vector<bool> text = textIn(image, area, rows.rule, rows.contrast);
    const int width = area.width();
    const auto holdsText = [&](int y) {
        for (int x = 0; x < width; ++x)
            if (text[size_t(y) * size_t(width) + size_t(x)])
                return true;
        return false;
    };
    // The bands of rows holding text, [top, bottom] in the area.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < area.height(); ++y) {
        if (!holdsText(y))
            continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    if (!bands.empty()) {
        std::vector<int> heights;
        for (const auto &band : bands)
            heights.push_back(band.second - band.first + 1);
        std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2),
                         heights.end());
        const int usual = heights[heights.size() / 2];
        for (size_t i = 0; i < bands.size();) {
            const int height = bands[i].second - bands[i].first + 1;
            if (height * 10 >= usual * 4 || bands.size() == 1) {
                ++i;
                continue;
            }
            const int above = i > 0 ? bands[i].first - bands[i - 1].second : INT32_MAX;
            const int below
                = i + 1 < bands.size() ? bands[i + 1].first - bands[i].second : INT32_MAX;
            const size_t into = above <= below ? i - 1 : i + 1;
            bands[into] = {std::min(bands[into].first, bands[i].first),
                           std::max(bands[into].second, bands[i].second)};
            bands.erase(bands.begin() + std::ptrdiff_t(i));
        }
    }
    if (bands.size() != size_t(rows.texts.size())) {
        std::fprintf(stderr, "%d lines but %d bands of text in the region %d %d %d %d:\n",
                     int(rows.texts.size()), int(bands.size()), rows.region.x(), rows.region.y(),
                     rows.region.width(), rows.region.height());
        for (const auto &band : bands)
            std::fprintf(stderr, "  rows %d to %d\n", area.top() + band.first + origin.y(),
                         area.top() + band.second + origin.y());
        return false;
    }
    // Each line's box: its text on the band's own background (a selected row's).
    for (size_t i = 0; i < bands.size(); ++i) {
        const QRect band(area.left(), area.top() + bands[i].first, width,
                         bands[i].second - bands[i].first + 1);
        const std::vector<bool> own = textIn(image, band, rows.rule, rows.contrast);
        QRect box;
        for (size_t index = 0; index < own.size(); ++index)
            if (own[index])
                box |= QRect(band.left() + int(index % size_t(width)),
                             band.top() + int(index / size_t(width)), 1, 1);
        const QString &line = rows.texts.at(qsizetype(i));
        lines->append({rows.block, languageOf(line), box, line, true});
    }
    return true;
}

bool readTruth(const QString &path, int blockBase, QList<Line> *lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() == 7)
            lines->append({blockBase + fields[0].toInt(), fields[1],
                           boxOf(fields[2], fields[3], fields[4], fields[5]), fields[6]});
    }
    return true;
}

bool readTerminal(const QStringList &arguments, int block, QList<Line> *lines)
{
    const QRect client(arguments[0].toInt(), arguments[1].toInt(), arguments[2].toInt(),
                       arguments[3].toInt());
    QFile file(arguments[5]);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // xterm keeps a border of two pixels around its rows of characters.
    constexpr int border = 2;
    const int rowCount = int(rows.size()) - (rows.constLast().isEmpty() ? 1 : 0);
    const int rowHeight = arguments[4].toInt();
    for (int row = 0; row < rowCount; ++row) {
        if (!rows[row].trimmed().isEmpty())
            lines->append({block, languageOf(rows[row]),
                           QRect(client.left() + border, client.top() + border + row * rowHeight,
                                 client.width() - 2 * border, rowHeight),
                           rows[row].trimmed()});
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: grab_text_fixture OUTPUT [--rect X Y W H] SOURCE...\n", stderr);
        return 2;
    }
    const QString output = arguments.at(1);
    QScreen *screen = QGuiApplication::primaryScreen();
    QRect rect = screen->geometry();
    QList<Line> lines;
    QList<Rows> rowSources;
    int block = 0;
    int contrast = drawn;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString option = arguments.at(i);
        const auto take = [&](int count) {
            if (i + count >= arguments.size()) {
                std::fprintf(stderr, "%s needs %d values\n", qPrintable(option), count);
                std::exit(2);
            }
            const QStringList values = arguments.mid(i + 1, count);
            i += count;
            return values;
        };
        bool read = true;
        if (option == QLatin1String("--rect")) {
            const QStringList v = take(4);
            rect = QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
        } else if (option == QLatin1String("--truth")) {
            read = readTruth(take(1).constFirst(), block, &lines);
            block += 1000;
        } else if (option == QLatin1String("--terminal")) {
            read = readTerminal(take(6), block++, &lines);
        } else if (option == QLatin1String("--rows")) {
            const QStringList v = take(6);
            QFile file(v[5]);
            read = file.open(QIODevice::ReadOnly | QIODevice::Text);
            QStringList texts;
            for (const QString &text : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
                if (!text.trimmed().isEmpty())
                    texts.append(text.trimmed());
            rowSources.append({block++,
                               QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()),
                               v[4].toInt(), texts, contrast});
        } else if (option == QLatin1String("--contrast")) {
            contrast = take(1).constFirst().toInt();
        } else if (option == QLatin1String("--line")) {
            const QStringList v = take(5);
            lines.append({block++, languageOf(v[4]), boxOf(v[0], v[1], v[2], v[3]), v[4]});
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(option));
            return 2;
        }
        if (!read) {
            std::fprintf(stderr, "cannot read the source of %s\n", qPrintable(option));
            return 1;
        }
    }

    const QImage image = screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !image.save(output + QStringLiteral(".png"))) {
        std::fputs("cannot grab the screen\n", stderr);
        return 1;
    }
    for (const Rows &rows : std::as_const(rowSources)) {
        if (!findRows(image, rows, rect.topLeft(), &lines))
            return 1;
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line &a, const Line &b) { return a.block < b.block; });
    QFile truthFile(output + QStringLiteral(".tsv"));
    if (!truthFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream truth(&truthFile);
    // Blocks are numbered anew from 0 in the order they first appear.
    QHash<int, int> blocks;
    for (const Line &line : std::as_const(lines)) {
        const QRect box
            = line.found ? line.box : inkBox(image, line.box.translated(-rect.topLeft()));
        if (box.isEmpty())
            continue;
        if (!blocks.contains(line.block))
            blocks.insert(line.block, int(blocks.size()));
        const int block = blocks.value(line.block);
        truth << block << '\t' << line.language << '\t' << box.left() << '\t' << box.top() << '\t'
              << box.right() + 1 << '\t' << box.bottom() + 1 << '\t' << line.text << '\n';
    }
    return 0;
}
