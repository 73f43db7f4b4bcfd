/*
 * Reads one rectangle of a PNG from a device through libpng, decoding rows from the top and
 * copying only the region's columns of the rows it covers, so the whole image is never held. The
 * constructor reads the header and sets up conversion to 8-bit, 4-byte pixels in QImage's memory
 * order; read can then run once, as the stream has been used. libpng's errors long-jump back to
 * the setjmp in readHeader or readRows, which then return false.
 */
#include "PngRegionReader.h"

#include <QIODevice>

#include <climits>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace {
// Each pixel takes 4 bytes after the conversions readHeader sets up.
constexpr int bytesPerPixel = 4;

void readFromDevice(png_structp png, png_bytep data, size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    // A short read raises a libpng error, which reaches stopReading and jumps back into the
    // reading function.
    if (device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "the image data ends early");
}

// Damaged data is reported by the read failing; nothing is printed.
[[noreturn]] void stopReading(png_structp png, png_const_charp)
{
    // libpng requires that its error function never returns; the jump does that.
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) { }
} // namespace

struct PngRegionReader::Png
{
    png_structp read = nullptr;
    png_infop info = nullptr;

    Png()
    {
        // When the read struct cannot be made, info stays null and the reader refuses to read.
        read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopReading, ignoreWarning);
        if (read)
            info = png_create_info_struct(read);
    }
    ~Png() { png_destroy_read_struct(&read, info ? &info : nullptr, nullptr); }
};

PngRegionReader::PngRegionReader(QIODevice &device)
    : m_device(device)
    , m_png(std::make_unique<Png>())
{
    // The header is read only when both libpng structs exist.
    m_canRead = m_png->info && readHeader();
}

PngRegionReader::~PngRegionReader() = default;

// libpng reports errors by a long jump back into the function that set it up: the functions
// that do so hold no object that has to be destroyed.
bool PngRegionReader::readHeader()
{
    png_structp png = m_png->read;
    png_infop info = m_png->info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &m_device, readFromDevice);
    png_read_info(png, info);
    // Interlaced images are refused: readRows takes each image row once, in order, which that
    // layout does not give.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return false;
    const int colorType = png_get_color_type(png, info);
    // A tRNS chunk counts as alpha, since png_set_expand turns it into an alpha channel.
    m_hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Every kind of PNG is read as 8-bit RGB with an alpha or filler byte, in the memory order
    // of QImage's 32-bit formats.
    png_set_expand(png);
    // 16-bit samples are scaled down to 8 bits.
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // On a little-endian machine QImage's 32-bit pixels lie in memory as blue, green, red, then
    // alpha, so images without alpha get a filler byte at the end.
    png_set_bgr(png);
    if (!m_hasAlpha)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
#else
    if (m_hasAlpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
#endif
    // The info is updated so the row size reflects the conversions.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // A width above INT_MAX / 4 (536870911) would overflow a row's byte count as an int; a row
    // size other than 4 bytes per pixel means the conversions did not give the expected layout.
    if (width == 0 || height == 0 || width > png_uint_32(INT_MAX / bytesPerPixel)
        || height > png_uint_32(INT_MAX)
        || png_get_rowbytes(png, info) != size_t(width) * bytesPerPixel)
        return false;
    m_size = QSize(int(width), int(height));
    return true;
}

std::optional<QImage> PngRegionReader::read(const QRect &region, const std::atomic<bool> *cancelled)
{
    // The region must lie wholly inside the image.
    if (!m_canRead || region.isEmpty() || !QRect(QPoint(0, 0), m_size).contains(region))
        return std::nullopt;
    // Cleared before reading, so any later read returns none, even after this one fails, since
    // rows have been used up.
    m_canRead = false;
    // A null image means the allocation failed, for example for a very large region.
    QImage image(region.size(), m_hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    // One whole image row is decoded into this buffer each time and reused.
    std::vector<uchar> row(size_t(m_size.width()) * bytesPerPixel);
    if (!readRows(region, row.data(), image, cancelled))
        return std::nullopt;
    // Alpha images are handed out premultiplied.
    if (m_hasAlpha)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

bool PngRegionReader::readRows(const QRect &region, uchar *row, QImage &image,
                               const std::atomic<bool> *cancelled)
{
    png_structp png = m_png->read;
    if (setjmp(png_jmpbuf(png)))
        return false;
    const size_t offset = size_t(region.left()) * bytesPerPixel;
    const size_t length = size_t(region.width()) * bytesPerPixel;
    // Rows above the region are decoded and thrown away, and rows below it are never read: a
    // region covering rows 100 to 149 decodes 150 rows and keeps the last 50.
    for (int y = 0; y <= region.bottom(); ++y) {
        // Cancellation is checked before each row, so it stops the read within one row.
        if (cancelled && cancelled->load())
            return false;
        png_read_row(png, row, nullptr);
        if (y >= region.top())
            std::memcpy(image.scanLine(y - region.top()), row + offset, length);
    }
    return true;
}
