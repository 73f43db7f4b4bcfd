#pragma once

#include "platform/core/Log.h"

#include <QString>

#include <concepts>
#include <utility>

// Diagnostics of pasting and dragging images and files, switched on from outside the
// application by the Bool preference "debug.drag_paste_logging" (absent means off).

// Whether the diagnostics are on; the preference is read afresh at every call.
bool isDragPasteDebugLoggingEnabled();

// Prints "[DragPaste] " followed by message() when the diagnostics are on. The message is built
// only then, so a call costs one preference read while they are off. Safe from any thread.
template<std::invocable MessageBuilder>
void dragPasteDebugLog(MessageBuilder &&message)
{
    if (isDragPasteDebugLoggingEnabled())
        logLine(QStringLiteral("[DragPaste] ") + QString(std::forward<MessageBuilder>(message)()));
}
