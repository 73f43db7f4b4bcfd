#pragma once

// Helpers shared by the history store suites.

#include "model/ClipboardItem.h"
#include "model/store/ClipboardHistoryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <map>
#include <string>
#include <sys/stat.h>

namespace storetest {

inline const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

inline QDateTime at(qint64 seconds)
{
    return kStart.addSecs(seconds);
}

// A text entry captured at the given time.
inline ClipboardItem textEntry(const QString &text, const QDateTime &timestamp,
                               std::optional<QDateTime> updatedAt = std::nullopt)
{
    return ClipboardItem({.id = QUuid::createUuid(),
                          .timestamp = timestamp,
                          .stringValue = text,
                          .updatedAt = std::move(updatedAt)});
}

// Every live entry of the store with all of its content: what loadAll() keeps in memory,
// completed through a reader of the store.
inline Expected<QList<ClipboardItem>> loadWhole(ClipboardHistoryStore &store)
{
    Expected<QList<ClipboardItem>> items = store.loadAll();
    if (!items)
        return items;
    auto reader = store.openReader();
    if (!reader)
        return reader.error();
    for (ClipboardItem &item : *items) {
        Expected<StoredContent> content = (*reader)->content(item.id);
        if (!content)
            return content.error();
        item.stringValue = content->stringValue;
        item.htmlRepresentation = content->htmlRepresentation;
        item.rtfRepresentation = content->rtfRepresentation;
    }
    return items;
}

// Every stored field of an entry, one per line, dates to the millisecond: two entries describe
// alike exactly when a store kept every field.
inline std::string describe(const ClipboardItem &item)
{
    QJsonObject form = item.toStoredForm();
    const auto putDate = [&form](const char *key, const std::optional<QDateTime> &date) {
        if (date)
            form.insert(QLatin1String(key), date->toUTC().toString(Qt::ISODateWithMs));
    };
    putDate("timestamp", item.timestamp);
    putDate("lastSyncTime", item.lastSyncTime);
    putDate("updatedAt", item.updatedAt);
    putDate("deletedAt", item.deletedAt);
    return QJsonDocument(form).toJson(QJsonDocument::Indented).toStdString();
}

// The bytes of a file, or a marker when it does not exist.
inline QByteArray fileState(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<no file>");
    return file.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The permission bits of every file in a folder, by name.
inline std::map<std::string, unsigned> fileModes(const QString &folder)
{
    std::map<std::string, unsigned> modes;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        struct stat status = {};
        if (::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &status) == 0)
            modes[name.toStdString()] = status.st_mode & 07777;
    }
    return modes;
}

} // namespace storetest
