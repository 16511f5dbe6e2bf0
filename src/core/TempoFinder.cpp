#include "TempoFinder.h"

#include "CheckedInt128.h"
#include "TempoCandidates.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <unordered_set>
#include <utility>

namespace brevicue
{
namespace
{
using namespace tempo_search;

/** The walk in checked 128-bit arithmetic, for everything outside the sweep's hot loop. */
class GridWalker : public BasicGridWalker<Int128>
{
public:
    GridWalker (const Prepared& p, const PreparedHit& h)
        : BasicGridWalker<Int128> (p.gridUnits[h.grid], h.d)
    {
    }

    void place (const Tempo& tempo, Int128 measured)
    {
        BasicGridWalker<Int128>::place ({ tempo.m, tempo.n }, measured);
    }
    void follow (const Tempo& tempo) { BasicGridWalker<Int128>::follow ({ tempo.m, tempo.n }); }
};

struct Tally
{
    Int128 score = 0;        // sum of weight * |error| in the scaled units
    std::int64_t weight = 0; // sum of scaled weights (below 2^62)
    std::uint64_t hashA = 0, hashB = 0;
    int caught = 0;
};

inline std::uint64_t mix (std::uint64_t value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

/** The two hash terms of one (hit, grid point) landing; a signature hashes to their sums, so a
    landing can be taken out of it again. */
inline std::pair<std::uint64_t, std::uint64_t> signatureTermsOf (int hitIndex, Int128 point)
{
    const auto key = mix (static_cast<std::uint64_t> (hitIndex)) ^ static_cast<std::uint64_t> (point) ^
                     (static_cast<std::uint64_t> (point >> 64) * 31);
    return { mix (key), mix (key ^ 0x5851f42d4c957f2dULL) };
}

void addToSignature (Tally& tally, int hitIndex, Int128 point)
{
    const auto terms = signatureTermsOf (hitIndex, point);
    tally.hashA += terms.first;
    tally.hashB += terms.second;
}

template <typename Int>
void countHitOf (Tally& tally, int hitIndex, Int d, Int tol, Int weight, const TempoUnits<Int>& tempo,
                 Int point)
{
    const auto error = mulOf (d, tempo.m) - mulOf (point, tempo.n);
    const auto size = error < 0 ? -error : error;
    if (size > mulOf (tol, tempo.m))
        return;

    tally.weight += static_cast<std::int64_t> (weight);
    if constexpr (std::is_same_v<Int, Int128>)
        tally.score = checkedAdd (tally.score, checkedMultiply (weight, size));
    else
        tally.score += static_cast<Int128> (weight) * static_cast<Int128> (size); // both below 2^62
    ++tally.caught;
    addToSignature (tally, hitIndex, static_cast<Int128> (point));
}

void countHit (Tally& tally, const PreparedHit& hit, const Tempo& tempo, Int128 point)
{
    countHitOf<Int128> (tally, hit.index, hit.d, hit.tol, hit.weight, { tempo.m, tempo.n }, point);
}

class StopPoll
{
public:
    explicit StopPoll (const std::function<bool()>& f)
        : shouldStop (f)
    {
    }
    bool operator()()
    {
        if (stopped)
            return true;
        if (shouldStop && ++calls % 4096 == 0)
            stopped = shouldStop();
        return stopped;
    }
    bool now()
    {
        if (shouldStop && ! stopped)
            stopped = shouldStop();
        return stopped;
    }
    bool stopped = false;

private:
    const std::function<bool()>& shouldStop;
    std::uint32_t calls = 0;
};

/** Whether every product of the sweep stays below 2^62 for these tempos, so that it may run in
    plain 64-bit arithmetic: the hit times M, the grid points times N, the tolerances times M. */
bool fitsInSixtyFourBits (const Prepared& prepared, const std::vector<Tempo>& tempos)
{
    try
    {
        Int128 largestM = 0, largestN = 0, largestD = 0, largestTolerance = 0, largestWeight = 0,
               gridSpan = 0;
        for (const auto& tempo : tempos)
        {
            largestM = std::max (largestM, tempo.m);
            largestN = std::max (largestN, tempo.n);
        }
        for (const auto& hit : prepared.hits)
            if (hit.counted)
            {
                largestD = std::max (largestD, hit.d);
                largestTolerance = std::max (largestTolerance, hit.tol);
                largestWeight = std::max (largestWeight, hit.weight);
            }
        for (const auto& grid : prepared.gridUnits)
            gridSpan = std::max (gridSpan, checkedAdd (grid.barUnits, absolute (grid.pickupUnits)));

        const auto positions = checkedAdd (checkedMultiply (4, checkedMultiply (largestD, largestM)),
                                           checkedMultiply (checkedMultiply (8, gridSpan), largestN));
        const auto tolerances = checkedMultiply (largestTolerance, largestM);
        const Int128 limit = static_cast<Int128> (1) << 62;
        return positions < limit && tolerances < limit && largestWeight < limit;
    }
    catch (const RationalOverflow&)
    {
        return false;
    }
}

/** Sums of every counted hit over tempos in ascending order, each hit following its grid. */
template <typename Int>
std::vector<Tally> tallySweepingIn (const Prepared& prepared, const std::vector<Tempo>& tempos,
                                    StopPoll& stop)
{
    std::vector<Tally> tallies (tempos.size());
    if (tempos.empty())
        return tallies;

    const auto grids = gridsIn<Int> (prepared);
    const auto unitsAt = [&tempos] (size_t i) -> TempoUnits<Int> {
        return { static_cast<Int> (tempos[i].m), static_cast<Int> (tempos[i].n) };
    };

    struct SweptHit
    {
        int index;
        Int d, tol, weight;
    };
    std::vector<SweptHit> hits;
    std::vector<BasicGridWalker<Int>> walkers;
    for (const auto& hit : prepared.hits)
    {
        if (! hit.counted)
            continue;
        hits.push_back ({ hit.index, static_cast<Int> (hit.d), static_cast<Int> (hit.tol),
                          static_cast<Int> (hit.weight) });
        walkers.emplace_back (grids[hit.grid], static_cast<Int> (hit.d));
        walkers.back().place (unitsAt (0), static_cast<Int> (hit.d));
    }

    for (size_t i = 0; i < tempos.size(); ++i)
    {
        const auto units = unitsAt (i);
        for (size_t h = 0; h < hits.size(); ++h)
        {
            walkers[h].follow (units);
            countHitOf (tallies[i], hits[h].index, hits[h].d, hits[h].tol, hits[h].weight, units,
                        walkers[h].current);
        }
        if (stop())
            break;
    }
    return tallies;
}

std::vector<Tally> tallySweeping (const Prepared& prepared, const std::vector<Tempo>& tempos, StopPoll& stop)
{
    if (fitsInSixtyFourBits (prepared, tempos))
        return tallySweepingIn<std::int64_t> (prepared, tempos, stop);
    return tallySweepingIn<Int128> (prepared, tempos, stop);
}

/** The sums of the caught counted hits, kept up to date as hits are caught, let go or move. With
    s the sign of a caught hit's error, sum w * |d M - g N| = M * sum s w d - N * sum s w g, so the
    score at any tempo follows from two exact sums that change only when some hit changes. */
struct RunningTally
{
    Int128 signedHits = 0, signedPoints = 0; // sum of s w d, sum of s w g
    std::int64_t weight = 0;
    std::uint64_t hashA = 0, hashB = 0;
    int caught = 0;

    /** A hit caught at `point` with error sign `sign`; `weightedD` is its weight times D', `terms`
        its landing's signature terms. */
    void add (Int128 hitWeight, Int128 weightedD, int sign, Int128 point,
              const std::pair<std::uint64_t, std::uint64_t>& terms)
    {
        weight += static_cast<std::int64_t> (hitWeight);
        ++caught;
        signedHits = checkedAdd (signedHits, sign * weightedD);
        signedPoints = checkedAdd (signedPoints, sign * productOf (hitWeight, point));
        hashA += terms.first;
        hashB += terms.second;
    }

    /** Takes out what `add` put in with the same arguments. */
    void remove (Int128 hitWeight, Int128 weightedD, int sign, Int128 point,
                 const std::pair<std::uint64_t, std::uint64_t>& terms)
    {
        weight -= static_cast<std::int64_t> (hitWeight);
        --caught;
        signedHits = checkedAdd (signedHits, -sign * weightedD);
        signedPoints = checkedAdd (signedPoints, -sign * productOf (hitWeight, point));
        hashA -= terms.first;
        hashB -= terms.second;
    }

    template <typename Int>
    Int128 scoreAt (const TempoUnits<Int>& tempo) const
    {
        return checkedAdd (productOf (signedHits, tempo.m), -productOf (signedPoints, tempo.n));
    }

    Tally withScore (Int128 score) const
    {
        Tally tally;
        tally.score = score;
        tally.weight = weight;
        tally.hashA = hashA;
        tally.hashB = hashB;
        tally.caught = caught;
        return tally;
    }
};

/** Tempos worth ranking, with their sums. */
struct Contenders
{
    std::vector<Tempo> tempos;
    std::vector<Tally> tallies;
    bool onlyTheBest = false; // see ContenderPool: the walk may need more
    size_t evaluated = 0;     // candidates walked
};

/** A contender with the double of its weighted error, which settles most comparisons. */
struct Contender
{
    Tempo tempo;
    Tally tally;
    double error;
};

/** The ranking order (weighted catches, catches, weighted error, tempo), exact. */
bool ranksBefore (const Contender& a, const Contender& b)
{
    if (a.tally.weight != b.tally.weight)
        return a.tally.weight > b.tally.weight;
    if (a.tally.caught != b.tally.caught)
        return a.tally.caught > b.tally.caught;
    constexpr double margin = 1.0e-9;
    if (std::abs (a.error - b.error) > margin * std::max (a.error, b.error))
        return a.error < b.error;
    const auto byError = compareRatios (a.tally.score, a.tempo.m, b.tally.score, b.tempo.m);
    if (byError != 0)
        return byError < 0;
    // Equal errors are common (every tempo that lands a single hit exactly has error 0).
    const auto aBpm = approximately (a.tempo.m, a.tempo.n), bBpm = approximately (b.tempo.m, b.tempo.n);
    if (std::abs (aBpm - bBpm) > margin * std::max (aBpm, bBpm))
        return aBpm < bBpm;
    return compareRatios (a.tempo.m, a.tempo.n, b.tempo.m, b.tempo.n) < 0;
}

/** The best contenders in the ranking's own order. The ranking walks them best first and rarely
    gets far: once plenty are held, those after the plenty-th are let go, and kept only by a second
    run for the rare search whose best plenty land too few distinct ways (see
    findTemposWithContenders). Plenty 0 keeps everything. */
class ContenderPool
{
public:
    ContenderPool (size_t plentyOfContenders, size_t expected)
        : plenty (plentyOfContenders)
        , compactAt (2 * plentyOfContenders)
    {
        pool.reserve (plenty == 0 ? expected : compactAt);
    }

    /** Whether a contender with these catches could still be kept: not once the cutoff has more. */
    bool mayTake (std::int64_t weight, int caught) const
    {
        return ! cutoff || weight > cutoff->tally.weight ||
               (weight == cutoff->tally.weight && caught >= cutoff->tally.caught);
    }

    void offer (const Contender& contender)
    {
        if (cutoff && ranksBefore (*cutoff, contender))
            return;
        pool.push_back (contender);
        if (plenty > 0 && pool.size() >= compactAt)
            compact();
    }

    Contenders take() const
    {
        Contenders contenders;
        contenders.onlyTheBest = cutoff.has_value();
        contenders.tempos.reserve (pool.size());
        contenders.tallies.reserve (pool.size());
        for (const auto& contender : pool)
        {
            contenders.tempos.push_back (contender.tempo);
            contenders.tallies.push_back (contender.tally);
        }
        return contenders;
    }

private:
    /** Keeps the plenty best; the plenty-th becomes the cutoff, which only ever moves forward. */
    void compact()
    {
        const auto nth = pool.begin() + static_cast<std::ptrdiff_t> (plenty - 1);
        std::nth_element (pool.begin(), nth, pool.end(),
                          [] (const Contender& a, const Contender& b) { return ranksBefore (a, b); });
        cutoff = *nth;
        pool.resize (plenty);
    }

    size_t plenty, compactAt;
    std::optional<Contender> cutoff;
    std::vector<Contender> pool;
};

/** The best tempo of a run of consecutive candidates that land the same hits on the same points.
    Such tempos share their weighted catches, catches and signature, so the ranking would take the
    run's smallest weighted error (the earliest tempo among equals) and pass over the rest as a
    signature already seen: only that one needs to reach it. A run whose catches the pool can no
    longer take is not scored at all. */
template <typename Int>
class RunBest
{
public:
    RunBest (int minimumHits, ContenderPool& into)
        : minHits (minimumHits)
        , contenders (into)
    {
    }

    void startRun (const TempoUnits<Int>& tempo, const RunningTally& sums)
    {
        flush();
        active = sums.weight > 0 && sums.caught >= minHits && contenders.mayTake (sums.weight, sums.caught);
        if (active)
            set (tempo, sums, sums.scoreAt (tempo));
    }

    /** Whether the run's tempos still need offering. */
    bool wanted() const { return active; }

    void offer (const TempoUnits<Int>& tempo, const RunningTally& sums)
    {
        if (! active)
            return;
        constexpr double margin = 1.0e-9;
        const auto score = sums.scoreAt (tempo);
        const auto error = approximately (score, tempo.m);
        if (std::abs (error - bestError) > margin * std::max (error, bestError))
        {
            if (error < bestError)
                set (tempo, sums, score);
        }
        else if (compareRatios (score, tempo.m, best.score, bestTempo.m) < 0)
        {
            set (tempo, sums, score);
        }
    }

    void flush()
    {
        if (active)
            contenders.offer ({ Tempo { bestTempo.m, bestTempo.n }, best, bestError });
        active = false;
    }

private:
    void set (const TempoUnits<Int>& tempo, const RunningTally& sums, Int128 score)
    {
        bestTempo = tempo;
        best = sums.withScore (score);
        bestError = approximately (score, tempo.m);
    }

    int minHits;
    ContenderPool& contenders;
    bool active = false;
    TempoUnits<Int> bestTempo {};
    Tally best;
    double bestError = 0;
};

/** Sums of every counted hit at the candidates in ascending order, looking again only at the hits
    that the candidates name for each tempo: a hit's catch, grid point and error sign stay put
    between its breakpoints, so each tempo costs the hits that changed rather than all of them. */
template <typename Int, typename CandidateCursor>
Contenders tallyAtBreakpointsIn (const Prepared& prepared, CandidateCursor& candidates, int minHits,
                                 size_t plenty, size_t expectedCandidates, StopPoll& stop)
{
    // Runs of one landing are mostly two or three candidates long.
    ContenderPool contenders (plenty, expectedCandidates / 2 + 16);

    const auto grids = gridsIn<Int> (prepared);

    struct HitState
    {
        int index;
        Int d, tol, weight;
        Int128 weightedD;
        Int point = 0;
        int sign = 0;
        bool caught = false;
        std::pair<std::uint64_t, std::uint64_t> terms {}; // of the landing while caught
    };
    std::vector<HitState> hits;
    std::vector<BasicGridWalker<Int>> walkers;
    for (const auto& hit : prepared.hits)
    {
        if (! hit.counted)
            continue;
        hits.push_back ({ hit.index, static_cast<Int> (hit.d), static_cast<Int> (hit.tol),
                          static_cast<Int> (hit.weight), productOf (hit.weight, hit.d) });
        walkers.emplace_back (grids[hit.grid], static_cast<Int> (hit.d));
    }

    RunningTally running;
    bool landingsMoved = false, sumsChanged = false;
    const auto recheck = [&] (size_t h, TempoUnits<Int> units)
    {
        auto& state = hits[h];
        walkers[h].follow (units);
        const auto point = walkers[h].current;
        const auto error = mulOf (state.d, units.m) - mulOf (point, units.n);
        const bool caught = (error < 0 ? -error : error) <= mulOf (state.tol, units.m);
        const int sign = caught ? (error > 0) - (error < 0) : 0;
        if (caught == state.caught && (! caught || (point == state.point && sign == state.sign)))
            return;
        sumsChanged = true;
        landingsMoved = landingsMoved || caught != state.caught || (caught && point != state.point);
        if (state.caught)
            running.remove (state.weight, state.weightedD, state.sign, state.point, state.terms);
        if (caught && (! state.caught || point != state.point))
            state.terms = signatureTermsOf (state.index, point);
        state.caught = caught;
        state.point = point;
        state.sign = sign;
        if (caught)
            running.add (state.weight, state.weightedD, sign, point, state.terms);
    };

    // Between two changes of the sums the weighted error, sum s w d - (N / M) sum s w g, is linear
    // in N / M, which falls as the tempo rises: the smallest lies at the first or the last candidate
    // of such a stretch (at the first where all are equal), so the candidates in between need no
    // score. The last one seen is held back until the stretch ends.
    RunBest<Int> runBest (minHits, contenders);
    std::optional<TempoUnits<Int>> heldBack;
    RunningTally sumsOfHeldBack;
    size_t evaluated = 0;
    while (candidates.next())
    {
        const auto units = candidates.template unitsIn<Int>();
        landingsMoved = sumsChanged = false;
        if (heldBack && runBest.wanted())
            sumsOfHeldBack = running;
        if (evaluated == 0)
        {
            for (size_t h = 0; h < hits.size(); ++h)
            {
                walkers[h].place (units, hits[h].d);
                recheck (h, units);
            }
        }
        else
        {
            candidates.forEachRecheck ([&] (std::uint32_t h) { recheck (h, units); });
        }
        if (evaluated++ > 0 && ! sumsChanged)
        {
            heldBack = units;
        }
        else
        {
            if (heldBack)
                runBest.offer (*heldBack, sumsOfHeldBack);
            heldBack.reset();
            if (evaluated == 1 || landingsMoved)
                runBest.startRun (units, running);
            else
                runBest.offer (units, running);
        }
        if (stop())
            break;
    }
    if (heldBack)
        runBest.offer (*heldBack, running);
    runBest.flush();
    auto taken = contenders.take();
    taken.evaluated = evaluated;
    return taken;
}

/** The tally of the candidates that `openCandidates` walks, in 64 bits where `extremes` allow. */
template <typename OpenCandidates>
Contenders tallyAtBreakpoints (const Prepared& prepared, const std::vector<Tempo>& extremes,
                               OpenCandidates&& openCandidates, int minHits, size_t plenty,
                               size_t expectedCandidates, StopPoll& stop)
{
    try
    {
        auto candidates = openCandidates();
        if (fitsInSixtyFourBits (prepared, extremes))
            return tallyAtBreakpointsIn<std::int64_t> (prepared, candidates, minHits, plenty,
                                                       expectedCandidates, stop);
        return tallyAtBreakpointsIn<Int128> (prepared, candidates, minHits, plenty, expectedCandidates, stop);
    }
    catch (const RationalOverflow&)
    {
        // The running sums can outgrow 128 bits where every single score still fits.
        Contenders all;
        auto candidates = openCandidates();
        while (candidates.next())
            all.tempos.push_back (candidates.tempo());
        all.tallies = tallySweeping (prepared, all.tempos, stop);
        all.evaluated = all.tempos.size();
        return all;
    }
}

/** The same sums with every tempo placed on its own (the brute-force reference). */
std::vector<Tally> tallyEach (const Prepared& prepared, const std::vector<Tempo>& tempos)
{
    std::vector<Tally> tallies (tempos.size());
    for (size_t i = 0; i < tempos.size(); ++i)
        for (const auto& hit : prepared.hits)
            if (hit.counted)
            {
                GridWalker walker (prepared, hit);
                walker.place (tempos[i], hit.d);
                countHit (tallies[i], hit, tempos[i], walker.current);
            }
    return tallies;
}

int compareTempo (const Tempo& a, const Tempo& b)
{
    return Rational::compareFractions (a.m, a.n, b.m, b.n); // the tempo is M / N times a constant
}

/** Grid point of each counted caught hit (-1 where none): the landing signature. */
std::vector<std::optional<Int128>> signatureOf (const Prepared& prepared, const Tempo& tempo)
{
    std::vector<std::optional<Int128>> signature (prepared.hits.size());
    for (size_t i = 0; i < prepared.hits.size(); ++i)
    {
        const auto& hit = prepared.hits[i];
        if (! hit.counted)
            continue;
        GridWalker walker (prepared, hit);
        walker.place (tempo, hit.d);
        const auto error = checkedMultiply (hit.d, tempo.m) - checkedMultiply (walker.current, tempo.n);
        if (absolute (error) <= checkedMultiply (hit.tol, tempo.m))
            signature[i] = walker.current;
    }
    return signature;
}

bool isWithin (const std::vector<std::optional<Int128>>& smaller,
               const std::vector<std::optional<Int128>>& larger)
{
    for (size_t i = 0; i < smaller.size(); ++i)
        if (smaller[i] && smaller[i] != larger[i])
            return false;
    return true;
}

Rational gridUnitsToBeats (const Prepared& prepared, Int128 units)
{
    return Rational (units, prepared.l);
}

TempoCandidate describe (const TempoSearchRequest& request, const Prepared& prepared, const Rational& bpm)
{
    const auto tempo = prepared.tempo (bpm.numerator(), bpm.denominator());
    TempoCandidate candidate;
    candidate.bpm = bpm;
    candidate.hitsCounted = prepared.counted;
    Rational weightedErrors;

    for (size_t i = 0; i < prepared.hits.size(); ++i)
    {
        const auto& hit = prepared.hits[i];
        HitLanding landing;
        landing.beforeStart = hit.beforeStart;
        if (! hit.beforeStart)
        {
            GridWalker walker (prepared, hit);
            walker.place (tempo, hit.d);
            const auto error = checkedMultiply (hit.d, tempo.m) - checkedMultiply (walker.current, tempo.n);
            const auto beats = gridUnitsToBeats (prepared, walker.current);
            landing.positionBeats = beats - prepared.pickup;
            landing.errorFrames = Rational (error, checkedMultiply (prepared.q, tempo.m));
            landing.caught = absolute (error) <= checkedMultiply (hit.tol, tempo.m);
            landing.beatSeconds = request.startSeconds + beats * Rational (60) / bpm;

            if (hit.counted && landing.caught)
            {
                const auto& weight = request.hits[i].weight;
                ++candidate.hitsCaught;
                candidate.weightedScore += weight;
                weightedErrors += weight * landing.errorFrames.abs();
                candidate.maxAbsErrorFrames =
                    std::max (candidate.maxAbsErrorFrames, landing.errorFrames.abs());
            }
        }
        candidate.landings.push_back (landing);
    }
    if (! candidate.weightedScore.isZero())
        candidate.meanAbsErrorFrames = weightedErrors / candidate.weightedScore;
    return candidate;
}

juce::String prepare (const TempoSearchRequest& request, Prepared& prepared, juce::StringArray& warnings)
{
    const auto timeBase = TimeBase::forRate (request.rateLabel, request.clock);
    if (! timeBase)
        return "unknown frame rate \"" + request.rateLabel + "\" (one of: " + TimeBase::rateLabelList() + ")";
    prepared.timeBase = *timeBase;

    if (request.hits.empty())
        return "no hits";
    if (request.minBpm.sign() <= 0)
        return "the lowest tempo must be above 0";
    if (request.minBpm > request.maxBpm)
        return "minimum above maximum";
    if (request.maxBpm > Rational (999))
        return "the highest tempo must be at most 999";
    if (request.step.sign() < 0 || (! request.step.isZero() && request.step < Rational (1, 10000)))
        return "the step must be 0 (exact) or at least 0.0001";
    if (request.meterNumerator < 1 || request.meterNumerator > 64 || request.meterDenominator < 1 ||
        request.meterDenominator > 64)
        return "meter out of range";
    if (request.beatUnit.sign() <= 0)
        return "the beat must be longer than zero";
    if (request.pickupBeats.sign() < 0)
        return "the pickup must not be negative";
    if (request.maxResults < 1 || request.minHits < 1)
        return "results and minimum hits must be at least 1";

    prepared.bar = beatsPerBar (request.meterNumerator, request.meterDenominator, request.beatUnit);
    prepared.pickup = request.pickupBeats;
    prepared.step = request.step;
    prepared.rate = timeBase->errorUnit();
    prepared.rn = prepared.rate.numerator();
    prepared.rd = prepared.rate.denominator();

    std::vector<const GridSpec*> grids { &request.grid };
    for (const auto& hit : request.hits)
        if (hit.grid)
            grids.push_back (&*hit.grid);
    for (const auto* grid : grids)
        if (grid->beatsPerBar != prepared.bar)
            return "grid \"" + grid->text + "\" was made for another bar length";

    // Common denominators.
    prepared.l = lcm (prepared.bar.denominator(), prepared.pickup.denominator());
    for (const auto* grid : grids)
        for (const auto& offset : grid->offsets)
            prepared.l = lcm (prepared.l, offset.denominator());

    std::vector<Rational> offsetsInFrames;
    for (size_t i = 0; i < request.hits.size(); ++i)
    {
        const auto& hit = request.hits[i];
        if (hit.weight.sign() < 0)
            return "hit " + juce::String (i + 1) + ": negative weight";
        if (hit.toleranceFrames.sign() < 0)
            return "hit " + juce::String (i + 1) + ": negative tolerance";
        const auto offset = (hit.seconds - request.startSeconds) * prepared.rate;
        if ((hit.seconds - request.startSeconds) > Rational (24 * 3600))
            return "hit " + juce::String (i + 1) + ": more than 24 hours after the start";
        offsetsInFrames.push_back (offset);
        if (offset.sign() > 0)
        {
            prepared.q = lcm (prepared.q, offset.denominator());
            prepared.q = lcm (prepared.q, hit.toleranceFrames.denominator());
            prepared.weightScale = lcm (prepared.weightScale, hit.weight.denominator());
        }
    }

    prepared.barUnits = (prepared.bar * Rational (prepared.l, 1)).numerator();
    prepared.pickupUnits = (prepared.pickup * Rational (prepared.l, 1)).numerator();
    for (const auto* grid : grids)
    {
        std::vector<Int128> units;
        for (const auto& offset : grid->offsets)
            units.push_back ((offset * Rational (prepared.l, 1)).numerator());
        prepared.gridUnits.push_back ({ std::move (units), prepared.barUnits, prepared.pickupUnits });
    }

    size_t nextGrid = 1;
    for (size_t i = 0; i < request.hits.size(); ++i)
    {
        const auto& hit = request.hits[i];
        PreparedHit entry;
        entry.index = static_cast<int> (i);
        entry.grid = hit.grid ? nextGrid++ : 0;
        entry.beforeStart = offsetsInFrames[i].sign() <= 0;
        if (entry.beforeStart)
        {
            warnings.add ("hit " + juce::String (i + 1) +
                          (hit.name.isNotEmpty() ? " \"" + hit.name + "\"" : juce::String()) + " " +
                          hit.label + " is at or before the start: left out");
        }
        else
        {
            entry.d = (offsetsInFrames[i] * Rational (prepared.q, 1)).numerator();
            entry.tol = (hit.toleranceFrames * Rational (prepared.q, 1)).numerator();
            entry.weight = (hit.weight * Rational (prepared.weightScale, 1)).numerator();
            entry.counted = entry.weight > 0;
            prepared.counted += entry.counted ? 1 : 0;
        }
        prepared.hits.push_back (entry);
    }
    Int128 weightSum = 0;
    for (const auto& hit : prepared.hits)
        weightSum = checkedAdd (weightSum, hit.weight);
    if (weightSum >= (static_cast<Int128> (1) << 62)) // the tallies sum scaled weights in 64 bits
        throw RationalOverflow();
    if (std::all_of (prepared.hits.begin(), prepared.hits.end(),
                     [] (const auto& h) { return h.beforeStart; }))
        return "every hit is at or before the start";
    return {};
}

/** A tempo in the ranking, with doubles that settle most comparisons before exact arithmetic. */
struct Ranked
{
    size_t index;
    double error, bpm; // score / M and M / N (the tempo up to a constant), to a few units in the last place
};

/** Ranking order; the doubles decide only where they differ by far more than their rounding. */
bool ranksBefore (const Ranked& a, const Ranked& b, const std::vector<Tally>& tallies,
                  const std::vector<Tempo>& tempos)
{
    const auto& ta = tallies[a.index];
    const auto& tb = tallies[b.index];
    if (ta.weight != tb.weight)
        return ta.weight > tb.weight;
    if (ta.caught != tb.caught)
        return ta.caught > tb.caught;
    constexpr double margin = 1.0e-9;
    if (std::abs (a.error - b.error) > margin * std::max (a.error, b.error))
        return a.error < b.error;
    const auto byError =
        Rational::compareFractions (ta.score, tempos[a.index].m, tb.score, tempos[b.index].m);
    if (byError != 0)
        return byError < 0;
    if (std::abs (a.bpm - b.bpm) > margin * std::max (a.bpm, b.bpm))
        return a.bpm < b.bpm;
    return compareTempo (tempos[a.index], tempos[b.index]) < 0;
}

/** Walks the tempos best first (a heap: only the head of the order is ever needed) and keeps each
    one unless its landings equal or lie within those of a tempo already kept. Tempos of one
    signature follow the best of them, so a signature seen once is skipped after. */
void rankAndKeep (const TempoSearchRequest& request, const Prepared& prepared,
                  const std::vector<Tempo>& tempos, const std::vector<Tally>& tallies,
                  TempoSearchResult& result)
{
    std::vector<Ranked> heap;
    heap.reserve (tempos.size());
    for (size_t i = 0; i < tempos.size(); ++i)
    {
        const auto& tally = tallies[i];
        if (tally.weight == 0 || tally.caught < request.minHits)
            continue;
        heap.push_back (
            { i, approximately (tally.score, tempos[i].m), approximately (tempos[i].m, tempos[i].n) });
    }
    // The heap's top is the element no other ranks before.
    const auto after = [&] (const Ranked& a, const Ranked& b) { return ranksBefore (b, a, tallies, tempos); };
    std::make_heap (heap.begin(), heap.end(), after);

    struct PairHash
    {
        size_t operator() (const std::pair<std::uint64_t, std::uint64_t>& key) const
        {
            return static_cast<size_t> (key.first ^ (key.second * 0x9e3779b97f4a7c15ULL));
        }
    };
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> seen;
    std::vector<std::vector<std::optional<Int128>>> kept;
    while (! heap.empty() && static_cast<int> (kept.size()) < request.maxResults)
    {
        std::pop_heap (heap.begin(), heap.end(), after);
        const auto index = heap.back().index;
        heap.pop_back();
        if (! seen.insert ({ tallies[index].hashA, tallies[index].hashB }).second)
            continue;

        auto signature = signatureOf (prepared, tempos[index]);
        const bool covered = std::any_of (kept.begin(), kept.end(),
                                          [&] (const auto& other) { return isWithin (signature, other); });
        if (covered)
            continue;
        kept.push_back (std::move (signature));
        result.tempos.push_back (describe (request, prepared, prepared.bpmOf (tempos[index])));
    }
}

template <typename Search>
TempoSearchResult runGuarded (const TempoSearchRequest& request, Search&& search)
{
    TempoSearchResult result;
    try
    {
        Prepared prepared;
        result.error = prepare (request, prepared, result.warnings);
        if (result.error.isEmpty())
            search (prepared, result);
    }
    catch (const RationalOverflow&)
    {
        result = {};
        result.error = "inputs outside the exact range";
    }
    return result;
}
/** How much the search holds at a time; neither changes its answer. */
struct SearchSettings
{
    size_t contendersPerResult = 64;
    size_t breakpointsPerSlice = 2048;
};

/** Ranks the tallied candidates from the best `contendersPerResult` (settings) per wanted result, or from all
   of them in a second run where those land fewer distinct ways than wanted. */
template <typename Tallied>
void rankContenders (const TempoSearchRequest& request, const Prepared& prepared,
                     const SearchSettings& settings, StopPoll& stop, TempoSearchResult& result,
                     Tallied&& tallied)
{
    const auto plenty =
        std::max<size_t> (1, settings.contendersPerResult) * static_cast<size_t> (request.maxResults);
    for (const auto keep : { plenty, size_t { 0 } })
    {
        const auto contenders = tallied (keep);
        result.temposEvaluated = static_cast<std::int64_t> (contenders.evaluated);
        if ((result.cancelled = stop.now()))
            return;
        result.tempos.clear();
        rankAndKeep (request, prepared, contenders.tempos, contenders.tallies, result);
        if (! contenders.onlyTheBest || static_cast<int> (result.tempos.size()) == request.maxResults)
            return;
    }
}

template <typename Int>
void rankLatticeCandidatesIn (const TempoSearchRequest& request, const Prepared& prepared,
                              const SearchSettings& settings, bool everyLatticeTempo,
                              size_t expectedBreakpoints, StopPoll& stop, TempoSearchResult& result)
{
    const auto open = [&]
    {
        return LatticeCandidateStream<Int> (prepared, request, everyLatticeTempo, expectedBreakpoints,
                                            settings.breakpointsPerSlice);
    };
    // Lattice tempos grow in M only.
    const auto [first, last] = latticeBounds (prepared, request);
    const std::vector<Tempo> extremes { latticeTempo (prepared, first), latticeTempo (prepared, last) };
    rankContenders (request, prepared, settings, stop, result,
                    [&] (size_t keep) {
                        return tallyAtBreakpoints (prepared, extremes, open, request.minHits, keep,
                                                   expectedBreakpoints, stop);
                    });
}

void rankLatticeCandidates (const TempoSearchRequest& request, const Prepared& prepared,
                            const SearchSettings& settings, StopPoll& stop, TempoSearchResult& result)
{
    const auto [first, last] = latticeBounds (prepared, request);
    const auto latticeSize = last - first + 1;
    if (latticeSize <= 0)
        return;
    latticeTempo (prepared, last); // the largest M: once it fits, no lattice tempo can overflow

    // Each apex brings about two lattice neighbours and its edges and midpoints more: where that
    // reaches the lattice's size, the whole lattice is cheaper and gives the same result.
    const auto apexes = estimatedApexes (prepared, request);
    const bool wholeLattice = 2.0 * apexes >= static_cast<double> (latticeSize);
    // Each apex comes with two edges and at most one midpoint.
    const auto expectedBreakpoints = 4.0 * apexes;
    if (wholeLattice && static_cast<double> (latticeSize) * prepared.counted <= expectedBreakpoints)
    {
        // A coarse lattice: every hit at every tempo is less work than finding the breakpoints.
        std::vector<Tempo> tempos;
        for (auto k = first; k <= last; ++k)
            tempos.push_back (latticeTempo (prepared, k));
        result.temposEvaluated = static_cast<std::int64_t> (tempos.size());
        const auto tallies = tallySweeping (prepared, tempos, stop);
        if (! (result.cancelled = stop.now()))
            rankAndKeep (request, prepared, tempos, tallies, result);
        return;
    }
    const auto expected = static_cast<size_t> (expectedBreakpoints) + 2;
    if (breakpointsFitInSixtyFourBits (prepared, tempoRangeOf (prepared, request)))
        rankLatticeCandidatesIn<std::int64_t> (request, prepared, settings, wholeLattice, expected, stop,
                                               result);
    else
        rankLatticeCandidatesIn<Int128> (request, prepared, settings, wholeLattice, expected, stop, result);
}

template <typename Int>
void rankExactCandidatesIn (const TempoSearchRequest& request, const Prepared& prepared,
                            const SearchSettings& settings, StopPoll& stop, TempoSearchResult& result)
{
    // Each apex brings two edges and at most one midpoint.
    const auto expected = static_cast<size_t> (4.0 * estimatedApexes (prepared, request)) + 2;
    const auto extremes = exactExtremes (prepared, request);
    rankContenders (request, prepared, settings, stop, result,
                    [&] (size_t keep)
                    {
                        return tallyAtBreakpoints (
                            prepared, extremes,
                            [&] {
                                return ExactCandidateStream<Int> (prepared, request, expected,
                                                                  settings.breakpointsPerSlice);
                            },
                            request.minHits, keep, expected, stop);
                    });
}

void rankExactCandidates (const TempoSearchRequest& request, const Prepared& prepared,
                          const SearchSettings& settings, StopPoll& stop, TempoSearchResult& result)
{
    if (breakpointsFitInSixtyFourBits (prepared, tempoRangeOf (prepared, request)))
        rankExactCandidatesIn<std::int64_t> (request, prepared, settings, stop, result);
    else
        rankExactCandidatesIn<Int128> (request, prepared, settings, stop, result);
}

TempoSearchResult search (const TempoSearchRequest& request, const SearchSettings& settings,
                          const std::function<bool()>& shouldStop)
{
    return runGuarded (request,
                       [&] (const Prepared& prepared, TempoSearchResult& result)
                       {
                           StopPoll stop (shouldStop);
                           if (request.step.isZero())
                               rankExactCandidates (request, prepared, settings, stop, result);
                           else
                               rankLatticeCandidates (request, prepared, settings, stop, result);
                       });
}
} // namespace

TempoSearchResult findTempos (const TempoSearchRequest& request, const std::function<bool()>& shouldStop)
{
    return search (request, {}, shouldStop);
}

TempoSearchResult findTemposWithContenders (const TempoSearchRequest& request, size_t contendersPerResult,
                                            const std::function<bool()>& shouldStop)
{
    SearchSettings settings;
    settings.contendersPerResult = contendersPerResult;
    return search (request, settings, shouldStop);
}

TempoSearchResult findTemposInSlices (const TempoSearchRequest& request, size_t breakpointsPerSlice)
{
    SearchSettings settings;
    settings.breakpointsPerSlice = breakpointsPerSlice;
    return search (request, settings, {});
}

TempoSearchResult findTemposOverWholeLattice (const TempoSearchRequest& request)
{
    return runGuarded (request,
                       [&] (const Prepared& prepared, TempoSearchResult& result)
                       {
                           if (request.step.isZero())
                           {
                               result.error = "the whole lattice needs a step above 0";
                               return;
                           }
                           std::vector<Tempo> tempos;
                           const auto [first, last] = latticeBounds (prepared, request);
                           for (auto k = first; k <= last; ++k)
                               tempos.push_back (latticeTempo (prepared, k));
                           result.temposEvaluated = static_cast<std::int64_t> (tempos.size());
                           rankAndKeep (request, prepared, tempos, tallyEach (prepared, tempos), result);
                       });
}

std::optional<TempoCandidate> evaluateTempo (const TempoSearchRequest& request, const Rational& bpm,
                                             juce::String& error)
{
    std::optional<TempoCandidate> candidate;
    const auto result = runGuarded (request,
                                    [&] (const Prepared& prepared, TempoSearchResult&)
                                    {
                                        if (bpm.sign() > 0)
                                            candidate = describe (request, prepared, bpm);
                                    });
    error = result.error.isNotEmpty() ? result.error
                                      : (candidate ? juce::String() : juce::String ("tempo must be above 0"));
    return candidate;
}

juce::String formatBarBeatTick (const Rational& positionBeats, const Rational& beatsPerBar, int firstBar)
{
    const auto bar = (positionBeats / beatsPerBar).floor();
    const auto withinBar = positionBeats - Rational (bar, 1) * beatsPerBar;
    const auto beat = withinBar.floor();
    const auto ticks = (withinBar - Rational (beat, 1)) * Rational (960);
    const auto tickText = ticks.isInteger() ? Rational::integerText (ticks.numerator()).paddedLeft ('0', 3)
                                            : ticks.toDecimalString (2).paddedLeft ('0', 6);
    return Rational::integerText (bar + firstBar) + "|" + Rational::integerText (beat + 1) + "|" + tickText;
}

} // namespace brevicue
