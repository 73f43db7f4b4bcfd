/*
 * Converts clipboard entries to and from a keyed JSON stored form, computes their content hash,
 * compares entries for duplicate content, and builds the text and image a history row shows. The
 * content hash is a SHA-256 over a canonical string per content kind, taken from `contentHashOf`,
 * and is computed only while the hashed text and rich forms are all in memory. `StoredFormReader`
 * reads the stored form field by field and keeps only the first malformed value as the error, so
 * `fromStoredForm` can read every field and then refuse the whole object once. Enum names are
 * stored as fixed strings whose array position is the enum value.
 */
#include "ClipboardItem.h"

#include "ClipboardItemManager.h"
#include "Sha256.h"
#include "UuidText.h"
#include "model/images/ImageCodec.h"
#include "model/images/ImagesFolder.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The position in each array is the enum value, so the order must match the enum declarations;
// these strings are what the stored form holds.
constexpr std::array kContentTypeNames = {u"text", u"image", u"file", u"url", u"mixed"};
constexpr std::array kSyncStatusNames = {u"local", u"pending", u"synced", u"failed"};

// A linear search that returns the matching index cast to the enum, e.g. "pending" gives index 1,
// SyncStatus::pending; unknown text gives none.
template<typename Enum, std::size_t N>
std::optional<Enum> enumFromName(const std::array<const char16_t *, N> &names, const QString &text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QStringView(names[i]))
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// Absent bytes hash to the empty text, the same as empty bytes.
QString fingerprint(const EntryData &data)
{
    return dataFingerprint(data.whole());
}

// The code point that starts at utf8[i], and the index after it.
char32_t codePointAt(QByteArrayView utf8, qsizetype &i)
{
    // The lead byte gives the count of continuation bytes: below 0x80 none, below 0xE0 one, below
    // 0xF0 two, else three; the mask keeps its payload bits. E.g. 0xC3 0xA9: 0xC3 & 0x1F = 3, then
    // (3 << 6) | 0x29 = 0xE9. The loop stops at the end of the data, so a cut-off sequence reads
    // no further.
    const uchar lead = uchar(utf8[i++]);
    const int length = lead < 0x80 ? 0 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : 3;
    char32_t value = length == 0 ? lead : lead & (0x3f >> length);
    for (int k = 0; k < length && i < utf8.size(); ++k)
        value = (value << 6) | (uchar(utf8[i++]) & 0x3f);
    return value;
}

// The text's UTF-8 bytes without white space and line breaks at either end, as
// QString::trimmed() cuts them.
QByteArrayView trimmedUtf8(QByteArrayView utf8)
{
    qsizetype begin = 0;
    while (begin < utf8.size()) {
        qsizetype next = begin;
        if (!QChar::isSpace(codePointAt(utf8, next)))
            break;
        begin = next;
    }
    qsizetype end = utf8.size();
    // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last code point, never
    // going below begin.
    while (end > begin) {
        qsizetype start = end - 1;
        while (start > begin && (uchar(utf8[start]) & 0xc0) == 0x80)
            --start;
        qsizetype next = start;
        if (!QChar::isSpace(codePointAt(utf8, next)))
            break;
        end = start;
    }
    // E.g. " \r\nab \n" gives "ab".
    return utf8.sliced(begin, end - begin);
}

// Adds the text to the hash with every CR LF as LF and trimmed at both ends, without making a
// second copy of it: a saved text of 100 MB is hashed where it lies.
void addNormalizedText(Sha256 &hash, QByteArrayView utf8)
{
    // Trimming comes first, so the CR LF pairs that are trimmed away are never seen by the loop.
    // Each pair hashes the bytes before it and continues from its LF, dropping the CR: "a\r\nb"
    // adds "a" then "\nb". A lone CR is hashed as it is.
    QByteArrayView rest = trimmedUtf8(utf8);
    for (qsizetype pair = rest.indexOf("\r\n"); pair >= 0; pair = rest.indexOf("\r\n")) {
        hash.addData(rest.first(pair));
        rest = rest.sliced(pair + 1);
    }
    hash.addData(rest);
}

