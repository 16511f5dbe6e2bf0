// The calculation engine, the clipboard summary and the CSV export, fed segments with any field
// values: every mode value, non-finite and extreme doubles, extreme ints, any label and name.
//
// Properties checked for every input:
// - calculate gives the shape its mode asks for (empty result for an unknown mode, the strategy
//   shape with its two cards for Perfect Fit, the standard shape otherwise), and musical mode
//   changes only the bars/beats headline or the ending-bar line of Perfect Fit;
// - no text the engine writes ever shows "nan" or "inf"; the time difference is a signed
//   fixed-point number of seconds with three decimals;
// - the summary of a list is the summaries of its segments joined by one empty line;
// - the CSV export parses back into the header, one row per segment and the summary row, every
//   row with 14 cells, names and labels unchanged by the quoting (line breaks as line feeds),
//   numbers in fixed point with three decimals, and the marker note taken from the result;
// - any text survives csvCell quoting.

#include "FuzzSupport.h"
#include "SegmentFuzzing.h"

#include "AppState.h"
#include "CalculationEngine.h"

#include <string>
#include <vector>

namespace
{
using namespace brevicue;
using namespace brevicue::fuzz;

juce::String describe (const SegmentData& s)
{
    return "mode " + juce::String (static_cast<int> (s.mode)) + ", " +
           juce::String (s.resolvedDurationSeconds, 17) + " s, " + juce::String (s.tempoBpm, 17) + " BPM, " +
           juce::String (s.bars) + " bars, " + juce::String (s.timeSignature.numerator) + "/" +
           juce::String (s.timeSignature.denominator) + ", rate '" + s.frameRateLabel + "', musical " +
           juce::String (static_cast<int> (s.musicalMode));
}

juce::StringArray allTexts (const CalculationResult& result)
{
    juce::StringArray texts (result.details);
    texts.add (result.mainValue);
    texts.add (result.subtitle);

    for (const auto& section : result.sections)
    {
        texts.add (section.title);
        texts.add (section.headline);
        texts.addArray (section.lines);
    }

    return texts;
}

bool sameSections (const CalculationResult& a, const CalculationResult& b, bool exceptFirstLines)
{
    if (a.sections.size() != b.sections.size())
        return false;

    for (size_t i = 0; i < a.sections.size(); ++i)
    {
        const auto& x = a.sections[i];
        const auto& y = b.sections[i];

        if (x.title != y.title || x.headline != y.headline ||
            (! (exceptFirstLines && i == 0) && x.lines != y.lines))
            return false;
    }

    return true;
}

bool isKnownMode (CalcMode mode)
{
    const auto value = static_cast<int> (mode);
    return value >= 0 && value <= 3;
}

void checkShape (const CalculationResult& result, const SegmentData& segment, const Context& context)
{
    if (! isKnownMode (segment.mode))
    {
        FUZZ_CHECK (result.mainValue.isEmpty() && result.details.isEmpty() && ! result.isPerfectFit &&
                        result.subtitle.isEmpty() && result.sections.empty(),
                    context());
        return;
    }

    if (segment.mode == CalcMode::perfectFit)
    {
        FUZZ_CHECK (result.isPerfectFit && result.mainValue == "Perfect Fit" && result.details.isEmpty(),
                    context());
        FUZZ_CHECK (result.subtitle.startsWith ("Target "), context());
        FUZZ_CHECK (result.sections.size() == 2, context());
        FUZZ_CHECK (result.sections[0].title == "Keep Tempo" && result.sections[1].title == "Tempo Options",
                    context());
        FUZZ_CHECK (result.sections[0].lines.size() == 1 && result.sections[1].lines.size() == 2, context());
        return;
    }

    FUZZ_CHECK (! result.isPerfectFit && result.subtitle.isEmpty() && result.sections.empty(), context());
    FUZZ_CHECK (result.mainValue.isNotEmpty() && ! result.details.isEmpty(), context());
}

void checkCalculation (const CalculationEngine& engine, const SegmentData& segment)
{
    const auto context = [&] { return juce::String (describe (segment)); };
    const auto result = engine.calculate (segment);
    checkShape (result, segment, context);

    for (const auto& text : allTexts (result))
        FUZZ_CHECK (! showsNonFiniteNumber (text), context() + ": '" + text + "'");

    const auto difference = engine.formatTimeDifference (segment);
    FUZZ_CHECK (difference.endsWith (" s") && isFixedPoint (difference.dropLastCharacters (2), 3),
                context() + ": time difference '" + difference + "'");

    // Musical mode rewrites one line at most.
    auto other = segment;
    other.musicalMode = ! segment.musicalMode;
    const auto otherResult = engine.calculate (other);
    const auto& plain = segment.musicalMode ? otherResult : result;
    const auto& musical = segment.musicalMode ? result : otherResult;

    FUZZ_CHECK (plain.details == musical.details && plain.subtitle == musical.subtitle &&
                    plain.isPerfectFit == musical.isPerfectFit,
                context());
    FUZZ_CHECK (sameSections (plain, musical, segment.mode == CalcMode::perfectFit), context());

    if (segment.mode != CalcMode::barsBeats)
        FUZZ_CHECK (plain.mainValue == musical.mainValue, context());

    if (segment.mode == CalcMode::perfectFit && ! plain.sections.empty() &&
        ! plain.sections[0].lines[0].startsWith ("Ending bar:"))
        FUZZ_CHECK (plain.sections[0].lines == musical.sections[0].lines, context());
}

/** Line breaks as csvCell leaves them: CR LF and lone CR become LF. */
juce::String withLineFeeds (const juce::String& text)
{
    return text.replace ("\r\n", "\n").replace ("\r", "\n");
}

/** Reads CSV text (LF between records, double quotes around cells that need them); false when the
    text is not well-formed CSV. */
bool parseCsv (const juce::String& text, std::vector<juce::StringArray>& records)
{
    // Byte by byte over the UTF-8 text: the structure characters are all ASCII.
    const std::string bytes = text.toStdString();
    records.clear();
    juce::StringArray record;
    std::string cell;
    bool quoted = false, afterQuote = false, cellStarted = false;

    for (size_t i = 0;; ++i)
    {
        const auto c = i < bytes.size() ? bytes[i] : '\0';

        if (quoted)
        {
            if (c == '\0')
                return false;

            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"')
            {
                cell += '"';
                ++i;
            }
            else if (c == '"')
            {
                quoted = false;
                afterQuote = true;
            }
            else
            {
                cell += c;
            }

            continue;
        }

        if (c == ',' || c == '\n' || c == '\0')
        {
            record.add (juce::String::fromUTF8 (cell.data(), static_cast<int> (cell.size())));
            cell.clear();
            afterQuote = cellStarted = false;

            if (c != ',')
            {
                records.push_back (record);
                record.clear();
            }

            if (c == '\0')
                return true;

            continue;
        }

        if (afterQuote || c == '\r')
            return false;

        if (c == '"')
        {
            if (cellStarted)
                return false;

            quoted = true;
        }
        else
        {
            cell += c;
        }

        cellStarted = true;
    }
}

juce::String expectedMarkerNote (const CalculationResult& result)
{
    if (! result.isPerfectFit)
        return result.mainValue;

    if (! result.sections.empty() && result.sections[0].headline.isNotEmpty())
        return result.sections[0].headline;

    return "Perfect Fit options";
}

void checkCsvRow (const juce::StringArray& row, const SegmentData& s, const CalculationEngine& engine)
{
    const auto context = [&] { return juce::String (describe (s) + "\nrow: " + row.joinIntoString ("|")); };
    FUZZ_CHECK (row.size() == 14, context());

    FUZZ_CHECK (row[0] == withLineFeeds (s.name), context());
    FUZZ_CHECK (row[1] == ((s.chained && ! isReverseTimelineSegment (s)) ? "TRUE" : "FALSE"), context());
    FUZZ_CHECK (row[2] == (s.useDuration ? "Duration" : "Timecode"), context());
    FUZZ_CHECK (row[3] == s.resolvedStartTimecode && row[4] == s.resolvedEndTimecode, context());
    FUZZ_CHECK (isFixedPoint (row[5], 3) && isFixedPoint (row[8], 3), context());
    FUZZ_CHECK (row[6] == withLineFeeds (s.frameRateLabel), context());
    FUZZ_CHECK (row[7] == juce::String (s.timeSignature.numerator) + "/" +
                              juce::String (s.timeSignature.denominator),
                context());
    FUZZ_CHECK (row[9] == juce::String (s.bars), context());
    FUZZ_CHECK (row[10] == modeToDisplayString (s.mode), context());
    FUZZ_CHECK (row[11] == withLineFeeds (expectedMarkerNote (engine.calculate (s))), context());
    FUZZ_CHECK (row[12].isEmpty() && row[13].isEmpty(), context());

    for (const auto column : { 3, 4, 11 })
        FUZZ_CHECK (! showsNonFiniteNumber (row[column]), context());
}

void checkCsvExport (const std::vector<SegmentData>& inputs, const CalculationEngine& engine)
{
    AppState state;

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        if (i > 0)
            state.addSegment();

        // The resolved fields are the timeline's, rebuilt after the edit. The id stays the state's:
        // only addSegment numbers segments, one up from the last.
        state.updateActiveSegment (
            [&input = inputs[i]] (SegmentData& s)
            {
                const auto id = s.id;
                s = input;
                s.id = id;
            });
    }

