/*
 * Fills a fresh AppState from the command line and prints the summary that state builds. The
 * solving happens behind AppState; the code here checks each option, converts it to the type the
 * segment stores and writes it within one updateActiveSegment call. An option that is not given
 * leaves the segment's own value in place. The readers throw on bad text, so the summary is
 * written only after every given option has passed.
 */
#include "AppState.h"
#include "CliArguments.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "Timecode.h"

namespace brevicue::cli
{
namespace
{
// Compares the exact lower-case names; any other text ends in the usage failure, which throws, so
// there is no default solver.
CalcMode readMode (const juce::String& text)
{
    if (text == "bars-beats")
        return CalcMode::barsBeats;
    if (text == "tempo")
        return CalcMode::tempo;
    if (text == "duration")
        return CalcMode::duration;
    if (text == "perfect-fit")
        return CalcMode::perfectFit;
    failUsage ("calc: unknown solver " + quoted (text) + " (bars-beats, tempo, duration, perfect-fit)");
}

/** A decimal as the main window reads a typed field, after checking it is one. */
double readDecimal (const juce::String& option, const juce::String& text)
{
    // readNumber checks the whole text, and its exact value serves for the sign test; the result
    // is the double parsed from the same text.
    const auto value = readNumber (option, text);
    // readNumber accepts "1/2", but getDoubleValue stops at the slash and would give 1, so
    // fractions are refused first.
    if (text.containsChar ('/'))
        failUsage (option + ": write a decimal, not a fraction " + quoted (text));
    // Zero passes this test; only values below it are refused.
    if (value.sign() < 0)
        failUsage (option + ": negative " + quoted (text));
    return text.getDoubleValue();
}

/** A timecode read strictly at the rate under the main window's clock, then committed as the window
    commits what is typed. */
juce::String readWindowTimecode (const TimeBase& timeBase, const juce::String& option,
                                 const juce::String& text)
{
    juce::String error;
    // The seconds are not used: this call only decides whether the label is valid at this rate.
    // The text itself goes on to normalizeInput.
    if (! timeBase.labelToSeconds (text, error))
        failUsage (option + " " + quoted (text) + ": " + error);
    return Timecode::normalizeInput (text, findFrameRate (timeBase.rateLabel()));
}

TimeSignature readTimeSignature (const juce::String& text)
{
    // Both parts split at the first slash. For "3/4/4" the denominator is "4/4", which the digit
    // test then refuses.
    const auto numerator = text.upToFirstOccurrenceOf ("/", false, false);
    const auto denominator = text.fromFirstOccurrenceOf ("/", false, false);
    const auto isNumber = [] (const juce::String& part)
    {
        // Two digits at most keep the value within 1 to 99, and the digit test shuts out signs and
        // spaces.
        return part.isNotEmpty() && part.length() <= 2 && part.containsOnly ("0123456789") &&
               part.getIntValue() > 0;
    };
    // "6/8" passes with 6 and 8. "4/6" fails because 6 is not a power of two, and "4/64" because
    // 64 is above 32.
    if (! text.containsChar ('/') || ! isNumber (numerator) || ! isNumber (denominator) ||
        ! juce::isPowerOfTwo (denominator.getIntValue()) || denominator.getIntValue() > 32)
        failUsage ("--meter " + quoted (text) + ": write N/D (e.g. 3/4)");
    return { numerator.getIntValue(), denominator.getIntValue() };
}

int runCalc (const std::vector<juce::String>& raw)
{
    const auto arguments = parseCommandArguments (raw, { { "--fps", true },
                                                         { "--start", true },
                                                         { "--end", true },
                                                         { "--duration", true },
                                                         { "--tempo", true },
                                                         { "--bars", true },
                                                         { "--meter", true },
                                                         { "--musical", false },
                                                         { "--name", true } });
    if (arguments.operands().size() != 1)
        failUsage ("calc takes one solver: bars-beats, tempo, duration or perfect-fit");
    const auto mode = readMode (arguments.operands()[0]);
    // Both options set where the segment ends, so giving the two together is refused before any
    // state is touched.
    if (arguments.has ("--end") && arguments.has ("--duration"))
        failUsage ("give --end or --duration, not both");

    // The main window reads labels by its own rule, so the strict check uses the app clock.
    const auto windowBase =
        *TimeBase::forRate (readTimeBase (arguments, "24").rateLabel(), TimecodeClock::app);

    // Every input goes through the application state, as the main window's fields do.
    AppState state;
    // A reader that fails throws out of this callback. The state is local to the call, so a
    // half-filled segment is dropped with it.
    state.updateActiveSegment (
        [&] (SegmentData& segment)
        {
            segment.mode = mode;
            // The stored rate is the one the timecodes below are checked and normalised at, so
            // labels and rate agree.
            segment.frameRateLabel = windowBase.rateLabel();
            if (const auto name = arguments.value ("--name"))
                segment.name = *name;
            if (const auto start = arguments.value ("--start"))
                segment.startTimecode = readWindowTimecode (windowBase, "--start", *start);
            if (const auto end = arguments.value ("--end"))
                segment.endTimecode = readWindowTimecode (windowBase, "--end", *end);
            if (const auto duration = arguments.value ("--duration"))
            {
                // The flag goes with the value: it tells the segment to use the duration in place
                // of the end timecode.
                segment.useDuration = true;
                segment.durationSeconds = readDecimal ("--duration", *duration);
            }
            if (const auto tempo = arguments.value ("--tempo"))
                segment.tempoBpm = readDecimal ("--tempo", *tempo);
            if (const auto bars = arguments.value ("--bars"))
            {
                segment.bars = readInteger ("--bars", *bars);
                // readInteger lets negative numbers through, so the sign is tested here; 0 is
                // accepted.
                if (segment.bars < 0)
                    failUsage ("--bars " + *bars + ": not negative");
            }
            if (const auto meter = arguments.value ("--meter"))
                segment.timeSignature = readTimeSignature (*meter);
            // Unlike the options above, this is assigned even when the flag is absent, so musical
            // mode is off unless asked for.
            segment.musicalMode = arguments.has ("--musical");
        });

    writeOut (state.buildClipboardSummary());
    return exitSuccess;
}
} // namespace

// The defaults in this text are written by hand. The 24 repeats the fallback in runCalc and the
// others describe a new segment, so a change there needs one here.
std::vector<CliCommand> calcCommands()
{
    return { { "calc", "calc bars-beats|tempo|duration|perfect-fit [options]",
               "the main window's solvers: the same text its Copy gives",
               "options (unset ones keep the main window's defaults):\n"
               "  --fps RATE        frame rate (default 24)\n"
               "  --start TC        start timecode (default 00:00:00:00)\n"
               "  --end TC          end timecode (default 00:00:10:00)\n"
               "  --duration S      a duration in seconds instead of the end\n"
               "  --tempo BPM       tempo (default 120)\n"
               "  --bars N          bars (default 8)\n"
               "  --meter N/D       time signature (default 4/4)\n"
               "  --musical         musical mode\n"
               "  --name TEXT       segment name (default Segment 1)\n",
               runCalc } };
}

} // namespace brevicue::cli
