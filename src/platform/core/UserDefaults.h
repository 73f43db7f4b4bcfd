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
// thread. The shared instance keeps its file at $XDG_CONFIG_HOME/larkspool/larkspool.conf. The
// file is private to the user (mode 0600), like the history it configures.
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

    // Each change is written to the file at once; these give whether it got there. A change
    // that did not is still read back from this instance and written with the next one that
    // does.
    bool setBool(const QString &key, bool value);
    bool setInteger(const QString &key, qint64 value);
    bool setString(const QString &key, const QString &value);
    bool setData(const QString &key, const QByteArray &value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);

    // Writes pending changes to disk.
    void sync();

    QString filePath() const;
    // Why a change did not reach the file, for a log line.
    QString writeFailureDescription() const;

private:
    std::optional<QVariant> raw(const QString &key) const;
    bool store(const QString &key, const QVariant &value);
    // Writes the changes and tells whether the file now holds them. Needs the lock.
    bool syncToFile();
    // Creates the file readable by its owner only, or takes every other access off the file
    // there is. The settings file keeps the access of the file it replaces. Needs the lock.
    void makeFilePrivate();

    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
