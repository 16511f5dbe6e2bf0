#include "TempoFinder.h"

#include "CheckedInt128.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>
#include <unordered_set>
#include <utility>

namespace brevicue
{
namespace
{
/*  Exact integer form of the search. With Q the common denominator of the hit offsets D (frames)
    and tolerances, L that of the bar, the grid offsets and the pickup, a tempo T = Tn / Td and
    the error unit r = rn / rd, put

        M = Tn * L * rd,   N = 60 * rn * Q * Td,   D' = D * Q,   g' = (P + u) * L.

    Then a hit sits at y' = D' * M / N grid units after the start, and its error e = D - (P + u) * F
    (F = 60 r / T frames per beat) is e = (D' * M - g' * N) / (Q * M). Every test below is a
    comparison of 128-bit integers; every product is checked. */

Int128 lcm (Int128 a, Int128 b)
{
    const auto divisor = greatestCommonDivisorOfNonNegatives (a, b);
    return checkedMultiply (a / divisor, b);
}

Int128 absolute (Int128 value)
{
    return value < 0 ? -value : value;
}

bool fitsInt64 (Int128 value)
{
    return value >= std::numeric_limits<std::int64_t>::min() &&
           value <= std::numeric_limits<std::int64_t>::max();
}

/** The nearest double; from 64 bits one instruction, from 128 a library call. Same value either way. */
double nearestDouble (Int128 value)
{
    return fitsInt64 (value) ? static_cast<double> (static_cast<std::int64_t> (value))
                             : static_cast<double> (value);
}

double approximately (Int128 numerator, Int128 denominator)
{
    return nearestDouble (numerator) / nearestDouble (denominator);
}

struct Tempo
{
    Int128 m, n;
};

/** One grid in the walk's integer type. */
template <typename Int>
struct GridUnits
{
    std::vector<Int> offsets;
    Int barUnits = 1, pickupUnits = 0;
};

/** A tempo's M and N in the walk's integer type. */
template <typename Int>
struct TempoUnits
{
    Int m = 1, n = 1;
};

struct PreparedHit
{
    int index = 0;
    bool beforeStart = false;
    bool counted = false;
    Int128 d = 0, tol = 0, weight = 0;
    size_t grid = 0;
};

struct Prepared
{
    TimeBase timeBase = *TimeBase::forRate ("24");
    Rational rate, bar, pickup, step;
    Int128 q = 1, l = 1, weightScale = 1;
    Int128 rn = 1, rd = 1;
    Int128 barUnits = 1, pickupUnits = 0;
    std::vector<GridUnits<Int128>> gridUnits; // per distinct grid
    std::vector<PreparedHit> hits;
    int counted = 0;

    Tempo tempo (Int128 tn, Int128 td) const
    {
        return { checkedMultiply (checkedMultiply (tn, l), rd),
                 checkedMultiply (checkedMultiply (checkedMultiply (60, rn), q), td) };
    }

    /** The tempo of M and N: T = M * 60 rn Q / (N * L rd). */
    Rational bpmOf (const Tempo& tempo) const
    {
        return Rational (checkedMultiply (checkedMultiply (checkedMultiply (tempo.m, 60), rn), q),
                         checkedMultiply (checkedMultiply (tempo.n, l), rd));
    }
};

/** Multiplication and addition in the walk's integer type: checked in 128 bits; plain in 64 bits,
    which is only chosen once the request's largest values are known to fit (see fitsInSixtyFourBits). */
inline Int128 mulOf (Int128 a, Int128 b)
{
    return checkedMultiply (a, b);
}

inline Int128 addOf (Int128 a, Int128 b)
{
    return checkedAdd (a, b);
}

inline std::int64_t mulOf (std::int64_t a, std::int64_t b)
{
    return a * b;
}

inline std::int64_t addOf (std::int64_t a, std::int64_t b)
{
    return a + b;
}

template <typename Int>
Int floorDivOf (Int a, Int b)
{
    const auto quotient = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? quotient - 1 : quotient;
}

/** The grid points of one hit, in grid units, walked in order. */
template <typename Int>
class BasicGridWalker
{
public:
    BasicGridWalker (const GridUnits<Int>& units, Int hitFrames)
        : grid (units)
        , d (hitFrames)
    {
    }

    Int value (Int atBar, size_t atIndex) const
    {
        return addOf (addOf (mulOf (atBar, grid.barUnits), grid.offsets[atIndex]), grid.pickupUnits);
    }

