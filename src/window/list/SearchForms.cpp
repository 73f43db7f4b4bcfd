#include "SearchForms.h"

#include "SourceApplications.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSet>

namespace {
// Small, so that a query found near the start of a long text costs little.
constexpr qsizetype chunkLength = 1024;

// A chunk may not end inside a surrogate pair or before a combining mark, so that composing
// and lower-casing chunk by chunk gives the same text as doing it to the whole.
qsizetype chunkEnd(const QString &text, qsizetype from)
{
    qsizetype end = std::min(text.size(), from + chunkLength);
    while (end < text.size()
           && (text.at(end).isLowSurrogate() || text.at(end).isMark()
               || text.at(end - 1).isHighSurrogate()))
        ++end;
    return end;
}
} // namespace

SearchForms::Sketch::Sketch(const QString &form)
{
    const QChar *data = form.constData();
    for (qsizetype i = 0; i < form.size(); ++i) {
        for (qsizetype length = 1; length <= 3 && i + length <= form.size(); ++length) {
            const std::size_t s = slot(data + i, length);
            m_words[s / 64] |= quint64(1) << (s % 64);
        }
    }
}

std::size_t SearchForms::Sketch::slot(const QChar *run, qsizetype length)
{
    quint64 hash = quint64(length) * 0x9E3779B97F4A7C15ull;
    for (qsizetype i = 0; i < length; ++i)
        hash = (hash ^ run[i].unicode()) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 29;
    return std::size_t(hash % bits);
}

bool SearchForms::Sketch::mayContain(const QString &query) const
{
    const qsizetype length = std::min<qsizetype>(3, query.size());
    for (qsizetype i = 0; i + length <= query.size(); ++i) {
        if (!test(slot(query.constData() + i, length)))
            return false;
    }
    return true;
}

const SearchForms::Form &SearchForms::form(const ClipboardItem &item)
{
    auto it = m_forms.find(item.id);
    if (it != m_forms.end() && sameText(it->contentHash, item.contentHash)
        && it->sourceAppBundleID.has_value() == item.sourceAppBundleID.has_value()
        && (!item.sourceAppBundleID || sameText(*it->sourceAppBundleID, *item.sourceAppBundleID)))
        return *it;
    Form form;
    form.contentHash = item.contentHash;
    form.sourceAppBundleID = item.sourceAppBundleID;
    if (item.sourceAppBundleID && !item.sourceAppBundleID->isEmpty())
        form.applicationName = m_applications.searchName(*item.sourceAppBundleID);
    if (item.stringValue) {
        QString text = searchForm(*item.stringValue);
        if (item.stringValue->size() > longTextLength) {
            form.sketch = std::make_shared<const Sketch>(text);
            form.foldsAsLowered = item.stringValue->toCaseFolded() == text;
        } else {
            form.text = std::move(text);
        }
    }
    if (it == m_forms.end())
        return *m_forms.insert(item.id, std::move(form));
    *it = std::move(form);
    return *it;
}

bool SearchForms::contains(const ClipboardItem &item, const QString &query)
{
    const Form &cached = form(item);
    if (cached.applicationName.contains(query))
        return true;
    if (!item.stringValue)
        return false;
    if (!cached.sketch)
        return cached.text.contains(query);
    if (!cached.sketch->mayContain(query))
        return false;
    // Where folding the text gives its search form, and the query is its own folding, a
    // case-insensitive search of the text itself gives the same answer without a copy.
    if (cached.foldsAsLowered && query.toCaseFolded() == query)
        return item.stringValue->contains(query, Qt::CaseInsensitive);
    return longTextContains(*item.stringValue, query);
}

bool SearchForms::longTextContains(const QString &text, const QString &query)
{
    QString carried;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = chunkEnd(text, from);
        const QString chunk = carried + searchForm(text.mid(from, end - from));
        if (chunk.contains(query))
            return true;
        carried = chunk.right(query.size() - 1);
        from = end;
    }
    return false;
}

bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

SearchForms::SearchForms(SourceApplications &applications)
    : m_applications(applications)
{ }

SearchForms &SearchForms::shared()
{
    static SearchForms forms(SourceApplications::shared());
    return forms;
}

qsizetype SearchForms::prepare(const QList<ClipboardItem> &items, qsizetype from, qint64 deadline)
{
    for (; from < items.size(); ++from) {
        if (QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs() >= deadline)
            break;
        form(items.at(from));
    }
    return from;
}

void SearchForms::retainOnly(const QList<ClipboardItem> &items)
{
    QSet<QUuid> ids;
    ids.reserve(items.size());
    for (const ClipboardItem &item : items)
        ids.insert(item.id);
    m_forms.removeIf([&ids](const auto &it) { return !ids.contains(it.key()); });
}
