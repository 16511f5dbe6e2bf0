// A length that is a whole number of beats reads as whole bars and beats at every frame rate, in
// every mode that counts bars, and the bars/beats result, Perfect Fit and musical mode agree.

#include "AppState.h"
#include "FrameRateOption.h"
#include "Timecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using brevicue::AppState;
using brevicue::CalcMode;
using brevicue::FrameRateOption;
using brevicue::SegmentData;

namespace
{
/** A rate as an exact fraction: the frames per second as written, over a power of ten. */
struct ExactRate
{
    // Holds the rate times 1000, so 23.976 is kept as 23976 over 1000. The fraction is not
    // reduced, which does no harm because it is only multiplied or tested with a remainder.
    std::int64_t numerator;
    std::int64_t denominator;
};

// Adds a half before the cast cuts off the decimals, so a product that lands just below a whole
// number, as doubles can, still gives the intended numerator: 29.97 becomes 29970 and not 29969.
ExactRate exactRateOf (const FrameRateOption& rate)
{
    // The table's decimals have at most three places.
    return { static_cast<std::int64_t> (rate.fps * 1000.0 + 0.5), 1000 };
}

// A timecode as four plain integers, so the test can calculate without the application's own
// parser. A default label is 00:00:00:00, which the `{}` start in the sweep relies on. Nothing
// here carries over, so whoever fills it keeps minutes and seconds below 60 and frames below the
// rate's base.
struct Label
{
    std::int64_t hours = 0, minutes = 0, seconds = 0, frames = 0;

