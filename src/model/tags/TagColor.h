#pragma once

#include <QColor>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

// The fifteen tag colours, in the order the colour pick walks them.
enum class TagColor
{
    red,
    orange,
    yellow,
    green,
    mint,
    teal,
    cyan,
    blue,
    indigo,
    purple,
    pink,
    brown,
    gray,
    lime,
    sky
};

inline constexpr std::size_t kTagColorCount = 15;

QString toStoredString(TagColor color);
std::optional<TagColor> tagColorFromStoredString(const QString &text);
const std::array<TagColor, kTagColorCount> &allTagColors();

// The display colour of a tag colour in the light or the dark appearance.
QColor displayColor(TagColor color, bool dark);

inline size_t qHash(TagColor color, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(color), seed);
}

// FNV-1a 64-bit hash of the text's UTF-8 bytes.
quint64 fnv1aHash(const QString &text);

// The colour a tag name starts at (its trimmed, lower-cased FNV-1a hash modulo 15), then the
// first colour after it in table order that is not avoided; the starting colour when all are.
TagColor pickColor(const QString &name, const QSet<TagColor> &avoiding);
