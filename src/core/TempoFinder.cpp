#include "TempoFinder.h"

#include "CheckedInt128.h"

#include <algorithm>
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

/** Counted hits (by their rank among the counted hits) grouped by candidate tempo: group j,
    hits[starts[j]] .. hits[starts[j + 1] - 1], holds the hits with a breakpoint above candidate
    j - 1 and at or below candidate j. A hit can differ between candidates j - 1 and j only through
    a breakpoint in [candidate j - 1, candidate j] (a catch ends just past its edge), so candidate j
    looks again at the hits of groups j - 1 and j. */
struct Rechecks
{
    std::vector<std::uint32_t> starts, hits;
};

/** Tempos in ascending order, and the hits whose state can change at each (or, where that costs
    more than looking at them all, every hit at every tempo). Lattice tempos are kept as their
    indices: they share N, and M grows by the same amount with each step. */
struct Candidates
{
    std::vector<Tempo> listedTempos;
    std::vector<std::uint32_t> latticeIndices;
    Tempo firstLatticeTempo {};
    Int128 mPerLatticeStep = 0;
    Rechecks rechecks;
    bool everyHitAtEveryTempo = false;

    size_t size() const { return latticeIndices.empty() ? listedTempos.size() : latticeIndices.size(); }

    Tempo tempoAt (size_t j) const
    {
        if (latticeIndices.empty())
            return listedTempos[j];
        return { firstLatticeTempo.m + static_cast<Int128> (latticeIndices[j]) * mPerLatticeStep,
                 firstLatticeTempo.n };
    }

    std::vector<Tempo> allTempos() const
    {
        std::vector<Tempo> tempos (size());
        for (size_t j = 0; j < tempos.size(); ++j)
            tempos[j] = tempoAt (j);
        return tempos;
    }

    /** The largest M and the largest N of all (lattice tempos grow in M only). */
    std::vector<Tempo> extremes() const
    {
        if (! latticeIndices.empty())
            return { tempoAt (0), tempoAt (size() - 1) };
        Tempo largest { 0, 0 };
        for (const auto& tempo : listedTempos)
            largest = { std::max (largest.m, tempo.m), std::max (largest.n, tempo.n) };
        return { largest };
    }
};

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

    void add (int hitIndex, Int128 hitWeight, Int128 d, int sign, Int128 point)
    {
        weight += static_cast<std::int64_t> (hitWeight);
        ++caught;
        signedHits = checkedAdd (signedHits, sign * productOf (hitWeight, d));
        signedPoints = checkedAdd (signedPoints, sign * productOf (hitWeight, point));
        const auto terms = signatureTermsOf (hitIndex, point);
        hashA += terms.first;
        hashB += terms.second;
    }

    void remove (int hitIndex, Int128 hitWeight, Int128 d, int sign, Int128 point)
    {
        weight -= static_cast<std::int64_t> (hitWeight);
        --caught;
        signedHits = checkedAdd (signedHits, -sign * productOf (hitWeight, d));
        signedPoints = checkedAdd (signedPoints, -sign * productOf (hitWeight, point));
        const auto terms = signatureTermsOf (hitIndex, point);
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
        pool.reserve (plenty == 0 ? expected : compactAt);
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

/** Sums of every counted hit at tempos in ascending order, looking again only at the hits that
    the rechecks name for each tempo: a hit's catch, grid point and error sign stay put between its
    breakpoints, so each tempo costs the hits that changed rather than all of them. */
template <typename Int>
Contenders tallyAtBreakpointsIn (const Prepared& prepared, const Candidates& candidates, int minHits,
                                 size_t plenty, StopPoll& stop)
{
    const auto count = candidates.size();
    if (count == 0)
        return {};
    // Runs of one landing are mostly two or three candidates long.
    ContenderPool contenders (plenty, count / 2 + 16);

    const auto grids = gridsIn<Int> (prepared);
    const auto unitsOf = [] (const Tempo& tempo) -> TempoUnits<Int> {
        return { static_cast<Int> (tempo.m), static_cast<Int> (tempo.n) };
    };

    struct HitState
    {
        int index;
        Int d, tol, weight;
        Int point = 0;
        int sign = 0;
        bool caught = false;
    };
    std::vector<HitState> hits;
    std::vector<BasicGridWalker<Int>> walkers;
    for (const auto& hit : prepared.hits)
    {
        if (! hit.counted)
            continue;
        hits.push_back ({ hit.index, static_cast<Int> (hit.d), static_cast<Int> (hit.tol),
                          static_cast<Int> (hit.weight) });
        walkers.emplace_back (grids[hit.grid], static_cast<Int> (hit.d));
        walkers.back().place (unitsOf (candidates.tempoAt (0)), static_cast<Int> (hit.d));
    }

    RunningTally running;
    bool landingsMoved = false;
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
        landingsMoved = landingsMoved || caught != state.caught || (caught && point != state.point);
        if (state.caught)
            running.remove (state.index, state.weight, state.d, state.sign, state.point);
        state.caught = caught;
        state.point = point;
        state.sign = sign;
        if (caught)
            running.add (state.index, state.weight, state.d, sign, point);
    };

    RunBest runBest (minHits, contenders);
    const auto& rechecks = candidates.rechecks;
    for (size_t j = 0; j < count; ++j)
    {
        const auto tempo = candidates.tempoAt (j);
        const auto units = unitsOf (tempo);
        landingsMoved = false;
        if (j == 0)
        {
            for (size_t h = 0; h < hits.size(); ++h)
                recheck (h, units);
        }
        else
        {
            for (auto r = rechecks.starts[j - 1]; r < rechecks.starts[j + 1]; ++r)
                recheck (rechecks.hits[r], units);
        }
        if (j == 0 || landingsMoved)
            runBest.startRun (tempo, running.at (tempo));
        else
            runBest.offer (tempo, running.at (tempo));
        if (stop())
            break;
    }
    runBest.flush();
    return contenders.take();
}