// The SHA-256 of the canonical content string of an entry whose content is all in memory.
QString contentHashOf(const ClipboardItem &item)
{
    Sha256 hash;
    const auto add = [&hash](const QString &text) { hash.addData(text.toUtf8()); };
    // Each kind hashes its stored type name or a fixed label, with "|" between the fields, so
    // texts of different kinds give different hashes.
    switch (item.contentType) {
    case ClipboardContentType::text:
    case ClipboardContentType::url:
        add(toStoredString(item.contentType) + u'|');
        addNormalizedText(hash, item.stringValue.utf8());
        add(u'|' + fingerprint(item.htmlRepresentation) + u'|'
            + fingerprint(item.rtfRepresentation));
        break;
    case ClipboardContentType::image:
        // The image is identified by its digest when it has one, else by the SHA-256 of its bytes,
        // else by its file name; an absent name hashes as empty.
        if (hasImageDigest(item.imageDigest))
            add(QStringLiteral("image|digest|") + *item.imageDigest);
        else if (item.imageRepresentation)
            add(QStringLiteral("image|data|") + sha256Hex(*item.imageRepresentation));
        else
            add(QStringLiteral("image|file|") + orEmpty(item.imageFileName));
        break;
    case ClipboardContentType::file: {
        // Types are lower-cased and sorted, so case and order do not change the hash: "TXT", "png"
        // become "png,txt". The bookmark counts only by its size.
        QStringList types;
        types.reserve(item.fileTypes.size());
        for (const QString &type : item.fileTypes)
            types.append(type.toLower());
        std::sort(types.begin(), types.end());
        add(QStringLiteral("file|") + orEmpty(item.filePath) + u'|' + types.join(u',') + u'|'
            + QString::number(item.fileBookmarkData ? item.fileBookmarkData->size() : 0));
        break;
    }
    case ClipboardContentType::mixed:
        // Unlike text entries, the mixed text is hashed raw: not trimmed and with its CR LF kept.
        add(QStringLiteral("mixed|"));
        hash.addData(item.stringValue.utf8());
        add(u'|' + orEmpty(item.filePath));
        break;
    }
    return hash.hexResult();
}

