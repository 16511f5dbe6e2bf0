/*
 * Turns delimited or plain text into markers. The text is split into records and a delimiter is
 * looked for; without one, each line is read as a time followed by a name. Otherwise the columns
 * come from a header or, failing that, from a guess over the first rows, and each row then becomes
 * one marker. One TimeReader converts the times on both paths. Bad rows are recorded in the list
 * and skipped, while a missing time column ends the read.
 */
#include "MarkerCsvReader.h"

#include "DelimitedText.h"
#include "MarkerTime.h"

#include <algorithm>
#include <array>

namespace brevicue
{
namespace
{
/** Known column names, most specific first: the first name found in the header wins. */
const std::array<const char*, 11> timeColumnNames { "record in", "rec in",   "start tc", "start",
                                                    "in",        "timecode", "tc",       "time",
                                                    "location",  "position", "timestamp" };
const std::array<const char*, 7> nameColumnNames { "marker name", "name", "marker", "title",
                                                   "label",       "cue",  "event" };
const std::array<const char*, 4> commentColumnNames { "description", "comment", "comments", "notes" };
const std::array<const char*, 1> weightColumnNames { "weight" };
const std::array<const char*, 2> toleranceColumnNames { "tolerance", "tol" };
const std::array<const char*, 1> gridColumnNames { "grid" };

constexpr int noColumn = -1;

struct Columns
{
    int time = noColumn, name = noColumn, comment = noColumn, weight = noColumn, tolerance = noColumn,
        grid = noColumn;
};

using Fields = std::vector<std::string>;

// Names are the outer loop, so their order in the array outranks the order of the columns: a
// header "time,record in" gives column 1, because "record in" is listed before "time". Cells must
// equal a name exactly, which is why isHeader normalises them first.
template <size_t N>
int findColumn (const std::vector<juce::String>& header, const std::array<const char*, N>& names)
{
    for (const auto* name : names)
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == name)
                return static_cast<int> (i);

