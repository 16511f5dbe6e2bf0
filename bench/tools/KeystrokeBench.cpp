// Launches a GUI program on an X server of its own, types into its window through XTEST and
// times every key from the moment it is sent to the window's next drawing (X DAMAGE); also the
// process's CPU time per key, optionally clicks two of its buttons in turn, and reads its memory
// once it has sat idle.
//
//   brevicue_keystroke_bench [options] -- program [arguments...]
//
// The program prints one line on stdout once the field to type into holds the keyboard focus:
//   ready key=value ...
// Entries the bench uses, in the window's pixels from its top-left corner: `type_at=X,Y`, where it
// clicks once before typing (as a user clicks into a field; the framework may otherwise hand the
// focus back to the window when it handles the window's focus-in late), and `add=X,Y` and
// `remove=X,Y`, two buttons clicked in turn when --clicks is given. Every other entry is passed
// through to the report.
//
// Keys are sent one at a time: press, wait for the window's first drawing after it, release, then
// wait until the window has drawn nothing and the program has been idle for the gap before the
// next key, so that every drawing is charged to the key that caused it. Run it on a server nobody else uses,
// without a window manager or compositor (xvfb-run -a): every top-level window created there is taken to be
// the program's.

#include "DesktopSessionAtoms.h"
#include "ProcessMemory.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using brevicue::bench::Memory;
using brevicue::bench::readMemory;

using Clock = std::chrono::steady_clock;

const char* const usage =
    "usage: brevicue_keystroke_bench [options] -- program [arguments...]\n"
    "\n"
    "  --keys N            keys timed (default 200)\n"
    "  --warmup N          keys sent first and not timed (default 20)\n"
    "  --pattern K1,K2...  X keysym names typed in turn (default BackSpace,1,BackSpace,2)\n"
    "  --gap-ms N          quiet time the window must keep before the next key (default 40)\n"
    "  --key-timeout-ms N  longest wait for the drawing after a key or click (default 2000)\n"
    "  --ready-timeout-ms N  longest wait for the program's ready line (default 180000)\n"
    "  --clicks N          rounds of clicking add= then remove= from the ready line (default 0)\n"
    "  --idle-ms N         idle time before the memory is read (default 3000)\n"
    "  --label NAME        name of the program in the report (default the program's file name)\n"
    "  --json              one JSON object instead of the table\n";

struct Options
{
    int keys = 200;
    int warmup = 20;
    std::vector<std::string> pattern { "BackSpace", "1", "BackSpace", "2" };
    int gapMs = 40;
    int keyTimeoutMs = 2000;
    int readyTimeoutMs = 180000;
    int clicks = 0;
    int idleMs = 3000;
    std::string label;
    bool json = false;
    std::vector<char*> command;
};

/** The program under test while it runs, so that a failure does not leave it behind. */
pid_t runningChild = -1;

/** Exits with a message naming what went wrong; `status` 2 for a bad invocation or environment,
    1 for a program that did not behave. */
[[noreturn]] void fail (int status, const std::string& message)
{
    std::fprintf (stderr, "brevicue_keystroke_bench: %s\n", message.c_str());
    if (runningChild > 0)
    {
        kill (runningChild, SIGKILL);
        waitpid (runningChild, nullptr, 0);
    }
    std::exit (status);
}

std::vector<std::string> split (const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream (text);
    for (std::string part; std::getline (stream, part, separator);)
        if (! part.empty())
            parts.push_back (part);
    return parts;
}

int readCount (const char* name, const char* value, int lowest)
{
    char* end = nullptr;
    const auto number = std::strtol (value, &end, 10);
    if (end == value || *end != '\0' || number < lowest || number > 1000000)
        fail (2, std::string ("bad value for ") + name + ": '" + value + "'");
    return static_cast<int> (number);
}

