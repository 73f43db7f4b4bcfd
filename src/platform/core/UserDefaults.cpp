#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// QSettings' INI form loses most type information: a read accepts every stored form that
// means the asked type, as a hand-edited file would write it.
std::optional<bool> parseBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"yes" || text == u"1")
        return true;
    if (text == u"false" || text == u"no" || text == u"0")
        return false;
    return std::nullopt;
}
} // namespace

UserDefaults::UserDefaults(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{ }

QString UserDefaults::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/larkspool/larkspool.conf");
}

UserDefaults &UserDefaults::standard()
{
    static UserDefaults instance(standardFilePath());
    return instance;
}

QString UserDefaults::filePath() const
{
    const std::lock_guard lock(m_mutex);
    return m_settings->fileName();
}

std::optional<QVariant> UserDefaults::raw(const QString &key) const
{
    const std::lock_guard lock(m_mutex);
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

QString UserDefaults::writeFailureDescription() const
{
    return QStringLiteral("cannot write the settings file ") + filePath();
}

void UserDefaults::makeFilePrivate()
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString path = m_settings->fileName();
    const QFileInfo info(path);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        // Empty, so nothing is readable before the access is set.
        QFile(path).open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
        return;
    }
    constexpr QFileDevice::Permissions ownersOwn
        = ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser;
    if (info.isFile() && (info.permissions() & ~ownersOwn))
        QFile::setPermissions(path, ownerOnly);
}

bool UserDefaults::syncToFile()
{
    makeFilePrivate();
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    // An error stays in the status once set, even after later writes succeed (and a file that
    // did not read well at start hides a failed write): a fresh instance reads the file again,
    // retries the changes still pending and tells the outcome of this write alone.
    const QString path = m_settings->fileName();
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    return m_settings->status() == QSettings::NoError;
}

bool UserDefaults::store(const QString &key, const QVariant &value)
{
    const std::lock_guard lock(m_mutex);
    m_settings->setValue(key, value);
    return syncToFile();
}

bool UserDefaults::contains(const QString &key) const
{
    return raw(key).has_value();
}

std::optional<bool> UserDefaults::boolValue(const QString &key) const
{
    const auto stored = raw(key);
    return stored ? parseBool(*stored) : std::nullopt;
}

std::optional<qint64> UserDefaults::integerValue(const QString &key) const
{
    const auto stored = raw(key);
    if (!stored)
        return std::nullopt;
    if (stored->typeId() == QMetaType::Bool)
        return stored->toBool() ? 1 : 0;
    bool ok = false;
    const qint64 value = stored->toString().trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString &key) const
{
    const auto stored = raw(key);
    if (!stored || stored->typeId() == QMetaType::QByteArray
        || stored->typeId() == QMetaType::QStringList || !stored->isValid())
        return std::nullopt;
    return stored->toString();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString &key) const
{
    const auto stored = raw(key);
    if (!stored || stored->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return stored->toByteArray();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString &key) const
{
    const auto stored = raw(key);
    if (!stored)
        return std::nullopt;
    // An empty list is kept as an invalid value; a one-element list reads back as a string.
    if (!stored->isValid())
        return QStringList();
    if (stored->typeId() == QMetaType::QStringList || stored->typeId() == QMetaType::QString)
        return stored->toStringList();
    return std::nullopt;
}

bool UserDefaults::setBool(const QString &key, bool value)
{
    return store(key, value);
}

bool UserDefaults::setInteger(const QString &key, qint64 value)
{
    return store(key, value);
}

bool UserDefaults::setString(const QString &key, const QString &value)
{
    return store(key, value);
}

bool UserDefaults::setData(const QString &key, const QByteArray &value)
{
    return store(key, value);
}

bool UserDefaults::setStringList(const QString &key, const QStringList &value)
{
    return store(key, value);
}

bool UserDefaults::remove(const QString &key)
{
    const std::lock_guard lock(m_mutex);
    m_settings->remove(key);
    return syncToFile();
}

void UserDefaults::sync()
{
    const std::lock_guard lock(m_mutex);
    m_settings->sync();
}
