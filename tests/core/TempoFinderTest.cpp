/*
 * Checks the tempo search against worked examples with their tempos, landings and errors written
 * out, then against edge cases, error messages, cancelling and concurrent use. The examples are
 * compact RequestInput records with timecodes as text; makeRequest turns one into a full
 * TempoSearchRequest, converting labels through the rate's clock and parsing grids for its meter.
 * Tests adjust fields of that request and call search, which also expects an empty error, or
 * findTempos directly where an error or a cancelled result is wanted. Positions are compared as
 * bar|beat|tick text, other values as exact fractions or rounded decimals.
 */
#include "TempoFinder.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using brevicue::GridSpec;
using brevicue::Rational;
using brevicue::TempoCandidate;
using brevicue::TempoHit;
using brevicue::TempoSearchRequest;
using brevicue::TempoSearchResult;
using brevicue::TimeBase;
using brevicue::TimecodeClock;

namespace
{
// The tolerance is in frames. A null grid leaves the hit on the request's grid.
struct HitInput
{
    const char* label;
    Rational weight { 1 };
    Rational tolerance { 1 };
    const char* grid = nullptr;
};

// The examples fill this by position, so reordering members or inserting one in the middle shifts
// their values.
struct RequestInput
{
    const char* rate;
    TimecodeClock clock = TimecodeClock::smpte;
    const char* start;
    std::vector<HitInput> hits;
    Rational minBpm, maxBpm, step;
    int meterNumerator = 4, meterDenominator = 4;
    // The beat as a fraction of a whole note; 3/8 makes 6/8 count two dotted quarters.
    Rational beatUnit { 1, 4 };
    const char* grid = "beat";
    Rational pickup {};
};

// Takes the meter from the request, so the meter fields must be set before the call; the search
// rejects a grid made for another bar length.
GridSpec gridOf (const char* text, const TempoSearchRequest& request)
{
    juce::String error;
    const auto bar =
        brevicue::beatsPerBar (request.meterNumerator, request.meterDenominator, request.beatUnit);
    const auto grid = GridSpec::parse (text, bar, request.beatUnit, error);
    EXPECT_TRUE (grid.has_value()) << text << ": " << error;
    return grid.value_or (GridSpec::beats (bar));
}

TempoSearchRequest makeRequest (const RequestInput& input)
{
    TempoSearchRequest request;
    // The rate and the start label must be valid here; a bad hit label is reported with its text
    // below.
    const auto timeBase = *TimeBase::forRate (input.rate, input.clock);
    juce::String error;
    request.rateLabel = input.rate;
    request.clock = input.clock;
    request.startSeconds = *timeBase.labelToSeconds (input.start, error);
    request.minBpm = input.minBpm;
    request.maxBpm = input.maxBpm;
    request.step = input.step;
    request.meterNumerator = input.meterNumerator;
    request.meterDenominator = input.meterDenominator;
    request.beatUnit = input.beatUnit;
    request.pickupBeats = input.pickup;
    // Has to follow the meter fields, from which gridOf works out the bar length.
    request.grid = gridOf (input.grid, request);
    int number = 0;
    for (const auto& hitInput : input.hits)
    {
        TempoHit hit;
        hit.name = "H" + juce::String (++number);
        hit.label = hitInput.label;
        const auto seconds = timeBase.labelToSeconds (hitInput.label, error);
        EXPECT_TRUE (seconds.has_value()) << hitInput.label << ": " << error;
        hit.seconds = seconds.value_or (Rational());
        hit.weight = hitInput.weight;
        hit.toleranceFrames = hitInput.tolerance;
        if (hitInput.grid != nullptr)
            hit.grid = gridOf (hitInput.grid, request);
        request.hits.push_back (hit);
    }
    return request;
}

struct Expected
{
    const char* bpm; // three decimals
    int caught;
    const char* score;
    const char* mean; // three decimals
    std::vector<const char*> positions;
    std::vector<const char*> errors; // two decimals, "" for hits not shown
};

// At 24 fps the hits lie 103, 231, 373 and 476 frames after the start, and a beat lasts 1440 / BPM
// frames. The values expected for this example follow from these numbers.
const RequestInput exampleA { "24",
                              TimecodeClock::smpte,
                              "01:00:00:00",
                              { { "01:00:04:07" }, { "01:00:09:15" }, { "01:00:15:13" }, { "01:00:19:20" } },
                              Rational (60),
                              Rational (180),
                              Rational (1, 1000) };

// 6/8 counted in dotted quarters: a bar has 2 beats, an eighth is a third of a beat, and the
// pickup of 1/3 puts the start one eighth before the first downbeat. Drop-frame counting skips ;00
// and ;01 at 00:01:00, so the hits lie 134, 240, 348 and 488 frames after the start.
RequestInput exampleB (Rational step)
{
    return { "29.97 DF",
             TimecodeClock::smpte,
             "00:00:52;00",
             { { "00:00:56;14", Rational (2) },
               { "00:01:00;02" },
               { "00:01:03;20", Rational (1), Rational (1, 2) },
               { "00:01:08;10", Rational (2), Rational (1), "bar" } },
             Rational (50),
             Rational (110),
             step,
             6,
             8,
             Rational (3, 8),
             "1/8",
             Rational (1, 3) };
}

// The same labels under two clocks. app reads a label's seconds as real seconds, while smpte
// counts its frames at 24000/1001 a second, which makes every time longer by 1001/1000. The tempos
// shrink by the same factor: 120 becomes 119.880.
RequestInput exampleC (TimecodeClock clock, Rational step)
{
    const Rational half (1, 2);
    return { "23.976",
             clock,
             "01:00:00:00",
             { { "01:00:04:00", 1, half },
               { "01:00:07:00", 1, half },
               { "01:00:11:00", 1, half },
               { "01:00:14:00", 1, half } },
             Rational (100),
             Rational (140),
             step,
             4,
             4,
             Rational (1, 4),
             "1/8" };
}

// With weighted set, the third hit has weight 3 and must land on a downbeat. The best tempo is
// then 96; with all hits alike it is 144.5.
RequestInput exampleD (bool weighted)
{
    RequestInput input {
        "25",           TimecodeClock::smpte,
        "00:00:00:00",  { { "00:00:02:12" }, { "00:00:05:00" }, { "00:00:07:12" }, { "00:00:11:03" } },
        Rational (80),  Rational (160),
        Rational (1, 2)
    };
    if (weighted)
    {
        input.hits[2].weight = 3;
        input.hits[2].grid = "bar";
    }
    return input;
}

// A failed EXPECT does not stop the caller, so tests check the number of tempos before indexing
// them.
TempoSearchResult search (const TempoSearchRequest& request)
{
    auto result = brevicue::findTempos (request);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    return result;
}

juce::String positionText (const TempoSearchRequest& request, const Rational& position)
{
    const auto bar =
        brevicue::beatsPerBar (request.meterNumerator, request.meterDenominator, request.beatUnit);
    return brevicue::formatBarBeatTick (position, bar, request.firstBar);
}
} // namespace