    return noColumn;
}

// One cell that looks like a time proves the row is data. A time, name or comment column is enough
// to make it a header; a weight, tolerance or grid column alone is not. columns may have been
// written even when the result is false, so the caller must then replace it.
bool isHeader (const Fields& fields, bool decimalComma, Columns& columns)
{
    std::vector<juce::String> header;

    for (const auto& cell : fields)
    {
        if (looksLikeTime (cell, decimalComma))
            return false;

        header.push_back (normaliseHeaderCell (cell));
    }

    columns.time = findColumn (header, timeColumnNames);
    columns.name = findColumn (header, nameColumnNames);
    columns.comment = findColumn (header, commentColumnNames);
    columns.weight = findColumn (header, weightColumnNames);
    columns.tolerance = findColumn (header, toleranceColumnNames);
    columns.grid = findColumn (header, gridColumnNames);

    return columns.time != noColumn || columns.name != noColumn || columns.comment != noColumn;
}

// A bare integer counts as a time only when a sample rate is given. Otherwise a column of row
// numbers could be taken for the time column.
bool isTimeCell (const std::string& cell, const MarkerReadOptions& options, bool decimalComma)
{
    const auto kind = parseMarkerTime (cell, decimalComma).kind;
    return kind != MarkerTimeKind::none &&
           (kind != MarkerTimeKind::integer || options.sampleRate.has_value());
}

// Unlike isTimeCell, this counts bare integers whatever the options say, so a column of plain
// numbers is not chosen as the name.
bool isNumericCell (const std::string& cell, bool decimalComma)
{
    return parseMarkerTime (cell, decimalComma).kind != MarkerTimeKind::none;
}

/** Without a header: time = the leftmost column where at least 80 % of the cells are times;
    name = the leftmost other column holding text that is not a number. */
Columns guessColumns (const std::vector<Fields>& rows, const MarkerReadOptions& options, bool decimalComma)
{
    Columns columns;
    size_t widest = 0;

    // Rows may differ in length. The widest one sets the search range, and the loops below check
    // each row's own size.
    for (const auto& row : rows)
        widest = std::max (widest, row.size());

    for (size_t column = 0; column < widest && columns.time == noColumn; ++column)
    {
        size_t times = 0;

        for (const auto& row : rows)
            if (column < row.size() && isTimeCell (row[column], options, decimalComma))
                ++times;

        // Integer form of times / rows >= 0.8: with 10 rows, 8 times pass (40 >= 40) and 7 do not
        // (35 < 40). Rows too short to have the column still count in the total. The test for
        // times > 0 keeps an empty sample from matching.
        if (times * 5 >= rows.size() * 4 && times > 0)
            columns.time = static_cast<int> (column);
    }

    // One textual cell is enough here, because names may be blank or numeric in many rows. If no
    // column qualifies, name stays noColumn and the markers get empty names.
    for (size_t column = 0; column < widest && columns.name == noColumn; ++column)
    {
        if (static_cast<int> (column) == columns.time)
            continue;

        for (const auto& row : rows)
        {
            if (column < row.size() && ! row[column].empty() && ! isNumericCell (row[column], decimalComma))
            {
                columns.name = static_cast<int> (column);
                break;
            }
        }
    }

    return columns;
}

juce::String toJuce (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// A column that was not found and a row that is too short both read as an empty cell. The fallback
// is static because a reference is returned; in the other case the reference lives only as long as
// fields.
const std::string& cellAt (const Fields& fields, int column)
{
    static const std::string empty;
    return column >= 0 && static_cast<size_t> (column) < fields.size() ? fields[static_cast<size_t> (column)]
                                                                       : empty;
}

/** Turns per-line times into seconds, reporting a missing rate once rather than on every line. */
class TimeReader
{
public:
    TimeReader (const MarkerReadOptions& options, MarkerList& markerList)
        : list (markerList)
    {
        // The clock falls back to SMPTE here, and is recorded in the list only once the rate is
        // known to be valid.
        const auto clock = options.clock.value_or (TimecodeClock::smpte);

        if (options.rateLabel.isNotEmpty())
        {
            timeBase = TimeBase::forRate (options.rateLabel, clock);

            if (! timeBase.has_value())
                list.fail (0, "unknown frame rate \"" + options.rateLabel +
                                  "\" (one of: " + TimeBase::rateLabelList() + ")");
            else
            {
                list.rateLabel = timeBase->rateLabel();
                list.clock = clock;
            }
        }

        // context points into this object's own timeBase member, so a copied or moved TimeReader
        // would still refer to the original's.
        context.timeBase = timeBase.has_value() ? &*timeBase : nullptr;
        context.sampleRate = options.sampleRate;
    }

    std::optional<Rational> read (const std::string& cell, bool decimalComma, int line)
    {
        const auto time = parseMarkerTime (cell, decimalComma);

        if (time.kind == MarkerTimeKind::timecode && context.timeBase == nullptr)
        {
            // needsRate doubles as the mark that the message was already given, so it must be
            // tested before it is set. Later timecode cells are dropped silently, while times of
            // other kinds are still converted.
            if (! list.needsRate)
                list.fail (line, "\"" + toJuce (cell) + "\": the file states no frame rate: pass --fps");

            list.needsRate = true;
            return std::nullopt;
        }

        juce::String error;
        auto seconds = markerTimeToSeconds (time, context, error);

        if (! seconds.has_value())
            list.fail (line, "\"" + toJuce (cell) + "\": " + error);

        return seconds;
    }

private:
    MarkerList& list;
    std::optional<TimeBase> timeBase;
    MarkerTimeContext context;
};

// An empty cell means the file states no value and is not an error.
std::optional<Rational> readOptionalNumber (const std::string& cell, const char* what, int line,
                                            MarkerList& list)
{
    if (cell.empty())
        return std::nullopt;

    auto value = Rational::parse (toJuce (cell));

    if (! value.has_value() || value->sign() < 0)
        list.fail (line, juce::String (what) + " \"" + toJuce (cell) + "\" is not a number >= 0");

    return value;
}

// Reads text in which no delimiter was found: the time runs to the first space or tab and the rest
// of the line is the name. Lines starting with "#" are skipped.
void readOneColumnRecords (const std::vector<TextRecord>& records, TimeReader& times, MarkerList& list)
{
    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto& record = records[i];
        auto text = juce::String::fromUTF8 (record.text.data(), static_cast<int> (record.text.size())).trim();

        if (text.startsWithChar ('#'))
            continue;

        const auto timeText = text.upToFirstOccurrenceOf (" ", false, false)
                                  .upToFirstOccurrenceOf ("\t", false, false)
                                  .toStdString();

        // The default options hold no sample rate, so isTimeCell refuses bare integers here. The
        // second test lets them through, which leaves the decision to TimeReader, who knows the
        // real sample rate.
        if (! isTimeCell (timeText, {}, true) &&
            parseMarkerTime (timeText, true).kind != MarkerTimeKind::integer)
        {
            if (i == 0)
                continue; // a title line

            list.fail (record.line, "\"" + text + "\": no time at the start of the line");
            continue;
        }

        const auto seconds = times.read (timeText, true, record.line);

        if (! seconds.has_value())
            continue;

        Marker marker;
        marker.seconds = *seconds;
        marker.sourceText = toJuce (timeText);
        // The length is counted in characters of the decoded string, as substring expects. For
        // "01:00:08:12 Door" it drops 11 characters, and trim removes the space.
        marker.name = text.substring (static_cast<int> (marker.sourceText.length())).trim();
        marker.line = record.line;
        list.markers.push_back (std::move (marker));
    }
}
} // namespace