    // Drop-frame labels get a semicolon before the frames: { 1, 0, 4, 12 } gives 01:00:04;12, and
    // 01:00:04:12 at other rates. The casts are needed because %02d reads an int, while the fields
    // have 64 bits.
    juce::String text (bool dropFrame) const
    {
        return juce::String::formatted ("%02d:%02d:%02d", (int) hours, (int) minutes, (int) seconds) +
               (dropFrame ? ";" : ":") + juce::String::formatted ("%02d", (int) frames);
    }
};

/** The exact length from start to end as a fraction of seconds, worked out independently of the
    application: whole seconds plus frames over the rate, or real frames at 1000/1001 of the base. */
struct ExactLength
{
    std::int64_t numerator;
    std::int64_t denominator;
};

// Turns a drop-frame label into a count of real frames. It first counts as if no label were
// skipped, then takes off the skipped ones for each minute passed, except every tenth. At base 30,
// 00:01:00;02 gives 1802 - 2 * (1 - 0) = 1800, and 00:10:00;00 gives 18000 - 2 * (10 - 1) = 17982.
std::int64_t dropFrameNumber (const Label& label, std::int64_t base)
{
    const auto skipped = base == 30 ? 2 : 4;
    const auto totalMinutes = label.hours * 60 + label.minutes;
    return ((label.hours * 60 + label.minutes) * 60 + label.seconds) * base + label.frames -
           skipped * (totalMinutes - totalMinutes / 10);
}

// Uses integers throughout, so no rounding can hide a difference of one frame. At 29.97 without
// drop-frame, one minute is 60 * 29970 / 29970, exactly 60 seconds. With drop-frame, ten minutes
// are 17982 * 1001 / 30000, which is 599.9994 seconds.
ExactLength exactLength (const Label& start, const Label& end, const FrameRateOption& rate)
{
    if (rate.dropFrame)
    {
        // Rounds the rate to the nominal count that labels run to, so 29.97 gives 30.
        const auto base = static_cast<std::int64_t> (rate.fps + 0.5);
        return { (dropFrameNumber (end, base) - dropFrameNumber (start, base)) * 1001, base * 1000 };
    }

    const auto exact = exactRateOf (rate);
    // The hours, minutes and seconds of a non-drop label count as true seconds even at a
    // fractional rate, so only the frames field is divided by the rate.
    const auto wholeSeconds = [] (const Label& l) { return (l.hours * 60 + l.minutes) * 60 + l.seconds; };
    // seconds + frames * denominator / numerator, over the common denominator `numerator`.
    return { (wholeSeconds (end) - wholeSeconds (start)) * exact.numerator +
                 (end.frames - start.frames) * exact.denominator,
             exact.numerator };
}

/** The whole number of beats of the length at a whole tempo, or -1 when it is not whole. */
std::int64_t wholeBeats (const ExactLength& length, std::int64_t tempo)
{
    // Beats are seconds * tempo / 60. Both sides stay integers so that the remainder below is an
    // exact test: 30 seconds at 120 BPM over the denominator 29970 is 107892000 / 1798200, which
    // is 60 beats.
    const auto numerator = length.numerator * tempo;
    const auto denominator = length.denominator * 60;
    // -1 cannot be mistaken for a real count, because each end in the sweep lies after its start.
    return numerator % denominator == 0 ? numerator / denominator : -1;
}

// Only exactly one beat takes the singular, so zero reads as "0 Beats". The words come from the
// caller because the two texts that use them differ in capitals.
std::string beatsWord (std::int64_t beats, const char* one, const char* many)
{
    return beats == 1 ? one : many;
}

// Four texts cover five readings: the ending bar line must be the same with musical mode on and
// off, so both are compared with one string.
struct Expected
{
    std::string barsBeats, musicalBarsBeats, keepTempoHeadline, endingBarLine;
};

// Builds the texts from integer division alone. For 61 beats in 4/4 that is 15 bars and 1 beat
// left: "15 Bars + 1.00 Beats", "15 Bars + 1 Beat", "15 full bars + a shaped ending bar" and
// "Ending bar: 1 beat".
Expected expectedTexts (std::int64_t beats, int beatsPerBar)
{
    const auto bars = beats / beatsPerBar;
    const auto rest = beats % beatsPerBar;
    const auto barsText = std::to_string (bars);

    Expected expected;
    // The plain reading shows two decimals and keeps the plural even for one beat, so ".00" can be
    // written as fixed text for a whole number of beats.
    expected.barsBeats = barsText + " Bars + " + std::to_string (rest) + ".00 Beats";
    expected.musicalBarsBeats =
        barsText + " Bars + " + std::to_string (rest) + beatsWord (rest, " Beat", " Beats");
    expected.keepTempoHeadline =
        barsText + (rest == 0 ? " full bars at the current tempo" : " full bars + a shaped ending bar");
    expected.endingBarLine =
        rest == 0 ? "No ending bar adjustment needed"
                  : "Ending bar: " + std::to_string (rest) + beatsWord (rest, " beat", " beats");
    return expected;
}

/** The texts of one segment in the four bar-counting readings. */
struct Readings
{
    std::string barsBeats, musicalBarsBeats, keepTempoHeadline, endingBarLine, musicalEndingBarLine;
};

// Changes the active segment while it reads and leaves it in Perfect Fit with musical mode on.
// Callers may repeat it freely, since each reading sets both fields again, but they must not
// expect their own mode to survive.
Readings readAll (AppState& state)
{
    Readings readings;
    const auto read = [&state] (CalcMode mode, bool musical)
    {
        state.updateActiveSegment (
            [mode, musical] (SegmentData& s)
            {
                s.mode = mode;
                s.musicalMode = musical;
            });
        return state.getActiveResult();
    };

    readings.barsBeats = read (CalcMode::barsBeats, false).mainValue.toStdString();
    readings.musicalBarsBeats = read (CalcMode::barsBeats, true).mainValue.toStdString();
    // One result serves both the headline and the ending bar line, so the two are taken from the
    // same calculation. The first section must be the one that keeps the current tempo, with the
    // ending bar on its first line.
    const auto perfectFit = read (CalcMode::perfectFit, false);
    readings.keepTempoHeadline = perfectFit.sections.front().headline.toStdString();
    readings.endingBarLine = perfectFit.sections.front().lines[0].toStdString();
    readings.musicalEndingBarLine = read (CalcMode::perfectFit, true).sections.front().lines[0].toStdString();
    return readings;
}

// The ends are distances from zero, and the caller moves them to its start. At base 30 this gives
// 120 + 6 + 5 * 29 = 271 ends.
std::vector<Label> endsToSweep (const FrameRateOption& rate)
{
    std::vector<Label> ends;
    // The rounded rate limits the frame loop, so at 23.976 the frames run from 1 to 23. Frame 0 is
    // left out there because the whole-second ends cover it.
    const auto base = static_cast<std::int64_t> (rate.fps + 0.5);

    // Whole-second ends: every second of the first two minutes, and some long ones.
    for (std::int64_t second = 1; second <= 120; ++second)
        ends.push_back ({ 0, second / 60, second % 60, 0 });

    // Minutes from 60 up are split into hours, so 61 becomes 01:01:00:00.
    for (const std::int64_t minutes : { 10, 30, 60, 61, 120, 240 })
        ends.push_back ({ minutes / 60, minutes % 60, 0, 0 });

    // Whole-frame ends: every frame of the first five seconds.
    for (std::int64_t second = 0; second < 5; ++second)
        for (std::int64_t frame = 1; frame < base; ++frame)
            ends.push_back ({ 0, 0, second, frame });

    return ends;
}

std::string describe (const FrameRateOption& rate, const Label& start, const Label& end, int tempo,
                      int beatsPerBar)
{
    return rate.label.toStdString() + " from " + start.text (rate.dropFrame).toStdString() + " to " +
           end.text (rate.dropFrame).toStdString() + " at " + std::to_string (tempo) + " BPM in " +
           std::to_string (beatsPerBar) + "/4";
}
} // namespace

