#include "HtmlBytesToPlainText.h"

#include "capture/HtmlShape.h"
#include "platform/Log.h"

#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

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

    const HtmlShape shape = HtmlShape::of(source);
    if (shape.maxDepth > HtmlReadingLimits::maxDepth) {
        logLine(QStringLiteral("HTML nests %1 elements deep, over the limit of %2; its text is not "
                               "read")
                    .arg(shape.maxDepth)
                    .arg(HtmlReadingLimits::maxDepth));
        return QString();
    }
    if (qint64(shape.styleSheetLength) * shape.elementCount > HtmlReadingLimits::maxStyleWork) {
        logLine(QStringLiteral("HTML style sheets of %1 characters over %2 elements are too much "
                               "work; its text is read without them")
                    .arg(shape.styleSheetLength)
                    .arg(shape.elementCount));
        source = withoutRanges(source, shape.styleElements);
    }

    ResourcelessDocument document;
    document.setHtml(source);
    QString text = document.toPlainText();
    // An image or other embedded object stands in the text as U+FFFC; it is not text.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}
