#pragma once

#include "EntryText.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class ImagesFolder;

// One history entry: what was copied, when and from where, its favourite state and tags, and
// its content identity. Entries are plain values; the history owner changes them and hands out
// copies.
struct ClipboardItem
{
    enum class ClipboardContentType
    {
        text,
        image,
        file,
        url,
        mixed
    };
    enum class SyncStatus
    {
        local,
        pending,
        synced,
        failed
    };

    // Every field of an entry, for building one. An absent updatedAt takes the timestamp; an
    // absent contentHash is computed from the content, while a given one (even empty) is kept.
    struct Fields
    {
        QUuid id;
        QDateTime timestamp;
        ClipboardContentType contentType = ClipboardContentType::text;
        EntryText stringValue;
        EntryData htmlRepresentation;
        EntryData rtfRepresentation;
        std::optional<QByteArray> imageRepresentation;
        std::optional<QString> imageFileName;
        std::optional<QString> imageThumbnailFileName;
        std::optional<QString> imageDigest;
        std::optional<QString> filePath;
        std::optional<QByteArray> fileBookmarkData;
        QStringList fileTypes;
        bool isFavorite = false;
        std::optional<QString> cloudRecordID;
        SyncStatus syncStatus = SyncStatus::local;
        std::optional<QDateTime> lastSyncTime;
        std::optional<QString> sourceAppBundleID;
        bool isRemoteClipboard = false;
        std::optional<QDateTime> updatedAt;
        std::optional<QString> contentHash;
        std::optional<QDateTime> deletedAt;
        QStringList tags;
    };

    ClipboardItem() = default;
    explicit ClipboardItem(Fields fields);

    // Fixed once made: id, timestamp, contentType, filePath, fileTypes.
    QUuid id;
    QDateTime timestamp;
    ClipboardContentType contentType = ClipboardContentType::text;
    // The text, the HTML and the RTF form: the content. Once the entry is stored, memory keeps
    // only a long text's prefix and no bytes of the rich forms (see EntryText, EntryData).
    EntryText stringValue;
    EntryData htmlRepresentation;
    EntryData rtfRepresentation;
    // Image bytes held in memory only until the history owner writes them to a file.
    std::optional<QByteArray> imageRepresentation;
    std::optional<QString> imageFileName;
    std::optional<QString> imageThumbnailFileName;
    std::optional<QString> imageDigest;
    std::optional<QString> filePath;
    std::optional<QByteArray> fileBookmarkData;
    QStringList fileTypes;
    bool isFavorite = false;
    std::optional<QString> cloudRecordID;
    SyncStatus syncStatus = SyncStatus::local;
    std::optional<QDateTime> lastSyncTime;
    std::optional<QString> sourceAppBundleID;
    bool isRemoteClipboard = false;
    QDateTime updatedAt;
    QString contentHash;
    std::optional<QDateTime> deletedAt;
    QStringList tags;
    // What the store did not do for this entry, and why: the history in memory differs from
    // what a restart would show. Kept in memory only, never stored.
    struct StoreFailure
    {
        enum class Kind
        {
            // The entry, or its last change, is held in memory only.
            notSaved,
            // Its deletion was refused: the store still holds it.
            notDeleted,
            // Its stored content does not read as it was saved.
            damaged,
        };
        Kind kind = Kind::notSaved;
        QString reason;

        bool operator==(const StoreFailure &) const = default;
    };
    std::optional<StoreFailure> storeFailure;

    // Whether the content hash of an entry of the kind is made of its text and rich forms (text,
    // link and mixed entries); a file's or an image's is made of other fields.
    static bool hashCoversText(ClipboardContentType type);
    // Whether all that the content hash is made of is in memory.
    bool holdsHashedContent() const;
    // The content hash of this entry's current content. An entry whose hashed text or rich forms
    // are held by the store only keeps the hash it has: it was made when the content was here.
    QString computedContentHash() const;

    // The same content: equal hashes, or equal content compared field by field by kind. Hashed
    // content held by the store only compares by the hash.
    bool isEquivalent(const ClipboardItem &other) const;

    // Whether the text and the rich forms are all in memory.
    bool holdsWholeContent() const
    {
        return stringValue.isWhole() && htmlRepresentation.isWhole() && rtfRepresentation.isWhole();
    }
    // This entry as the history keeps it in memory once it is stored: a long text as its
    // prefix, the rich forms as their sizes.
    ClipboardItem shortened() const;

    // The one-line text a history row shows, at most maxLength user-perceived characters
    // followed by "..." when cut; none for absent or blank text. Works on the text as far as it
    // is in memory (a long text's prefix ends in "..."), so its cost is bounded.
    std::optional<QString> displayText(int maxLength) const;

    // The image a history row shows: the thumbnail file when it decodes, else the image bytes
    // in memory, else the image file; none when the chosen source does not decode. Reads the
    // images folder of the shared history owner.
    std::optional<QImage> listImage() const;
    std::optional<QImage> listImage(const ImagesFolder &folder) const;

    // The keyed stored form: dates as ISO 8601 UTC whole seconds, bytes as Base64, absent
    // optional fields left out. Content held by the store only is left out too: the caller
    // keeps what it had stored.
    QJsonObject toStoredForm() const;
    // Reads the stored form; an object with a missing or malformed required key, an unknown
    // content type or a malformed present value is unreadable and gives no entry.
    static std::optional<ClipboardItem> fromStoredForm(const QJsonObject &object,
                                                       QString *error = nullptr);
};

using ClipboardContentType = ClipboardItem::ClipboardContentType;
using SyncStatus = ClipboardItem::SyncStatus;

QString toStoredString(ClipboardContentType type);
std::optional<ClipboardContentType> contentTypeFromStoredString(const QString &text);
QString toStoredString(SyncStatus status);
std::optional<SyncStatus> syncStatusFromStoredString(const QString &text);

// The text with every CR LF and then every remaining CR turned into LF; a text without CR is
// handed back as it is, without a copy.
QString normalizeLineBreaks(QString text);

// Whether an image digest identifies an image: present and not empty. The content hash, the
// equivalence test, the duplicate search and the add step all ask this one question.
bool hasImageDigest(const std::optional<QString> &digest);

// The entries' ids, in their order.
QList<QUuid> idsOf(const QList<ClipboardItem> &items);

// Lower-case hexadecimal SHA-256 of bytes.
QString sha256Hex(const QByteArray &bytes);

// The hexadecimal SHA-256 of the bytes, or the empty text when they are absent or empty.
QString dataFingerprint(const std::optional<QByteArray> &bytes);
