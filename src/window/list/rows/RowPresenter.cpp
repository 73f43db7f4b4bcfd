/*
 * Builds a RowPresentation from a ClipboardItem: present fills the icon, badge, notice, type line,
 * content, time and star in turn. There are three stores. The first is a static LRU of display
 * texts shared by every presenter. The second is a per-presenter cache of file icons keyed by MIME
 * type name. The third is the list of refused edits, which keep a row marked NOT SAVED until they
 * are cleared. The clock and the language callback are read on each call, so relative times follow
 * their current values.
 */
#include "RowPresenter.h"

#include "RelativeTimeFormatter.h"
#include "l10n/LanguageManager.h"
#include "platform/core/Clock.h"
#include "window/ShownText.h"
#include "window/list/SourceApplications.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

using SymbolIcons::Symbol;

RowPresenter::RowPresenter(SourceApplications &applications, const Clock &clock,
                           std::function<QString()> languageCode)
    : m_applications(applications)
    , m_clock(clock)
    , m_languageCode(std::move(languageCode))
{ }

RowPresentation RowPresenter::present(const ClipboardItem &item)
{
    RowPresentation row;
    row.id = item.id;
    presentIcon(item, row);
    row.badge = m_applications.sourceAppIcon(item.sourceAppBundleID);
    // A failure carried by the item itself takes precedence over a refused edit recorded here; a
    // refused edit shows as notSaved with its reason.
    if (item.storeFailure) {
        presentStoreFailure(*item.storeFailure, row);
    } else {
        const auto refused
            = std::find_if(m_editsNotSaved.cbegin(), m_editsNotSaved.cend(),
                           [&item](const auto &edit) { return edit.first == item.id; });
        if (refused != m_editsNotSaved.cend())
            presentStoreFailure({ClipboardItem::StoreFailure::Kind::notSaved, refused->second},
                                row);
    }
    row.typeLine = typeLine(item);
    presentContent(item, row);
    row.time = timeText(item);
    row.isFavorite = item.isFavorite;
    row.favoriteToolTip = item.isFavorite
        ? localized(QStringLiteral("menu.unfavorite"), QStringLiteral("Unfavorite"))
        : localized(QStringLiteral("menu.favorite"), QStringLiteral("Favorite"));
    return row;
}

// Clearing first keeps each id at most once: a new refusal replaces the old one and moves to the
// end, where latestEditNotSaved finds it.
void RowPresenter::markEditNotSaved(const QUuid &id, const QString &reason)
{
    clearEditNotSaved(id);
    m_editsNotSaved.append({id, reason});
}

void RowPresenter::clearEditNotSaved(const QUuid &id)
{
    m_editsNotSaved.removeIf([&id](const auto &edit) { return edit.first == id; });
}

std::optional<QString> RowPresenter::latestEditNotSaved() const
{
    if (m_editsNotSaved.isEmpty())
        return std::nullopt;
    return m_editsNotSaved.constLast().second;
}

// The localized tooltip is a template whose %1 is filled with the failure's reason after the
// switch.
void RowPresenter::presentStoreFailure(const ClipboardItem::StoreFailure &failure,
                                       RowPresentation &row)
{
    using Kind = ClipboardItem::StoreFailure::Kind;
    switch (failure.kind) {
    case Kind::notSaved:
        row.notice = localized(QStringLiteral("type.not_saved"), QStringLiteral("NOT SAVED"));
        row.noticeToolTip = localized(QStringLiteral("preview.text.save_failed"),
                                      QStringLiteral("Not saved: %1"));
        break;
    case Kind::notDeleted:
        row.notice = localized(QStringLiteral("type.not_deleted"), QStringLiteral("NOT DELETED"));
        row.noticeToolTip
            = localized(QStringLiteral("history.delete_failed"), QStringLiteral("Not deleted: %1"));
        break;
    case Kind::damaged:
        row.notice = localized(QStringLiteral("type.damaged"), QStringLiteral("DAMAGED"));
        row.noticeToolTip
            = localized(QStringLiteral("history.damaged"), QStringLiteral("Damaged: %1"));
        break;
    }
    row.noticeToolTip = row.noticeToolTip.arg(failure.reason);
}

