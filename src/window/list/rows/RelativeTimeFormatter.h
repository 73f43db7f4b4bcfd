#pragma once

#include <QDateTime>
#include <QString>

// A time told relative to now in short words, in English ("en") or Chinese ("zh-Hans"): "now",
// "5 min. ago", "yesterday", "last week", "3 mo. ago"; "现在", "5分钟前", "昨天", "上周".
// Times in the future read as now.
class RelativeTimeFormatter
{
public:
    static QString format(const QDateTime &time, const QDateTime &now, const QString &languageCode);
};