void readCsvMarkers (const std::string& text, const MarkerReadOptions& options, MarkerList& list)
{
    list.format = MarkerFormat::csv;
    const auto split = splitRecords (text);

    // The error is recorded but reading goes on, so problems in other records are reported in the
    // same run.
    if (split.unterminatedQuoteLine > 0)
        list.fail (split.unterminatedQuoteLine, "a quoted field opened here never closes");

    TimeReader times (options, list);
    const auto delimiter = detectDelimiter (split.records);

    // Zero means that no delimiter was detected.
    if (delimiter == 0)
    {
        readOneColumnRecords (split.records, times, list);
        return;
    }

    // A comma that separates fields cannot also be the decimal sign. With any other delimiter it
    // may be.
    const auto decimalComma = delimiter != ',';
    const auto& records = split.records;

    // The columns are decided on a sample; the rows are then split one at a time.
    constexpr size_t sampleRows = 200;
    std::vector<Fields> sample;

    // These rows are kept and reused below, so the first 200 records are split only once.
    for (size_t i = 0; i < std::min (records.size(), sampleRows); ++i)
        sample.push_back (splitFields (records[i].text, delimiter));

    Columns columns;
    size_t firstRow = 0;

    // Only the first record can be a header. firstRow then skips it in the main loop.
    if (! sample.empty() && isHeader (sample.front(), decimalComma, columns))
    {
        firstRow = 1;

        if (columns.time == noColumn)
        {
            list.fail (records.front().line,
                       "the header names no time column (one of: record in, start, in, timecode, tc, time, "
                       "location, position, timestamp)");
            return;
        }
    }
    else
    {
        // This replaces whatever isHeader may have left in columns.
        columns = guessColumns (sample, options, decimalComma);

        if (columns.time == noColumn)
        {
            list.fail (0, "no column holds times in at least 80 % of its rows");
            return;
        }
    }

    list.markers.reserve (records.size());

    for (auto i = firstRow; i < records.size(); ++i)
    {
        // Each index is visited once, so a sampled row can be moved out. Beyond the sample, rows
        // are split on demand, which avoids holding the fields of the whole file at once.
        const auto row = i < sample.size() ? std::move (sample[i]) : splitFields (records[i].text, delimiter);
        const auto line = records[i].line;
        const auto& timeCell = cellAt (row, columns.time);

        if (timeCell.empty())
        {
            // Columns are counted from 0 in the code and from 1 in the message.
            list.fail (line, "no time in column " + juce::String (columns.time + 1));
            continue;
        }

        const auto seconds = times.read (timeCell, decimalComma, line);

        if (! seconds.has_value())
            continue;

        Marker marker;
        marker.seconds = *seconds;
        marker.sourceText = toJuce (timeCell);
        marker.line = line;
        marker.name = toJuce (cellAt (row, columns.name));
        marker.comment = toJuce (cellAt (row, columns.comment));
        // A weight or tolerance that cannot be read adds an error, but the marker itself is still
        // kept.
        marker.weight = readOptionalNumber (cellAt (row, columns.weight), "weight", line, list);
        marker.toleranceFrames =
            readOptionalNumber (cellAt (row, columns.tolerance), "tolerance", line, list);
        marker.grid = toJuce (cellAt (row, columns.grid));
        list.markers.push_back (std::move (marker));
    }
}

} // namespace brevicue
