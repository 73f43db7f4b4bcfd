/*
 * Resolves the interface language from the stored choice or the system's preferences and serves
 * texts from per-language JSON tables, caching each parsed file by path. A change of choice, or of
 * system locale while following the system, goes through announceChange, which switches Qt's own
 * translations first, then emits the signal and posts the notification. The language folder is
 * found anew at each lookup, so a language change only changes which paths are read; cached tables
 * are never reloaded.
 */
#include "LanguageManager.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {
const QString defaultTableName = QStringLiteral("Localizable");

// A table name names one file in the language folder, never a path.
bool isPlainFileName(const QString &name)
{
    // Only a separator and the two dot names are rejected; e.g. "../x" is refused, "Menus" passes.
    return !name.contains(u'/') && name != u"." && name != u"..";
}

// A table file's texts; none when there is no such file. A file that cannot be read as a JSON
// object is reported and gives none.
QHash<QString, QString> readTable(const QString &path)
{
    QFile file(path);
    // A missing file is silent; only files that exist but fail to open or parse are logged.
    if (!file.exists())
        return {};
    QJsonParseError error {};
    const QJsonDocument document = file.open(QIODevice::ReadOnly)
        ? QJsonDocument::fromJson(file.readAll(), &error)
        : QJsonDocument();
    if (!document.isObject()) {
        // The reason follows the first step that failed: opening, parsing, or a valid document
        // that is not an object, such as an array.
        const QString reason = !file.isOpen()         ? file.errorString()
            : error.error != QJsonParseError::NoError ? error.errorString()
                                                      : QStringLiteral("not a JSON object");
        logLine(QStringLiteral("Failed to read localization table %1: %2").arg(path, reason));
        return {};
    }
    QHash<QString, QString> table;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Non-string values are dropped, so such a key falls through to the default table or the
        // fallback.
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    }
    return table;
}
} // namespace

LanguageManager::LanguageManager(UserDefaults &defaults, QString resourcesRoot,
                                 PreferredLanguagesProvider preferredLanguages, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_resourcesRoot(std::move(resourcesRoot))
    , m_preferredLanguages(std::move(preferredLanguages))
{
    // No stored value keeps the member default English; an unrecognised stored string, e.g.
    // "french", also yields English.
    if (const auto stored = m_defaults.stringValue(defaultsKey))
        m_currentLanguage = appLanguageFromRawValue(*stored).value_or(AppLanguage::english);
    // Qt's translations are set before any change can be announced, so Qt's texts match the
    // language from the start.
    m_qtTranslations.apply(locale());
    // The application receives LocaleChange when the system's locale changes.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

LanguageManager &LanguageManager::shared()
{
    static LanguageManager instance(UserDefaults::standard(), QStringLiteral(":/l10n"),
                                    &LanguageManager::systemPreferredLanguages);
    return instance;
}

QStringList LanguageManager::systemPreferredLanguages()
{
    QStringList languages = QLocale::system().uiLanguages();
    // Drops each entry that is exactly "C", the POSIX locale name.
    languages.removeAll(QStringLiteral("C"));
    return languages;
}

bool LanguageManager::setLanguage(AppLanguage language)
{
    if (language == m_currentLanguage)
        return true;
    // The choice is changed and announced whether or not storing works, so a failed write still
    // takes effect for this run.
    m_currentLanguage = language;
    const bool stored = m_defaults.setString(defaultsKey, appLanguageRawValue(language));
    if (!stored)
        logLine(QStringLiteral("Failed to save the interface language: ")
                + m_defaults.writeFailureDescription());
    announceChange();
    return stored;
}

void LanguageManager::handleLocaleChange()
{
    // Posted even when the resolved code stays the same.
    if (m_currentLanguage == AppLanguage::system)
        announceChange();
}

void LanguageManager::announceChange()
{
    m_qtTranslations.apply(locale());
    Q_EMIT currentLanguageChanged();
    NotificationCenter::defaultCenter().post(languageChangedNotification);
}

bool LanguageManager::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on to the base filter, never consumed.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        handleLocaleChange();
    return QObject::eventFilter(watched, event);
}

QString LanguageManager::resolvedLanguageCode() const
{
    switch (m_currentLanguage) {
    case AppLanguage::english:
        return QStringLiteral("en");
    case AppLanguage::chinese:
        return QStringLiteral("zh-Hans");
    case AppLanguage::system:
        break;
    }
    // The first preferred language starting with zh or en decides, e.g. {"fr-FR", "zh-TW",
    // "en-US"} gives zh-Hans; no match, or an empty list, gives en.
    for (const QString &language : m_preferredLanguages()) {
        if (language.startsWith(u"zh"))
            return QStringLiteral("zh-Hans");
        if (language.startsWith(u"en"))
            return QStringLiteral("en");
    }
    return QStringLiteral("en");
}

QString LanguageManager::localizationBundle() const
{
    const QString code = resolvedLanguageCode();
    QString underscored = code;
    underscored.replace(u'-', u'_');
    // Tried in order; for "en" the list is en, en-CN, en, en_CN, then the fixed Chinese names, so
    // a missing en folder falls to a Chinese folder when one exists.
    const QStringList candidates {
        code,
        code + QStringLiteral("-CN"),
        underscored,
        underscored + QStringLiteral("_CN"),
        QStringLiteral("zh-Hans"),
        QStringLiteral("zh-Hant"),
        QStringLiteral("zh_CN"),
        QStringLiteral("zh"),
    };
    for (const QString &candidate : candidates) {
        const QString folder = m_resourcesRoot + u'/' + candidate;
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return m_resourcesRoot;
}

QLocale LanguageManager::locale() const
{
    return QLocale(resolvedLanguageCode());
}

QString LanguageManager::localizedString(const QString &key, const QString &table,
                                         const QString &fallback) const
{
    const QString folder = localizationBundle();
    if (!table.isEmpty() && isPlainFileName(table)) {
        const QString text = lookup(folder + u'/' + table + QStringLiteral(".json"), key);
        if (text != key)
            return text;
    }
    const QString text = lookup(folder + u'/' + defaultTableName + QStringLiteral(".json"), key);
    // E.g. a key missing from both tables returns the caller's English fallback unchanged.
    return text == key ? fallback : text;
}

QString LanguageManager::lookup(const QString &path, const QString &key) const
{
    auto table = m_tables.constFind(path);
    // The first lookup of a path reads the file, and the result, even an empty table for a missing
    // file, stays cached, so a later change to that file is not seen.
    if (table == m_tables.constEnd())
        table = m_tables.insert(path, readTable(path));
    return table->value(key, key);
}

QString localized(const QString &key, const QString &fallback)
{
    // An empty table name makes localizedString use the default table only; the first call to
    // either function creates the shared manager.
    return LanguageManager::shared().localizedString(key, QString(), fallback);
}

QString localized(const QString &key, const QString &table, const QString &fallback)
{
    return LanguageManager::shared().localizedString(key, table, fallback);
}
