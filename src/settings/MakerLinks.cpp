/*
 * Resolves each maker address from the user defaults at every call, with no caching, so a changed
 * preference applies at the next read. A missing or blank preference gives the built-in default,
 * and the privacy and fallback download addresses follow any override of the site.
 */
#include "MakerLinks.h"

#include "platform/core/UserDefaults.h"

MakerLinks::MakerLinks(const UserDefaults &defaults)
    : m_defaults(defaults)
{ }

QString MakerLinks::value(const QString &key, const QString &fallback) const
{
    // A missing key and a value of only spaces both come out empty and give the fallback; stored
    // values lose their surrounding whitespace.
    const QString stored = m_defaults.stringValue(key).value_or(QString()).trimmed();
    return stored.isEmpty() ? fallback : stored;
}

QString MakerLinks::websiteURL() const
{
    return value(websiteURLKey, QStringLiteral("https://larkspool.example.org"));
}

QString MakerLinks::documentationURL() const
{
    return value(documentationURLKey, QStringLiteral("https://docs.larkspool.example.org"));
}

QString MakerLinks::documentationDisplayText() const
{
    return value(documentationDisplayTextKey, QStringLiteral("docs.larkspool.example.org"));
}

QString MakerLinks::supportEmailAddress() const
{
    return value(supportEmailAddressKey, QStringLiteral("support@larkspool.example.org"));
}

QString MakerLinks::feedbackPageURL() const
{
    return value(feedbackPageURLKey, QStringLiteral("https://community.larkspool.example.org"));
}

QString MakerLinks::updateServerURL() const
{
    QString url
        = value(updateServerURLKey, QStringLiteral("https://updates.larkspool.example.org"));
    // Every trailing slash goes, so a value ending in "//" loses both.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

QString MakerLinks::privacyPolicyURL() const
{
    return websiteURL() + QStringLiteral("/privacy");
}

QString MakerLinks::fallbackDownloadURL() const
{
    return websiteURL() + QStringLiteral("/#download");
}

QString MakerLinks::withoutScheme(const QString &url)
{
    const qsizetype separator = url.indexOf(QStringLiteral("://"));
    return separator < 0 ? url : url.mid(separator + 3);
}
