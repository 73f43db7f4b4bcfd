#include "recognition/layout/LayoutExpectations.h"

#include <gtest/gtest.h>

// A bar of tabs is one line, as the names of its tabs are one bar.
namespace {

TEST(TextLayoutTest, TheNamesOfABarOfTabsAreOneLineWhileButtonsSideBySideStayApart)
{
    // Qt's tabs (Fusion): each name on a tab of its own shade, the tabs' edges between them, the
    // chosen tab of the page's colour below it, first or last in the bar; an editor's tabs hold
    // a button to close each after its name. Two buttons of a page side by side, a label beside
    // its field, each tab alone in its shade too, are no bar of tabs.
    const struct
    {
        const char *fixture;
        const char *text;
    } cases[] = {
        {"real/qt-featherpad-prefs", "Window Text Files Shortcuts Syntax Colors"},
        {"real/qt-featherpad-text-prefs", "Window Text Files Shortcuts Syntax Colors"},
        {"real/fltk-dillo-choices", "Place order"},
        {"real/fltk-dillo-choices", "Start again"},
        {"real/fltk-dillo-form", "Full name"},
        {"real/fltk-dillo-form", "Grace Hopper"},
        {"real/qt-featherpad-prefs", "Help"},
        {"real/qt-featherpad-prefs", "Close"},
    };
    for (const auto &c : cases)
        expectALineOfItsOwn(c.fixture, c.text);
    // The editor's bar alone, with the top of the page below it (its truth's box holds the last
    // tab's button too).
    expectOneLine("real/qt-featherpad-tabs", {0, 78, 702, 60},
                  "groceries.txt recipes.txt todo.txt notes.txt");
    // A bar of two tabs: the chosen one's background runs on under the other (the page it opens
    // onto), where a field beside its label has the label's background all around it. (The
    // truth's box holds the last tab's button.)
    for (const char *fixture : {"real/qt-featherpad-paths-sans", "real/qt-featherpad-paths-serif"})
        expectOneLine(fixture, {0, 78, 702, 60}, "groceries.txt links.txt", 0.8);
}

} // namespace
