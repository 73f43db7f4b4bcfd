#pragma once

#include <QString>

#include <algorithm>
#include <ostream>
#include <string>

// Readable Qt values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Where two texts that may be long part, with a few characters of each from just before there,
// escaped; empty when they are equal. Compared with "" it shows a difference without printing
// the texts whole.
inline std::string textDifference(const QString &actual, const QString &expected)
{
    if (actual == expected)
        return {};
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    const auto excerpt = [at](const QString &text) {
        std::string escaped;
        for (const QChar c : QStringView(text).mid(std::max<qsizetype>(0, at - 4)).left(16)) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
                escaped += char(c.unicode());
            else
                escaped += QStringLiteral("\\u%1")
                               .arg(int(c.unicode()), 4, 16, QChar(u'0'))
                               .toStdString();
        }
        return escaped;
    };
    return "lengths " + std::to_string(actual.size()) + " and " + std::to_string(expected.size())
        + ", first difference at " + std::to_string(at) + ": \"" + excerpt(actual) + "\" where \""
        + excerpt(expected) + "\" was expected";
}
