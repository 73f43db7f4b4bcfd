#include "HtmlShape.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <array>
#include <vector>

namespace {
constexpr std::array voidElements {u"area",  u"base",   u"br",    u"col",  u"embed",
                                   u"hr",    u"img",    u"input", u"link", u"meta",
                                   u"param", u"source", u"track", u"wbr"};
// Elements whose end tag may be left out, and the open elements that a new one ends while they
// are the innermost. Only what Qt's importer ends as well: counting deeper than it nests costs
// nothing but a refusal, counting shallower would let a document through.
struct EndingRule
{
    const char16_t *name;
    std::array<const char16_t *, 3> ends;
};
constexpr EndingRule endingRules[] {
    {u"p", {u"p"}},
    {u"li", {u"li"}},
    {u"dt", {u"dt", u"dd"}},
    {u"dd", {u"dt", u"dd"}},
    {u"td", {u"td", u"th"}},
    {u"th", {u"td", u"th"}},
    {u"tr", {u"td", u"th", u"tr"}},
};
// Elements whose content the importer may read as text: an end tag inside them closes nothing
// but their own.
constexpr std::array rawTextElements {u"script", u"style", u"title", u"textarea"};

template<std::size_t N>
bool isOneOf(const QString &name, const std::array<const char16_t *, N> &names)
{
    return std::any_of(names.begin(), names.end(), [&name](const char16_t *candidate) {
        return candidate && name == QStringView(candidate);
    });
}

// The open elements a new element of this name ends while they are the innermost.
const std::array<const char16_t *, 3> *endedBy(const QString &name)
{
    for (const EndingRule &rule : endingRules) {
        if (name == QStringView(rule.name))
            return &rule.ends;
    }
    return nullptr;
}

// Whether a tag name ends where the rest of the text begins: as for the importer, a name is any
// run of characters up to white space, "<", ">", "=" or "/>", so "div\"" is not "div".
bool endsName(QStringView rest)
{
    const QChar c = rest.front();
    return c.isSpace() || c == u'<' || c == u'>' || c == u'=' || rest.startsWith(u"/>");
}

class Scanner
{
public:
    explicit Scanner(QStringView html)
        : m_html(html)
    { }

    HtmlShape scan();

private:
    // The lower-case tag name starting at position (empty when there is none); moves position
    // past it.
    QString readName(qsizetype &position) const;
    // The position just past the ">" that ends the tag whose attributes start at position,
    // skipping quoted attribute values; the end of the text when there is none.
    qsizetype tagEnd(qsizetype position) const;
    // Notes the style element whose start tag spans [start, contentStart).
    void addStyleElement(qsizetype start, qsizetype contentStart);
    // The position just past what follows position up to and including text; the end of the
    // text when text does not follow.
    qsizetype pastNext(QStringView text, qsizetype position) const;
    void open(const QString &name);
    void close(const QString &name);

    QStringView m_html;
    HtmlShape m_shape;
    std::vector<QString> m_open;
    // The script, style, title or textarea element open, if any.
    QString m_rawText;
    QHash<QString, int> m_openCount;
};

HtmlShape Scanner::scan()
{
    qsizetype position = 0;
    const qsizetype size = m_html.size();
    while (position < size) {
        const qsizetype start = m_html.indexOf(u'<', position);
        if (start < 0 || start + 1 >= size)
            break;
        const QChar next = m_html[start + 1];
        if (m_html.sliced(start).startsWith(u"<!--")) {
            position = pastNext(u"-->", start + 4);
        } else if (next == u'!' || next == u'?') {
            position = pastNext(u">", start + 2);
        } else if (next == u'/') {
            qsizetype at = start + 2;
            const QString name = readName(at);
            position = tagEnd(at);
            // In script, style, title and textarea only their own end tag may close anything.
            if (!name.isEmpty() && (m_rawText.isEmpty() || name == m_rawText)) {
                close(name);
                m_rawText.clear();
            }
        } else {
            qsizetype at = start + 1;
            while (at < size && m_html[at].isSpace())
                ++at;
            const QString name = readName(at);
            position = tagEnd(at);
            if (name.isEmpty())
                continue;
            ++m_shape.elementCount;
            if (name == u"style")
                addStyleElement(start, position);
            if (m_rawText.isEmpty() && isOneOf(name, rawTextElements))
                m_rawText = name;
            if (!isOneOf(name, voidElements))
                open(name);
        }
    }
    return m_shape;
}

QString Scanner::readName(qsizetype &position) const
{
    const qsizetype start = position;
    while (position < m_html.size() && !endsName(m_html.sliced(position)))
        ++position;
    return m_html.sliced(start, position - start).toString().toLower();
}

qsizetype Scanner::tagEnd(qsizetype position) const
{
    const qsizetype size = m_html.size();
    while (position < size) {
        const QChar c = m_html[position++];
        if (c == u'>')
            return position;
        if (c != u'=')
            continue;
        // A quoted value holds no markup, as for the importer; unclosed, it runs to the end.
        while (position < size && m_html[position].isSpace())
            ++position;
        if (position < size && (m_html[position] == u'"' || m_html[position] == u'\'')) {
            const qsizetype closing = m_html.indexOf(m_html[position], position + 1);
            position = closing < 0 ? size : closing + 1;
        }
    }
    return size;
}

void Scanner::addStyleElement(qsizetype start, qsizetype contentStart)
{
    // A style tag in the text of a style element is part of that element.
    if (!m_shape.styleElements.isEmpty()) {
        const HtmlShape::Range &last = m_shape.styleElements.constLast();
        if (start < last.start + last.length)
            return;
    }
    const qsizetype contentEnd = m_html.indexOf(u"</style", contentStart, Qt::CaseInsensitive);
    if (contentEnd < 0) {
        m_shape.styleElements.append({start, m_html.size() - start});
        m_shape.styleSheetLength += m_html.size() - contentStart;
        return;
    }
    m_shape.styleElements.append({start, tagEnd(contentEnd + 2) - start});
    m_shape.styleSheetLength += contentEnd - contentStart;
}

qsizetype Scanner::pastNext(QStringView text, qsizetype position) const
{
    const qsizetype found = m_html.indexOf(text, position);
    return found < 0 ? m_html.size() : found + text.size();
}

void Scanner::open(const QString &name)
{
    if (const auto *ended = endedBy(name)) {
        while (!m_open.empty() && isOneOf(m_open.back(), *ended))
            close(QString(m_open.back()));
    }
    m_open.push_back(name);
    ++m_openCount[name];
    m_shape.maxDepth = std::max(m_shape.maxDepth, int(m_open.size()));
}

void Scanner::close(const QString &name)
{
    // An end tag without an open element of its name closes nothing.
    if (m_openCount.value(name) == 0)
        return;
    while (!m_open.empty()) {
        const QString closed = std::move(m_open.back());
        m_open.pop_back();
        --m_openCount[closed];
        if (closed == name)
            return;
    }
}
} // namespace

HtmlShape HtmlShape::of(QStringView html)
{
    return Scanner(html).scan();
}