Contenders tallyAtBreakpoints (const Prepared& prepared, const Candidates& candidates, int minHits,
                               size_t plenty, StopPoll& stop)
{
    try
    {
        if (fitsInSixtyFourBits (prepared, candidates.extremes()))
            return tallyAtBreakpointsIn<std::int64_t> (prepared, candidates, minHits, plenty, stop);
        return tallyAtBreakpointsIn<Int128> (prepared, candidates, minHits, plenty, stop);
    }
    catch (const RationalOverflow&)
    {
        // The running sums can outgrow 128 bits where every single score still fits.
        auto tempos = candidates.allTempos();
        auto tallies = tallySweeping (prepared, tempos, stop);
        return { std::move (tempos), std::move (tallies) };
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

template <typename Int, typename Visit>
void visitBreakpointsIn (const Prepared& prepared, const Tempo& low, const Tempo& high, StopPoll& stop,
                         Visit&& visit)
{
    const auto grids = gridsIn<Int> (prepared);
    const TempoUnits<Int> lowUnits { static_cast<Int> (low.m), static_cast<Int> (low.n) };
    const TempoUnits<Int> highUnits { static_cast<Int> (high.m), static_cast<Int> (high.n) };
    std::uint32_t rank = 0;
    for (const auto& hit : prepared.hits)
    {
        if (! hit.counted)
            continue;
        const auto counted = rank++;
        const auto d = static_cast<Int> (hit.d), tol = static_cast<Int> (hit.tol);
        const auto shortest = d > tol ? d - tol : d;
        const auto longest = d + tol;
        BasicGridWalker<Int> walker (grids[hit.grid], d);
        walker.place (lowUnits, shortest);
        walker.stepBack();
        // The highest position any candidate of this hit can reach, in the x' = g' * N scale.
        const auto limit = mulOf (longest, highUnits.m);
        for (;;)
        {
            const auto point = walker.current;
            if (point > 0)
            {
                visit (Int128 { point }, Int128 { d }, 1, counted);
                visit (Int128 { point }, Int128 { longest }, 1, counted);
                if (d > tol)
                    visit (Int128 { point }, Int128 { d - tol }, 1, counted);
            }
            const auto next = walker.next;
            // Midpoint, where a caught hit can switch points: only if the hit is caught there.
            if (mulOf (next - point, d) <= mulOf (point + next, tol))
                visit (Int128 { point + next }, Int128 { d }, 2, counted);
            if (mulOf (point, highUnits.n) > limit || stop())
                break;
            walker.step();
        }
    }
}

/** Every grid point and midpoint where some counted hit's landing, catch or error sign can change,
    as (grid position numerator, hit measure, halves, rank of the hit among the counted hits): the
    tempo is numerator * 60 rn Q / (measure * halves * L rd). Walked in 64 bits where the bounds
    allow, in checked 128 bits otherwise. */
template <typename Visit>
void visitBreakpoints (const Prepared& prepared, const TempoSearchRequest& request, StopPoll& stop,
                       Visit&& visit)
{
    const auto low = prepared.tempo (request.minBpm.numerator(), request.minBpm.denominator());
    const auto high = prepared.tempo (request.maxBpm.numerator(), request.maxBpm.denominator());
    if (breakpointsFitInSixtyFourBits (prepared, low, high))
        visitBreakpointsIn<std::int64_t> (prepared, low, high, stop, visit);
    else
        visitBreakpointsIn<Int128> (prepared, low, high, stop, visit);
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

/** The lattice as a bit set, with the count of set bits before each word, so that a lattice
    index finds its candidate in constant time. */
class LatticeMarks
{
public:
    explicit LatticeMarks (size_t size)
        : bits ((size + 63) / 64, 0)
        , length (size)
    {
    }

    void markAll()
    {
        std::fill (bits.begin(), bits.end(), ~std::uint64_t { 0 });
        if (length % 64 != 0)
            bits.back() = (std::uint64_t { 1 } << (length % 64)) - 1;
    }

    void mark (size_t index) { bits[index / 64] |= std::uint64_t { 1 } << (index % 64); }

    /** Counts the marks once every mark is set; rankOf needs it. */
    void count()
    {
        before.resize (bits.size());
        std::uint32_t total = 0;
        for (size_t w = 0; w < bits.size(); ++w)
        {
            before[w] = total;
            total += static_cast<std::uint32_t> (__builtin_popcountll (bits[w]));
        }
        marks = total;
    }

    /** How many marked indices lie below the index. */
    std::uint32_t rankOf (size_t index) const
    {
        const auto low = bits[index / 64] & ((std::uint64_t { 1 } << (index % 64)) - 1);
        return before[index / 64] + static_cast<std::uint32_t> (__builtin_popcountll (low));
    }

    template <typename Visit>
    void forEachMarked (Visit&& visit) const
    {
        for (size_t w = 0; w < bits.size(); ++w)
            for (auto word = bits[w]; word != 0; word &= word - 1)
                visit (w * 64 + static_cast<size_t> (__builtin_ctzll (word)));
    }

    std::uint32_t marks = 0;

private:
    std::vector<std::uint64_t> bits;
    std::vector<std::uint32_t> before;
    size_t length;
};

Candidates latticeCandidates (const Prepared& prepared, const TempoSearchRequest& request, StopPoll& stop)
{
    const auto bounds = latticeBounds (prepared, request);
    const auto first = bounds.first, last = bounds.second; // named: lambdas cannot capture bindings
    const auto latticeSize = last - first + 1;
    Candidates candidates;
    if (latticeSize <= 0)
        return candidates;

    // Each apex brings about two lattice neighbours and its edges and midpoints more: where that
    // reaches the lattice's size, the whole lattice is cheaper and gives the same result.
    const auto apexes = estimatedApexes (prepared, request);
    const bool wholeLattice = 2.0 * apexes >= static_cast<double> (latticeSize);
    // Each apex comes with two edges and at most one midpoint.
    const auto expectedBreakpoints = 4.0 * apexes;
    if (wholeLattice && static_cast<double> (latticeSize) * prepared.counted <= expectedBreakpoints)
    {
        // A coarse lattice: every hit at every tempo is less work than finding the breakpoints.
        candidates.everyHitAtEveryTempo = true;
        for (auto k = first; k <= last; ++k)
            candidates.listedTempos.push_back (latticeTempo (prepared, k));
        return candidates;
    }
    LatticeMarks marks (static_cast<size_t> (latticeSize));
    const auto mark = [&] (Int128 k)
    {
        if (k >= first && k <= last)
            marks.mark (static_cast<size_t> (k - first));
    };
    if (wholeLattice)
        marks.markAll();
    mark (first);
    mark (last);

    // Each breakpoint as the first lattice tempo at or above it, and whether it is on the lattice:
    // then the hit changes between that tempo's predecessor among the candidates and the tempo
    // itself, or (on the lattice) just after it.
    struct LatticeBreakpoint
    {
        std::uint32_t atOrAbove, hit;
    };
    std::vector<LatticeBreakpoint> breakpoints;
    breakpoints.reserve (static_cast<size_t> (expectedBreakpoints * 1.1) + 64);

    // k = tempo / step = position * 60 rn Q sd / (measure * L rd sn) for a breakpoint position.
    const auto scaleUp = checkedMultiply (checkedMultiply (checkedMultiply (60, prepared.rn), prepared.q),
                                          prepared.step.denominator());
    const auto scaleDown =
        checkedMultiply (checkedMultiply (prepared.l, prepared.rd), prepared.step.numerator());
    visitBreakpoints (prepared, request, stop,
                      [&] (Int128 position, Int128 measure, Int128 halves, std::uint32_t hit)
                      {
                          const auto [k, onLattice] =
                              floorAndExactness (productOf (position, scaleUp),
                                                 productOf (productOf (measure, scaleDown), halves));
                          if (k + 1 < first || k - 1 > last)
                              return;
                          if (! wholeLattice)
                          {
                              mark (k);
                              mark (k + 1);
                              if (onLattice)
                                  mark (k - 1);
                          }
                          const auto atOrAbove = onLattice ? k : k + 1;
                          if (atOrAbove >= first && atOrAbove <= last)
                              breakpoints.push_back ({ static_cast<std::uint32_t> (atOrAbove - first), hit });
                      });
    marks.count();

    candidates.firstLatticeTempo = latticeTempo (prepared, first);
    candidates.mPerLatticeStep =
        checkedMultiply (checkedMultiply (prepared.step.numerator(), prepared.l), prepared.rd);
    latticeTempo (prepared, last); // the largest M: once it fits, tempoAt cannot overflow
    candidates.latticeIndices.resize (marks.marks);
    auto* next = candidates.latticeIndices.data();
    marks.forEachMarked ([&next] (size_t index) { *next++ = static_cast<std::uint32_t> (index); });

    // Grouped by candidate with a counting sort: count into each group's slot, sum up to each
    // group's end, then fill every group back to front.
    auto& rechecks = candidates.rechecks;
    const auto count = candidates.size();
    rechecks.starts.assign (count + 1, 0);
    for (const auto& breakpoint : breakpoints)
        ++rechecks.starts[marks.rankOf (breakpoint.atOrAbove)];
    std::partial_sum (rechecks.starts.begin(), rechecks.starts.end(), rechecks.starts.begin());
    rechecks.hits.resize (breakpoints.size());
    for (const auto& breakpoint : breakpoints)
        rechecks.hits[--rechecks.starts[marks.rankOf (breakpoint.atOrAbove)]] = breakpoint.hit;
    return candidates;
}

/** A breakpoint of the exact search: the tempo position / measure in the M / N scale, and a
    double of it that settles most comparisons. */
struct ExactBreakpoint
{
    Int128 position, measure;
    double ratio;
    std::uint32_t hit;
};

constexpr std::uint32_t noHit = std::numeric_limits<std::uint32_t>::max();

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

/** The breakpoints in exact ascending order: a radix sort on the doubles (positive doubles order
    as their bit patterns), then an exact sort of each run of doubles too close to tell apart. */
std::vector<std::uint32_t> ascendingOrder (const std::vector<ExactBreakpoint>& breakpoints)
{
    struct Keyed
    {
        std::uint64_t key;
        std::uint32_t index;
    };
    const auto n = breakpoints.size();
    std::vector<Keyed> keyed (n), spare (n);
    for (size_t i = 0; i < n; ++i)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &breakpoints[i].ratio, sizeof bits);
        keyed[i] = { bits, static_cast<std::uint32_t> (i) };
    }
    constexpr int digitBits = 11; // six passes, and counts small enough for short lists
    std::vector<std::uint32_t> counts (size_t { 1 } << digitBits);
    for (int shift = 0; shift < 64; shift += digitBits)
    {
        const auto digitOf = [shift] (const Keyed& k)
        { return static_cast<size_t> ((k.key >> shift) & ((size_t { 1 } << digitBits) - 1)); };
        std::fill (counts.begin(), counts.end(), 0);
        for (const auto& k : keyed)
            ++counts[digitOf (k)];
        if (n == 0 || counts[digitOf (keyed.front())] == n)
            continue; // every key has the same digit here
        std::uint32_t total = 0;
        for (auto& c : counts)
            total += std::exchange (c, total);
        for (const auto& k : keyed)
            spare[counts[digitOf (k)]++] = k;
        keyed.swap (spare);
    }

    std::vector<std::uint32_t> order (n);
    for (size_t i = 0; i < n; ++i)
        order[i] = keyed[i].index;
    const auto exactlyBefore = [&breakpoints] (std::uint32_t a, std::uint32_t b)
    { return compareBreakpoints (breakpoints[a], breakpoints[b]) < 0; };
    constexpr double margin = 1.0e-12;
    for (size_t runStart = 0; runStart < n;)
    {
        auto runEnd = runStart + 1;
        while (runEnd < n &&
               breakpoints[order[runEnd]].ratio <= breakpoints[order[runEnd - 1]].ratio * (1.0 + margin))
            ++runEnd;
        if (runEnd - runStart > 1)
            std::sort (order.begin() + static_cast<std::ptrdiff_t> (runStart),
                       order.begin() + static_cast<std::ptrdiff_t> (runEnd), exactlyBefore);
        runStart = runEnd;
    }
    return order;
}

Candidates exactCandidates (const Prepared& prepared, const TempoSearchRequest& request, StopPoll& stop)
{
    const auto breakpointOf = [] (Int128 position, Int128 measure, std::uint32_t hit) -> ExactBreakpoint {
        return { position, measure, approximately (position, measure), hit };
    };
    const auto low = prepared.tempo (request.minBpm.numerator(), request.minBpm.denominator());
    const auto high = prepared.tempo (request.maxBpm.numerator(), request.maxBpm.denominator());
    const auto lowest = breakpointOf (low.m, low.n, noHit);
    const auto highest = breakpointOf (high.m, high.n, noHit);
    std::vector<ExactBreakpoint> breakpoints;
    breakpoints.reserve (static_cast<size_t> (4.4 * estimatedApexes (prepared, request)) + 64);
    breakpoints.push_back (lowest);
    breakpoints.push_back (highest);
    visitBreakpoints (prepared, request, stop,
                      [&] (Int128 position, Int128 measure, Int128 halves, std::uint32_t hit)
                      { breakpoints.push_back (breakpointOf (position, productOf (measure, halves), hit)); });

    // Every distinct breakpoint in the range is a candidate and a group of rechecks.
    Candidates candidates;
    auto& rechecks = candidates.rechecks;
    rechecks.hits.reserve (breakpoints.size());
    candidates.listedTempos.reserve (breakpoints.size());
    const ExactBreakpoint* previous = nullptr;
    for (const auto index : ascendingOrder (breakpoints))
    {
        const auto& breakpoint = breakpoints[index];
        if (compareBreakpoints (breakpoint, lowest) < 0 || compareBreakpoints (breakpoint, highest) > 0)
            continue;
        if (previous == nullptr || compareBreakpoints (*previous, breakpoint) != 0)
        {
            candidates.listedTempos.push_back ({ breakpoint.position, breakpoint.measure });
            rechecks.starts.push_back (static_cast<std::uint32_t> (rechecks.hits.size()));
        }
        previous = &breakpoint;
        if (breakpoint.hit != noHit)
            rechecks.hits.push_back (breakpoint.hit);
    }
    rechecks.starts.push_back (static_cast<std::uint32_t> (rechecks.hits.size()));
    return candidates;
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
} // namespace

TempoSearchResult findTempos (const TempoSearchRequest& request, const std::function<bool()>& shouldStop)
{
    return findTemposWithContenders (request, 64, shouldStop);
}

TempoSearchResult findTemposWithContenders (const TempoSearchRequest& request, size_t contendersPerResult,
                                            const std::function<bool()>& shouldStop)
{
    return runGuarded (
        request,
        [&] (const Prepared& prepared, TempoSearchResult& result)
        {
            StopPoll stop (shouldStop);
            const auto candidates = request.step.isZero() ? exactCandidates (prepared, request, stop)
                                                          : latticeCandidates (prepared, request, stop);
            result.temposEvaluated = static_cast<std::int64_t> (candidates.size());
            if (candidates.everyHitAtEveryTempo)
            {
                const auto tempos = candidates.allTempos();
                const auto tallies = tallySweeping (prepared, tempos, stop);
                if (! (result.cancelled = stop.now()))
                    rankAndKeep (request, prepared, tempos, tallies, result);
                return;
            }
            // Plenty for the ranking to find its distinct landings among, or else
            // everything on a second run.
            const auto plenty =
                std::max<size_t> (1, contendersPerResult) * static_cast<size_t> (request.maxResults);
            for (const auto keep : { plenty, size_t { 0 } })
            {
                const auto contenders =
                    tallyAtBreakpoints (prepared, candidates, request.minHits, keep, stop);
                if ((result.cancelled = stop.now()))
                    return;
                result.tempos.clear();
                rankAndKeep (request, prepared, contenders.tempos, contenders.tallies, result);
                if (! contenders.onlyTheBest || static_cast<int> (result.tempos.size()) == request.maxResults)
                    return;
            }
        });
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
