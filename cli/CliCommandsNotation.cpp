/*
 * Converts between frame clicks and tempos, and between timecode, seconds, frames, samples and
 * footage. Values stay exact Rationals until they are written, so rounding shows only in the
 * output text and in the choice of the nearest click. The click command picks its direction from
 * the form of the operand. The convert command passes through one absolute instant in seconds:
 * readInstant produces it, and runConvert writes it in the target unit. Frames, samples and feet
 * count from the origin, while timecodes and plain seconds are absolute.
 */
#include "CliArguments.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "FilmNotation.h"

namespace brevicue::cli
{
namespace
{
/** The click rate: 24 frames per second, or the session's true rate (--click-fps session --fps RATE). */
Rational readClickFps (const CliArguments& arguments, juce::String& description)
{
    // The default needs no --fps; only "session" goes on to readTimeBase, which then requires it.
    const auto choice = arguments.valueOr ("--click-fps", "24");
    if (choice == "24")
    {
        description = "24 fps";
        return 24;
    }
    if (choice != "session")
        failUsage ("--click-fps " + quoted (choice) + ": 24 or session");
    const auto timeBase = readTimeBase (arguments);
    // The description is text for the human-readable output only; the JSON output states the rate
    // as a number.
    description = timeBase.rateLabel() + " fps";
    return timeBase.trueFrameRate();
}

int runClick (const std::vector<juce::String>& raw)
{
    const auto arguments = parseCommandArguments (
        raw, { { "--click-fps", true }, { "--fps", true }, { "--clock", true }, { "--json", false } });
    if (arguments.operands().size() != 1)
        failUsage ("click takes one VALUE: a click such as 12-2, or a tempo in BPM");
    const auto& value = arguments.operands()[0];
    juce::String rateText;
    const auto clickFps = readClickFps (arguments, rateText);

    juce::String error;
    // A "-" or "/" inside the value marks a click. A leading "-" does not count, so "-5" goes on
    // to the tempo branch and is refused there as not above 0. A tempo can therefore not be
    // written as a fraction: "235/2" is read as a click.
    if (value.containsAnyOf ("-/") && ! value.startsWithChar ('-'))
    {
        const auto framesPerBeat = FilmNotation::parseClick (value, error);
        if (! framesPerBeat)
            failUsage ("click " + quoted (value) + ": " + error);
        // For 12-2 at 24 fps, a beat is 12 + 2/8 = 12.25 frames, and 24 * 60 / 12.25 gives
        // 117.551020 BPM.
        const auto bpm = FilmNotation::clickToBpm (*framesPerBeat, clickFps);
        if (arguments.has ("--json"))
        {
            JsonWriter json;
            // Both spellings are accepted, but "12/2" is reported as "12-2", so readers of the
            // output meet a single form.
            json.beginObject().key ("click").string (value.replaceCharacter ('/', '-'));
            json.key ("click_fps").string (clickFps.toString());
            json.key ("frames_per_beat").string (framesPerBeat->toString());
            // The tempo is written twice because it seldom ends within six decimals: 12-2 at 24
            // fps is exactly 5760/49.
            json.key ("bpm")
                .number (bpm.toDecimalString (6))
                .key ("bpm_exact")
                .string (bpm.toString())
                .endObject();
            writeOut (json.toString());
        }
        else
        {
            writeOut (value.replaceCharacter ('/', '-') + " = " + bpm.toDecimalString (6) + " BPM (" +
                      framesPerBeat->toExactText() + " frames per beat at " + rateText + ")\n");
        }
        return exitSuccess;
    }

    const auto bpm = Rational::parse (value);
    // The parse result is tested before it is dereferenced. The limit is inclusive, so 999 itself
    // passes.
    if (! bpm || bpm->sign() <= 0 || *bpm > Rational (999))
        failUsage ("click " + quoted (value) + ": not a click (12-2) or a tempo above 0 and at most 999 BPM");
    // The result holds two lengths: framesPerBeat is the exact one for the given tempo, and
    // clickFramesPerBeat() is that of the click chosen. For 118 BPM at 24 fps they are 1440/118,
    // about 12.2034, and 12.25, the nearest eighth, written 12-2.
    const auto click = FilmNotation::bpmToClick (*bpm, clickFps);
    // A click of no frames and no eighths has no tempo, as the conversion back divides by its
    // length.
    if (click.frames == 0 && click.eighths == 0)
        failUsage ("click " + quoted (value) + ": faster than an eighth of a frame per beat");
    // Converting the click back shows what the rounding cost: 118 BPM becomes 12-2, which is
    // 117.5510 BPM, a difference of -0.4490.
    const auto clickBpm = FilmNotation::clickToBpm (click.clickFramesPerBeat(), clickFps);
    const auto difference = clickBpm - *bpm;
    if (arguments.has ("--json"))
    {
        JsonWriter json;
        json.beginObject()
            .key ("bpm_exact")
            .string (bpm->toString())
            .key ("click_fps")
            .string (clickFps.toString());
        json.key ("frames_per_beat").number (click.framesPerBeat.toDecimalString (4));
        json.key ("frames_per_beat_exact").string (click.framesPerBeat.toString());
        json.key ("click").string (click.text());
        json.key ("click_bpm")
            .number (clickBpm.toDecimalString (6))
            .key ("click_bpm_exact")
            .string (clickBpm.toString());
        json.endObject();
        writeOut (json.toString());
    }
    else
    {
        // A negative number brings its own minus sign, so only zero and positive differences need
        // one added; an exact click shows "+0.0000".
        const auto sign = difference.sign() < 0 ? juce::String() : juce::String ("+");
        writeOut (bpm->toExactText() + " BPM = " + click.text() + " (" +
                  click.framesPerBeat.toDecimalString (4) + " frames per beat at " + rateText + "; " +
                  click.text() + " is " + clickBpm.toDecimalString (4) + " BPM, " + sign +
                  difference.toDecimalString (4) + ")\n");
    }
    return exitSuccess;
}

/** A value to convert: a timecode, seconds "12.5s", feet+frames "15+12[.hh]" or frames "1234f". */
Rational readInstant (const TimeBase& timeBase, const juce::String& value, const Rational& origin,
                      const Rational& filmRate, int framesPerFoot)
{
    juce::String error;
    // The plus sign is unique to footage, so it is tested first. With 16 frames to the foot,
    // "15+12" is 15 * 16 + 12 = 252 film frames, which at 24 per second lie 10.5 s after the
    // origin.
    if (value.containsChar ('+'))
    {
        const auto filmFrames = FilmNotation::parseFeet (value, framesPerFoot, error);
        if (! filmFrames)
            failUsage ("convert " + quoted (value) + ": " + error);
        return origin + *filmFrames / filmRate;
    }
    // A count of video frames is divided by the true rate, not a rounded one, so it gives real
    // seconds: "1440f" at 24 fps is 60 s after the origin.
    if (value.endsWithChar ('f'))
    {
        const auto frames = Rational::parse (value.dropLastCharacters (1));
        if (! frames || frames->sign() < 0)
            failUsage ("convert " + quoted (value) + ": not a frame count (e.g. 1440f)");
        return origin + *frames / timeBase.trueFrameRate();
    }
    // A timecode or a value in seconds is already absolute, so the origin is not added.
    return readTime (timeBase, "convert", value);
}

// Gives the exact decimal where there is one, as for 12.5. A value that would come out as a
// fraction is rounded to nine decimals instead, so 1/3 is written 0.333333333.
juce::String exactSeconds (const Rational& seconds)
{
    const auto exact = seconds.toExactText (9);
    return exact.containsChar ('/') ? seconds.toDecimalString (9) : exact;
}

int runConvert (const std::vector<juce::String>& raw)
{
    const auto arguments = parseCommandArguments (raw, { { "--fps", true },
                                                         { "--to", true },
                                                         { "--clock", true },
                                                         { "--origin", true },
                                                         { "--film-rate", true },
                                                         { "--to-fps", true },
                                                         { "--from", true } });
    if (arguments.operands().size() != 1)
        failUsage ("convert takes one VALUE: a timecode, seconds (12.5s), frames (1440f) or feet (15+12)");
    const auto timeBase = readTimeBase (arguments);
    const auto target = arguments.value ("--to");
    if (! target)
        failUsage ("--to: missing (tc, seconds, frames, samples:RATE, feet35, feet16)");

    // The origin is read at the same time base as the value and is zero when not given, which
    // makes relative and absolute positions equal.
    const auto origin = arguments.has ("--origin")
                            ? readTime (timeBase, "--origin", *arguments.value ("--origin"))
                            : Rational();
    const auto filmRateChoice = arguments.valueOr ("--film-rate", "24");
    if (filmRateChoice != "24" && filmRateChoice != "session")
        failUsage ("--film-rate " + quoted (filmRateChoice) + ": 24 or session");
    // Applies to footage alone, read or written; "session" means one film frame for each video
    // frame.
    const auto filmRate = filmRateChoice == "24" ? Rational (24) : timeBase.trueFrameRate();

    const auto from = arguments.valueOr ("--from", "feet35");
    if (from != "feet35" && from != "feet16")
        failUsage ("--from " + quoted (from) + ": feet35 or feet16 (for feet+frames values)");
    // Only a value in feet and frames uses this. The target names its own gauge, so footage can be
    // converted from one to the other.
    const auto inputFoot =
        from == "feet16" ? FilmNotation::framesPerFoot16mm : FilmNotation::framesPerFoot35mm;

    const auto instant = readInstant (timeBase, arguments.operands()[0], origin, filmRate, inputFoot);
    // For frames and feet, readInstant added the origin and this takes it off again; for a
    // timecode or seconds it gives the distance from the origin.
    const auto elapsed = instant - origin;

    juce::String output;
    if (*target == "tc")
    {
        // Works on a copy, so --to-fps changes how the instant is labelled and not how the value
        // was read. The new base keeps the clock of the input.
        auto outputBase = timeBase;
        if (const auto toFps = arguments.value ("--to-fps"))
        {
            const auto other = TimeBase::forRate (*toFps, timeBase.clock());
            if (! other)
                failUsage ("--to-fps: unknown frame rate " + quoted (*toFps) +
                           " (one of: " + TimeBase::rateLabelList() + ")");
            outputBase = *other;
        }
        // Labels the absolute instant, not the distance from the origin.
        output = outputBase.secondsToLabel (instant);
    }
    else if (*target == "seconds")
        output = exactSeconds (instant);
    else if (*target == "frames")
        output = (elapsed * timeBase.trueFrameRate()).toExactText (9);
    else if (target->startsWith ("samples:"))
    {
        // "samples:" with nothing after it fails to parse and is refused along with fractional,
        // zero and negative rates.
        const auto rate = Rational::parse (target->fromFirstOccurrenceOf (":", false, false));
        if (! rate || ! rate->isInteger() || rate->sign() <= 0)
            failUsage ("--to " + quoted (*target) +
                       ": samples:RATE with a whole sample rate (e.g. samples:48000)");
        // 2.5 s at 48000 gives 120000. A position that falls between two samples is not rounded to
        // a whole one, and one before the origin comes out negative.
        output = (elapsed * *rate).toExactText (9);
    }
    else if (*target == "feet35" || *target == "feet16")
    {
        // Footage before the origin is refused, whereas frames and samples may be negative.
        if (elapsed.sign() < 0)
            failUsage ("convert " + quoted (arguments.operands()[0]) +
                       ": negative footage (before --origin)");
        const auto perFoot =
            *target == "feet35" ? FilmNotation::framesPerFoot35mm : FilmNotation::framesPerFoot16mm;
        // 60 s past the origin at 24 film frames per second are 1440 frames, which is 90 feet at
        // 16 frames a foot or 36 feet at 40.
        output = FilmNotation::formatFeet (elapsed * filmRate, perFoot);
    }
    else
        failUsage ("--to " + quoted (*target) + ": one of tc, seconds, frames, samples:RATE, feet35, feet16");

    writeOut (output + "\n");
    return exitSuccess;
}
} // namespace

// The option lists here are plain text apart from the parser's own lists in runClick and
// runConvert, so an option added to one has to be added to the other.
std::vector<CliCommand> notationCommands()
{
    return {
        { "click", "click VALUE [--click-fps 24|session --fps RATE] [--json]",
          "frame click to tempo (12-2 -> 117.551 BPM) and tempo to the nearest click",
          "A click a-b is a + b/8 frames per beat (b = 0..7), written 12-2 or 12/2.\n"
          "options:\n"
          "  --click-fps F   24 (default) or session: the true rate of --fps\n"
          "  --fps RATE      the session's rate (with --click-fps session)\n"
          "  --json          machine output\n",
          runClick },
        { "convert", "convert VALUE --fps RATE --to TARGET [options]",
          "timecode, seconds, frames, samples and feet+frames into each other",
          "VALUE: a timecode, seconds (3604.25s), frames after --origin (1440f) or feet+frames after "
          "--origin\n"
          "(15+12 or 15+12.25).\n"
          "options:\n"
          "  --to TARGET         tc, seconds, frames, samples:RATE, feet35 (16 frames a foot), feet16 (40)\n"
          "  --fps RATE          the rate of timecodes and frames\n"
          "  --clock CLOCK       smpte (default) or app\n"
          "  --origin TC         where frames, samples and feet count from (default 00:00:00:00)\n"
          "  --film-rate R       24 (default) film frames per second, or session (one per video frame)\n"
          "  --from FOOT         feet35 (default) or feet16: the gauge of a feet+frames VALUE\n"
          "  --to-fps RATE       the rate of the timecode written with --to tc\n",
          runConvert }
    };
}

} // namespace brevicue::cli
