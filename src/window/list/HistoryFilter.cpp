#include "HistoryFilter.h"

#include "SourceApplications.h"

HistoryFilter::HistoryFilter(SearchForms &forms)
    : m_forms(forms)
{ }

QList<ClipboardItem> HistoryFilter::filterItems(const QList<ClipboardItem> &items,
                                                const FilterCategory &category,
                                                const QString &searchText)
{
    const QString query = searchForm(searchText);
    QList<ClipboardItem> passed;
    for (const ClipboardItem &item : items) {
        if (matchesCategory(item, category) && (query.isEmpty() || matchesSearch(item, query)))
            passed.append(item);
    }
    return passed;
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
    return m_forms.contains(item, query);
}

bool matchesCategory(const ClipboardItem &item, const FilterCategory &category)
{
    switch (category.kind()) {
    case FilterCategory::Kind::all:
        return true;
    case FilterCategory::Kind::favorites:
        return item.isFavorite;
    case FilterCategory::Kind::content:
        // Each type has its own stored string, so comparing the types compares those.
        return item.contentType == category.contentType();
    case FilterCategory::Kind::tag:
        return item.tags.contains(category.tagName());
    }
    return false;
}

QStringList searchKeywords(const ClipboardItem &item)
{
    if (!item.isRemoteClipboard)
        return {};
    return {QStringLiteral("remote"), QStringLiteral("remote clipboard"), QStringLiteral("远端"),
            QStringLiteral("手机")};
}

namespace {
bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || ::sameText(*a, *b));
}
} // namespace

bool rowContentDiffers(const ClipboardItem &a, const ClipboardItem &b)
{
    return a.contentHash != b.contentHash || !sameText(a.stringValue, b.stringValue)
        || a.filePath != b.filePath || a.imageFileName != b.imageFileName
        || a.imageThumbnailFileName != b.imageThumbnailFileName || a.contentType != b.contentType
        || a.isFavorite != b.isFavorite || a.sourceAppBundleID != b.sourceAppBundleID
        || a.isRemoteClipboard != b.isRemoteClipboard || a.tags != b.tags
        || a.timestamp != b.timestamp;
}
