#include "AppState.h"

#include "NumberText.h"
#include "SupportedRange.h"
#include "Timecode.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

namespace brevicue
{

std::int64_t makeSegmentInstanceId()
{
    static std::atomic<std::int64_t> lastInstanceId { 0 };
    return ++lastInstanceId;
}

SegmentData makeDefaultSegment (int number)
{
    SegmentData segment;
    segment.instanceId = makeSegmentInstanceId();
    segment.id = number;
    segment.name = "Segment " + juce::String (number);
    segment.chained = ! segment.useDuration;
    return segment;
}

juce::String modeToDisplayString (CalcMode mode)
{
    switch (mode)
    {
        case CalcMode::barsBeats:
            return "Bars / Beats";
        case CalcMode::tempo:
            return "Tempo";
        case CalcMode::duration:
            return "Duration";
        case CalcMode::perfectFit:
            return "Perfect Fit";
    }
    return {};
}

bool isReverseTimelineSegment (const SegmentData& segment)
{
    return ! segment.useDuration && segment.resolvedDurationSeconds < 0.0;
}

/** Quotes a cell when a reader would otherwise split it: at a comma, a double quote or a line
    break. Carriage returns become line feeds so that every break inside a cell reaches the file
    in the same CR LF form as the breaks between records. */
juce::String csvCell (juce::String value)
{
    if (value.containsChar ('\r'))
        value = value.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');

    if (value.containsAnyOf ("\",\n"))
        return "\"" + value.replace ("\"", "\"\"") + "\"";

    return value;
}

/** The one line that names the result: the first strategy of a Perfect Fit result, otherwise
    the headline value. */
juce::String exportMarkerNote (const CalculationResult& result)
{
    if (! result.isPerfectFit)
        return result.mainValue;

    if (! result.sections.empty() && result.sections.front().headline.isNotEmpty())
        return result.sections.front().headline;

    return "Perfect Fit options";
}

namespace
{
const char* const csvHeader =
    "segment_name,timeline_included,mode,start_timecode,end_timecode,duration_seconds,"
    "fps,time_signature,tempo_bpm,bars,result_type,marker_note,"
    "timeline_total_timecode,timeline_total_seconds";

/** A cleared list starts from an empty segment (00:00:00:00 to 00:00:00:00) rather than the
    ten-second example shown at start-up. */
SegmentData makeClearedSegment()
{
    auto segment = makeDefaultSegment (1);
    segment.endTimecode = "00:00:00:00";
    segment.bars = 4;
    segment.durationSeconds = 0.0;
    segment.chained = true;
    return segment;
}

void writeThreeDecimals (juce::OutputStream& out, double value)
{
    out << numberText::formatFixed (value, 3);
}

void writeInteger (juce::OutputStream& out, int value)
{
    char buffer[16];
    const auto end = std::to_chars (buffer, buffer + sizeof (buffer), value).ptr;
    out.write (buffer, static_cast<size_t> (end - buffer));
}

/** Most cells need no quoting; those are written straight from their text without a copy. */
void writeCell (juce::OutputStream& out, const juce::String& value)
{
    if (value.containsAnyOf ("\",\r\n"))
        out << csvCell (value);
    else
        out << value;
}

const char* csvBool (bool value)
{
    return value ? "TRUE" : "FALSE";
}

const char* exportMode (const SegmentData& segment)
{
    return segment.useDuration ? "Duration" : "Timecode";
}

void writeSegmentRow (juce::OutputStream& out, const SegmentData& segment, const CalculationResult& result)
{
    writeCell (out, segment.name);
    out << ',' << csvBool (segment.chained && ! isReverseTimelineSegment (segment));
    out << ',' << exportMode (segment) << ',';
    writeCell (out, segment.resolvedStartTimecode);
    out << ',';
    writeCell (out, segment.resolvedEndTimecode);
    out << ',';
    writeThreeDecimals (out, segment.resolvedDurationSeconds);
    out << ',';
    writeCell (out, segment.frameRateLabel);
    out << ',';
    // Digits, a minus sign and the slash never need quoting.
    writeInteger (out, segment.timeSignature.numerator);
    out << '/';
    writeInteger (out, segment.timeSignature.denominator);
    out << ',';
    writeThreeDecimals (out, segment.tempoBpm);
    out << ',';
    writeInteger (out, segment.bars);
    out << ',';
    writeCell (out, modeToDisplayString (segment.mode));
    out << ',';
    writeCell (out, exportMarkerNote (result));
    out << ",,";
}
} // namespace

AppState::AppState()
{
    segments.push_back (makeDefaultSegment (1));
    rebuildTimelineModel (0);
}

const SegmentData& AppState::getActiveSegment() const
{
    const auto lastIndex = static_cast<int> (segments.size()) - 1;
    return segments[static_cast<size_t> (juce::jlimit (0, lastIndex, activeIndex))];
}

CalculationResult AppState::getActiveResult() const
{
    return engine.calculate (getActiveSegment());
}

juce::String AppState::getTimeDifferenceText() const
{
    return engine.formatTimeDifference (getActiveSegment());
}

juce::String AppState::getTotalTimelineText() const
{
    return Timecode::fromSeconds (getTotalTimelineSeconds(),
                                  findFrameRate (getActiveSegment().frameRateLabel));
}

juce::String AppState::buildClipboardSummary() const
{
    return engine.buildClipboardSummary (segments);
}

juce::String AppState::buildCsvExport() const
{
    constexpr size_t typicalRowBytes = 160;
    juce::MemoryOutputStream out ((segments.size() + 2) * typicalRowBytes);

    out << csvHeader;

    for (const auto& segment : segments)
    {
        out << '\n';
        writeSegmentRow (out, segment, engine.calculate (segment));
    }

    out << '\n';
    writeCell (out, "TIMELINE TOTAL");
    out << ",,,,,,,,,,";
    writeCell (out, "Summary");
    out << ",,";
    writeCell (out, getTotalTimelineText());
    out << ',';
    writeThreeDecimals (out, getTotalTimelineSeconds());

    return out.toUTF8();
}

void AppState::setActiveIndex (int index)
{
    const auto clamped = juce::jlimit (0, static_cast<int> (segments.size()) - 1, index);

    if (clamped == activeIndex)
        return;

    activeIndex = clamped;
    notifyChanged();
}

void AppState::updateActiveSegment (const SegmentEdit& edit)
{
    updateSegment (juce::jlimit (0, static_cast<int> (segments.size()) - 1, activeIndex), edit);
}

void AppState::updateSegment (int index, const SegmentEdit& edit)
{
    if (! juce::isPositiveAndBelow (index, static_cast<int> (segments.size())))
        return;

    if (edit)
    {
        auto& segment = segments[static_cast<size_t> (index)];
        edit (segment);
        supportedRange::holdInputs (segment);
    }

    rebuildTimelineModel (static_cast<size_t> (index));
    notifyChanged();
}

void AppState::updateSegments (const std::vector<int>& indices, const SegmentEdit& edit)
{
    auto firstEdited = segments.size();

    for (auto index : indices)
    {
        if (! juce::isPositiveAndBelow (index, static_cast<int> (segments.size())))
            continue;

        firstEdited = std::min (firstEdited, static_cast<size_t> (index));

        if (edit)
            edit (segments[static_cast<size_t> (index)]);
    }

    rebuildTimelineModel (firstEdited);
    notifyChanged();
}

void AppState::addSegment()
{
    const auto& last = segments.back();

    auto next = last;
    next.instanceId = makeSegmentInstanceId();
    next.id = last.id + 1;
    next.name = "Segment " + juce::String (next.id);
    next.startTimecode = last.endTimecode;
    next.chained = ! next.useDuration;

    segments.push_back (std::move (next));
    activeIndex = static_cast<int> (segments.size()) - 1;
    rebuildTimelineModel (segments.size() - 1);
    notifyChanged();
}

void AppState::removeActiveSegment()
{
    if (segments.size() < 2)
        return;

    const auto removed = static_cast<size_t> (activeIndex);
    segments.erase (segments.begin() + activeIndex);
    activeIndex = std::min (activeIndex, static_cast<int> (segments.size()) - 1);
    rebuildTimelineModel (removed);
    notifyChanged();
}

void AppState::clearAll()
{
    segments.assign (1, makeClearedSegment());
    activeIndex = 0;
    rebuildTimelineModel (0);
    notifyChanged();
}

void AppState::notifyChanged()
{
    sendChangeMessage();
}

/* The chain runs in exact seconds; each segment shows the shared position at its own frame
   rate, so segments at different rates follow each other without drift. Inputs that the chain
   overrides (a followed segment's typed start, a duration segment's typed end) are not read.
   The chain's state after every segment is kept, so a rebuild can resume at the first segment an
   edit touched and still add the total up in the same order as a rebuild from the start. */
void AppState::rebuildTimelineModel (size_t first)
{
    first = std::min (first, segments.size());
    chainAfter.resize (segments.size());

    auto chain = first == 0 ? ChainPoint {} : chainAfter[first - 1];

    // Neighbouring segments nearly always share their rate, so the table is searched only when
    // the label changes.
    juce::String rateLabel = getDefaultFrameRate().label;
    const FrameRateOption* rate = &getDefaultFrameRate();

    for (auto index = first; index < segments.size(); ++index)
    {
        auto& segment = segments[index];

        if (segment.frameRateLabel != rateLabel)
        {
            rateLabel = segment.frameRateLabel;
            rate = &findFrameRate (rateLabel);
        }

        const auto followsChain = segment.chained && chain.started;
        const auto start =
            followsChain ? chain.endSeconds : Timecode::toSeconds (segment.startTimecode, *rate);
        double end = 0.0;

        if (segment.useDuration)
        {
            // A chain can run past the supported time: its end is held there, and the length is
            // what is left of it, so the end's timecode and the length agree.
            const auto duration = std::max (0.0, segment.durationSeconds);
            end = supportedRange::holdSeconds (start + duration);
            segment.resolvedDurationSeconds = end < start + duration ? end - start : duration;
        }
        else
        {
            end = Timecode::toSeconds (segment.endTimecode, *rate);
            segment.resolvedDurationSeconds = end - start;
        }

        // A follower at the rate of the segment the chain came from starts with the same text.
        const auto* chainEnd = followsChain ? &segments[chain.endSegment] : nullptr;
        segment.resolvedStartTimecode = (chainEnd != nullptr && chainEnd->frameRateLabel == rateLabel)
                                            ? chainEnd->resolvedEndTimecode
                                            : Timecode::fromSeconds (start, *rate);
        segment.resolvedEndTimecode = Timecode::fromSeconds (end, *rate);

        if (segment.chained && ! isReverseTimelineSegment (segment))
        {
            chain.started = true;
            chain.endSeconds = end;
            chain.endSegment = index;
            chain.totalSeconds += segment.resolvedDurationSeconds;
        }

        chainAfter[index] = chain;
    }
}

} // namespace brevicue
