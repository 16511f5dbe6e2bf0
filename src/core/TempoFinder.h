#pragma once

#include "GridSpec.h"
#include "Rational.h"
#include "TimeBase.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace brevicue
{

/** One hit point of a cue. Weight 0 shows the hit without counting it; the tolerance is ± frames. */
struct TempoHit
{
    juce::String name, label;
    Rational seconds;
    Rational weight { 1 };
    Rational toleranceFrames { 1 };
    std::optional<GridSpec> grid; // empty: the request's grid
};

/** What to search: the start is the instant of musical position -pickup (the first downbeat when
    the pickup is 0); step 0 searches exactly, otherwise the tempos k * step. */
struct TempoSearchRequest
{
    juce::String rateLabel { "24" };
    TimecodeClock clock = TimecodeClock::smpte;
    Rational startSeconds;
    std::vector<TempoHit> hits;
    Rational minBpm { 60 }, maxBpm { 180 }, step { 1, 1000 };
    int meterNumerator = 4, meterDenominator = 4;
    Rational beatUnit { 1, 4 };
    GridSpec grid;
    Rational pickupBeats;
    int firstBar = 1, maxResults = 10, minHits = 1;
};

/** Where one hit lands at one tempo. The error is hit minus beat in frames: + means the hit comes
    after the beat. */
struct HitLanding
{
    bool beforeStart = false;
    Rational positionBeats, errorFrames;
    bool caught = false;
    Rational beatSeconds; // the instant of the grid point it lands on
};

struct TempoCandidate
{
    Rational bpm, weightedScore, meanAbsErrorFrames, maxAbsErrorFrames;
    int hitsCaught = 0, hitsCounted = 0;
    std::vector<HitLanding> landings; // one per hit, in the request's order
};

struct TempoSearchResult
{
    std::vector<TempoCandidate> tempos; // ranked
    juce::StringArray warnings;
    juce::String error; // empty when the search ran
    bool cancelled = false;
    std::int64_t temposEvaluated = 0;
};

/** The tempos that land the most (weighted) hits on the grid, ranked by weighted catches,
    catches, weighted mean |error| and tempo, one per distinct way of landing the hits. Only the
    tempos where some hit's error or landing can change are evaluated, so the result equals an
    evaluation of every tempo of the range; everything is exact, so it is the same on every
    machine. A pure function: safe to run on any thread; shouldStop is polled and ends the search
    with `cancelled` set. */
TempoSearchResult findTempos (const TempoSearchRequest& request,
                              const std::function<bool()>& shouldStop = {});

/** findTempos with the ranking's working set sized to `contendersPerResult` contenders per wanted
    result (findTempos takes 64). A set too small to hold the request's distinct landings costs a
    second run, never a different answer: tests shrink it to reach that run. */
TempoSearchResult findTemposWithContenders (const TempoSearchRequest& request, size_t contendersPerResult,
                                            const std::function<bool()>& shouldStop = {});

/** findTempos reading the breakpoints about `breakpointsPerSlice` at a time (findTempos takes a
    few thousand). The slices bound the memory held, never change the answer: tests make them tiny
    to cross many slice boundaries. */
TempoSearchResult findTemposInSlices (const TempoSearchRequest& request, size_t breakpointsPerSlice);

/** The same ranking from every tempo of the step's lattice, each evaluated on its own: the
    reference the search is measured and checked against. */
TempoSearchResult findTemposOverWholeLattice (const TempoSearchRequest& request);

/** Landings and scores of every hit at one tempo. */
std::optional<TempoCandidate> evaluateTempo (const TempoSearchRequest& request, const Rational& bpm,
                                             juce::String& error);

/** "bar|beat|tick" of a position in beats from the first bar's downbeat, 960 ticks per beat
    (two decimals when the tick is not whole). */
juce::String formatBarBeatTick (const Rational& positionBeats, const Rational& beatsPerBar, int firstBar);

} // namespace brevicue