QString dateToStored(const QDateTime &date)
{
    // The format keeps whole seconds, so milliseconds are dropped; the time is converted to UTC
    // before "Z" is appended.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

// Reads the stored form field by field, remembering the first malformed value.
class StoredFormReader
{
public:
    // Keeps a reference: the object must outlive the reader.
    explicit StoredFormReader(const QJsonObject &object)
        : m_object(object)
    { }

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // A null value counts as absent, the same as a missing key.
    bool has(const QString &key) const
    {
        const auto found = m_object.find(key);
        return found != m_object.end() && !found->isNull();
    }

    // The value of a present key when it has the expected form; a failure otherwise.
    std::optional<QJsonValue> value(const QString &key, bool (QJsonValue::*hasForm)() const,
                                    const QString &expected)
    {
        // An absent key gives none without an error; a value of the wrong form records a failure
        // and also gives none.
        if (!has(key))
            return std::nullopt;
        const QJsonValue value = m_object.value(key);
        if (!(value.*hasForm)())
            return fail(key, expected), std::nullopt;
        return value;
    }

    std::optional<QString> text(const QString &key)
    {
        const auto found = value(key, &QJsonValue::isString, QStringLiteral("a text"));
        return found ? std::optional(found->toString()) : std::nullopt;
    }

    std::optional<QByteArray> bytes(const QString &key)
    {
        const auto encoded = text(key);
        if (!encoded)
            return std::nullopt;
        // Beyond the decoder's own check, the text must be a multiple of 4 long and hold only
        // characters below 0x80: "QQ" fails where "QQ==" gives one byte.
        const auto decoded = QByteArray::fromBase64Encoding(
            encoded->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || encoded->size() % 4 != 0 || !isLatin1(*encoded))
            return fail(key, QStringLiteral("Base64 data")), std::nullopt;
        return *decoded;
    }

    std::optional<QDateTime> date(const QString &key)
    {
        const auto encoded = text(key);
        if (!encoded)
            return std::nullopt;
        // `ISODateWithMs` also accepts fractional seconds; the result is always handed back in
        // UTC.
        QDateTime date = QDateTime::fromString(*encoded, Qt::ISODateWithMs);
        // An internet date-time always names its offset; a bare local time is not one.
        if (!date.isValid() || !encoded->contains(u'T') || date.timeSpec() == Qt::LocalTime)
            return fail(key, QStringLiteral("an ISO 8601 date")), std::nullopt;
        return date.toUTC();
    }

    std::optional<bool> boolean(const QString &key)
    {
        const auto found = value(key, &QJsonValue::isBool, QStringLiteral("a Boolean"));
        return found ? std::optional(found->toBool()) : std::nullopt;
    }

    QStringList textList(const QString &key)
    {
        const auto found = value(key, &QJsonValue::isArray, QStringLiteral("a list of texts"));
        if (!found)
            return {};
        QStringList list;
        // The first element that is not a text fails the whole key and gives the empty list.
        for (const QJsonValue element : found->toArray()) {
            if (!element.isString())
                return fail(key, QStringLiteral("a list of texts")), QStringList();
            list.append(element.toString());
        }
        return list;
    }

    std::optional<QUuid> uuid(const QString &key)
    {
        const auto encoded = text(key);
        if (!encoded)
            return std::nullopt;
        const auto uuid = uuidFromText(*encoded);
        if (!uuid)
            fail(key, QStringLiteral("a UUID"));
        return uuid;
    }

    // Reports a missing value only when no failure came before, so a malformed value is not
    // reported as missing as well; the default T() stands in for it.
    template<typename T>
    T required(const QString &key, std::optional<T> value)
    {
        if (!value && ok())
            fail(key, QStringLiteral("present"));
        return value.value_or(T());
    }

    void fail(const QString &key, const QString &expected)
    {
        // Only the first failure is kept; later ones are dropped.
        if (m_error.isEmpty())
            m_error = QStringLiteral("The value for key \"%1\" is not %2").arg(key, expected);
    }

private:
    static bool isLatin1(const QString &text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    }

    const QJsonObject &m_object;
    QString m_error;
};

} // namespace

QString toStoredString(ClipboardContentType type)
{
    // The enum value is used directly as the index into the name array.
    return QString::fromUtf16(kContentTypeNames[static_cast<std::size_t>(type)]);
}

std::optional<ClipboardContentType> contentTypeFromStoredString(const QString &text)
{
    return enumFromName<ClipboardContentType>(kContentTypeNames, text);
}

QString toStoredString(SyncStatus status)
{
    return QString::fromUtf16(kSyncStatusNames[static_cast<std::size_t>(status)]);
}

std::optional<SyncStatus> syncStatusFromStoredString(const QString &text)
{
    return enumFromName<SyncStatus>(kSyncStatusNames, text);
}

QString normalizeLineBreaks(QString text)
{
    // CR LF must go first: the other order would turn "\r\n" into "\n\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString sha256Hex(const QByteArray &bytes)
{
    return Sha256::hexOf(bytes);
}

bool hasImageDigest(const std::optional<QString> &digest)
{
    return hasText(digest);
}

QString dataFingerprint(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty())
        return {};
    return sha256Hex(*bytes);
}

