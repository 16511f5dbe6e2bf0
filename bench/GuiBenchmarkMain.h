#pragma once

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brevicue::bench
{

/** The main of a benchmark program that needs the framework's GUI: runs the benchmarks named on
    the command line, then `releaseKept` while the framework still runs, so that screens and
    windows the benchmarks keep between runs are gone before it shuts down. */
inline int runGuiBenchmarks (int argc, char** argv, const std::function<void()>& releaseKept = {})
{
    juce::ScopedJuceInitialiser_GUI framework;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (releaseKept)
        releaseKept();

    return 0;
}

} // namespace brevicue::bench
