#pragma once

#include "model/ClipboardItem.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <array>
#include <memory>

class SourceApplications;

// The search form (composed, lower-cased) of each entry's text, kept by id and content hash so
// that a keystroke does not lower-case the whole history again. Short texts keep their form;
// long texts keep only a small sketch of the letter runs they contain and are searched in place
// when the sketch cannot rule the query out (case-insensitively where that gives the same
// answer, else piece by piece), so the cache stays small however long the texts.
class SearchForms
{
public:
    explicit SearchForms(SourceApplications &applications);

    // Texts longer than this are searched in place.
    static constexpr qsizetype longTextLength = 2048;

    // Whether the entry's source application's name or its text contains the query (already
    // in search form, not empty).
    bool contains(const ClipboardItem &item, const QString &query);

    // Works out the forms of items from index from on, until the deadline (a steady-clock
    // time in nanoseconds) passes; returns the index to go on from, items.size() when done.
    qsizetype prepare(const QList<ClipboardItem> &items, qsizetype from, qint64 deadline);

    // Forgets the forms of entries that are not in items.
    void retainOnly(const QList<ClipboardItem> &items);

    // The forms every history list shares, so a new window starts with them.
    static SearchForms &shared();

    qsizetype size() const { return m_forms.size(); }

private:
    // Hashed runs of one, two and three characters of a long text's search form.
    class Sketch
    {
    public:
        explicit Sketch(const QString &form);
        bool mayContain(const QString &query) const;

    private:
        static constexpr std::size_t bits = 1 << 16;
        static std::size_t slot(const QChar *run, qsizetype length);
        bool test(std::size_t slot) const { return m_words[slot / 64] >> (slot % 64) & 1; }
        std::array<quint64, bits / 64> m_words {};
    };

    struct Form
    {
        QString contentHash;
        std::optional<QString> sourceAppBundleID;
        // The search form of the source application's name; empty without one.
        QString applicationName;
        // The search form of a short text; empty for a long one.
        QString text;
        std::shared_ptr<const Sketch> sketch;
        // A long text whose case folding is its search form.
        bool foldsAsLowered = false;
    };

    const Form &form(const ClipboardItem &item);
    static bool longTextContains(const QString &text, const QString &query);

    SourceApplications &m_applications;
    QHash<QUuid, Form> m_forms;
};

// Whether two strings hold the same text. Versions of one entry share their strings, so where
// they lie is compared first, which spares a walk through long texts.
bool sameText(const QString &a, const QString &b);