// Sweeps rates, starts, ends, tempos and meters, and compares the application with the independent
// integer arithmetic above. ASSERT ends the test at the first mismatch, since one broken rule
// could otherwise repeat over thousands of combinations.
TEST (WholeBarsTest, EveryWholeNumberOfBeatsReadsAsWholeBarsAtEveryRateAndInEveryMode)
{
    const int tempos[] = { 60, 90, 100, 120, 128, 150 };
    const int meters[] = { 3, 4, 6 };
    // The start at one hour shows that only the distance counts, not the position on the timeline.
    // The loop moves the end by hours alone, so a start with minutes, seconds or frames would also
    // need those added and carried.
    const Label starts[] = { {}, { 1, 0, 0, 0 } };

    int wholeCases = 0;

    for (const auto& rate : brevicue::getFrameRateOptions())
    {
        AppState state;
        state.updateActiveSegment ([&rate] (SegmentData& s) { s.frameRateLabel = rate.label; });

        for (const auto& start : starts)
        {
            for (const auto& relativeEnd : endsToSweep (rate))
            {
                auto end = relativeEnd;
                end.hours += start.hours;
                state.updateActiveSegment (
                    [&] (SegmentData& s)
                    {
                        s.startTimecode = start.text (rate.dropFrame);
                        s.endTimecode = end.text (rate.dropFrame);
                    });

                const auto length = exactLength (start, end, rate);

                for (const auto tempo : tempos)
                {
                    const auto beats = wholeBeats (length, tempo);
                    // Lengths that end inside a beat have no whole-beat text to expect. The next
                    // test compares the readings for such lengths.
                    if (beats < 0)
                        continue;

                    for (const auto beatsPerBar : meters)
                    {
                        state.updateActiveSegment (
                            [&] (SegmentData& s)
                            {
                                s.tempoBpm = tempo;
                                s.timeSignature = { beatsPerBar, 4 };
                            });

                        const auto expected = expectedTexts (beats, beatsPerBar);
                        const auto readings = readAll (state);
                        ++wholeCases;

                        ASSERT_EQ (readings.barsBeats, expected.barsBeats)
                            << describe (rate, start, end, tempo, beatsPerBar);
                        ASSERT_EQ (readings.musicalBarsBeats, expected.musicalBarsBeats)
                            << describe (rate, start, end, tempo, beatsPerBar);
                        ASSERT_EQ (readings.keepTempoHeadline, expected.keepTempoHeadline)
                            << describe (rate, start, end, tempo, beatsPerBar);
                        ASSERT_EQ (readings.endingBarLine, expected.endingBarLine)
                            << describe (rate, start, end, tempo, beatsPerBar);
                        ASSERT_EQ (readings.musicalEndingBarLine, expected.endingBarLine)
                            << describe (rate, start, end, tempo, beatsPerBar);
                    }
                }
            }
        }
    }

    // The sweep must have met plenty of whole lengths at every rate, or it proves nothing.
    EXPECT_GT (wholeCases, 5000);
}

