#include "DragPasteDebugLog.h"

#include "platform/core/UserDefaults.h"

bool isDragPasteDebugLoggingEnabled()
{
    UserDefaults &defaults = UserDefaults::standard();
    // The switch is set from outside the application, by editing the settings file: pick up such
    // an edit first (a file-status check while the file is unchanged).
    defaults.sync();
    return defaults.boolValue(QStringLiteral("debug.drag_paste_logging")).value_or(false);
}
