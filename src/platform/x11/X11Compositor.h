#pragma once

// Whether a compositing manager runs on the X11 screen Qt uses: some client owns the screen's
// _NET_WM_CM_S<n> selection. Then windows can be translucent. False off X11.
bool isCompositingManagerRunning();
