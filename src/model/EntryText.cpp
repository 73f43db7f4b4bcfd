#include "EntryText.h"

EntryText::EntryText(const QString &text)
    : m_utf8(text.toUtf8())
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

EntryText EntryText::fromUtf8(const QByteArray &utf8)
{
    EntryText text;
    text.m_utf8 = utf8;
    text.m_present = true;
    return text;
}
