#include "preview/ClipboardPreviewImageView.h"
#include "preview/ImageLiveTextOverlay.h"

#include <gtest/gtest.h>

namespace {

// A word as the recognizer reported it on a screenshot line of 14 or 11 px text, with the boxes
// it gave each character, and where the ink of the letters "March" in it lies across the image.
struct RecognizedCase
{
    const char *font;
    const char *text;
    QRect box;
    QList<std::pair<int, int>> symbols; // left and right (exclusive) of each character
    std::pair<int, int> matchInk;
};

const RecognizedCase recognizedCases[] {
    {"DejaVu Sans 14",
     "March,",
     {66, 19, 45, 13},
     {{66, 77}, {78, 85}, {87, 92}, {92, 99}, {100, 107}, {109, 111}},
     {67, 107}},
    {"DejaVu Sans 14",
     "(March)",
     {118, 19, 52, 13},
     {{118, 121}, {123, 134}, {135, 142}, {144, 149}, {149, 156}, {157, 164}, {166, 170}},
     {124, 164}},
    {"DejaVu Sans 14",
     "MarchTown",
     {176, 19, 76, 11},
     {{176, 186},
      {187, 195},
      {196, 202},
      {201, 208},
      {210, 217},
      {217, 226},
      {224, 232},
      {233, 243},
      {245, 252}},
     {176, 217}},
    {"DejaVu Sans 14",
     "March.",
     {258, 19, 45, 11},
     {{258, 268}, {264, 272}, {269, 277}, {279, 290}, {286, 294}, {292, 303}},
     {258, 299}},
    {"DejaVu Sans 14",
     "remarch;",
     {368, 19, 61, 13},
     {{368, 381},
      {378, 384},
      {382, 394},
      {395, 402},
      {404, 409},
      {409, 416},
      {417, 424},
      {426, 429}},
     {382, 424}},
    {"DejaVu Serif 14",
     "March.",
     {273, 59, 49, 11},
     {{273, 286}, {280, 290}, {287, 295}, {295, 302}, {302, 309}, {310, 322}},
     {273, 319}},
    {"DejaVu Serif 14",
     "March's",
     {328, 59, 56, 11},
     {{328, 341}, {337, 345}, {342, 357}, {357, 364}, {361, 369}, {365, 377}, {378, 384}},
     {328, 374}},
    {"DejaVu Sans Mono 14",
     "March,",
     {77, 99, 48, 13},
     {{77, 86}, {86, 93}, {96, 102}, {103, 110}, {112, 119}, {122, 125}},
     {78, 118}},
    {"DejaVu Sans Mono 14",
     "remarch;",
     {416, 99, 63, 13},
     {{416, 422},
      {423, 431},
      {431, 439},
      {440, 447},
      {450, 456},
      {457, 464},
      {466, 472},
      {475, 479}},
     {431, 472}},
    {"WenQuanYi Micro Hei 14",
     "March,",
     {60, 139, 42, 13},
     {{60, 71}, {72, 79}, {75, 82}, {80, 85}, {85, 91}, {92, 102}},
     {61, 98}},
    {"WenQuanYi Micro Hei 14",
     "March.",
     {235, 139, 42, 11},
     {{235, 246}, {241, 249}, {247, 254}, {255, 260}, {260, 266}, {267, 277}},
     {236, 273}},
    {"DejaVu Sans 11",
     "March.",
     {205, 182, 35, 8},
     {{205, 213}, {210, 217}, {214, 220}, {221, 230}, {228, 235}, {231, 240}},
     {205, 237}},
    {"DejaVu Sans 11",
     "remarch;",
     {291, 182, 48, 9},
     {{291, 301},
      {298, 305},
      {302, 311},
      {312, 318},
      {319, 323},
      {323, 329},
      {330, 335},
      {337, 339}},
     {302, 335}},
};

RecognizedText oneWord(const RecognizedCase &c)
{
    RecognizedWord word {QString::fromUtf8(c.text), c.box, {}};
    for (qsizetype at = 0; at < word.text.size(); ++at) {
        const auto [left, right] = c.symbols.at(at);
        word.symbols.append(
            {word.text.mid(at, 1), QRect(left, c.box.top(), right - left, c.box.height())});
    }
    return RecognizedText {{RecognizedLine {word.text, c.box, {word}}}};
}

} // namespace

// The highlight of a search match inside a recognised word covers every letter of the match
// and little more, in any of the usual screen fonts, although the recognizer's own boxes of
// the letters stop short: before punctuation its last letter often ends half way.
TEST(LiveTextSelectionTest, AMatchInsideAWordCoversItsLetters)
{
    ClipboardPreviewImageView view;
    ImageLiveTextOverlay &overlay = *view.overlay();
    for (const RecognizedCase &c : recognizedCases) {
        SCOPED_TRACE(std::string(c.font) + " " + c.text);
        overlay.setAnalysis(oneWord(c));
        const qsizetype at
            = overlay.text().indexOf(QStringLiteral("march"), 0, Qt::CaseInsensitive);
        ASSERT_GE(at, 0);
        overlay.setSelectedRange(TextRange {at, 5});
        const QList<QRectF> boxes = overlay.selectionBoxes();
        ASSERT_EQ(boxes.size(), 1);
        const QRectF box = boxes.constFirst();
        const auto [inkLeft, inkRight] = c.matchInk;
        // Covered once painted, 2 pixels wider on each side...
        EXPECT_LE(box.left(), inkLeft + 2);
        EXPECT_GE(box.right(), inkRight - 2);
        // ... and not reaching into the next letters.
        EXPECT_GE(box.left(), inkLeft - 3);
        EXPECT_LE(box.right(), inkRight + 3);
        EXPECT_EQ(box.top(), c.box.top());
        EXPECT_EQ(box.height(), c.box.height());
    }
}
