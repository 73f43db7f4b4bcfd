#pragma once

#include "SearchForms.h"
#include "model/ClipboardItem.h"
#include "window/filterbar/FilterCategory.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which entries the history list shows: those of the chosen category, narrowed by the search
// text. The search lower-cases the query and tests whether it occurs whole in the remote
// keywords of a remote entry, the source application's name or the entry's text. Main thread
// only.
class HistoryFilter
{
public:
    explicit HistoryFilter(SearchForms &forms);

    // The entries of items that pass the category and, when searchText is not empty, the
    // search, in the order of items.
    QList<ClipboardItem> filterItems(const QList<ClipboardItem> &items,
                                     const FilterCategory &category, const QString &searchText);
    // The same test for one entry.
    bool matches(const ClipboardItem &item, const FilterCategory &category,
                 const QString &searchText);

    // Whether the entry matches a query already in search form and not empty.
    bool matchesSearch(const ClipboardItem &item, const QString &query);

    // Forgets what was kept for entries that are not in items.
    void retainOnly(const QList<ClipboardItem> &items) { m_forms.retainOnly(items); }
    // How many entries have something kept.
    qsizetype keptCount() const { return m_forms.size(); }
    SearchForms &searchForms() { return m_forms; }

private:
    SearchForms &m_forms;
};

bool matchesCategory(const ClipboardItem &item, const FilterCategory &category);

// The words a remote entry is also found by; none for other entries.
QStringList searchKeywords(const ClipboardItem &item);

// Whether two versions of one entry differ in anything its row shows.
bool rowContentDiffers(const ClipboardItem &a, const ClipboardItem &b);
