#pragma once

#include <QColor>
#include <QIcon>

// The small round symbols of the tag controls, drawn by us in a given colour.
namespace TagSymbols {

enum class Symbol
{
    circle, // an empty ring: the tag is not on the entry
    checkmarkCircleFill, // a filled disc with a check mark: the tag is on the entry
    xmarkCircleFill, // a filled disc with a cross: delete
    tag, // a tag label with its hole
};

QIcon icon(Symbol symbol, const QColor &color, int size);

} // namespace TagSymbols
