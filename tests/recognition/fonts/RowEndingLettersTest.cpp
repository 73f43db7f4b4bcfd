#include "recognition/image/InkImage.h"
#include "recognition/layout/TextLayout.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

// Letters and signs ending a row after a gap stay text: round letters, where a status bar's
// reload sign (a ring with an arrowhead at one end) is none, characters with a corner, where an
// arrow button's bevel is none, and the letters and signs a drop-down's or a spin box's arrows
// look like.
namespace {

TEST(RowEndingLettersTest, LettersAndSignsEndingARowStayText)
{
    const struct
    {
        const char *text;
        const char *family;
        bool bold;
        int size;
    } cases[] = {
        {"Grade:  C", "DejaVu Sans", false, 13},
        {"Words:  G", "DejaVu Sans", true, 13},
        {"Rating:  O", "DejaVu Sans", false, 15},
        {"Room:  Q", "Liberation Sans", false, 14},
        {"Vitamin  C", "Liberation Sans", true, 16},
        {"Seat:  J", "DejaVu Sans", false, 13},
        {"部门：  司", "Noto Sans CJK SC", false, 14},
        {"结束：  了", "Noto Sans CJK SC", false, 16},
        {"Mode:  v", "DejaVu Sans", false, 12},
        {"Type:  V", "DejaVu Sans", true, 13},
        {"Sort:  A", "Liberation Sans", false, 13},
        {"Next  >", "DejaVu Sans", false, 13},
        {"Back  <", "DejaVu Sans", false, 11},
        {"Quote:  «", "DejaVu Sans", false, 13},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QFont font(QString::fromLatin1(c.family));
        font.setPixelSize(c.size);
        font.setBold(c.bold);
        QImage image(240, 3 * c.size, QImage::Format_RGB32);
        image.fill(QColor(239, 239, 239));
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(QColor(32, 32, 32));
            painter.drawText(QPoint(10, 2 * c.size), QString::fromUtf8(c.text));
        }
        // The right end of the ink: the last letter's.
        int inkRight = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128)
                    inkRight = std::max(inkRight, x);
            }
        }
        ASSERT_GE(inkRight, 0);
        int lineRight = -1;
        for (const TextLayout::Line &line : TextLayout::of(InkImage::of(image)).lines())
            lineRight = std::max(lineRight, line.box.right());
        EXPECT_GE(lineRight, inkRight - 1);
    }
}

} // namespace
