#include "SearchFormMatcher.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {
// Beyond this, a run of marks is searched as it stands rather than held back further.
constexpr qsizetype maxHeldBack = 64 * 1024;

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

QString loweredAscii(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes)
        *out++ = QLatin1Char(lowerAscii(c));
    return text;
}

// The code point of the complete UTF-8 sequence at utf8[start]; none when it is cut short.
std::optional<char32_t> codePointAt(QByteArrayView utf8, qsizetype start)
{
    const uchar lead = uchar(utf8[start]);
    const int length = lead < 0x80 ? 0 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : 3;
    if (start + length >= utf8.size())
        return length == 0 ? std::optional<char32_t>(lead) : std::nullopt;
    char32_t value = length == 0 ? lead : lead & (0x3f >> length);
    for (int k = 1; k <= length; ++k)
        value = (value << 6) | (uchar(utf8[start + k]) & 0x3f);
    return value;
}
} // namespace

QString searchForm(const QString &text)
{
    // Below U+0300 there is nothing to compose.
    const bool composed
        = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; });
    return lowered(composed ? text : text.normalized(QString::NormalizationForm_C));
}

QString lowered(const QString &text)
{
    // The one letter whose lower case is longer than itself: İ becomes i and a combining dot.
    if (text.contains(QChar(0x130)))
        return text.toLower();
    const qsizetype size = text.size();
    const auto *in = reinterpret_cast<const char16_t *>(text.utf16());
    QString result(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = in[i];
        if (unit < 0x80) {
            out[i] = unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size
                   && QChar::isLowSurrogate(in[i + 1])) {
            // A letter beyond the first plane lower-cases to one beyond it too.
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(unit, in[i + 1]));
            out[i] = QChar::highSurrogate(lower);
            out[++i] = QChar::lowSurrogate(lower);
        } else {
            out[i] = char16_t(QChar::toLower(char32_t(unit)));
        }
    }
    return result;
}

bool containsFoldingAscii(QByteArrayView utf8, QByteArrayView query)
{
    if (query.isEmpty())
        return true;
    if (utf8.size() < query.size())
        return false;
    const auto matchesAt = [&](const char *at) {
        for (qsizetype i = 1; i < query.size(); ++i) {
            if (lowerAscii(at[i]) != query[i])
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

SearchFormMatcher::SearchFormMatcher(const QString &query)
    : m_query(query)
    , m_queryUtf8(query.toUtf8())
    , m_queryIsAscii(isAscii(m_queryUtf8))
{ }

qsizetype SearchFormMatcher::settledEnd(QByteArrayView utf8)
{
    qsizetype end = utf8.size();
    while (end > 0) {
        qsizetype start = end - 1;
        while (start > 0 && (uchar(utf8[start]) & 0xc0) == 0x80)
            --start;
        const std::optional<char32_t> c = codePointAt(utf8, start);
        // A character cut short, or a mark, waits for what comes before it to settle too.
        if (c && !QChar::isMark(*c))
            return start;
        end = start;
    }
    return 0;
}

bool SearchFormMatcher::feed(QByteArrayView utf8)
{
    if (m_found)
        return true;
    m_pending.append(utf8.data(), utf8.size());
    qsizetype end = settledEnd(m_pending);
    if (end == 0 && m_pending.size() > maxHeldBack)
        end = m_pending.size();
    if (end > 0) {
        search(QByteArrayView(m_pending).first(end));
        m_pending.remove(0, end);
    }
    return m_found;
}

bool SearchFormMatcher::finish()
{
    if (!m_found && !m_pending.isEmpty())
        search(m_pending);
    m_pending.clear();
    return m_found;
}

void SearchFormMatcher::search(QByteArrayView piece)
{
    if (m_found || piece.isEmpty())
        return;
    if (!isAscii(piece)) {
        searchForm(::searchForm(QString::fromUtf8(piece)));
        return;
    }
    const qsizetype keep = m_query.size() - 1;
    // A match that starts in what came before ends within the first keep bytes; searching
    // those also carries the end of what was seen on.
    if (!m_carry.isEmpty() || piece.size() < keep) {
        searchForm(loweredAscii(piece.first(std::min(keep, piece.size()))));
        if (m_found || piece.size() <= keep)
            return;
    }
    if (m_queryIsAscii && containsFoldingAscii(piece, m_queryUtf8)) {
        m_found = true;
        return;
    }
    m_carry = loweredAscii(piece.last(keep));
}

void SearchFormMatcher::searchForm(const QString &form)
{
    const QString chunk = m_carry + form;
    if (chunk.contains(m_query)) {
        m_found = true;
        return;
    }
    m_carry = chunk.right(m_query.size() - 1);
}

bool SearchFormMatcher::contains(const QString &query, QByteArrayView utf8)
{
    SearchFormMatcher matcher(query);
    matcher.feed(utf8);
    return matcher.finish();
}

QString SearchFormMatcher::settledForm(QByteArrayView start)
{
    return ::searchForm(QString::fromUtf8(start.first(settledEnd(start))));
}
