/*
 * Checks the tempo search against slower or differently configured runs of it, over random but
 * repeatable requests. randomRequest builds a request from a seeded generator, a test runs two
 * searches on it, and expectSameResults compares them rank by rank with exact rational equality.
 * Since both searches could share a mistake, the landings of the first are also recomputed from
 * the definitions. The last test compares only the best tempos, because an exact search and a
 * lattice search may settle on different ones.
 */
#include "TempoFinder.h"

#include <gtest/gtest.h>

#include <random>

using brevicue::GridSpec;
using brevicue::Rational;
using brevicue::TempoCandidate;
using brevicue::TempoHit;
using brevicue::TempoSearchRequest;
using brevicue::TimeBase;
using brevicue::TimecodeClock;

namespace
{
// beatUnit is the note value counted as one beat, as a fraction of a whole note: 6/8 with 3/8 has
// 2 beats in a bar, 6/8 with 1/4 has 3, and 7/8 with 1/4 has 3.5.
struct Meter
{
    int numerator, denominator;
    Rational beatUnit;
};

// options must not be empty, since size() - 1 would wrap around. The result refers into options
// and is valid only as long as that vector lives.
template <typename T>
const T& pick (std::mt19937& random, const std::vector<T>& options)
{
    return options[std::uniform_int_distribution<size_t> (0, options.size() - 1) (random)];
}

int between (std::mt19937& random, int low, int high)
{
    // Both ends are included.
    return std::uniform_int_distribution<int> (low, high) (random);
}

GridSpec parseGrid (const char* text, const Rational& bar, const Rational& beatUnit)
{
    juce::String error;
    auto grid = GridSpec::parse (text, bar, beatUnit, error);
    // A text that does not parse fails the test without stopping it, so a beat grid stands in and
    // the caller never reads an empty optional.
    EXPECT_TRUE (grid.has_value()) << text << ": " << error;
    return grid.value_or (GridSpec::beats (bar));
}

/** A random request whose whole lattice is small enough to evaluate tempo by tempo. */
TempoSearchRequest randomRequest (std::mt19937& random)
{
    const std::vector<const char*> rates { "23.976", "24", "25",    "29.97",    "29.97 DF", "30",
                                           "48",     "50", "59.94", "59.94 DF", "60" };
    const std::vector<Meter> meters { { 4, 4, { 1, 4 } }, { 3, 4, { 1, 4 } }, { 6, 8, { 3, 8 } },
                                      { 7, 8, { 1, 4 } }, { 5, 4, { 1, 4 } }, { 6, 8, { 1, 4 } } };
    const std::vector<const char*> grids { "beat", "1/8",      "1/16", "triplet", "bar",
                                           "1/4t", "1/8+1/8t", "1/32", "beat/5" };
    const std::vector<Rational> pickups { 0, 1, { 1, 2 }, { 1, 3 } };
    // Repeated entries raise the odds: weight 1 comes up three times in seven. The zeros here and
    // among the tolerances keep those edge cases in the mix.
    const std::vector<Rational> weights { 0, 1, 1, 1, 2, 3, { 1, 2 } };
    const std::vector<Rational> tolerances { { 1, 4 }, { 1, 2 }, 1, 1, { 3, 2 }, 2, 0 };
    const std::vector<Rational> steps { 1, { 1, 2 }, { 1, 4 }, { 1, 10 }, { 1, 20 }, { 1, 100 }, { 3, 10 } };

    TempoSearchRequest request;
    // All draws come from one generator in statement order, so adding, removing or moving one
    // changes every later request made from the same seed.
    request.rateLabel = pick (random, rates);
    request.clock = between (random, 0, 1) == 0 ? TimecodeClock::smpte : TimecodeClock::app;
    const auto timeBase = *TimeBase::forRate (request.rateLabel, request.clock);

    const auto& meter = pick (random, meters);
    request.meterNumerator = meter.numerator;
    request.meterDenominator = meter.denominator;
    request.beatUnit = meter.beatUnit;
    // A grid is parsed for one bar length, so this is worked out first and used for the hits' own
    // grids as well.
    const auto bar = brevicue::beatsPerBar (meter.numerator, meter.denominator, meter.beatUnit);
    request.grid = parseGrid (pick (random, grids), bar, meter.beatUnit);
    request.pickupBeats = pick (random, pickups);
    request.firstBar = between (random, 0, 2);

    request.step = pick (random, steps);
    const auto latticeTempos = between (random, 1, 400);
    request.minBpm = Rational (between (random, 40, 150));
    // A range of n - 1 steps holds at most n lattice tempos, so a request has no more than 400.
    // With n = 1 the minimum and maximum coincide.
    request.maxBpm = request.minBpm + request.step * Rational (latticeTempos - 1);
    request.maxResults = between (random, 1, 10);
    request.minHits = between (random, 1, 2);

    const auto startFrame = between (random, 0, 200000);
    juce::String error;
    // Start and hits pass through a label and back, so their seconds are instants that a timecode
    // can name under the chosen clock.
    request.startSeconds = *timeBase.labelToSeconds (timeBase.frameCountToLabel (startFrame), error);
    const auto hitCount = between (random, 1, 6);
    for (int i = 0; i < hitCount; ++i)
    {
        TempoHit hit;
        // The offset runs from 5 frames before the start to 900 after it, so some hits fall at or
        // before the start.
        hit.label = timeBase.frameCountToLabel (startFrame + between (random, -5, 900));
        hit.seconds = *timeBase.labelToSeconds (hit.label, error);
        hit.weight = pick (random, weights);
        hit.toleranceFrames = pick (random, tolerances);
        // One hit in five, on average, gets a grid of its own, which replaces the request's grid
        // for that hit.
        if (between (random, 0, 4) == 0)
            hit.grid = parseGrid (pick (random, grids), bar, meter.beatUnit);
        request.hits.push_back (hit);
    }
    return request;
}

/** The landing of one hit worked out directly from the definitions, with no shared code. */
void expectLandingFromDefinitions (const TempoSearchRequest& request, const TempoCandidate& candidate,
                                   size_t index)
{
    const auto& hit = request.hits[index];
    const auto& landing = candidate.landings[index];
    const auto r = TimeBase::forRate (request.rateLabel, request.clock)->errorUnit();
    const auto offset = (hit.seconds - request.startSeconds) * r;
    // A hit exactly on the start counts as before it, and its other landing fields are not
    // checked.
    ASSERT_EQ (landing.beforeStart, offset.sign() <= 0);
    if (landing.beforeStart)
        return;

    // Sixty seconds of frames divided by the tempo: at 25 fps and 96 BPM a beat is 15.625 frames.
    // Position 0 is the downbeat after the pickup, so the start itself sits at -pickupBeats.
    const auto framesPerBeat = Rational (60) * r / candidate.bpm;
    const auto x = offset / framesPerBeat - request.pickupBeats;
    const auto& grid = hit.grid ? *hit.grid : request.grid;
    const auto bar = grid.beatsPerBar;
    // Scan the grid points around x: nearest >= -pickup, ties to the earlier point.
    std::optional<Rational> best;
    // Three bars are enough: the one holding x and its two neighbours. With 4 beats in a bar and x
    // = 7.9, bars 0 to 2 are scanned, and a grid of downbeats finds its point at 8, in the bar
    // after x.
    const auto firstBar = (x / bar).floor() - 1;
    for (auto barIndex = firstBar; barIndex <= firstBar + 2; ++barIndex)
        for (const auto& offsetInBar : grid.offsets)
        {
            const auto point = Rational (barIndex, 1) * bar + offsetInBar;
            // Such a point would lie before the start.
            if (point < -request.pickupBeats)
                continue;
            // The strict comparison keeps the first of two equally near points, which is the
            // earlier one as long as the offsets ascend.
            if (! best || (point - x).abs() < (*best - x).abs())
                best = point;
        }
    ASSERT_TRUE (best.has_value());
    EXPECT_EQ (landing.positionBeats, *best);
    // Positive when the hit comes after its grid point, negative when it comes before. An error
    // equal to the tolerance still counts as caught.
    const auto error = offset - (*best + request.pickupBeats) * framesPerBeat;
    EXPECT_EQ (landing.errorFrames, error);
    EXPECT_EQ (landing.caught, error.abs() <= hit.toleranceFrames);
}

// A failed ASSERT leaves only this helper, so callers test for failures themselves before starting
// another run.
void expectSameResults (const TempoSearchRequest& request, const brevicue::TempoSearchResult& found,
                        const brevicue::TempoSearchResult& reference)
{
    ASSERT_EQ (found.error, reference.error);
    // The loop indexes both lists by the same rank, so a difference in size has to stop here.
    ASSERT_EQ (found.tempos.size(), reference.tempos.size());
    for (size_t rank = 0; rank < found.tempos.size(); ++rank)
    {
        const auto& a = found.tempos[rank];
        const auto& b = reference.tempos[rank];
        ASSERT_EQ (a.bpm, b.bpm) << "rank " << rank + 1;
        EXPECT_EQ (a.weightedScore, b.weightedScore);
        EXPECT_EQ (a.hitsCaught, b.hitsCaught);
        EXPECT_EQ (a.meanAbsErrorFrames, b.meanAbsErrorFrames);
        for (size_t i = 0; i < a.landings.size(); ++i)
        {
            EXPECT_EQ (a.landings[i].positionBeats, b.landings[i].positionBeats);
            EXPECT_EQ (a.landings[i].caught, b.landings[i].caught);
            // errorFrames is not compared between the two searches; this call checks it for the
            // found tempo.
            expectLandingFromDefinitions (request, a, i);
        }
    }
}
} // namespace

