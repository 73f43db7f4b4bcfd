#pragma once

#include <QString>

class UserDefaults;

// The maker's addresses: web site, documentation, support mail, community page and update
// server. Each is a preference of its own whose default is a placeholder on a reserved domain,
// so a packager or the user points them at real places. Read afresh at every use.
class MakerLinks
{
public:
    static inline const QString websiteURLKey = QStringLiteral("websiteURL");
    static inline const QString documentationURLKey = QStringLiteral("documentationURL");
    static inline const QString documentationDisplayTextKey
        = QStringLiteral("documentationDisplayText");
    static inline const QString supportEmailAddressKey = QStringLiteral("supportEmailAddress");
    static inline const QString feedbackPageURLKey = QStringLiteral("feedbackPageURL");
    static inline const QString updateServerURLKey = QStringLiteral("updateServerURL");

    explicit MakerLinks(const UserDefaults &defaults);

    QString websiteURL() const;
    QString documentationURL() const;
    QString documentationDisplayText() const;
    QString supportEmailAddress() const;
    QString feedbackPageURL() const;
    // Without a trailing slash.
    QString updateServerURL() const;

    // The privacy policy: the web site followed by "/privacy".
    QString privacyPolicyURL() const;
    // The download page when a manifest names none: the web site followed by "/#download".
    QString fallbackDownloadURL() const;

    // An address without its scheme and "://", as the links show it.
    static QString withoutScheme(const QString &url);

private:
    QString value(const QString &key, const QString &fallback) const;

    const UserDefaults &m_defaults;
};
