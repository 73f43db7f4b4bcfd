#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Decoding and encoding of image bytes.
namespace ImageCodec {

// The image the bytes hold, turned upright by its orientation tag; none when they hold no
// image Qt can read.
std::optional<QImage> decode(const QByteArray &bytes);

// The image in the given format ("jpeg", "png", ...) at a quality from 0 to 100 (-1 for the
// format's default); none when it cannot be encoded.
std::optional<QByteArray> encode(const QImage &image, const char *format, int quality = -1);

// Whether any pixel of the image is not fully opaque.
bool hasTransparency(const QImage &image);

} // namespace ImageCodec
