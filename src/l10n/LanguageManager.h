#pragma once

#include "l10n/AppLanguage.h"
#include "l10n/QtTranslations.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class UserDefaults;

// The one owner of the interface language and the lookup of user-visible texts. Qt's own texts
// (standard buttons) follow the language in effect from the start.
//
// Texts live in language folders under a resources root ("<root>/en", "<root>/zh-Hans"), each
// holding a default table "Localizable.json" and optional named tables "<table>.json": flat JSON
// objects from a dotted key to its text. The folder is resolved again at every lookup, so a
// change of language shows in every text looked up afterwards. Used on the main thread.
class LanguageManager : public QObject
{
    Q_OBJECT

public:
    using PreferredLanguagesProvider = std::function<QStringList()>;

    static inline const QString defaultsKey = QStringLiteral("AppLanguage");
    static inline const QString languageChangedNotification = QStringLiteral("languageChanged");

    LanguageManager(UserDefaults &defaults, QString resourcesRoot,
                    PreferredLanguagesProvider preferredLanguages, QObject *parent = nullptr);

    // The shared instance: the standard defaults, the compiled-in tables under ":/l10n" and the
    // system's preferred languages. Made on first use, on the main thread; it follows the
    // system's locale changes when the application object exists by then.
    static LanguageManager &shared();

    // The user's preferred interface languages, most preferred first ("zh-CN", "en-US", ...).
    static QStringList systemPreferredLanguages();

    AppLanguage currentLanguage() const { return m_currentLanguage; }

    // Stores and announces a new choice; a choice equal to the current one changes nothing.
    // False, with a line saying why, when the choice did not reach the settings file: it still
    // applies until Larkspool ends.
    bool setLanguage(AppLanguage language);

    // "en" or "zh-Hans".
    QString resolvedLanguageCode() const;

    // The language folder texts come from; the resources root when no language folder exists.
    QString localizationBundle() const;

    QLocale locale() const;

    // The text of key in the named table (when table is not empty), else in the default table,
    // else fallback. A table entry equal to its key counts as missing.
    QString localizedString(const QString &key, const QString &table,
                            const QString &fallback) const;

    // The system's locale changed: announced only while following the system.
    void handleLocaleChange();

Q_SIGNALS:
    // The language in effect may have changed; texts shown should be looked up again.
    void currentLanguageChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void announceChange();
    // The text of key in the table file at path, or key itself when the table lacks it.
    QString lookup(const QString &path, const QString &key) const;

    UserDefaults &m_defaults;
    const QString m_resourcesRoot;
    const PreferredLanguagesProvider m_preferredLanguages;
    AppLanguage m_currentLanguage = AppLanguage::english;
    // Parsed tables by file path; a missing or unreadable file is kept as an empty table.
    mutable QHash<QString, QHash<QString, QString>> m_tables;
    QtTranslations m_qtTranslations;
};

// The localised-text lookup every user-visible text goes through: the text of key in the
// current interface language, or fallback when there is none.
QString localized(const QString &key, const QString &fallback);

// The same, consulting the named table first.
QString localized(const QString &key, const QString &table, const QString &fallback);
