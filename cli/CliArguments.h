#pragma once

#include "Rational.h"
#include "TimeBase.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

namespace brevicue::cli
{

/** One option a command accepts: "--tempo" with a value, or a flag such as "--json" / "-q". */
struct AcceptedOption
{
    juce::String name;
    bool takesValue = true;
};

/** Options and operands of one command, read from the raw argv (no trimming, no unquoting, empty
    arguments kept). GNU long options as "--name value" or "--name=value"; "--" ends the options;
    a value that starts with "-" must be attached ("--pickup=-1"). A repeated option keeps its last
    value. Anything wrong throws a usage failure (exit 2) naming the argument. */
class CliArguments
{
public:
    CliArguments (const std::vector<juce::String>& arguments, const std::vector<AcceptedOption>& accepted);

    bool has (const juce::String& option) const { return values.count (option) != 0; }
    std::optional<juce::String> value (const juce::String& option) const;
    juce::String valueOr (const juce::String& option, const juce::String& fallback) const;

    /** Every value given for an option, in order (for options that may repeat). */
    juce::StringArray allValues (const juce::String& option) const;

    const juce::StringArray& operands() const noexcept { return positional; }

private:
    std::map<juce::String, juce::StringArray> values;
    juce::StringArray positional;
};

/** The arguments of a command with the options every command shares ("-q" silences warnings). */
CliArguments parseCommandArguments (const std::vector<juce::String>& arguments,
                                    std::vector<AcceptedOption> accepted);

/** A number written as an integer, exact decimal or fraction ("0.001", "1/2"); a usage failure
    naming `where` otherwise. */
Rational readNumber (const juce::String& where, const juce::String& text);

/** A whole number; a usage failure naming `where` otherwise. */
int readInteger (const juce::String& where, const juce::String& text);

/** The rate of --fps (required unless a fallback is given) under the clock of --clock. */
TimeBase readTimeBase (const CliArguments& arguments, const juce::String& fallbackRate = {});

/** A time of an option or operand at the time base: a label or seconds ("12.5s"). */
Rational readTime (const TimeBase& timeBase, const juce::String& where, const juce::String& text);

} // namespace brevicue::cli
