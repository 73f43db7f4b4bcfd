#include "recognition/checks/BitmapInk.h"

#include "recognition/RecognitionImage.h"

namespace {

// Pixels darker than a letter's faint edge and lighter than this are grey; at most this share of
// the inked pixels of a bitmap font's glyph are.
constexpr int darkInk = 64;
constexpr double mostGreyShare = 1.0 / 6;

} // namespace

bool isBitmapInk(const QImage &page, const QRect &area)
{
    const QRect within = area & page.rect();
    qsizetype inked = 0;
    qsizetype grey = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = within.left(); x <= within.right(); ++x) {
            if (line[x] < RecognitionImage::faintInk) {
                ++inked;
                grey += line[x] >= darkInk ? 1 : 0;
            }
        }
    }
    return inked > 0 && grey <= mostGreyShare * double(inked);
}
