#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Decoding and encoding of image bytes.
namespace ImageCodec {

// The image the bytes hold, turned upright by its orientation tag; none when they hold no
// image Qt can read. With an allocation limit (in MiB), an image whose pixels would need more
// memory is not decoded either.
std::optional<QImage> decode(const QByteArray &bytes, int allocationLimitMiB = 0);

// The image in the given format ("jpeg", "png", ...) at a quality from 0 to 100 (-1 for the
// format's default); none when it cannot be encoded. With a size limit above 0, an encoding
// longer than the limit gives none too, and stops as soon as it passes it.
std::optional<QByteArray> encode(const QImage &image, const char *format, int quality = -1,
                                 qint64 maxBytes = 0);

// Whether any pixel of the image is not fully opaque.
bool hasTransparency(const QImage &image);

} // namespace ImageCodec
