#include "MonospaceGlyphs.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace {

// Ink fainter than this is the font's smoothing around a stroke, not the stroke.
constexpr int inkThreshold = 32;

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
QImage drawnInk(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    const int margin = metrics.height();
    QImage canvas(metrics.horizontalAdvance(text) + 2 * margin, metrics.height() + 2 * margin,
                  QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(margin, margin + metrics.ascent()), text);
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

int MonospaceGlyphs::pixelSizeForPitch(double pitch)
{
    constexpr int referenceSize = 100;
    const double advance
        = QFontMetricsF(monospaceFont(referenceSize, QFont::Normal)).horizontalAdvance(u'0');
    return advance > 0 ? std::max(1, int(std::lround(pitch * referenceSize / advance))) : 0;
}

const QList<QImage> &MonospaceGlyphs::inks(char32_t character, int pixelSize)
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
            const QFont font = monospaceFont(pixelSize, weight, hinting);
            // A character the font lacks would be drawn in another font, no terminal's.
            if (!QRawFont::fromFont(font).supportsCharacter(character))
                continue;
            const QImage ink = drawnInk(QString::fromUcs4(&character, 1), font);
            if (!ink.isNull())
                inks.append(ink);
        }
    }
    return m_inks.emplace(key, std::move(inks)).first->second;
}
