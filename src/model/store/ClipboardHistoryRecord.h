#pragma once

#include "model/ClipboardItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One history entry as the database keeps it: live, soft-deleted or tombstone. Content type
// and sync status are kept as their stored names and lists as JSON, so a record written by a
// newer version survives being read and soft-deleted here.
struct ClipboardHistoryRecord
{
    QUuid id;
    // Always written as 0; never read.
    qint64 position = 0;
    QDateTime timestamp;
    QString contentTypeRaw;
    // The content: all of it when written from an entry that holds it; as the history keeps
    // it in memory when read as a summary (ClipboardHistoryTable::forEachLiveSummary).
    EntryText stringValue;
    EntryData htmlRepresentation;
    EntryData rtfRepresentation;
    std::optional<QString> imageFileName;
    std::optional<QString> imageThumbnailFileName;
    std::optional<QString> imageDigest;
    std::optional<QString> filePath;
    std::optional<QByteArray> fileBookmarkData;
    QByteArray fileTypesJSON;
    QByteArray tagsJSON;
    bool isFavorite = false;
    std::optional<QString> cloudRecordID;
    QString syncStatusRaw = QStringLiteral("local");
    std::optional<QDateTime> lastSyncTime;
    std::optional<QString> sourceAppBundleID;
    std::optional<bool> isRemoteClipboard;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> contentHash;
    std::optional<QDateTime> deletedAt;

    ClipboardHistoryRecord() = default;
    ClipboardHistoryRecord(const ClipboardItem &item, qint64 position);

    // Overwrites every attribute but the id.
    void update(const ClipboardItem &item, qint64 position);

    // The entry the record holds, or none when its content type is unknown.
    std::optional<ClipboardItem> toClipboardItem() const &;
    // The same, taking the record's values over instead of copying them.
    std::optional<ClipboardItem> toClipboardItem() &&;

    // Whether the text and rich forms are all here.
    bool holdsWholeContent() const
    {
        return stringValue.isWhole() && htmlRepresentation.isWhole() && rtfRepresentation.isWhole();
    }

    // updatedAt, or the timestamp when there is none.
    QDateTime effectiveUpdatedAt() const;

    // Soft-deletes the record at the given time, dropping its content as
    // HistoryStoreRules::applySoftDeletion does for an entry.
    void markDeleted(const QDateTime &date);

    // A list of texts from a JSON array of strings; anything else gives an empty list.
    static QStringList decodeStringArray(const QByteArray &json);
};
