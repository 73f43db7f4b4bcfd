/*
 * Picks the history window for the running desktop by checking once whether a compositing manager
 * runs. It then builds the services the window receives from the shared singletons, a fresh
 * mouse-down monitor and a fade chosen by that same check.
 */
#include "SearchWindowFactory.h"

#include "ClipboardSearchWindow.h"
#include "ClipboardSearchWindowCompat.h"
#include "WindowFade.h"
#include "model/ClipboardItemManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/WindowActivator.h"
#include "platform/desktop/Workspace.h"
#include "platform/x11/X11Compositor.h"
#include "platform/x11/XInput2MouseDownMonitor.h"

std::unique_ptr<ClipboardSearchWindowProtocol>
makeClipboardSearchWindow(const QList<ClipboardItem> &items,
                          ClipboardSearchWindowProtocol::Callbacks callbacks)
{
    // Read only once, so the fade and the window always agree: an animated fade with the
    // translucent window, an instant one with the compat window.
    const bool composited = isCompositingManagerRunning();
    ClipboardSearchWindowServices services {
        WindowActivator::shared(),
        Workspace::shared(),
        ClipboardItemManager::shared(),
        UserDefaults::standard(),
        std::make_unique<XInput2MouseDownMonitor>(),
        composited ? std::unique_ptr<WindowFade>(std::make_unique<AnimatedWindowFade>())
                   : std::make_unique<InstantWindowFade>(),
    };
    if (composited)
        return std::make_unique<ClipboardSearchWindow>(items, std::move(callbacks),
                                                       std::move(services));
    return std::make_unique<ClipboardSearchWindowCompat>(items, std::move(callbacks),
                                                         std::move(services));
}
