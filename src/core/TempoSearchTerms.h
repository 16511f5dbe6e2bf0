#pragma once

// The exact integer terms of the tempo search, shared by its candidate streams and its tally.

#include "CheckedInt128.h"
#include "TempoFinder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace brevicue::tempo_search
{
/*  Exact integer form of the search. With Q the common denominator of the hit offsets D (frames)
    and tolerances, L that of the bar, the grid offsets and the pickup, a tempo T = Tn / Td and
    the error unit r = rn / rd, put

        M = Tn * L * rd,   N = 60 * rn * Q * Td,   D' = D * Q,   g' = (P + u) * L.

    Then a hit sits at y' = D' * M / N grid units after the start, and its error e = D - (P + u) * F
    (F = 60 r / T frames per beat) is e = (D' * M - g' * N) / (Q * M). Every test below is a
    comparison of 128-bit integers; every product is checked. */

inline Int128 lcm (Int128 a, Int128 b)
{
    const auto divisor = greatestCommonDivisorOfNonNegatives (a, b);
    return checkedMultiply (a / divisor, b);
}

inline Int128 absolute (Int128 value)
{
    return value < 0 ? -value : value;
}

inline bool fitsInt64 (Int128 value)
{
    return value >= std::numeric_limits<std::int64_t>::min() &&
           value <= std::numeric_limits<std::int64_t>::max();
}

/** The nearest double; from 64 bits one instruction, from 128 a library call. Same value either way. */
inline double nearestDouble (Int128 value)
{
    return fitsInt64 (value) ? static_cast<double> (static_cast<std::int64_t> (value))
                             : static_cast<double> (value);
}

inline double approximately (Int128 numerator, Int128 denominator)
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

/** An exact product; one machine multiply where both factors fit in 64 bits (it cannot overflow
    then), the checked path otherwise. */
inline Int128 productOf (Int128 a, Int128 b)
{
    if (fitsInt64 (a) && fitsInt64 (b))
        return static_cast<Int128> (static_cast<std::int64_t> (a)) * static_cast<std::int64_t> (b);
    return checkedMultiply (a, b);
}

/** Three-way comparison of two fractions with positive denominators. Cross products of 64-bit
    values are exact in 128 bits; only larger values need the slower comparison that never
    overflows. */
inline int compareRatios (Int128 aNumerator, Int128 aDenominator, Int128 bNumerator, Int128 bDenominator)
{
    if (fitsInt64 (aNumerator) && fitsInt64 (aDenominator) && fitsInt64 (bNumerator) &&
        fitsInt64 (bDenominator))
    {
        const auto left = productOf (aNumerator, bDenominator), right = productOf (bNumerator, aDenominator);
        return left < right ? -1 : (left > right ? 1 : 0);
    }
    return Rational::compareFractions (aNumerator, aDenominator, bNumerator, bDenominator);
}

/** Lattice bounds: the tempos k * step inside the range. */
inline std::pair<Int128, Int128> latticeBounds (const Prepared& prepared, const TempoSearchRequest& request)
{
    return { (request.minBpm / prepared.step).ceil(), (request.maxBpm / prepared.step).floor() };
}

inline Tempo latticeTempo (const Prepared& prepared, Int128 k)
{
    return prepared.tempo (checkedMultiply (k, prepared.step.numerator()), prepared.step.denominator());
}

/** The tempo range's ends in the M / N scale. */
struct TempoRange
{
    Tempo low, high;
};

inline TempoRange tempoRangeOf (const Prepared& prepared, const TempoSearchRequest& request)
{
    return { prepared.tempo (request.minBpm.numerator(), request.minBpm.denominator()),
             prepared.tempo (request.maxBpm.numerator(), request.maxBpm.denominator()) };
}

} // namespace brevicue::tempo_search
