// Launches a GUI program on an X server of its own and reports how long it took to put its first
// pixels into a real top-level window, and how much memory it holds once it has sat idle.
//
//   brevicue_launch_timer [--idle-ms N] [--timeout-ms N] -- program [arguments...]
//
// Prints one line: map_ms=... first_paint_ms=... peak_rss_kib=... rss_kib=... windows=...
//
// Every top-level window created on the server is taken to be the program's, so run it on a
// server nobody else uses (xvfb-run -a). The clock starts just before fork(). A damage object is
// attached to each top-level window as soon as it is created, so no drawing can slip past between
// mapping and watching. The framework maps a first window, destroys it and maps a replacement;
// the figures are those of the window still alive at the end.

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
    std::vector<char*> command;
};

struct WindowTimes
{
    Damage damage = 0;
    double mappedMs = -1.0;
    double firstDamageMs = -1.0;
    bool destroyed = false;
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

/** A desktop session has these atoms before any program starts; on a bare server the framework
    would otherwise skip the window-manager protocol and do less work than it does for users. */
void internWindowManagerAtoms (Display* display)
{
    const char* names[] = { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                            "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                            "_NET_WM_STATE", "_NET_WM_ICON", "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS" };

    for (const auto* name : names)
        XInternAtom (display, name, False);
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

/** VmHWM (peak resident set) and VmRSS of a running process, in KiB; 0 when unreadable. */
std::pair<long, long> residentMemoryKib (pid_t pid)
{
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
    long peak = 0;
    long current = 0;

    for (std::string line; std::getline (status, line);)
    {
        if (line.rfind ("VmHWM:", 0) == 0)
            peak = std::atol (line.c_str() + 6);
        else if (line.rfind ("VmRSS:", 0) == 0)
            current = std::atol (line.c_str() + 6);
    }
    return { peak, current };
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

class EventWatcher
{
public:
    EventWatcher (Display* displayToUse, int damageEventBase)
        : display (displayToUse)
        , damageNotify (damageEventBase + XDamageNotify)
    {
    }

    void handle (const XEvent& event, double nowMs)
    {
        if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow (display))
            watch (event.xcreatewindow.window);
        else if (event.type == MapNotify && event.xmap.event == DefaultRootWindow (display))
            windows[event.xmap.window].mappedMs = nowMs;
        else if (event.type == DestroyNotify && event.xdestroywindow.event == DefaultRootWindow (display))
            windows[event.xdestroywindow.window].destroyed = true;
        else if (event.type == damageNotify)
            noteDamage (reinterpret_cast<const XDamageNotifyEvent&> (event), nowMs);
    }

    /** The last mapped top-level window still alive, or nullptr. */
    const WindowTimes* survivor() const
    {
        const WindowTimes* found = nullptr;

        for (const auto& [window, times] : windows)
            if (! times.destroyed && times.mappedMs >= 0.0 && (found == nullptr || times.mappedMs > found->mappedMs))
                found = &times;

        return found;
    }

    size_t windowCount() const { return windows.size(); }

private:
    void watch (Window window)
    {
        auto& times = windows[window];
        times.damage = XDamageCreate (display, window, XDamageReportNonEmpty);
    }

    void noteDamage (const XDamageNotifyEvent& event, double nowMs)
    {
        auto found = windows.find (event.drawable);
        if (found == windows.end())
            return;

        auto& times = found->second;
        if (times.firstDamageMs < 0.0 && times.mappedMs >= 0.0)
            times.firstDamageMs = nowMs;

        // Only the first drawing matters: acknowledge it and stop listening to this window.
        XDamageSubtract (display, event.damage, None, None);
        if (times.firstDamageMs >= 0.0 && times.damage != 0)
        {
            XDamageDestroy (display, times.damage);
            times.damage = 0;
        }
    }

    Display* display;
    int damageNotify;
    std::map<Window, WindowTimes> windows;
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

        if (const auto* window = watcher.survivor(); window != nullptr && window->firstDamageMs >= 0.0)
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
        std::fprintf (stderr, "usage: %s [--idle-ms N] [--timeout-ms N] -- program [arguments...]\n", argv[0]);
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

    internWindowManagerAtoms (display);
    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
    XSync (display, False);

    EventWatcher watcher (display, damageEventBase);
    const auto start = Clock::now();
    const auto pid = launch (options);

    if (pid < 0 || ! pumpEvents (display, watcher, start, options.timeoutMs, pid))
    {
        std::fprintf (stderr, "the program ended before showing a window\n");
        return 1;
    }

    const auto* window = watcher.survivor();
    if (window == nullptr || window->firstDamageMs < 0.0)
    {
        stop (pid);
        std::fprintf (stderr, "no painted window within %d ms\n", options.timeoutMs);
        return 1;
    }

    const auto mappedMs = window->mappedMs;
    const auto firstPaintMs = window->firstDamageMs;

    idle (display, watcher, start, options.idleMs);
    const auto [peakKib, currentKib] = residentMemoryKib (pid);
    stop (pid);

    std::printf ("map_ms=%.2f first_paint_ms=%.2f peak_rss_kib=%ld rss_kib=%ld windows=%zu\n", mappedMs,
                 firstPaintMs, peakKib, currentKib, watcher.windowCount());

    XCloseDisplay (display);
    return 0;
}