TEST (TempoFinder, WorkedExamplesRankAsComputed)
{
    // Blank texts are values the worked example does not state.
    struct Ranked
    {
        const char* bpm; // three decimals
        int caught;
        const char* score;
        const char* mean; // three decimals
        std::vector<const char*> positions;
        std::vector<const char*> errors; // two decimals
    };
    struct Case
    {
        const char* what;
        RequestInput input;
        std::vector<Ranked> ranked;
    };
    auto exampleAStep1 = exampleA;
    exampleAStep1.step = 1;
    // 4|1|320 is 6 1/3 beats: three bars of 2 beats, then 320 of the 960 ticks in a beat.
    const std::vector<const char*> landingsB { "4|1|320", "6|2|640", "9|2|000", "13|1|000" };
    const std::vector<const char*> landingsC { "3|1|000", "4|3|000", "6|3|000", "8|1|000" };

    // Weighted score ranks before the number caught: in D, 128.5 with one hit of weight 3 stands
    // above 108 with two of weight 1. At equal score and count the lower mean wins. In B at step
    // 0.25 both tempos score 5: 89.5 is 1.10 frames off at hit 2, and 89.75 is 0.71 off at hit 3,
    // which allows only 1/2. Their means, about 0.436 and 0.446, decide the order.
    const std::vector<Case> cases {
        { "A, step 0.001",
          exampleA,
          { { "111.957",
              4,
              "4",
              "0.181",
              { "3|1|000", "5|3|000", "8|2|000", "10|2|000" },
              { "0.10", "-0.52", "0.00", "0.10" } },
            { "154.286", 3, "3", "0.222", {}, {} },
            { "139.159", 3, "3", "0.319", {}, {} },
            { "69.580", 3, "3", "0.319", {}, {} },
            { "166.386", 3, "3", "0.570", {}, {} } } },
        { "A, step 1",
          exampleAStep1,
          { { "112.000", 4, "4", "0.250", {}, { "0.14", "-0.43", "0.14", "0.29" } },
            { "139.000", 3, "3", "", {}, {} },
            { "81.000", 2, "2", "", {}, {} },
            { "162.000", 2, "2", "", {}, {} },
            { "168.000", 2, "2", "", {}, {} } } },
        { "B, step 0.25",
          exampleB (Rational (1, 4)),
          { { "89.500", 3, "5", "", landingsB, { "0.06", "-1.10", "-0.26", "-0.90" } },
            { "89.750", 3, "5", "", landingsB, { "0.43", "-0.43", "0.71", "0.47" } } } },
        { "B, step 0.001",
          exampleB (Rational (1, 1000)),
          { { "89.664", 4, "6", "", landingsB, { "0.30", "-0.66", "0.38", "0.00" } },
            { "67.555", 3, "5", "", {}, {} },
            { "67.174", 3, "", "", {}, {} } } },
        { "C, smpte",
          exampleC (TimecodeClock::smpte, Rational (1, 1000)),
          { { "119.880", 4, "4", "0.000", landingsC, {} }, { "128.296", 3, "3", "", {}, {} } } },
        { "C, app",
          exampleC (TimecodeClock::app, Rational (1, 1000)),
          { { "120.000", 4, "4", "0.000", landingsC, { "0.00", "0.00", "0.00", "0.00" } },
            { "128.425", 3, "3", "", {}, {} } } },
        { "D, weighted",
          exampleD (true),
          { { "96.000",
              3,
              "5",
              "0.400",
              { "2|1|000", "3|1|000", "4|1|000", "5|3|000" },
              { "-0.50", "0.00", "-0.50", "-3.25" } },
            { "128.500", 1, "3", "", {}, {} },
            { "160.000", 1, "3", "", {}, {} },
            { "108.000", 2, "2", "", {}, {} } } },
        { "D, all equal",
          exampleD (false),
          { { "144.500",
              3,
              "3",
              "",
              { "2|3|000", "4|1|000", "5|3|000", "7|4|000" },
              { "-0.28", "0.43", "0.15", "-2.28" } } } },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.what);
        const auto request = makeRequest (entry.input);
        const auto result = search (request);
        // Only the listed ranks are checked; the search may return more.
        ASSERT_GE (result.tempos.size(), entry.ranked.size());
        for (size_t rank = 0; rank < entry.ranked.size(); ++rank)
        {
            const auto& expected = entry.ranked[rank];
            const auto& actual = result.tempos[rank];
            SCOPED_TRACE (expected.bpm);
            EXPECT_EQ (actual.bpm.toDecimalString (3), expected.bpm);
            EXPECT_EQ (actual.hitsCaught, expected.caught);
            // All four hits lie after the start with a weight above 0, so each counts whether
            // caught or not.
            EXPECT_EQ (actual.hitsCounted, 4);
            if (*expected.score != 0)
            {
                EXPECT_EQ (actual.weightedScore.toString(), expected.score);
            }
            if (*expected.mean != 0)
            {
                // The mean is weighted and covers caught hits only: D at 96 gives (0.5 + 0 + 3 *
                // 0.5) / 5 = 0.400, leaving out the fourth hit's 3.25.
                EXPECT_EQ (actual.meanAbsErrorFrames.toDecimalString (3), expected.mean);
            }
            // The expected lists set the loop lengths, so a row with an empty list skips that
            // check.
            for (size_t i = 0; i < expected.positions.size(); ++i)
                EXPECT_EQ (positionText (request, actual.landings[i].positionBeats), expected.positions[i]);
            for (size_t i = 0; i < expected.errors.size(); ++i)
                EXPECT_EQ (actual.landings[i].errorFrames.toDecimalString (2), expected.errors[i])
                    << "hit " << i + 1;
        }
    }
}

