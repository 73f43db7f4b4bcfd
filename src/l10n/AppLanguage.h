#pragma once

#include <QString>

#include <array>
#include <optional>

// The interface-language choice: follow the system, English or Chinese.
enum class AppLanguage
{
    system,
    english,
    chinese
};

// Every choice, in the order the settings offer them.
inline constexpr std::array<AppLanguage, 3> allAppLanguages {
    AppLanguage::system, AppLanguage::english, AppLanguage::chinese};

// The stored string of a choice: "system", "english" or "chinese".
QString appLanguageRawValue(AppLanguage language);

// The choice whose stored string is exactly rawValue; none for any other string.
std::optional<AppLanguage> appLanguageFromRawValue(const QString &rawValue);
