#pragma once

#include <X11/Xlib.h>

namespace brevicue::bench
{

/** A desktop session has these atoms before any program starts; on a bare server the framework
    would otherwise skip the window-manager protocol and do less work than it does for users. */
inline void internWindowManagerAtoms (Display* display)
{
    const char* names[] = {
        "WM_PROTOCOLS",  "WM_DELETE_WINDOW", "WM_TAKE_FOCUS",       "_NET_WM_PING",
        "_NET_WM_NAME",  "_NET_WM_PID",      "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_STATE", "_NET_WM_ICON",     "_NET_FRAME_EXTENTS",  "_MOTIF_WM_HINTS"
    };

    for (const auto* name : names)
        XInternAtom (display, name, False);
}

} // namespace brevicue::bench
