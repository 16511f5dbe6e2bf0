/*
 * Reads the markers listing of a session text export into a MarkerList. The text is cut into
 * numbered lines; the header lines supply the frame rate, sample rate and start time, and these
 * must be known before the marker rows below them can be placed in time. Rows are first gathered
 * into records, since a name or comment may run over several lines, and then split at tabs and
 * matched to columns by title. A problem in one row is reported with its line number and the next
 * row is still read, while a missing listing, frame rate or required column ends the reading.
 */
#include "ProToolsTextReader.h"

#include "MarkerText.h"
#include "MarkerTime.h"

#include <map>

namespace brevicue
{
namespace
{
using Line = NumberedLine;

// Strips spaces and tabs only; a line feed joined into a record by collectRecords survives. Blank
// text gives an empty string.
std::string trimmed (const std::string& text)
{
    const auto begin = text.find_first_not_of (" \t");

    if (begin == std::string::npos)
        return {};

    return text.substr (begin, text.find_last_not_of (" \t") - begin + 1);
}

std::vector<std::string> splitTabs (const std::string& text)
{
    std::vector<std::string> fields;
    size_t start = 0;

    // Running one step past the last character closes the final field too. Empty fields are kept
    // so that later ones stay in their columns: "a\t\tb" gives "a", "" and "b", and an empty text
    // gives one empty field.
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i == text.size() || text[i] == '\t')
        {
            fields.push_back (trimmed (text.substr (start, i - start)));
            start = i + 1;
        }
    }

    return fields;
}

std::string withoutBlanks (const std::string& text)
{
    std::string result;

    for (const auto c : text)
        if (c != ' ' && c != '\t')
            result += c;

    return result;
}

bool isDigitsOnly (const std::string& text)
{
    return ! text.empty() && text.find_first_not_of ("0123456789") == std::string::npos;
}

/** Section titles are written with their letters spaced out: "M A R K E R S  L I S T I N G". */
bool isSectionTitle (const std::string& text)
{
    const auto body = trimmed (text);

    if (body.size() < 3)
        return false;

    for (size_t i = 0; i < body.size(); ++i)
    {
        const auto c = body[i];

        if (c == ' ')
            continue;

        // Each letter or digit must follow a blank, so "M A R K" passes while "MARK" fails at its
        // second letter. Lower-case letters, punctuation and inner tabs also rule a title out.
        if (! ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) || (i > 0 && body[i - 1] != ' '))
            return false;
    }

    return true;
}

/** A sample count of at most 15 digits (about 600 years at 48 kHz). */
std::optional<std::int64_t> readSampleCount (const std::string& text)
{
    // The digit and length checks come first because std::stoll throws on text without a number
    // and on overflow; with 1 to 15 digits it can do neither.
    if (! isDigitsOnly (text) || text.size() > 15)
        return std::nullopt;

    return std::stoll (text);
}

/** The session time of a sample; nothing where a sample rate written with very many digits makes
    it too large to hold exactly. */
std::optional<Rational> sessionSecondsAtSample (const Rational& start, std::int64_t sample,
                                                const Rational& sampleRate)
{
    try
    {
        return start + Rational (sample) / sampleRate;
    }
    catch (const RationalOverflow&)
    {
        return std::nullopt;
    }
}

// The bytes must already be valid UTF-8, because the framework's reader does not reject overlong
// forms.
juce::String toJuce (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// Matches the header's wording exactly, including case and spacing. The labels go straight to
// TimeBase::forRate, whose result is then dereferenced, so a label added here must be one that it
// accepts.
std::optional<juce::String> rateForTimecodeFormat (const std::string& format)
{
    static const std::map<std::string, juce::String> rates { { "23.976 Frame", "23.976" },
                                                             { "24 Frame", "24" },
                                                             { "25 Frame", "25" },
                                                             { "29.97 Frame", "29.97" },
                                                             { "29.97 Drop Frame", "29.97 DF" },
                                                             { "30 Frame", "30" },
                                                             { "59.94 Drop Frame", "59.94 DF" },
                                                             { "59.94 Frame", "59.94" },
                                                             { "60 Frame", "60" } };

    const auto found = rates.find (format);
    return found == rates.end() ? std::nullopt : std::optional<juce::String> (found->second);
}

struct SessionHeader
{
    std::map<std::string, std::pair<std::string, int>> values; ///< key -> value, line
    // Meaningful only when `hasMarkers` is true; its default of 0 is otherwise just the first
    // line.
    size_t markersTitle = 0;                                   ///< index of the listing title
    bool hasMarkers = false;
};

SessionHeader readSessionHeader (const std::vector<Line>& lines)
{
    SessionHeader header;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& text = lines[i].text;

        // Blanks are removed before comparing, so the spacing between the title's letters does not
        // matter. Stopping here keeps marker names and comments from being read as header values.
        if (withoutBlanks (text) == "MARKERSLISTING")
        {
            header.markersTitle = i;
            header.hasMarkers = true;
            break;
        }

        const auto colon = text.find (":\t");

        // The first occurrence of a key wins. "SAMPLE RATE:\t48000" is stored as "SAMPLE RATE"
        // with the value "48000"; lines without a colon followed by a tab are passed over.
        if (colon != std::string::npos && header.values.count (text.substr (0, colon)) == 0)
            header.values[text.substr (0, colon)] = { trimmed (text.substr (colon + 2)), lines[i].number };
    }

    return header;
}

