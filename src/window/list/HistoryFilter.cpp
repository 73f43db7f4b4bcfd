/*
 * Filters the history list on the main thread in time slices. filter() starts a pass in which
 * test() decides each entry. It checks the category first, then the remote keywords, then the text
 * forms kept by SearchForms, then the answers settled for an earlier query. Entries none of these
 * decide are marked askStore. runSlice() yields to the scheduler when a slice's time runs out.
 * askStore() then sends the undecided entries to the store search in one batch. finish() builds
 * the result, keeps this query's answers for the next query and calls done, while cancel() drops a
 * pass at any stage.
 */
#include "HistoryFilter.h"

#include "SourceApplications.h"
#include "platform/core/Scheduler.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace {
qint64 now()
{
    // Monotonic nanoseconds, used only to compare against slice deadlines.
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}
} // namespace

HistoryFilter::HistoryFilter(SearchForms &forms, Scheduler &scheduler,
                             StoredTextSearch::Search storeSearch)
    : m_forms(forms)
    , m_scheduler(scheduler)
    , m_storeSearch(std::move(storeSearch))
{ }

HistoryFilter::~HistoryFilter()
{
    cancel();
}

void HistoryFilter::filter(const QList<ClipboardItem> &items, const FilterCategory &category,
                           const QString &searchText, Done done)
{
    // A pass under way is dropped without its done being called. The first slice runs before
    // filter returns, so done may already have been called by then.
    cancel();
    m_pass = Pass {items, category, searchForm(searchText), {}, {}, std::move(done)};
    m_pass->verdicts.reserve(std::size_t(items.size()));
    runSlice();
}

bool HistoryFilter::matches(const ClipboardItem &item, const FilterCategory &category,
                            const QString &searchText)
{
    // askStore does not count as fails, so an undecided long text passes here.
    return test(item, category, searchForm(searchText)) != Verdict::fails;
}

HistoryFilter::Verdict HistoryFilter::test(const ClipboardItem &item,
                                           const FilterCategory &category, const QString &query)
{
    if (!matchesCategory(item, category))
        return Verdict::fails;
    // With an empty query, the category alone decides.
    if (query.isEmpty())
        return Verdict::passes;
    const QStringList keywords = searchKeywords(item);
    for (const QString &keyword : keywords) {
        if (keyword.contains(query))
            return Verdict::passes;
    }
    // A definite no from the kept forms ends the test. An unsure answer falls back to what the
    // previous query settled.
    const SearchForms::Answer answer = m_forms.contains(item, query);
    if (answer == SearchForms::Answer::no)
        return Verdict::fails;
    std::optional<bool> known
        = answer == SearchForms::Answer::yes ? std::optional(true) : settledAnswer(item, query);
    if (!known)
        return Verdict::askStore;
    // An answer is recorded only while a pass is under way, and only for text that goes on beyond
    // what is held. A matches() call made during a pass therefore also adds to that pass's
    // answers.
    if (m_pass && m_forms.textContinues(item))
        m_pass->answers.insert(item.id, answerFor(item, *known));
    return *known ? Verdict::passes : Verdict::fails;
}

HistoryFilter::Answer HistoryFilter::answerFor(const ClipboardItem &item, bool matched)
{
    return {item.contentHash, item.stringValue.wholeSize(), matched};
}

std::optional<bool> HistoryFilter::settledAnswer(const ClipboardItem &item,
                                                 const QString &query) const
{
    // Only for the version of the entry it was found for; an entry without a content hash
    // cannot tell its versions apart.
    const auto it = m_settled.answers.constFind(item.id);
    // A stored answer is used only if its hash and whole text size still match the entry.
    if (it == m_settled.answers.constEnd() || item.contentHash.isEmpty()
        || !sameText(it->contentHash, item.contentHash)
        || it->textSize != item.stringValue.wholeSize())
        return std::nullopt;
    const bool matched = it->matched;
    if (query == m_settled.query)
        return matched;
    // For example, if "ab" was settled as absent, then "abc" cannot occur either. If "abc" was
    // present, then "ab" is too; any other pair stays unknown.
    if (!matched && query.contains(m_settled.query))
        return false;
    if (matched && m_settled.query.contains(query))
        return true;
    return std::nullopt;
}

void HistoryFilter::runSlice()
{
    // The task that called this is running now, so its id no longer names anything to cancel.
    m_sliceTask = 0;
    Pass &pass = *m_pass;
    const qint64 deadline = now() + sliceNanoseconds;
    while (pass.verdicts.size() < std::size_t(pass.items.size())) {
        // The clock is read now and then: most tests take well under a microsecond.
        if (pass.verdicts.size() % 64 == 0 && now() >= deadline) {
            m_sliceTask
                = m_scheduler.schedule(std::chrono::milliseconds(0), [this] { runSlice(); });
            return;
        }
        pass.verdicts.push_back(
            test(pass.items.at(qsizetype(pass.verdicts.size())), pass.category, pass.query));
    }
    // Showing the result takes a turn of its own when this one has used up much of its time.
    if (now() >= deadline - sliceNanoseconds / 2) {
        m_sliceTask = m_scheduler.schedule(std::chrono::milliseconds(0), [this] {
            m_sliceTask = 0;
            askStore();
        });
        return;
    }
    askStore();
}

