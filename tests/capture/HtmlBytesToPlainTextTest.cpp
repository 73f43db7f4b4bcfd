#include "capture/HtmlBytesToPlainText.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {
QByteArray encoded(const QString &text, QStringConverter::Encoding encoding, bool withBom)
{
    QStringEncoder encoder(
        encoding, withBom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(text);
}

QByteArray withNamedCharset(const QString &text, const char *charset)
{
    QStringEncoder encoder(charset);
    return encoder(text);
}
} // namespace

TEST(HtmlBytesToPlainText, DecodesByByteOrderMarkMetaCharsetOrUtf8)
{
    const QString body = QStringLiteral("<p>Gr\u00fcn &amp; <b>\u4f60\u597d</b></p>");
    const QString expected = QStringLiteral("Gr\u00fcn & \u4f60\u597d");
    const struct
    {
        const char *name;
        QByteArray html;
    } cases[] = {
        {"UTF-8 without declaration", body.toUtf8()},
        {"UTF-8 with BOM", encoded(body, QStringConverter::Utf8, true)},
        {"UTF-16LE with BOM", encoded(body, QStringConverter::Utf16LE, true)},
        {"UTF-16BE with BOM", encoded(body, QStringConverter::Utf16BE, true)},
        {"UTF-16LE without BOM", encoded(body, QStringConverter::Utf16LE, false)},
        {"browser fragment",
         "<meta charset='utf-8'><span style=\"color: rgb(0, 0, 0);\">" + body.toUtf8() + "</span>"},
        {"meta charset GBK",
         withNamedCharset(
             QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                            "charset=gb2312\"></head><body>")
                 + body + QStringLiteral("</body></html>"),
             "GB2312")},
        {"unknown charset", "<meta charset=\"x-no-such-charset\">" + body.toUtf8()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(htmlBytesToPlainText(c.html).trimmed(), expected) << c.name;

    const QByteArray latin = withNamedCharset(
        QStringLiteral(
            "<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1252\">"
            "<p>\u201cna\u00efve\u201d</p>"),
        "windows-1252");
    EXPECT_EQ(htmlBytesToPlainText(latin).trimmed(), QStringLiteral("\u201cna\u00efve\u201d"));
}

TEST(HtmlBytesToPlainText, GivesOnlyTheDocumentText)
{
    const struct
    {
        QByteArray html;
        QString expected;
    } cases[] = {
        {"<html><head><style>p { color: red; }</style><script>var x = "
         "1;</script></head><body><p>One</p>"
         "<p>Two<br>three</p></body></html>",
         QStringLiteral("One\nTwo\nthree")},
        {"<p>a&nbsp;b</p>", QStringLiteral("a b")},
        {"<img src=\"https://example.com/a.png\">", QString()},
        {"<p>before <img src=\"a.png\"> after</p>", QStringLiteral("before  after")},
        {QByteArray("<b>text</b>\0", 12), QStringLiteral("text")},
        {QByteArray(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(htmlBytesToPlainText(c.html).trimmed(), c.expected) << c.html.toStdString();
}
