#pragma once

// The history the benchmarks measure with: a full history as captures make it.

#include "model/sqlite/SqliteDatabase.h"
#include "model/sqlite/SqliteTransaction.h"
#include "model/store/ClipboardHistoryTable.h"
#include "model/store/SwiftDataClipboardHistoryStore.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace SampleHistory {

constexpr int kEntries = 10'000;
inline const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// The mixed history: one text in ten is long.
constexpr int kLongTextEvery = 10;

// Texts of 50 to 200 bytes, the newest last. In the short history one entry in ten has 5 KB of
// HTML; in the mixed one, one text in ten is 10 to 100 KB long instead (about 56 MB in all).
enum class Kind
{
    shortTexts,
    mixed
};
inline std::vector<ClipboardItem> items(int count = kEntries, Kind kind = Kind::shortTexts)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> length(50, 200);
    std::uniform_int_distribution<int> longLength(10 * 1024, 100 * 1024);
    std::uniform_int_distribution<int> letter(' ', '~');
    std::vector<ClipboardItem> items;
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const bool isLong = kind == Kind::mixed && i % kLongTextEvery == 0;
        QString text(isLong ? longLength(random) : length(random), QChar());
        for (QChar &c : text)
            c = QChar(letter(random));
        std::optional<QByteArray> html;
        if (kind == Kind::shortTexts && i % 10 == 0)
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

// Makes a new database file and fills its table with fill, in one transaction.
inline bool writeTable(const QString &path,
                       const std::function<bool(ClipboardHistoryTable &table)> &fill)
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
    return fill(table) && transaction->commit().ok();
}

inline bool writeAll(ClipboardHistoryTable &table, const std::vector<ClipboardItem> &entries)
{
    return std::all_of(entries.cbegin(), entries.cend(), [&table](const ClipboardItem &item) {
        return table.write(ClipboardHistoryRecord(item, 0)).ok();
    });
}

// Writes the sample history into a new database file in one transaction; hugeTexts adds the
// given texts (in bytes) as the newest entries, first the newest.
inline bool writeDatabase(const QString &path, int count = kEntries, Kind kind = Kind::shortTexts,
                          const std::vector<qsizetype> &hugeTexts = {})
{
    return writeTable(path, [&](ClipboardHistoryTable &table) {
        if (!writeAll(table, items(count, kind)))
            return false;
        for (std::size_t i = 0; i < hugeTexts.size(); ++i) {
            QByteArray text(hugeTexts[i], 'h');
            for (qsizetype at = 80; at < text.size(); at += 81)
                text[at] = '\n';
            const ClipboardItem huge(ClipboardItem::Fields {
                .id = QUuid::createUuid(),
                .timestamp = kStart.addSecs(count + qint64(hugeTexts.size() - i)),
                .stringValue = EntryText::fromUtf8(std::move(text)),
                .sourceAppBundleID = QStringLiteral("org.example.Editor"),
            });
            if (!table.write(ClipboardHistoryRecord(huge, 0)).ok())
                return false;
        }
        return true;
    });
}

} // namespace SampleHistory
