#include "ClipboardHistoryTable.h"

#include "ClipboardHistoryStore.h"
#include "model/UuidText.h"
#include "model/sqlite/SqliteDatabase.h"

#include <QStringList>

#include <array>
#include <set>

namespace {

struct Column
{
    const char *name;
    const char *declaration;
};

// The columns in the order statements bind and read them.
constexpr std::array kColumns = {
    Column {"id", "TEXT NOT NULL PRIMARY KEY"},
    Column {"position", "INTEGER NOT NULL DEFAULT 0"},
    Column {"timestamp", "INTEGER NOT NULL"},
    Column {"content_type_raw", "TEXT NOT NULL"},
    Column {"string_value", "TEXT"},
    Column {"html_representation", "BLOB"},
    Column {"rtf_representation", "BLOB"},
    Column {"image_file_name", "TEXT"},
    Column {"image_thumbnail_file_name", "TEXT"},
    Column {"image_digest", "TEXT"},
    Column {"file_path", "TEXT"},
    Column {"file_bookmark_data", "BLOB"},
    Column {"file_types_json", "BLOB NOT NULL"},
    Column {"tags_json", "BLOB NOT NULL DEFAULT x''"},
    Column {"is_favorite", "INTEGER NOT NULL"},
    Column {"cloud_record_id", "TEXT"},
    Column {"sync_status_raw", "TEXT NOT NULL DEFAULT 'local'"},
    Column {"last_sync_time", "INTEGER"},
    Column {"source_app_bundle_id", "TEXT"},
    Column {"is_remote_clipboard", "INTEGER"},
    Column {"updated_at", "INTEGER"},
    Column {"content_hash", "TEXT"},
    Column {"deleted_at", "INTEGER"},
};

const QString kTable = QStringLiteral("clipboard_history_record");

// The content columns: a long text and the rich forms stay on disk until needed.
bool isContentColumn(const char *name)
{
    const QLatin1String column(name);
    return column == QLatin1String("string_value") || column == QLatin1String("html_representation")
        || column == QLatin1String("rtf_representation");
}

// What the history keeps in memory of each live row, newest first: every column but the
// content, with the text's first characters and the sizes of the content in their place. An
// index holds exactly these, so the load reads the index alone: neither the whole of a long
// text nor the pages behind it (SQLite reads a column's overflow pages to reach the columns
// after it). SQLite keeps the index up to date for every row, also rows written by others.
const QString kSummaryIndex = kTable + QStringLiteral("_summary");
QStringList summaryTerms()
{
    return {
        QStringLiteral("id"), QStringLiteral("content_type_raw"),
        // On the text's bytes: cast, the value is read where it lies, not copied.
        QStringLiteral("substr(CAST(string_value AS BLOB), 1, %1)").arg(EntryText::prefixBytes + 3),
        QStringLiteral("length(CAST(string_value AS BLOB))"),
        QStringLiteral("length(html_representation)"), QStringLiteral("length(rtf_representation)"),
        QStringLiteral("image_file_name"), QStringLiteral("image_thumbnail_file_name"),
        QStringLiteral("image_digest"), QStringLiteral("file_path"),
        QStringLiteral("file_bookmark_data"), QStringLiteral("file_types_json"),
        QStringLiteral("tags_json"), QStringLiteral("is_favorite"),
        QStringLiteral("cloud_record_id"), QStringLiteral("sync_status_raw"),
        QStringLiteral("last_sync_time"), QStringLiteral("source_app_bundle_id"),
        QStringLiteral("is_remote_clipboard"), QStringLiteral("updated_at"),
        QStringLiteral("content_hash")};
}

// The stale-write guard of an upsert reads these by id, without touching the row's content.
const QString kVersionIndex = kTable + QStringLiteral("_version");

QStringList columnNames()
{
    QStringList names;
    for (const Column &column : kColumns)
        names.append(QString::fromLatin1(column.name));
    return names;
}

enum class Content
{
    read,
    leftOut
};

// Every column of the rows that meet the condition, in the order of kColumns; left out, the
// content reads as none and is not loaded.
QString selectSql(const QString &condition, Content content = Content::read)
{
    QStringList columns;
    for (const Column &column : kColumns) {
        columns.append(content == Content::leftOut && isContentColumn(column.name)
                           ? QStringLiteral("NULL")
                           : QString::fromLatin1(column.name));
    }
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3;")
        .arg(columns.join(QStringLiteral(", ")), kTable, condition);
}

QString summarySql()
{
    return QStringLiteral("SELECT timestamp, %1 FROM %2 INDEXED BY %3 WHERE deleted_at IS NULL "
                          "ORDER BY timestamp DESC;")
        .arg(summaryTerms().join(QStringLiteral(", ")), kTable, kSummaryIndex);
}

// Every column but id and the content, set on the row with the id in ?1; the content hash only
// when one is bound.
QString writeAttributesSql()
{
    QStringList updates;
    for (std::size_t i = 1; i < kColumns.size(); ++i) {
        if (isContentColumn(kColumns[i].name))
            continue;
        const QString name = QString::fromLatin1(kColumns[i].name);
        const QString parameter = u'?' + QString::number(i + 1);
        updates.append(name + QStringLiteral(" = ")
                       + (name == QLatin1String("content_hash")
                              ? QStringLiteral("coalesce(%1, content_hash)").arg(parameter)
                              : parameter));
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE id = ?1;")
        .arg(kTable, updates.join(QStringLiteral(", ")));
}

QString writeSql()
{
    QStringList parameters;
    QStringList updates;
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        parameters.append(u'?' + QString::number(i + 1));
        if (i > 0) {
            const QString name = QString::fromLatin1(kColumns[i].name);
            updates.append(name + QStringLiteral(" = excluded.") + name);
        }
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(id) DO UPDATE SET %4;")
        .arg(kTable, columnNames().join(QStringLiteral(", ")),
             parameters.join(QStringLiteral(", ")), updates.join(QStringLiteral(", ")));
}

std::optional<qint64> milliseconds(const std::optional<QDateTime> &date)
{
    if (!date)
        return std::nullopt;
    return date->toMSecsSinceEpoch();
}

std::optional<QDateTime> date(const std::optional<qint64> &milliseconds)
{
    if (!milliseconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC);
}

std::optional<qint64> number(const std::optional<bool> &flag)
{
    if (!flag)
        return std::nullopt;
    return *flag ? 1 : 0;
}

void bindRecord(SqliteStatement &statement, const ClipboardHistoryRecord &record)
{
    // The attributes statement has no parameters for the content; SQLite leaves the indexes of
    // parameters it does not have alone.
    int index = 0;
    statement.bind(++index, std::optional(uuidText(record.id)));
    statement.bind(++index, std::optional(record.position));
    statement.bind(++index, milliseconds(record.timestamp));
    statement.bind(++index, std::optional(record.contentTypeRaw));
    statement.bind(++index, record.stringValue);
    statement.bind(++index, record.htmlRepresentation);
    statement.bind(++index, record.rtfRepresentation);
    statement.bind(++index, record.imageFileName);
    statement.bind(++index, record.imageThumbnailFileName);
    statement.bind(++index, record.imageDigest);
    statement.bind(++index, record.filePath);
    statement.bind(++index, record.fileBookmarkData);
    statement.bind(++index, record.fileTypesJSON);
    statement.bind(++index, record.tagsJSON);
    statement.bind(++index, number(record.isFavorite));
    statement.bind(++index, record.cloudRecordID);
    statement.bind(++index, std::optional(record.syncStatusRaw));
    statement.bind(++index, milliseconds(record.lastSyncTime));
    statement.bind(++index, record.sourceAppBundleID);
    statement.bind(++index, number(record.isRemoteClipboard));
    statement.bind(++index, milliseconds(record.updatedAt));
    statement.bind(++index, record.contentHash);
    statement.bind(++index, milliseconds(record.deletedAt));
}

// Steps through the statement's rows, handing each to visit, and resets it.
Expected<void> forEachRow(SqliteStatement &query,
                          const std::function<void(const SqliteStatement &row)> &visit)
{
    for (;;) {
        const auto row = query.step();
        if (!row) {
            query.reset();
            return row.error();
        }
        if (!*row)
            break;
        visit(query);
    }
    query.reset();
    return {};
}

// The id in the column, or the null id when the text there is not one in the form the store
// writes.
QUuid readId(const SqliteStatement &row, int column)
{
    const QString idText = row.text(column).value_or(QString());
    const std::optional<QUuid> id = uuidFromText(idText);
    return id && uuidText(*id) == idText ? *id : QUuid();
}

// The columns from the image file name to the content hash, which full and summary rows share,
// from column on.
void readAttributes(const SqliteStatement &row, int &column, ClipboardHistoryRecord &record)
{
    record.imageFileName = row.text(column++);
    record.imageThumbnailFileName = row.text(column++);
    record.imageDigest = row.text(column++);
    record.filePath = row.text(column++);
    record.fileBookmarkData = row.bytes(column++);
    record.fileTypesJSON = row.bytes(column++).value_or(QByteArray());
    record.tagsJSON = row.bytes(column++).value_or(QByteArray());
    record.isFavorite = row.number(column++).value_or(0) != 0;
    record.cloudRecordID = row.text(column++);
    record.syncStatusRaw = row.text(column++).value_or(QString());
    record.lastSyncTime = date(row.number(column++));
    record.sourceAppBundleID = row.text(column++);
    if (const auto remote = row.number(column++))
        record.isRemoteClipboard = *remote != 0;
    record.updatedAt = date(row.number(column++));
    record.contentHash = row.text(column++);
}

ClipboardHistoryRecord readRecord(const SqliteStatement &row)
{
    int column = 0;
    ClipboardHistoryRecord record;
    // An id that is not a UUID in the form the table writes leaves the record's id null: no
    // operation could reach that row by its id.
    record.id = readId(row, column++);
    record.position = row.number(column++).value_or(0);
    record.timestamp = date(row.number(column++).value_or(0)).value();
    record.contentTypeRaw = row.text(column++).value_or(QString());
    record.stringValue = row.entryText(column++);
    record.htmlRepresentation = EntryData(row.bytes(column++));
    record.rtfRepresentation = EntryData(row.bytes(column++));
    readAttributes(row, column, record);
    record.deletedAt = date(row.number(column++));
    return record;
}

// The summary row of the statement of summarySql() as a record: the content as the history keeps
// it in memory.
ClipboardHistoryRecord readSummary(const SqliteStatement &row)
{
    int column = 0;
    ClipboardHistoryRecord record;
    record.timestamp = date(row.number(column++).value_or(0)).value();
    record.id = readId(row, column++);
    record.contentTypeRaw = row.text(column++).value_or(QString());
    const EntryText prefix = row.entryText(column++);
    const std::optional<qint64> textSize = row.number(column++);
    if (prefix)
        record.stringValue = EntryText::prefixOf(prefix.utf8(), textSize.value_or(0));
    const auto held = [](const std::optional<qint64> &size) {
        return size ? EntryData::heldInStore(*size) : EntryData();
    };
    record.htmlRepresentation = held(row.number(column++));
    record.rtfRepresentation = held(row.number(column++));
    readAttributes(row, column, record);
    return record;
}

// Whether a record read from a damaged file reads as it was written. Pages past the end of a
// file cut short read as zeros, so a text can come back as NULs with NULs for its hash: a record
// is whole when its content hash is the one of the content it reads with (a deleted record's,
// the mark of its deletion).
bool readsWhole(const ClipboardHistoryRecord &record)
{
    if (record.id.isNull() || !record.contentHash)
        return false;
    if (record.deletedAt)
        return *record.contentHash == HistoryStoreRules::tombstoneHash(record.id);
    const std::optional<ClipboardItem> item = record.toClipboardItem();
    return item && item->computedContentHash() == *record.contentHash;
}

} // namespace

Expected<void> ClipboardHistoryTable::checkLayout(SqliteDatabase &database)
{
    const auto version = database.queryNumber(QStringLiteral("PRAGMA user_version;"));
    if (!version)
        return version.error();
    if (version->value_or(0) > schemaVersion) {
        return Error {QStringLiteral("it holds schema version %1, newer than version %2 that this "
                                     "program reads")
                          .arg(version->value_or(0))
                          .arg(schemaVersion)};
    }

    auto columns = database.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1);"));
    if (!columns)
        return columns.error();
    columns->bind(1, std::optional(kTable));
    QStringList found;
    if (const auto read = forEachRow(*columns,
                                     [&found](const SqliteStatement &row) {
                                         found.append(row.text(0).value_or(QString()));
                                     });
        !read)
        return read;
    if (!found.isEmpty() && found != columnNames()) {
        return Error {QStringLiteral("its table %1 has the columns %2 instead of %3")
                          .arg(kTable, found.join(QStringLiteral(", ")),
                               columnNames().join(QStringLiteral(", ")))};
    }
    return {};
}

