// Time model, calculation engine and application state: the work behind every keystroke, copy and
// export, measured without any drawing.

#include "BenchTimeline.h"

#include "AppState.h"
#include "CalculationEngine.h"
#include "FrameRateOption.h"
#include "Timecode.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <map>
#include <memory>

namespace brevicue::bench
{
namespace
{
const FrameRateOption& rateAt (const benchmark::State& state)
{
    return getFrameRateOptions()[static_cast<size_t> (state.range (0))];
}

/** Turns a per-iteration total over `count` items into the time per item in the report. */
benchmark::Counter perItem (int count)
{
    return benchmark::Counter (static_cast<double> (count),
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void timecodeRates (benchmark::internal::Benchmark* benchmark)
{
    for (int index = 0; index < static_cast<int> (getFrameRateOptions().size()); ++index)
        benchmark->Arg (index);
}

// --- Timecode ------------------------------------------------------------------------------------

void BM_TimecodeToSeconds (benchmark::State& state)
{
    const auto& rate = rateAt (state);
    const juce::String text = rate.dropFrame ? "01:23:45;12" : "01:23:45:12";

    for (auto _ : state)
        benchmark::DoNotOptimize (Timecode::toSeconds (text, rate));

    state.SetLabel (rate.label.toStdString());
}
BENCHMARK (BM_TimecodeToSeconds)->Apply (timecodeRates);

void BM_TimecodeFromSeconds (benchmark::State& state)
{
    const auto& rate = rateAt (state);
    double seconds = 5025.48;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (Timecode::fromSeconds (seconds, rate));
        benchmark::ClobberMemory();
    }

    state.SetLabel (rate.label.toStdString());
}
BENCHMARK (BM_TimecodeFromSeconds)->Apply (timecodeRates);

/** A field commit: a bare digit entry parsed, carried at the rate and written back. */
void BM_TimecodeNormalizeInput (benchmark::State& state)
{
    const auto& rate = rateAt (state);
    const juce::String typed = "1234567";

    for (auto _ : state)
        benchmark::DoNotOptimize (Timecode::normalizeInput (typed, rate));

    state.SetLabel (rate.label.toStdString());
}
BENCHMARK (BM_TimecodeNormalizeInput)->Apply (timecodeRates);

/** Every keystroke in a timecode field passes through here. */
void BM_TimecodeSanitizeInput (benchmark::State& state)
{
    const juce::String typed = "12 34 56 78";

    for (auto _ : state)
        benchmark::DoNotOptimize (Timecode::sanitizeInput (typed));
}
BENCHMARK (BM_TimecodeSanitizeInput);

// --- Calculation engine ----------------------------------------------------------------------------

SegmentData segmentFor (CalcMode mode, bool musicalMode)
{
    auto segment = makeDefaultSegment (1);
    segment.frameRateLabel = "29.97 DF";
    segment.tempoBpm = 117.0;
    segment.bars = 9;
    segment.resolvedDurationSeconds = 37.3;
    segment.mode = mode;
    segment.musicalMode = musicalMode;
    return segment;
}

void BM_Calculate (benchmark::State& state)
{
    const auto mode = static_cast<CalcMode> (state.range (0));
    const auto musicalMode = state.range (1) != 0;
    const auto segment = segmentFor (mode, musicalMode);
    const CalculationEngine engine;

    for (auto _ : state)
        benchmark::DoNotOptimize (engine.calculate (segment));

    state.SetLabel ((modeToDisplayString (mode) + (musicalMode ? ", musical" : "")).toStdString());
}
BENCHMARK (BM_Calculate)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } });

// --- Application state -------------------------------------------------------------------------------

/** One state per size for the whole run: growing a state to 10,000 segments through the public
    operations takes a while, and every benchmark below only reads or rebuilds it. Emptied before
    the message manager goes. */
std::map<int, std::unique_ptr<AppState>> states;

AppState& timelineOf (int count)
{
    auto& slot = states[count];

    if (slot == nullptr)
    {
        slot = std::make_unique<AppState>();
        growTimeline (*slot, count);
    }
    return *slot;
}

/** An edit that changes nothing still rebuilds the whole timeline and posts a change: this is the
    model's share of every keystroke. */
void BM_AppStateRebuild (benchmark::State& state)
{
    const auto count = static_cast<int> (state.range (0));
    auto& appState = timelineOf (count);

    for (auto _ : state)
        appState.updateSegment (0, nullptr);

    state.counters["per_segment"] = perItem (count);
}
BENCHMARK (BM_AppStateRebuild)->Arg (1)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMicrosecond);

void BM_BuildCsvExport (benchmark::State& state)
{
    const auto count = static_cast<int> (state.range (0));
    const auto& appState = timelineOf (count);

    for (auto _ : state)
        benchmark::DoNotOptimize (appState.buildCsvExport());

    state.counters["per_segment"] = perItem (count);
}
BENCHMARK (BM_BuildCsvExport)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);

void BM_BuildClipboardSummary (benchmark::State& state)
{
    const auto count = static_cast<int> (state.range (0));
    const auto& appState = timelineOf (count);

    for (auto _ : state)
        benchmark::DoNotOptimize (appState.buildClipboardSummary());

    state.counters["per_segment"] = perItem (count);
}
BENCHMARK (BM_BuildClipboardSummary)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace brevicue::bench

int main (int argc, char** argv)
{
    // Change messages need a message queue to be posted to; nothing here ever dispatches them, and
    // a change already pending is not posted again.
    juce::MessageManager::getInstance();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    brevicue::bench::states.clear();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return 0;
}
