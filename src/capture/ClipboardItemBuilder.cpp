#include "ClipboardItemBuilder.h"

#include "capture/HtmlBytesToPlainText.h"
#include "capture/PrivacySettingsManager.h"
#include "capture/RtfTextExtractor.h"
#include "platform/clipboard/PasteboardReader.h"
#include "platform/clipboard/PasteboardType.h"
#include "platform/core/Clock.h"
#include "platform/core/DragPasteDebugLog.h"
#include "platform/core/Log.h"
#include "platform/desktop/FileBookmark.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// Whether a user-perceived character always ends before text[at]: between two printable ASCII
// characters, none of which combines with its neighbours.
bool isCharacterBoundary(const QString &text, qsizetype at)
{
    const auto printable = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; };
    return printable(text.at(at - 1)) && printable(text.at(at));
}

// The number of user-perceived characters of text, counted a window at a time, so that counting
// a long copy takes memory for a window only.
qsizetype userPerceivedLength(const QString &text)
{
    constexpr qsizetype window = 64 * 1024;
    qsizetype count = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(text.size(), start + window);
        while (end < text.size() && !isCharacterBoundary(text, end))
            ++end;
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.constData() + start,
                                      end - start);
        while (graphemes.toNextBoundary() != -1)
            ++count;
        start = end;
    }
    return count;
}