ClipboardItem::ClipboardItem(Fields fields)
    : id(fields.id)
    , timestamp(fields.timestamp)
    , contentType(fields.contentType)
    , stringValue(std::move(fields.stringValue))
    , htmlRepresentation(std::move(fields.htmlRepresentation))
    , rtfRepresentation(std::move(fields.rtfRepresentation))
    , imageRepresentation(std::move(fields.imageRepresentation))
    , imageFileName(std::move(fields.imageFileName))
    , imageThumbnailFileName(std::move(fields.imageThumbnailFileName))
    , imageDigest(std::move(fields.imageDigest))
    , filePath(std::move(fields.filePath))
    , fileBookmarkData(std::move(fields.fileBookmarkData))
    , fileTypes(std::move(fields.fileTypes))
    , isFavorite(fields.isFavorite)
    , cloudRecordID(std::move(fields.cloudRecordID))
    , syncStatus(fields.syncStatus)
    , lastSyncTime(std::move(fields.lastSyncTime))
    , sourceAppBundleID(std::move(fields.sourceAppBundleID))
    , isRemoteClipboard(fields.isRemoteClipboard)
    , updatedAt(fields.updatedAt.value_or(fields.timestamp))
    , deletedAt(std::move(fields.deletedAt))
    , tags(std::move(fields.tags))
{
    // This runs after every field is set, since the hash reads them. A given hash, even an empty
    // one, is kept. Without one, the hash is computed only when the content is all in memory;
    // otherwise `computedContentHash` returns the still-empty member.
    contentHash = fields.contentHash ? *fields.contentHash : computedContentHash();
}

bool ClipboardItem::hashCoversText(ClipboardContentType type)
{
    return type == ClipboardContentType::text || type == ClipboardContentType::url
        || type == ClipboardContentType::mixed;
}

bool ClipboardItem::holdsHashedContent() const
{
    // Image and file entries hash fields that are always in memory.
    return !hashCoversText(contentType) || holdsWholeContent();
}

QString ClipboardItem::computedContentHash() const
{
    return holdsHashedContent() ? contentHashOf(*this) : contentHash;
}

ClipboardItem ClipboardItem::shortened() const
{
    // A copy where only the three text forms are shortened; image bytes and the other fields stay
    // as they are.
    ClipboardItem item = *this;
    item.stringValue = stringValue.shortened();
    item.htmlRepresentation = htmlRepresentation.shortened();
    item.rtfRepresentation = rtfRepresentation.shortened();
    return item;
}

bool ClipboardItem::isEquivalent(const ClipboardItem &other) const
{
    // Equal hashes make entries equivalent before their kinds are compared.
    if (contentHash == other.contentHash)
        return true;
    if (contentType != other.contentType)
        return false;
    // Content that is not all here would compare a prefix: only the hashes can tell.
    if (!holdsHashedContent() || !other.holdsHashedContent())
        return false;
    // Different content kinds have already returned false.
    switch (contentType) {
    case ClipboardContentType::text:
    case ClipboardContentType::url:
        return stringValue == other.stringValue && htmlRepresentation == other.htmlRepresentation
            && rtfRepresentation == other.rtfRepresentation;
    case ClipboardContentType::image: {
        // Each source is compared only when both entries have it, digests first; entries whose
        // sources do not pair up are not equivalent.
        if (hasImageDigest(imageDigest) && hasImageDigest(other.imageDigest))
            return *imageDigest == *other.imageDigest;
        if (imageRepresentation && other.imageRepresentation)
            return *imageRepresentation == *other.imageRepresentation;
        if (imageFileName && other.imageFileName)
            return *imageFileName == *other.imageFileName;
        return false;
    }
    case ClipboardContentType::file:
        // File entries compare by path alone; their types and bookmarks are ignored.
        return filePath == other.filePath;
    case ClipboardContentType::mixed:
        // Absent and absent are equal, absent and present differ.
        return stringValue == other.stringValue && filePath == other.filePath;
    }
    // Reached only for a value outside the enum.
    return false;
}

