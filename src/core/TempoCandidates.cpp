/*
 * Works out the limits and sizes that the breakpoint search relies on: which kinds of breakpoint a
 * hit has, the measure each is divided by, how many grid points to expect, and how large the
 * numbers can get. Bounds are computed in checked 128-bit arithmetic, and an overflow there is an
 * answer in itself: the values do not fit the narrower type.
 */
#include "TempoCandidates.h"

namespace brevicue::tempo_search
{
bool breakpointsFitInSixtyFourBits (const Prepared& prepared, const TempoRange& range)
{
    const auto& low = range.low;
    const auto& high = range.high;
    try
    {
        // The longest span and the widest grid are taken separately, even from different hits, so
        // the bound covers every pairing.
        Int128 longest = 0, gridSpan = 0;
        for (const auto& hit : prepared.hits)
            if (hit.counted)
                longest = std::max (longest, checkedAdd (hit.d, hit.tol));
        for (const auto& grid : prepared.gridUnits)
            gridSpan = std::max (gridSpan, checkedAdd (grid.barUnits, absolute (grid.pickupUnits)));
        const auto largestM = std::max (low.m, high.m), largestN = std::max (low.n, high.n);
        // The division rounds down, so the added 1 keeps this an upper bound.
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

std::vector<BreakpointKind> breakpointKindsOf (const PreparedHit& hit)
{
    // The measure is a divisor, so it must stay above zero: with a time of 10 and a tolerance of
    // 10, the earliest catch would give 0.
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

double estimatedApexes (const Prepared& prepared, const TempoSearchRequest& request)
{
    const auto tempoSpan = (request.maxBpm - request.minBpm).toDouble();
    const auto rate = prepared.rate.toDouble();
    double apexes = 0;
    for (const auto& hit : prepared.hits)
        if (hit.counted)
        {
            // Frames times the tempo span over 60 times the rate is how many beats the hit moves
            // through: 2400 frames at 24 a second over a span of 60 BPM make 100 beats. The grid's
            // density turns beats into points.
            const auto frames = static_cast<double> (hit.d) / static_cast<double> (prepared.q);
            const auto& grid = prepared.gridUnits[hit.grid];
            const auto pointsPerBeat = static_cast<double> (grid.offsets.size()) / prepared.bar.toDouble();
            apexes += frames * tempoSpan / (60.0 * rate) * pointsPerBeat;
        }
    return apexes;
}

std::vector<Tempo> exactExtremes (const Prepared& prepared, const TempoSearchRequest& request)
{
    try
    {
        const auto [low, high] = tempoRangeOf (prepared, request);
        // The largest M and N are paired as one tempo, though no candidate need have both. The hit
        // terms are the largest breakpoint measures; the earliest catch's is smaller.
        auto largestN = std::max (low.n, high.n);
        for (const auto& hit : prepared.hits)
            if (hit.counted)
                largestN = std::max ({ largestN, checkedAdd (hit.d, hit.tol), checkedMultiply (2, hit.d) });
        // With a highest tempo of 7/2 and N = 5, M can reach 17.5; the division gives 17 and the
        // added 1 makes it 18.
        const auto largestM = std::max (high.m, checkedMultiply (largestN, high.m) / high.n + 1);
        return { { largestM, largestN } };
    }
    catch (const RationalOverflow&)
    {
        const auto outOfReach = static_cast<Int128> (1) << 120; // fails every 64-bit check
        return { { outOfReach, outOfReach } };
    }
}

} // namespace brevicue::tempo_search
