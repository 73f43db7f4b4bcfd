#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// An entry's text, or none. Held as UTF-8, which takes half the memory of QString's UTF-16 for
// the mostly Latin texts people copy, and exactly its size: a long text in the history costs
// no more than its bytes while nothing shows it. Reads as an optional QString, made on demand.
class EntryText
{
public:
    EntryText() = default;
    EntryText(std::nullopt_t) { }
    EntryText(const QString &text);
    EntryText(const std::optional<QString> &text);
    // Bytes that hold UTF-8 already, as the database hands them out.
    static EntryText fromUtf8(const QByteArray &utf8);

    bool has_value() const { return m_present; }
    explicit operator bool() const { return m_present; }
    void reset() { *this = EntryText(); }

    // The text; the empty text when there is none.
    QString value() const { return QString::fromUtf8(m_utf8); }
    QString operator*() const { return value(); }
    QString value_or(const QString &fallback) const { return m_present ? value() : fallback; }
    std::optional<QString> toOptional() const
    {
        return m_present ? std::optional(value()) : std::nullopt;
    }
    operator std::optional<QString>() const { return toOptional(); }

    // For calls on the text: item.stringValue->isEmpty().
    class Arrow
    {
    public:
        explicit Arrow(QString text)
            : m_text(std::move(text))
        { }
        const QString *operator->() const { return &m_text; }

    private:
        QString m_text;
    };
    Arrow operator->() const { return Arrow(value()); }

    const QByteArray &utf8() const { return m_utf8; }

    friend bool operator==(const EntryText &a, const EntryText &b)
    {
        return a.m_present == b.m_present && a.m_utf8 == b.m_utf8;
    }
    friend bool operator==(const EntryText &a, const QString &b)
    {
        return a.m_present && a.value() == b;
    }
    friend bool operator==(const EntryText &a, const char *utf8)
    {
        return a.m_present && a.m_utf8 == utf8;
    }
    friend bool operator==(const EntryText &a, const std::optional<QString> &b)
    {
        return b ? a == *b : !a.m_present;
    }

private:
    QByteArray m_utf8;
    bool m_present = false;
};