std::optional<QString> ClipboardItem::displayText(int maxLength) const
{
    if (!stringValue)
        return std::nullopt;
    // A row shows far less than a prefix holds, so a long text is never walked whole.
    const EntryText shown = stringValue.shortened();
    // True when memory holds only a prefix, which then gets "..." whatever its length.
    const bool continues = !shown.isWhole();
    const QString ellipsis = QStringLiteral("...");
    // Blank text shows nothing, although its tabs and line breaks would become separators; a
    // blank start of a longer text shows that more follows.
    if (shown.prefix().trimmed().isEmpty())
        return continues ? std::optional(ellipsis) : std::nullopt;
    // Built once; the Unicode option makes \s match Unicode white space as well.
    static const QRegularExpression whiteSpaceRun(QStringLiteral("\\s+"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
    // Tabs become " | " and line breaks " / ", then white-space runs collapse: "a\tb\r\nc" gives
    // "a | b / c".
    QString text = normalizeLineBreaks(shown.prefix());
    text.replace(u'\t', QStringLiteral(" | "));
    text.replace(u'\n', QStringLiteral(" / "));
    text.replace(whiteSpaceRun, QStringLiteral(" "));
    text = text.trimmed();
    if (text.isEmpty())
        return continues ? std::optional(ellipsis) : std::nullopt;

    // Each boundary ends one user-perceived character. With maxLength 3, "abcdef" reaches its
    // third boundary at 3 < 6 and gives "abc...". A whole text of exactly maxLength characters
    // breaks out and is shown unchanged. A maxLength of 0 or less never matches, so the whole text
    // is shown.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (++count == maxLength) {
            const qsizetype end = graphemes.position();
            if (end < text.size() || continues)
                return text.left(end) + ellipsis;
            break;
        }
    }
    return continues ? text + ellipsis : text;
}

std::optional<QImage> ClipboardItem::listImage() const
{
    // Uses the images folder of the shared manager.
    return listImage(ClipboardItemManager::shared().imagesFolder());
}

std::optional<QImage> ClipboardItem::listImage(const ImagesFolder &folder) const
{
    // The thumbnail read is capped at `maximumThumbnailBytes`; a failed read or decode falls
    // through to the next source.
    if (imageThumbnailFileName) {
        if (const auto bytes
            = folder.readFile(*imageThumbnailFileName, ImagesFolder::maximumThumbnailBytes)) {
            if (auto image = ImageCodec::decode(*bytes))
                return image;
        }
    }
    // Bytes in memory are the chosen source: if they fail to decode, the file is not tried.
    if (imageRepresentation)
        return ImageCodec::decode(*imageRepresentation);
    if (imageFileName) {
        if (const auto bytes = folder.readFile(*imageFileName))
            return ImageCodec::decode(*bytes);
    }
    return std::nullopt;
}

QJsonObject ClipboardItem::toStoredForm() const
{
    QJsonObject object;
    // Absent values leave their key out of the object.
    const auto putText = [&object](const QString &key, const std::optional<QString> &value) {
        if (value)
            object.insert(key, *value);
    };
    const auto putBytes = [&object](const QString &key, const std::optional<QByteArray> &value) {
        if (value)
            object.insert(key, QString::fromLatin1(value->toBase64()));
    };
    const auto putDate = [&object](const QString &key, const std::optional<QDateTime> &value) {
        if (value)
            object.insert(key, dateToStored(*value));
    };
    // The id, the kind, the sync status, the Booleans, both lists and the content hash are always
    // written, even when empty.
    object.insert(QStringLiteral("id"), uuidText(id));
    putDate(QStringLiteral("timestamp"), timestamp);
    object.insert(QStringLiteral("contentType"), toStoredString(contentType));
    // `whole()` is absent when only a prefix is in memory, so the text key is left out.
    putText(QStringLiteral("stringValue"), stringValue.whole());
    putBytes(QStringLiteral("htmlRepresentation"), htmlRepresentation.whole());
    putBytes(QStringLiteral("rtfRepresentation"), rtfRepresentation.whole());
    putText(QStringLiteral("imageFileName"), imageFileName);
    putText(QStringLiteral("imageThumbnailFileName"), imageThumbnailFileName);
    putText(QStringLiteral("imageDigest"), imageDigest);
    putText(QStringLiteral("filePath"), filePath);
    putBytes(QStringLiteral("fileBookmarkData"), fileBookmarkData);
    object.insert(QStringLiteral("fileTypes"), QJsonArray::fromStringList(fileTypes));
    object.insert(QStringLiteral("isFavorite"), isFavorite);
    putText(QStringLiteral("cloudRecordID"), cloudRecordID);
    object.insert(QStringLiteral("syncStatus"), toStoredString(syncStatus));
    putDate(QStringLiteral("lastSyncTime"), lastSyncTime);
    putText(QStringLiteral("sourceAppBundleID"), sourceAppBundleID);
    object.insert(QStringLiteral("isRemoteClipboard"), isRemoteClipboard);
    putDate(QStringLiteral("updatedAt"), updatedAt);
    // Written even when empty; reading treats an empty hash as absent and computes it again.
    object.insert(QStringLiteral("contentHash"), contentHash);
    putDate(QStringLiteral("deletedAt"), deletedAt);
    object.insert(QStringLiteral("tags"), QJsonArray::fromStringList(tags));
    return object;
}

