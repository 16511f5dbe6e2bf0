// Launches a GUI program on an X server of its own and reports how long it took to put its first
// pixels into a real top-level window, and how much memory it holds once it has sat idle.
//
//   brevicue_launch_timer [--idle-ms N] [--timeout-ms N] [--verbose] -- program [arguments...]
//
// Prints one line: map_ms=... first_paint_ms=... peak_rss_kib=... rss_kib=... anonymous_kib=... windows=...
//
// Every top-level window created on the server is taken to be the program's, so run it on a
// server nobody else uses, without a window manager or compositor (xvfb-run -a). The clock starts
// just before fork(). All drawing on the screen is watched from before the launch, so none can
// slip past; the first paint is the first drawing inside a window after that window was mapped.
// The framework maps a first window, destroys it and maps a replacement; the figures are those of
// the window still alive at the end.

#include "DesktopSessionAtoms.h"
#include "ProcessMemory.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct Options
{
    int idleMs = 3000;
    int timeoutMs = 20000;
    bool verbose = false;
    std::vector<char*> command;
};

struct Box
{
    int x = 0, y = 0, width = 0, height = 0;

    bool overlaps (const Box& other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

struct WindowTimes
{
    Box geometry;
    long mappedAt = -1; // position in the event stream
    double mappedMs = -1.0;
    bool destroyed = false;
};

struct DrawingEvent
{
    long position = 0;
    double ms = 0.0;
    Box area;
};

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

bool parseOptions (int argc, char** argv, Options& options)
{
    int index = 1;

    for (; index < argc && std::strcmp (argv[index], "--") != 0; ++index)
    {
        if (std::strcmp (argv[index], "--verbose") == 0)
        {
            options.verbose = true;
            continue;
        }

        if (index + 1 >= argc)
            return false;

        if (std::strcmp (argv[index], "--idle-ms") == 0)
            options.idleMs = std::atoi (argv[++index]);
        else if (std::strcmp (argv[index], "--timeout-ms") == 0)
            options.timeoutMs = std::atoi (argv[++index]);
        else
            return false;
    }

    for (++index; index < argc; ++index)
        options.command.push_back (argv[index]);

    options.command.push_back (nullptr);
    return options.command.size() > 1;
}

/** Windows come and go while they are watched: one may be gone before its damage object is made,
    and input-only windows cannot carry one. Those requests fail harmlessly, so their errors are
    ignored instead of ending the program as Xlib's default handler would. */
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

pid_t launch (const Options& options)
{
    const auto pid = fork();

    if (pid == 0)
    {
        execvp (options.command[0], options.command.data());
        std::perror ("exec");
        _exit (127);
    }
    return pid;
}

void stop (pid_t pid)
{
    kill (pid, SIGTERM);

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
            return;
        usleep (10000);
    }

    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
}

/** Follows the top-level windows and every drawing on the screen, in the server's order. */
class EventWatcher
{
public:
    EventWatcher (Display* displayToUse, int damageEventBase, bool logEvents)
        : display (displayToUse)
        , root (DefaultRootWindow (displayToUse))
        , damageNotify (damageEventBase + XDamageNotify)
        , verbose (logEvents)
    {
    }

    void handle (XEvent& event, double nowMs)
    {
        ++position;
        log (event, nowMs);

        if (event.type == CreateNotify && event.xcreatewindow.parent == root)
        {
            const auto& created = event.xcreatewindow;
            windows[created.window].geometry = { created.x, created.y, created.width, created.height };
        }
        else if (event.type == ConfigureNotify && event.xconfigure.event == root)
        {
            const auto& configured = event.xconfigure;
            windows[configured.window].geometry = { configured.x, configured.y, configured.width,
                                                    configured.height };
        }
        else if (event.type == MapNotify && event.xmap.event == root)
        {
            auto& times = windows[event.xmap.window];
            times.mappedAt = position;
            times.mappedMs = nowMs;
        }
        else if (event.type == DestroyNotify && event.xdestroywindow.event == root)
        {
            windows[event.xdestroywindow.window].destroyed = true;
        }
        else if (event.type == damageNotify)
        {
            const auto& damage = reinterpret_cast<XDamageNotifyEvent&> (event);
            drawings.push_back (
                { position, nowMs, { damage.area.x, damage.area.y, damage.area.width, damage.area.height } });
        }
    }

    /** The last mapped top-level window still alive, or nullptr. */
    const WindowTimes* survivor() const
    {
        const WindowTimes* found = nullptr;

        for (const auto& entry : windows)
        {
            const auto& times = entry.second;
            if (! times.destroyed && times.mappedAt >= 0 &&
                (found == nullptr || times.mappedAt > found->mappedAt))
                found = &times;
        }
        return found;
    }

