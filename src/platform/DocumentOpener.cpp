#include "DocumentOpener.h"

#if JUCE_LINUX || JUCE_BSD
    #include <fcntl.h>
    #include <spawn.h>
    #include <sys/types.h>
    #include <sys/wait.h>
    #include <unistd.h>

extern char** environ;
#endif

#include <optional>
#include <utility>

namespace brevicue
{

namespace
{
constexpr int pollIntervalMilliseconds = 50;

/** The result of starting an opener: its process id, or why it gave an answer already. */
struct Started
{
    int processId = 0;
    bool finished = false;
    bool opened = false;
};

#if JUCE_LINUX || JUCE_BSD
/** Starts the opener with the document's path as its one argument; standard input comes from
    /dev/null, so an opener that asks something does not wait on the terminal. posix_spawnp
    reports a program that cannot be run as an error of its own. */
Started startOpener (const juce::String& opener, const juce::File& document)
{
    const auto program = opener.toStdString();
    const auto path = document.getFullPathName().toStdString();
    char* const arguments[] = { const_cast<char*> (program.c_str()), const_cast<char*> (path.c_str()),
                                nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t processId = 0;
    const auto error = posix_spawnp (&processId, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy (&actions);

    if (error != 0)
        return { 0, true, false };

    return { static_cast<int> (processId), false, false };
}

/** Collects the opener if it has ended: nullopt while it runs, else whether it exited with 0. */
std::optional<bool> collectOpener (int processId)
{
    int status = 0;
    const auto result = waitpid (static_cast<pid_t> (processId), &status, WNOHANG);

    if (result == 0)
        return std::nullopt;

    if (result < 0)
        return false; // no such child any more: nothing can be said of it

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#else
Started startOpener (const juce::String&, const juce::File& document)
{
    return { 0, true, juce::Process::openDocument (document.getFullPathName(), {}) };
}

std::optional<bool> collectOpener (int)
{
    return false;
}
#endif
} // namespace

DocumentOpener::DocumentOpener()
    : DocumentOpener (getSystemOpener())
{
}

DocumentOpener::DocumentOpener (juce::String openerProgram)
    : opener (std::move (openerProgram))
{
}

DocumentOpener::~DocumentOpener()
{
    stopTimer();

    for (const auto& child : running)
        collectOpener (child.processId);
}

juce::String DocumentOpener::getSystemOpener()
{
#if JUCE_LINUX || JUCE_BSD
    return "xdg-open";
#else
    return {};
#endif
}

void DocumentOpener::open (const juce::File& document, Completion onDone)
{
    const auto started = startOpener (opener, document);

    if (started.finished)
    {
        // Answered on the message loop like a watched opener, never inside the caller.
        juce::MessageManager::callAsync ([onDone = std::move (onDone), opened = started.opened]
                                         { onDone (opened); });
        return;
    }

    running.push_back ({ started.processId, std::move (onDone) });
    startTimer (pollIntervalMilliseconds);
}

void DocumentOpener::timerCallback()
{
    std::vector<std::pair<Completion, bool>> finished;

    for (auto it = running.begin(); it != running.end();)
    {
        if (const auto opened = collectOpener (it->processId))
        {
            finished.emplace_back (std::move (it->onDone), *opened);
            it = running.erase (it);
        }
        else
        {
            ++it;
        }
    }

    if (running.empty())
        stopTimer();

    // Completions run last: one may destroy this opener.
    for (auto& [onDone, opened] : finished)
        onDone (opened);
}

} // namespace brevicue
