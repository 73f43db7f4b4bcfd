#include "EntryText.h"

namespace {
bool isContinuation(char byte)
{
    return (uchar(byte) & 0xc0) == 0x80;
}

// Where the prefix of UTF-8 text ends: at most prefixBytes in, before a character that would be
// cut short; all of the text when it has no more.
qsizetype prefixEnd(const QByteArray &utf8)
{
    if (utf8.size() <= EntryText::prefixBytes)
        return utf8.size();
    qsizetype end = EntryText::prefixBytes;
    // A continuation byte after the end belongs to a character that starts before it.
    while (end > 0 && isContinuation(utf8.at(end)))
        --end;
    return end;
}

// The bytes of the start of a longer text up to its last whole character.
qsizetype wholeCharactersEnd(const QByteArray &utf8)
{
    qsizetype start = utf8.size();
    while (start > 0 && isContinuation(utf8.at(start - 1)))
        --start;
    if (start == 0)
        return utf8.size();
    const uchar lead = uchar(utf8.at(start - 1));
    const qsizetype length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    return start - 1 + length <= utf8.size() ? utf8.size() : start - 1;
}
} // namespace

EntryText::EntryText(const QString &text)
    : m_utf8(text.toUtf8())
    , m_wholeSize(m_utf8.size())
    , m_present(true)
{
    // The conversion reserves room for the longest encoding; an entry keeps only what it uses.
    m_utf8.squeeze();
}

EntryText::EntryText(const std::optional<QString> &text)
{
    if (text)
        *this = EntryText(*text);
}

EntryText EntryText::fromUtf8(QByteArray utf8)
{
    const qint64 size = utf8.size();
    return prefixOf(std::move(utf8), size);
}

EntryText EntryText::prefixOf(QByteArray utf8, qint64 wholeSize)
{
    EntryText text;
    text.m_wholeSize = std::max<qint64>(wholeSize, utf8.size());
    text.m_present = true;
    if (utf8.size() < text.m_wholeSize)
        utf8.truncate(wholeCharactersEnd(utf8.left(prefixEnd(utf8))));
    text.m_utf8 = std::move(utf8);
    return text;
}

std::optional<QString> EntryText::whole() const
{
    if (!m_present || !isWhole())
        return std::nullopt;
    return QString::fromUtf8(m_utf8);
}

EntryText EntryText::shortened() const
{
    const qsizetype end = prefixEnd(m_utf8);
    if (end == m_utf8.size())
        return *this;
    EntryText text = *this;
    // A copy of its own, so the whole text's bytes can go.
    text.m_utf8 = QByteArray(m_utf8.constData(), end);
    return text;
}

EntryData::EntryData(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_size(m_bytes.size())
    , m_present(true)
{ }

EntryData::EntryData(std::optional<QByteArray> bytes)
{
    if (bytes)
        *this = EntryData(std::move(*bytes));
}

EntryData EntryData::heldInStore(qint64 size)
{
    EntryData data;
    data.m_size = size;
    data.m_present = true;
    // An empty form is all here.
    return data;
}

std::optional<QByteArray> EntryData::whole() const
{
    if (const QByteArray *bytes = wholeBytes())
        return *bytes;
    return std::nullopt;
}
