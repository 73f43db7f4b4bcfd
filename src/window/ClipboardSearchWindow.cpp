/*
 * Builds the history window for a compositing desktop by giving the base class its corner radius
 * and translucency.
 */
#include "ClipboardSearchWindow.h"

ClipboardSearchWindow::ClipboardSearchWindow(const QList<ClipboardItem> &items, Callbacks callbacks,
                                             ClipboardSearchWindowServices services)
    : ClipboardSearchWindowBase({windowCornerRadius, true}, items, std::move(callbacks),
                                std::move(services))
{ }
