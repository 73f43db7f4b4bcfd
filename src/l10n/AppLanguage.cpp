/*
 * Converts between interface-language choices and their stored strings; reading compares against
 * each choice's string, case-sensitively, so "English" gives none.
 */
#include "AppLanguage.h"

QString appLanguageRawValue(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return QStringLiteral("system");
    case AppLanguage::english:
        return QStringLiteral("english");
    case AppLanguage::chinese:
        return QStringLiteral("chinese");
    }
    Q_UNREACHABLE();
}

std::optional<AppLanguage> appLanguageFromRawValue(const QString &rawValue)
{
    for (const AppLanguage language : allAppLanguages) {
        if (appLanguageRawValue(language) == rawValue)
            return language;
    }
    return std::nullopt;
}
