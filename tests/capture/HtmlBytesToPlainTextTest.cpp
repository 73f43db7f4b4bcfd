/*
 * Tests htmlBytesToPlainText, which turns raw HTML bytes into plain text. The tests cover how it
 * picks an encoding, which parts of a document give text, that it fetches nothing a document
 * refers to, and how it refuses or trims the work for oversized, deeply nested or heavily styled
 * input. Cases that could run long go through plainTextWithin, so that a slow or hanging read
 * fails an assertion after 20 seconds instead of stalling the run. Refusals are checked against
 * the exact lines that StdoutCapture collects from standard output.
 */
#include "capture/HtmlBytesToPlainText.h"

#include "support/QtPrinters.h"
#include "support/ScopedAddressSpaceLimit.h"
#include "support/StdoutCapture.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Reads the HTML on a thread of its own; none when that has not finished within the limit (the
// thread is then left behind, so that the test can fail instead of hanging).
std::optional<QString> plainTextWithin(const QByteArray &html, std::chrono::seconds limit)
{
    // The promise is shared with the thread, so it stays alive if this function returns on timeout
    // while the detached thread still has to set it.
    auto result = std::make_shared<std::promise<QString>>();
    std::future<QString> text = result->get_future();
    // html is captured by value because a thread left behind may run after the caller's array is
    // gone.
    std::thread([html, result] { result->set_value(htmlBytesToPlainText(html)); }).detach();
    if (text.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    return text.get();
}

QByteArray nested(const QByteArray &open, int depth, const QByteArray &text)
{
    // Opens depth copies of the tag and closes none of them, e.g. nested("<div>", 2, "x") gives
    // "<div><div>x".
    return open.repeated(depth) + text;
}

// With withBom false there is no byte order mark, so the "UTF-16LE without BOM" case must be
// recognised from the bytes alone.
QByteArray encoded(const QString &text, QStringConverter::Encoding encoding, bool withBom)
{
    QStringEncoder encoder(
        encoding, withBom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(text);
}

// Encodes with a codec looked up by name, giving bytes in that legacy charset rather than UTF-8.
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
    // The "unknown charset" case must read the same as undeclared UTF-8, since its body bytes are
    // UTF-8.
    for (const auto &c : cases)
        EXPECT_EQ(htmlBytesToPlainText(c.html).trimmed(), expected) << c.name;

    // In windows-1252 the curly quotes encode to bytes that are C1 controls in Latin-1, so this
    // text only comes out right if the declared code page is honoured.
    const QByteArray latin = withNamedCharset(
        QStringLiteral(
            "<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1252\">"
            "<p>\u201cna\u00efve\u201d</p>"),
        "windows-1252");
    EXPECT_EQ(htmlBytesToPlainText(latin).trimmed(), QStringLiteral("\u201cna\u00efve\u201d"));
}

TEST(HtmlBytesToPlainText, GivesOnlyTheDocumentText)
{
    // Style and script contents give no text, and paragraphs and br give line breaks. An image
    // gives nothing, which leaves both surrounding spaces in "before  after". A trailing NUL byte
    // adds nothing, and empty input gives an empty string.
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
    // Everything is compared after trimming, so only leading and trailing white space is free to
    // vary.
    for (const auto &c : cases)
        EXPECT_EQ(htmlBytesToPlainText(c.html).trimmed(), c.expected) << c.html.toStdString();
}

TEST(HtmlBytesToPlainText, LoadsNothingTheDocumentNames)
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("style.css")));
    // A FIFO with no writer blocks any reader that opens it, so an attempt to load it would hang
    // and trip the 20 s limit below.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // A read of an endless resource fails instead of taking the machine's memory.
    const ScopedAddressSpaceLimit limit(qint64(2) << 30);

    const struct
    {
        const char *name;
        QByteArray html;
    } cases[] = {
        {"@import of an endless device", "<style>@import url(/dev/zero);</style><p>visible</p>"},
        {"@import of a FIFO", "<style>@import url(" + fifo + ");</style><p>visible</p>"},
        {"style sheet link to a FIFO",
         "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + fifo
             + "\"></head><body><p>visible</p></body></html>"},
        {"style sheet link to a file: URL of a FIFO",
         "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"file://" + fifo
             + "\"></head><body><p>visible</p></body></html>"},
        {"image from a FIFO", "<p>visible<img src=\"" + fifo + "\"></p>"},
    };
    for (const auto &c : cases) {
        // Each case must finish and give only "visible"; a fetched sheet or image would either
        // hang or change nothing, and the timeout catches the hang.
        const std::optional<QString> text = plainTextWithin(c.html, 20s);
        ASSERT_TRUE(text) << c.name << " did not finish";
        EXPECT_EQ(text->trimmed(), QStringLiteral("visible")) << c.name;
    }
}