TEST (TempoFinderProperty, CandidateSearchEqualsTheWholeLattice)
{
    std::mt19937 random (20261216);
    int withResults = 0, searchedFewer = 0;
    for (int run = 0; run < 1200; ++run)
    {
        const auto request = randomRequest (random);
        SCOPED_TRACE ("run " + std::to_string (run) + " " + request.rateLabel.toStdString() + " grid " +
                      request.grid.text.toStdString() + " step " + request.step.toString().toStdString());
        const auto found = brevicue::findTempos (request);
        const auto reference = brevicue::findTemposOverWholeLattice (request);
        expectSameResults (request, found, reference);
        withResults += found.tempos.empty() ? 0 : 1;
        // Fewer evaluations than the whole lattice show that the search narrowed its work instead
        // of trying every tempo.
        searchedFewer += found.temposEvaluated < reference.temposEvaluated ? 1 : 0;
        // Stopping at the first bad run limits the output to one request, which the trace above
        // identifies.
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
    // The generator must produce real searches, not a thousand empty ones.
    EXPECT_GT (withResults, 900);
    // ... and most of them must go through the candidates rather than the whole-lattice fallback.
    EXPECT_GT (searchedFewer, 600);
}

// The ranking works on the best tiers of contenders only and runs again with all of them when
// those land too few distinct ways; a working set of one contender per result forces both.
TEST (TempoFinderProperty, ASmallRankingSetGivesTheSameResults)
{
    std::mt19937 random (1612);
    for (int run = 0; run < 300; ++run)
    {
        const auto request = randomRequest (random);
        SCOPED_TRACE ("run " + std::to_string (run));
        expectSameResults (request, brevicue::findTemposWithContenders (request, 1),
                           brevicue::findTemposOverWholeLattice (request));
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
}

// The search reads the breakpoints a slice at a time. Slices of a few breakpoints put thousands
// of slice edges under the property requests, where a breakpoint parted from its equals, or a
// lattice tempo marked from across an edge and lost, would change what is evaluated or found.
TEST (TempoFinderProperty, TinySlicesGiveTheSameResults)
{
    std::mt19937 random (2612);
    for (int run = 0; run < 300; ++run)
    {
        auto request = randomRequest (random);
        // The list holds copies, so writing request.step in the loop does not change the value
        // that comes next. A step of 0 asks for the exact search, which has no lattice, so the
        // unsliced search is the reference there.
        for (const auto step : { request.step, Rational (0) })
        {
            request.step = step;
            SCOPED_TRACE ("run " + std::to_string (run) + " step " + step.toString().toStdString());
            const auto sliced = brevicue::findTemposInSlices (request, 3);
            const auto whole = brevicue::findTempos (request);
            // Equal counts show that no tempo was dropped or evaluated twice at a slice edge,
            // which equal results alone could hide.
            EXPECT_EQ (sliced.temposEvaluated, whole.temposEvaluated);
            expectSameResults (request, sliced,
                               step.isZero() ? whole : brevicue::findTemposOverWholeLattice (request));
            if (HasFatalFailure() || HasNonfatalFailure())
                return;
        }
    }
}

TEST (TempoFinderProperty, ExactSearchIsAtLeastAsGoodAsAnyLatticeTempo)
{
    std::mt19937 random (7);
    for (int run = 0; run < 150; ++run)
    {
        auto request = randomRequest (random);
        // Must run before the step is overwritten, since both searches use the same request
        // object.
        const auto lattice = brevicue::findTemposOverWholeLattice (request);
        request.step = 0;
        const auto exact = brevicue::findTempos (request);
        ASSERT_EQ (exact.error, lattice.error);
        // There is nothing to compare with; the exact search may still have found a tempo between
        // the lattice steps.
        if (lattice.tempos.empty())
            continue;
        ASSERT_FALSE (exact.tempos.empty());
        const auto& best = exact.tempos.front();
        const auto& latticeBest = lattice.tempos.front();
        // The exact optimum is never beaten: more weight, or as much and no larger error.
        EXPECT_GE (best.weightedScore, latticeBest.weightedScore) << run;
        // The mean covers caught hits only, and catching one more can raise it, so it is compared
        // only at equal score and equal count.
        if (best.weightedScore == latticeBest.weightedScore && best.hitsCaught == latticeBest.hitsCaught)
        {
            EXPECT_LE (best.meanAbsErrorFrames, latticeBest.meanAbsErrorFrames) << run;
        }
    }
}
