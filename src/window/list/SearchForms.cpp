/*
 * Caches by entry id the search forms of the source application's name and of the text, and builds
 * a form again once the entry's content hash or source id no longer match it. contains answers
 * from the cache and sends the query to the store only when the kept start of a continuing text
 * misses it. prepare fills the cache ahead of typing within a time budget. retainOnly drops forms
 * of entries no longer listed.
 */
#include "SearchForms.h"

#include "SourceApplications.h"
#include "model/SearchFormMatcher.h"

#include <QDeadlineTimer>
#include <QSet>

SearchForms::SearchForms(SourceApplications &applications)
    : m_applications(applications)
{ }

SearchForms &SearchForms::shared()
{
    static SearchForms forms(SourceApplications::shared());
    return forms;
}

bool SearchForms::isCurrent(const Form &form, const ClipboardItem &item)
{
    // Both the hash and the source must match, and an absent source matches only an absent one, so
    // an entry that gains or loses a source gets a new form.
    return sameText(form.contentHash, item.contentHash)
        && form.sourceAppBundleID.has_value() == item.sourceAppBundleID.has_value()
        && (!item.sourceAppBundleID || sameText(*form.sourceAppBundleID, *item.sourceAppBundleID));
}

bool SearchForms::isPrepared(const ClipboardItem &item) const
{
    const auto it = m_forms.constFind(item.id);
    return it != m_forms.constEnd() && isCurrent(*it, item);
}

const SearchForms::Form &SearchForms::form(const ClipboardItem &item)
{
    auto it = m_forms.find(item.id);
    if (it != m_forms.end() && isCurrent(*it, item))
        return *it;
    Form form;
    form.contentHash = item.contentHash;
    form.sourceAppBundleID = item.sourceAppBundleID;
    if (item.sourceAppBundleID && !item.sourceAppBundleID->isEmpty())
        form.applicationName = m_applications.searchName(*item.sourceAppBundleID);
    if (item.stringValue) {
        // A text just copied is whole in memory until it is stored: only its start is kept.
        const EntryText start = item.stringValue.shortened();
        form.textContinues = !start.isWhole();
        // A shortened text is put in settled form from its UTF-8 bytes, while a whole one is
        // searched as it stands.
        form.text = form.textContinues ? SearchFormMatcher::settledForm(start.utf8())
                                       : searchForm(start.prefix());
    }
    // The iterator from find is reused, so a form that is out of date is overwritten in place
    // rather than inserted a second time.
    if (it == m_forms.end())
        return *m_forms.insert(item.id, std::move(form));
    *it = std::move(form);
    return *it;
}

SearchForms::Answer SearchForms::contains(const ClipboardItem &item, const QString &query)
{
    const Form &cached = form(item);
    // The application name is checked first, so an entry without text can still match by its
    // source.
    if (cached.applicationName.contains(query))
        return Answer::yes;
    if (!item.stringValue)
        return Answer::no;
    if (cached.text.contains(query))
        return Answer::yes;
    return cached.textContinues ? Answer::askStore : Answer::no;
}

bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

qsizetype SearchForms::prepare(const QList<ClipboardItem> &items, qsizetype from, qint64 deadline)
{
    for (; from < items.size(); ++from) {
        // Checked before each entry, so a deadline already past prepares nothing and returns from
        // unchanged, for the caller to go on from there.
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
