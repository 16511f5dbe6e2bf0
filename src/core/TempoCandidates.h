#pragma once

// The candidate tempos of the search, in ascending order, with the hits to look at again at each:
// every breakpoint of the exact search, or the lattice tempos around them, read from each counted
// hit's breakpoint series a slice of the range at a time.

#include "TempoSearchTerms.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace brevicue::tempo_search
{
/** Whether the walk over the breakpoints keeps every product below 2^62 in 64 bits: hit spans
    times M, grid points (at most a span's worth past the highest reached) times N and the spans. */
bool breakpointsFitInSixtyFourBits (const Prepared& prepared, const TempoRange& range);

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
std::vector<BreakpointKind> breakpointKindsOf (const PreparedHit& hit);

Int128 breakpointMeasureOf (BreakpointKind kind, const PreparedHit& hit);

/** One kind of one counted hit's breakpoints, in ascending order: walked over the hit's grid
    points from the one below the lowest tempo's earliest catch to the first past the highest
    tempo's latest one. */
template <typename Int>
class BreakpointSeries
{
public:
    BreakpointSeries (const GridUnits<Int>& grid, const PreparedHit& preparedHit, std::uint32_t countedRank,
                      BreakpointKind seriesKind, const TempoUnits<Int>& low, const TempoUnits<Int>& high)
        : kind (seriesKind)
        , d (static_cast<Int> (preparedHit.d))
        , tol (static_cast<Int> (preparedHit.tol))
        , highN (high.n)
        , limit (mulOf (d + tol, high.m))
        , walker (grid, d)
        , measure (breakpointMeasureOf (seriesKind, preparedHit))
        , hit (countedRank)
    {
        walker.place (low, d > tol ? d - tol : d);
        walker.stepBack();
    }

    /** Moves to the next breakpoint; false once the series is over. */
    bool advance()
    {
        while (! finished)
        {
            const bool found = positionAtCurrentPoint();
            finished = mulOf (walker.current, highN) > limit;
            if (! finished)
                walker.step();
            if (found)
                return true;
        }
        return false;
    }

private:
    /** Sets the position of the current grid point's breakpoint of this kind, if it has one. */
    bool positionAtCurrentPoint()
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

    BreakpointKind kind;
    Int d, tol, highN, limit;
    BasicGridWalker<Int> walker;
    bool finished = false;

public:
    Int128 position = 0;
    const Int128 measure;
    const std::uint32_t hit;
};

/** Every breakpoint series of the counted hits over the tempo range, ranked among the counted
    hits; they walk `grids`, which must outlive them. */
template <typename Int>
std::vector<BreakpointSeries<Int>> breakpointSeriesOf (const std::vector<GridUnits<Int>>& grids,
                                                       const Prepared& prepared, const TempoRange& range)
{
    const TempoUnits<Int> low { static_cast<Int> (range.low.m), static_cast<Int> (range.low.n) };
    const TempoUnits<Int> high { static_cast<Int> (range.high.m), static_cast<Int> (range.high.n) };
    std::vector<BreakpointSeries<Int>> series;
    series.reserve (4 * prepared.hits.size());
    std::uint32_t rank = 0;
    for (const auto& hit : prepared.hits)
    {
        if (! hit.counted)
            continue;
        for (const auto kind : breakpointKindsOf (hit))
            series.emplace_back (grids[hit.grid], hit, rank, kind, low, high);
        ++rank;
    }
    return series;
}

/** About how many grid points the counted hits pass over in the tempo range: the apexes. */
double estimatedApexes (const Prepared& prepared, const TempoSearchRequest& request);

/** Takes from each open series its breakpoints while `belowBound` holds for its head: `take`
    hands the head on and `advance` moves to the next, false when the series has no more, which
    drops it from `open`. */
template <typename BelowBound, typename Take, typename Advance>
void drainOpenSeries (std::vector<std::uint32_t>& open, BelowBound belowBound, Take take, Advance advance)
{
    for (size_t i = 0; i < open.size();)
    {
        const auto s = open[i];
        bool more = true;
        while (more && belowBound (s))
        {
            take (s);
            more = advance (s);
        }
        if (more)
            ++i;
        else
        {
            open[i] = open.back();
            open.pop_back();
        }
    }
}

/** Floor of a / b (b > 0) and whether b divides a, in 64 bits where both fit. */
inline std::pair<Int128, bool> floorAndExactness (Int128 a, Int128 b)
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

inline ExactBreakpoint exactBreakpointOf (Int128 position, Int128 measure)
{
    return { position, measure, approximately (position, measure) };
}

/** How far apart, relatively, the doubles of two breakpoints must be to order them: they are a
    few units in the last place off. */
constexpr double breakpointDoubleMargin = 1.0e-12;

/** Whether a breakpoint with double `a` lies above one with double `b` by the doubles alone. */
inline bool clearlyAbove (double a, double b)
{
    return a > b * (1.0 + breakpointDoubleMargin);
}

/** Exact order of two breakpoints; the doubles decide where they are far apart. */
inline int compareBreakpoints (const ExactBreakpoint& a, const ExactBreakpoint& b)
{
    if (a.ratio < b.ratio * (1.0 - breakpointDoubleMargin))
        return -1;
    if (clearlyAbove (a.ratio, b.ratio))
        return 1;
    return compareRatios (a.position, a.measure, b.position, b.measure);
}

/** The largest M and N any exact candidate can have: every candidate lies at or below the
    highest tempo, so M <= N * highest M / highest N, and N is a hit's measure or the range's ends'. */
std::vector<Tempo> exactExtremes (const Prepared& prepared, const TempoSearchRequest& request);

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
        , series (breakpointSeriesOf (grids, prepared, tempoRangeOf (prepared, request)))
    {
        const auto range = tempoRangeOf (prepared, request);
        lowest = exactBreakpointOf (range.low.m, range.low.n);
        highest = exactBreakpointOf (range.high.m, range.high.n);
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
            if (keys[position].hit != noHit)
                currentGroup.push_back (keys[position].hit);
        } while (++position < keys.size() && equalsCandidate (keys[position], candidate));
        return true;
    }

    Tempo tempo() const { return current; }

    /** The candidate in a narrower type that holds it. */
    template <typename T>
    TempoUnits<T> unitsIn() const
    {
        return { static_cast<T> (current.m), static_cast<T> (current.n) };
    }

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

    /** A breakpoint's place in the slice's order, with what most steps of the walk need of it. */
    struct Key
    {
        double ratio;
        std::uint32_t index, hit;
    };

    /** Whether the breakpoint at `key`, which is not below `candidate`, equals it; the double rules
        out most without a look at the breakpoint itself, as compareBreakpoints would. */
    bool equalsCandidate (const Key& key, const ExactBreakpoint& candidate) const
    {
        return ! clearlyAbove (key.ratio, candidate.ratio) &&
               compareBreakpoints (slice[key.index].breakpoint, candidate) == 0;
    }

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
            drainOpenSeries (
                open, [&] (std::uint32_t s) { return last || heads[s].ratio < bound; },
                [&] (std::uint32_t s) {
                    slice.push_back ({ heads[s], series[s].hit });
                },
                [this] (std::uint32_t s) { return advanceWithinRange (s); });
            sortSlice();
        }
        return ! slice.empty();
    }

    /** The slice's order: ascending by the doubles, then each run of doubles too close to tell
        apart in exact order. */
    void sortSlice()
    {
        sortKeysByDouble();
        const auto exactlyBefore = [this] (const Key& a, const Key& b)
        { return compareBreakpoints (slice[a.index].breakpoint, slice[b.index].breakpoint) < 0; };
        for (size_t runStart = 0; runStart < keys.size();)
        {
            auto runEnd = runStart + 1;
            while (runEnd < keys.size() && ! clearlyAbove (keys[runEnd].ratio, keys[runEnd - 1].ratio))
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
                keys[i] = { slice[i].breakpoint.ratio, i, slice[i].hit };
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
            keys[bucketEnds[bucketOf (ratio)]++] = { ratio, i, slice[i].hit };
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
        auto& head = heads[s]; // filled in place: a copy of it would read back what was just written
        while (walked.advance())
        {
            head = exactBreakpointOf (walked.position, walked.measure);
            if (compareBreakpoints (head, lowest) < 0)
                continue;
            return compareBreakpoints (head, highest) <= 0; // a series only rises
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
        , series (breakpointSeriesOf (grids, prepared, tempoRangeOf (prepared, request)))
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
        // The slice read below may overwrite the groups, so the one still needed is kept aside.
        previousOnLattice.assign (onLatticeBegin, groupEnd);
        while (markedTaken == markedInSlice.size())
            if (! readNextSlice())
                return false;
        // Index i's group: its breakpoints inside (i - 1, i) from 2 i, those on i from 2 i + 1.
        const auto local = markedInSlice[markedTaken++];
        groupBegin = groupHits.data() + groupStarts[2 * local];
        onLatticeBegin = groupHits.data() + groupStarts[2 * local + 1];
        groupEnd = groupHits.data() + groupStarts[2 * local + 2];
        currentIndex = sliceStart + local;
        return true;
    }

    Tempo tempo() const
    {
        return { firstTempo.m + static_cast<Int128> (currentIndex) * mPerStep, firstTempo.n };
    }

    /** The candidate in a narrower type that holds the range's highest M. Worked out in that type
        rather than cut down from tempo(): a 128-bit value built in halves and read whole right
        after stalls the read, on every candidate. */
    template <typename T>
    TempoUnits<T> unitsIn() const
    {
        return { static_cast<T> (firstTempo.m) + static_cast<T> (currentIndex) * static_cast<T> (mPerStep),
                 static_cast<T> (firstTempo.n) };
    }

    /** The hits with a breakpoint above the previous candidate and at or below this one, and those
        with one on the previous candidate: a hit's state at a breakpoint can differ from its state
        just past it (a catch's edge belongs to the catch). One inside the previous interval was
        settled there. */
    template <typename Visit>
    void forEachRecheck (Visit&& visit) const
    {
        for (const auto hit : previousOnLattice)
            visit (hit);
        for (auto hit = groupBegin; hit != groupEnd; ++hit)
            visit (*hit);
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
        const auto n = sliceEnd - sliceStart;
        marked.assign (n, markEvery ? 1 : 0);
        if (sliceStart == 0 || markFirstOfNext)
            marked.front() = 1;
        if (sliceEnd == size)
            marked.back() = 1;
        markFirstOfNext = false;

        inSlice.swap (waiting);
        waiting.clear();
        drainOpenSeries (
            open, [this] (std::uint32_t s) { return heads[s].atOrAbove <= sliceEnd; },
            [this] (std::uint32_t s)
            { (heads[s].atOrAbove < sliceEnd ? inSlice : waiting).push_back (heads[s]); },
            [this] (std::uint32_t s) { return advanceWithinLattice (s); });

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
        listMarked();

        // Grouped by index, those inside the interval below it before those on it, with a
        // counting sort.
        const auto slotOf = [this] (const Head& head)
        { return 2 * (head.atOrAbove - sliceStart) + (head.onLattice ? 1 : 0); };
        groupStarts.assign (2 * n + 1, 0);
        for (const auto& head : inSlice)
            ++groupStarts[slotOf (head) + 1];
        std::partial_sum (groupStarts.begin(), groupStarts.end(), groupStarts.begin());
        groupHits.resize (inSlice.size());
        fill.assign (groupStarts.begin(), groupStarts.end() - 1);
        for (const auto& head : inSlice)
            groupHits[fill[slotOf (head)]++] = head.hit;
        return true;
    }

    /** The marked indices of the slice in order, gathered without a branch on each mark: the
        marks fall in no pattern a branch predictor could learn. */
    void listMarked()
    {
        markedInSlice.resize (marked.size());
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i < marked.size(); ++i)
        {
            markedInSlice[count] = i;
            count += marked[i];
        }
        markedInSlice.resize (count);
        markedTaken = 0;
    }

    std::vector<GridUnits<Int>> grids; // the series refer to these
    std::vector<BreakpointSeries<Int>> series;
    std::vector<Head> heads;
    std::vector<std::uint32_t> open; // series with a head in the range
    bool markEvery;
    Int128 first = 0, last = 0, scaleUp = 1, scaleDown = 1, mPerStep = 0;
    Tempo firstTempo {};
    size_t size = 0, width = 1;

    size_t sliceStart = 0, sliceEnd = 0;
    std::vector<std::uint8_t> marked;
    std::vector<std::uint32_t> markedInSlice;
    size_t markedTaken = 0;
    bool markFirstOfNext = false;
    std::vector<Head> inSlice, waiting;
    std::vector<std::uint32_t> groupStarts, fill, groupHits;
    size_t currentIndex = 0;
    // The current candidate's group in groupHits: those inside the interval below it, then those on it.
    const std::uint32_t *groupBegin = nullptr, *onLatticeBegin = nullptr, *groupEnd = nullptr;
    std::vector<std::uint32_t> previousOnLattice;
};

} // namespace brevicue::tempo_search
