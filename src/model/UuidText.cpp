#include "UuidText.h"

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    // Groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by hyphens. Checked by hand: this
    // runs for every entry loaded from storage.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool valid = (i == 8 || i == 13 || i == 18 || i == 23)
            ? c == u'-'
            : (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!valid)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}