Expected<void> ClipboardHistoryTable::create(SqliteDatabase &database)
{
    QStringList declarations;
    for (const Column &column : kColumns)
        declarations.append(QString::fromLatin1(column.name) + u' '
                            + QString::fromLatin1(column.declaration));
    const QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);"
                                       "CREATE INDEX IF NOT EXISTS %1_live ON %1 (deleted_at, "
                                       "timestamp);"
                                       "CREATE INDEX IF NOT EXISTS %3 ON %1 (deleted_at, "
                                       "timestamp, %4);"
                                       "CREATE INDEX IF NOT EXISTS %5 ON %1 (id, updated_at, "
                                       "timestamp);")
                            .arg(kTable, declarations.join(QStringLiteral(", ")), kSummaryIndex,
                                 summaryTerms().join(QStringLiteral(", ")), kVersionIndex);
    if (const auto created = database.execute(sql); !created)
        return created;
    // Written only when it changes: a history that is whole writes nothing when it is opened,
    // so it opens, and is shown, on a full disk too.
    const auto version = database.queryNumber(QStringLiteral("PRAGMA user_version;"));
    if (!version)
        return version.error();
    if (version->value_or(0) == schemaVersion)
        return {};
    return database.execute(QStringLiteral("PRAGMA user_version = %1;").arg(schemaVersion));
}

