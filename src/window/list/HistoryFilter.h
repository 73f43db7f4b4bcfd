#pragma once

#include "SearchForms.h"
#include "StoredTextSearch.h"
#include "model/ClipboardItem.h"
#include "window/filterbar/FilterCategory.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Scheduler;

// Which entries the history list shows: those of the chosen category, narrowed by the search
// text. The search lower-cases the query and tests whether it occurs whole in the remote
// keywords of a remote entry, the source application's name or the entry's text.
//
// A keystroke never holds the UI thread for longer than a slice: entries are tested a few
// milliseconds at a time, and what a long text holds beyond its prefix is searched on a worker:
// in the history store, or in memory while memory still holds a text just copied whole (the
// store may not have it yet, and must not answer for it). The answer comes when all of it is
// known. What was found for one query also decides for the next where it can: a text without
// "ab" has no "abc", a text with "abc" has "ab". It holds for the version of the entry it was
// found for: a new or changed entry is searched afresh. Main thread only.
class HistoryFilter
{
public:
    using Done = std::function<void(QList<ClipboardItem>)>;

    // The longest the UI thread spends testing entries at a time.
    static constexpr qint64 sliceNanoseconds = 6'000'000;

    HistoryFilter(SearchForms &forms, Scheduler &scheduler, StoredTextSearch::Search storeSearch);
    ~HistoryFilter();
    HistoryFilter(const HistoryFilter &) = delete;
    HistoryFilter &operator=(const HistoryFilter &) = delete;

    // Works out the entries of items that pass the category and, when searchText is not empty,
    // the search, in the order of items, and hands them to done: at once when the first slice
    // decides every entry, else later on the main thread. A new call replaces one under way,
    // whose done is never called.
    void filter(const QList<ClipboardItem> &items, const FilterCategory &category,
                const QString &searchText, Done done);
    // Whether a filter is under way.
    bool isFiltering() const { return m_pass.has_value(); }

    // The same test for one entry, at once: a long text that the store was not asked about for
    // this search yet counts as passing.
    bool matches(const ClipboardItem &item, const FilterCategory &category,
                 const QString &searchText);

    // Forgets what was kept for entries that are not in items.
    void retainOnly(const QList<ClipboardItem> &items) { m_forms.retainOnly(items); }
    // How many entries have something kept.
    qsizetype keptCount() const { return m_forms.size(); }
    SearchForms &searchForms() { return m_forms; }

private:
    enum class Verdict : char
    {
        fails,
        passes,
        askStore
    };
    // What was found out about an entry's long text, and for which version of it.
    struct Answer
    {
        QString contentHash;
        qint64 textSize = 0;
        bool matched = false;
    };
    struct Pass
    {
        QList<ClipboardItem> items;
        FilterCategory category = FilterCategory::all();
        QString query;
        std::vector<Verdict> verdicts;
        // What was found out about entries whose text goes on beyond its prefix.
        QHash<QUuid, Answer> answers;
        Done done;
    };
    // What the worker answered for a query, by entry id.
    struct Settled
    {
        QString query;
        QHash<QUuid, Answer> answers;
    };

    Verdict test(const ClipboardItem &item, const FilterCategory &category, const QString &query);
    static Answer answerFor(const ClipboardItem &item, bool matched);
    // The answer for a long text from what was settled before, when that decides it.
    std::optional<bool> settledAnswer(const ClipboardItem &item, const QString &query) const;
    void runSlice();
    void askStore();
    void finish();
    void cancel();

    SearchForms &m_forms;
    Scheduler &m_scheduler;
    StoredTextSearch m_storeSearch;
    std::optional<Pass> m_pass;
    quint64 m_sliceTask = 0;
    Settled m_settled;
};

bool matchesCategory(const ClipboardItem &item, const FilterCategory &category);

// The words a remote entry is also found by; none for other entries.
QStringList searchKeywords(const ClipboardItem &item);

// Whether two versions of one entry differ in anything its row shows.
bool rowContentDiffers(const ClipboardItem &a, const ClipboardItem &b);
