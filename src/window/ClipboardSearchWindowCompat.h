#pragma once

#include "ClipboardSearchWindowBase.h"

// The history window for a desktop without a compositing manager: an opaque background cut to
// a rounded shape (radius 20), shown and hidden at once.
class ClipboardSearchWindowCompat final : public ClipboardSearchWindowBase
{
    Q_OBJECT

public:
    static constexpr qreal windowCornerRadius = 20;

    ClipboardSearchWindowCompat(const QList<ClipboardItem> &items, Callbacks callbacks,
                                ClipboardSearchWindowServices services);
};
