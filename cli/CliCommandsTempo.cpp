/*
 * Reads the command line of a tempo search, runs findTempos over the requested BPM range and
 * prints the ranked tempos as a table, JSON or CSV. Control starts in runTempo: readInvocation
 * turns the raw arguments into one TempoInvocation, which the warnings, the finer-step hint and
 * the renderers then share without changing it. Input that can't be used ends in failUsage, and
 * the lines after such a call use the value as valid, so failUsage must not return. The renderers
 * pair landings[i] of a tempo with hits[i] of the request, so the two lists must keep the same
 * order.
 */
#include "CliArguments.h"
#include "CliCommands.h"
#include "CliMarkerInput.h"
#include "CliMidiOutput.h"
#include "CliOutput.h"
#include "FilmNotation.h"
#include "HitSyntax.h"
#include "TempoFinder.h"

namespace brevicue::cli
{
namespace
{
// The renderer is picked from this in runTempo. With no tempo found, json and csv still produce a
// document, while table prints nothing to standard output.
enum class OutputFormat
{
    table,
    json,
    csv
};

/** The request as typed, kept for echoing back. */
struct TempoInvocation
{
    // The checked input of findTempos. readInvocation fills it step by step, and later steps read
    // fields that earlier ones set, such as the meter and the beat unit.
    TempoSearchRequest request;
    TimeBase timeBase = *TimeBase::forRate ("24");
    // Kept as text so that the output echoes the user's own spelling, such as "beat" for the grid,
    // rather than a converted value.
    juce::String startText, gridText, toleranceText;
    // Used for the click column of the table and the CSV only. The JSON field frame_click_24 is
    // computed at 24 whatever this holds.
    Rational clickFps { 24 };
    OutputFormat format = OutputFormat::table;
};

// The flag says whether the option is followed by a value: --step takes one, while --exact and the
// output formats stand alone.
const std::vector<AcceptedOption> tempoOptions {
    { "--start", true },     { "--fps", true },       { "--clock", true },  { "--tempo", true },
    { "--step", true },      { "--round", true },     { "--exact", false }, { "--meter", true },
    { "--beat", true },      { "--grid", true },      { "--tol", true },    { "--weight", true },
    { "--pickup", true },    { "--first-bar", true }, { "--top", true },    { "--min-hits", true },
    { "--click-fps", true }, { "--table", false },    { "--json", false },  { "--csv", false },
};

/** The tempo options with those of a hits file (--hits) and of --write-midi. */
std::vector<AcceptedOption> tempoCommandOptions()
{
    auto accepted = tempoOptions;
    accepted.push_back ({ "--hits", true });

    // --fps and --clock are in tempoOptions and in markerInputOptions too, so they enter the list
    // twice and the parser has to accept duplicates.
    for (auto group : { markerInputOptions(), tempoMidiOptions() })
        accepted.insert (accepted.end(), group.begin(), group.end());

    return accepted;
}

// Counts the format switches before looking at any of them, so that a pair such as --json --csv is
// refused instead of one silently winning. With none given, the table is chosen.
OutputFormat readFormat (const CliArguments& arguments)
{
    const int chosen = (arguments.has ("--table") ? 1 : 0) + (arguments.has ("--json") ? 1 : 0) +
                       (arguments.has ("--csv") ? 1 : 0);
    if (chosen > 1)
        failUsage ("choose one of --table, --json, --csv");
    if (arguments.has ("--json"))
        return OutputFormat::json;
    if (arguments.has ("--csv"))
        return OutputFormat::csv;
    return OutputFormat::table;
}

// Accepts MIN-MAX or a single tempo. After the checks 0 < minBpm <= maxBpm <= 999 holds, and the
// request is written only then.
void readTempoRange (const CliArguments& arguments, TempoSearchRequest& request)
{
    const auto text = arguments.valueOr ("--tempo", "60-180");
    // A dash counts as the separator only after the first character. "60-180" has it at index 2
    // and splits into 60 and 180; "120" has none, so both ends become 120; "-5" has it at index 0,
    // stays whole and is refused below for its sign.
    const auto dash = text.indexOfChar ('-');
    const auto low = dash > 0 ? text.substring (0, dash) : text;
    const auto high = dash > 0 ? text.substring (dash + 1) : text;
    const auto minimum = Rational::parse (low);
    const auto maximum = Rational::parse (high);
    if (! minimum || ! maximum)
        failUsage ("--tempo " + text + ": write MIN-MAX in BPM (e.g. 60-180)");
    // Testing the sign of the minimum is enough, because the next check puts the maximum at or
    // above it.
    if (minimum->sign() <= 0)
        failUsage ("--tempo " + text + ": the minimum must be above 0");
    if (*minimum > *maximum)
        failUsage ("--tempo " + text + ": minimum above maximum");
    if (*maximum > Rational (999))
        failUsage ("--tempo " + text + ": the maximum must be at most 999");
    request.minBpm = *minimum;
    request.maxBpm = *maximum;
}

// Sets the distance between the tempos to try, where 0 stands for exact tempos. The three options
// exclude one another, and with none of them the step that the request was created with stays.
void readStep (const CliArguments& arguments, TempoSearchRequest& request)
{
    const int chosen = (arguments.has ("--step") ? 1 : 0) + (arguments.has ("--round") ? 1 : 0) +
                       (arguments.has ("--exact") ? 1 : 0);
    if (chosen > 1)
        failUsage ("choose one of --step, --round, --exact");

    if (arguments.has ("--exact"))
        request.step = 0;
    else if (const auto round = arguments.value ("--round"))
    {
        // The roundings are only names for steps: half gives the same 1/2 as --step 0.5.
        if (*round == "int")
            request.step = 1;
        else if (*round == "half")
            request.step = Rational (1, 2);
        else if (*round == "quarter")
            request.step = Rational (1, 4);
        else
            failUsage ("--round: unknown rounding " + quoted (*round) + " (int, half, quarter)");
    }
    else if (const auto step = arguments.value ("--step"))
    {
        request.step = readNumber ("--step", *step);
        // Zero is let through as the exact search, but a positive step has a floor: 0.0001 passes
        // and 0.00005 is refused, since a tiny step would multiply the number of tempos in the
        // range.
        if (request.step.sign() < 0 || (! request.step.isZero() && request.step < Rational (1, 10000)))
            failUsage ("--step " + *step + ": 0 (exact) or at least 0.0001");
    }
}

// The fallback is the meter of the hits file or 4/4, and it goes through the same checks as a
// typed meter. The beat unit is settled here as well because its default depends on the meter.
void readMeter (const CliArguments& arguments, TempoSearchRequest& request, const juce::String& fallbackMeter)
{
    const auto meter = arguments.valueOr ("--meter", fallbackMeter);
    const auto numerator = meter.upToFirstOccurrenceOf ("/", false, false);
    const auto denominator = meter.fromFirstOccurrenceOf ("/", false, false);
    // The length limit keeps getIntValue far from overflow and caps both parts at 99. The final
    // test rejects "0" and "00", which consist of digits but give no usable meter.
    const auto isSmallNumber = [] (const juce::String& part)
    {
        return part.isNotEmpty() && part.length() <= 2 && part.containsOnly ("0123456789") &&
               part.getIntValue() > 0;
    };
    // Both parts are cut at the first slash, so "6/8/4" leaves "8/4" as the denominator and fails
    // the digit test. "6/12" passes that test but fails here, as 12 is not a power of two.
    if (! meter.containsChar ('/') || ! isSmallNumber (numerator) || ! isSmallNumber (denominator) ||
        ! juce::isPowerOfTwo (denominator.getIntValue()))
        failUsage ("--meter " + quoted (meter) + ": write N/D (e.g. 6/8)");
    request.meterNumerator = numerator.getIntValue();
    request.meterDenominator = denominator.getIntValue();

    request.beatUnit = defaultBeatUnit (request.meterNumerator, request.meterDenominator);
    if (const auto beat = arguments.value ("--beat"))
    {
        const auto unit = parseNoteValue (*beat);
        if (! unit)
            failUsage ("--beat " + quoted (*beat) + ": a note value such as 1/4, 3/8, 1/4. or 1/8t");
        request.beatUnit = *unit;
    }
}

// Builds the whole request in an order that matters: the time base before any timecode is read,
// the meter before the grid, and the default tolerance and weight before the hits, because each
// later step takes the earlier results as arguments.
TempoInvocation readInvocation (const std::vector<juce::String>& raw)
{
    const auto arguments = parseCommandArguments (raw, tempoCommandOptions());
    TempoInvocation invocation;
    auto& request = invocation.request;
    invocation.format = readFormat (arguments);

    // Hits from a file bring the rate, clock, start and meter the file states; options override.
    std::optional<MarkerList> markers;
    if (const auto hitsPath = arguments.value ("--hits"))
    {
        // Hits come from one source only, which lets the end of this function return early for a
        // file without looking at the operands.
        if (! arguments.operands().isEmpty())
            failUsage ("give hits either with --hits FILE or as HIT arguments, not both");
        markers = readHitsFile (arguments, *hitsPath);
    }
    invocation.timeBase = readTimeBase (arguments, markers && markers->rateLabel ? *markers->rateLabel : "");
    // The clock stated by the file needs a new time base, built from the rate already settled
    // above. An explicit --clock skips this and so wins over the file.
    if (markers && markers->clock && ! arguments.has ("--clock"))
        invocation.timeBase = *TimeBase::forRate (invocation.timeBase.rateLabel(), *markers->clock);
    request.rateLabel = invocation.timeBase.rateLabel();
    request.clock = invocation.timeBase.clock();

    auto start = arguments.value ("--start");
    // The label is taken rather than the stored seconds, so a start from the file is read through
    // the settled time base exactly like a typed one and can be echoed as text.
    if (! start && markers && markers->startSeconds)
        start = markers->startLabel;
    if (! start)
        failUsage ("--start: missing (the timecode of the first downbeat)");
    invocation.startText = *start;
    request.startSeconds = readTime (invocation.timeBase, "--start", *start);

    readTempoRange (arguments, request);
    readStep (arguments, request);
    // The file's meter is used only when both parts are present; half a meter falls back to 4/4.
    juce::String fileMeter = "4/4";
    if (markers && markers->meterNumerator && markers->meterDenominator)
        fileMeter = juce::String (*markers->meterNumerator) + "/" + juce::String (*markers->meterDenominator);
    readMeter (arguments, request, fileMeter);

    // Needs the final beat unit, so it has to follow readMeter. The grid here and the grids of
    // single hits are all parsed against this bar length.
    const auto bar = beatsPerBar (request.meterNumerator, request.meterDenominator, request.beatUnit);
    invocation.gridText = arguments.valueOr ("--grid", "beat");
    // Shared by the parsers below. It is read only right after one of them has failed, so a
    // message left from an earlier call is not shown.
    juce::String error;
    const auto grid = GridSpec::parse (invocation.gridText, bar, request.beatUnit, error);
    if (! grid)
        failUsage ("--grid: " + error);
    request.grid = *grid;

    // Values for hits that state none of their own. They must be complete before either kind of
    // hit is read, since they are passed along with each one.
    HitDefaults defaults;
    invocation.toleranceText = arguments.valueOr ("--tol", "1");
    if (const auto tolerance = parseHitAmount (invocation.toleranceText, error))
        defaults.toleranceFrames = *tolerance;
    else
        failUsage ("--tol: " + error);
    if (const auto weight = arguments.value ("--weight"))
    {
        if (const auto value = parseHitAmount (*weight, error))
            defaults.weight = *value;
        else
            failUsage ("--weight: " + error);
    }

    if (const auto pickup = arguments.value ("--pickup"))
    {
        request.pickupBeats = readNumber ("--pickup", *pickup);
        // Both ends are allowed, so 0 and 64 pass; a fraction such as 1/2 is fine too.
        if (request.pickupBeats.sign() < 0 || request.pickupBeats > Rational (64))
            failUsage ("--pickup " + *pickup + ": 0 to 64 beats");
    }
    if (const auto firstBar = arguments.value ("--first-bar"))
        request.firstBar = readInteger ("--first-bar", *firstBar);
    if (const auto top = arguments.value ("--top"))
    {
        request.maxResults = readInteger ("--top", *top);
        if (request.maxResults < 1 || request.maxResults > 1000)
            failUsage ("--top " + *top + ": 1 to 1000");
    }
    if (const auto minHits = arguments.value ("--min-hits"))
    {
        request.minHits = readInteger ("--min-hits", *minHits);
        if (request.minHits < 1)
            failUsage ("--min-hits " + *minHits + ": at least 1");
    }

    // Compared as text, so "24" and "session" are the only accepted spellings; even "24.0" is
    // refused. The field already starts at 24, which is why that case sets nothing.
    const auto clickFps = arguments.valueOr ("--click-fps", "24");
    if (clickFps == "session")
        invocation.clickFps = invocation.timeBase.trueFrameRate();
    else if (clickFps != "24")
        failUsage ("--click-fps " + quoted (clickFps) + ": 24 or session");

    if (markers)
    {
        request.hits = tempoHitsFromMarkers (*markers, invocation.timeBase, defaults, bar, request.beatUnit);
        return invocation;
    }
    if (arguments.operands().isEmpty())
        failUsage ("no hits: give one or more HIT (TC[@w=..,tol=..,grid=..,name=..]) or --hits FILE");
    for (int index = 0; index < arguments.operands().size(); ++index)
    {
        const auto& text = arguments.operands()[index];
        // A hit's own keys are read together with the defaults, and the first bad hit ends the
        // command. The message counts from 1, so the operand at index 0 is "hit 1".
        auto hit = parseHitText (text, invocation.timeBase, defaults, bar, request.beatUnit, error);
        if (! hit)
            failUsage ("hit " + juce::String (index + 1) + " " + quoted (text) + ": " + error);
        request.hits.push_back (*hit);
    }
    return invocation;
}

// A nameless hit is called by its place in the request, counted from 1: index 0 becomes "H1". The
// index must be that of request.hits, not of a filtered list.
juce::String hitName (const TempoSearchRequest& request, size_t index)
{
    const auto& name = request.hits[index].name;
    return name.isNotEmpty() ? name : "H" + juce::String (static_cast<int> (index) + 1);
}

// Puts a plus before everything that has no minus, zero included, so the sign of an error is
// visible in each row.
juce::String signedFrames (const Rational& frames, int decimals)
{
    const auto text = frames.toDecimalString (decimals);
    return text.startsWithChar ('-') ? text : "+" + text;
}

/** A number whose decimals are exact (weights have at most four), at least one decimal shown. */
juce::String exactDecimalNumber (const Rational& value)
{
    // A slash means that the value came back as a fraction, which can't stand as a JSON number, so
    // it is rounded to four decimals instead. A whole number gains a decimal: "2" becomes "2.0".
    auto text = value.toExactText (8);
    if (text.containsChar ('/'))
        return value.toDecimalString (4);
    return text.containsChar ('.') ? text : text + ".0";
}

// A click is the number of film frames from one beat to the next: 120 BPM at 24 fps is 24 * 60 /
// 120 = 12 frames. The rate therefore changes the text although the tempo is the same.
juce::String clickText (const Rational& bpm, const Rational& clickFps)
{
    return FilmNotation::bpmToClick (bpm, clickFps).text();
}

// Mixes resolved and typed values: the beat comes from the request, so a default beat unit is
// shown too, while the grid and the tolerance appear as they were written.
juce::String describeSettings (const TempoInvocation& invocation)
{
    const auto& request = invocation.request;
    return request.rateLabel + " fps, clock " + TimeBase::clockName (request.clock) + ", " +
           juce::String (request.meterNumerator) + "/" + juce::String (request.meterDenominator) + ", beat " +
           request.beatUnit.toString() + ", grid " + invocation.gridText + ", tol ±" +
           invocation.toleranceText;
}

// The note on weight 0 tells the reader that a hit is listed for information, so a miss there does
// not look like a lost score.
juce::String landingStatus (const TempoSearchRequest& request, size_t index, const HitLanding& landing)
{
    if (landing.beforeStart)
        return "before start";
    juce::String status = landing.caught ? "caught" : "missed";
    if (request.hits[index].weight.isZero())
        status << " (weight 0)";
    return status;
}

// Lists all returned tempos and then the landings of the top one. It takes result.tempos.front(),
// so it must not be called with an empty result; runTempo checks that first.
juce::String renderTable (const TempoInvocation& invocation, const TempoSearchResult& result)
{
    const auto& request = invocation.request;
    std::vector<juce::StringArray> rows { { "rank", "bpm", "click", "hits", "score", "mean|e|", "max|e|" } };
    int rank = 0;
    for (const auto& tempo : result.tempos)
        rows.push_back ({ juce::String (++rank), tempo.bpm.toDecimalString (3),
                          clickText (tempo.bpm, invocation.clickFps),
                          juce::String (tempo.hitsCaught) + "/" + juce::String (tempo.hitsCounted),
                          tempo.weightedScore.toDecimalString (2),
                          tempo.meanAbsErrorFrames.toDecimalString (3),
                          tempo.maxAbsErrorFrames.toDecimalString (3) });
    auto text = formatTable (rows);

    const auto& best = result.tempos.front();
    text << "best " << best.bpm.toDecimalString (3) << " BPM (" << describeSettings (invocation) << "):\n";
    const auto bar = beatsPerBar (request.meterNumerator, request.meterDenominator, request.beatUnit);
    std::vector<juce::StringArray> hitRows;
    for (size_t i = 0; i < best.landings.size(); ++i)
    {
        const auto& landing = best.landings[i];
        if (landing.beforeStart)
        {
            // The three empty cells keep the status in the sixth column, in line with the rows of
            // the other hits.
            hitRows.push_back (
                { "  " + hitName (request, i), request.hits[i].label, "", "", "", "before start" });
            continue;
        }
        hitRows.push_back ({ "  " + hitName (request, i), request.hits[i].label,
                             formatBarBeatTick (landing.positionBeats, bar, request.firstBar),
                             "beat " + invocation.timeBase.secondsToLabel (landing.beatSeconds),
                             signedFrames (landing.errorFrames, 2), landingStatus (request, i, landing) });
    }
    text << formatTable (hitRows);
    return text;
}

// Writes the request and every returned tempo with its landings. An empty result is fine here and
// gives an empty results array. Each begin call needs its matching end call in reverse order.
juce::String renderJson (const TempoInvocation& invocation, const TempoSearchResult& result)
{
    const auto& request = invocation.request;
    const auto bar = beatsPerBar (request.meterNumerator, request.meterDenominator, request.beatUnit);
    JsonWriter json;
    json.beginObject().key ("schema").string ("brevicue.tempo/1");
    json.key ("request").beginObject();
    json.key ("fps").string (request.rateLabel);
    json.key ("clock").string (TimeBase::clockName (request.clock));
    json.key ("start").string (invocation.startText);
    json.key ("tempo_min").string (request.minBpm.toString());
    json.key ("tempo_max").string (request.maxBpm.toString());
    json.key ("step").string (request.step.toString());
    json.key ("meter").string (juce::String (request.meterNumerator) + "/" +
                               juce::String (request.meterDenominator));
    json.key ("beat_unit").string (request.beatUnit.toString());
    json.key ("grid").string (invocation.gridText);
    // The optional is dereferenced without a test, so any text that parseHitAmount accepts for
    // --tol must also be readable by Rational::parse.
    json.key ("tolerance_frames").string (Rational::parse (invocation.toleranceText)->toString());
    json.key ("pickup_beats").string (request.pickupBeats.toString());
    json.key ("first_bar").integer (request.firstBar);
    json.endObject();

    json.key ("results").beginArray();
    int rank = 0;
    for (const auto& tempo : result.tempos)
    {
        json.beginObject();
        json.key ("rank").integer (++rank);
        json.key ("bpm").number (tempo.bpm.toDecimalString (3));
        // The exact value goes out as a string beside the rounded number, since a fraction such as
        // 361/3 has no exact decimal form.
        json.key ("bpm_exact").string (tempo.bpm.toString());
        json.key ("frame_click_24").string (clickText (tempo.bpm, 24));
        json.key ("hits_caught").integer (tempo.hitsCaught);
        json.key ("hits_counted").integer (tempo.hitsCounted);
        json.key ("weighted_score").number (exactDecimalNumber (tempo.weightedScore));
        json.key ("weighted_score_exact").string (tempo.weightedScore.toString());
        json.key ("mean_abs_error_frames").number (tempo.meanAbsErrorFrames.toDecimalString (4));
        json.key ("mean_abs_error_exact").string (tempo.meanAbsErrorFrames.toString());
        json.key ("max_abs_error_frames").number (tempo.maxAbsErrorFrames.toDecimalString (4));
        json.key ("landings").beginArray();
        for (size_t i = 0; i < tempo.landings.size(); ++i)
        {
            const auto& landing = tempo.landings[i];
            // Hits before the start are dropped, but the numbering still follows the request: if
            // hit 1 is dropped, the first entry has "hit" 2. Consumers can thus match entries to
            // their input.
            if (landing.beforeStart)
                continue;
            json.beginObject();
            json.key ("hit").integer (static_cast<juce::int64> (i) + 1);
            json.key ("name").string (hitName (request, i));
            json.key ("tc").string (request.hits[i].label);
            json.key ("position").string (formatBarBeatTick (landing.positionBeats, bar, request.firstBar));
            json.key ("beat_tc").string (invocation.timeBase.secondsToLabel (landing.beatSeconds));
            json.key ("error_frames").number (landing.errorFrames.toDecimalString (4));
            json.key ("error_frames_exact").string (landing.errorFrames.toString());
            json.key ("caught").boolean (landing.caught);
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.toString();
}

// Writes one row per landing and repeats the tempo's columns in each, so every row can be read
// alone. With 3 tempos and 4 hits after the start that makes 12 rows below the header; with no
// tempos only the header remains.
juce::String renderCsv (const TempoInvocation& invocation, const TempoSearchResult& result)
{
    const auto& request = invocation.request;
    const auto bar = beatsPerBar (request.meterNumerator, request.meterDenominator, request.beatUnit);
    auto text = csvRow ({ "rank", "bpm", "bpm_exact", "click", "hits_caught", "hits_counted",
                          "weighted_score", "mean_abs_error_frames", "hit", "name", "tc", "position",
                          "beat_tc", "error_frames", "caught" });
    int rank = 0;
    for (const auto& tempo : result.tempos)
    {
        // Raised once per tempo, outside the inner loop, so all rows of a tempo share a rank and
        // skipped hits don't disturb it.
        ++rank;
        for (size_t i = 0; i < tempo.landings.size(); ++i)
        {
            const auto& landing = tempo.landings[i];
            if (landing.beforeStart)
                continue;
            text << csvRow ({ juce::String (rank), tempo.bpm.toDecimalString (3), tempo.bpm.toString(),
                              clickText (tempo.bpm, invocation.clickFps), juce::String (tempo.hitsCaught),
                              juce::String (tempo.hitsCounted), exactDecimalNumber (tempo.weightedScore),
                              tempo.meanAbsErrorFrames.toDecimalString (4),
                              juce::String (static_cast<int> (i) + 1), hitName (request, i),
                              request.hits[i].label,
                              formatBarBeatTick (landing.positionBeats, bar, request.firstBar),
                              invocation.timeBase.secondsToLabel (landing.beatSeconds),
                              landing.errorFrames.toDecimalString (4), landing.caught ? "true" : "false" });
        }
    }
    return text;
}

void warnAboutEarlyHits (const TempoInvocation& invocation)
{
    const auto& request = invocation.request;
    for (size_t i = 0; i < request.hits.size(); ++i)
    {
        const auto& hit = request.hits[i];
        if (hit.seconds > request.startSeconds)
            continue;
        // A nameless hit is shown by its bare number, counted from 1 in the order of the request.
        const auto who = hit.name.isNotEmpty() ? quoted (hit.name) : juce::String (static_cast<int> (i) + 1);
        warn ("hit " + who + " " + hit.label + " is before --start " + invocation.startText + ": left out");
    }
}

/** With a coarse step, a finer search that catches more deserves a mention. */
void hintAtFinerStep (const TempoInvocation& invocation, const TempoSearchResult& result)
{
    const auto& request = invocation.request;
    // Below 0.01 no second search is made, which also covers the exact search with its step of 0.
    // Steps of 0.01 and above, such as those of --round, go on.
    if (request.step < Rational (1, 100))
        return;
    // Works on a copy, so the request that the renderers print keeps the user's step. One result
    // is enough, as only the best candidate is compared.
    auto finer = request;
    finer.step = Rational (1, 1000);
    finer.maxResults = 1;
    const auto better = findTempos (finer);
    if (better.tempos.empty())
        return;
    const auto& candidate = better.tempos.front();
    // When the coarse search found nothing, any candidate is worth naming. Otherwise it must beat
    // the top tempo in score or in hits caught; a tie gives no hint.
    const bool catchesMore = result.tempos.empty() ||
                             candidate.weightedScore > result.tempos.front().weightedScore ||
                             candidate.hitsCaught > result.tempos.front().hitsCaught;
    if (catchesMore)
        hint (candidate.bpm.toDecimalString (3) + " BPM (step 0.001) catches " +
              juce::String (candidate.hitsCaught) + "/" + juce::String (candidate.hitsCounted));
}

// Search errors are reported before any warning or output. The exit code separates a search that
// found something from a valid one that found nothing.
int runTempo (const std::vector<juce::String>& arguments)
{
    const auto invocation = readInvocation (arguments);
    const auto& request = invocation.request;
    const auto result = findTempos (request);
    if (result.error.isNotEmpty())
        failUsage (result.error);

    warnAboutEarlyHits (invocation);
    hintAtFinerStep (invocation, result);

    // JSON and CSV are written even for an empty result, so a program reading them still gets a
    // well-formed document. The table is guarded because renderTable needs a first tempo.
    if (invocation.format == OutputFormat::json)
        writeOut (renderJson (invocation, result));
    else if (invocation.format == OutputFormat::csv)
        writeOut (renderCsv (invocation, result));
    else if (! result.tempos.empty())
        writeOut (renderTable (invocation, result));

    // The arguments are parsed a second time because TempoInvocation doesn't keep them and the
    // MIDI options are read from them. There is nothing to write without a tempo.
    if (! result.tempos.empty())
        writeTempoMidiIfAsked (parseCommandArguments (arguments, tempoCommandOptions()), request, result,
                               invocation.timeBase, invocation.format != OutputFormat::table);

    if (result.tempos.empty())
    {
        writeError ("brevicue-cli: no tempo from " + request.minBpm.toExactText() + " to " +
                    request.maxBpm.toExactText() + " BPM catches " + juce::String (request.minHits) +
                    " or more hits");
        return exitNothingToReport;
    }
    return exitSuccess;
}
} // namespace

// The help text takes in markerInputHelp without its first two lines, cutting through one newline
// per call, because --fps and --clock are described here already. Changing the order or line count
// of those two entries there would cut the wrong text.
std::vector<CliCommand> tempoCommands()
{
    return {
        { "tempo", "tempo --fps RATE --start TC [options] HIT...",
          "find the tempos that put the most hits on the beat",
          "A HIT is TC[@key=value,...] with keys w (weight, 0 = shown only), tol (frames), grid, name:\n"
          "  01:00:08:12@w=2,grid=bar,name=Door   or seconds: 3604.25s\n"
          "\n"
          "options:\n"
          "  --fps RATE          23.976, 24, 25, 29.97, 29.97 DF, 30, 48, 50, 59.94, 59.94 DF, 60\n"
          "  --clock CLOCK       smpte (labels at the true rate, default) or app (the main window's rule)\n"
          "  --start TC          the first downbeat (the start of the pickup when there is one)\n"
          "  --tempo MIN-MAX     tempo range in BPM (default 60-180)\n"
          "  --step S            tempo step (default 0.001); 0 or --exact for exact tempos\n"
          "  --round R           int, half or quarter: steps of 1, 0.5, 0.25\n"
          "  --meter N/D         meter (default 4/4)\n"
          "  --beat NOTE         beat unit: 1/4, 3/8, 1/4., 1/8 ... (default 3/8 in 6/8, 9/8, 12/8)\n"
          "  --grid GRID         bar, beat, beat/N, 1/N, 1/Nt, 1/N., 8th, 16th, triplet, joined by +\n"
          "  --tol F             tolerance in frames (default 1)\n"
          "  --weight W          weight of hits that state none (default 1)\n"
          "  --pickup BEATS      beats before the first bar's downbeat (e.g. 1/2)\n"
          "  --first-bar N       number of the first bar (default 1)\n"
          "  --top R             results to list (default 10)\n"
          "  --min-hits K        list only tempos catching at least K hits (default 1)\n"
          "  --click-fps F       24 (default) or session: the rate of the frame click column\n"
          "  --table | --json | --csv   output (default --table)\n"
          "  --hits FILE         hits from a marker file (\"-\" = standard input) instead of HIT arguments;\n"
          "                      its rate, start and meter apply unless given here\n" +
              markerInputHelp()
                  .fromFirstOccurrenceOf ("\n", false, false)
                  .fromFirstOccurrenceOf ("\n", false, false) +
              "  --write-midi FILE   also write the tempo ranked --pick N (default 1) as a MIDI file\n"
              "  --force             replace an existing MIDI file\n"
              "  --name TEXT, --count-in BARS, --click   as for midi\n"
              "  -q                  no warnings\n",
          runTempo }
    };
}

} // namespace brevicue::cli