Options parseOptions (int argc, char** argv)
{
    Options options;
    int index = 1;

    for (; index < argc && std::strcmp (argv[index], "--") != 0; ++index)
    {
        const std::string name = argv[index];

        if (name == "--help")
        {
            std::printf ("%s", usage);
            std::exit (0);
        }
        if (name == "--json")
        {
            options.json = true;
            continue;
        }
        if (index + 1 >= argc)
            fail (2, "unknown option or missing value: " + name + "\n" + usage);

        const char* value = argv[++index];

        if (name == "--keys")
            options.keys = readCount ("--keys", value, 1);
        else if (name == "--warmup")
            options.warmup = readCount ("--warmup", value, 0);
        else if (name == "--pattern")
            options.pattern = split (value, ',');
        else if (name == "--gap-ms")
            options.gapMs = readCount ("--gap-ms", value, 1);
        else if (name == "--key-timeout-ms")
            options.keyTimeoutMs = readCount ("--key-timeout-ms", value, 1);
        else if (name == "--ready-timeout-ms")
            options.readyTimeoutMs = readCount ("--ready-timeout-ms", value, 1);
        else if (name == "--clicks")
            options.clicks = readCount ("--clicks", value, 0);
        else if (name == "--idle-ms")
            options.idleMs = readCount ("--idle-ms", value, 0);
        else if (name == "--label")
            options.label = value;
        else
            fail (2, "unknown option: " + name + "\n" + usage);
    }

    for (++index; index < argc; ++index)
        options.command.push_back (argv[index]);

    if (options.command.empty())
        fail (2, std::string ("no program given\n") + usage);
    if (options.pattern.empty())
        fail (2, "--pattern names no key");
    if (options.label.empty())
        options.label = options.command.front();

    options.command.push_back (nullptr);
    return options;
}

double millisecondsBetween (Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli> (to - from).count();
}

//==============================================================================
/** The program under test, its stdout read through a pipe. */
class Child
{
public:
    explicit Child (std::vector<char*>& command)
    {
        int fds[2];
        if (pipe (fds) != 0)
            fail (2, "cannot create a pipe");

        pid = fork();
        if (pid < 0)
            fail (2, "cannot fork");

        if (pid == 0)
        {
            dup2 (fds[1], STDOUT_FILENO);
            close (fds[0]);
            close (fds[1]);
            execvp (command[0], command.data());
            std::perror (command[0]);
            _exit (127);
        }

        runningChild = pid;
        close (fds[1]);
        output = fds[0];
        fcntl (output, F_SETFL, O_NONBLOCK);
    }

    ~Child() { stop(); }

    pid_t getPid() const { return pid; }
    int getOutput() const { return output; }

    /** Reads what the program wrote; returns its complete lines. */
    std::vector<std::string> readLines()
    {
        char buffer[4096];
        for (;;)
        {
            const auto count = read (output, buffer, sizeof (buffer));
            if (count <= 0)
                break;
            pending.append (buffer, static_cast<size_t> (count));
        }

        std::vector<std::string> lines;
        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            lines.push_back (pending.substr (0, end));
            pending.erase (0, end + 1);
        }
        return lines;
    }

    /** A description of how the program ended, if it has. */
    std::optional<std::string> ended()
    {
        int status = 0;
        if (pid <= 0 || waitpid (pid, &status, WNOHANG) != pid)
            return std::nullopt;

        pid = -1;
        runningChild = -1;
        if (WIFEXITED (status))
            return "exited with status " + std::to_string (WEXITSTATUS (status));
        return "was killed by signal " + std::to_string (WTERMSIG (status));
    }

    void stop()
    {
        if (pid <= 0)
            return;

        kill (pid, SIGTERM);
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                runningChild = -1;
                return;
            }
            usleep (10000);
        }
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
        runningChild = -1;
    }

private:
    pid_t pid = -1;
    int output = -1;
    std::string pending;
};