struct Record
{
    std::string text;
    // The line where the record starts, so messages about a wrapped marker point to its first
    // line.
    int line = 0;
};

/** The listing's records: a record starts with a digits-only first field; any other line
    continues the name or comment of the record before it. */
std::vector<Record> collectRecords (const std::vector<Line>& lines, size_t first, MarkerList& list)
{
    std::vector<Record> records;

    for (auto i = first; i < lines.size(); ++i)
    {
        const auto& line = lines[i];

        // Tested before anything else, so the title of a following listing ends this one instead
        // of being added to the last marker's comment.
        if (isSectionTitle (line.text))
            break;

        const auto firstField = trimmed (line.text.substr (0, line.text.find ('\t')));

        if (isDigitsOnly (firstField))
        {
            records.push_back ({ line.text, line.number });
            continue;
        }

        if (trimmed (line.text).empty())
            continue;

        if (records.empty())
        {
            list.warn (line.number, "text before the first marker ignored");
            continue;
        }

        auto continuation = line.text;
        // Leading tabs would count as column breaks in splitTabs and push the text into later
        // fields. The line is known not to be blank, so a character other than a tab is found.
        continuation.erase (0, continuation.find_first_not_of ('\t'));
        // The text joins the end of the record and so extends its last field; a tab inside it
        // still opens the next one.
        records.back().text += "\n" + continuation;
    }

    return records;
}

// Titles must match exactly, and the first match wins. A missing column gives -1, which field()
// turns into empty text.
int columnOf (const std::vector<std::string>& header, const char* name)
{
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name)
            return static_cast<int> (i);

    return -1;
}

const std::string& field (const std::vector<std::string>& fields, int column)
{
    // Static so that the returned reference stays valid for a missing column or a short row.
    // Otherwise the reference points into `fields`, which must outlive it.
    static const std::string empty;
    return column >= 0 && static_cast<size_t> (column) < fields.size() ? fields[static_cast<size_t> (column)]
                                                                       : empty;
}
} // namespace

bool looksLikeSessionText (const std::string& text)
{
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test that does not search the whole text.
    return text.rfind ("SESSION NAME:", 0) == 0;
}

