#include "SearchForms.h"

#include "SourceApplications.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSet>

#include <cstring>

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

// Whether form is text with its ASCII letters lower-cased and nothing else changed.
bool isAsciiLowering(const QString &text, const QString &form)
{
    if (text.size() != form.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c) != form.at(i).unicode())
            return false;
    }
    return true;
}

// A long text decoded from its stored UTF-8 a piece at a time, each piece ending where a chunk
// may end, so that a search stops at its first match without decoding the rest.
class DecodedPieces
{
public:
    explicit DecodedPieces(QByteArrayView utf8)
        : m_utf8(utf8)
    { }

    // The next piece; empty once the text is used up.
    QString next()
    {
        for (;;) {
            const qsizetype end = chunkEnd(m_pending, 0);
            if (end < m_pending.size() || m_decoded == m_utf8.size()) {
                QString piece = m_pending.left(end);
                m_pending.remove(0, end);
                return piece;
            }
            decodeMore();
        }
    }

private:
    void decodeMore()
    {
        qsizetype end = std::min(m_utf8.size(), m_decoded + 4 * chunkLength);
        // Never between the bytes of one character.
        while (end < m_utf8.size() && (uchar(m_utf8.at(end)) & 0xc0) == 0x80)
            --end;
        m_pending += QString::fromUtf8(m_utf8.sliced(m_decoded, end - m_decoded));
        m_decoded = end;
    }

    const QByteArrayView m_utf8;
    qsizetype m_decoded = 0;
    QString m_pending;
};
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
        const QString raw = item.stringValue.value();
        QString text = searchForm(raw);
        if (raw.size() > longTextLength) {
            form.sketch = std::make_shared<const Sketch>(text);
            form.foldsAsLowered = raw.toCaseFolded() == text;
            form.searchableAsStored = isAsciiLowering(raw, text);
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
    if (cached.searchableAsStored)
        return containsFoldingAscii(item.stringValue.utf8(), query.toUtf8());
    // Where folding the text gives its search form, and the query is its own folding, a
    // case-insensitive search of the text itself gives the same answer as one of its form.
    return longTextContains(item.stringValue.utf8(), query,
                            cached.foldsAsLowered && query.toCaseFolded() == query);
}

bool SearchForms::containsFoldingAscii(QByteArrayView utf8, QByteArrayView query)
{
    if (query.isEmpty())
        return true;
    if (utf8.size() < query.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const auto matchesAt = [&](const char *at) {
        for (qsizetype i = 1; i < query.size(); ++i) {
            if (lower(at[i]) != query[i])
                return false;
        }
        return true;
    };
    // Candidates are found by the first byte in both cases, so most of the text is skipped at
    // memchr's pace.
    const char first = query[0];
    const char upper = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
    const char *const last = utf8.data() + utf8.size() - query.size() + 1;
    const auto next = [last](const char *from, char c) {
        return from < last ? static_cast<const char *>(std::memchr(from, c, last - from)) : nullptr;
    };
    const char *lowerAt = next(utf8.data(), first);
    const char *upperAt = upper == first ? nullptr : next(utf8.data(), upper);
    while (lowerAt || upperAt) {
        const bool useLower = lowerAt && (!upperAt || lowerAt < upperAt);
        const char *at = useLower ? lowerAt : upperAt;
        if (matchesAt(at))
            return true;
        if (useLower)
            lowerAt = next(at + 1, first);
        else
            upperAt = next(at + 1, upper);
    }
    return false;
}

bool SearchForms::longTextContains(QByteArrayView utf8, const QString &query, bool folding)
{
    DecodedPieces pieces(utf8);
    QString carried;
    for (QString piece = pieces.next(); !piece.isEmpty(); piece = pieces.next()) {
        const QString chunk = carried + (folding ? piece : searchForm(piece));
        if (folding ? chunk.contains(query, Qt::CaseInsensitive) : chunk.contains(query))
            return true;
        carried = chunk.right(query.size() - 1);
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
