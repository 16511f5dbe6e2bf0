#include "TempoFinder.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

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

Int128 mul (Int128 a, Int128 b)
{
    Int128 result;
    if (__builtin_mul_overflow (a, b, &result))
        throw RationalOverflow();
    return result;
}

Int128 add (Int128 a, Int128 b)
{
    Int128 result;
    if (__builtin_add_overflow (a, b, &result))
        throw RationalOverflow();
    return result;
}

Int128 floorDiv (Int128 a, Int128 b)
{
    const auto quotient = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? quotient - 1 : quotient;
}

Int128 gcd128 (Int128 a, Int128 b)
{
    // Denominators only: positive.
    while (b != 0)
    {
        const auto rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

Int128 lcm (Int128 a, Int128 b)
{
    const auto divisor = gcd128 (a, b);
    return mul (a / divisor, b);
}

Int128 absolute (Int128 value)
{
    return value < 0 ? -value : value;
}

struct Tempo
{
    Int128 tn, td; // the tempo, not necessarily in lowest terms
    Int128 m, n;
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
    std::vector<std::vector<Int128>> grids; // offsets in grid units, per distinct grid
    std::vector<PreparedHit> hits;
    int counted = 0;

    Tempo tempo (Int128 tn, Int128 td) const
    {
        return { tn, td, mul (mul (tn, l), rd), mul (mul (mul (60, rn), q), td) };
    }
};

/** The grid points of one hit, in grid units, walked in order. */
class GridWalker
{
public:
    GridWalker (const Prepared& p, const PreparedHit& h)
        : prepared (p)
        , offsets (p.grids[h.grid])
        , hit (h)
    {
    }

    Int128 value (Int128 atBar, size_t atIndex) const
    {
        return add (add (mul (atBar, prepared.barUnits), offsets[atIndex]), prepared.pickupUnits);
    }

    /** Places `current` on the grid point >= -pickup nearest the hit at this tempo (an exact tie
        goes to the earlier point), the hit lying `measured` frames after the start. */
    void place (const Tempo& tempo, Int128 measured)
    {
        const auto x = mul (measured, tempo.m);
        const auto z = x - mul (prepared.pickupUnits, tempo.n);
        const auto barSpan = mul (prepared.barUnits, tempo.n);
        bar = floorDiv (z, barSpan);
        const auto rest = z - bar * barSpan;
        size_t low = 0, high = offsets.size(); // find the last offset with offset * n <= rest
        while (high - low > 1)
        {
            const auto middle = (low + high) / 2;
            if (mul (offsets[middle], tempo.n) <= rest)
                low = middle;
            else
                high = middle;
        }
        index = low;
        current = value (bar, index);
        advanceNext();
        if (current < 0 || mul (2, x) > mul (current + next, tempo.n))
            step();
    }

    /** Moves on while the hit lies past the midpoint to the next point. */
    void follow (const Tempo& tempo)
    {
        const auto twiceX = mul (2, mul (hit.d, tempo.m));
        while (twiceX > mul (current + next, tempo.n))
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
            index = offsets.size() - 1;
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

    Int128 current = 0, next = 0;

private:
    void advanceNext()
    {
        nextIndex = index + 1;
        nextBar = bar;
        if (nextIndex == offsets.size())
        {
            nextIndex = 0;
            ++nextBar;
        }
        next = value (nextBar, nextIndex);
    }

    const Prepared& prepared;
    const std::vector<Int128>& offsets;
    const PreparedHit& hit;
    Int128 bar = 0;
    size_t index = 0, nextIndex = 0;
    Int128 nextBar = 0;
};

struct Tally
{
    Int128 weight = 0, score = 0;
    int caught = 0;
    std::uint64_t hashA = 0, hashB = 0;
};

std::uint64_t mix (std::uint64_t value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

void countHit (Tally& tally, const PreparedHit& hit, const Tempo& tempo, Int128 point)
{
    const auto error = mul (hit.d, tempo.m) - mul (point, tempo.n);
    if (absolute (error) > mul (hit.tol, tempo.m))
        return;

    tally.weight += hit.weight;
    tally.score = add (tally.score, mul (hit.weight, absolute (error)));
    ++tally.caught;
    const auto key = mix (static_cast<std::uint64_t> (hit.index)) ^ static_cast<std::uint64_t> (point) ^
                     (static_cast<std::uint64_t> (point >> 64) * 31);
    tally.hashA += mix (key);
    tally.hashB += mix (key ^ 0x5851f42d4c957f2dULL);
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

/** Sums of every counted hit over tempos in ascending order, following each hit along its grid. */
std::vector<Tally> tallySweeping (const Prepared& prepared, const std::vector<Tempo>& tempos, StopPoll& stop)
{
    std::vector<Tally> tallies (tempos.size());
    if (tempos.empty())
        return tallies;
    for (const auto& hit : prepared.hits)
    {
        if (! hit.counted || stop.now())
            continue;
        GridWalker walker (prepared, hit);
        walker.place (tempos.front(), hit.d);
        for (size_t i = 0; i < tempos.size(); ++i)
        {
            walker.follow (tempos[i]);
            countHit (tallies[i], hit, tempos[i], walker.current);
            if (stop())
                break;
        }
    }
    return tallies;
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
    return Rational::compareFractions (a.tn, a.td, b.tn, b.td);
}

/** Ranking: weighted catches desc, catches desc, weighted mean |error| asc, tempo asc. */
bool ranksBefore (const Tally& a, const Tempo& ta, const Tally& b, const Tempo& tb)
{
    if (a.weight != b.weight)
        return a.weight > b.weight;
    if (a.caught != b.caught)
        return a.caught > b.caught;
    // Equal weight: the mean compares as score / M.
    const auto byError = Rational::compareFractions (a.score, ta.m, b.score, tb.m);
    if (byError != 0)
        return byError < 0;
    return compareTempo (ta, tb) < 0;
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
        const auto error = mul (hit.d, tempo.m) - mul (walker.current, tempo.n);
        if (absolute (error) <= mul (hit.tol, tempo.m))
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
            const auto error = mul (hit.d, tempo.m) - mul (walker.current, tempo.n);
            const auto beats = gridUnitsToBeats (prepared, walker.current);
            landing.positionBeats = beats - prepared.pickup;
            landing.errorFrames = Rational (error, mul (prepared.q, tempo.m));
            landing.caught = absolute (error) <= mul (hit.tol, tempo.m);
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
        prepared.grids.push_back (std::move (units));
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
    return prepared.tempo (mul (k, prepared.step.numerator()), prepared.step.denominator());
}

/** Every grid point and midpoint where some counted hit's landing or catch can change, as
    (grid position numerator, hit measure) pairs: the tempo is numerator * 60 rn Q / (measure L rd). */
template <typename Visit>
void visitBreakpoints (const Prepared& prepared, const TempoSearchRequest& request, StopPoll& stop,
                       Visit&& visit)
{
    const auto low = prepared.tempo (request.minBpm.numerator(), request.minBpm.denominator());
    const auto high = prepared.tempo (request.maxBpm.numerator(), request.maxBpm.denominator());

    for (const auto& hit : prepared.hits)
    {
        if (! hit.counted)
            continue;
        const auto shortest = hit.d > hit.tol ? hit.d - hit.tol : hit.d;
        const auto longest = hit.d + hit.tol;
        GridWalker walker (prepared, hit);
        walker.place (low, shortest);
        walker.stepBack();
        // The highest position any candidate of this hit can reach, in the x' = g' * N scale.
        const auto limit = mul (longest, high.m);
        for (;;)
        {
            const auto point = walker.current;
            if (point > 0)
            {
                visit (point, hit.d, 1);
                visit (point, hit.d + hit.tol, 1);
                if (hit.d > hit.tol)
                    visit (point, hit.d - hit.tol, 1);
            }
            const auto next = walker.next;
            // Midpoint, where a caught hit can switch points: only if the hit is caught there.
            if (mul (next - point, hit.d) <= mul (point + next, hit.tol))
                visit (point + next, hit.d, 2);
            if (mul (point, high.n) > limit || stop())
                break;
            walker.step();
        }
    }
}

void rankAndKeep (const TempoSearchRequest& request, const Prepared& prepared,
                  const std::vector<Tempo>& tempos, const std::vector<Tally>& tallies,
                  TempoSearchResult& result)
{
    struct PairHash
    {
        size_t operator() (const std::pair<std::uint64_t, std::uint64_t>& key) const
        {
            return static_cast<size_t> (key.first ^ (key.second * 0x9e3779b97f4a7c15ULL));
        }
    };
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, size_t, PairHash> bestOfSignature;
    for (size_t i = 0; i < tempos.size(); ++i)
    {
        const auto& tally = tallies[i];
        if (tally.weight == 0 || tally.caught < request.minHits)
            continue;
        const auto [entry, inserted] = bestOfSignature.try_emplace ({ tally.hashA, tally.hashB }, i);
        if (! inserted && ranksBefore (tally, tempos[i], tallies[entry->second], tempos[entry->second]))
            entry->second = i;
    }

    std::vector<size_t> order;
    order.reserve (bestOfSignature.size());
    for (const auto& entry : bestOfSignature)
        order.push_back (entry.second);
    std::sort (order.begin(), order.end(),
               [&] (size_t a, size_t b)
               { return ranksBefore (tallies[a], tempos[a], tallies[b], tempos[b]); });

    std::vector<std::vector<std::optional<Int128>>> kept;
    for (const auto index : order)
    {
        if (static_cast<int> (kept.size()) >= request.maxResults)
            break;
        auto signature = signatureOf (prepared, tempos[index]);
        const bool covered = std::any_of (kept.begin(), kept.end(),
                                          [&] (const auto& other) { return isWithin (signature, other); });
        if (covered)
            continue;
        kept.push_back (std::move (signature));
        result.tempos.push_back (describe (request, prepared, Rational (tempos[index].tn, tempos[index].td)));
    }
}

std::vector<Tempo> latticeCandidates (const Prepared& prepared, const TempoSearchRequest& request,
                                      StopPoll& stop)
{
    const auto [first, last] = latticeBounds (prepared, request);
    const auto latticeSize = last - first + 1;
    std::vector<Tempo> tempos;
    if (latticeSize <= 0)
        return tempos;

    // k = tempo / step = position * 60 rn Q sd / (measure * L rd sn) for a breakpoint position.
    const auto scaleUp = mul (mul (mul (60, prepared.rn), prepared.q), prepared.step.denominator());
    const auto scaleDown = mul (mul (prepared.l, prepared.rd), prepared.step.numerator());
    std::vector<std::int64_t> ks { static_cast<std::int64_t> (first), static_cast<std::int64_t> (last) };
    const auto budget = static_cast<size_t> (std::min<Int128> (latticeSize, 1 << 30));
    bool wholeLattice = false;

    const auto addK = [&] (Int128 k)
    {
        if (k >= first && k <= last)
            ks.push_back (static_cast<std::int64_t> (k));
    };
    visitBreakpoints (prepared, request, stop,
                      [&] (Int128 position, Int128 measure, Int128 halves)
                      {
                          if (wholeLattice)
                              return;
                          const auto numerator = mul (position, scaleUp);
                          const auto denominator = mul (mul (measure, scaleDown), halves);
                          const auto k = floorDiv (numerator, denominator);
                          if (k + 1 < first || k - 1 > last)
                              return;
                          const bool onLattice = numerator % denominator == 0;
                          addK (k);
                          addK (k + 1);
                          if (onLattice)
                              addK (k - 1);
                          if (ks.size() > 4 * budget)
                              wholeLattice = true;
                      });

    if (! wholeLattice)
    {
        std::sort (ks.begin(), ks.end());
        ks.erase (std::unique (ks.begin(), ks.end()), ks.end());
        wholeLattice = static_cast<Int128> (ks.size()) >= latticeSize;
    }
    if (wholeLattice)
    {
        ks.clear();
        for (auto k = first; k <= last; ++k)
            ks.push_back (static_cast<std::int64_t> (k));
    }

    tempos.reserve (ks.size());
    for (const auto k : ks)
        tempos.push_back (latticeTempo (prepared, k));
    return tempos;
}

std::vector<Tempo> exactCandidates (const Prepared& prepared, const TempoSearchRequest& request,
                                    StopPoll& stop)
{
    const auto scaleUp = mul (mul (60, prepared.rn), prepared.q);
    const auto scaleDown = mul (prepared.l, prepared.rd);
    std::vector<Rational> bpms { request.minBpm, request.maxBpm };
    visitBreakpoints (prepared, request, stop,
                      [&] (Int128 position, Int128 measure, Int128 halves)
                      {
                          const Rational bpm (mul (position, scaleUp),
                                              mul (mul (measure, scaleDown), halves));
                          if (bpm >= request.minBpm && bpm <= request.maxBpm)
                              bpms.push_back (bpm);
                      });
    std::sort (bpms.begin(), bpms.end());
    bpms.erase (std::unique (bpms.begin(), bpms.end()), bpms.end());

    std::vector<Tempo> tempos;
    tempos.reserve (bpms.size());
    for (const auto& bpm : bpms)
        tempos.push_back (prepared.tempo (bpm.numerator(), bpm.denominator()));
    return tempos;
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
    return runGuarded (request,
                       [&] (const Prepared& prepared, TempoSearchResult& result)
                       {
                           StopPoll stop (shouldStop);
                           const auto tempos = request.step.isZero()
                                                   ? exactCandidates (prepared, request, stop)
                                                   : latticeCandidates (prepared, request, stop);
                           result.temposEvaluated = static_cast<std::int64_t> (tempos.size());
                           const auto tallies = tallySweeping (prepared, tempos, stop);
                           if (stop.now())
                           {
                               result.cancelled = true;
                               return;
                           }
                           rankAndKeep (request, prepared, tempos, tallies, result);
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