Expected<bool> ClipboardHistoryTable::isDamaged(SqliteDatabase &database)
{
    auto check = database.prepare(QStringLiteral("PRAGMA quick_check;"));
    if (!check)
        return database.lastFailureIsDamage() ? Expected<bool>(true) : check.error();
    const auto row = check->step();
    if (!row)
        return database.lastFailureIsDamage() ? Expected<bool>(true) : row.error();
    return !*row || check->text(0) != u"ok";
}

ClipboardHistoryTable::Salvaged ClipboardHistoryTable::salvage(SqliteDatabase &database)
{
    // Each scan stops at the first page it cannot read; together they reach the rows on either
    // side of a damaged page.
    std::set<qint64> rowids;
    for (const QString &order :
         {QString(), QStringLiteral(" ORDER BY rowid DESC"), QStringLiteral(" ORDER BY id"),
          QStringLiteral(" ORDER BY deleted_at, timestamp")}) {
        auto scan = database.prepare(QStringLiteral("SELECT rowid FROM %1%2;").arg(kTable, order));
        if (!scan)
            continue;
        for (auto row = scan->step(); row && *row; row = scan->step())
            rowids.insert(scan->number(0).value_or(0));
    }

    Salvaged salvaged;
    auto read = database.prepare(selectSql(QStringLiteral("rowid = ?1")));
    if (!read) {
        salvaged.unreadable = qsizetype(rowids.size());
        return salvaged;
    }
    for (const qint64 rowid : rowids) {
        read->bind(1, std::optional(rowid));
        const auto row = read->step();
        std::optional<ClipboardHistoryRecord> record;
        if (row && *row)
            record = readRecord(*read);
        read->reset();
        if (record && readsWhole(*record))
            salvaged.records.push_back(std::move(*record));
        else
            ++salvaged.unreadable;
    }
    return salvaged;
}