    const auto csv = state.buildCsvExport();
    std::vector<juce::StringArray> records;
    FUZZ_CHECK (parseCsv (csv, records), "malformed CSV:\n" + csv);

    const auto& segments = state.getSegments();
    FUZZ_CHECK (records.size() == segments.size() + 2, csv);
    FUZZ_CHECK (records.front().joinIntoString (",") ==
                    "segment_name,timeline_included,mode,start_timecode,end_timecode,duration_seconds,fps,"
                    "time_signature,tempo_bpm,bars,result_type,marker_note,timeline_total_timecode,"
                    "timeline_total_seconds",
                csv);

    for (size_t i = 0; i < segments.size(); ++i)
        checkCsvRow (records[i + 1], segments[i], engine);

    const auto& total = records.back();
    FUZZ_CHECK (total.size() == 14 && total[0] == "TIMELINE TOTAL" && total[10] == "Summary", csv);
    FUZZ_CHECK (total[12] == state.getTotalTimelineText() && isFixedPoint (total[13], 3), csv);
    FUZZ_CHECK (! showsNonFiniteNumber (total[12]), csv);

    FUZZ_CHECK (! showsNonFiniteNumber (state.getTimeDifferenceText()), state.getTimeDifferenceText());
}

void checkClipboardSummary (const std::vector<SegmentData>& segments, const CalculationEngine& engine)
{
    const auto summary = engine.buildClipboardSummary (segments);
    FUZZ_CHECK (! showsNonFiniteNumber (summary), summary);

    juce::StringArray blocks;

    for (const auto& segment : segments)
    {
        const auto block = engine.buildClipboardSummary ({ segment });
        FUZZ_CHECK (block.startsWith ("--- " + segment.name + " ---\n"), block);
        blocks.add (block);
    }

    FUZZ_CHECK (summary == blocks.joinIntoString ("\n\n"), summary);
}

void checkCsvCell (const juce::String& text)
{
    std::vector<juce::StringArray> records;
    const auto cell = csvCell (text);
    FUZZ_CHECK (parseCsv (cell, records), "cell: " + cell);
    FUZZ_CHECK (records.size() == 1 && records[0].size() == 1 && records[0][0] == withLineFeeds (text),
                "text: " + text + "\ncell: " + cell);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data (bytes, size);
    const CalculationEngine engine;
    std::vector<SegmentData> segments;
    const auto count = data.ConsumeIntegralInRange (1, 4);

    for (int i = 0; i < count; ++i)
        segments.push_back (anySegment (data));

    for (const auto& segment : segments)
        checkCalculation (engine, segment);

    checkClipboardSummary (segments, engine);
    checkCsvExport (segments, engine);
    checkCsvCell (anyText (data));
    return 0;
}