    /** Places `current` on the grid point >= -pickup nearest the hit at this tempo (an exact tie
        goes to the earlier point), the hit lying `measured` frames after the start. */
    void place (const TempoUnits<Int>& tempo, Int measured)
    {
        const auto x = mulOf (measured, tempo.m);
        const auto z = x - mulOf (grid.pickupUnits, tempo.n);
        const auto barSpan = mulOf (grid.barUnits, tempo.n);
        bar = floorDivOf (z, barSpan);
        const auto rest = z - bar * barSpan;
        size_t low = 0, high = grid.offsets.size(); // find the last offset with offset * n <= rest
        while (high - low > 1)
        {
            const auto middle = (low + high) / 2;
            if (mulOf (grid.offsets[middle], tempo.n) <= rest)
                low = middle;
            else
                high = middle;
        }
        index = low;
        current = value (bar, index);
        advanceNext();
        if (current < 0 || mulOf (Int (2), x) > mulOf (current + next, tempo.n))
            step();
    }

    /** Moves on while the hit lies past the midpoint to the next point. */
    void follow (const TempoUnits<Int>& tempo)
    {
        const auto twiceX = mulOf (Int (2), mulOf (d, tempo.m));
        while (twiceX > mulOf (current + next, tempo.n))
            step();
    }

    /** Moves back one grid point. */
    void stepBack()
    {
        next = current;
        nextIndex = index;
        nextBar = bar;
        if (index == 0)
        {
            index = grid.offsets.size() - 1;
            --bar;
        }
        else
        {
            --index;
        }
        current = value (bar, index);
    }

    void step()
    {
        index = nextIndex;
        bar = nextBar;
        current = next;
        advanceNext();
    }

    Int current = 0, next = 0;

private:
    void advanceNext()
    {
        nextIndex = index + 1;
        nextBar = bar;
        if (nextIndex == grid.offsets.size())
        {
            nextIndex = 0;
            ++nextBar;
        }
        next = value (nextBar, nextIndex);
    }