const QString &ClipboardHistoryTable::tableName()
{
    return kTable;
}

const QString &ClipboardHistoryTable::textColumn()
{
    static const QString column = QStringLiteral("string_value");
    return column;
}

ClipboardHistoryTable::ClipboardHistoryTable(SqliteDatabase &database)
    : m_database(database)
{ }

Expected<void> ClipboardHistoryTable::forEachLiveNewestFirst(
    const std::function<void(ClipboardHistoryRecord &&record)> &visit)
{
    const auto statement = prepared(
        m_fetchLive, selectSql(QStringLiteral("deleted_at IS NULL ORDER BY timestamp DESC")));
    if (!statement)
        return statement.error();
    return forEachRow(**statement,
                      [&visit](const SqliteStatement &row) { visit(readRecord(row)); });
}

Expected<void> ClipboardHistoryTable::forEachLiveSummaryNewestFirst(
    const std::function<void(ClipboardHistoryRecord &&record)> &visit)
{
    const auto statement = prepared(m_fetchLiveSummaries, summarySql());
    if (!statement) {
        // Without the index (a file another program made) every row is read whole and cut.
        return forEachLiveNewestFirst([&visit](ClipboardHistoryRecord &&record) {
            record.stringValue = record.stringValue.shortened();
            record.htmlRepresentation = record.htmlRepresentation.shortened();
            record.rtfRepresentation = record.rtfRepresentation.shortened();
            visit(std::move(record));
        });
    }
    return forEachRow(**statement,
                      [&visit](const SqliteStatement &row) { visit(readSummary(row)); });
}

Expected<qsizetype> ClipboardHistoryTable::liveCount()
{
    const auto count = m_database.queryNumber(
        QStringLiteral("SELECT count(*) FROM %1 WHERE deleted_at IS NULL;").arg(kTable));
    if (!count)
        return count.error();
    return qsizetype(count->value_or(0));
}

