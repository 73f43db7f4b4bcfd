/*
 * Maps each tag colour to its stored name and its display colour by using the enum's value as an
 * index into tables kept in enum order. It also picks a colour for a tag name: a 64-bit FNV-1a
 * hash of the trimmed, lower-cased name chooses where to start, and the walk goes forward from
 * there.
 */
#include "TagColor.h"

namespace {
// Kept in the enum's order, because the enum value is the index; the stored strings are what the
// settings keep, so each must stay unique.
constexpr std::array<const char16_t *, kTagColorCount> kNames
    = {u"red",    u"orange", u"yellow", u"green", u"mint", u"teal", u"cyan", u"blue",
       u"indigo", u"purple", u"pink",   u"brown", u"gray", u"lime", u"sky"};

struct Palette
{
    QRgb light;
    QRgb dark;
};

// Our own palette, tuned to read well as chips on light and dark backgrounds.
constexpr std::array<Palette, kTagColorCount> kPalette = {{
    {0xffe5484d, 0xffff6369}, // red
    {0xfff76b15, 0xffff8b3e}, // orange
    {0xffe2b400, 0xffffd60a}, // yellow
    {0xff30a46c, 0xff3dd68c}, // green
    {0xff12a594, 0xff4ce0c8}, // mint
    {0xff0d9488, 0xff2dd4bf}, // teal
    {0xff0891b2, 0xff22d3ee}, // cyan
    {0xff2563eb, 0xff4c8dff}, // blue
    {0xff4f46e5, 0xff7c7cff}, // indigo
    {0xff9333ea, 0xffbf7af0}, // purple
    {0xffdb2777, 0xffff5fa2}, // pink
    {0xff8d6e4f, 0xffb08968}, // brown
    {0xff8e8e93, 0xff98989d}, // gray
    {0, 0}, // lime: fixed, below
    {0, 0}, // sky: fixed, below
}};
} // namespace

QString toStoredString(TagColor color)
{
    // Indexes the name table by the enum value.
    return QString::fromUtf16(kNames[static_cast<std::size_t>(color)]);
}

std::optional<TagColor> tagColorFromStoredString(const QString &text)
{
    for (std::size_t i = 0; i < kTagColorCount; ++i) {
        // Compares exactly and with letter case, so "Red" gives none.
        if (text == QStringView(kNames[i]))
            return static_cast<TagColor>(i);
    }
    return std::nullopt;
}

const std::array<TagColor, kTagColorCount> &allTagColors()
{
    // Built once, on the first call; C++ makes this initialisation of a function-local static
    // happen only once.
    static const std::array<TagColor, kTagColorCount> colors = [] {
        std::array<TagColor, kTagColorCount> all {};
        for (std::size_t i = 0; i < kTagColorCount; ++i)
            all[i] = static_cast<TagColor>(i);
        return all;
    }();
    return colors;
}

QColor displayColor(TagColor color, bool dark)
{
    switch (color) {
    // Lime and sky are built from HSV and ignore dark, so they look the same in both appearances;
    // their palette rows are never read.
    case TagColor::lime:
        return QColor::fromHsvF(0.22f, 0.62f, 0.86f, 1.0f);
    case TagColor::sky:
        return QColor::fromHsvF(0.56f, 0.45f, 0.94f, 1.0f);
    default: {
        const Palette &entry = kPalette[static_cast<std::size_t>(color)];
        return QColor::fromRgba(dark ? entry.dark : entry.light);
    }
    }
}

quint64 fnv1aHash(const QString &text)
{
    // The FNV-1a 64-bit offset basis; each UTF-8 byte is xored in, then the hash is multiplied by
    // the FNV prime, wrapping modulo 2^64.
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

TagColor pickColor(const QString &name, const QSet<TagColor> &avoiding)
{
    // Trimming and lower-casing first means " Work" and "work" start at the same colour. Example:
    // with a start of 14 (sky) and sky avoided, i = 1 gives (14 + 1) % 15 = 0, so red.
    const std::size_t start = fnv1aHash(name.trimmed().toLower()) % kTagColorCount;
    for (std::size_t i = 0; i < kTagColorCount; ++i) {
        const auto candidate = static_cast<TagColor>((start + i) % kTagColorCount);
        if (!avoiding.contains(candidate))
            return candidate;
    }
    // Reached only when all fifteen colours are avoided.
    return static_cast<TagColor>(start);
}