/** User plus system CPU time of every thread of the process so far, in milliseconds. */
double processCpuMs (pid_t pid)
{
    std::ifstream file ("/proc/" + std::to_string (pid) + "/stat");
    std::string stat;
    std::getline (file, stat);

    // The command name in parentheses may hold blanks; the fields after it are plain numbers.
    const auto close = stat.rfind (')');
    if (close == std::string::npos)
        fail (1, "cannot read /proc/" + std::to_string (pid) + "/stat");

    std::istringstream fields (stat.substr (close + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
        values.push_back (value);

    // utime and stime are fields 14 and 15 of the whole line, 12th and 13th after the name.
    if (values.size() < 13)
        fail (1, "unexpected /proc/" + std::to_string (pid) + "/stat");

    const auto ticks = std::stod (values[11]) + std::stod (values[12]);
    return ticks * 1000.0 / static_cast<double> (sysconf (_SC_CLK_TCK));
}

/** Time on the CPU of the process's live threads so far, in milliseconds, to the nanosecond
    (/proc/<pid>/task/<tid>/schedstat); threads that have ended are not counted. Used where the
    clock ticks of /proc/<pid>/stat are too coarse: for a single click. */
double threadsCpuMs (pid_t pid)
{
    const auto tasks = "/proc/" + std::to_string (pid) + "/task";
    auto* folder = opendir (tasks.c_str());
    if (folder == nullptr)
        fail (1, "cannot read " + tasks);

    double nanoseconds = 0.0;
    while (const auto* entry = readdir (folder))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat (tasks + "/" + entry->d_name + "/schedstat");
        double onCpu = 0.0;
        if (schedstat >> onCpu)
            nanoseconds += onCpu;
    }
    closedir (folder);
    return nanoseconds / 1.0e6;
}

//==============================================================================
struct Summary
{
    size_t count = 0;
    double p50 = 0.0, p95 = 0.0, max = 0.0;
};

/** Nearest-rank percentiles. */
Summary summarise (std::vector<double> values)
{
    Summary summary;
    summary.count = values.size();
    if (values.empty())
        return summary;

    std::sort (values.begin(), values.end());
    const auto rank = [&] (double fraction)
    {
        const auto position =
            static_cast<size_t> (std::ceil (fraction * static_cast<double> (values.size())));
        return values[std::max<size_t> (position, 1) - 1];
    };
    summary.p50 = rank (0.50);
    summary.p95 = rank (0.95);
    summary.max = values.back();
    return summary;
}

/** How long one input took to show: to the first drawing after it, and to the last drawing
    before the window went quiet. */
struct Response
{
    double firstMs = 0.0;
    double settledMs = 0.0;
};

struct Series
{
    std::vector<double> firstMs, settledMs, cpuMs; // cpuMs: per click
    double cpuMsPerKey = 0.0;                      // /proc/<pid>/stat utime + stime, over all keys
    double threadsCpuMsPerKey = 0.0;               // the threads' schedstat, over all keys

    void add (const Response& response, std::optional<double> cpu = {})
    {
        firstMs.push_back (response.firstMs);
        settledMs.push_back (response.settledMs);
        if (cpu)
            cpuMs.push_back (*cpu);
    }
};

//==============================================================================
/** The X side: the program's top-level windows, drawing into the one being typed into, and the
    fake input. */
class XSide
{
public:
    XSide()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            fail (2, "cannot open the X display (DISPLAY='" +
                         std::string (std::getenv ("DISPLAY") ? std::getenv ("DISPLAY") : "") + "')");

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
            fail (2, "the X server has no XTEST extension");
        if (! XDamageQueryExtension (display, &damageEventBase, &errorBase))
            fail (2, "the X server has no DAMAGE extension");

        XSetErrorHandler (ignoreXError);
        brevicue::bench::internWindowManagerAtoms (display);
        root = DefaultRootWindow (display);
        XSelectInput (display, root, SubstructureNotifyMask);
        XSync (display, False);
    }

    ~XSide()
    {
        if (damage != 0)
            XDamageDestroy (display, damage);
        XCloseDisplay (display);
    }

    int connection() const { return ConnectionNumber (display); }

    /** Handles the events that have arrived; returns how many drawings into the watched window
        they held and when the last one was handled. */
    int handleEvents (Clock::time_point& lastDrawing)
    {
        int drawings = 0;
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == damageEventBase + XDamageNotify)
            {
                ++drawings;
                lastDrawing = Clock::now();
            }
            else if (event.type == MapNotify && event.xmap.event == root)
                mapped.push_back (event.xmap.window);
            else if (event.type == DestroyNotify && event.xdestroywindow.event == root)
                destroyed.push_back (event.xdestroywindow.window);
        }
        return drawings;
    }

    /** The last mapped top-level window that still exists; 0 if none. */
    Window survivor() const
    {
        for (auto window = mapped.rbegin(); window != mapped.rend(); ++window)
            if (std::find (destroyed.begin(), destroyed.end(), *window) == destroyed.end())
                return *window;
        return 0;
    }

    void watchDrawingInto (Window window)
    {
        watched = window;
        damage = XDamageCreate (display, window, XDamageReportRawRectangles);
        XSync (display, False);
    }

    /** The watched window's position and size on the screen. */
    std::pair<std::pair<int, int>, std::pair<int, int>> watchedGeometry()
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, watched, &attributes);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, watched, root, 0, 0, &x, &y, &child);
        return { { x, y }, { attributes.width, attributes.height } };
    }

    std::pair<int, int> screenSize() const
    {
        return { DisplayWidth (display, DefaultScreen (display)),
                 DisplayHeight (display, DefaultScreen (display)) };
    }

    KeyCode keycodeFor (const std::string& name)
    {
        const auto keysym = XStringToKeysym (name.c_str());
        const auto keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode (display, keysym);
        if (keycode == 0)
            fail (2, "no key on this X server types '" + name + "'");
        return static_cast<KeyCode> (keycode);
    }

    void key (KeyCode keycode, bool press)
    {
        XTestFakeKeyEvent (display, keycode, press ? True : False, CurrentTime);
        XFlush (display);
    }

    void movePointer (int x, int y)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XFlush (display);
    }

    void button (bool press)
    {
        XTestFakeButtonEvent (display, 1, press ? True : False, CurrentTime);
        XFlush (display);
    }

