#pragma once

#include "ClipboardSearchWindowBase.h"

// The history window for a desktop with a compositing manager: a rounded background (radius 28)
// with a thin dark border, opaque inside its soft edge, faded in and out.
class ClipboardSearchWindow final : public ClipboardSearchWindowBase
{
    Q_OBJECT

public:
    static constexpr qreal windowCornerRadius = 28;

    ClipboardSearchWindow(const QList<ClipboardItem> &items, Callbacks callbacks,
                          ClipboardSearchWindowServices services);
};