// The number of UTF-16 code units the bytes decode to; none when they are not valid UTF-8.
std::optional<qsizetype> utf16Length(QByteArrayView utf8)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < utf8.size();) {
        const uchar lead = uchar(utf8[i]);
        const int length = lead < 0x80    ? 1
            : lead >= 0xc2 && lead < 0xe0 ? 2
            : lead >= 0xe0 && lead < 0xf0 ? 3
            : lead >= 0xf0 && lead < 0xf5 ? 4
                                          : 0;
        if (length == 0 || i + length > utf8.size())
            return std::nullopt;
        for (int k = 1; k < length; ++k) {
            if ((uchar(utf8[i + k]) & 0xc0) != 0x80)
                return std::nullopt;
        }
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

std::optional<QString> nonEmptyTrimmed(const QString &text)
{
    QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(std::move(trimmed));
}

// The last component of a file path ("dir" for "/a/dir/").
QString lastPathComponent(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

// The part of a file name after its last dot; empty for a name without one, and for a name
// whose only dot leads it (".profile").
QString pathExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

// An error text with the copied file's path taken out, for the log.
QString withoutFilePath(QString text, const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return text.replace(absolute, QStringLiteral("<file>")).replace(path, QStringLiteral("<file>"));
}

std::optional<QByteArray> tiffRepresentation(const QImage &image, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    if (!writer.write(image)) {
        *error = writer.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool isMarkedSecret(const QStringList &types)
{
    return types.contains(PasteboardType::secretMarker)
        || types.contains(PasteboardType::secretMarkerText);
}

bool hasFileList(const QStringList &types)
{
    return types.contains(PasteboardType::uriList)
        || types.contains(PasteboardType::gnomeCopiedFiles);
}

bool allFilesExist(const QList<QUrl> &urls)
{
    return std::all_of(urls.cbegin(), urls.cend(),
                       [](const QUrl &url) { return QFileInfo::exists(url.toLocalFile()); });
}
} // namespace

ClipboardItemBuilder::ClipboardItemBuilder(Dependencies dependencies)
    : m_dependencies(dependencies)
{ }

ClipboardItemBuilder::CopySource
ClipboardItemBuilder::copySource(const std::optional<RunningApplication> &frontmost) const
{
    const bool isIgnored = frontmost && !frontmost->bundleIdentifier.isEmpty()
        && m_dependencies.privacySettings.ignoredBundleIdentifiers().contains(
            frontmost->bundleIdentifier.toLower());
    return {frontmost, isIgnored};
}

std::optional<ClipboardItem>
ClipboardItemBuilder::makeClipboardItem(const PasteboardReader &pasteboard,
                                        const CopySource &source) const
{
    const std::optional<RunningApplication> &frontmost = source.frontmost;
    const QStringList types = pasteboard.types();
    const bool isRemote = types.contains(PasteboardType::remoteMarker);
    const QString remote = flagText(isRemote);

    // Password managers mark what must not be kept anywhere; such a copy is never recorded,
    // whichever application made it.
    if (isMarkedSecret(types)) {
        logLine(QStringLiteral("Ignored clipboard change marked as secret"));
        return std::nullopt;
    }

    std::optional<QString> sourceBundleID;
    if (!isRemote) {
        if (frontmost && !frontmost->bundleIdentifier.isEmpty()) {
            if (source.isIgnored) {
                const QString name = frontmost->localizedName.isEmpty() ? QStringLiteral("Unknown")
                                                                        : frontmost->localizedName;
                logLine(QStringLiteral("Ignored clipboard change from app: %1 (%2)")
                            .arg(logValue(name), logValue(frontmost->bundleIdentifier)));
                return std::nullopt;
            }
            sourceBundleID = frontmost->bundleIdentifier;
        }
    }

    const std::optional<QString> string = pasteboard.string();
    const std::optional<QByteArray> html = pasteboard.htmlData();
    const std::optional<QByteArray> rtf = pasteboard.rtfData();

    if (hasFileList(types)) {
        const QList<QUrl> urls = pasteboard.fileURLs();
        if (!urls.isEmpty() && allFilesExist(urls)) {
            logLine(QStringLiteral("Detected: File(s) - %1 items remote=%2")
                        .arg(urls.size())
                        .arg(remote));
            return createFileItem(urls, sourceBundleID, isRemote);
        }
    }

    if (string) {
        // The copied text itself stays out of the log: only its length is printed.
        logLine(QStringLiteral("Detected: Text/URL - '%1 characters...' remote=%2")
                    .arg(userPerceivedLength(*string))
                    .arg(remote));
        return createTextItem(*string, html, rtf, sourceBundleID, isRemote,
                              pasteboard.data(PasteboardType::string));
    }

    if (const std::optional<QString> richText = plainTextFromRichText(html, rtf)) {
        logLine(QStringLiteral("Detected: Rich Text remote=") + remote);
        return createTextItem(*richText, html, rtf, sourceBundleID, isRemote);
    }

    if (std::any_of(types.cbegin(), types.cend(), PasteboardType::isImage)) {
        // A PNG, as screenshots are copied, is kept as it came when it is an image; the first
        // image of any other format is made one.
        const std::optional<QByteArray> png = pasteboard.data(PasteboardType::png);
        QImage image = png ? QImage::fromData(*png, "PNG") : QImage();
        const bool keepsPng = !image.isNull();
        if (!keepsPng)
            image = pasteboard.image();
        if (!image.isNull() && image.width() > 0 && image.height() > 0) {
            logLine(QStringLiteral("Detected: Image remote=") + remote);
            return createImageItem(image, sourceBundleID, isRemote, keepsPng ? png : std::nullopt);
        }
    }

    logLine(QStringLiteral("Detected: Unknown type, ignoring remote=") + remote);
    return std::nullopt;
}

ClipboardItem ClipboardItemBuilder::createFileItem(const QList<QUrl> &urls,
                                                   const std::optional<QString> &sourceBundleID,
                                                   bool isRemote) const
{
    ClipboardItem::Fields fields
        = newItemFields(ClipboardContentType::file, sourceBundleID, isRemote);
    QStringList names;
    for (const QUrl &url : urls) {
        const QString name = lastPathComponent(url.toLocalFile());
        names.append(name);
        fields.fileTypes.append(pathExtension(name));
    }
    fields.stringValue = names.join(QStringLiteral(", "));

    const QString path = urls.first().toLocalFile();
    // Files need no access grant on this system, so access always counts as started.
    const QString startedAccessing = flagText(true);
    Expected<QByteArray> bookmark = FileBookmark::create(path);
    if (bookmark) {
        dragPasteDebugLog([&] {
            return QStringLiteral("createFileItem bookmark created path=%1 bytes=%2 "
                                  "startedAccessing=%3")
                .arg(path)
                .arg(bookmark->size())
                .arg(startedAccessing);
        });
        fields.fileBookmarkData = std::move(bookmark).value();
    } else {
        logLine(QStringLiteral("Failed to create bookmark for file: ")
                + withoutFilePath(bookmark.error().description, path));
        dragPasteDebugLog([&] {
            return QStringLiteral("createFileItem bookmark failed path=%1 error=%2 "
                                  "startedAccessing=%3")
                .arg(path, bookmark.error().description, startedAccessing);
        });
    }
    fields.filePath = path;
    return ClipboardItem(std::move(fields));
}

std::optional<ClipboardItem>
ClipboardItemBuilder::createTextItem(const QString &text, const std::optional<QByteArray> &html,
                                     const std::optional<QByteArray> &rtf,
                                     const std::optional<QString> &sourceBundleID, bool isRemote,
                                     const std::optional<QByteArray> &utf8) const
{
    std::optional<QString> trimmed = nonEmptyTrimmed(text);
    if (!trimmed)
        return std::nullopt;
    // Bytes the whole text was decoded from are kept as they came: a long copy is not encoded
    // a second time. Nothing trimmed and as many characters decoded tell the text is theirs.
    const bool keepsBytes
        = utf8 && trimmed->constData() == text.constData() && utf16Length(*utf8) == text.size();
    const bool isLink = trimmed->startsWith(QLatin1String("http://"))
        || trimmed->startsWith(QLatin1String("https://"));
    ClipboardItem::Fields fields = newItemFields(
        isLink ? ClipboardContentType::url : ClipboardContentType::text, sourceBundleID, isRemote);
    if (keepsBytes) {
        trimmed.reset();
        fields.stringValue = EntryText::fromUtf8(*utf8);
    } else {
        fields.stringValue = std::move(trimmed);
    }
    fields.htmlRepresentation = html;
    fields.rtfRepresentation = rtf;
    return ClipboardItem(std::move(fields));
}

std::optional<ClipboardItem>
ClipboardItemBuilder::createImageItem(const QImage &image,
                                      const std::optional<QString> &sourceBundleID, bool isRemote,
                                      const std::optional<QByteArray> &png) const
{
    std::optional<QByteArray> bytes = png;
    if (!bytes) {
        QString error;
        bytes = tiffRepresentation(image, &error);
        if (!bytes) {
            // An image entry without its image would show and paste nothing.
            logLine(QStringLiteral("Failed to encode the copied image: ") + error);
            return std::nullopt;
        }
    }
    ClipboardItem::Fields fields
        = newItemFields(ClipboardContentType::image, sourceBundleID, isRemote);
    // Made here, where a large copy is built off the main thread, rather than in the history's
    // change, which snapshots wait for.
    fields.imageDigest = sha256Hex(*bytes);
    fields.imageRepresentation = std::move(bytes);
    return ClipboardItem(std::move(fields));
}

std::optional<QString>
ClipboardItemBuilder::plainTextFromRichText(const std::optional<QByteArray> &html,
                                            const std::optional<QByteArray> &rtf)
{
    if (html) {
        if (std::optional<QString> text = nonEmptyTrimmed(htmlBytesToPlainText(*html)))
            return text;
    }
    if (rtf)
        return nonEmptyTrimmed(RtfTextExtractor::plainText(*rtf));
    return std::nullopt;
}

ClipboardItem::Fields
ClipboardItemBuilder::newItemFields(ClipboardContentType contentType,
                                    const std::optional<QString> &sourceBundleID,
                                    bool isRemote) const
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = m_dependencies.clock.now();
    fields.contentType = contentType;
    fields.sourceAppBundleID = sourceBundleID;
    fields.isRemoteClipboard = isRemote;
    return fields;
}
