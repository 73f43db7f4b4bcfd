// Draws the text-recognition test image: two lines, one English and one Simplified Chinese, in
// black on a transparent background (so a reader that does not composite onto white sees black
// on black). Run by scripts/render-text-image.sh; the result is committed under tests/data.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: render_text_image OUTPUT.png\n", stderr);
        return 2;
    }
    QImage image(520, 150, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(24, 56), QStringLiteral("Clipboard history"));
    painter.drawText(QPoint(24, 118), QStringLiteral("剪贴板历史"));
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