TEST (TempoFinder, ExactValuesOfTheWorkedExamples)
{
    auto exact = makeRequest (exampleA);
    // A step of 0 asks for the exact optimum, which need not lie on any lattice, so the results
    // are compared as fractions.
    exact.step = 0;
    auto result = search (exact);
    ASSERT_GE (result.tempos.size(), 2u);
    // The best tempo puts the third hit exactly on a beat: position 29 at frame 373 gives 29 *
    // 1440 / 373. The other hits are off by 3/29, -15/29 and 3/29 frames, so the mean is (21/29) /
    // 4 = 21/116.
    EXPECT_EQ (result.tempos[0].bpm, Rational (41760, 373));
    EXPECT_EQ (result.tempos[0].meanAbsErrorFrames, Rational (21, 116));
    EXPECT_EQ (result.tempos[1].bpm, Rational (1080, 7));

    auto exactB = makeRequest (exampleB (0));
    result = search (exactB);
    ASSERT_FALSE (result.tempos.empty());
    // Here the fourth hit is exact: 24 beats plus the pickup of 1/3 fall on frame 488, which gives
    // (73/3) * 60 * (30000/1001) / 488.
    EXPECT_EQ (result.tempos[0].bpm, Rational (5475000, 61061));
    EXPECT_EQ (result.tempos[0].meanAbsErrorFrames, Rational (20, 73));

    result = search (makeRequest (exampleC (TimecodeClock::smpte, 0)));
    ASSERT_FALSE (result.tempos.empty());
    // 120 BPM slowed by 1000/1001. All four hits then sit exactly on grid points.
    EXPECT_EQ (result.tempos[0].bpm, Rational (120000, 1001));
    EXPECT_TRUE (result.tempos[0].meanAbsErrorFrames.isZero());

    // At 96 BPM and 25 fps a beat is 15.625 frames: the errors of -1/2 are exact, and a tolerance
    // of exactly 1/2 still catches them.
    auto weighted = makeRequest (exampleD (true));
    for (auto& hit : weighted.hits)
        hit.toleranceFrames = Rational (1, 2);
    juce::String error;
    // Evaluates one given tempo without searching. The first hit is at frame 62 against a beat at
    // 62.5, the third at frame 187 against a downbeat at 187.5.
    const auto at96 = brevicue::evaluateTempo (weighted, Rational (96), error);
    ASSERT_TRUE (at96.has_value()) << error;
    EXPECT_EQ (at96->landings[0].errorFrames, Rational (-1, 2));
    EXPECT_TRUE (at96->landings[0].caught);
    EXPECT_EQ (at96->landings[2].errorFrames, Rational (-1, 2));
    EXPECT_TRUE (at96->landings[2].caught);
}