// Only images get the thumbnail icon. A file gets its kind's icon only when it has a path;
// otherwise it keeps the document symbol.
void RowPresenter::presentIcon(const ClipboardItem &item, RowPresentation &row)
{
    switch (item.contentType) {
    case ClipboardContentType::text:
        row.symbol = Symbol::text;
        row.iconDescription = QStringLiteral("Text");
        break;
    case ClipboardContentType::image:
        row.icon = RowPresentation::Icon::thumbnail;
        row.symbol = Symbol::photo;
        row.symbolTint = RowPresentation::Tint::blue;
        row.iconDescription = QStringLiteral("Image");
        break;
    case ClipboardContentType::file:
        row.symbol = Symbol::document;
        row.iconDescription = QStringLiteral("File");
        if (item.filePath) {
            row.icon = RowPresentation::Icon::file;
            row.fileIcon = fileIcon(*item.filePath);
        }
        break;
    case ClipboardContentType::url:
        row.symbol = Symbol::link;
        row.symbolTint = RowPresentation::Tint::blue;
        row.iconDescription = QStringLiteral("URL");
        break;
    case ClipboardContentType::mixed:
        row.symbol = Symbol::mixed;
        row.symbolTint = RowPresentation::Tint::purple;
        row.iconDescription = QStringLiteral("Mixed");
        break;
    }
}

// The icon of a file's kind, by its name alone, so drawing a row never touches the disk.
QIcon RowPresenter::fileIcon(const QString &path)
{
    static const QMimeDatabase mimeTypes;
    const QMimeType type = mimeTypes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // Keyed by MIME type name, so all files of one type share a single theme lookup; the type's
    // own icon falls back to its generic icon.
    auto it = m_fileIcons.constFind(type.name());
    if (it == m_fileIcons.constEnd()) {
        QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        it = m_fileIcons.insert(type.name(), icon);
    }
    return *it;
}

QString RowPresenter::typeLine(const ClipboardItem &item)
{
    // Example: a remote image from a known app with three tags reads "IMAGE · REMOTE · app name ·
    // first tag · second tag · +1".
    QStringList parts;
    switch (item.contentType) {
    case ClipboardContentType::text:
        parts << localized(QStringLiteral("type.text"), QStringLiteral("TEXT"));
        break;
    case ClipboardContentType::image:
        parts << localized(QStringLiteral("type.image"), QStringLiteral("IMAGE"));
        break;
    case ClipboardContentType::file:
        parts << localized(QStringLiteral("type.file"), QStringLiteral("FILE"));
        break;
    case ClipboardContentType::url:
        parts << localized(QStringLiteral("type.link"), QStringLiteral("LINK"));
        break;
    case ClipboardContentType::mixed:
        parts << localized(QStringLiteral("type.mixed"), QStringLiteral("MIXED"));
        break;
    }
    if (item.isRemoteClipboard)
        parts << localized(QStringLiteral("type.remote"), QStringLiteral("REMOTE"));
    if (item.sourceAppBundleID && !item.sourceAppBundleID->isEmpty())
        parts << ShownText::isolated(m_applications.displayName(*item.sourceAppBundleID));
    // Names from outside are isolated: a bidirectional control in one reorders nothing else.
    for (const QString &tag : item.tags.mid(0, 2))
        parts << ShownText::isolated(tag);
    if (item.tags.size() > 2)
        parts << QStringLiteral("+%1").arg(item.tags.size() - 2);
    return parts.join(QStringLiteral(" · "));
}

// A function-local static, built on first use and holding up to 2000 entries.
LruCache<QString, std::optional<QString>> &RowPresenter::displayTexts()
{
    static LruCache<QString, std::optional<QString>> texts {2000};
    return texts;
}

void RowPresenter::presentContent(const ClipboardItem &item, RowPresentation &row)
{
    // The key joins the id and the content hash, so an edit that changes the hash gets fresh text
    // while the old entry ages out. An empty optional is cached too, so an entry without text is
    // not worked out again.
    const QString key = item.id.toString(QUuid::WithoutBraces) + item.contentHash;
    LruCache<QString, std::optional<QString>> &cache = displayTexts();
    const std::optional<QString> *text = cache.find(key);
    // The value is inserted and then looked up again to get a pointer into the cache.
    if (!text) {
        cache.insert(key, item.displayText(80));
        text = cache.find(key);
    }
    if (*text) {
        row.content = **text;
        return;
    }
    // With no text, a placeholder is shown in the secondary colour. Images get "[Image]". A file
    // with a path shows its file name in the normal colour. Anything else shows its stored type
    // name with the first letter upper-cased.
    row.contentUsesSecondaryColor = true;
    if (item.contentType == ClipboardContentType::image) {
        row.content = localized(QStringLiteral("content.image"), QStringLiteral("[Image]"));
    } else if (item.contentType == ClipboardContentType::file && item.filePath) {
        row.content = QFileInfo(*item.filePath).fileName();
        row.contentUsesSecondaryColor = false;
    } else {
        const QString type = toStoredString(item.contentType);
        row.content = type.left(1).toUpper() + type.mid(1);
    }
}

// The language is asked for on every call, so a change of language shows on the next repaint.
QString RowPresenter::timeText(const ClipboardItem &item) const
{
    return RelativeTimeFormatter::format(item.timestamp, m_clock.now(), m_languageCode());
}
