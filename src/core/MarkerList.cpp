/*
 * Holds what an import collects and converts its options between names and enum values. Readers
 * append markers and diagnostics while they work; sortByTime is meant to run once the markers are
 * complete, since it also compares neighbours and adds warnings.
 */
#include "MarkerList.h"

#include <algorithm>

namespace brevicue
{

// Case and surrounding spaces are ignored, and several names may stand for one format. An unknown
// name gives an empty result, which differs from "auto".
std::optional<MarkerFormat> parseMarkerFormat (const juce::String& name)
{
    const auto key = name.trim().toLowerCase();

    if (key == "auto")
        return MarkerFormat::automatic;
    if (key == "csv" || key == "tsv" || key == "text" || key == "txt")
        return MarkerFormat::csv;
    if (key == "protools" || key == "session")
        return MarkerFormat::protools;
    if (key == "edl" || key == "cmx3600")
        return MarkerFormat::edl;
    if (key == "brevicue")
        return MarkerFormat::brevicue;

    return std::nullopt;
}

// Gives one name per format, and parseMarkerFormat maps that name back to the same value.
juce::String describeMarkerFormat (MarkerFormat format)
{
    switch (format)
    {
        case MarkerFormat::automatic:
            return "auto";
        case MarkerFormat::csv:
            return "csv";
        case MarkerFormat::protools:
            return "protools";
        case MarkerFormat::edl:
            return "edl";
        case MarkerFormat::brevicue:
            return "brevicue";
    }

    // Reached only by a value outside the enumerators; the switch has no default label.
    return "auto";
}

std::optional<EdlHits> parseEdlHits (const juce::String& name)
{
    const auto key = name.trim().toLowerCase();

    if (key == "auto")
        return EdlHits::automatic;
    if (key == "cuts")
        return EdlHits::cuts;
    if (key == "locators")
        return EdlHits::locators;

    return std::nullopt;
}

juce::String MarkerDiagnostic::toString (const juce::String& sourceName) const
{
    return line > 0 ? sourceName + ":" + juce::String (line) + ": " + message : sourceName + ": " + message;
}

void MarkerList::warn (int line, const juce::String& message)
{
    diagnostics.push_back ({ MarkerDiagnostic::Severity::warning, line, message });
}

void MarkerList::fail (int line, const juce::String& message)
{
    diagnostics.push_back ({ MarkerDiagnostic::Severity::error, line, message });
}

// Warnings do not count, so a list with duplicate times alone is still free of errors.
bool MarkerList::hasErrors() const
{
    return std::any_of (diagnostics.begin(), diagnostics.end(),
                        [] (const auto& d) { return d.severity == MarkerDiagnostic::Severity::error; });
}

juce::StringArray MarkerList::diagnosticLines() const
{
    juce::StringArray lines;

    for (const auto& diagnostic : diagnostics)
        lines.add (diagnostic.toString (sourceName));

    return lines;
}

void MarkerList::sortByTime()
{
    const auto earlier = [] (const Marker& a, const Marker& b) { return a.seconds < b.seconds; };

    // Most files list their markers in order already.
    if (! std::is_sorted (markers.begin(), markers.end(), earlier))
        std::stable_sort (markers.begin(), markers.end(), earlier);

    for (size_t i = 1; i < markers.size(); ++i)
        if (markers[i].seconds == markers[i - 1].seconds)
            warn (markers[i].line, "\"" + markers[i].sourceText + "\" has the same time as line " +
                                       juce::String (markers[i - 1].line) + " (both kept)");
}

} // namespace brevicue
