#pragma once

#include <QImage>
#include <QList>

#include <map>
#include <utility>

// The characters of the system's monospace font, as a terminal draws them: each drawn at a pixel
// size, regular and bold, with the font's own hinting and with full hinting, as 8-bit ink (255
// full ink, 0 none) cropped to the ink. Drawn once per size and character.
class MonospaceGlyphs
{
public:
    // The pixel size at which the font's characters advance by pitch pixels.
    static int pixelSizeForPitch(double pitch);
    // The character's inks at pixelSize, regular and bold, each hinted both ways; none when the
    // font lacks it.
    const QList<QImage> &inks(char32_t character, int pixelSize);

private:
    std::map<std::pair<int, char32_t>, QList<QImage>> m_inks;
};
