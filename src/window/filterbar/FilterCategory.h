#pragma once

#include "model/ClipboardItem.h"

#include <QString>

// What the history list shows: every entry, one kind of content, the favourites or the entries
// carrying one tag. The selection of the filter bar and the list's active filter.
class FilterCategory
{
public:
    enum class Kind
    {
        content,
        tag,
        all,
        favorites
    };

    static FilterCategory all() { return FilterCategory(Kind::all); }
    static FilterCategory favorites() { return FilterCategory(Kind::favorites); }
    static FilterCategory content(ClipboardContentType type);
    static FilterCategory tag(QString name);

    Kind kind() const { return m_kind; }
    // Meaningful for content only.
    ClipboardContentType contentType() const { return m_contentType; }
    // Meaningful for tag only.
    const QString &tagName() const { return m_tagName; }

    // Content values compare by the stored string of their type, tag values by exact name.
    bool operator==(const FilterCategory &other) const;

private:
    explicit FilterCategory(Kind kind)
        : m_kind(kind)
    { }

    Kind m_kind = Kind::all;
    ClipboardContentType m_contentType = ClipboardContentType::text;
    QString m_tagName;
};
