/*
 * Turns the time since an entry into a unit and a whole count, then words them in English or
 * Chinese. format picks the largest unit that fits and floors the count; the two wording helpers
 * share the rule that a count of one day or more reads as the previous unit.
 */
#include "RelativeTimeFormatter.h"

namespace {
enum class Unit
{
    now,
    minute,
    hour,
    day,
    week,
    month,
    year
};

// Example: 5 minutes gives "5 min. ago", 1 week gives "last week", 3 weeks gives "3 wk. ago".
QString english(Unit unit, qint64 count)
{
    if (unit == Unit::now)
        return QStringLiteral("now");
    if (count == 1 && unit >= Unit::day) {
        switch (unit) {
        case Unit::day:
            return QStringLiteral("yesterday");
        case Unit::week:
            return QStringLiteral("last week");
        case Unit::month:
            return QStringLiteral("last month");
        default:
            return QStringLiteral("last year");
        }
    }
    // Indexed by the Unit's position, so the entries must follow the enum's order.
    static const char *const names[] = {"", "min.", "hr.", "days", "wk.", "mo.", "yr."};
    const QString name
        = unit == Unit::day && count == 1 ? QStringLiteral("day") : QLatin1String(names[int(unit)]);
    return QStringLiteral("%1 %2 ago").arg(count).arg(name);
}

QString chinese(Unit unit, qint64 count)
{
    if (unit == Unit::now)
        return QStringLiteral("现在");
    if (count == 1 && unit >= Unit::day) {
        switch (unit) {
        case Unit::day:
            return QStringLiteral("昨天");
        case Unit::week:
            return QStringLiteral("上周");
        case Unit::month:
            return QStringLiteral("上个月");
        default:
            return QStringLiteral("去年");
        }
    }
    static const char16_t *const names[] = {u"", u"分钟", u"小时", u"天", u"周", u"个月", u"年"};
    // Number, unit and 前 are joined without spaces, e.g. 3 hours gives 3小时前.
    return QString::number(count) + QString::fromUtf16(names[int(unit)]) + QStringLiteral("前");
}
} // namespace

QString RelativeTimeFormatter::format(const QDateTime &time, const QDateTime &now,
                                      const QString &languageCode)
{
    // Times in the future clamp to zero seconds.
    const qint64 seconds = std::max<qint64>(0, time.secsTo(now));
    const qint64 days = seconds / 86400;
    Unit unit = Unit::now;
    qint64 count = 0;
    if (seconds < 60) {
        unit = Unit::now;
    } else if (seconds < 3600) {
        unit = Unit::minute;
        count = seconds / 60;
    } else if (seconds < 86400) {
        unit = Unit::hour;
        count = seconds / 3600;
    } else if (days < 7) {
        unit = Unit::day;
        count = days;
    } else if (days < 30) {
        unit = Unit::week;
        count = days / 7;
    } else if (days < 365) {
        unit = Unit::month;
        count = days / 30;
    } else {
        unit = Unit::year;
        count = days / 365;
    }
    // Any language code other than zh-Hans gets English.
    return languageCode == QLatin1String("zh-Hans") ? chinese(unit, count) : english(unit, count);
}