TEST(HtmlBytesToPlainText, BoundsTheWorkOfLargeDeepOrHeavilyStyledDocuments)
{
    // Below each limit the text is read; above it a line says why it is not.
    const QByteArray atDepthLimit = nested("<div>", HtmlReadingLimits::maxDepth, "deep text");
    // Exactly maxDepth unclosed divs is still allowed; one more is refused below.
    EXPECT_EQ(htmlBytesToPlainText(atDepthLimit).trimmed(), QStringLiteral("deep text"));
    // Each block closes what it opens, so about 40,000 elements never nest more than three deep;
    // depth must count open elements, not elements seen.
    const QByteArray closedAgain
        = ("<div>" + QByteArray("<p>a<span>b</span>").repeated(500) + "</div>").repeated(40);
    EXPECT_FALSE(htmlBytesToPlainText(closedAgain).trimmed().isEmpty());

    // Expected numbers: maxDepth + 1 gives 129; 100 repetitions of table, tr and td give 300;
    // maxBytes + 1 gives 1048577. In the style case, 1000 "</div>" texts of six characters give
    // 6000 style characters over 1000 divs plus 1000 style elements, and the style warning is
    // printed before the depth refusal.
    const struct
    {
        const char *name;
        QByteArray html;
        QStringList lines;
    } refused[] = {
        {"one level too deep",
         nested("<div>", HtmlReadingLimits::maxDepth + 1, "x"),
         {QStringLiteral("HTML nests 129 elements deep, over the limit of 128; its text is not "
                         "read")}},
        // Unclosed elements that HTML does not end by themselves.
        {"440 KB of nested elements",
         nested("<div>", 88'000, "x"),
         {QStringLiteral("HTML nests 88000 elements deep, over the limit of 128; its text is not "
                         "read")}},
        {"nested tables",
         nested("<table><tr><td>", 100, "x"),
         {QStringLiteral("HTML nests 300 elements deep, over the limit of 128; its text is not "
                         "read")}},
        {"over the size limit",
         QByteArray(HtmlReadingLimits::maxBytes + 1, 'a'),
         {QStringLiteral("HTML of 1048577 bytes is over the limit of 1048576 bytes; its text is "
                         "not read")}},
        // Names as the importer reads them: "< div>" opens a div, "x\"" is not "x".
        {"tags named as the importer names them",
         nested("< div><x\"></x\">", 1000, "x"),
         {QStringLiteral("HTML nests 1001 elements deep, over the limit of 128; its text is not "
                         "read")}},
        // End tags that the importer takes for text close nothing.
        {"end tags in quoted values",
         nested("<div title=\"</div>\">", 1000, "x"),
         {QStringLiteral("HTML nests 1000 elements deep, over the limit of 128; its text is not "
                         "read")}},
        {"end tags in style elements",
         nested("<div><style></div></style>", 1000, "x"),
         {QStringLiteral("HTML style sheets of 6000 characters over 2000 elements are too much "
                         "work; its text is read without them"),
          QStringLiteral("HTML nests 1000 elements deep, over the limit of 128; its text is not "
                         "read")}},
    };
    // A refused document must give an exactly empty string, not just one that trims to empty.
    for (const auto &c : refused) {
        StdoutCapture output;
        // Measured before the bound: 24 s for 440 KB of nesting.
        const std::optional<QString> text = plainTextWithin(c.html, 20s);
        ASSERT_TRUE(text) << c.name << " did not finish";
        // Compared untrimmed, unlike the accepted documents.
        EXPECT_EQ(*text, QString()) << c.name;
        EXPECT_EQ(output.lines(), c.lines) << c.name;
    }

    // Paragraphs, list items and cells whose end tags are left out do not nest.
    const QByteArray unclosed = "<ul>" + QByteArray("<li>item").repeated(500) + "</ul>"
        + QByteArray("<p>para").repeated(500) + "<table>"
        + QByteArray("<tr><td>a<td>b<th>c").repeated(500) + "</table>" + "<dl>"
        + QByteArray("<dt>term<dd>text").repeated(500) + "</dl>";
    // Counting all 500 "para" shows that the implicitly closed p, li, td, th, dt and dd elements
    // do not pile up toward the depth limit.
    EXPECT_EQ(htmlBytesToPlainText(unclosed).count(QStringLiteral("para")), 500);

    // A rule for every element costs the square of the document: it is read without its style
    // sheets (measured before: 110 s).
    QByteArray rules;
    // Each rule is 16 characters, so 16,000 of them give the 256000 characters in the message; the
    // 16051 elements are 16,000 b, 50 div and the style element.
    for (int i = 0; i < 16'000; ++i)
        rules += "div b{color:red}";
    const QByteArray styled = "<style>" + rules + "</style>" + QByteArray("<div>").repeated(50)
        + QByteArray("<b>x</b>").repeated(16'000);
    StdoutCapture output;
    const std::optional<QString> text = plainTextWithin(styled, 20s);
    ASSERT_TRUE(text) << "the styled document did not finish";
    // Without its style sheets the document is still read in full: one x per b element.
    EXPECT_EQ(text->trimmed(), QString(16'000, u'x'));
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("HTML style sheets of 256000 characters over 16051 "
                                          "elements are too much work; its text is read without "
                                          "them")});
}