    const GridUnits<Int>& grid;
    Int d;
    Int bar = 0;
    size_t index = 0, nextIndex = 0;
    Int nextBar = 0;
};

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

template <typename Int>
std::vector<GridUnits<Int>> gridsIn (const Prepared& prepared)
{
    std::vector<GridUnits<Int>> grids;
    for (const auto& grid : prepared.gridUnits)
    {
        GridUnits<Int> units { {}, static_cast<Int> (grid.barUnits), static_cast<Int> (grid.pickupUnits) };
        for (const auto offset : grid.offsets)
            units.offsets.push_back (static_cast<Int> (offset));
        grids.push_back (std::move (units));
    }
    return grids;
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

/** An exact product; one machine multiply where both factors fit in 64 bits (it cannot overflow
    then), the checked path otherwise. */
Int128 productOf (Int128 a, Int128 b)
{
    if (fitsInt64 (a) && fitsInt64 (b))
        return static_cast<Int128> (static_cast<std::int64_t> (a)) * static_cast<std::int64_t> (b);
    return checkedMultiply (a, b);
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

    Tally at (const Tempo& tempo) const
    {
        Tally tally;
        tally.score = checkedAdd (productOf (signedHits, tempo.m), -productOf (signedPoints, tempo.n));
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

/** Three-way comparison of two fractions with positive denominators. Cross products of 64-bit
    values are exact in 128 bits; only larger values need the slower comparison that never
    overflows. */
int compareRatios (Int128 aNumerator, Int128 aDenominator, Int128 bNumerator, Int128 bDenominator)
{
    if (fitsInt64 (aNumerator) && fitsInt64 (aDenominator) && fitsInt64 (bNumerator) &&
        fitsInt64 (bDenominator))
    {
        const auto left = productOf (aNumerator, bDenominator), right = productOf (bNumerator, aDenominator);
        return left < right ? -1 : (left > right ? 1 : 0);
    }
    return Rational::compareFractions (aNumerator, aDenominator, bNumerator, bDenominator);
}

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
        if (plenty == 0)
            pool.reserve (expected);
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
    signature already seen: only that one needs to reach it. */
class RunBest
{
public:
    RunBest (int minimumHits, ContenderPool& into)
        : minHits (minimumHits)
        , contenders (into)
    {
    }

    void startRun (const Tempo& tempo, const Tally& tally)
    {
        flush();
        set (tempo, tally);
    }

    void offer (const Tempo& tempo, const Tally& tally)
    {
        constexpr double margin = 1.0e-9;
        const auto error = approximately (tally.score, tempo.m);
        if (std::abs (error - bestError) > margin * std::max (error, bestError))
        {
            if (error < bestError)
                set (tempo, tally);
        }
        else if (compareRatios (tally.score, tempo.m, best.score, bestTempo.m) < 0)
        {
            set (tempo, tally);
        }
    }

    void flush()
    {
        if (active && best.weight > 0 && best.caught >= minHits)
            contenders.offer ({ bestTempo, best, bestError });
        active = false;
    }

private:
    void set (const Tempo& tempo, const Tally& tally)
    {
        bestTempo = tempo;
        best = tally;
        bestError = approximately (tally.score, tempo.m);
        active = true;
    }

    int minHits;
    ContenderPool& contenders;
    bool active = false;
    Tempo bestTempo {};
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
    const auto unitsOf = [] (const Tempo& tempo) -> TempoUnits<Int> {
        return { static_cast<Int> (tempo.m), static_cast<Int> (tempo.n) };
    };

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
    const auto recheck = [&] (size_t h, const TempoUnits<Int>& units)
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
    RunBest runBest (minHits, contenders);
    std::optional<Tempo> heldBack;
    RunningTally sumsOfHeldBack;
    size_t evaluated = 0;
    while (candidates.next())
    {
        const auto tempo = candidates.tempo();
        const auto units = unitsOf (tempo);
        landingsMoved = sumsChanged = false;
        if (heldBack)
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
            heldBack = tempo;
        }
        else
        {
            if (heldBack)
                runBest.offer (*heldBack, sumsOfHeldBack.at (*heldBack));
            heldBack.reset();
            if (evaluated == 1 || landingsMoved)
                runBest.startRun (tempo, running.at (tempo));
            else
                runBest.offer (tempo, running.at (tempo));
        }
        if (stop())
            break;
    }
    if (heldBack)
        runBest.offer (*heldBack, running.at (*heldBack));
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

/** Lattice bounds: the tempos k * step inside the range. */
std::pair<Int128, Int128> latticeBounds (const Prepared& prepared, const TempoSearchRequest& request)
{
    return { (request.minBpm / prepared.step).ceil(), (request.maxBpm / prepared.step).floor() };
}

Tempo latticeTempo (const Prepared& prepared, Int128 k)
{
    return prepared.tempo (checkedMultiply (k, prepared.step.numerator()), prepared.step.denominator());
}

/** Whether the walk over the breakpoints keeps every product below 2^62 in 64 bits: hit spans
    times M, grid points (at most a span's worth past the highest reached) times N and the spans. */
bool breakpointsFitInSixtyFourBits (const Prepared& prepared, const Tempo& low, const Tempo& high)
{
    try
    {
        Int128 longest = 0, gridSpan = 0;
        for (const auto& hit : prepared.hits)
            if (hit.counted)
                longest = std::max (longest, checkedAdd (hit.d, hit.tol));
        for (const auto& grid : prepared.gridUnits)
            gridSpan = std::max (gridSpan, checkedAdd (grid.barUnits, absolute (grid.pickupUnits)));
        const auto largestM = std::max (low.m, high.m), largestN = std::max (low.n, high.n);
        const auto highestPoint =
            checkedAdd (checkedMultiply (longest, high.m) / high.n + 1, checkedMultiply (4, gridSpan));
        const Int128 limit = static_cast<Int128> (1) << 62;
        return checkedAdd (checkedMultiply (4, checkedMultiply (longest, largestM)),
                           checkedMultiply (checkedMultiply (8, gridSpan), largestN)) < limit &&
               checkedMultiply (checkedMultiply (4, highestPoint), largestN) < limit &&
               checkedMultiply (checkedMultiply (4, highestPoint), longest) < limit;
    }
    catch (const RationalOverflow&)
    {
        return false;
    }
}

/** The kinds of breakpoint a counted hit has at each grid point: the point over the hit's time
    (where its error changes sign), over the latest and the earliest time it may be caught (where
    a catch begins or ends), and the midpoint to the next grid point, where a caught hit may switch
    points. A breakpoint's tempo is position * 60 rn Q / (measure * L rd). */
enum class BreakpointKind
{
    atHit,
    atLatest,
    atEarliest,
    midpoint
};

/** The kinds a hit has: no earliest catch of its own where the tolerance reaches the start. */
std::vector<BreakpointKind> breakpointKindsOf (const PreparedHit& hit)
{
    if (hit.d > hit.tol)
        return { BreakpointKind::atHit, BreakpointKind::atLatest, BreakpointKind::atEarliest,
                 BreakpointKind::midpoint };
    return { BreakpointKind::atHit, BreakpointKind::atLatest, BreakpointKind::midpoint };
}

Int128 breakpointMeasureOf (BreakpointKind kind, const PreparedHit& hit)
{
    switch (kind)
    {
        case BreakpointKind::atHit:
            return hit.d;
        case BreakpointKind::atLatest:
            return checkedAdd (hit.d, hit.tol);
        case BreakpointKind::atEarliest:
            return hit.d - hit.tol;
        case BreakpointKind::midpoint:
            break;
    }
    return checkedMultiply (2, hit.d); // a midpoint's position is the sum of its two points
}

/** One counted hit's grid points from the one below the lowest tempo's earliest catch to the first
    past the highest tempo's latest one, with the breakpoints of each. */
template <typename Int>
class HitBreakpointWalk
{
public:
    HitBreakpointWalk (const GridUnits<Int>& grid, const PreparedHit& hit, const TempoUnits<Int>& low,
                       const TempoUnits<Int>& high)
        : d (static_cast<Int> (hit.d))
        , tol (static_cast<Int> (hit.tol))
        , highN (high.n)
        , limit (mulOf (d + tol, high.m))
        , walker (grid, d)
    {
        walker.place (low, d > tol ? d - tol : d);
        walker.stepBack();
    }

    /** The position of the current point's breakpoint of this kind, if it has one. */
    bool positionOf (BreakpointKind kind, Int128& position) const
    {
        const auto point = walker.current, next = walker.next;
        if (kind == BreakpointKind::midpoint)
        {
            position = static_cast<Int128> (point) + static_cast<Int128> (next);
            // A caught hit can switch points only where it is caught.
            return mulOf (next - point, d) <= mulOf (point + next, tol);
        }
        position = point;
        return point > 0;
    }

    /** Moves to the next grid point; false once the current one was the last. */
    bool stepOn()
    {
        if (mulOf (walker.current, highN) > limit)
            return false;
        walker.step();
        return true;
    }

private:
    Int d, tol, highN, limit;
    BasicGridWalker<Int> walker;
};

/** One kind of one counted hit's breakpoints, in ascending order. */
template <typename Int>
class BreakpointSeries
{
public:
    BreakpointSeries (const GridUnits<Int>& grid, const PreparedHit& preparedHit, std::uint32_t countedRank,
                      BreakpointKind seriesKind, const TempoUnits<Int>& low, const TempoUnits<Int>& high)
        : walk (grid, preparedHit, low, high)
        , kind (seriesKind)
        , measure (breakpointMeasureOf (seriesKind, preparedHit))
        , hit (countedRank)
    {
    }

    /** Moves to the next breakpoint; false once the series is over. */
    bool advance()
    {
        while (! finished)
        {
            const bool found = walk.positionOf (kind, position);
            finished = ! walk.stepOn();
            if (found)
                return true;
        }
        return false;
    }

private:
    HitBreakpointWalk<Int> walk;
    BreakpointKind kind;
    bool finished = false;

public:
    Int128 position = 0;
    const Int128 measure;
    const std::uint32_t hit;
};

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

/** About how many grid points the counted hits pass over in the tempo range: the apexes. */
double estimatedApexes (const Prepared& prepared, const TempoSearchRequest& request)
{
    const auto tempoSpan = (request.maxBpm - request.minBpm).toDouble();
    const auto rate = prepared.rate.toDouble();
    double apexes = 0;
    for (const auto& hit : prepared.hits)
        if (hit.counted)
        {
            const auto frames = static_cast<double> (hit.d) / static_cast<double> (prepared.q);
            const auto& grid = prepared.gridUnits[hit.grid];
            const auto pointsPerBeat = static_cast<double> (grid.offsets.size()) / prepared.bar.toDouble();
            apexes += frames * tempoSpan / (60.0 * rate) * pointsPerBeat;
        }
    return apexes;
}

/** Floor of a / b (b > 0) and whether b divides a, in 64 bits where both fit. */
std::pair<Int128, bool> floorAndExactness (Int128 a, Int128 b)
{
    if (fitsInt64 (a) && fitsInt64 (b))
    {
        const auto a64 = static_cast<std::int64_t> (a), b64 = static_cast<std::int64_t> (b);
        const auto rest = a64 % b64;
        return { a64 / b64 - (rest < 0 ? 1 : 0), rest == 0 };
    }
    return { floorDivide (a, b), a % b == 0 };
}

/** A breakpoint of the exact search, position / measure in the M / N scale, with a double of it
    that settles most comparisons. */
struct ExactBreakpoint
{
    Int128 position, measure;
    double ratio;
};

ExactBreakpoint exactBreakpointOf (Int128 position, Int128 measure)
{
    return { position, measure, approximately (position, measure) };
}

/** Exact order of two breakpoints; the doubles (a few units in the last place off) decide where
    they are far apart. */
int compareBreakpoints (const ExactBreakpoint& a, const ExactBreakpoint& b)
{
    constexpr double margin = 1.0e-12;
    if (a.ratio < b.ratio * (1.0 - margin))
        return -1;
    if (a.ratio > b.ratio * (1.0 + margin))
        return 1;
    return compareRatios (a.position, a.measure, b.position, b.measure);
}

/** The largest M and N any exact candidate can have: every candidate lies at or below the
    highest tempo, so M <= N * highest M / highest N, and N is a hit's measure or the range's ends'. */
std::vector<Tempo> exactExtremes (const Prepared& prepared, const TempoSearchRequest& request)
{
    try
    {
        const auto low = prepared.tempo (request.minBpm.numerator(), request.minBpm.denominator());
        const auto high = prepared.tempo (request.maxBpm.numerator(), request.maxBpm.denominator());
        auto largestN = std::max (low.n, high.n);
        for (const auto& hit : prepared.hits)
            if (hit.counted)
                largestN = std::max ({ largestN, checkedAdd (hit.d, hit.tol), checkedMultiply (2, hit.d) });
        const auto largestM = std::max (high.m, checkedMultiply (largestN, high.m) / high.n + 1);
        return { { largestM, largestN } };
    }
    catch (const RationalOverflow&)
    {
        const auto outOfReach = static_cast<Int128> (1) << 120; // fails every 64-bit check
        return { { outOfReach, outOfReach } };
    }
}

/** The exact search's candidates in ascending order: every distinct breakpoint in the range and
    the range's two ends. The hits whose breakpoints lie on a candidate are its group of rechecks.
    The counted hits' breakpoint series are read a slice of the tempo range at a time, each slice
    sorted on its own, so the memory held is a slice's worth however long the cue. */
template <typename Int>
class ExactCandidateStream
{
public:
    ExactCandidateStream (const Prepared& prepared, const TempoSearchRequest& request,
                          size_t expectedBreakpoints, size_t breakpointsPerSlice)
        : grids (gridsIn<Int> (prepared))
    {
        const auto low = prepared.tempo (request.minBpm.numerator(), request.minBpm.denominator());
        const auto high = prepared.tempo (request.maxBpm.numerator(), request.maxBpm.denominator());
        lowest = exactBreakpointOf (low.m, low.n);
        highest = exactBreakpointOf (high.m, high.n);
        const TempoUnits<Int> lowUnits { static_cast<Int> (low.m), static_cast<Int> (low.n) };
        const TempoUnits<Int> highUnits { static_cast<Int> (high.m), static_cast<Int> (high.n) };
        series.reserve (4 * prepared.hits.size());
        std::uint32_t rank = 0;
        for (const auto& hit : prepared.hits)
        {
            if (! hit.counted)
                continue;
            for (const auto kind : breakpointKindsOf (hit))
                series.emplace_back (grids[hit.grid], hit, rank, kind, lowUnits, highUnits);
            ++rank;
        }
        heads.resize (series.size());
        for (std::uint32_t s = 0; s < series.size(); ++s)
            if (advanceWithinRange (s))
                open.push_back (s);
        slices = slicesFor (prepared, request, expectedBreakpoints, breakpointsPerSlice);
        slice.reserve (2 * expectedBreakpoints / slices + 16);
    }

    /** Moves to the next candidate; false after the last. */
    bool next()
    {
        std::swap (previousGroup, currentGroup);
        currentGroup.clear();
        if (position == slice.size() && ! readNextSlice())
            return false;
        const auto candidate = inOrder (position).breakpoint;
        current = { candidate.position, candidate.measure };
        do
        {
            if (inOrder (position).hit != noHit)
                currentGroup.push_back (inOrder (position).hit);
        } while (++position < slice.size() &&
                 compareBreakpoints (inOrder (position).breakpoint, candidate) == 0);
        return true;
    }

    Tempo tempo() const { return current; }

    /** The hits with a breakpoint on the previous candidate or on this one. */
    template <typename Visit>
    void forEachRecheck (Visit&& visit) const
    {
        for (const auto hit : previousGroup)
            visit (hit);
        for (const auto hit : currentGroup)
            visit (hit);
    }

private:
    static constexpr std::uint32_t noHit = std::numeric_limits<std::uint32_t>::max();

    struct Entry
    {
        ExactBreakpoint breakpoint;
        std::uint32_t hit;
    };

    struct Key
    {
        double ratio;
        std::uint32_t index;
    };

    /** Slices of about a few thousand breakpoints each, where the doubles of the breakpoints are
        exact quotients of exact integers: equal breakpoints then have equal doubles and a smaller
        one never a larger double, so a slice bound in doubles splits no candidate. Otherwise one
        slice holds them all. */
    static size_t slicesFor (const Prepared& prepared, const TempoSearchRequest& request, size_t expected,
                             size_t perSlice)
    {
        const auto largest = exactExtremes (prepared, request).front();
        const Int128 exactInDouble = static_cast<Int128> (1) << 53;
        if (largest.m >= exactInDouble || largest.n >= exactInDouble)
            return 1;
        return std::max<size_t> (1, expected / std::max<size_t> (1, perSlice / 2));
    }

    /** Sorts the next slice's breakpoints into `slice`; false once every series is read. */
    bool readNextSlice()
    {
        slice.clear();
        position = 0;
        while (slice.empty() && sliceIndex < slices)
        {
            const bool last = ++sliceIndex == slices;
            const auto bound = lowest.ratio + (highest.ratio - lowest.ratio) *
                                                  static_cast<double> (sliceIndex) /
                                                  static_cast<double> (slices);
            // The range's ends go by the same rule as the breakpoints, so that each joins its equals.
            for (; endsTaken < 2 && (last || (endsTaken == 0 ? lowest : highest).ratio < bound); ++endsTaken)
                slice.push_back ({ endsTaken == 0 ? lowest : highest, noHit });
            for (size_t i = 0; i < open.size();)
            {
                const auto s = open[i];
                bool more = true;
                while (more && (last || heads[s].ratio < bound))
                {
                    slice.push_back ({ heads[s], series[s].hit });
                    more = advanceWithinRange (s);
                }
                if (more)
                    ++i;
                else
                {
                    open[i] = open.back();
                    open.pop_back();
                }
            }
            sortSlice();
        }
        return ! slice.empty();
    }

    /** The slice's order: ascending by the doubles, then each run of doubles too close to tell
        apart in exact order. */
    void sortSlice()
    {
        sortKeysByDouble();
        constexpr double margin = 1.0e-12;
        const auto exactlyBefore = [this] (const Key& a, const Key& b)
        { return compareBreakpoints (slice[a.index].breakpoint, slice[b.index].breakpoint) < 0; };
        for (size_t runStart = 0; runStart < keys.size();)
        {
            auto runEnd = runStart + 1;
            while (runEnd < keys.size() && keys[runEnd].ratio <= keys[runEnd - 1].ratio * (1.0 + margin))
                ++runEnd;
            if (runEnd - runStart > 1)
                std::sort (keys.begin() + static_cast<std::ptrdiff_t> (runStart),
                           keys.begin() + static_cast<std::ptrdiff_t> (runEnd), exactlyBefore);
            runStart = runEnd;
        }
    }

    const Entry& inOrder (size_t i) const { return slice[keys[i].index]; }

    /** Breakpoints spread about evenly over a slice: a counting sort into as many buckets as
        keys, then an insertion sort within the buckets, in linear time. A crowded bucket (many
        equal doubles, or a lopsided slice) takes the comparison sort instead. */
    void sortKeysByDouble()
    {
        const auto n = slice.size();
        keys.resize (n);
        auto low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
        for (const auto& entry : slice)
        {
            low = std::min (low, entry.breakpoint.ratio);
            high = std::max (high, entry.breakpoint.ratio);
        }
        const auto byDouble = [] (const Key& a, const Key& b) { return a.ratio < b.ratio; };
        const auto scale = static_cast<double> (n) / (high - low);
        if (n < 2 || ! std::isfinite (scale))
        {
            for (std::uint32_t i = 0; i < n; ++i)
                keys[i] = { slice[i].breakpoint.ratio, i };
            std::sort (keys.begin(), keys.end(), byDouble);
            return;
        }
        // (ratio - low) * scale never decreases as the ratio grows, so the buckets are in order.
        const auto bucketOf = [low, scale, n] (double ratio)
        { return std::min (n - 1, static_cast<size_t> ((ratio - low) * scale)); };
        bucketEnds.assign (n + 1, 0);
        std::uint32_t crowded = 0;
        for (const auto& entry : slice)
            crowded = std::max (crowded, ++bucketEnds[bucketOf (entry.breakpoint.ratio) + 1]);
        std::partial_sum (bucketEnds.begin(), bucketEnds.end(), bucketEnds.begin());
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const auto ratio = slice[i].breakpoint.ratio;
            keys[bucketEnds[bucketOf (ratio)]++] = { ratio, i };
        }
        if (crowded > 32)
        {
            std::sort (keys.begin(), keys.end(), byDouble);
            return;
        }
        for (size_t i = 1; i < n; ++i)
            for (auto j = i; j > 0 && keys[j].ratio < keys[j - 1].ratio; --j)
                std::swap (keys[j], keys[j - 1]);
    }

    /** Moves a series to its next breakpoint in the range; false once it has none. */
    bool advanceWithinRange (std::uint32_t s)
    {
        auto& walked = series[s];
        while (walked.advance())
        {
            const auto head = exactBreakpointOf (walked.position, walked.measure);
            if (compareBreakpoints (head, lowest) < 0)
                continue;
            if (compareBreakpoints (head, highest) > 0)
                return false; // a series only rises
            heads[s] = head;
            return true;
        }
        return false;
    }

    std::vector<GridUnits<Int>> grids; // the series refer to these
    std::vector<BreakpointSeries<Int>> series;
    std::vector<ExactBreakpoint> heads;
    std::vector<std::uint32_t> open; // series with a head in the range
    ExactBreakpoint lowest {}, highest {};
    size_t slices = 1, sliceIndex = 0, endsTaken = 0;
    std::vector<Entry> slice;
    std::vector<Key> keys; // the slice's order
    std::vector<std::uint32_t> bucketEnds;
    size_t position = 0;
    Tempo current {};
    std::vector<std::uint32_t> previousGroup, currentGroup;
};

/** The lattice search's candidates in ascending order: the lattice tempos on both sides of every
    breakpoint and the range's first and last (or every lattice tempo, where the breakpoints are
    that dense), each with the hits whose breakpoints lie above the candidate before it and at or
    below it. Read a slice of lattice tempos at a time from the breakpoint series, which only rise:
    the memory held is a slice's worth however long the cue. */
template <typename Int>
class LatticeCandidateStream
{
public:
    LatticeCandidateStream (const Prepared& prepared, const TempoSearchRequest& request,
                            bool everyLatticeTempo, size_t expectedBreakpoints, size_t breakpointsPerSlice)
        : grids (gridsIn<Int> (prepared))
        , markEvery (everyLatticeTempo)
    {
        const auto bounds = latticeBounds (prepared, request);
        first = bounds.first;
        last = bounds.second;
        size = static_cast<size_t> (last - first + 1);
        firstTempo = latticeTempo (prepared, first);
        mPerStep = checkedMultiply (checkedMultiply (prepared.step.numerator(), prepared.l), prepared.rd);
        // k = tempo / step = position * 60 rn Q sd / (measure * L rd sn) for a breakpoint.
        scaleUp = checkedMultiply (checkedMultiply (checkedMultiply (60, prepared.rn), prepared.q),
                                   prepared.step.denominator());
        scaleDown = checkedMultiply (checkedMultiply (prepared.l, prepared.rd), prepared.step.numerator());

        const auto low = prepared.tempo (request.minBpm.numerator(), request.minBpm.denominator());
        const auto high = prepared.tempo (request.maxBpm.numerator(), request.maxBpm.denominator());
        const TempoUnits<Int> lowUnits { static_cast<Int> (low.m), static_cast<Int> (low.n) };
        const TempoUnits<Int> highUnits { static_cast<Int> (high.m), static_cast<Int> (high.n) };
        series.reserve (4 * prepared.hits.size());
        std::uint32_t rank = 0;
        for (const auto& hit : prepared.hits)
        {
            if (! hit.counted)
                continue;
            for (const auto kind : breakpointKindsOf (hit))
                series.emplace_back (grids[hit.grid], hit, rank, kind, lowUnits, highUnits);
            ++rank;
        }
        heads.resize (series.size());
        for (std::uint32_t s = 0; s < series.size(); ++s)
            if (advanceWithinLattice (s))
                open.push_back (s);
        // A slice of a few thousand breakpoints, and of few enough indices that its marks and
        // groups stay in the cache where the breakpoints are sparse.
        const auto perSlice = static_cast<double> (std::max<size_t> (1, breakpointsPerSlice));
        const auto perIndex = static_cast<double> (expectedBreakpoints) / static_cast<double> (size);
        const auto indices =
            std::clamp (perSlice / std::max (perIndex, 1.0e-9), std::min (perSlice, 256.0), 2 * perSlice);
        width = static_cast<size_t> (std::min (static_cast<double> (size), indices));
    }

    /** Moves to the next candidate; false after the last. */
    bool next()
    {
        std::swap (previousGroup, currentGroup);
        currentGroup.clear();
        for (;;)
        {
            while (at < sliceEnd && marked[at - sliceStart] == 0)
                ++at;
            if (at < sliceEnd)
                break;
            if (! readNextSlice())
                return false;
        }
        const auto local = at - sliceStart;
        currentGroup.assign (groupHits.begin() + groupStarts[local],
                             groupHits.begin() + groupStarts[local + 1]);
        current = { firstTempo.m + static_cast<Int128> (at) * mPerStep, firstTempo.n };
        ++at;
        return true;
    }

    Tempo tempo() const { return current; }

    /** The hits of this candidate's group and the previous one's. */
    template <typename Visit>
    void forEachRecheck (Visit&& visit) const
    {
        for (const auto hit : previousGroup)
            visit (hit);
        for (const auto hit : currentGroup)
            visit (hit);
    }

private:
    /** A breakpoint as the first lattice index at or above it (counted from the range's first),
        and whether it lies on that index. */
    struct Head
    {
        size_t atOrAbove = 0;
        bool onLattice = false;
        std::uint32_t hit = 0;
    };

    /** Moves a series to its next breakpoint with a lattice index at or above it in the range;
        false once it has none. Those outside only mark the range's ends, which are marked anyway. */
    bool advanceWithinLattice (std::uint32_t s)
    {
        auto& walked = series[s];
        while (walked.advance())
        {
            const auto [k, onLattice] = floorAndExactness (productOf (walked.position, scaleUp),
                                                           productOf (walked.measure, scaleDown));
            const auto atOrAbove = onLattice ? k : k + 1;
            if (atOrAbove < first)
                continue;
            if (atOrAbove > last)
                return false; // a series only rises
            heads[s] = { static_cast<size_t> (atOrAbove - first), onLattice, walked.hit };
            return true;
        }
        return false;
    }

    /** Reads the breakpoints of the next slice of lattice indices: marks the indices next to each
        and groups its hits by index. A breakpoint at the index just past the slice marks the
        slice's last index and waits for the next slice; one just below marks the slice's first. */
    bool readNextSlice()
    {
        if (sliceEnd == size)
            return false;
        sliceStart = sliceEnd;
        sliceEnd = std::min (size, sliceStart + width);
        at = sliceStart;
        const auto n = sliceEnd - sliceStart;
        marked.assign (n, markEvery ? 1 : 0);
        if (sliceStart == 0 || markFirstOfNext)
            marked.front() = 1;
        if (sliceEnd == size)
            marked.back() = 1;
        markFirstOfNext = false;

        inSlice.swap (waiting);
        waiting.clear();
        for (size_t i = 0; i < open.size();)
        {
            const auto s = open[i];
            bool more = true;
            while (more && heads[s].atOrAbove <= sliceEnd)
            {
                (heads[s].atOrAbove < sliceEnd ? inSlice : waiting).push_back (heads[s]);
                more = advanceWithinLattice (s);
            }
            if (more)
                ++i;
            else
            {
                open[i] = open.back();
                open.pop_back();
            }
        }

        const auto markIndex = [this] (size_t index)
        {
            if (index >= sliceStart && index < sliceEnd)
                marked[index - sliceStart] = 1;
            else if (index == sliceEnd)
                markFirstOfNext = true;
        };
        const auto markAround = [&markIndex] (const Head& head)
        {
            if (head.atOrAbove > 0)
                markIndex (head.atOrAbove - 1);
            markIndex (head.atOrAbove);
            if (head.onLattice)
                markIndex (head.atOrAbove + 1);
        };
        for (const auto& head : inSlice)
            markAround (head);
        for (const auto& head : waiting)
            if (head.atOrAbove > 0 && head.atOrAbove - 1 >= sliceStart)
                marked[head.atOrAbove - 1 - sliceStart] = 1;

        // Grouped by index with a counting sort.
        groupStarts.assign (n + 1, 0);
        for (const auto& head : inSlice)
            ++groupStarts[head.atOrAbove - sliceStart + 1];
        std::partial_sum (groupStarts.begin(), groupStarts.end(), groupStarts.begin());
        groupHits.resize (inSlice.size());
        fill.assign (groupStarts.begin(), groupStarts.end() - 1);
        for (const auto& head : inSlice)
            groupHits[fill[head.atOrAbove - sliceStart]++] = head.hit;
        return true;
    }

    std::vector<GridUnits<Int>> grids; // the series refer to these
    std::vector<BreakpointSeries<Int>> series;
    std::vector<Head> heads;
    std::vector<std::uint32_t> open; // series with a head in the range
    bool markEvery;
    Int128 first = 0, last = 0, scaleUp = 1, scaleDown = 1, mPerStep = 0;
    Tempo firstTempo {};
    size_t size = 0, width = 1;

    size_t sliceStart = 0, sliceEnd = 0, at = 0;
    std::vector<std::uint8_t> marked;
    bool markFirstOfNext = false;
    std::vector<Head> inSlice, waiting;
    std::vector<std::uint32_t> groupStarts, fill, groupHits;
    Tempo current {};
    std::vector<std::uint32_t> previousGroup, currentGroup;
};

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
    const auto low = prepared.tempo (request.minBpm.numerator(), request.minBpm.denominator());
    const auto high = prepared.tempo (request.maxBpm.numerator(), request.maxBpm.denominator());
    const auto expected = static_cast<size_t> (expectedBreakpoints) + 2;
    if (breakpointsFitInSixtyFourBits (prepared, low, high))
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
    rankContenders (request, prepared, settings, stop, result,
                    [&] (size_t keep)
                    {
                        return tallyAtBreakpoints (
                            prepared, exactExtremes (prepared, request),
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
    const auto low = prepared.tempo (request.minBpm.numerator(), request.minBpm.denominator());
    const auto high = prepared.tempo (request.maxBpm.numerator(), request.maxBpm.denominator());
    if (breakpointsFitInSixtyFourBits (prepared, low, high))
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
