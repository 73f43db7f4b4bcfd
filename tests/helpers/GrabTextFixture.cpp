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
//   --line L T R B TEXT     one line of text known to lie within the box.
// Each source is a block of its own, each line of a truth file keeps its own block. Every box is
// narrowed to the pixels that differ from its background (its most common colour), so that it
// holds the text's own pixels; a line whose box holds none is not on the screen (hidden or cut
// off by the rectangle) and is left out.
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

struct Line
{
    int block = 0;
    QString language;
    QRect box;
    QString text;
};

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

// The part of box (in image pixels) holding pixels that differ from its most common colour by
// at least 48 in one channel; empty when none does.
QRect inkBox(const QImage &image, const QRect &box)
{
    const QRect area = box.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int difference = std::max({std::abs(qRed(pixel) - qRed(background)),
                                             std::abs(qGreen(pixel) - qGreen(background)),
                                             std::abs(qBlue(pixel) - qBlue(background))});
            if (difference >= 48)
                ink = ink.united(QRect(x, y, 1, 1));
        }
    }
    return ink;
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
    int block = 0;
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
    QFile truthFile(output + QStringLiteral(".tsv"));
    if (!truthFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream truth(&truthFile);
    // Blocks are numbered anew from 0 in the order they first appear.
    QHash<int, int> blocks;
    for (const Line &line : std::as_const(lines)) {
        const QRect box = inkBox(image, line.box.translated(-rect.topLeft()));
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
