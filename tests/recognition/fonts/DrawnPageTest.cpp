#include "support/RecognizedText.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>
#include <optional>

namespace {

// The text read on image.
QString transcriptOf(const QImage &image)
{
    HelperTextRecognizer recognizer(testRecognizerOptions());
    const std::optional<TextRecognizer::Result> result = recognizedText(recognizer, image);
    return result ? result->text.transcript() : QString();
}

// A page width pixels wide of lines in font and the colour ink, two of the font's sizes apart.
QImage pageOf(const QStringList &lines, const QFont &font, const QColor &ink, int width)
{
    const int size = font.pixelSize();
    QImage page(width, 8 + 2 * size * int(lines.size()), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(ink);
    painter.setFont(font);
    for (int line = 0; line < lines.size(); ++line)
        painter.drawText(QPoint(12, 2 * size * (line + 1)), lines.at(line));
    return page;
}

TEST(DrawnPageTest, ReadsTheIsOfALargeBoldHeadingOverSmallPrint)
{
    // A 32 px bold heading, its stems solid as a browser draws them, over a page of 10 px print:
    // the stems of its i's, as solid and upright as a cursor's block against the page's letters,
    // were left out of its line, which read "Qu’ck start gu`de".
    QImage page(520, 190, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setPen(Qt::black);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(32);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.drawText(QPoint(12, 40), QStringLiteral("Quick start guide"));
        font.setPixelSize(10);
        font.setBold(false);
        font.setStyleStrategy(QFont::PreferDefault);
        painter.setFont(font);
        for (int line = 0; line < 8; ++line)
            painter.drawText(
                QPoint(12, 66 + 15 * line),
                QStringLiteral("Copy once, paste anywhere: line %1 of the notes.").arg(line + 1));
    }
    const QString transcript = transcriptOf(page);
    EXPECT_EQ(transcript.split(u'\n').value(0), QStringLiteral("Quick start guide"))
        << transcript.toStdString();
}

TEST(DrawnPageTest, ReadsTheUnderscoresOfNamesButNoneUnderAnUnderline)
{
    // Names and paths in a serif face at the size of a list's text, the engine reading their
    // thin underscores as spaces, and an underlined link, its line as low as an underscore and
    // crossed by descenders.
    const QStringList names {QStringLiteral("Mei Tanaka mei_tanaka@example.jp"),
                             QStringLiteral("Open ~/notes/draft_two.md or ~/plans_2027.txt"),
                             QStringLiteral("Run backup_home at night")};
    const QString link = QStringLiteral("Pay by July or sign up");
    QImage page(460, 40 + 24 * int(names.size()), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setPen(Qt::black);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(13);
        painter.setFont(font);
        for (int line = 0; line < names.size(); ++line)
            painter.drawText(QPoint(12, 24 + 24 * line), names.at(line));
        font.setUnderline(true);
        painter.setFont(font);
        painter.setPen(QColor(0x1a, 0x5f, 0xb4));
        painter.drawText(QPoint(12, 24 + 24 * int(names.size())), link);
    }
    const QString transcript = transcriptOf(page);
    EXPECT_EQ(transcript, (names + QStringList {link}).join(u'\n')) << transcript.toStdString();
}

TEST(DrawnPageTest, ReadsMiddleDotsApartFromHyphens)
{
    // A footer's links parted by middle dots, which the engine read as hyphens, beside
    // a colon, hyphens and a minus, from the size of a page's small print up to a heading's.
    const QStringList lines {QStringLiteral("Help centre \u00B7 Privacy \u00B7 Contact us"),
                             QStringLiteral("Last backup 3 days ago \u00B7 48 MB"),
                             QStringLiteral("Read-only: build 2.4.1-3, -12 items")};
    for (const int size : {11, 13, 16, 24}) {
        for (const bool bold : {false, true}) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(size);
            font.setBold(bold);
            const QString transcript
                = transcriptOf(pageOf(lines, font, QColor(0x40, 0x40, 0x40), 40 * size));
            EXPECT_EQ(transcript.toStdString(), lines.join(u'\n').toStdString())
                << size << " px" << (bold ? " bold: " : ": ") << transcript.toStdString();
        }
    }
}

TEST(DrawnPageTest, ReadsTheStemOfAnLAsAnLAndAnExclamationMarkAsOne)
{
    // The engine read the l of html in WenQuanYi Micro Hei as an exclamation mark; real ones,
    // after a word and alone, stay, in bold too, where their dots lie close to their stems.
    const QStringList lines {QStringLiteral("Save it as text/html or text/plain"),
                             QStringLiteral("The export was saved!"),
                             QStringLiteral("Careful! The file is large")};
    for (const char *family : {"WenQuanYi Micro Hei", "DejaVu Sans"}) {
        for (const int size : {11, 12, 13, 16}) {
            for (const bool bold : {false, true}) {
                QFont font(QString::fromLatin1(family));
                font.setPixelSize(size);
                font.setBold(bold);
                const QString transcript
                    = transcriptOf(pageOf(lines, font, QColor(0x22, 0x22, 0x22), 30 * size));
                EXPECT_EQ(transcript.toStdString(), lines.join(u'\n').toStdString())
                    << family << " " << size << " px" << (bold ? " bold" : "");
            }
        }
    }
}

TEST(DrawnPageTest, ASemicolonWithinAWordStaysOneAndASlashASlash)
{
    // A slash kerned close to its letters is told from a semicolon by its one slanting stroke;
    // semicolons within words (code, a style sheet) and beside a j keep their dot and comma.
    const QStringList lines {QStringLiteral("x;y a;b path;jsessionid=4 fill;stroke"),
                             QStringLiteral("body{color:red;margin:0;font:sans}"),
                             QStringLiteral("Open ~/notes/jelly/full-list.txt")};
    for (const int size : {11, 13, 16}) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(size);
        const QString transcript
            = transcriptOf(pageOf(lines, font, QColor(0x22, 0x22, 0x22), 30 * size));
        EXPECT_EQ(transcript.toStdString(), lines.join(u'\n').toStdString()) << size << " px";
    }
}

} // namespace
