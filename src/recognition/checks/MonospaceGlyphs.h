#pragma once

#include <QImage>
#include <QList>
#include <QRawFont>

#include <map>
#include <tuple>
#include <utility>

// The characters of the system's monospace font, as a terminal draws them: each drawn at a pixel
// size, regular and bold, with the font's own hinting and with full hinting, as 8-bit ink (255
// full ink, 0 none) cropped to the ink. Drawn once per size and character.
class MonospaceGlyphs
{
public:
    // The pixel sizes at which the font's characters advance by pitch pixels, give or take half a
    // pixel, nearest the exact size first. A terminal draws its font at a size in points at the
    // screen's resolution, often between two whole pixel sizes, and the strokes of each size fall
    // on pixels of their own: the sizes are a third of a pixel apart, so that whole pixel sizes and
    // whole and half points at 96 dots per inch are among them.
    static QList<double> pixelSizesForPitch(double pitch);
    // The character's inks at pixelSize, regular and bold, each hinted both ways; none when the
    // font lacks it.
    const QList<QImage> &inks(char32_t character, double pixelSize);

private:
    // The font at pixelSize, of the weight and hinting.
    const QRawFont &rawFont(double pixelSize, QFont::Weight weight,
                            QFont::HintingPreference hinting);

    std::map<std::pair<double, char32_t>, QList<QImage>> m_inks;
    std::map<std::tuple<double, QFont::Weight, QFont::HintingPreference>, QRawFont> m_fonts;
};