TEST (TempoFinder, BeatInstantsAndPickupAnchor)
{
    const auto request = makeRequest (exampleA);
    juce::String error;
    const auto best = brevicue::evaluateTempo (request, Rational (111957, 1000), error);
    ASSERT_TRUE (best.has_value());
    const auto timeBase = *TimeBase::forRate ("24");
    // beatSeconds is the instant of the grid point, not of the hit. Positions 8 and 18 fall at
    // about 102.9 and 231.5 frames and round to 103 and 232, so the second label is one frame
    // later than its hit at 09:15.
    EXPECT_EQ (timeBase.secondsToLabel (best->landings[0].beatSeconds), "01:00:04:07");
    EXPECT_EQ (timeBase.secondsToLabel (best->landings[1].beatSeconds), "01:00:09:16");

    // Positions below 0 count back into the bar before: -1/3 with 2 beats in a bar is 1 2/3 beats
    // into bar 0, so beat 2 and 640 ticks. A seventh of a beat is 137.14 ticks, shown with two
    // decimals. A position of one full bar, 7/2 beats, is beat 1 of the next bar.
    EXPECT_EQ (brevicue::formatBarBeatTick (Rational (-1, 3), Rational (2), 1), "0|2|640");
    EXPECT_EQ (brevicue::formatBarBeatTick (Rational (1, 7), Rational (4), 1), "1|1|137.14");
    EXPECT_EQ (brevicue::formatBarBeatTick (Rational (7, 2), Rational (7, 2), 5), "6|1|000");
}

