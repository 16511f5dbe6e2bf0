/*
 * Turns a cue request into the bytes of a Standard MIDI File, doing its time sums in exact
 * rationals and rounding where the format needs whole numbers. exportMidi checks the request piece
 * by piece and returns at the first failure with result.error set, so a caller reads that field
 * before the others. The tempo is rounded to whole microseconds early on, and the count-in, SMPTE
 * offset and markers are then derived from that written tempo, not from the requested one. The
 * bytes are produced last, so the early error returns leave fileBytes empty.
 */
#include "MidiExport.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace brevicue
{
namespace
{
constexpr int ticksPerQuarter = 960;
constexpr int clickChannel = 10;
constexpr int downbeatNote = 76; // General MIDI hi wood block
constexpr int beatNote = 77;     // low wood block
constexpr int clickTicks = ticksPerQuarter / 4;
constexpr std::int64_t maxTick = 0x7fffffff;

/** The SMPTE offset's hour byte carries the rate in bits 5-6: 0 = 24, 1 = 25, 2 = 30 drop, 3 = 30. */
int smpteRateBits (const TimeBase& timeBase)
{
    const auto base = timeBase.nominalBase();

    // Double rates share the code of their half rate, because smpteOffsetEvent halves the frame
    // number for bases above 30. A base not named here falls through to 0, the code for 24.
    if (base == 25 || base == 50)
        return 1;

    if (base == 30 || base == 60)
        return timeBase.isDropFrame() ? 2 : 3;

    return 0;
}

/** MIDI clocks per metronome click: 24 per quarter, so a dotted quarter beat gives 36. */
std::optional<int> clocksPerClick (const Rational& beatUnit)
{
    const auto clocks = beatUnit * Rational (96);
    // The time signature event has one byte for this, so a fraction of a clock is refused: a beat
    // of 1/64 would need 1.5 clocks.
    return clocks.isInteger() && clocks.sign() > 0 && clocks <= Rational (255)
               ? std::optional<int> (static_cast<int> (clocks.toInt64()))
               : std::nullopt;
}

// Exponent of a power of two from 1 to 128, so 8 gives 3. Zero, negative numbers and values such
// as 6 give nullopt.
std::optional<int> log2Of (int value)
{
    for (int power = 0; power < 8; ++power)
        if ((1 << power) == value)
            return power;

    return std::nullopt;
}

// One label split into numbers. Frames count at the time base's full rate, so they can exceed 30
// until smpteOffsetEvent halves them in its own copy.
struct LabelFields
{
    int hours = 0, minutes = 0, seconds = 0, frames = 0, hundredths = 0;
};

/** The label of an instant with hundredths of a frame, at the time base's own counting. */
std::optional<LabelFields> labelWithHundredths (const TimeBase& timeBase, const Rational& seconds,
                                                juce::String& label)
{
    label = timeBase.secondsToLabel (seconds);
    juce::String error;
    auto labelSeconds = timeBase.labelToSeconds (label, error);

    if (! labelSeconds.has_value())
        return std::nullopt;

    auto remainder = (seconds - *labelSeconds) * timeBase.errorUnit();

    // A negative remainder means that the label names a frame after the instant, so step back one
    // frame and measure again from there. Frame 0 has no earlier frame to step back to, which ends
    // in nullopt.
    if (remainder.sign() < 0)
    {
        const auto count = timeBase.labelToFrameCount (label, error);

        if (! count.has_value() || count->sign() <= 0)
            return std::nullopt;

        label = timeBase.frameCountToLabel (static_cast<std::int64_t> (count->floor()) - 1);
        labelSeconds = timeBase.labelToSeconds (label, error);

        if (! labelSeconds.has_value())
            return std::nullopt;

        remainder = (seconds - *labelSeconds) * timeBase.errorUnit();
    }

    auto hundredths = static_cast<int> ((remainder * Rational (100)).roundHalfEven());

    // Rounding can reach a full frame, which the field cannot hold: frame 11 with 99.6 hundredths
    // becomes frame 12 with 0. The label is rewritten too, since the caller shows it beside the
    // hundredths.
    if (hundredths >= 100)
    {
        const auto count = timeBase.labelToFrameCount (label, error);

        if (! count.has_value())
            return std::nullopt;

        label = timeBase.frameCountToLabel (static_cast<std::int64_t> (count->floor()) + 1);
        hundredths = 0;
    }

    // A semicolon separator is turned into a colon first, so that one split serves both label
    // forms.
    const auto plain = label.replaceCharacter (';', ':');
    juce::StringArray fields;
    fields.addTokens (plain, ":", "");

    if (fields.size() != 4)
        return std::nullopt;

    return LabelFields { fields[0].getIntValue(), fields[1].getIntValue(), fields[2].getIntValue(),
                         fields[3].getIntValue(), hundredths };
}

// Takes the fields by value, so halving and wrapping them here leaves the caller's copy as it was.
juce::MidiMessage smpteOffsetEvent (const TimeBase& timeBase, LabelFields fields, juce::StringArray& warnings)
{
    // Rates above 30 are written at half rate, the odd frame as half a frame.
    if (timeBase.nominalBase() > 30)
    {
        // The odd frame has to be read before frames is halved. Frame 51 with 40 hundredths gives
        // 1 * 50 + 20 = 70 and frame 25; even 50 + 49 stays below 100.
        fields.hundredths = (fields.frames % 2) * 50 + fields.hundredths / 2;
        fields.frames /= 2;
    }

    if (fields.hours >= 24)
    {
        warnings.add ("the SMPTE offset's hours are written modulo 24 (" + juce::String (fields.hours) +
                      " -> " + juce::String (fields.hours % 24) + ")");
        fields.hours %= 24;
    }

    // Hours are at most 23 by now, so they fit in the five bits below the rate: hour 1 at 30 drop
    // gives (2 << 5) | 1 = 65.
    return juce::MidiMessage (0xff, 0x54, 0x05, (smpteRateBits (timeBase) << 5) | fields.hours,
                              fields.minutes, fields.seconds, fields.frames, fields.hundredths);
}

// Writes whole bars from tick 0 up to the one that holds lastTick, so the final clicks may lie
// after it. Both step sizes must be above zero or the loops would not end; exportMidi's checks on
// meter and beat ensure that.
void addClickTrack (juce::MidiFile& file, std::int64_t lastTick, std::int64_t barTicks,
                    std::int64_t beatTicks)
{
    juce::MidiMessageSequence click;
    click.addEvent (juce::MidiMessage::textMetaEvent (3, "Click"), 0.0);

    for (std::int64_t bar = 0; bar <= lastTick; bar += barTicks)
    {
        // Beats restart with each bar, so a bar that is no multiple of the beat ends on a short
        // one: 7/8 with a quarter beat has 3360 ticks and clicks at 0, 960, 1920 and 2880.
        for (std::int64_t beat = 0; beat < barTicks; beat += beatTicks)
        {
            const auto tick = static_cast<double> (bar + beat);
            const auto note = beat == 0 ? downbeatNote : beatNote;
            click.addEvent (juce::MidiMessage::noteOn (clickChannel, note,
                                                       static_cast<juce::uint8> (beat == 0 ? 110 : 80)),
                            tick);
            click.addEvent (juce::MidiMessage::noteOff (clickChannel, note), tick + clickTicks);
        }
    }

    file.addTrack (click);
}
} // namespace

std::optional<int> microsecondsPerQuarterFor (const Rational& bpm, const Rational& beatUnit)
{
    if (bpm.sign() <= 0 || beatUnit.sign() <= 0)
        return std::nullopt;

    // The beat unit is a fraction of a whole note, hence the factor 4: 80 dotted quarters a minute
    // make 80 * 3/8 * 4 = 120 quarters, or 500,000 microseconds each.
    const auto quartersPerMinute = bpm * beatUnit * Rational (4);
    const auto micros = (Rational (60000000) / quartersPerMinute).roundHalfEven();

    // The tempo event stores this value in three bytes, and an extremely fast tempo would round to
    // 0.
    if (micros < 1 || micros > 0xffffff)
        return std::nullopt;

    return static_cast<int> (micros);
}

MidiExportResult exportMidi (const MidiExportRequest& request)
{
    MidiExportResult result;

    try
    {
        const auto timeBase = TimeBase::forRate (request.rateLabel, request.clock);

        if (! timeBase.has_value())
        {
            result.error = "unknown frame rate \"" + request.rateLabel + "\"";
            return result;
        }

        juce::String error;
        const auto start = timeBase->labelToSeconds (request.startLabel, error);

        if (! start.has_value())
        {
            result.error = "start \"" + request.startLabel + "\": " + error;
            return result;
        }

        const auto micros = microsecondsPerQuarterFor (request.bpm, request.beatUnit);

        if (! micros.has_value())
        {
            result.error = "tempo " + request.bpm.toDecimalString (3) +
                           " cannot be written (a quarter must last 1 to 16,777,215 microseconds)";
            return result;
        }

        const auto clocks = clocksPerClick (request.beatUnit);
        const auto denominatorPower = log2Of (request.meterDenominator);

        if (! clocks.has_value() || ! denominatorPower.has_value() || request.meterNumerator < 1 ||
            request.meterNumerator > 255)
        {
            result.error = "meter " + juce::String (request.meterNumerator) + "/" +
                           juce::String (request.meterDenominator) + " with beat " +
                           request.beatUnit.toString() + " cannot be written";
            return result;
        }

        result.microsecondsPerQuarter = *micros;
        const auto quarterSeconds = Rational (*micros, 1000000);
        // Worked back from the rounded value: 140 quarter beats a minute need about 428,571.43
        // microseconds, are written as 428,571 and come back as about 140.00014.
        result.writtenBpm = Rational (60) / quarterSeconds / (request.beatUnit * Rational (4));

        const auto barQuarters = Rational (request.meterNumerator * 4, request.meterDenominator);
        const auto barTicks = barQuarters * Rational (ticksPerQuarter);
        const auto beatTicks = request.beatUnit * Rational (4 * ticksPerQuarter);

        if (request.countInBars < 0 || request.countInBars > 64)
        {
            result.error = "count-in " + juce::String (request.countInBars) + " bars: use 0 to 64";
            return result;
        }

        const auto countInTicks = barTicks * Rational (request.countInBars);
        // The instant of tick 0. Two bars of 4/4 at 120 last 4 seconds, so a start at 10 seconds
        // puts the origin at 6; without a count-in it equals the start.
        const auto origin = *start - barQuarters * Rational (request.countInBars) * quarterSeconds;

        if (origin.sign() < 0)
        {
            result.error = "the count-in would start before 00:00:00:00";
            return result;
        }

        // Rounding changes nothing here: with a denominator of at most 128, a bar is a whole
        // multiple of 30 ticks.
        result.startTick = static_cast<std::int64_t> (countInTicks.roundHalfEven());

        juce::String offsetLabel;
        const auto offsetFields = labelWithHundredths (*timeBase, origin, offsetLabel);

        if (! offsetFields.has_value())
        {
            result.error = "the SMPTE offset cannot be labelled";
            return result;
        }

        result.smpteOffsetLabel =
            offsetLabel + "." + juce::String (offsetFields->hundredths).paddedLeft ('0', 2);

        juce::MidiMessageSequence track;
        // addEvent keeps the sequence sorted by time and leaves equal times in call order, so
        // these calls fix the order at tick 0, while hits may arrive unsorted.
        track.addEvent (juce::MidiMessage::textMetaEvent (3, request.cueName), 0.0);
        track.addEvent (smpteOffsetEvent (*timeBase, *offsetFields, result.warnings), 0.0);
        track.addEvent (
            juce::MidiMessage (0xff, 0x58, 0x04, request.meterNumerator, *denominatorPower, *clocks, 8), 0.0);
        track.addEvent (juce::MidiMessage::tempoMetaEvent (*micros), 0.0);
        track.addEvent (juce::MidiMessage::textMetaEvent (6, "Start " + request.startLabel),
                        static_cast<double> (result.startTick));

        // Beginning at the start tick makes the click track cover the count-in and the first bar
        // even without hits.
        std::int64_t lastTick = result.startTick;
        const auto tickSeconds = quarterSeconds / Rational (ticksPerQuarter);

        for (const auto& hit : request.hits)
        {
            // Compared with the origin, not the start, so a hit inside the count-in is accepted.
            if (hit.seconds < origin)
            {
                result.error = "hit \"" + hit.name + "\" lies before the file's first tick";
                return result;
            }

            // Each tick is measured from the origin, so rounding does not add up from hit to hit.
            // At 120, a hit 1.0001 seconds in falls on 1920.192 and is written at 1920, an error
            // of -0.0001 seconds.
            const auto tick =
                static_cast<std::int64_t> (((hit.seconds - origin) / tickSeconds).roundHalfEven());

            if (tick > maxTick)
            {
                result.error = "hit \"" + hit.name + "\" lies too far after the start for a MIDI file";
                return result;
            }

            result.markerTicks.push_back (tick);
            result.markerErrorSeconds.push_back (origin + Rational (tick) * tickSeconds - hit.seconds);
            lastTick = std::max (lastTick, tick);

            const auto text = hit.name.isNotEmpty() ? hit.name : timeBase->secondsToLabel (hit.seconds);
            track.addEvent (juce::MidiMessage::textMetaEvent (6, text), static_cast<double> (tick));
        }

        if (! request.hits.empty())
        {
            // Where the last hit's beat lands if played by the written tempo instead of the exact one.
            const auto exactQuarterSeconds = Rational (15) / (request.bpm * request.beatUnit);
            const auto span = request.hits.back().seconds - origin;
            // At 140 quarter beats the written quarter is one millionth shorter than the exact
            // one, so a span of 100 seconds drifts by -0.0001 seconds, which is early.
            result.driftSeconds = span * (quarterSeconds / exactQuarterSeconds - Rational (1));
        }

        juce::MidiFile file;
        file.setTicksPerQuarterNote (ticksPerQuarter);
        file.addTrack (track);

        if (request.clickTrack)
        {
            if (! barTicks.isInteger() || ! beatTicks.isInteger())
            {
                result.error = "the click needs whole ticks per bar and per beat";
                return result;
            }

            addClickTrack (file, lastTick, barTicks.toInt64(), beatTicks.toInt64());
        }

        // The stream trims fileBytes to the written length when it is destroyed, which happens at
        // the end of this block, before the result is returned.
        juce::MemoryOutputStream out (result.fileBytes, false);

        if (! file.writeTo (out, 1))
            result.error = "the MIDI file could not be built";
    }
    catch (const RationalOverflow&)
    {
        // Other fields of the result keep whatever was worked out before the overflow.
        result.error = "times outside the exact range";
        result.fileBytes.reset();
    }

    return result;
}

} // namespace brevicue
