#pragma once

#include "model/ClipboardItem.h"
#include "platform/desktop/RunningApplication.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class Clock;
class PasteboardReader;
class PrivacySettingsManager;

// Decides whether the clipboard's content becomes a history entry and of which kind: copies
// marked secret and copies made in an ignored application are skipped; then files, text or a
// link, rich text and an image are tried in that order and the first kind that matches wins.
// Prints one line for every decision; no line carries the copied content. copySource runs on
// the main thread, when the change is seen; the building itself may run on any one thread (the
// monitor builds large copies on a thread of its own).
class ClipboardItemBuilder
{
public:
    struct Dependencies
    {
        const PrivacySettingsManager &privacySettings;
        const Clock &clock;
    };

    // Where a copy came from: the application in front when it was made, and whether that
    // application was on the ignored list then.
    struct CopySource
    {
        std::optional<RunningApplication> frontmost;
        bool isIgnored = false;
    };

    explicit ClipboardItemBuilder(Dependencies dependencies);

    // The source of a copy made while frontmost is in front, judged by the ignored list of now.
    CopySource copySource(const std::optional<RunningApplication> &frontmost) const;

    // The entry for content read from the clipboard, copied from source; none when nothing is
    // to be recorded.
    std::optional<ClipboardItem> makeClipboardItem(const PasteboardReader &pasteboard,
                                                   const CopySource &source) const;

    // A file entry for a non-empty list of local files, with a bookmark of the first.
    ClipboardItem createFileItem(const QList<QUrl> &urls,
                                 const std::optional<QString> &sourceBundleID, bool isRemote) const;
    // A text or link entry of the trimmed text; none for blank text. utf8, when given, holds
    // the bytes text was decoded from.
    std::optional<ClipboardItem>
    createTextItem(const QString &text, const std::optional<QByteArray> &html,
                   const std::optional<QByteArray> &rtf,
                   const std::optional<QString> &sourceBundleID, bool isRemote,
                   const std::optional<QByteArray> &utf8 = std::nullopt) const;
    // An image entry holding the image, with its digest: png, when given, holds the PNG the
    // image was decoded from, which is kept as it came (with its colour and text chunks);
    // otherwise the image becomes TIFF. None when it cannot be encoded.
    std::optional<ClipboardItem>
    createImageItem(const QImage &image, const std::optional<QString> &sourceBundleID,
                    bool isRemote, const std::optional<QByteArray> &png = std::nullopt) const;

    // The trimmed plain characters of the HTML, else of the RTF; none when both give none.
    static std::optional<QString> plainTextFromRichText(const std::optional<QByteArray> &html,
                                                        const std::optional<QByteArray> &rtf);

private:
    ClipboardItem::Fields newItemFields(ClipboardContentType contentType,
                                        const std::optional<QString> &sourceBundleID,
                                        bool isRemote) const;

    Dependencies m_dependencies;
};