private:
    static int ignoreXError (Display*, XErrorEvent*) { return 0; }

    Display* display = nullptr;
    Window root = 0;
    Window watched = 0;
    Damage damage = 0;
    int damageEventBase = 0;
    std::vector<Window> mapped, destroyed;
};

//==============================================================================
class Bench
{
public:
    Bench (const Options& optionsToUse, XSide& screenToUse, Child& childToUse)
        : options (optionsToUse)
        , screen (screenToUse)
        , child (childToUse)
    {
    }

    /** Waits for the ready line and returns its entries. */
    std::map<std::string, std::string> waitForReadyLine()
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds (options.readyTimeoutMs);

        while (Clock::now() < deadline)
        {
            for (const auto& line : child.readLines())
            {
                if (line.rfind ("ready", 0) != 0)
                    continue;

                std::map<std::string, std::string> entries;
                for (const auto& entry : split (line.substr (5), ' '))
                    if (const auto equals = entry.find ('='); equals != std::string::npos)
                        entries[entry.substr (0, equals)] = entry.substr (equals + 1);
                return entries;
            }

            if (const auto how = child.ended())
                fail (1, options.label + " " + *how + " before printing its ready line");

            waitForInput (50, true);
            handleWindowEvents();
        }
        fail (1, options.label + " printed no ready line within " + std::to_string (options.readyTimeoutMs) +
                     " ms");
    }

    void watchTheWindow()
    {
        // The ready line comes once the field has the focus, which takes a mapped window.
        const auto deadline = Clock::now() + std::chrono::seconds (5);
        for (handleWindowEvents(); screen.survivor() == 0 && Clock::now() < deadline; handleWindowEvents())
            waitForInput (20, true);

        if (screen.survivor() == 0)
            fail (1, "the window of " + options.label + " never appeared");

        screen.watchDrawingInto (screen.survivor());
    }

    /** Moves the pointer out of the window, where it neither hovers nor raises tooltips. */
    void parkPointer()
    {
        const auto [position, size] = screen.watchedGeometry();
        const auto [screenWidth, screenHeight] = screen.screenSize();
        const std::pair<int, int> corners[] = {
            { 0, 0 }, { screenWidth - 1, 0 }, { 0, screenHeight - 1 }, { screenWidth - 1, screenHeight - 1 }
        };

        for (const auto& [x, y] : corners)
        {
            const auto inside = x >= position.first && x < position.first + size.first &&
                                y >= position.second && y < position.second + size.second;
            if (! inside)
            {
                screen.movePointer (x, y);
                return;
            }
        }
    }

    /** Waits until the window has drawn nothing for `quietMs` (at most `longestMs`). */
    void waitForQuiet (int quietMs, int longestMs)
    {
        const auto start = Clock::now();
        auto lastDrawing = start;

        while (millisecondsBetween (start, Clock::now()) < longestMs)
        {
            screen.handleEvents (lastDrawing);
            const auto quiet = millisecondsBetween (lastDrawing, Clock::now());
            if (quiet >= quietMs)
                return;
            waitForInput (static_cast<int> (quietMs - quiet) + 1, false);
        }
    }

    /** Sends one input (`send`), waits for the first drawing after it, then `afterFirst` (e.g. the
        key's release), then quiet for the gap. Fails naming `what` when nothing is drawn. */
    template <typename Send, typename AfterFirst>
    Response timeInput (const std::string& what, Send&& send, AfterFirst&& afterFirst)
    {
        auto lastDrawing = Clock::now();
        screen.handleEvents (lastDrawing);

        const auto sent = Clock::now();
        send();

        const auto deadline = sent + std::chrono::milliseconds (options.keyTimeoutMs);
        while (screen.handleEvents (lastDrawing) == 0)
        {
            if (Clock::now() >= deadline)
                fail (1, what + " produced no drawing in the window of " + options.label + " within " +
                             std::to_string (options.keyTimeoutMs) + " ms");
            if (const auto how = child.ended())
                fail (1, options.label + " " + *how + " after " + what);
            waitForInput (static_cast<int> (millisecondsBetween (Clock::now(), deadline)) + 1, false);
        }

        Response response;
        response.firstMs = millisecondsBetween (sent, lastDrawing);
        afterFirst();

        // The input is done once the window has drawn nothing for the gap and the program has
        // been idle meanwhile: an input may draw twice with a pause in between (the field first,
        // the rest of the screen after the model's change message), and the second drawing must
        // not be charged to the next input.
        auto windowStart = lastDrawing;
        auto cpuAtWindowStart = threadsCpuMs (child.getPid());

        for (;;)
        {
            if (screen.handleEvents (lastDrawing) > 0)
            {
                windowStart = lastDrawing;
                cpuAtWindowStart = threadsCpuMs (child.getPid());
            }

            const auto quiet = millisecondsBetween (windowStart, Clock::now());
            if (quiet >= options.gapMs)
            {
                const auto cpu = threadsCpuMs (child.getPid());
                if (cpu - cpuAtWindowStart < idleCpuFraction * options.gapMs)
                    break;
                windowStart = Clock::now();
                cpuAtWindowStart = cpu;
                continue;
            }
            if (millisecondsBetween (sent, Clock::now()) > options.keyTimeoutMs)
                fail (1, "the window of " + options.label + " kept drawing or working for " +
                             std::to_string (options.keyTimeoutMs) + " ms after " + what);
            waitForInput (static_cast<int> (options.gapMs - quiet) + 1, false);
        }

        response.settledMs = millisecondsBetween (sent, lastDrawing);
        return response;
    }

    /** Types warmup + keys keys; returns the timed ones and the CPU time they cost. */
    Series type()
    {
        std::vector<KeyCode> keycodes;
        for (const auto& name : options.pattern)
            keycodes.push_back (screen.keycodeFor (name));

        Series series;
        double cpuBefore = 0.0;
        double threadsCpuBefore = 0.0;
        const auto total = options.warmup + options.keys;

        for (int index = 0; index < total; ++index)
        {
            if (index == options.warmup)
            {
                cpuBefore = processCpuMs (child.getPid());
                threadsCpuBefore = threadsCpuMs (child.getPid());
            }

            const auto patternIndex = static_cast<size_t> (index) % keycodes.size();
            const auto keycode = keycodes[patternIndex];
            const auto what =
                "key " + std::to_string (index + 1) + " (" + options.pattern[patternIndex] + ")";
            const auto response = timeInput (
                what, [&] { screen.key (keycode, true); }, [&] { screen.key (keycode, false); });

            if (index >= options.warmup)
                series.add (response);
        }

        series.cpuMsPerKey = (processCpuMs (child.getPid()) - cpuBefore) / options.keys;
        series.threadsCpuMsPerKey = (threadsCpuMs (child.getPid()) - threadsCpuBefore) / options.keys;
        return series;
    }

    /** A point given in the window's pixels, on the screen. */
    std::pair<int, int> toScreen (std::pair<int, int> inWindow)
    {
        const auto position = screen.watchedGeometry().first;
        return { position.first + inWindow.first, position.second + inWindow.second };
    }

    /** Fails unless (x, y) lies in the visible part of the window: a click elsewhere would not
        reach the control the ready line named. */
    void checkClickable (const std::string& name, std::pair<int, int> at)
    {
        const auto [position, size] = screen.watchedGeometry();
        const auto [screenWidth, screenHeight] = screen.screenSize();
        const auto [x, y] = at;
        const auto inWindow = x >= position.first && x < position.first + size.first &&
                              y >= position.second && y < position.second + size.second;
        const auto onScreen = x >= 0 && x < screenWidth && y >= 0 && y < screenHeight;

        if (! inWindow || ! onScreen)
            fail (1, name + "=" + std::to_string (x) + "," + std::to_string (y) +
                         " lies outside the visible window (" + std::to_string (size.first) + "x" +
                         std::to_string (size.second) + " at " + std::to_string (position.first) + "," +
                         std::to_string (position.second) + " on a " + std::to_string (screenWidth) + "x" +
                         std::to_string (screenHeight) + " screen)");
    }

    /** Clicks into the field to type into and lets the window settle. */
    void clickInto (std::pair<int, int> at)
    {
        screen.movePointer (at.first, at.second);
        screen.button (true);
        screen.button (false);
        waitForQuiet (100, 2000);
    }

    /** Clicks a button at (x, y): moves there and lets the hover settle, presses and lets that
        settle, then times the release, which is where a button acts. CPU time covers the press
        and the release. */
    void click (const std::string& name, std::pair<int, int> at, Series* into)
    {
        screen.movePointer (at.first, at.second);
        waitForQuiet (100, 2000);

        const auto cpuBefore = threadsCpuMs (child.getPid());
        waitForQuiet (options.gapMs, 2000);
        screen.button (true);
        waitForQuiet (options.gapMs, 2000);
        const auto response = timeInput (
            "a click on " + name + " at " + std::to_string (at.first) + "," + std::to_string (at.second),
            [&] { screen.button (false); }, [] {});
        const auto cpuMs = threadsCpuMs (child.getPid()) - cpuBefore;

        if (into != nullptr)
            into->add (response, cpuMs);
    }

    /** Sleeps until the X server (and, if asked, the program's output) has something to read,
        or `timeoutMs` passed. */
    void waitForInput (int timeoutMs, bool includeChildOutput)
    {
        pollfd descriptors[2] = { { screen.connection(), POLLIN, 0 }, { child.getOutput(), POLLIN, 0 } };
        poll (descriptors, includeChildOutput ? 2 : 1, std::max (timeoutMs, 0));
    }

    /** Keeps track of the top-level windows while nothing is being timed. */
    void handleWindowEvents()
    {
        auto lastDrawing = Clock::now();
        screen.handleEvents (lastDrawing);
    }

    void idle (int milliseconds)
    {
        const auto start = Clock::now();
        auto lastDrawing = start;
        while (millisecondsBetween (start, Clock::now()) < milliseconds)
        {
            screen.handleEvents (lastDrawing);
            child.readLines();
            waitForInput (20, true);
        }
    }

