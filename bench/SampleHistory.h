#pragma once

// The history the benchmarks measure with: a full history as captures make it.

#include "model/ClipboardHistoryTable.h"
#include "model/SwiftDataClipboardHistoryStore.h"
#include "model/sqlite/SqliteDatabase.h"
#include "model/sqlite/SqliteTransaction.h"

#include <random>
#include <vector>

namespace SampleHistory {

constexpr int kEntries = 10'000;
inline const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// Texts of 50 to 200 bytes, one entry in ten with 5 KB of HTML, the newest last.
inline std::vector<ClipboardItem> items(int count = kEntries)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> length(50, 200);
    std::uniform_int_distribution<int> letter(' ', '~');
    std::vector<ClipboardItem> items;
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QString text(length(random), QChar());
        for (QChar &c : text)
            c = QChar(letter(random));
        std::optional<QByteArray> html;
        if (i % 10 == 0)
            html = QByteArray(5 * 1024, 'h');
        items.emplace_back(ClipboardItem::Fields {
            .id = QUuid::createUuid(),
            .timestamp = kStart.addSecs(i),
            .stringValue = text,
            .htmlRepresentation = html,
            .sourceAppBundleID = QStringLiteral("org.example.Editor"),
        });
    }
    return items;
}

// Writes the sample history into a new database file in one transaction.
inline bool writeDatabase(const QString &path, int count = kEntries)
{
    if (!SwiftDataClipboardHistoryStore::open(path).ok())
        return false;
    auto database = SqliteDatabase::open(path);
    if (!database)
        return false;
    auto transaction = SqliteTransaction::begin(*database, SqliteTransaction::Mode::immediate);
    if (!transaction)
        return false;
    ClipboardHistoryTable table(*database);
    for (const ClipboardItem &item : items(count)) {
        if (!table.write(ClipboardHistoryRecord(item, 0)).ok())
            return false;
    }
    return transaction->commit().ok();
}

} // namespace SampleHistory
