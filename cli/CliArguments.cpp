/*
 * Sorts a command line into positional arguments and option values, then turns their text into
 * numbers, time bases and times. The constructor walks the arguments once, checking each option
 * against the accepted list and storing its values in order; the lookups and the read functions
 * work on that result. Bad input goes to failUsage, and the code after each such call relies on it
 * not returning.
 */
#include "CliArguments.h"

#include "CliOutput.h"

namespace brevicue::cli
{
namespace
{
const AcceptedOption* findAcceptedOption (const std::vector<AcceptedOption>& accepted,
                                          const juce::String& name)
{
    for (const auto& option : accepted)
        if (option.name == name)
            return &option;
    return nullptr;
}

// A lone "-" counts as an ordinary argument, but a negative number such as "-5" looks like an
// option.
bool looksLikeOption (const juce::String& argument)
{
    return argument.startsWithChar ('-') && argument.length() > 1;
}
} // namespace

CliArguments::CliArguments (const std::vector<juce::String>& arguments,
                            const std::vector<AcceptedOption>& accepted)
{
    bool optionsEnded = false;

    for (size_t index = 0; index < arguments.size(); ++index)
    {
        const auto& argument = arguments[index];

        if (optionsEnded || ! looksLikeOption (argument))
        {
            positional.add (argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // Only a double-dash option is split, at its first "=": "--fps=25" gives the name "--fps",
        // while "-q=1" is looked up whole.
        const auto equals = argument.indexOfChar ('=');
        const auto name =
            equals > 0 && argument.startsWith ("--") ? argument.substring (0, equals) : argument;
        const auto* known = findAcceptedOption (accepted, name);
        if (known == nullptr)
            failUsage ("unknown option " + quoted (name));

        if (! known->takesValue)
        {
            if (name != argument)
                failUsage (name + ": takes no value");
            // The empty entry records that the flag was given, so value() returns an empty string
            // for it rather than nullopt.
            values[name].add ({});
            continue;
        }

        if (name != argument)
        {
            values[name].add (argument.substring (equals + 1));
            continue;
        }
        // A separate value must not look like an option, so "-5" has to be attached with "=", as
        // in "--name=-5".
        if (index + 1 >= arguments.size() || looksLikeOption (arguments[index + 1]))
            failUsage (name + ": missing value");
        values[name].add (arguments[++index]);
    }
}

std::optional<juce::String> CliArguments::value (const juce::String& option) const
{
    const auto found = values.find (option);
    if (found == values.end() || found->second.isEmpty())
        return std::nullopt;
    // When an option is repeated, the last value wins; allValues() returns them all.
    return found->second[found->second.size() - 1];
}

juce::String CliArguments::valueOr (const juce::String& option, const juce::String& fallback) const
{
    return value (option).value_or (fallback);
}

juce::StringArray CliArguments::allValues (const juce::String& option) const
{
    const auto found = values.find (option);
    return found == values.end() ? juce::StringArray() : found->second;
}

CliArguments parseCommandArguments (const std::vector<juce::String>& arguments,
                                    std::vector<AcceptedOption> accepted)
{
    accepted.push_back ({ "-q", false });
    CliArguments parsed (arguments, accepted);
    // Set on every call, so a parse without "-q" turns warnings back on.
    setWarningsSilenced (parsed.has ("-q"));
    return parsed;
}

Rational readNumber (const juce::String& where, const juce::String& text)
{
    if (const auto value = Rational::parse (text))
        return *value;
    failUsage (where + ": not a number " + quoted (text) + " (write 12, 0.5 or 1/2)");
}

int readInteger (const juce::String& where, const juce::String& text)
{
    const auto value = Rational::parse (text);
    // The limit of 1000000000 either way keeps the cast below within a 32-bit int.
    if (! value || ! value->isInteger() || value->abs() > Rational (1000000000))
        failUsage (where + ": not a whole number " + quoted (text));
    return static_cast<int> (value->toInt64());
}

TimeBase readTimeBase (const CliArguments& arguments, const juce::String& fallbackRate)
{
    // The fallback applies only when "--fps" is absent: "--fps=" yields an empty rate and is
    // reported as missing.
    const auto rate = arguments.value ("--fps").value_or (fallbackRate);
    if (rate.isEmpty())
        failUsage ("--fps: missing (one of: " + TimeBase::rateLabelList() + ")");

    const auto clockText = arguments.valueOr ("--clock", "smpte");
    const auto clock = TimeBase::parseClock (clockText);
    if (! clock)
        failUsage ("--clock: unknown clock " + quoted (clockText) + " (one of: smpte, app)");

    const auto timeBase = TimeBase::forRate (rate, *clock);
    if (! timeBase)
        failUsage ("--fps: unknown frame rate " + quoted (rate) + " (one of: " + TimeBase::rateLabelList() +
                   ")");
    return *timeBase;
}

Rational readTime (const TimeBase& timeBase, const juce::String& where, const juce::String& text)
{
    juce::String error;
    if (const auto seconds = timeBase.timeToSeconds (text, error))
        return *seconds;
    failUsage (where + " " + quoted (text) + ": " + error);
}

} // namespace brevicue::cli