private:
    /** The share of the gap the program may spend on the CPU and still count as idle (timers). */
    static constexpr double idleCpuFraction = 0.1;

    const Options& options;
    XSide& screen;
    Child& child;
};

std::pair<int, int> readPoint (const std::map<std::string, std::string>& entries, const std::string& key)
{
    const auto found = entries.find (key);
    const auto parts = found == entries.end() ? std::vector<std::string> {} : split (found->second, ',');
    if (parts.size() != 2)
        fail (1, "the ready line gives no position " + key + "=X,Y");
    return { std::atoi (parts[0].c_str()), std::atoi (parts[1].c_str()) };
}

std::string jsonString (const std::string& text)
{
    std::string quoted = "\"";
    for (const auto character : text)
    {
        if (character == '"' || character == '\\')
            quoted += '\\';
        quoted += character;
    }
    return quoted + "\"";
}

/** The percentiles, and every value in the order measured. */
std::string jsonSummary (const std::vector<double>& values)
{
    const auto summary = summarise (values);
    char buffer[160];
    std::snprintf (buffer, sizeof (buffer),
                   "{\"count\": %zu, \"p50\": %.3f, \"p95\": %.3f, \"max\": %.3f, \"values\": [",
                   summary.count, summary.p50, summary.p95, summary.max);
    std::string json = buffer;

    for (size_t index = 0; index < values.size(); ++index)
    {
        std::snprintf (buffer, sizeof (buffer), "%s%.3f", index == 0 ? "" : ", ", values[index]);
        json += buffer;
    }
    return json + "]}";
}