Expected<std::optional<ClipboardHistoryTable::Version>>
ClipboardHistoryTable::fetchVersion(const QUuid &id)
{
    const auto statement = prepared(
        m_fetchVersion,
        QStringLiteral(
            "SELECT timestamp, updated_at, deleted_at IS NOT NULL FROM %1 WHERE id = ?1;")
            .arg(kTable));
    if (!statement)
        return statement.error();
    SqliteStatement &query = **statement;
    query.bind(1, std::optional(uuidText(id)));
    const auto row = query.step();
    std::optional<Version> version;
    if (row && *row) {
        const QDateTime timestamp = date(query.number(0).value_or(0)).value();
        version = Version {date(query.number(1)).value_or(timestamp), query.number(2) == 1};
    }
    query.reset();
    if (!row)
        return row.error();
    return version;
}

Expected<std::optional<qint64>> ClipboardHistoryTable::rowidOf(const QUuid &id)
{
    const auto statement = prepared(
        m_fetchRowid,
        QStringLiteral("SELECT rowid FROM %1 WHERE id = ?1 AND deleted_at IS NULL;").arg(kTable));
    if (!statement)
        return statement.error();
    SqliteStatement &query = **statement;
    query.bind(1, std::optional(uuidText(id)));
    const auto row = query.step();
    std::optional<qint64> rowid;
    if (row && *row)
        rowid = query.number(0);
    query.reset();
    if (!row)
        return row.error();
    return rowid;
}

Expected<std::optional<ClipboardHistoryRecord>> ClipboardHistoryTable::fetch(const QUuid &id)
{
    return fetchOne(m_fetch, selectSql(QStringLiteral("id = ?1")), id);
}

Expected<std::optional<ClipboardHistoryRecord>>
ClipboardHistoryTable::fetchWithoutContent(const QUuid &id)
{
    return fetchOne(m_fetchWithoutContent, selectSql(QStringLiteral("id = ?1"), Content::leftOut),
                    id);
}

Expected<std::optional<ClipboardHistoryRecord>>
ClipboardHistoryTable::fetchOne(std::optional<SqliteStatement> &slot, const QString &sql,
                                const QUuid &id)
{
    const auto statement = prepared(slot, sql);
    if (!statement)
        return statement.error();
    SqliteStatement &query = **statement;
    query.bind(1, std::optional(uuidText(id)));
    const auto row = query.step();
    std::optional<ClipboardHistoryRecord> record;
    if (row && *row)
        record = readRecord(query);
    query.reset();
    if (!row)
        return row.error();
    return record;
}

Expected<void> ClipboardHistoryTable::write(const ClipboardHistoryRecord &record)
{
    if (!record.holdsWholeContent())
        return HistoryStoreRules::partialContentError(record.id);
    const auto statement = prepared(m_write, writeSql());
    if (!statement)
        return statement.error();
    bindRecord(**statement, record);
    return run(**statement);
}

Expected<void> ClipboardHistoryTable::writeAttributes(const ClipboardHistoryRecord &record)
{
    const auto statement = prepared(m_writeAttributes, writeAttributesSql());
    if (!statement)
        return statement.error();
    bindRecord(**statement, record);
    return run(**statement);
}

Expected<void> ClipboardHistoryTable::remove(const QUuid &id)
{
    const auto statement
        = prepared(m_remove, QStringLiteral("DELETE FROM %1 WHERE id = ?1;").arg(kTable));
    if (!statement)
        return statement.error();
    (*statement)->bind(1, std::optional(uuidText(id)));
    return run(**statement);
}

Expected<void> ClipboardHistoryTable::removeSoftDeleted()
{
    const auto statement
        = prepared(m_removeSoftDeleted,
                   QStringLiteral("DELETE FROM %1 WHERE deleted_at IS NOT NULL;").arg(kTable));
    if (!statement)
        return statement.error();
    return run(**statement);
}

Expected<SqliteStatement *> ClipboardHistoryTable::prepared(std::optional<SqliteStatement> &slot,
                                                            const QString &sql)
{
    if (!slot) {
        auto prepared = m_database.prepare(sql);
        if (!prepared)
            return prepared.error();
        slot.emplace(std::move(*prepared));
    }
    return &*slot;
}

Expected<void> ClipboardHistoryTable::run(SqliteStatement &statement)
{
    const auto done = statement.step();
    statement.reset();
    if (!done)
        return done.error();
    return {};
}
