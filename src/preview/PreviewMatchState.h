#pragma once

#include <QString>

#include <optional>

// Where a search in the preview stands, as the header's match counter shows it: the query, the
// matches found, those kept for highlighting and the current one.
struct PreviewMatchState
{
    // Empty while nothing is searched.
    QString query;
    qsizetype total = 0;
    // The matches kept, at most the highlighting cap.
    qsizetype stored = 0;
    std::optional<qsizetype> current;
    // The search waits for the text it runs on (the image's recognised text).
    bool pending = false;

    // The current match when it is one of the stored ones.
    std::optional<qsizetype> validCurrent() const
    {
        if (current && *current >= 0 && *current < stored)
            return current;
        return std::nullopt;
    }

    // The stored match offset (-1 or +1) steps to from the current one, with wrap-around; none
    // without stored matches.
    std::optional<qsizetype> steppedIndex(int offset) const
    {
        if (stored == 0)
            return std::nullopt;
        const qsizetype base = validCurrent().value_or(offset > 0 ? -1 : 0);
        return ((base + offset) % stored + stored) % stored;
    }
};