void printJson (const Options& options, const std::map<std::string, std::string>& ready, const Series& keys,
                const Series& add, const Series& remove, const Memory& memory)
{
    std::printf ("{\"program\": %s, \"ready\": {", jsonString (options.label).c_str());
    const char* separator = "";
    for (const auto& [key, value] : ready)
    {
        std::printf ("%s%s: %s", separator, jsonString (key).c_str(), jsonString (value).c_str());
        separator = ", ";
    }
    std::printf ("}");

    std::printf (", \"keys\": {\"first_ms\": %s, \"settled_ms\": %s, \"cpu_ms_per_key\": %.4f, "
                 "\"threads_cpu_ms_per_key\": %.4f}",
                 jsonSummary (keys.firstMs).c_str(), jsonSummary (keys.settledMs).c_str(), keys.cpuMsPerKey,
                 keys.threadsCpuMsPerKey);

    for (const auto& [name, series] :
         { std::pair<const char*, const Series*> { "add", &add }, { "remove", &remove } })
        if (! series->firstMs.empty())
            std::printf (", \"%s_click\": {\"first_ms\": %s, \"settled_ms\": %s, \"cpu_ms\": %s}", name,
                         jsonSummary (series->firstMs).c_str(), jsonSummary (series->settledMs).c_str(),
                         jsonSummary (series->cpuMs).c_str());

    std::printf (", \"memory_kib\": {\"peak_resident\": %ld, \"resident\": %ld, \"anonymous\": %ld, "
                 "\"private_dirty\": %ld}}\n",
                 memory.peakResidentKib, memory.residentKib, memory.anonymousKib, memory.privateDirtyKib);
}

