/*
 * Tests previewableText and canPreview on entries built by entry(). Text and URL entries preview
 * their text with CR LF and lone CR turned into LF and outer whitespace kept, while missing, empty
 * or whitespace-only text and other kinds give nothing. Image entries preview once they hold bytes
 * or a file name, even an empty one. canPreview is checked to agree with previewableText in each
 * text case.
 */
#include "model/PreviewableText.h"

#include <gtest/gtest.h>

namespace {

// Fills only id, timestamp, kind and text; every other field keeps its default.
ClipboardItem entry(ClipboardContentType type, std::optional<QString> text)
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = QDateTime::currentDateTimeUtc();
    fields.contentType = type;
    fields.stringValue = std::move(text);
    return ClipboardItem(std::move(fields));
}

} // namespace

TEST(PreviewableText, TextAndLinksWithLineFeedsUntrimmed)
{
    using Type = ClipboardContentType;
    struct Case
    {
        Type type;
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    // In the first case "\r\n" and "\r" each become one "\n", while the leading spaces and
    // trailing line feeds stay.
    const Case cases[] = {
        {Type::text, u"  a\r\nb\rc\n\n"_qs, u"  a\nb\nc\n\n"_qs},
        {Type::url, u"https://x.org"_qs, u"https://x.org"_qs},
        {Type::text, std::nullopt, std::nullopt},
        {Type::text, u""_qs, std::nullopt},
        {Type::text, u" \t\r\n "_qs, std::nullopt},
        {Type::file, u"/tmp/a"_qs, std::nullopt},
        {Type::mixed, u"text"_qs, std::nullopt},
        {Type::image, u"text"_qs, std::nullopt},
    };
    for (const Case &testCase : cases) {
        const ClipboardItem item = entry(testCase.type, testCase.text);
        EXPECT_EQ(previewableText(item), testCase.expected);
        EXPECT_EQ(canPreview(item), testCase.expected.has_value());
    }
}

TEST(PreviewableText, ImagesWithBytesOrAFileNameCanBePreviewed)
{
    ClipboardItem image = entry(ClipboardContentType::image, std::nullopt);
    EXPECT_FALSE(canPreview(image));
    // Only the presence of the optional matters, not its content.
    image.imageFileName = QString(); // present, even empty
    EXPECT_TRUE(canPreview(image));
    image.imageFileName.reset();
    image.imageRepresentation = QByteArray();
    EXPECT_TRUE(canPreview(image));

    ClipboardItem file = entry(ClipboardContentType::file, std::nullopt);
    file.imageFileName = u"a.png"_qs;
    // A file name on a non-image entry does not make it previewable.
    EXPECT_FALSE(canPreview(file));
}
