#include "HtmlBytesToPlainText.h"

#include "capture/HtmlShape.h"
#include "platform/core/Log.h"

#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace {
QStringDecoder decoderFor(const QByteArray &html)
{
    if (const auto encoding = QStringConverter::encodingForData(html, u'<'))
        return QStringDecoder(*encoding);
    QStringDecoder declared = QStringDecoder::decoderForHtml(html);
    if (declared.isValid())
        return declared;
    return QStringDecoder(QStringConverter::Utf8);
}

// A document that loads no resource: a style sheet, image or other file the HTML names (a local
// path, a FIFO, a device, a data: URL) is never opened or read.
class ResourcelessDocument final : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

QString withoutRanges(const QString &text, const QList<HtmlShape::Range> &ranges)
{
    QString kept;
    kept.reserve(text.size());
    qsizetype position = 0;
    for (const HtmlShape::Range &range : ranges) {
        kept += QStringView(text).sliced(position, range.start - position);
        position = range.start + range.length;
    }
    kept += QStringView(text).sliced(position);
    return kept;
}

// The style work of a document: each element is matched against every style sheet, and a style
// element costs about as much as this many characters of rules even when it is empty.
constexpr qint64 styleElementWeight = 16;

qint64 styleWork(const HtmlShape &shape)
{
    const qint64 weight = shape.styleSheetLength + styleElementWeight * shape.styleElements.size();
    return weight * shape.elementCount;
}

// The document to import: the source, or the source without its style elements when they are
// too much work; none, with a line saying why, when it is beyond the bounds.
std::optional<QString> boundedSource(QString source)
{
    HtmlShape shape = HtmlShape::of(source);
    if (styleWork(shape) > HtmlReadingLimits::maxStyleWork) {
        logLine(QStringLiteral("HTML style sheets of %1 characters over %2 elements are too much "
                               "work; its text is read without them")
                    .arg(shape.styleSheetLength)
                    .arg(shape.elementCount));
        source = withoutRanges(source, shape.styleElements);
        // What was around a cut can join into new elements: what is left is read only as it
        // stands.
        shape = HtmlShape::of(source);
        if (styleWork(shape) > HtmlReadingLimits::maxStyleWork) {
            logLine(QStringLiteral("HTML style sheets are still too much work without them; its "
                                   "text is not read"));
            return std::nullopt;
        }
    }
    if (shape.maxDepth > HtmlReadingLimits::maxDepth) {
        logLine(QStringLiteral("HTML nests %1 elements deep, over the limit of %2; its text is not "
                               "read")
                    .arg(shape.maxDepth)
                    .arg(HtmlReadingLimits::maxDepth));
        return std::nullopt;
    }
    return source;
}
} // namespace

QString htmlBytesToPlainText(const QByteArray &html)
{
    if (html.size() > HtmlReadingLimits::maxBytes) {
        logLine(
            QStringLiteral("HTML of %1 bytes is over the limit of %2 bytes; its text is not read")
                .arg(html.size())
                .arg(HtmlReadingLimits::maxBytes));
        return QString();
    }
    QStringDecoder decoder = decoderFor(html);
    QString source = decoder(html);
    // NUL is never document text; some applications end their clipboard data with one.
    source.remove(QChar::Null);

    const std::optional<QString> bounded = boundedSource(std::move(source));
    if (!bounded)
        return QString();
    ResourcelessDocument document;
    document.setHtml(*bounded);
    QString text = document.toPlainText();
    // An image or other embedded object stands in the text as U+FFFC; it is not text.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}