double mebibytes (long kib)
{
    return static_cast<double> (kib) / 1024.0;
}

void printTable (const Options& options, const Series& keys, const Series& add, const Series& remove,
                 const Memory& memory)
{
    std::printf ("%s\n%-28s %9s %9s %9s\n", options.label.c_str(), "", "p50", "p95", "max");
    const auto row = [] (const char* name, const std::vector<double>& values)
    {
        if (values.empty())
            return;
        const auto summary = summarise (values);
        std::printf ("%-28s %9.2f %9.2f %9.2f\n", name, summary.p50, summary.p95, summary.max);
    };
    row ("key to first drawing, ms", keys.firstMs);
    row ("key to last drawing, ms", keys.settledMs);
    row ("add click to drawing, ms", add.firstMs);
    row ("add click, CPU ms", add.cpuMs);
    row ("remove click to drawing, ms", remove.firstMs);
    row ("remove click, CPU ms", remove.cpuMs);
    std::printf ("CPU per key: %.3f ms over %d keys (threads' schedstat: %.3f ms)\n", keys.cpuMsPerKey,
                 options.keys, keys.threadsCpuMsPerKey);
    std::printf (
        "memory after %d ms idle: peak resident %.2f MiB, anonymous %.2f MiB, private dirty %.2f MiB\n",
        options.idleMs, mebibytes (memory.peakResidentKib), mebibytes (memory.anonymousKib),
        mebibytes (memory.privateDirtyKib));
}
} // namespace

int main (int argc, char** argv)
{
    auto options = parseOptions (argc, argv);
    XSide screen;
    Child child (options.command);
    Bench bench (options, screen, child);

    const auto ready = bench.waitForReadyLine();
    bench.watchTheWindow();
    const auto typeAt = bench.toScreen (readPoint (ready, "type_at"));
    bench.checkClickable ("type_at", typeAt);
    bench.clickInto (typeAt);
    bench.parkPointer();
    bench.waitForQuiet (300, 5000);

    const auto keys = bench.type();

    Series add, remove;
    if (options.clicks > 0)
    {
        const auto addAt = bench.toScreen (readPoint (ready, "add"));
        const auto removeAt = bench.toScreen (readPoint (ready, "remove"));
        bench.checkClickable ("add", addAt);
        bench.checkClickable ("remove", removeAt);

        // One untimed round first, as for the keys.
        for (int round = 0; round <= options.clicks; ++round)
        {
            const auto which = " (round " + std::to_string (round) + " of " +
                               std::to_string (options.clicks) + (round == 0 ? ", untimed)" : ")");
            bench.click ("add" + which, addAt, round == 0 ? nullptr : &add);
            bench.click ("remove" + which, removeAt, round == 0 ? nullptr : &remove);
        }
        bench.parkPointer();
    }

    bench.idle (options.idleMs);
    const auto memory = readMemory (child.getPid());
    if (const auto how = child.ended())
        fail (1, options.label + " " + *how + " before its memory was read");
    child.stop();

    if (options.json)
        printJson (options, ready, keys, add, remove, memory);
    else
        printTable (options, keys, add, remove, memory);
    return 0;
}
