/*
 * Turns the text form of one hit into a TempoHit. The part before the first "@" becomes the time
 * through the TimeBase. The key=value pairs after it then overwrite the defaults one at a time,
 * with numbers going through parseHitAmount and grids through GridSpec::parse. The first problem
 * ends the parse with an empty result and a reason in error.
 */
#include "HitSyntax.h"

namespace brevicue
{

std::optional<Rational> parseHitAmount (const juce::String& text, juce::String& error)
{
    const auto value = Rational::parse (text);
    if (! value)
    {
        error = "not a number \"" + text + "\"";
        return std::nullopt;
    }
    if (value->sign() < 0)
    {
        error = "negative \"" + text + "\"";
        return std::nullopt;
    }
    // The size first: the scaled check below must not leave the exact range.
    if (*value > Rational (1000000) || ! (*value * Rational (10000)).isInteger())
    {
        error = "at most four decimals and 1000000 \"" + text + "\"";
        return std::nullopt;
    }
    return value;
}

std::optional<TempoHit> parseHitText (const juce::String& text, const TimeBase& timeBase,
                                      const HitDefaults& defaults, const Rational& beatsPerBar,
                                      const Rational& beatUnit, juce::String& error)
{
    TempoHit hit;
    hit.weight = defaults.weight;
    hit.toleranceFrames = defaults.toleranceFrames;
    // Without an "@" this is the whole text, so a plain time needs no special case.
    hit.label = text.upToFirstOccurrenceOf ("@", false, false);

    const auto seconds = timeBase.timeToSeconds (hit.label, error);
    if (! seconds)
        return std::nullopt;
    hit.seconds = *seconds;

    if (! text.containsChar ('@'))
        return hit;

    const auto keys = text.fromFirstOccurrenceOf ("@", false, false);
    // Commas separate pairs, so a name cannot contain one. A repeated key is accepted and its last
    // value wins.
    for (const auto& pair : juce::StringArray::fromTokens (keys, ",", ""))
    {
        if (! pair.containsChar ('='))
        {
            error = "expected key=value, not \"" + pair + "\"";
            return std::nullopt;
        }
        const auto key = pair.upToFirstOccurrenceOf ("=", false, false);
        // Splitting at the first "=" lets a value hold further ones: "name=a=b" gives the name
        // "a=b".
        const auto value = pair.fromFirstOccurrenceOf ("=", false, false);
        juce::String reason;

        if (key == "w" || key == "tol")
        {
            const auto amount = parseHitAmount (value, reason);
            if (! amount)
            {
                error = key + ": " + reason;
                return std::nullopt;
            }
            (key == "w" ? hit.weight : hit.toleranceFrames) = *amount;
        }
        else if (key == "grid")
        {
            hit.grid = GridSpec::parse (value, beatsPerBar, beatUnit, reason);
            if (! hit.grid)
            {
                error = "grid: " + reason;
                return std::nullopt;
            }
        }
        else if (key == "name")
        {
            if (value.isEmpty())
            {
                error = "name: empty";
                return std::nullopt;
            }
            hit.name = value;
        }
        else
        {
            error = "unknown key \"" + key + "\" (w, tol, grid, name)";
            return std::nullopt;
        }
    }
    return hit;
}

} // namespace brevicue
