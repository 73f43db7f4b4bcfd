#include "HtmlBytesToPlainText.h"

#include <QStringDecoder>
#include <QTextDocument>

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
} // namespace

QString htmlBytesToPlainText(const QByteArray &html)
{
    QStringDecoder decoder = decoderFor(html);
    QString source = decoder(html);
    // NUL is never document text; some applications end their clipboard data with one.
    source.remove(QChar::Null);
    QTextDocument document;
    document.setHtml(source);
    QString text = document.toPlainText();
    // An image or other embedded object stands in the text as U+FFFC; it is not text.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}