// Expects no particular number and only compares the readings with each other, so it needs no
// exact arithmetic. All readings must round down to the same bar, also just before a bar line.
TEST (WholeBarsTest, BarsBeatsPerfectFitAndMusicalModeAgreeOnTheBarCountForAnyLength)
{
    // Lengths that are not whole beats: the three readings still count the same full bars.
    for (const auto& rate : brevicue::getFrameRateOptions())
    {
        AppState state;
        state.updateActiveSegment (
            [&rate] (SegmentData& s)
            {
                s.frameRateLabel = rate.label;
                s.tempoBpm = 97.0;
                s.timeSignature = { 4, 4 };
            });

        for (int frame = 0; frame < 600; frame += 7)
        {
            // Splits the counter in steps of 20 frames, so 35 becomes 1 second and 15 frames. The
            // frames never go above 19, which keeps the same labels usable at any rate of at least
            // 20 frames per second.
            const Label end { 0, 0, frame / 20, frame % 20 };
            state.updateActiveSegment ([&] (SegmentData& s) { s.endTimecode = end.text (rate.dropFrame); });
            const auto readings = readAll (state);
            // Both kinds of text begin with the bar count, so the part before the first space can
            // be compared: "12 Bars + 1.50 Beats" and "12 full bars at the current tempo" both
            // give "12".
            const auto barsOf = [] (const std::string& text) { return text.substr (0, text.find (' ')); };

            EXPECT_EQ (barsOf (readings.barsBeats), barsOf (readings.keepTempoHeadline)) << rate.label;
            EXPECT_EQ (barsOf (readings.musicalBarsBeats), barsOf (readings.keepTempoHeadline)) << rate.label;
        }
    }
}

// Tempo, meter and mode are not set, so the expected values rest on the defaults of a new
// AppState. One minute as 30 bars means two seconds a bar, as at 120 BPM in 4/4.
TEST (WholeBarsTest, RoundMinutesAtNtscRatesReachTheClipboardAndTheCsvAsWholeBars)
{
    struct Case
    {
        const char* rate;
        const char* end;
        bool musical;
        const char* mainValue;
    };

    const Case cases[] = {
        { "29.97", "00:01:00:00", false, "30 Bars + 0.00 Beats" },
        { "59.94", "00:01:00:00", false, "30 Bars + 0.00 Beats" },
        { "29.97", "00:00:30:00", false, "15 Bars + 0.00 Beats" },
        { "29.97", "00:02:00:00", false, "60 Bars + 0.00 Beats" },
        { "29.97", "00:04:00:00", false, "120 Bars + 0.00 Beats" },
        { "23.976", "00:01:00:00", false, "30 Bars + 0.00 Beats" },
        { "59.94", "00:00:30:00", true, "15 Bars + 0 Beats" },
    };

    for (const auto& c : cases)
    {
        AppState state;
        state.updateActiveSegment (
            [&c] (SegmentData& s)
            {
                s.frameRateLabel = c.rate;
                s.endTimecode = c.end;
                s.musicalMode = c.musical;
            });

        const auto result = state.getActiveResult();
        EXPECT_EQ (result.mainValue, c.mainValue) << c.rate << " " << c.end;
        EXPECT_TRUE (state.buildClipboardSummary().contains (juce::String ("Result: ") + c.mainValue))
            << c.rate << " " << c.end;
        // The commas on both sides make the value fill a whole CSV field right after the mode
        // name, so extra digits or a stray unit would fail.
        EXPECT_TRUE (state.buildCsvExport().contains (juce::String (",Bars / Beats,") + c.mainValue + ","))
            << c.rate << " " << c.end;
    }
}

TEST (WholeBarsTest, WholeSecondLabelsAreExactSecondsAtTheFractionalRates)
{
    const auto& ntsc = brevicue::findFrameRate ("29.97");
    EXPECT_EQ (brevicue::Timecode::toSeconds ("00:01:00:00", ntsc), 60.0);
    EXPECT_EQ (brevicue::Timecode::toSeconds ("01:00:00:00", brevicue::findFrameRate ("23.976")), 3600.0);
    EXPECT_EQ (brevicue::Timecode::toSeconds ("00:04:00:00", brevicue::findFrameRate ("59.94")), 240.0);
    // Drop-frame: 30000 real frames are exactly 1001 seconds.
    EXPECT_EQ (brevicue::Timecode::toSeconds (
                   brevicue::Timecode::fromSeconds (1001.0, brevicue::findFrameRate ("29.97 DF")),
                   brevicue::findFrameRate ("29.97 DF")),
               1001.0);
}
