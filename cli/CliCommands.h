#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace brevicue::cli
{

/** One verb of the program: its help texts and what it runs. `run` gets the arguments after the
    verb (raw, as typed) and returns the exit status; failures throw through fail(). */
struct CliCommand
{
    juce::String name;
    juce::String usage;   // "tempo [options] HIT..."
    juce::String summary; // one line for the command list
    juce::String help;    // the options, one per line
    std::function<int (const std::vector<juce::String>&)> run;
};

// Each command group lives in its own CliCommands<Group>.cpp and hands its commands to the one
// list in CliCommands.cpp.
std::vector<CliCommand> tempoCommands();
std::vector<CliCommand> notationCommands();
std::vector<CliCommand> calcCommands();
std::vector<CliCommand> markerCommands();
std::vector<CliCommand> midiCommands();

/** Every command, in the order help lists them. */
const std::vector<CliCommand>& allCommands();

/** The whole program: dispatch, help, --version, and the mapping of failures to exit codes. */
int runCli (int argc, char** argv);

} // namespace brevicue::cli
