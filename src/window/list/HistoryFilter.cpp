#include "HistoryFilter.h"

#include "SourceApplications.h"

HistoryFilter::HistoryFilter(SourceApplications &applications)
    : m_applications(applications)
{ }

QList<ClipboardItem> HistoryFilter::filterItems(const QList<ClipboardItem> &items,
                                                const FilterCategory &category,
                                                const QString &searchText)
{
    QList<ClipboardItem> passed;
    if (category.kind() == FilterCategory::Kind::tag) {
        passed = ::filterItems(items, category.tagName());
    } else {
        for (const ClipboardItem &item : items) {
            if (matchesCategory(item, category))
                passed.append(item);
        }
    }
    if (searchText.isEmpty())
        return passed;
    const QString query = searchForm(searchText);
    QList<ClipboardItem> found;
    for (const ClipboardItem &item : std::as_const(passed)) {
        if (matchesSearch(item, query))
            found.append(item);
    }
    return found;
}

bool HistoryFilter::matches(const ClipboardItem &item, const FilterCategory &category,
                            const QString &searchText)
{
    return matchesCategory(item, category)
        && (searchText.isEmpty() || matchesSearch(item, searchForm(searchText)));
}

bool HistoryFilter::matchesSearch(const ClipboardItem &item, const QString &query)
{
    const QStringList keywords = searchKeywords(item);
    for (const QString &keyword : keywords) {
        if (keyword.contains(query))
            return true;
    }
    if (item.sourceAppBundleID && !item.sourceAppBundleID->isEmpty()
        && m_applications.searchName(*item.sourceAppBundleID).contains(query))
        return true;
    return m_forms.textContains(item, query);
}

bool matchesCategory(const ClipboardItem &item, const FilterCategory &category)
{
    switch (category.kind()) {
    case FilterCategory::Kind::all:
        return true;
    case FilterCategory::Kind::favorites:
        return item.isFavorite;
    case FilterCategory::Kind::content:
        return toStoredString(item.contentType) == toStoredString(category.contentType());
    case FilterCategory::Kind::tag:
        return item.tags.contains(category.tagName());
    }
    return false;
}

QList<ClipboardItem> filterItems(const QList<ClipboardItem> &items, const QString &tag)
{
    QList<ClipboardItem> tagged;
    for (const ClipboardItem &item : items) {
        if (item.tags.contains(tag))
            tagged.append(item);
    }
    return tagged;
}

QStringList searchKeywords(const ClipboardItem &item)
{
    if (!item.isRemoteClipboard)
        return {};
    return {QStringLiteral("remote"), QStringLiteral("remote clipboard"), QStringLiteral("远端"),
            QStringLiteral("手机")};
}

bool rowContentDiffers(const ClipboardItem &a, const ClipboardItem &b)
{
    return a.contentHash != b.contentHash || a.stringValue != b.stringValue
        || a.filePath != b.filePath || a.imageFileName != b.imageFileName
        || a.imageThumbnailFileName != b.imageThumbnailFileName || a.contentType != b.contentType
        || a.isFavorite != b.isFavorite || a.sourceAppBundleID != b.sourceAppBundleID
        || a.isRemoteClipboard != b.isRemoteClipboard || a.tags != b.tags
        || a.timestamp != b.timestamp;
}