void readProToolsMarkers (const std::string& text, const MarkerReadOptions& options, MarkerList& list)
{
    list.format = MarkerFormat::protools;
    const auto lines = splitNumberedLines (text);
    const auto header = readSessionHeader (lines);

    if (! header.hasMarkers)
    {
        list.fail (0, "no markers listing: export the session information with \"Include Markers\"");
        return;
    }

    const auto value = [&] (const char* key) -> std::pair<std::string, int>
    {
        const auto found = header.values.find (key);
        return found == header.values.end() ? std::pair<std::string, int> {} : found->second;
    };

    const auto [format, formatLine] = value ("TIMECODE FORMAT");
    const auto rate = rateForTimecodeFormat (format);

    if (! rate.has_value())
    {
        list.fail (formatLine, format.empty() ? juce::String ("the session states no TIMECODE FORMAT")
                                              : "timecode format \"" + toJuce (format) +
                                                    "\" is not one of the supported frame rates");
        return;
    }

    // The session's own rate wins over the option. The labels are compared as text, so an equal
    // rate written differently also brings the warning.
    if (options.rateLabel.isNotEmpty() && options.rateLabel != *rate)
        list.warn (formatLine, "the session runs at " + *rate + ": --fps " + options.rateLabel + " ignored");

    if (options.clock == TimecodeClock::app)
        list.warn (0, "session positions count frames at the true rate: --clock app ignored");

    const auto timeBase = TimeBase::forRate (*rate, TimecodeClock::smpte);
    jassert (timeBase.has_value());
    list.rateLabel = timeBase->rateLabel();
    list.clock = TimecodeClock::smpte;

    MarkerTimeContext context;
    // Points at the local `timeBase`, which lives as long as `context` does. The sample rate is
    // left unset, so a start time of bare digits is refused as ambiguous.
    context.timeBase = &*timeBase;

    const auto [sampleRateText, sampleRateLine] = value ("SAMPLE RATE");
    const auto sampleRate = Rational::parse (toJuce (sampleRateText));
    // A missing or unusable sample rate is not an error in itself: it only sends sample-based rows
    // to their LOCATION timecode.
    const auto sampleRateValid = sampleRate.has_value() && sampleRate->sign() > 0;

    const auto [startText, startLine] = value ("SESSION START TIMECODE");
    juce::String error;
    const auto start = markerTimeToSeconds (parseMarkerTime (startText, false), context, error);

    // Reading goes on after a bad start time, because rows placed by LOCATION do not need it and
    // their own problems can still be reported.
    if (! start.has_value())
        list.fail (startLine, "SESSION START TIMECODE \"" + toJuce (startText) + "\": " + error);
    else
    {
        list.startSeconds = start;
        list.startLabel = toJuce (startText);
    }

    // The column titles follow the listing's title.
    auto headerIndex = header.markersTitle + 1;

    while (headerIndex < lines.size() && trimmed (lines[headerIndex].text).empty())
        ++headerIndex;

    // A listing with a title but nothing below it ends here with no markers and no failure.
    if (headerIndex >= lines.size())
        return;

    const auto columns = splitTabs (lines[headerIndex].text);
    // Columns are found by title, so their order is free. LOCATION and NAME are required; without
    // the others, rows are placed by LOCATION and comments stay empty.
    const auto location = columnOf (columns, "LOCATION"), reference = columnOf (columns, "TIME REFERENCE"),
               units = columnOf (columns, "UNITS"), name = columnOf (columns, "NAME"),
               comments = columnOf (columns, "COMMENTS");

    if (location < 0 || name < 0)
    {
        list.fail (lines[headerIndex].number, "the markers listing has no LOCATION and NAME columns");
        return;
    }

    for (const auto& record : collectRecords (lines, headerIndex + 1, list))
    {
        const auto fields = splitTabs (record.text);
        const auto& unit = field (fields, units);
        const auto& locationText = field (fields, location);
        std::optional<Rational> seconds;

        // Sample counts run from the session start, so the start is added: with a start at 3600 s,
        // 96000 samples at 48000 give 3600 + 2 = 3602 s. If the column, the rate or the start is
        // missing, the row falls back to LOCATION.
        if (unit == "Samples" && reference >= 0 && sampleRateValid && start.has_value())
        {
            const auto& sampleText = field (fields, reference);
            const auto samples = readSampleCount (sampleText);

            if (! samples.has_value())
            {
                list.fail (record.line, "sample count \"" + toJuce (sampleText) + "\" out of range");
                continue;
            }

            seconds = sessionSecondsAtSample (*start, *samples, *sampleRate);

            if (! seconds.has_value())
            {
                list.fail (record.line, "sample count \"" + toJuce (sampleText) + "\" at SAMPLE RATE \"" +
                                            toJuce (sampleRateText) + "\" out of range");
                continue;
            }
        }
        else
        {
            const auto time = parseMarkerTime (locationText, false);

            // Other kinds are skipped even where they parse, so "1:23.456" brings a warning and no
            // marker.
            if (time.kind != MarkerTimeKind::timecode)
            {
                list.warn (record.line,
                           "\"" + toJuce (locationText) +
                               "\" is not a timecode: export with Time Format: Timecode (skipped)");
                continue;
            }

            // The start time is not added here, unlike in the sample branch: LOCATION is converted
            // as a position of its own.
            seconds = markerTimeToSeconds (time, context, error);

            if (! seconds.has_value())
            {
                list.fail (record.line, "\"" + toJuce (locationText) + "\": " + error);
                continue;
            }
        }

        Marker marker;
        marker.seconds = *seconds;
        // Keeps the LOCATION text even when the position came from the sample count.
        marker.sourceText = toJuce (locationText);
        marker.line = record.line;
        marker.name = toJuce (field (fields, name));
        marker.comment = toJuce (field (fields, comments));

        // Tabs written raw inside a name leave more fields than columns: keep them as comment.
        if (fields.size() > columns.size())
        {
            juce::StringArray extra;

            // The first surplus field has the index columns.size(): with 7 columns and 9 fields,
            // fields 7 and 8 are joined by a space and put after any existing comment. Empty ones
            // are dropped, and if none remain there is no warning.
            for (auto i = columns.size(); i < fields.size(); ++i)
                if (! fields[i].empty())
                    extra.add (toJuce (fields[i]));

            if (! extra.isEmpty())
            {
                marker.comment =
                    (marker.comment.isEmpty() ? "" : marker.comment + " ") + extra.joinIntoString (" ");
                list.warn (record.line, "more fields than columns: the extra text went to the comment");
            }
        }

        // Markers keep the order of the listing; they are not sorted by time here.
        list.markers.push_back (std::move (marker));
    }
}

} // namespace brevicue
