#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>
#include <optional>

// Pictures the recognition tests read: the two-line test image, drawn in any colours, and the
// screenshots of bench/data with their truths.

inline const QString twoLinesImage
    = QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/recognize-two-lines.png");

// A screenshot of a settings window: two columns of 12 px text, English beside Chinese.
inline QImage settingsScreenshot(const QString &name = QStringLiteral("light-12px"))
{
    return QImage(QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text/") + name
                  + QStringLiteral(".png"));
}

// A screenshot of the fixture set with the boxes its truth gives its lines.
struct Fixture
{
    QImage image;
    QList<QPair<QRect, QString>> lines;

    // The box of the truth's line with the text, if it has one.
    std::optional<QRect> boxOf(QStringView text) const
    {
        const auto line = std::find_if(lines.cbegin(), lines.cend(),
                                       [text](const auto &l) { return l.second == text; });
        return line == lines.cend() ? std::nullopt : std::optional(line->first);
    }

    // The part of the screenshot within rect, with the truth's lines lying in it.
    Fixture cropped(const QRect &rect) const
    {
        Fixture part;
        part.image = image.copy(rect);
        for (const auto &[box, text] : lines) {
            if (rect.contains(box))
                part.lines.append({box.translated(-rect.topLeft()), text});
        }
        return part;
    }
};

// A fixture by its name; "real/NAME" is a screenshot of a real program (bench/data/ui-text-real).
inline Fixture fixture(const QString &name)
{
    Fixture fixture;
    const QString base = name.startsWith(QLatin1String("real/"))
        ? QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text-real/") + name.mid(5)
        : QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text/") + name;
    fixture.image = QImage(base + QStringLiteral(".png"));
    QFile truth(base + QStringLiteral(".tsv"));
    if (truth.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString &row : QString::fromUtf8(truth.readAll()).split(u'\n')) {
            const QStringList f = row.split(u'\t');
            if (f.size() == 7)
                fixture.lines.append({QRect(QPoint(f[2].toInt(), f[3].toInt()),
                                            QPoint(f[4].toInt() - 1, f[5].toInt() - 1)),
                                      f[6]});
        }
    }
    return fixture;
}

// A fixture's screenshot as a page of dark ink on white (inverted where it shows light ink on a
// dark background), as the checks of glyph shapes read it.
inline QImage fixturePage(const QString &name, bool lightOnDark)
{
    QImage page = fixture(name).image.convertToFormat(QImage::Format_Grayscale8);
    if (lightOnDark)
        page.invertPixels();
    return page;
}

// The two lines of the test image in the colour on the background (its coverage blended, as
// text is drawn).
inline QImage drawnText(const QColor &text, const QColor &background)
{
    const QImage coverage = QImage(twoLinesImage).convertToFormat(QImage::Format_ARGB32);
    QImage image(coverage.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(coverage.pixel(x, y));
            const auto mix = [alpha](int ink, int paper) {
                return (alpha * ink + (255 - alpha) * paper) / 255;
            };
            image.setPixel(x, y,
                           qRgb(mix(text.red(), background.red()),
                                mix(text.green(), background.green()),
                                mix(text.blue(), background.blue())));
        }
    }
    return image;
}

// A point inside the stem of the "l" of "Clipboard" in the test image.
inline QPoint strokeOfTwoLines()
{
    const QImage image(twoLinesImage);
    for (int x = 40; x < 200; ++x) {
        if (qAlpha(image.pixel(x, 40)) == 255)
            return QPoint(x, 40);
    }
    return QPoint();
}