TEST (TempoFinder, EdgeCasesAndErrors)
{
    // A hit at the start is listed as before the start and left out; a weight-0 hit is shown.
    auto request = makeRequest (exampleA);
    request.hits[0].seconds = request.startSeconds;
    request.hits[1].weight = 0;
    auto result = search (request);
    ASSERT_FALSE (result.tempos.empty());
    EXPECT_TRUE (result.tempos[0].landings[0].beforeStart);
    // Of the four hits, one is at the start and one has weight 0, which leaves two.
    EXPECT_EQ (result.tempos[0].hitsCounted, 2);
    EXPECT_EQ (result.warnings.size(), 1);
    EXPECT_FALSE (result.tempos[0].landings[1].beforeStart);

    // Tolerance 0 on a lattice usually catches nothing at all.
    request = makeRequest (exampleA);
    // The hit at frame 103, for example, sits exactly on beat k only at 1440k / 103 BPM, and no
    // such value from 60 to 180 is a multiple of 0.001.
    for (auto& hit : request.hits)
        hit.toleranceFrames = 0;
    EXPECT_TRUE (search (request).tempos.empty());

    // One tempo only; a step wider than the range with no lattice tempo inside it.
    request = makeRequest (exampleA);
    request.minBpm = request.maxBpm = Rational (112);
    result = search (request);
    ASSERT_EQ (result.tempos.size(), 1u);
    EXPECT_EQ (result.tempos[0].bpm, Rational (112));
    // Lattice tempos are multiples of the step, not steps up from the minimum. With a step of 1
    // the nearest are 112 and 113, both outside this range.
    request.minBpm = Rational (1121, 10);
    request.maxBpm = Rational (1122, 10);
    request.step = 1;
    EXPECT_TRUE (search (request).tempos.empty());

    struct Bad
    {
        std::function<void (TempoSearchRequest&)> change;
        const char* error;
    };
    // Each entry spoils one aspect of a valid request and expects the full message. A grid keeps
    // the bar length it was made for, so changing only the numerator puts the two in conflict.
    // 86401 seconds is one second past 24 hours. A tolerance with the denominator 2^100 - 1 must
    // be reported as out of range.
    const std::vector<Bad> bad {
        { [] (auto& r) { r.minBpm = 180, r.maxBpm = 60; }, "minimum above maximum" },
        { [] (auto& r) { r.minBpm = 0; }, "the lowest tempo must be above 0" },
        { [] (auto& r) { r.step = Rational (1, 100000); }, "the step must be 0 (exact) or at least 0.0001" },
        { [] (auto& r) { r.hits.clear(); }, "no hits" },
        { [] (auto& r)
          {
              for (auto& hit : r.hits)
                  hit.seconds = r.startSeconds - 1;
          },
          "every hit is at or before the start" },
        { [] (auto& r) { r.hits[2].weight = -1; }, "hit 3: negative weight" },
        { [] (auto& r) { r.rateLabel = "29.7"; }, "unknown frame rate \"29.7\" (one of: 23.976, 24, 25, "
                                                  "29.97, 29.97 DF, 30, 48, 50, 59.94, 59.94 DF, 60)" },
        { [] (auto& r) { r.meterNumerator = 3; }, "grid \"beat\" was made for another bar length" },
        { [] (auto& r) { r.hits[0].seconds = r.startSeconds + 86401; },
          "hit 1: more than 24 hours after the start" },
        { [] (auto& r) { r.hits[0].toleranceFrames = Rational (1, (brevicue::Int128 (1) << 100) - 1); },
          "inputs outside the exact range" },
    };
    for (const auto& entry : bad)
    {
        // A fresh request each time keeps one entry's change out of the next.
        auto changed = makeRequest (exampleA);
        entry.change (changed);
        EXPECT_EQ (brevicue::findTempos (changed).error, juce::String (entry.error));
    }
}

