#pragma once

#include "model/ClipboardItem.h"

#include <QHash>
#include <QString>
#include <QUuid>

class SourceApplications;

// What the list's search keeps of each entry, by id and content hash, so that a keystroke does
// not bring the whole history into search form again: the search form (composed, lower-cased)
// of the source application's name and of the entry's text as far as memory holds it. A long
// text is held as its prefix, so what it holds beyond that is for the history store to search;
// the forms stay small however long the texts.
class SearchForms
{
public:
    enum class Answer
    {
        no,
        yes,
        // The prefix does not hold the query, but the text goes on in the store.
        askStore
    };

    explicit SearchForms(SourceApplications &applications);

    // Whether the entry's source application's name or its text contains the query (already
    // in search form, not empty).
    Answer contains(const ClipboardItem &item, const QString &query);
    // Whether the entry's text goes on beyond what memory holds of it.
    bool textContinues(const ClipboardItem &item) { return form(item).textContinues; }
    // Whether the entry's forms are ready, so that testing it costs next to nothing.
    bool isPrepared(const ClipboardItem &item) const;

    // Works out the forms of items from index from on, until the deadline (a steady-clock
    // time in nanoseconds) passes; returns the index to go on from, items.size() when done.
    qsizetype prepare(const QList<ClipboardItem> &items, qsizetype from, qint64 deadline);

    // Forgets the forms of entries that are not in items.
    void retainOnly(const QList<ClipboardItem> &items);

    // The forms every history list shares, so a new window starts with them.
    static SearchForms &shared();

    qsizetype size() const { return m_forms.size(); }

private:
    struct Form
    {
        QString contentHash;
        std::optional<QString> sourceAppBundleID;
        // The search form of the source application's name; empty without one.
        QString applicationName;
        // The search form of the text, or of as much of a long text's start as nothing after
        // it can change.
        QString text;
        bool textContinues = false;
    };

    static bool isCurrent(const Form &form, const ClipboardItem &item);
    const Form &form(const ClipboardItem &item);

    SourceApplications &m_applications;
    QHash<QUuid, Form> m_forms;
};

// Whether two strings hold the same text. Versions of one entry share their strings, so where
// they lie is compared first, which spares a walk through long texts.
bool sameText(const QString &a, const QString &b);
