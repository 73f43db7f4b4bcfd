// Draws the images the text recognizer is tested and measured on; scripts/render-text-image.sh
// runs it and the results are committed.
//
//   render_text_image OUTPUT.png
//     Two lines, one English and one Simplified Chinese, in black on a transparent background
//     (so a reader that does not composite onto a contrasting background sees black on black).
//
//   render_text_image --labels OUTPUT.png
//     Short Chinese labels of a settings window in WenQuanYi Micro Hei, a column each at 11, 12
//     and 13 px, each column in bands 40 px high: a whole line of text, the labels "语言",
//     "设置" and "言语" (whose top strokes lie a pale pixel apart from the rest of them), and
//     the labels "语言" and "文件" one above the other as tight as their size allows.
//
//   render_text_image --ui LINES.txt OUTPUT_FOLDER
//     Screenshots of a settings window: the English and Chinese lines of LINES.txt in DejaVu Sans
//     and WenQuanYi Micro Hei, in two columns side by side, at 11, 12 and 13 px in a light and a
//     dark theme on 1920x1080, and at 12 px on a 3840x2160 screen scaled twice. Beside each
//     image NAME.png, NAME.tsv holds its truth, one line each: "column<TAB>language<TAB>left<TAB>
//     top<TAB>right<TAB>bottom<TAB>text", the box in the image's pixels.
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

struct Line
{
    QString language;
    QString text;
};

struct Theme
{
    const char *name;
    QColor background;
    QColor separator;
    QColor primary;
    QColor secondary;
};

int twoLines(const QString &output)
{
    QImage image(520, 150, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(24, 56), QStringLiteral("Clipboard history"));
    painter.drawText(QPoint(24, 118), QStringLiteral("剪贴板历史"));
    painter.end();
    return image.save(output) ? 0 : 1;
}

int labels(const QString &output)
{
    constexpr int columnWidth = 120;
    constexpr int bandHeight = 40;
    QImage image(3 * columnWidth, 5 * bandHeight, QImage::Format_RGB32);
    image.fill(QColor(239, 239, 239));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    const int sizes[] = {11, 12, 13};
    for (int column = 0; column < 3; ++column) {
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(sizes[column]);
        painter.setFont(font);
        const auto draw = [&](int band, int baseline, const QString &text) {
            painter.drawText(QPoint(column * columnWidth + 10, band * bandHeight + baseline), text);
        };
        draw(0, 25, QStringLiteral("剪贴板历史记录"));
        draw(1, 25, QStringLiteral("语言"));
        draw(2, 25, QStringLiteral("设置"));
        draw(3, 25, QStringLiteral("言语"));
        draw(4, 15, QStringLiteral("语言"));
        draw(4, 15 + sizes[column], QStringLiteral("文件"));
    }
    painter.end();
    return image.save(output) ? 0 : 1;
}

QList<Line> readLines(const QString &path)
{
    QFile file(path);
    QList<Line> lines;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString row = in.readLine();
        const qsizetype tab = row.indexOf(QLatin1Char('\t'));
        if (row.startsWith(QLatin1Char('#')) || tab < 0)
            continue;
        lines.append({row.left(tab), row.mid(tab + 1)});
    }
    return lines;
}

// The left column holds the first half of the English lines, then the first half of the
// Chinese ones; the right column the rest of the Chinese lines, then the rest of the English
// ones. Rows are aligned, so that English sits beside Chinese and beside English.
bool renderScreenshot(const QList<Line> &lines, const Theme &theme, int pixelSize, int scale,
                      const QString &name)
{
    QList<Line> english, chinese;
    for (const Line &line : lines)
        (line.language == QLatin1String("en") ? english : chinese).append(line);
    const qsizetype half = std::min(english.size(), chinese.size()) / 2;
    const QList<Line> left = english.mid(0, half) + chinese.mid(0, half);
    const QList<Line> right = chinese.mid(half, half) + english.mid(half, half);

    QImage image(1920 * scale, 1080 * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(theme.background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int leftWidth = 0;
    for (const Line &line : left)
        leftWidth = std::max(leftWidth, metrics.horizontalAdvance(line.text));
    // A gutter of three em between the columns, as a form puts between labels and values.
    const int margin = 48;
    const int columnX[] = {margin, margin + leftWidth + 3 * pixelSize};
    const int pitch = pixelSize * 2 + pixelSize / 3;
    const int top = 72;

    QFile truthFile(name + QStringLiteral(".tsv"));
    if (!truthFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream truth(&truthFile);
    const QList<Line> columns[] = {left, right};
    for (int column = 0; column < 2; ++column) {
        for (qsizetype row = 0; row < columns[column].size(); ++row) {
            const Line &line = columns[column].at(row);
            const int y = top + int(row) * pitch + (row >= half ? pitch : 0);
            // Every fourth line is a secondary label, drawn with less contrast.
            painter.setPen(row % 4 == 3 ? theme.secondary : theme.primary);
            painter.drawText(QPoint(columnX[column], y + metrics.ascent()), line.text);
            const QRect box(columnX[column] * scale, y * scale,
                            metrics.horizontalAdvance(line.text) * scale, metrics.height() * scale);
            truth << column << '\t' << line.language << '\t' << box.left() << '\t' << box.top()
                  << '\t' << box.right() + 1 << '\t' << box.bottom() + 1 << '\t' << line.text
                  << '\n';
        }
        // A separator between the two groups of rows.
        const int separatorY = top + int(half) * pitch + pitch / 3;
        painter.setPen(theme.separator);
        painter.drawLine(columnX[column], separatorY,
                         columnX[column] + (column == 0 ? leftWidth : 600), separatorY);
    }
    painter.end();
    return image.save(name + QStringLiteral(".png"));
}

int uiScreenshots(const QString &linesPath, const QString &folder)
{
    const QList<Line> lines = readLines(linesPath);
    if (lines.isEmpty()) {
        std::fprintf(stderr, "no lines in %s\n", qPrintable(linesPath));
        return 1;
    }
    const Theme themes[] = {
        {"light", QColor(246, 246, 246), QColor(214, 214, 214), QColor(28, 28, 30),
         QColor(108, 108, 112)},
        {"dark", QColor(38, 38, 40), QColor(70, 70, 74), QColor(226, 226, 230),
         QColor(152, 152, 158)},
    };
    for (const Theme &theme : themes) {
        for (const int size : {11, 12, 13}) {
            const QString name = QStringLiteral("%1/%2-%3px").arg(folder, theme.name).arg(size);
            if (!renderScreenshot(lines, theme, size, 1, name))
                return 1;
        }
    }
    return renderScreenshot(lines, themes[0], 12, 2, folder + QStringLiteral("/light-12px-4k")) ? 0
                                                                                                : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 2)
        return twoLines(arguments.at(1));
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--labels"))
        return labels(arguments.at(2));
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--ui"))
        return uiScreenshots(arguments.at(2), arguments.at(3));
    std::fputs("usage: render_text_image OUTPUT.png\n"
               "       render_text_image --labels OUTPUT.png\n"
               "       render_text_image --ui LINES.txt OUTPUT_FOLDER\n",
               stderr);
    return 2;
}
