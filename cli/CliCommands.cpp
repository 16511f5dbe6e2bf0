/*
 * Turns the process arguments into one command call and its outcome into an exit status. runCli
 * decodes argv to text, dispatch takes the first argument as the verb, and the command gets the
 * rest unparsed. The list held by allCommands serves both the lookup and the help texts, so a
 * command added there shows up in both. Failures travel up as exceptions, and runCli turns them
 * into a message and a code.
 */
#include "CliCommands.h"

#include "CliOutput.h"
#include "MarkerText.h"
#include "Rational.h"

#include <cstring>
#include <iostream>

namespace brevicue::cli
{
namespace
{
const juce::String programName = "brevicue-cli";

void append (std::vector<CliCommand>& list, std::vector<CliCommand> group)
{
    for (auto& command : group)
        list.push_back (std::move (command));
}

// Matches the name exactly, case included. The pointer leads into the static list of allCommands,
// so it stays valid after the call; it is null when no name matches.
const CliCommand* findCommand (const juce::String& name)
{
    for (const auto& command : allCommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

juce::String programHelp()
{
    juce::String text;
    text << "usage: " << programName << " COMMAND [options] [arguments]\n\ncommands:\n";
    std::vector<juce::StringArray> rows;
    for (const auto& command : allCommands())
        rows.push_back ({ "  " + command.name, command.summary });
    // dispatch handles help itself and the list has no entry for it, so its row is added by hand.
    rows.push_back ({ "  help", "this text, or the options of one command (help COMMAND)" });
    text << formatTable (rows);
    text << "\nexit status: 0 found, 1 nothing to report, 2 usage, 3 input, 4 output, 70 internal error\n"
         << "options: --help on any command; --version\n";
    return text;
}

juce::String commandHelp (const CliCommand& command)
{
    return "usage: " + programName + " " + command.usage + "\n\n" + command.summary + "\n\n" + command.help;
}

// Scans the raw arguments before the command parses them, so help appears even when another
// argument is wrong. The scan ends at "--", which lets a command receive "--help" as an operand
// after it.
bool asksForHelp (const std::vector<juce::String>& arguments)
{
    for (const auto& argument : arguments)
    {
        if (argument == "--")
            return false;
        if (argument == "--help" || argument == "-h")
            return true;
    }
    return false;
}

int runHelp (const std::vector<juce::String>& arguments)
{
    if (arguments.empty())
    {
        writeOut (programHelp());
        return exitSuccess;
    }
    if (arguments.size() > 1)
        failUsage ("help takes at most one command name");
    if (const auto* command = findCommand (arguments.front()))
    {
        writeOut (commandHelp (*command));
        return exitSuccess;
    }
    // No return follows because failUsage leaves by throwing.
    failUsage ("unknown command " + quoted (arguments.front()) + " (see " + programName + " help)");
}

int dispatch (const std::vector<juce::String>& arguments)
{
    if (arguments.empty())
    {
        // Called without a verb, the help goes to standard error and the status is a usage error;
        // "help" prints the same text to standard output as a success.
        std::cerr << programHelp().toStdString();
        return exitUsage;
    }

    const auto& verb = arguments.front();
    const std::vector<juce::String> rest (arguments.begin() + 1, arguments.end());

    if (verb == "--version")
    {
        writeOut (programName + " " + BREVICUE_VERSION + "\n");
        return exitSuccess;
    }
    if (verb == "help" || verb == "--help" || verb == "-h")
        return runHelp (rest);

    const auto* command = findCommand (verb);
    if (command == nullptr)
        failUsage ("unknown command " + quoted (verb) + " (see " + programName + " help)");

    if (asksForHelp (rest))
    {
        writeOut (commandHelp (*command));
        return exitSuccess;
    }
    return command->run (rest);
}
} // namespace

const std::vector<CliCommand>& allCommands()
{
    // The one registration point: a new command group adds its line here.
    static const std::vector<CliCommand> commands = []
    {
        std::vector<CliCommand> list;
        append (list, tempoCommands());
        append (list, notationCommands());
        append (list, calcCommands());
        append (list, markerCommands());
        append (list, midiCommands());
        return list;
    }();
    // The list is built on the first call and never changed afterwards, which keeps the pointers
    // given out by findCommand valid.
    return commands;
}

namespace
{
/** The arguments after the program's name; one that is not UTF-8 is a usage error, named by its
    position. */
std::vector<juce::String> argumentsAsText (int argc, char** argv)
{
    std::vector<juce::String> arguments;

    // Index 0 is the program's name, so the number in the message counts from 1, as the user typed
    // the arguments.
    for (int index = 1; index < argc; ++index)
    {
        auto text = decodeStrictUtf8 (argv[index], std::strlen (argv[index]));

        if (! text)
            failUsage ("argument " + juce::String (index) + " is not valid UTF-8 text");

        arguments.push_back (std::move (*text));
    }

    return arguments;
}
} // namespace

int runCli (int argc, char** argv)
{
    // Decoding sits inside the try block too, so text that is not UTF-8 ends as a usage failure
    // like those of the commands.
    try
    {
        return dispatch (argumentsAsText (argc, argv));
    }
    catch (const CliFailure& failure)
    {
        writeError (failure.message);
        return failure.code;
    }
    catch (const RationalOverflow& error)
    {
        // An overflow comes from the size of the numbers given, hence the usage status. This
        // handler precedes the general one, which would take any type derived from std::exception.
        writeError (juce::String ("brevicue-cli: error: ") + error.what());
        return exitUsage;
    }
    catch (const std::exception& error)
    {
        writeError (juce::String ("brevicue-cli: error: internal error: ") + error.what());
        return exitInternal;
    }
}

} // namespace brevicue::cli
