#include "MonospaceGlyphs.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Ink fainter than this is the font's smoothing around a stroke, not the stroke.
constexpr int inkThreshold = 32;
// The sizes of a pitch are this many to a pixel.
constexpr int sizeSteps = 3;

QFont monospaceFont(int pixelSize, QFont::Weight weight,
                    QFont::HintingPreference hinting = QFont::PreferDefaultHinting)
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setHintingPreference(hinting);
    return font;
}

// The character drawn in font, dark on white like the page, as ink cropped to its ink; null
// when it leaves no ink.
QImage drawnInk(char32_t character, const QRawFont &font)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&character, 1));
    if (glyphs.size() != 1)
        return {};
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});
    // The glyph drawn on its baseline, an em below the canvas's top and above its bottom, an em
    // from its left.
    const int em = int(std::ceil(font.pixelSize())) + 1;
    QImage canvas(3 * em, 3 * em, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setPen(Qt::black);
        painter.drawGlyphRun(QPointF(em, 2 * em), run);
    }
    QImage ink(canvas.size(), QImage::Format_Grayscale8);
    QRect inked;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto *source = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        uchar *target = ink.scanLine(y);
        for (int x = 0; x < canvas.width(); ++x) {
            target[x] = uchar(255 - qGray(source[x]));
            if (target[x] > inkThreshold)
                inked |= QRect(x, y, 1, 1);
        }
    }
    return inked.isEmpty() ? QImage() : ink.copy(inked);
}

} // namespace

QList<double> MonospaceGlyphs::pixelSizesForPitch(double pitch)
{
    constexpr int referenceSize = 100;
    const double advance
        = QFontMetricsF(monospaceFont(referenceSize, QFont::Normal)).horizontalAdvance(u'0');
    if (advance <= 0 || pitch <= 0)
        return {};
    const double exact = pitch * referenceSize / advance;
    const double halfPixel = 0.5 * referenceSize / advance;
    QList<double> sizes;
    for (int step = int(std::ceil((exact - halfPixel) * sizeSteps));
         step <= int(std::floor((exact + halfPixel) * sizeSteps)); ++step) {
        if (step > 0)
            sizes.append(double(step) / sizeSteps);
    }
    if (sizes.isEmpty())
        sizes.append(std::max(1.0, std::round(exact * sizeSteps) / sizeSteps));
    std::stable_sort(sizes.begin(), sizes.end(), [exact](double a, double b) {
        return std::abs(a - exact) < std::abs(b - exact);
    });
    return sizes;
}

const QRawFont &MonospaceGlyphs::rawFont(double pixelSize, QFont::Weight weight,
                                         QFont::HintingPreference hinting)
{
    const auto key = std::tuple(pixelSize, weight, hinting);
    const auto found = m_fonts.find(key);
    if (found != m_fonts.end())
        return found->second;
    QRawFont font = QRawFont::fromFont(monospaceFont(int(std::lround(pixelSize)), weight, hinting));
    font.setPixelSize(pixelSize);
    return m_fonts.emplace(key, std::move(font)).first->second;
}

const QList<QImage> &MonospaceGlyphs::inks(char32_t character, double pixelSize)
{
    const auto key = std::pair(pixelSize, character);
    const auto found = m_inks.find(key);
    if (found != m_inks.end())
        return found->second;
    QList<QImage> inks;
    for (const QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
        // Terminals draw with or without the font's full hinting, which moves strokes onto whole
        // pixels.
        for (const QFont::HintingPreference hinting :
             {QFont::PreferDefaultHinting, QFont::PreferFullHinting}) {
            const QRawFont &font = rawFont(pixelSize, weight, hinting);
            // A character the font lacks would be drawn in another font, no terminal's.
            if (!font.isValid() || !font.supportsCharacter(character))
                continue;
            const QImage ink = drawnInk(character, font);
            if (!ink.isNull())
                inks.append(ink);
        }
    }
    return m_inks.emplace(key, std::move(inks)).first->second;
}
