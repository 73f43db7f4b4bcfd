#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <optional>

// An entry's text, or none. Held as UTF-8, which takes half the memory of QString's UTF-16 for
// the mostly Latin texts people copy, and exactly its size.
//
// Once stored, a long text is held in memory as its start only (its prefix, enough for a row
// and for a first look by the search) while the history store keeps all of it: such a text
// knows the size of the whole, and code that needs the whole text asks the history owner for
// it. Nothing here reads the store, and nothing here hands out a prefix as if it were the whole.
class EntryText
{
public:
    // The bytes of a long text held in memory (fewer where a character would be cut).
    static constexpr qsizetype prefixBytes = 512;

    EntryText() = default;
    EntryText(std::nullopt_t) { }
    EntryText(const QString &text);
    EntryText(const std::optional<QString> &text);
    // Bytes that hold UTF-8 already, as the database hands them out: the whole text.
    static EntryText fromUtf8(QByteArray utf8);
    // The first bytes of a text of wholeSize bytes, as the store hands them out: whole when
    // they are all of it, else cut as shortened() cuts (a character cut short is left out).
    static EntryText prefixOf(QByteArray utf8, qint64 wholeSize);

    bool has_value() const { return m_present; }
    explicit operator bool() const { return m_present; }
    void reset() { *this = EntryText(); }

    // Whether all of the text is here (also true when there is none).
    bool isWhole() const { return m_utf8.size() == m_wholeSize; }
    // The size of the whole text in UTF-8 bytes; 0 when there is none.
    qint64 wholeSize() const { return m_wholeSize; }

    // The whole text; none when there is no text or only its prefix is here.
    std::optional<QString> whole() const;
    // The text as far as it is here: all of it, or its prefix; empty when there is none.
    QString prefix() const { return QString::fromUtf8(m_utf8); }
    // The bytes that are here: the whole text or its prefix.
    const QByteArray &utf8() const { return m_utf8; }

    // The text as the history keeps it in memory once it is stored: whole when it has at most
    // prefixBytes bytes, else its first prefixBytes without a character cut short at the end.
    EntryText shortened() const;

    // Equal when both hold the same bytes of texts of the same size.
    friend bool operator==(const EntryText &a, const EntryText &b)
    {
        return a.m_present == b.m_present && a.m_wholeSize == b.m_wholeSize && a.m_utf8 == b.m_utf8;
    }
    // Whether the whole text is here and equal to b.
    friend bool operator==(const EntryText &a, const QString &b)
    {
        return a.m_present && a.isWhole() && a.m_utf8 == b.toUtf8();
    }
    friend bool operator==(const EntryText &a, const char *utf8)
    {
        return a.m_present && a.isWhole() && a.m_utf8 == utf8;
    }
    friend bool operator==(const EntryText &a, const std::optional<QString> &b)
    {
        return b ? a == *b : !a.m_present;
    }

private:
    QByteArray m_utf8;
    qint64 m_wholeSize = 0;
    bool m_present = false;
};

// Bytes of an entry (its HTML or RTF form), or none. Once stored, they stay in the history store
// only: here remain their presence and size, and code that needs them asks the history owner.
class EntryData
{
public:
    EntryData() = default;
    EntryData(std::nullopt_t) { }
    EntryData(QByteArray bytes);
    EntryData(std::optional<QByteArray> bytes);
    // Bytes of the given size that the store holds and memory does not.
    static EntryData heldInStore(qint64 size);

    bool has_value() const { return m_present; }
    explicit operator bool() const { return m_present; }
    void reset() { *this = EntryData(); }

    // Whether the bytes are here (also true when there are none).
    bool isWhole() const { return m_bytes.size() == m_size; }
    // Their size; 0 when there are none.
    qint64 size() const { return m_size; }
    // The bytes; none when there are none or they are not here.
    std::optional<QByteArray> whole() const;
    // The same bytes read in place, for as long as this lives unchanged; null when none.
    const QByteArray *wholeBytes() const { return m_present && isWhole() ? &m_bytes : nullptr; }

    // These bytes as the history keeps them in memory once stored: not at all.
    EntryData shortened() const { return m_present ? heldInStore(m_size) : EntryData(); }

    friend bool operator==(const EntryData &a, const EntryData &b)
    {
        return a.m_present == b.m_present && a.m_size == b.m_size && a.m_bytes == b.m_bytes;
    }

private:
    QByteArray m_bytes;
    qint64 m_size = 0;
    bool m_present = false;
};
