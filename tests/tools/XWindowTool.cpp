// Small Xlib helper for driving the real application window under a bare X server.
//
//   brevicue_xtool prepare          create the window-manager atoms the framework looks for, so
//                                   that a close request reaches the application without a WM
//   brevicue_xtool hold             the same, then keep the connection open until killed
//   brevicue_xtool close <window>   send WM_DELETE_WINDOW, as a title bar's close button does;
//                                   status 3 when the window is already gone
//
// The framework only speaks the WM protocols when their atoms already exist on the server; a
// fresh Xvfb has none, so without `prepare` a close request is silently ignored. Xvfb forgets its
// atoms when its last client disconnects: either start it with -noreset or keep `hold` running.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
const char* const windowManagerAtoms[] = { "WM_PROTOCOLS",
                                           "WM_DELETE_WINDOW",
                                           "WM_TAKE_FOCUS",
                                           "WM_STATE",
                                           "WM_CHANGE_STATE",
                                           "UTF8_STRING",
                                           "_NET_WM_NAME",
                                           "_NET_WM_PID",
                                           "_NET_WM_PING",
                                           "_NET_WM_STATE",
                                           "_NET_WM_STATE_FULLSCREEN",
                                           "_NET_WM_STATE_HIDDEN",
                                           "_NET_WM_STATE_MAXIMIZED_HORZ",
                                           "_NET_WM_STATE_MAXIMIZED_VERT",
                                           "_NET_WM_WINDOW_TYPE",
                                           "_NET_WM_WINDOW_TYPE_NORMAL",
                                           "_NET_WM_WINDOW_TYPE_DIALOG",
                                           "_NET_WM_ICON",
                                           "_NET_WM_USER_TIME",
                                           "_NET_ACTIVE_WINDOW",
                                           "_NET_SUPPORTED",
                                           "_NET_FRAME_EXTENTS",
                                           "_NET_REQUEST_FRAME_EXTENTS",
                                           "_MOTIF_WM_HINTS",
                                           "XdndAware",
                                           "XdndEnter",
                                           "XdndLeave",
                                           "XdndPosition",
                                           "XdndStatus",
                                           "XdndDrop",
                                           "XdndFinished",
                                           "XdndSelection",
                                           "XdndTypeList",
                                           "XdndActionList",
                                           "XdndActionCopy",
                                           "XdndActionPrivate",
                                           "CLIPBOARD",
                                           "TARGETS" };

int prepare (Display* display)
{
    for (const char* name : windowManagerAtoms)
        XInternAtom (display, name, False);
    XSync (display, False);
    return 0;
}

bool windowWasGone = false;

int noteMissingWindow (Display*, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        windowWasGone = true;
    return 0;
}

/** Returns 0 once the request is sent, 3 when the window no longer exists (an application that
    is already shutting down after an earlier request), 1 on any other failure. */
int closeWindow (Display* display, const char* windowText)
{
    const auto window = static_cast<Window> (std::strtoul (windowText, nullptr, 0));
    XEvent event;
    std::memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSetErrorHandler (noteMissingWindow);
    const Status sent = XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    if (windowWasGone)
        return 3;
    return sent != 0 ? 0 : 1;
}
/** The display, waited for a few seconds: a server that is resetting after its last client left
    refuses connections for a moment. */
Display* openDisplayPatiently()
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        if (Display* display = XOpenDisplay (nullptr))
            return display;
        usleep (100000);
    }
    return nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s prepare | hold | close <window>\n", argv[0]);
        return 2;
    }

    Display* display = openDisplayPatiently();
    if (display == nullptr)
    {
        std::fprintf (stderr, "%s: cannot open the X display\n", argv[0]);
        return 2;
    }

    int result = 2;
    if (std::strcmp (argv[1], "prepare") == 0)
        result = prepare (display);
    else if (std::strcmp (argv[1], "hold") == 0)
    {
        prepare (display);
        for (;;)
            pause();
    }
    else if (std::strcmp (argv[1], "close") == 0 && argc >= 3)
        result = closeWindow (display, argv[2]);
    else
        std::fprintf (stderr, "%s: unknown command\n", argv[0]);

    XCloseDisplay (display);
    return result;
}
