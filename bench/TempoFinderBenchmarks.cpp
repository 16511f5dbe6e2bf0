// The tempo search against brute force over the step's lattice: hit counts from a short cue to a
// long one, grids from the beat to 1/16 and triplets, 60-180 BPM at steps 1, 0.001 and exact.

#include "TempoFinder.h"

#include <benchmark/benchmark.h>

#include <random>

namespace brevicue::bench
{
namespace
{
const char* const gridTexts[] = { "beat", "1/16", "triplet" };
const char* const stepNames[] = { "step 1", "step 0.001", "exact" };

/** Hits of a cue made at 112 BPM on the grid, rounded to frames at 24 fps and spread over about
    five minutes, the same for every run. */
TempoSearchRequest makeRequest (int hitCount, int gridIndex, int stepIndex)
{
    TempoSearchRequest request;
    request.rateLabel = "24";
    request.startSeconds = 3600;
    request.step = stepIndex == 0 ? Rational (1) : (stepIndex == 1 ? Rational (1, 1000) : Rational (0));
    juce::String error;
    request.grid = *GridSpec::parse (gridTexts[gridIndex], Rational (4), Rational (1, 4), error);

    std::mt19937 random (1234u + static_cast<unsigned> (hitCount));
    const auto& offsets = request.grid.offsets;
    std::uniform_int_distribution<int> pointIndex (0, static_cast<int> (offsets.size()) - 1);
    const Rational secondsPerBeat (60, 112);
    const auto bars = 140; // about 300 s at 112 BPM
    std::uniform_int_distribution<int> barIndex (1, bars);
    for (int i = 0; i < hitCount; ++i)
    {
        const auto beats =
            Rational (barIndex (random) * 4) + offsets[static_cast<size_t> (pointIndex (random))];
        const auto frame = (beats * secondsPerBeat * Rational (24)).roundHalfEven();
        TempoHit hit;
        hit.seconds = request.startSeconds + Rational (frame, 24);
        request.hits.push_back (hit);
    }
    return request;
}

void setLabel (benchmark::State& state, std::int64_t evaluated)
{
    const auto hits = state.range (0);
    state.SetLabel (std::to_string (hits) + " hits, " + gridTexts[state.range (1)] + ", " +
                    stepNames[state.range (2)]);
    state.counters["tempos"] = static_cast<double> (evaluated);
}

void BM_TempoFinder (benchmark::State& state)
{
    const auto request = makeRequest (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)),
                                      static_cast<int> (state.range (2)));
    std::int64_t evaluated = 0;
    for (auto _ : state)
    {
        const auto result = findTempos (request);
        evaluated = result.temposEvaluated;
        benchmark::DoNotOptimize (result.tempos.data());
    }
    setLabel (state, evaluated);
}

/** Every tempo of the lattice evaluated on its own (for "exact", the 0.001 lattice). */
void BM_TempoBruteForce (benchmark::State& state)
{
    auto request = makeRequest (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)),
                                static_cast<int> (state.range (2)));
    if (request.step.isZero())
        request.step = Rational (1, 1000);
    std::int64_t evaluated = 0;
    for (auto _ : state)
    {
        const auto result = findTemposOverWholeLattice (request);
        evaluated = result.temposEvaluated;
        benchmark::DoNotOptimize (result.tempos.data());
    }
    setLabel (state, evaluated);
}

// Each case's search and brute force are registered, and so run, side by side: the machine's
// speed drifts over a run of minutes, and the budget is their ratio.
[[maybe_unused]] const bool registered = []
{
    for (const auto hits : { 4, 20, 50, 200 })
        for (int grid = 0; grid < 3; ++grid)
            for (int step = 0; step < 3; ++step)
            {
                benchmark::RegisterBenchmark ("BM_TempoFinder", BM_TempoFinder)
                    ->Args ({ hits, grid, step })
                    ->Unit (benchmark::kMillisecond);
                benchmark::RegisterBenchmark ("BM_TempoBruteForce", BM_TempoBruteForce)
                    ->Args ({ hits, grid, step })
                    ->Unit (benchmark::kMillisecond)
                    ->Iterations (1);
            }
    return true;
}();
} // namespace
} // namespace brevicue::bench

BENCHMARK_MAIN();