TEST (TempoFinder, StopsWhenAsked)
{
    // A long search (every 0.0001 BPM from 60 to 180 on a 1/32 grid): asked to stop at its second
    // poll, it returns at once, cancelled and without results.
    auto request = makeRequest (exampleA);
    request.step = Rational (1, 10000);
    request.grid = gridOf ("1/32", request);
    // The index stays within the four original hits while shifted copies are added behind them.
    // With 44 hits and about 1.2 million tempos there is plenty left to interrupt.
    for (int i = 0; i < 40; ++i)
    {
        // Held by value, because push_back may move the elements and leave a reference dangling.
        auto hit = request.hits[static_cast<size_t> (i % 4)];
        hit.seconds += Rational (i * 7);
        request.hits.push_back (hit);
    }
    int polls = 0;
    const auto result = brevicue::findTempos (request, [&polls] { return ++polls >= 2; });
    EXPECT_TRUE (result.cancelled);
    EXPECT_TRUE (result.tempos.empty());
    // Exactly 2: once the callback has returned true, the search must not ask again.
    EXPECT_EQ (polls, 2);

    polls = 0;
    // Even a shorter search must poll at least once and obey the first answer.
    const auto small = brevicue::findTempos (makeRequest (exampleA), [&polls] { return ++polls >= 1; });
    EXPECT_TRUE (small.cancelled);
    EXPECT_GE (polls, 1);
}

TEST (TempoFinder, RunsOnBackgroundThreadsWithTheSameResults)
{
    const auto first = makeRequest (exampleA);
    const auto second = makeRequest (exampleB (Rational (1, 1000)));
    // The answers from this thread come first as the reference; afterwards two threads run each
    // request at the same time.
    const auto expectedFirst = search (first);
    const auto expectedSecond = search (second);

    // Each thread writes only its own element and the requests are only read, so no lock is
    // needed.
    brevicue::TempoSearchResult results[4];
    std::vector<std::thread> threads;
    // i is captured by value because the loop changes it while threads may still be starting.
    // Calling findTempos instead of search keeps test assertions off the worker threads.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back ([&, i] { results[i] = brevicue::findTempos (i % 2 == 0 ? first : second); });
    // Joining makes the results ready to read, and it must come before the vector is destroyed,
    // since destroying a joinable std::thread ends the program.
    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < 4; ++i)
    {
        const auto& expected = i % 2 == 0 ? expectedFirst : expectedSecond;
        ASSERT_EQ (results[i].tempos.size(), expected.tempos.size());
        for (size_t rank = 0; rank < expected.tempos.size(); ++rank)
        {
            // Exact equality is right here: rational arithmetic has no rounding that could explain
            // a difference between runs.
            EXPECT_EQ (results[i].tempos[rank].bpm, expected.tempos[rank].bpm);
            EXPECT_EQ (results[i].tempos[rank].meanAbsErrorFrames, expected.tempos[rank].meanAbsErrorFrames);
        }
    }
}