std::optional<ClipboardItem> ClipboardItem::fromStoredForm(const QJsonObject &object,
                                                           QString *error)
{
    StoredFormReader reader(object);
    Fields fields;
    // Only the id, the timestamp and the content type are required.
    fields.id = reader.required(QStringLiteral("id"), reader.uuid(QStringLiteral("id")));
    fields.timestamp
        = reader.required(QStringLiteral("timestamp"), reader.date(QStringLiteral("timestamp")));
    const auto typeText = reader.required(QStringLiteral("contentType"),
                                          reader.text(QStringLiteral("contentType")));
    const auto type = contentTypeFromStoredString(typeText);
    // An unknown type is reported only when nothing failed before; text is a placeholder that is
    // never used, because the reader has then failed.
    if (!type && reader.ok())
        reader.fail(QStringLiteral("contentType"), QStringLiteral("a known content type"));
    fields.contentType = type.value_or(ClipboardContentType::text);
    fields.stringValue = reader.text(QStringLiteral("stringValue"));
    fields.htmlRepresentation = reader.bytes(QStringLiteral("htmlRepresentation"));
    fields.rtfRepresentation = reader.bytes(QStringLiteral("rtfRepresentation"));
    fields.imageFileName = reader.text(QStringLiteral("imageFileName"));
    fields.imageThumbnailFileName = reader.text(QStringLiteral("imageThumbnailFileName"));
    fields.imageDigest = reader.text(QStringLiteral("imageDigest"));
    fields.filePath = reader.text(QStringLiteral("filePath"));
    fields.fileBookmarkData = reader.bytes(QStringLiteral("fileBookmarkData"));
    fields.fileTypes = reader.textList(QStringLiteral("fileTypes"));
    // Missing Booleans read as false.
    fields.isFavorite = reader.boolean(QStringLiteral("isFavorite")).value_or(false);
    fields.cloudRecordID = reader.text(QStringLiteral("cloudRecordID"));
    // An unknown or missing sync status becomes local without failing the read.
    fields.syncStatus
        = syncStatusFromStoredString(reader.text(QStringLiteral("syncStatus")).value_or(QString()))
              .value_or(SyncStatus::local);
    fields.lastSyncTime = reader.date(QStringLiteral("lastSyncTime"));
    fields.sourceAppBundleID = reader.text(QStringLiteral("sourceAppBundleID"));
    fields.isRemoteClipboard = reader.boolean(QStringLiteral("isRemoteClipboard")).value_or(false);
    fields.updatedAt = reader.date(QStringLiteral("updatedAt"));
    const auto hash = reader.text(QStringLiteral("contentHash"));
    // An empty hash stays absent, so the constructor computes it from the content.
    if (hash && !hash->isEmpty())
        fields.contentHash = hash;
    fields.deletedAt = reader.date(QStringLiteral("deletedAt"));
    fields.tags = reader.textList(QStringLiteral("tags"));
    // Every field has been read; any single failure refuses the whole object, with the first one
    // as the message.
    if (!reader.ok()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return ClipboardItem(std::move(fields));
}

QList<QUuid> idsOf(const QList<ClipboardItem> &items)
{
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const ClipboardItem &item : items)
        ids.append(item.id);
    return ids;
}
