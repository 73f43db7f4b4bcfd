#include "ShownText.h"

namespace ShownText {

QString actionTitle(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString isolated(const QString &text)
{
    // FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE; the isolate also ends every embedding
    // and override left open inside it.
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace ShownText
