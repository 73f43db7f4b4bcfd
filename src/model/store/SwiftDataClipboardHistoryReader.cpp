/*
 * Reads entry content through its own connection, opened by open with busyTimeout and the chosen
 * reading mode. Each call begins a deferred transaction first, so all of its reads see one
 * snapshot. Ids become rowids through ClipboardHistoryTable before any column is read. content
 * reads the HTML, RTF and hash columns with a statement, and reads the text through a blob handle
 * only when typeof reports it is not NULL. textsContaining feeds each text to a SearchFormMatcher
 * in pieces of searchPieceBytes, and moves one blob handle from row to row.
 */
#include "SwiftDataClipboardHistoryReader.h"

#include "ClipboardHistoryTable.h"
#include "model/SearchFormMatcher.h"
#include "model/sqlite/SqliteBlob.h"
#include "model/sqlite/SqliteStatement.h"
#include "model/sqlite/SqliteTransaction.h"

#include <optional>

namespace {
Error goneError(const QUuid &id)
{
    return Error {QStringLiteral("entry %1 is no longer in the history store")
                      .arg(id.toString(QUuid::WithoutBraces))};
}

// Whether the text of the row is a value a blob handle can read (not NULL).
Expected<bool> hasText(SqliteDatabase &database, qint64 rowid)
{
    // typeof() tells the kind without reading the value.
    auto statement = database.prepare(
        QStringLiteral("SELECT typeof(%1) FROM %2 WHERE rowid = ?1;")
            .arg(ClipboardHistoryTable::textColumn(), ClipboardHistoryTable::tableName()));
    if (!statement)
        return statement.error();
    statement->bind(1, std::optional(rowid));
    const auto row = statement->step();
    if (!row)
        return row.error();
    // A missing row (step gives no row) counts as no text, and so does the lowercase "null" that
    // typeof returns.
    return *row && statement->text(0) != QLatin1String("null");
}
} // namespace

Expected<std::unique_ptr<ClipboardHistoryReader>>
SwiftDataClipboardHistoryReader::open(const QString &filePath, SqliteDatabase::Reading reading)
{
    auto database = SqliteDatabase::openForReading(filePath, busyTimeout, reading);
    if (!database)
        return database.error();
    return std::unique_ptr<ClipboardHistoryReader>(
        std::make_unique<SwiftDataClipboardHistoryReader>(std::move(*database)));
}

SwiftDataClipboardHistoryReader::SwiftDataClipboardHistoryReader(SqliteDatabase database)
    : m_database(std::move(database))
{ }

Expected<StoredContent> SwiftDataClipboardHistoryReader::content(const QUuid &id)
{
    // Held for the whole method, so the rowid lookup, the columns and the blob all come from one
    // snapshot.
    auto transaction = SqliteTransaction::begin(m_database, SqliteTransaction::Mode::deferred);
    if (!transaction)
        return transaction.error();
    ClipboardHistoryTable table(m_database);
    const auto rowid = table.rowidOf(id);
    if (!rowid)
        return rowid.error();
    // A lookup that succeeds without a rowid means the id has no row, so the entry is reported
    // gone.
    if (!*rowid)
        return goneError(id);

    StoredContent content;
    auto rich = m_database.prepare(QStringLiteral("SELECT html_representation, rtf_representation, "
                                                  "content_hash FROM %1 WHERE rowid = ?1;")
                                       .arg(ClipboardHistoryTable::tableName()));
    if (!rich)
        return rich.error();
    rich->bind(1, std::optional(**rowid));
    const auto row = rich->step();
    if (!row)
        return row.error();
    if (!*row)
        return goneError(id);
    content.htmlRepresentation = rich->bytes(0);
    content.rtfRepresentation = rich->bytes(1);
    // A NULL hash becomes an empty string.
    content.contentHash = rich->text(2).value_or(QString());

    const auto textPresent = hasText(m_database, **rowid);
    if (!textPresent)
        return textPresent.error();
    if (*textPresent) {
        // Read straight into the one buffer the entry keeps, never through a second copy.
        auto blob = SqliteBlob::open(m_database, ClipboardHistoryTable::tableName(),
                                     ClipboardHistoryTable::textColumn(), **rowid);
        if (!blob)
            return blob.error();
        // The whole value, from offset 0 to its size, is read in one call.
        auto bytes = blob->read(0, blob->size());
        if (!bytes)
            return bytes.error();
        content.stringValue = EntryText::fromUtf8(std::move(*bytes));
    }
    return content;
}

Expected<QSet<QUuid>>
SwiftDataClipboardHistoryReader::textsContaining(const QString &query, const QList<QUuid> &ids,
                                                 const std::function<bool()> &isCancelled)
{
    // Built once and returned from both cancellation checks.
    const Error cancelled {QStringLiteral("the search was cancelled")};
    auto transaction = SqliteTransaction::begin(m_database, SqliteTransaction::Mode::deferred);
    if (!transaction)
        return transaction.error();
    ClipboardHistoryTable table(m_database);
    QSet<QUuid> found;
    // One handle moves from row to row; one that failed to move is opened afresh.
    std::optional<SqliteBlob> blob;
    for (const QUuid &id : ids) {
        if (isCancelled())
            return cancelled;
        const auto rowid = table.rowidOf(id);
        if (!rowid)
            return rowid.error();
        // An id with no row is skipped here, unlike content, which reports it as gone.
        if (!*rowid)
            continue;
        if (!blob || !blob->moveTo(**rowid)) {
            blob.reset();
            auto opened = SqliteBlob::open(m_database, ClipboardHistoryTable::tableName(),
                                           ClipboardHistoryTable::textColumn(), **rowid);
            // A row without a text has nothing to find.
            if (!opened)
                continue;
            blob.emplace(std::move(*opened));
        }
        // A fresh matcher for each row, so a match never spans two texts.
        SearchFormMatcher matcher(query);
        // Reading stops as soon as the matcher has found the query. For example, a 150 KiB text is
        // read at offsets 0, 64 KiB and 128 KiB unless a match turns up earlier.
        for (qint64 offset = 0; offset < blob->size() && !matcher.found();
             offset += searchPieceBytes) {
            // Checked between pieces too, so a long text does not delay cancellation until it has
            // been read to the end.
            if (isCancelled())
                return cancelled;
            const auto piece = blob->read(offset, searchPieceBytes);
            if (!piece)
                return piece.error();
            matcher.feed(*piece);
        }
        // finish gives the result whether the loop stopped on a match or reached the end of the
        // text.
        if (matcher.finish())
            found.insert(id);
    }
    return found;
}
