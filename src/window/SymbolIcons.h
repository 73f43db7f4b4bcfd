#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The small line symbols of the history window, drawn by us in the current colour so they
// follow the palette and the selection.
namespace SymbolIcons {

enum class Symbol
{
    text, // a page with lines
    photo, // a framed landscape
    document, // a page with a folded corner
    link, // two chain links
    mixed, // two stacked pages
    star, // an outlined star
    starFill, // a filled star
};

// Draws the symbol fitted into rect.
void paint(QPainter &painter, Symbol symbol, const QRectF &rect, const QColor &color);

// A generic application symbol, for applications whose own icon cannot be found.
QIcon application();

} // namespace SymbolIcons
