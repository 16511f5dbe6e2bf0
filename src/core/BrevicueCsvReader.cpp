/*
 * Turns the program's own CSV export into a marker list. A caller can test the header with
 * looksLikeBrevicueCsv, and readBrevicueCsvMarkers checks it again before it splits the text into
 * records and each record into fields. Rows in the timeline add their end timecode as a marker,
 * and the first one with a known rate also sets the start, meter and tempo. Problems are recorded
 * on the list with their line, and a bad row does not stop the later ones.
 */
#include "BrevicueCsvReader.h"

#include "DelimitedText.h"
#include "MarkerTime.h"

namespace brevicue
{
namespace
{
const char* const exportHeader =
    "segment_name,timeline_included,mode,start_timecode,end_timecode,duration_seconds,"
    "fps,time_signature,tempo_bpm,bars,result_type,marker_note,"
    "timeline_total_timecode,timeline_total_seconds";

// Zero-based positions in exportHeader, unscoped so that they index the fields directly. Columns
// that are not read have no entry; columnCount must match the number of names in the header.
enum Column
{
    segmentName = 0,
    timelineIncluded = 1,
    startTimecode = 3,
    endTimecode = 4,
    fps = 6,
    timeSignature = 7,
    tempoBpm = 8,
    columnCount = 14
};

juce::String toJuce (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

std::string firstLine (const std::string& text)
{
    // Without a line break, end is npos and substr returns the whole text.
    const auto end = text.find_first_of ("\r\n");
    return text.substr (0, end);
}
} // namespace

bool looksLikeBrevicueCsv (const std::string& text)
{
    return firstLine (text) == exportHeader;
}

void readBrevicueCsvMarkers (const std::string& text, const MarkerReadOptions& options, MarkerList& list)
{
    list.format = MarkerFormat::brevicue;
    const auto clock = options.clock.value_or (TimecodeClock::app);
    list.clock = clock;

    if (options.rateLabel.isNotEmpty())
        list.warn (0, "each row states its own rate: --fps " + options.rateLabel + " ignored");

    const auto split = splitRecords (text);

    if (split.unterminatedQuoteLine > 0)
        list.fail (split.unterminatedQuoteLine, "a quoted field opened here never closes");

    // The empty test must come first, since front() needs a record.
    if (split.records.empty() || split.records.front().text != exportHeader)
    {
        list.fail (1, "not the header of a Brevicue CSV export");
        return;
    }

    bool firstRow = true;

    for (size_t i = 1; i < split.records.size(); ++i)
    {
        const auto& record = split.records[i];
        const auto fields = splitFields (record.text, ',');

        // Tested before the field count, so the closing total row is skipped whatever its width.
        if (! fields.empty() && fields[segmentName] == "TIMELINE TOTAL")
            continue;

        if (fields.size() != columnCount)
        {
            list.fail (record.line, "expected " + juce::String (static_cast<int> (columnCount)) +
                                        " fields, found " + juce::String (static_cast<int> (fields.size())));
            continue;
        }

        // Comes after the width check: a row left out of the timeline is still reported when
        // malformed.
        if (fields[timelineIncluded] != "TRUE")
            continue;

        const auto rate = toJuce (fields[fps]);
        const auto timeBase = TimeBase::forRate (rate, clock);

        // Leaves firstRow set, so if the first row's rate is unknown, the next usable row supplies
        // the start, meter and tempo.
        if (! timeBase.has_value())
        {
            list.fail (record.line, "unknown frame rate \"" + rate + "\"");
            continue;
        }

        MarkerTimeContext context;
        context.timeBase = &*timeBase;
        juce::String error;

        if (firstRow)
        {
            firstRow = false;
            list.rateLabel = timeBase->rateLabel();
            list.startLabel = toJuce (fields[startTimecode]);
            list.startSeconds =
                markerTimeToSeconds (parseMarkerTime (fields[startTimecode], false), context, error);

            // No continue here: the row's end can still become a marker.
            if (! list.startSeconds.has_value())
                list.fail (record.line, "\"" + list.startLabel + "\": " + error);

            const auto meter = toJuce (fields[timeSignature]);
            const auto numerator = meter.upToFirstOccurrenceOf ("/", false, false);
            const auto denominator = meter.fromFirstOccurrenceOf ("/", false, false);

            // Without a slash the denominator is empty, and containsOnly accepts empty text, hence
            // the isNotEmpty tests. "6/8" gives 6 and 8; at most three digits keeps getIntValue
            // within range.
            if (numerator.containsOnly ("0123456789") && denominator.containsOnly ("0123456789") &&
                numerator.isNotEmpty() && denominator.isNotEmpty() && numerator.length() < 4 &&
                denominator.length() < 4)
            {
                list.meterNumerator = numerator.getIntValue();
                list.meterDenominator = denominator.getIntValue();
            }

            if (auto tempo = Rational::parse (toJuce (fields[tempoBpm]));
                tempo.has_value() && tempo->sign() > 0)
                list.tempoBpm = tempo;
        }
        else if (list.rateLabel.has_value() && *list.rateLabel != timeBase->rateLabel())
        {
            list.warn (record.line, "this segment runs at " + timeBase->rateLabel() + ", the first at " +
                                        *list.rateLabel + ": its labels are read at its own rate");
        }

        const auto seconds =
            markerTimeToSeconds (parseMarkerTime (fields[endTimecode], false), context, error);

        if (! seconds.has_value())
        {
            list.fail (record.line, "\"" + toJuce (fields[endTimecode]) + "\": " + error);
            continue;
        }

        Marker marker;
        marker.seconds = *seconds;
        marker.sourceText = toJuce (fields[endTimecode]);
        marker.line = record.line;
        marker.name = toJuce (fields[segmentName]);
        list.markers.push_back (std::move (marker));
    }
}

} // namespace brevicue
