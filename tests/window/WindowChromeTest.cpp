// The resize strips and the drag strip of the history window, and its search field's commands.
#include "support/QtPrinters.h"
#include "window/chrome/EdgeResizeView.h"
#include "window/chrome/SearchFieldCommand.h"
#include "window/chrome/WindowDragView.h"

#include <gtest/gtest.h>

namespace {
// The visible area spans x 0 to 1440 and y 25 to 900. Every expected frame and origin below is
// derived from these bounds.
const QRectF visible(0, 25, 1440, 875);

// Each case moves one edge by dy and expects the frame that resizedWindowFrame returns. The
// opposite edge stays where it was, and the height is held between 244 and the visible height.
TEST(EdgeResizeView, KeepsTheHeightBetweenTheMinimumAndTheVisibleArea)
{
    struct Case
    {
        // Streamed with a failing expectation so the failing case can be told apart.
        const char *what;
        ResizeEdge edge;
        QRectF frame;
        qreal dy;
        QRectF resized;
    };
    // For example, "top down stops at 244" starts with its bottom at 800, so the top can only
    // reach 800 − 244 = 556. In the last case the bottom stays at 2025 and the height is cut to
    // 875, which puts the top at 1150.
    const Case cases[] = {
        {"bottom down grows", ResizeEdge::bottom, {100, 100, 680, 500}, 50, {100, 100, 680, 550}},
        {"bottom up stops at 244",
         ResizeEdge::bottom,
         {100, 100, 680, 500},
         -400,
         {100, 100, 680, 244}},
        {"bottom below the visible bottom",
         ResizeEdge::bottom,
         {100, 300, 680, 500},
         400,
         {100, 300, 680, 600}},
        {"top up grows", ResizeEdge::top, {100, 300, 680, 500}, -50, {100, 250, 680, 550}},
        {"top down stops at 244", ResizeEdge::top, {100, 300, 680, 500}, 400, {100, 556, 680, 244}},
        {"top above the visible top",
         ResizeEdge::top,
         {100, 100, 680, 500},
         -300,
         {100, 25, 680, 575}},
        {"never taller than the visible area",
         ResizeEdge::bottom,
         {100, 25, 680, 875},
         500,
         {100, 25, 680, 875}},
        {"a frame taller than the area shrinks to it",
         ResizeEdge::top,
         {0, 25, 680, 2000},
         0,
         {0, 1150, 680, 875}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resizedWindowFrame(c.edge, c.frame, c.dy, visible), c.resized) << c.what;
}

// The origin moves by the drag delta and is then clamped so the window fits. For a 680 by 500
// window, x can reach at most 1440 − 680 = 760 and y at most 900 − 500 = 400.
TEST(WindowDragView, KeepsTheWindowInsideTheVisibleArea)
{
    const QSizeF size(680, 500);
    EXPECT_EQ(draggedWindowOrigin({100, 100}, {30, -20}, size, visible), QPointF(130, 80));
    EXPECT_EQ(draggedWindowOrigin({100, 100}, {-500, -500}, size, visible), QPointF(0, 25));
    EXPECT_EQ(draggedWindowOrigin({100, 100}, {2000, 2000}, size, visible), QPointF(760, 400));
    // Larger than the area: the left and top edges stay on it.
    EXPECT_EQ(draggedWindowOrigin({100, 100}, {50, 50}, QSizeF(2000, 2000), visible),
              QPointF(0, 25));
}

// Each case maps a command, whether the preview is shown and whether the field is empty to exactly
// one action.
TEST(SearchFieldCommand, DependsOnThePreviewAndTheFieldOnly)
{
    using C = SearchFieldCommand;
    using A = SearchFieldAction;
    struct Case
    {
        C command;
        bool previewVisible;
        bool fieldEmpty;
        A action;
    };
    // Cancel steps back one level. With a preview, text in the field clears its search and an
    // empty field closes it. Without a preview, text clears the list search and an empty field
    // hides the window. Newline is swallowed whenever the preview is shown.
    const Case cases[] = {
        {C::cancelOperation, true, true, A::closePreview},
        {C::cancelOperation, true, false, A::clearPreviewSearch},
        {C::cancelOperation, false, false, A::clearListSearch},
        {C::cancelOperation, false, true, A::hideWindow},
        {C::insertNewline, true, true, A::swallow},
        {C::insertNewline, true, false, A::swallow},
        {C::insertNewline, false, true, A::pasteSelectedItem},
        {C::insertNewline, false, false, A::pasteSelectedItem},
        {C::moveDown, true, false, A::nextMatch},
        {C::moveDown, false, false, A::selectNextItem},
        {C::moveUp, true, true, A::previousMatch},
        {C::moveUp, false, true, A::selectPreviousItem},
    };
    // The command is streamed as an int so a failure message can name it without its own printer.
    for (const Case &c : cases)
        EXPECT_EQ(searchFieldAction(c.command, c.previewVisible, c.fieldEmpty), c.action)
            << int(c.command) << " preview " << c.previewVisible << " empty " << c.fieldEmpty;
}
} // namespace
