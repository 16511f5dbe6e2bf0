/*
 * Turns the window's typed settings and hits into an exact TempoSearchRequest, holds the result
 * that comes back, and derives the tables, the status text, the chain edit and the MIDI export
 * from it. Settings and hits stay as text until buildRequest parses them. The request that was
 * searched is stored beside its result, and everything shown or exported about a tempo reads that
 * stored request, so it still describes the finished search after the fields have been edited.
 * Seeding, edits and successful imports end in changed(), while storing a result or moving the
 * selection does not.
 */
#include "FindTempoModel.h"

#include "FilmNotation.h"
#include "GridSpec.h"
#include "TimeBase.h"

namespace brevicue
{

namespace
{
// The strings must match roundingChoices() exactly. "Exact" gives a step of 0, which is a valid
// answer, while an unknown choice gives no value and buildRequest reports it as an error.
std::optional<Rational> roundingStep (const juce::String& choice)
{
    if (choice == "Integer")
        return Rational (1);
    if (choice == "1/2")
        return Rational (1, 2);
    if (choice == "1/4")
        return Rational (1, 4);
    if (choice == "0.001")
        return Rational (1, 1000);
    if (choice == "Exact")
        return Rational (0);
    return std::nullopt;
}

// Index is zero-based and the caption counts from one, so index 0 with the name "Door" reads "Hit
// 1 (Door)".
juce::String hitCaption (int index, const FindTempoHit& hit)
{
    auto caption = "Hit " + juce::String (index + 1);
    if (hit.name.isNotEmpty())
        caption << " (" << hit.name << ")";
    return caption;
}

// Text that is not a number and a number below zero both come back empty, so callers need one
// check. Zero passes.
std::optional<Rational> parseNonNegative (const juce::String& text)
{
    auto value = Rational::parse (text.trim());
    if (value.has_value() && value->sign() < 0)
        return std::nullopt;
    return value;
}

/** A time the window can show and read back exactly: the frame's label when the instant is on a
    frame, else exact seconds ("12.0417s"). */
juce::String timeText (const TimeBase& timeBase, const Rational& seconds)
{
    const auto label = timeBase.secondsToLabel (seconds);
    juce::String error;
    const auto back = timeBase.labelToSeconds (label, error);

    // The comparison is between exact fractions. At 24 frames a second, 12.5 s is frame 300 and
    // keeps its label, but 12.51 s falls at 300.24 frames, so no frame label reads back to it and
    // the seconds form is used.
    if (back.has_value() && *back == seconds)
        return label;

    return seconds.toExactText (6) + "s";
}

juce::String framesText (const Rational& frames)
{
    // The sign is tested on the exact value before rounding, so an error too small for two
    // decimals still gets its plus. Zero gets none.
    return (frames.sign() > 0 ? "+" : "") + frames.toDecimalString (2);
}
} // namespace

juce::StringArray FindTempoModel::roundingChoices()
{
    return { "Integer", "1/2", "1/4", "0.001", "Exact" };
}

// Gives the indices in timeline order, leaving out reverse timeline segments even when they are
// chained. Seeding and applying both use this list, so a tempo is written back by the same rule
// that picked the hits.
std::vector<int> FindTempoModel::chainedSegmentIndices (const AppState& state)
{
    std::vector<int> indices;
    const auto& segments = state.getSegments();

    for (size_t i = 0; i < segments.size(); ++i)
        if (segments[i].chained && ! isReverseTimelineSegment (segments[i]))
            indices.push_back (static_cast<int> (i));

    return indices;
}

// The active segment supplies the rate and meter, even if it is not chained itself. The chained
// segments supply the times: the first one's start becomes the search start, and each one's end
// becomes a hit, so three chained segments give three hits. With nothing chained, the hits end up
// empty and the old start text stays. Tempo range, rounding, grid, tolerance and pickup are left
// as they were.
void FindTempoModel::seedFromChain (const AppState& state)
{
    const auto& active = state.getActiveSegment();
    settings.rateLabel = active.frameRateLabel;
    settings.clock = TimecodeClock::app;
    settings.meterNumerator = active.timeSignature.numerator;
    settings.meterDenominator = active.timeSignature.denominator;
    settings.beatUnit = "1/" + juce::String (active.timeSignature.denominator);
    hits.clear();
    // Cleared before relabel runs, because relabel appends a message for each time it converts.
    importMessages.clear();

    const auto windowBase = TimeBase::forRate (settings.rateLabel, TimecodeClock::app);
    const auto& segments = state.getSegments();
    const auto chained = chainedSegmentIndices (state);

    // A segment at another rate is carried over at its exact instant, relabelled at the
    // window's rate.
    auto relabel = [&] (const SegmentData& segment, const juce::String& label)
    {
        if (segment.frameRateLabel == settings.rateLabel || ! windowBase.has_value())
            return label;

        const auto ownBase = TimeBase::forRate (segment.frameRateLabel, TimecodeClock::app);
        juce::String error;
        const auto seconds = ownBase.has_value() ? ownBase->labelToSeconds (label, error) : std::nullopt;

        // A label that cannot be read at its own rate is passed on unchanged and adds no message.
        if (! seconds.has_value())
            return label;

        importMessages.add (segment.name + ": " + label + " at " + segment.frameRateLabel + " shown at " +
                            settings.rateLabel);
        return timeText (*windowBase, *seconds);
    };

    if (! chained.empty())
    {
        const auto& first = segments[static_cast<size_t> (chained.front())];
        settings.start = relabel (first, first.resolvedStartTimecode);
    }

    for (auto index : chained)
    {
        const auto& segment = segments[static_cast<size_t> (index)];
        FindTempoHit hit;
        hit.name = segment.name;
        hit.timecode = relabel (segment, segment.resolvedEndTimecode);
        hits.push_back (hit);
    }

    changed();
}

void FindTempoModel::setSettings (const FindTempoSettings& newSettings)
{
    settings = newSettings;
    changed();
}

void FindTempoModel::setHit (int index, const FindTempoHit& hit)
{
    // Index 0 is accepted. A negative index, such as the -1 that stands for no selection, is
    // ignored without calling changed().
    if (! juce::isPositiveAndBelow (index, static_cast<int> (hits.size())))
        return;

    hits[static_cast<size_t> (index)] = hit;
    changed();
}

void FindTempoModel::addHit (const FindTempoHit& hit)
{
    hits.push_back (hit);
    changed();
}

void FindTempoModel::removeHit (int index)
{
    if (! juce::isPositiveAndBelow (index, static_cast<int> (hits.size())))
        return;

    // Hits after this one move down by one, so an index held by a caller may now mean another hit.
    hits.erase (hits.begin() + index);
    changed();
}

// Checks the fields in turn and stops at the first bad one, leaving a message in error that begins
// with the field concerned. The order matters: the time base must exist before any time is read,
// and the meter and beat unit before any grid is parsed. On success error is left untouched.
std::optional<TempoSearchRequest> FindTempoModel::buildRequest (juce::String& error) const
{
    TempoSearchRequest request;
    const auto timeBase = TimeBase::forRate (settings.rateLabel, settings.clock);

    if (! timeBase.has_value())
    {
        error = "Frame rate: \"" + settings.rateLabel + "\" is not one of " + TimeBase::rateLabelList();
        return std::nullopt;
    }

    request.rateLabel = timeBase->rateLabel();
    request.clock = settings.clock;

    juce::String reason;
    const auto start = timeBase->timeToSeconds (settings.start.trim(), reason);
    if (! start.has_value())
    {
        error = "Start: " + reason;
        return std::nullopt;
    }
    request.startSeconds = *start;

    const auto minBpm = Rational::parse (settings.minBpm.trim());
    const auto maxBpm = Rational::parse (settings.maxBpm.trim());
    if (! minBpm.has_value() || minBpm->sign() <= 0)
    {
        error = "Slowest tempo: a number above 0";
        return std::nullopt;
    }
    // Equal limits are allowed, so 120 to 120 searches a single tempo.
    if (! maxBpm.has_value() || *maxBpm < *minBpm)
    {
        error = "Fastest tempo: a number not below the slowest";
        return std::nullopt;
    }
    request.minBpm = *minBpm;
    request.maxBpm = *maxBpm;

    const auto step = roundingStep (settings.rounding);
    if (! step.has_value())
    {
        error = "Rounding: one of " + roundingChoices().joinIntoString (", ");
        return std::nullopt;
    }
    request.step = *step;

    if (settings.meterNumerator < 1 || settings.meterDenominator < 1)
    {
        error = "Meter: both numbers must be at least 1";
        return std::nullopt;
    }
    request.meterNumerator = settings.meterNumerator;
    request.meterDenominator = settings.meterDenominator;

    const auto beatUnit = parseNoteValue (settings.beatUnit.trim());
    if (! beatUnit.has_value())
    {
        error = "Beat unit: a note value such as 1/4, 3/8 or 1/4.";
        return std::nullopt;
    }
    request.beatUnit = *beatUnit;

    // The bar length in beat units is worked out once and used for the window's grid and each
    // hit's own grid, so both are measured against the same bar.
    const auto barBeats = beatsPerBar (request.meterNumerator, request.meterDenominator, request.beatUnit);
    const auto grid = GridSpec::parse (settings.grid.trim(), barBeats, request.beatUnit, reason);
    if (! grid.has_value())
    {
        error = "Grid: " + reason;
        return std::nullopt;
    }
    request.grid = *grid;

    // Not stored in the request itself. It is the fallback for hits that have no tolerance of
    // their own.
    const auto tolerance = parseNonNegative (settings.tolerance);
    if (! tolerance.has_value())
    {
        error = "Tolerance: a number of frames, 0 or more";
        return std::nullopt;
    }

    const auto pickup = parseNonNegative (settings.pickup);
    if (! pickup.has_value())
    {
        error = "Pickup: a number of beats, 0 or more";
        return std::nullopt;
    }
    request.pickupBeats = *pickup;

    if (hits.empty())
    {
        error = "Add at least one hit";
        return std::nullopt;
    }

    for (size_t i = 0; i < hits.size(); ++i)
    {
        const auto& hit = hits[i];
        const auto caption = hitCaption (static_cast<int> (i), hit);
        TempoHit tempoHit;
        tempoHit.name = hit.name;
        tempoHit.label = hit.timecode.trim();

        const auto seconds = timeBase->timeToSeconds (tempoHit.label, reason);
        if (! seconds.has_value())
        {
            error = caption + ": " + reason;
            return std::nullopt;
        }
        tempoHit.seconds = *seconds;

        // An empty weight counts as 1, while a typed 0 is kept as 0.
        const auto weight = parseNonNegative (hit.weight.isEmpty() ? juce::String ("1") : hit.weight);
        if (! weight.has_value())
        {
            error = caption + ": weight must be a number, 0 or more";
            return std::nullopt;
        }
        tempoHit.weight = *weight;

        // Only a blank field falls back to the window's tolerance. With 2 in the window, a blank
        // hit gets 2 but a hit with "0" gets 0.
        const auto hitTolerance =
            hit.tolerance.trim().isEmpty() ? tolerance : parseNonNegative (hit.tolerance);
        if (! hitTolerance.has_value())
        {
            error = caption + ": tolerance must be a number of frames, 0 or more";
            return std::nullopt;
        }
        tempoHit.toleranceFrames = *hitTolerance;

        // A blank grid leaves the hit's grid unset instead of copying the window's grid into it.
        if (hit.grid.trim().isNotEmpty())
        {
            tempoHit.grid = GridSpec::parse (hit.grid.trim(), barBeats, request.beatUnit, reason);
            if (! tempoHit.grid.has_value())
            {
                error = caption + ": grid: " + reason;
                return std::nullopt;
            }
        }

        request.hits.push_back (tempoHit);
    }

    return request;
}

// Returns false when the list has errors, has no markers or leaves no valid frame rate. In those
// cases settings and hits stay as they were and changed() is not called, but the messages have
// already been replaced, so the reason can be shown.
bool FindTempoModel::importMarkers (const MarkerList& list, MarkerImportMode mode)
{
    importMessages = list.diagnosticLines();

    if (list.hasErrors())
        return false;

    if (list.markers.empty())
    {
        importMessages.add (list.sourceName + ": no markers found");
        return false;
    }

    // Changes are gathered in a copy, so a rate that fails the check below never reaches the live
    // settings.
    auto newSettings = settings;

    // Only a replacing import takes the file's rate, clock and meter. When adding, the window's
    // own values stay, because the existing hits are written in them. The meter is taken only if
    // both of its numbers are present.
    if (mode == MarkerImportMode::replaceHits)
    {
        if (list.rateLabel.has_value())
            newSettings.rateLabel = *list.rateLabel;
        if (list.clock.has_value())
            newSettings.clock = *list.clock;
        if (list.meterNumerator.has_value() && list.meterDenominator.has_value())
        {
            newSettings.meterNumerator = *list.meterNumerator;
            newSettings.meterDenominator = *list.meterDenominator;
            newSettings.beatUnit = "1/" + juce::String (*list.meterDenominator);
        }
    }

    // Built after the rate is chosen, since the new labels must be readable at the rate that will
    // be stored.
    const auto timeBase = TimeBase::forRate (newSettings.rateLabel, newSettings.clock);
    if (! timeBase.has_value())
    {
        importMessages.add (list.sourceName + ": the window's frame rate is not valid");
        return false;
    }

    std::vector<FindTempoHit> read;
    for (const auto& marker : list.markers)
    {
        FindTempoHit hit;
        hit.name = marker.name;
        // Markers pass through seconds, so a change of rate does not move them. Frame 1 at 25
        // frames a second is 0.04 s, or 0.96 frames at 24, so it is kept as seconds instead of
        // snapping to a frame.
        hit.timecode = timeText (*timeBase, marker.seconds);
        if (marker.weight.has_value())
            hit.weight = marker.weight->toExactText();
        if (marker.toleranceFrames.has_value())
            hit.tolerance = marker.toleranceFrames->toExactText();
        hit.grid = marker.grid;
        read.push_back (hit);
    }

    if (mode == MarkerImportMode::replaceHits)
    {
        if (list.startSeconds.has_value())
            newSettings.start = timeText (*timeBase, *list.startSeconds);
        hits = std::move (read);
    }
    else
    {
        hits.insert (hits.end(), read.begin(), read.end());
    }

    settings = newSettings;
    importMessages.add (list.sourceName + ": " + juce::String (static_cast<int> (list.markers.size())) +
                        " markers read (" + describeMarkerFormat (list.format) + ")");
    changed();
    return true;
}

// The request must be the one that produced the result, because landings are later matched to its
// hits by position. The first tempo is selected at once, or none (-1) if the list is empty.
void FindTempoModel::setSearchResult (const TempoSearchRequest& request, const TempoSearchResult& newResult)
{
    searchedRequest = request;
    result = newResult;
    resultReason.clear();
    selectedIndex = result.tempos.empty() ? -1 : 0;
}

// The previous searchedRequest stays in place, but with no selection the landings, the chain edit
// and the export have nothing to work from.
void FindTempoModel::clearSearchResult (const juce::String& reason)
{
    result = {};
    resultReason = reason;
    selectedIndex = -1;
}

// The reason given to clearSearchResult comes first, then the search's own error, then the count.
// Warnings are appended to the count with semicolons.
juce::String FindTempoModel::getStatusText() const
{
    if (resultReason.isNotEmpty())
        return resultReason;
    if (result.error.isNotEmpty())
        return result.error;

    auto text = result.tempos.empty() ? juce::String ("No tempo in the range catches a hit")
                                      : juce::String (static_cast<int> (result.tempos.size())) + " tempos";
    for (const auto& warning : result.warnings)
        text << "; " << warning;
    return text;
}

void FindTempoModel::setSelectedIndex (int index)
{
    // An index out of range clears the selection; it is not clamped to the nearest row.
    selectedIndex = juce::isPositiveAndBelow (index, static_cast<int> (result.tempos.size())) ? index : -1;
}

// The pointer refers into the stored result, so it must not be kept across setSearchResult or
// clearSearchResult.
const TempoCandidate* FindTempoModel::getSelectedTempo() const
{
    if (! juce::isPositiveAndBelow (selectedIndex, static_cast<int> (result.tempos.size())))
        return nullptr;
    return &result.tempos[static_cast<size_t> (selectedIndex)];
}

// Rows keep the order of the result's tempos, so a row number can be passed straight to
// setSelectedIndex.
std::vector<FindTempoResultRow> FindTempoModel::resultRows() const
{
    std::vector<FindTempoResultRow> rows;

    for (const auto& tempo : result.tempos)
    {
        FindTempoResultRow row;
        row.tempo = tempo.bpm.toDecimalString (3);
        // The click is worked out with 24 whatever frame rate the window uses.
        row.click = FilmNotation::bpmToClick (tempo.bpm, Rational (24)).text();
        row.hitsCaught = juce::String (tempo.hitsCaught) + "/" + juce::String (tempo.hitsCounted);
        row.meanFramesOff = tempo.meanAbsErrorFrames.toDecimalString (2);
        row.maxFramesOff = tempo.maxAbsErrorFrames.toDecimalString (2);
        rows.push_back (row);
    }

    return rows;
}

std::vector<FindTempoLandingRow> FindTempoModel::selectedLandingRows() const
{
    std::vector<FindTempoLandingRow> rows;
    const auto* tempo = getSelectedTempo();
    const auto timeBase = TimeBase::forRate (searchedRequest.rateLabel, searchedRequest.clock);

    if (tempo == nullptr || ! timeBase.has_value())
        return rows;

    const auto barBeats = beatsPerBar (searchedRequest.meterNumerator, searchedRequest.meterDenominator,
                                       searchedRequest.beatUnit);

    // Landing i belongs to hit i of the searched request. Stopping at the shorter list keeps both
    // lookups in range.
    for (size_t i = 0; i < searchedRequest.hits.size() && i < tempo->landings.size(); ++i)
    {
        const auto& hit = searchedRequest.hits[i];
        const auto& landing = tempo->landings[i];
        FindTempoLandingRow row;
        row.name = hit.name;
        row.hitTimecode = hit.label;

        // A hit before the start has no beat to compare with, so only its name, timecode and this
        // note are filled in.
        if (landing.beforeStart)
        {
            row.position = "before start";
        }
        else
        {
            row.position = formatBarBeatTick (landing.positionBeats, barBeats, searchedRequest.firstBar);
            row.beatTimecode = timeBase->secondsToLabel (landing.beatSeconds);
            row.framesOff = framesText (landing.errorFrames);
            row.caught = landing.caught ? "yes" : "no";
        }

        rows.push_back (row);
    }

    return rows;
}

// The chain is read now, not when the window was seeded, so segments chained since then also get
// the tempo. Returns false and changes nothing when no tempo is selected or nothing is chained.
bool FindTempoModel::applySelectedTempo (AppState& state) const
{
    const auto* tempo = getSelectedTempo();
    const auto indices = chainedSegmentIndices (state);

    if (tempo == nullptr || indices.empty())
        return false;

    const auto bpm = tempo->bpm.toDouble();
    // The tempo is captured as a plain number, so the edit does not rely on the pointer into the
    // result. All segments go through one updateSegments call.
    state.updateSegments (indices, [bpm] (SegmentData& segment) { segment.tempoBpm = bpm; });
    return true;
}

// Needs a selected tempo. Rate, clock, start, meter and hits come from the searched request, so
// edits made since that search do not get mixed with its tempo.
std::optional<MidiExportRequest> FindTempoModel::buildMidiExport (juce::String& error) const
{
    const auto* tempo = getSelectedTempo();
    if (tempo == nullptr)
    {
        error = "Choose a tempo first";
        return std::nullopt;
    }

    const auto timeBase = TimeBase::forRate (searchedRequest.rateLabel, searchedRequest.clock);
    if (! timeBase.has_value())
    {
        error = "Frame rate: not valid";
        return std::nullopt;
    }

    MidiExportRequest request;
    request.rateLabel = searchedRequest.rateLabel;
    request.clock = searchedRequest.clock;
    request.startLabel = timeBase->secondsToLabel (searchedRequest.startSeconds);
    request.bpm = tempo->bpm;
    request.beatUnit = searchedRequest.beatUnit;
    request.meterNumerator = searchedRequest.meterNumerator;
    request.meterDenominator = searchedRequest.meterDenominator;

    // Hits are passed on as exact seconds, not as labels, so one that lies between frames keeps
    // its place.
    for (const auto& hit : searchedRequest.hits)
        request.hits.push_back ({ hit.name, hit.seconds });

    return request;
}

} // namespace brevicue