    /** When the first drawing into that window after its mapping reached the screen; -1 if none. */
    double firstPaintMs (const WindowTimes& window) const
    {
        for (const auto& drawing : drawings)
            if (drawing.position > window.mappedAt && drawing.area.overlaps (window.geometry))
                return drawing.ms;

        return -1.0;
    }

    size_t windowCount() const { return windows.size(); }

private:
    void log (const XEvent& event, double nowMs) const
    {
        if (! verbose)
            return;

        if (event.type == damageNotify)
        {
            const auto& area = reinterpret_cast<const XDamageNotifyEvent&> (event).area;
            std::fprintf (stderr, "%9.2f ms  drawing %dx%d at %d,%d\n", nowMs, area.width, area.height,
                          area.x, area.y);
        }
        else if (event.type == CreateNotify || event.type == MapNotify || event.type == DestroyNotify ||
                 event.type == ConfigureNotify || event.type == UnmapNotify)
        {
            static const char* const names[] = { "",       "",        "",      "",    "", "", "",         "",
                                                 "",       "",        "",      "",    "", "", "",         "",
                                                 "create", "destroy", "unmap", "map", "", "", "configure" };
            // Every one of these events names the window concerned right after the event window.
            std::fprintf (stderr, "%9.2f ms  %s 0x%lx\n", nowMs, names[event.type],
                          event.xcreatewindow.window);
        }
    }

    Display* display;
    Window root;
    int damageNotify;
    bool verbose;
    long position = 0;
    std::map<Window, WindowTimes> windows;
    std::vector<DrawingEvent> drawings;
};

/** Handles every event that arrives within `durationMs`; returns false if the program ended. */
bool pumpEvents (Display* display, EventWatcher& watcher, Clock::time_point start, double untilMs, pid_t pid)
{
    pollfd connection { ConnectionNumber (display), POLLIN, 0 };

    while (millisecondsSince (start) < untilMs)
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            watcher.handle (event, millisecondsSince (start));
        }

        if (waitpid (pid, nullptr, WNOHANG) == pid)
            return false;

        if (const auto* window = watcher.survivor();
            window != nullptr && watcher.firstPaintMs (*window) >= 0.0)
            return true;

        poll (&connection, 1, 5);
    }
    return true;
}

/** Keeps handling events (so the server is never held up by a full queue) while the program sits
    idle after its first frame. */
void idle (Display* display, EventWatcher& watcher, Clock::time_point start, int idleMs)
{
    const auto until = millisecondsSince (start) + idleMs;
    pollfd connection { ConnectionNumber (display), POLLIN, 0 };

    while (millisecondsSince (start) < until)
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            watcher.handle (event, millisecondsSince (start));
        }
        poll (&connection, 1, 20);
    }
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parseOptions (argc, argv, options))
    {
        std::fprintf (stderr,
                      "usage: %s [--idle-ms N] [--timeout-ms N] [--verbose] -- program [arguments...]\n",
                      argv[0]);
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "cannot open the X display\n");
        return 2;
    }

    int damageEventBase = 0;
    int damageErrorBase = 0;
    if (! XDamageQueryExtension (display, &damageEventBase, &damageErrorBase))
    {
        std::fprintf (stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }

    XSetErrorHandler (ignoreXError);
    brevicue::bench::internWindowManagerAtoms (display);
    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
    // Without a compositor every window draws into the screen, so the root's damage object sees
    // all drawing, already before any window of the program exists.
    XDamageCreate (display, DefaultRootWindow (display), XDamageReportRawRectangles);
    XSync (display, False);

    EventWatcher watcher (display, damageEventBase, options.verbose);
    const auto start = Clock::now();
    const auto pid = launch (options);

    if (pid < 0 || ! pumpEvents (display, watcher, start, options.timeoutMs, pid))
    {
        std::fprintf (stderr, "the program ended before showing a window\n");
        return 1;
    }

    // The window that is painted first may still be replaced: the figures are taken from the one
    // alive after the idle period.
    idle (display, watcher, start, options.idleMs);
    const auto memory = brevicue::bench::readMemory (pid);
    stop (pid);

    const auto* window = watcher.survivor();
    const auto firstPaintMs = window != nullptr ? watcher.firstPaintMs (*window) : -1.0;

    if (firstPaintMs < 0.0)
    {
        std::fprintf (stderr, "no painted window within %d ms\n", options.timeoutMs);
        return 1;
    }

    const auto mappedMs = window->mappedMs;

    std::printf (
        "map_ms=%.2f first_paint_ms=%.2f peak_rss_kib=%ld rss_kib=%ld anonymous_kib=%ld windows=%zu\n",
        mappedMs, firstPaintMs, memory.peakResidentKib, memory.residentKib, memory.anonymousKib,
        watcher.windowCount());

    XCloseDisplay (display);
    return 0;
}
