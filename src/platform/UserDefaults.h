#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

// The key-value settings store. Values are booleans, integers, strings, bytes and string
// lists; an absent key is told apart from a present one. Reads and writes may come from any
// thread. The shared instance keeps its file at $XDG_CONFIG_HOME/larkspool/larkspool.conf.
class UserDefaults
{
public:
    explicit UserDefaults(const QString &filePath);

    static UserDefaults &standard();
    static QString standardFilePath();

    bool contains(const QString &key) const;
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<qint64> integerValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QByteArray> dataValue(const QString &key) const;
    std::optional<QStringList> stringListValue(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setString(const QString &key, const QString &value);
    void setData(const QString &key, const QByteArray &value);
    void setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key);

    // Writes pending changes to disk.
    void sync();

    QString filePath() const;

private:
    std::optional<QVariant> raw(const QString &key) const;
    void store(const QString &key, const QVariant &value);

    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
