#include "RecognitionImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

using Histogram = std::array<qint64, 256>;

Histogram histogramOf(const QImage &grey)
{
    Histogram histogram {};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    return histogram;
}

// The grey level below which the given fraction of the pixels lie.
int percentile(const Histogram &histogram, double fraction)
{
    qint64 total = 0;
    for (const qint64 count : histogram)
        total += count;
    const qint64 wanted = std::max<qint64>(1, qint64(std::ceil(double(total) * fraction)));
    qint64 seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += histogram[size_t(level)];
        if (seen >= wanted)
            return level;
    }
    return 255;
}

// The image in 8-bit grey. Transparent parts are laid on black when what is drawn is light
// (light text on a transparent background would vanish on white) and on white otherwise.
QImage greyOnContrastingBackground(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    double weightedLightness = 0;
    double weight = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            weightedLightness += double(qAlpha(row[x])) * qGray(row[x]);
            weight += qAlpha(row[x]);
        }
    }
    const bool lightDrawing = weight > 0 && weightedLightness / weight > 127.5;
    const int background = lightDrawing ? 0 : 255;
    QImage grey(argb.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            out[x] = uchar((alpha * qGray(row[x]) + (255 - alpha) * background + 127) / 255);
        }
    }
    return grey;
}

// Dark text on a light background, the contrast stretched when it is faint.
void normalise(QImage &grey)
{
    Histogram histogram = histogramOf(grey);
    // The background covers most of a picture of text.
    if (percentile(histogram, 0.5) < 128) {
        grey.invertPixels();
        std::reverse(histogram.begin(), histogram.end());
    }
    const int dark = percentile(histogram, 0.002);
    const int light = percentile(histogram, 0.998);
    if (light - dark >= 128 || light <= dark)
        return;
    std::array<uchar, 256> stretched {};
    for (int level = 0; level < 256; ++level)
        stretched[size_t(level)] = uchar(std::clamp((level - dark) * 255 / (light - dark), 0, 255));
    for (int y = 0; y < grey.height(); ++y) {
        uchar *row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = stretched[row[x]];
    }
}

} // namespace

double RecognitionImage::estimatedTextHeight(const QImage &grey)
{
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return 0;
    const Histogram histogram = histogramOf(grey);
    const int ink = (percentile(histogram, 0.002) + percentile(histogram, 0.998)) / 2;
    // In narrow vertical strips the lines of text are runs of rows holding ink, apart from each
    // other (columns beside each other do not mix in one strip); their usual length is the
    // height of the text. Runs of one or two rows are rules and specks.
    constexpr int stripWidth = 64;
    constexpr int shortest = 3;
    constexpr int tallest = 400;
    std::vector<int> runs;
    for (int left = 0; left < grey.width(); left += stripWidth) {
        const int right = std::min(grey.width(), left + stripWidth);
        int run = 0;
        for (int y = 0; y <= grey.height(); ++y) {
            bool inked = false;
            if (y < grey.height()) {
                const uchar *row = grey.constScanLine(y);
                inked = std::any_of(row + left, row + right, [ink](uchar v) { return v < ink; });
            }
            if (inked) {
                ++run;
            } else {
                if (run >= shortest && run <= tallest)
                    runs.push_back(run);
                run = 0;
            }
        }
    }
    if (runs.empty())
        return 0;
    // The mean of the middle half: finer than one pixel, untouched by the odd tall or flat run.
    std::sort(runs.begin(), runs.end());
    const auto first = runs.begin() + std::ptrdiff_t(runs.size() / 4);
    const auto last = runs.end() - std::ptrdiff_t(runs.size() / 4);
    return std::accumulate(first, last, 0.0) / double(last - first);
}

RecognitionImage RecognitionImage::prepare(const QImage &image, qint64 maxPixels,
                                           const std::function<bool()> &cancelled)
{
    const auto stop = [&cancelled] { return cancelled && cancelled(); };
    if (image.isNull() || maxPixels <= 0 || stop())
        return {};
    const qint64 pixels = qint64(image.width()) * image.height();
    QImage grey = greyOnContrastingBackground(image);
    if (grey.isNull() || stop())
        return {};
    // Too large an image is made smaller first, so that the steps after it stay fast.
    if (pixels > maxPixels) {
        const double down = std::sqrt(double(maxPixels) / double(pixels));
        grey = grey.scaled(std::max(1, int(image.width() * down)),
                           std::max(1, int(image.height() * down)), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
        if (stop())
            return {};
    }
    normalise(grey);
    if (stop())
        return {};
    const double textHeight = estimatedTextHeight(grey);
    if (stop())
        return {};
    // Whole and half steps: a resampling that falls on the same phase for every glyph keeps
    // their strokes alike, which the engine reads better than an exact fit.
    double up = textHeight > 0
        ? std::clamp(std::round(2 * preferredTextHeight / textHeight) / 2, 1.0, maximumUpscale)
        : 1.0;
    up = std::min(up, std::sqrt(double(maxPixels) / (double(grey.width()) * grey.height())));
    const int measuredHeight = grey.height();
    const QSize size(std::max(1, int(grey.width() * up)), std::max(1, int(grey.height() * up)));
    if (size.width() > grey.width()) {
        grey = grey.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Grayscale8);
        if (grey.isNull() || stop())
            return {};
    }
    RecognitionImage prepared;
    prepared.m_scaleX = double(grey.width()) / image.width();
    prepared.m_scaleY = double(grey.height()) / image.height();
    prepared.m_scale = prepared.m_scaleX;
    prepared.m_textHeight
        = int(std::lround(textHeight * double(grey.height()) / double(measuredHeight)));
    prepared.m_pixels = std::move(grey);
    return prepared;
}

QRect RecognitionImage::toOriginal(const QRect &box) const
{
    const int left = int(std::floor(box.left() / m_scaleX));
    const int top = int(std::floor(box.top() / m_scaleY));
    const int right = int(std::ceil((box.right() + 1) / m_scaleX));
    const int bottom = int(std::ceil((box.bottom() + 1) / m_scaleY));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
