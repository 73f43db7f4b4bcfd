/*
 * Reads version strings into numeric components and compares them component by component, padding
 * the shorter list with zeros; it also gives the version the build was made with.
 */
#include "AppVersion.h"

#include <algorithm>

QString currentAppVersion()
{
    // The project version of the build.
    return QStringLiteral(LARKSPOOL_VERSION);
}

QList<qint64> parseVersionComponents(const QString &version)
{
    QList<qint64> components;
    const QStringList pieces = version.trimmed().split(u'.', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        // Counts the leading run of digits: "10rc1" yields "10", and "beta" yields an empty run
        // that fails to read and becomes 0.
        qsizetype digits = 0;
        while (digits < piece.size() && piece.at(digits).isDigit())
            ++digits;
        bool ok = false;
        // Digits of other scripts count as a run but do not read as a number: 0.
        const qint64 value = piece.left(digits).toLongLong(&ok, 10);
        components.append(ok && value >= 0 ? value : 0);
    }
    if (components.isEmpty())
        components.append(0);
    return components;
}

bool isVersionNewerThan(const QString &version, const QString &current)
{
    const QList<qint64> a = parseVersionComponents(version);
    const QList<qint64> b = parseVersionComponents(current);
    // "1.2" against "1.2.0" ties on every component and gives false; "1.10" against "1.9" compares
    // 10 with 9 and gives true.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 left = i < a.size() ? a.at(i) : 0;
        const qint64 right = i < b.size() ? b.at(i) : 0;
        if (left != right)
            return left > right;
    }
    return false;
}
