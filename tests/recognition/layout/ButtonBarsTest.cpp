#include "recognition/layout/LayoutExpectations.h"

#include <gtest/gtest.h>

// The labels of buttons abutting in one bar are one line, as the buttons are one bar.
namespace {

// The truth's line with the text (whose box may hold its buttons' frames and arrows) is one
// line of the fixture's layout: one line has its middle in the truth's box, and it spans most
// of the box's width.
void expectOneLineAcross(const char *fixtureName, const char *text)
{
    SCOPED_TRACE(testing::Message() << fixtureName << ": " << text);
    const Fixture form = fixture(QString::fromLatin1(fixtureName));
    ASSERT_FALSE(form.image.isNull());
    const std::optional<QRect> truth = form.boxOf(QString::fromUtf8(text));
    ASSERT_TRUE(truth.has_value());
    QList<QRect> within;
    for (const TextLayout::Line &line : TextLayout::of(InkImage::of(form.image)).lines()) {
        if (truth->contains(line.box.center()))
            within.append(line.box);
    }
    ASSERT_EQ(within.size(), 1);
    EXPECT_GE(within.constFirst().width(), 0.6 * truth->width());
}

TEST(TextLayoutTest, TheLabelsOfButtonsAbuttingInOneBarAreOneLine)
{
    // GTK's path bar: the home's button (its icon before the name) abutting the folder's, the
    // folder shown in a darker shade, in English and Chinese, light and small; FLTK's two tabs,
    // the chosen one blue and running into the line under the bar.
    const struct
    {
        const char *fixture;
        const char *text;
    } cases[] = {
        {"real/chooser-gtk-en", "ada Documents"},
        {"real/chooser-gtk-en-dates", "ada Downloads"},
        {"real/chooser-gtk-zh-small", "ada 图片"},
        {"real/chooser-gtk-zh", "ada 文档"},
        {"real/fltk-fluid-project", "Output Internationalization"},
    };
    for (const auto &c : cases)
        expectOneLineAcross(c.fixture, c.text);
}

TEST(TextLayoutTest, ButtonsApartAndAButtonBesideAFieldAreNoBar)
{
    // A dialog's buttons of one height a few pixels apart on the window (GTK's), or on a page
    // (dillo's, each framed); dillo's menu button and the button to clear its address abutting
    // the address field, whose value has the field's room after it; a browser's tool bar of
    // icons abutting its address field; a status bar's text beside the window's size grip.
    const struct
    {
        const char *fixture;
        const char *text;
    } cases[] = {
        {"real/chooser-gtk-en", "Cancel"},
        {"real/chooser-gtk-en", "OK"},
        {"real/chooser-gtk-zh-small", "取消(C)"},
        {"real/chooser-gtk-zh-small", "确定(O)"},
        {"real/fltk-dillo-choices", "Place order"},
        {"real/fltk-dillo-choices", "Start again"},
        {"real/fltk-dillo-choices", "File"},
        {"real/fltk-dillo-choices", "file:/tmp/larkspool-capture/pages/cake-order.html"},
        {"real/desktop-1080-abut", "file:///tmp/larkspool-capture/pages/mirrors.html"},
    };
    for (const auto &c : cases)
        expectALineOfItsOwn(c.fixture, c.text);
    // PCManFM's free space in its sunk box at the end of the status bar, the window's size grip
    // after the box's edge: the line of the text ends before the grip, over which the truth's
    // box reaches.
    const Fixture files = fixture(QStringLiteral("real/files-pcmanfm-zh-tree"));
    const std::optional<QRect> status
        = files.boxOf(QStringLiteral("可用空间：61.8 MB(共：64.0 MB)"));
    ASSERT_TRUE(status.has_value());
    const QPoint start(status->left() + status->height(), status->center().y());
    bool found = false;
    for (const TextLayout::Line &line : TextLayout::of(InkImage::of(files.image)).lines()) {
        if (line.box.contains(start)) {
            found = true;
            EXPECT_LT(line.box.right(), status->right() - 10);
        }
    }
    EXPECT_TRUE(found);
}

} // namespace
