#pragma once

#include "window/SymbolIcons.h"

#include <QIcon>
#include <QString>
#include <QUuid>

#include <optional>

// What one history row shows, worked out from its entry; the row delegate paints it. Texts are
// shown as they stand, as plain text.
struct RowPresentation
{
    enum class Icon
    {
        symbol,
        thumbnail, // the entry's image; the photo symbol when it cannot be decoded
        file, // fileIcon
    };
    enum class Tint
    {
        secondaryLabel,
        blue,
        purple
    };

    QUuid id;
    Icon icon = Icon::symbol;
    SymbolIcons::Symbol symbol = SymbolIcons::Symbol::text;
    Tint symbolTint = Tint::secondaryLabel;
    QString iconDescription;
    QIcon fileIcon;
    // The source application's badge; none hides it.
    std::optional<QIcon> badge;
    QString content;
    // The content line is a placeholder rather than the entry's text.
    bool contentUsesSecondaryColor = false;
    // Before the type line, as a warning: the entry is held in memory only (its store refused
    // it), with why in the tooltip; both empty for an entry that is kept.
    QString notice;
    QString noticeToolTip;
    QString typeLine;
    QString time;
    bool isFavorite = false;
    QString favoriteToolTip;
};
