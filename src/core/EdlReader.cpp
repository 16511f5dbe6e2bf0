/*
 * Reads an edit decision list in two stages. The first goes through all lines and collects events,
 * locators and clip names as text, because the frame rate that gives the labels a meaning depends
 * on an FCM line found on the way. The second settles the time base, converts the labels to exact
 * seconds and adds one marker per event or per locator to the caller's list. Problems are reported
 * on that list: without a usable rate the reading stops, while a label that cannot be converted
 * costs only its own marker.
 */
#include "EdlReader.h"

#include "MarkerText.h"
#include "MarkerTime.h"

namespace brevicue
{
namespace
{
using Line = NumberedLine;

std::vector<std::string> tokens (const std::string& text)
{
    std::vector<std::string> result;
    size_t i = 0;

    while (i < text.size())
    {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;

        const auto start = i;

        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;

        if (i > start)
            result.push_back (text.substr (start, i - start));
    }

    return result;
}

bool isDigits (const std::string& text)
{
    return ! text.empty() && text.find_first_not_of ("0123456789") == std::string::npos;
}

bool isTimecode (const std::string& text)
{
    return parseMarkerTime (text, false).kind == MarkerTimeKind::timecode;
}

bool startsWith (const std::string& text, const char* prefix)
{
    return text.rfind (prefix, 0) == 0;
}

juce::String toJuce (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// Trims both ends, and gives an empty string when only blanks follow the prefix. The caller
// guarantees that the text is at least prefixLength long.
std::string afterPrefix (const std::string& text, size_t prefixLength)
{
    const auto rest = text.substr (prefixLength);
    const auto begin = rest.find_first_not_of (" \t");
    return begin == std::string::npos ? std::string {}
                                      : rest.substr (begin, rest.find_last_not_of (" \t") - begin + 1);
}

/** An event line: number, reel, channels, transition (C, D, Wnnn, K...), a duration unless the
    transition is a cut, then source in/out and record in/out. */
struct Event
{
    // Kept as text and compared as text, so `001` and `1` are different events.
    std::string number;
    std::string timecodes[4]; ///< source in, source out, record in, record out
    int line = 0;
};

std::optional<Event> parseEvent (const Line& line)
{
    const auto parts = tokens (line.text);

    // Eight is the shortest event: number, reel, channels, transition and four timecodes.
    if (parts.size() < 8 || ! isDigits (parts[0]))
        return std::nullopt;

    // Counting from the end skips the optional duration: a cut with 8 parts has its timecodes from
    // index 4, a dissolve with 9 parts from index 5.
    const auto last = parts.size() - 4;

    for (size_t i = 0; i < 4; ++i)
        if (! isTimecode (parts[last + i]))
            return std::nullopt;

    Event event;
    event.number = parts[0];
    event.line = line.number;

    for (size_t i = 0; i < 4; ++i)
        event.timecodes[i] = parts[last + i];

    return event;
}

struct Locator
{
    std::string timecode, colour, text;
    int line = 0;
    int event = -1; ///< index of the event it follows
};

/** "* LOC: 01:00:01:14 RED     ANIM FIX NEEDED" */
std::optional<Locator> parseLocator (const Line& line)
{
    auto body = line.text;
    // On a blank line the search finds nothing and the erase empties the body, so the star test
    // then rejects it.
    body.erase (0, body.find_first_not_of (" \t"));

    if (! startsWith (body, "*"))
        return std::nullopt;

    body.erase (0, body.find_first_not_of (" \t*"));

    if (! startsWith (body, "LOC:"))
        return std::nullopt;

    const auto parts = tokens (body.substr (4));

    if (parts.empty() || ! isTimecode (parts[0]))
        return std::nullopt;

    Locator locator;
    locator.timecode = parts[0];
    locator.line = line.number;

    if (parts.size() > 1)
        locator.colour = parts[1];

    // The colour is searched for after the timecode, and the text is cut from the body rather than
    // joined from tokens, so its inner spacing survives. In the example above, the timecode ends
    // at 16 and RED at 20; the rest is trimmed to `ANIM FIX NEEDED`.
    const auto colourEnd =
        parts.size() > 1 ? body.find (parts[1], body.find (parts[0]) + parts[0].size()) + parts[1].size()
                         : std::string::npos;

    if (colourEnd != std::string::npos && colourEnd < body.size())
        locator.text = afterPrefix (body, colourEnd);

    return locator;
}

/** Drop-frame from "FCM:", otherwise the caller's rate: a rate that has both kinds follows the
    list, one that does not is an error. */
std::optional<TimeBase> rateForList (const MarkerReadOptions& options, std::optional<bool> listDrops,
                                     int fcmLine, MarkerList& list)
{
    if (options.rateLabel.isEmpty())
    {
        // Set only when the caller gave no rate, which tells this case apart from an unknown rate
        // label.
        list.needsRate = true;
        list.fail (0, "an edit decision list states no frame rate: pass --fps");
        return std::nullopt;
    }

    const auto clock = options.clock.value_or (TimecodeClock::smpte);
    auto timeBase = TimeBase::forRate (options.rateLabel, clock);

    if (! timeBase.has_value())
    {
        list.fail (0, "unknown frame rate \"" + options.rateLabel +
                          "\" (one of: " + TimeBase::rateLabelList() + ")");
        return std::nullopt;
    }

    // Without an FCM line the caller's rate stands. Otherwise a conflict is resolved by adding or
    // removing the ` DF` suffix and looking the new label up.
    if (listDrops.has_value() && *listDrops != timeBase->isDropFrame())
    {
        const auto label = timeBase->rateLabel();
        const auto other = *listDrops ? label + " DF" : label.upToFirstOccurrenceOf (" DF", false, false);
        auto switched = TimeBase::forRate (other, clock);

        if (! switched.has_value())
        {
            list.fail (fcmLine, juce::String ("the list says ") +
                                    (*listDrops ? "DROP FRAME" : "NON-DROP FRAME") + ", which " + label +
                                    " cannot count");
            return std::nullopt;
        }

        list.warn (fcmLine, "FCM: reading the labels at " + other + " rather than " + label);
        timeBase = switched;
    }

    // Stored after the possible switch, so the list names the rate its labels were really read at.
    list.rateLabel = timeBase->rateLabel();
    list.clock = clock;
    return timeBase;
}
} // namespace

bool looksLikeEdl (const std::string& text)
{
    // Only the first 65536 bytes are examined, which bounds the work on a large file of another
    // kind.
    for (const auto& line : splitNumberedLines (text.substr (0, 1 << 16)))
    {
        if (startsWith (line.text, "TITLE:") || startsWith (line.text, "FCM:") ||
            parseEvent (line).has_value())
            return true;
    }

    return false;
}

void readEdlMarkers (const std::string& text, const MarkerReadOptions& options, MarkerList& list)
{
    list.format = MarkerFormat::edl;

    std::vector<Event> events;
    std::vector<Locator> locators;
    std::vector<std::string> clipNames;
    std::optional<bool> listDrops;
    int fcmLine = 0;

    for (const auto& line : splitNumberedLines (text))
    {
        if (startsWith (line.text, "FCM:"))
        {
            const auto mode = afterPrefix (line.text, 4);
            // NON has to be ruled out as well, because `NON-DROP FRAME` also contains DROP. A
            // later FCM line replaces an earlier one, and the final value is used for the whole
            // list.
            listDrops = mode.find ("NON") == std::string::npos && mode.find ("DROP") != std::string::npos;
            fcmLine = line.number;
            continue;
        }

        if (auto event = parseEvent (line))
        {
            // A dissolve repeats its event number on a second line, whose record-in is the cut.
            if (! events.empty() && events.back().number == event->number)
                events.back() = *event;
            else
            {
                // Both vectors grow together, so clipNames[i] belongs to events[i]. Replacing the
                // last event above leaves its name slot in place.
                events.push_back (*event);
                clipNames.emplace_back();
            }

            continue;
        }

        if (auto locator = parseLocator (line))
        {
            // Ties the locator to the latest event so far; with no event before it the index is -1
            // and its label is later used as written.
            locator->event = static_cast<int> (events.size()) - 1;
            locators.push_back (*locator);
            continue;
        }

        const auto clipPrefix = line.text.find ("FROM CLIP NAME:");

        // The name goes to the latest event, and 15 is the length of `FROM CLIP NAME:`.
        if (startsWith (line.text, "*") && clipPrefix != std::string::npos && ! clipNames.empty())
            clipNames.back() = afterPrefix (line.text, clipPrefix + 15);
    }

    if (events.empty() && locators.empty())
    {
        list.fail (0, "no edit events and no locators");
        return;
    }

    const auto timeBase = rateForList (options, listDrops, fcmLine, list);

    if (! timeBase.has_value())
        return;

    MarkerTimeContext context;
    // The context only points at the local time base, which must therefore outlive every
    // conversion below.
    context.timeBase = &*timeBase;

    // Reports a failed conversion itself, so callers only need to skip the empty result.
    const auto secondsOf = [&] (const std::string& timecode, int line) -> std::optional<Rational>
    {
        juce::String error;
        auto seconds = markerTimeToSeconds (parseMarkerTime (timecode, false), context, error);

        if (! seconds.has_value())
            list.fail (line, "\"" + toJuce (timecode) + "\": " + error);

        return seconds;
    };

    if (! events.empty())
    {
        // The list starts at the first event's record-in, even when the hits come from locators.
        list.startSeconds = secondsOf (events.front().timecodes[2], events.front().line);
        list.startLabel = toJuce (events.front().timecodes[2]);
    }

    // Automatic mode prefers locators as soon as there is one; an explicit choice of locators
    // holds even when there are none.
    const auto useLocators =
        options.edlHits == EdlHits::locators || (options.edlHits == EdlHits::automatic && ! locators.empty());

    if (! useLocators)
    {
        for (size_t i = 0; i < events.size(); ++i)
        {
            const auto& event = events[i];

            if (const auto seconds = secondsOf (event.timecodes[2], event.line))
            {
                Marker marker;
                marker.seconds = *seconds;
                marker.sourceText = toJuce (event.timecodes[2]);
                marker.line = event.line;
                marker.name = clipNames[i].empty() ? "Event " + toJuce (event.number) : toJuce (clipNames[i]);
                list.markers.push_back (std::move (marker));
            }
        }

        return;
    }

    if (locators.empty())
        list.warn (0, "the list holds no locator comments (* LOC:)");

    for (const auto& locator : locators)
    {
        auto seconds = secondsOf (locator.timecode, locator.line);

        if (! seconds.has_value())
            continue;

        if (locator.event >= 0)
        {
            const auto& event = events[static_cast<size_t> (locator.event)];
            const auto sourceIn = secondsOf (event.timecodes[0], event.line),
                       sourceOut = secondsOf (event.timecodes[1], event.line),
                       recordIn = secondsOf (event.timecodes[2], event.line),
                       recordOut = secondsOf (event.timecodes[3], event.line);

            // The locator is dropped if any of its event's four labels failed, since the ranges
            // below need them all.
            if (! (sourceIn && sourceOut && recordIn && recordOut))
                continue;

            // Both ranges include their in point and exclude their out point, so a label on a cut
            // belongs to the event that starts there.
            const auto inRecord = *seconds >= *recordIn && *seconds < *recordOut;
            const auto inSource = *seconds >= *sourceIn && *seconds < *sourceOut;

            // Record time wins when both ranges match. A source label is moved by its distance
            // from source-in: with source-in at 10 s, record-in at 3600 s and a locator at 12 s,
            // the marker lands at 3602 s.
            if (! inRecord && inSource)
                seconds = *recordIn + (*seconds - *sourceIn);
            else if (! inRecord)
                list.warn (locator.line, "locator \"" + toJuce (locator.timecode) + "\" lies outside event " +
                                             toJuce (event.number) + ": used as written");
        }

        Marker marker;
        marker.seconds = *seconds;
        marker.sourceText = toJuce (locator.timecode);
        marker.line = locator.line;
        marker.name = toJuce (locator.text);
        marker.comment = toJuce (locator.colour);
        list.markers.push_back (std::move (marker));
    }
}

} // namespace brevicue
