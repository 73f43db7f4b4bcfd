/*
 * Builds filter categories through named factories and compares them by kind, then only by the
 * field that kind uses. Unused fields therefore never affect equality.
 */
#include "FilterCategory.h"

FilterCategory FilterCategory::content(ClipboardContentType type)
{
    FilterCategory category(Kind::content);
    category.m_contentType = type;
    return category;
}

FilterCategory FilterCategory::tag(QString name)
{
    FilterCategory category(Kind::tag);
    category.m_tagName = std::move(name);
    return category;
}

bool FilterCategory::operator==(const FilterCategory &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::content:
        return toStoredString(m_contentType) == toStoredString(other.m_contentType);
    case Kind::tag:
        return m_tagName == other.m_tagName;
    case Kind::all:
    case Kind::favorites:
        return true;
    }
    // Not reached for the four kinds; it gives every path a return value.
    return false;
}
