#pragma once

#include "app/ClipboardSearchWindowProtocol.h"

#include <memory>

// Builds the history window for the running desktop: the translucent, faded variant when a
// compositing manager runs, the opaque one shown and hidden at once otherwise.
std::unique_ptr<ClipboardSearchWindowProtocol>
makeClipboardSearchWindow(const QList<ClipboardItem> &items,
                          ClipboardSearchWindowProtocol::Callbacks callbacks);