void HistoryFilter::askStore()
{
    Pass &pass = *m_pass;
    // A text memory holds whole is searched there: the store may not have it yet.
    QList<QUuid> ids;
    QList<StoredTextSearch::HeldText> held;
    // Undecided entries are split in two. Text held whole in memory goes with its bytes; all other
    // entries go by id for the store to search.
    for (std::size_t i = 0; i < pass.verdicts.size(); ++i) {
        if (pass.verdicts[i] != Verdict::askStore)
            continue;
        const ClipboardItem &item = pass.items.at(qsizetype(i));
        if (item.stringValue.isWhole())
            held.append({item.id, item.stringValue.utf8()});
        else
            ids.append(item.id);
    }
    // With nothing undecided, the result is delivered now.
    if (ids.isEmpty() && held.isEmpty()) {
        finish();
        return;
    }
    // Entries missing from found fail, and every undecided entry gets an answer recorded for the
    // next query. The callback reads m_pass; cancel() cancels this search before it clears m_pass.
    m_storeSearch.search(pass.query, ids, std::move(held), [this](const QSet<QUuid> &found) {
        Pass &pass = *m_pass;
        for (std::size_t i = 0; i < pass.verdicts.size(); ++i) {
            if (pass.verdicts[i] != Verdict::askStore)
                continue;
            const ClipboardItem &item = pass.items.at(qsizetype(i));
            const bool matched = found.contains(item.id);
            pass.verdicts[i] = matched ? Verdict::passes : Verdict::fails;
            pass.answers.insert(item.id, answerFor(item, matched));
        }
        finish();
    });
}

void HistoryFilter::finish()
{
    // The pass is moved out and m_pass cleared before done runs, so done can start a new filter.
    Pass pass = std::move(*m_pass);
    m_pass.reset();
    if (!pass.query.isEmpty())
        m_settled = {pass.query, std::move(pass.answers)};
    const auto count = std::count(pass.verdicts.cbegin(), pass.verdicts.cend(), Verdict::passes);
    // Every entry passing shares the list given; otherwise a new list is sized once (a list of
    // rows that grows by reallocation costs more than the whole search).
    if (count == pass.items.size()) {
        // When everything passes, the input list is handed on as it is, and QList shares its data
        // rather than copying the rows.
        pass.done(std::move(pass.items));
        return;
    }
    QList<ClipboardItem> passed;
    passed.reserve(count);
    for (std::size_t i = 0; i < pass.verdicts.size(); ++i) {
        if (pass.verdicts[i] == Verdict::passes)
            passed.append(pass.items.at(qsizetype(i)));
    }
    pass.done(std::move(passed));
}

void HistoryFilter::cancel()
{
    // The slice task and the store search are stopped before the pass is dropped, so neither can
    // reach an empty m_pass.
    if (m_sliceTask != 0)
        m_scheduler.cancel(std::exchange(m_sliceTask, 0));
    m_storeSearch.cancel();
    m_pass.reset();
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
    // This line is reached only for a kind value outside the four cases.
    return false;
}

QStringList searchKeywords(const ClipboardItem &item)
{
    // Only a remote entry is found by these words; any other entry has none.
    if (!item.isRemoteClipboard)
        return {};
    return {QStringLiteral("remote"), QStringLiteral("remote clipboard"), QStringLiteral("远端"),
            QStringLiteral("手机")};
}

namespace {
// Compares the bytes held: an entry's text is never decoded to tell whether a row changed.
bool sameText(const EntryText &a, const EntryText &b)
{
    const QByteArray &x = a.utf8();
    const QByteArray &y = b.utf8();
    // has_value and the whole size are compared first. When both share the same buffer of the same
    // size, the bytes are not compared.
    return a.has_value() == b.has_value() && a.wholeSize() == b.wholeSize()
        && ((x.constData() == y.constData() && x.size() == y.size()) || x == y);
}
} // namespace

bool rowContentDiffers(const ClipboardItem &a, const ClipboardItem &b)
{
    // Timestamp and store failure count too, because the row shows them.
    return a.contentHash != b.contentHash || !sameText(a.stringValue, b.stringValue)
        || a.filePath != b.filePath || a.imageFileName != b.imageFileName
        || a.imageThumbnailFileName != b.imageThumbnailFileName || a.contentType != b.contentType
        || a.isFavorite != b.isFavorite || a.sourceAppBundleID != b.sourceAppBundleID
        || a.isRemoteClipboard != b.isRemoteClipboard || a.tags != b.tags
        || a.timestamp != b.timestamp || a.storeFailure != b.storeFailure;
}
