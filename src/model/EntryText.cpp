#include "EntryText.h"

namespace {
// The byte length of the first n code points of UTF-8 text; all of it when it has no more.
qsizetype firstCodePoints(const QByteArray &utf8, qsizetype n)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Every byte but a continuation byte starts a code point.
        if ((uchar(utf8.at(i)) & 0xc0) != 0x80 && count++ == n)
            return i;
    }
    return utf8.size();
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
    text.m_utf8 = std::move(utf8);
    text.m_wholeSize = std::max<qint64>(wholeSize, text.m_utf8.size());
    text.m_present = true;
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
    const qsizetype end = firstCodePoints(m_utf8, prefixCharacters);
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
    if (!m_present || !isWhole())
        return std::nullopt;
    return m_bytes;
}
