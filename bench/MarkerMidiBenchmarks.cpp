// Marker files in and MIDI files out at the size of a very long spotting list: reading a
// 100,000-marker CSV from disk, and building and writing its MIDI file.

#include "MarkerFileReader.h"
#include "MidiExport.h"

#include <benchmark/benchmark.h>

namespace brevicue::bench
{
namespace
{
// Sets both how many rows the generator writes and how many the read benchmark expects back. The
// CSV's file name spells the number out and an existing file is reused, so changing this alone
// leaves the old file in place and the read check fails.
constexpr int markerCount = 100000;

juce::File scratchFolder()
{
    auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brevicue-bench-markers");
    folder.createDirectory();
    return folder;
}

/** One marker every 13 frames at 24 fps from 01:00:00:00, named and commented, as a picture
    editor's CSV export writes them. */
juce::File markerCsv()
{
    const auto file = scratchFolder().getChildFile ("markers-100000.csv");

    // Reuse goes by name alone: after a change to the row format below, delete the old file or it
    // is still the one measured.
    if (file.existsAsFile())
        return file;

    juce::MemoryOutputStream out;
    out << "Marker Name,Description,Record In\n";

    for (int i = 0; i < markerCount; ++i)
    {
        // Row 0 is frame 86400, 01:00:00:00; row 1 is 86413, 01:00:00:13; the last row is 1386387,
        // 16:02:46:03, so the hours never pass 23.
        const auto frames = 3600 * 24 + i * 13;
        const auto label = juce::String::formatted ("%02d:%02d:%02d:%02d", frames / 86400, frames / 1440 % 60,
                                                    frames / 24 % 60, frames % 24);
        // The description holds a comma, so without its quotes the timecode would land one column
        // too far right.
        out << "Hit " << i + 1 << ",\"picture cue, take " << i % 7 << "\"," << label << "\n";
    }

    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

MarkerReadOptions csvOptions()
{
    MarkerReadOptions options;
    options.rateLabel = "24";
    return options;
}

void BM_ReadMarkerCsv (benchmark::State& state)
{
    const auto file = markerCsv();
    std::size_t markers = 0;

    for (auto _ : state)
    {
        const auto list = readMarkerFile (file, csvOptions());
        markers = list.markers.size();
        benchmark::DoNotOptimize (list.markers.data());
    }

    // Checked after the timed loop, so a partial read is reported as an error, not as a fast
    // result.
    if (markers != static_cast<std::size_t> (markerCount))
        state.SkipWithError ("not every marker was read");

    state.counters["markers"] = static_cast<double> (markers);
}
BENCHMARK (BM_ReadMarkerCsv)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_WriteMidiFile (benchmark::State& state)
{
    // Reading the markers and filling the request happen before the loop, leaving only the export
    // and the file write in the timing.
    const auto list = readMarkerFile (markerCsv(), csvOptions());
    MidiExportRequest request;
    request.rateLabel = "24";
    request.startLabel = "01:00:00:00";
    request.bpm = Rational (111957, 1000);

    for (const auto& marker : list.markers)
        request.hits.push_back ({ marker.name, marker.seconds });

    const auto target = scratchFolder().getChildFile ("markers-100000.mid");
    std::size_t bytes = 0;

    for (auto _ : state)
    {
        const auto result = exportMidi (request);
        juce::String error;

        // SkipWithError does not leave the loop body: this pass still finishes, then the loop
        // ends.
        if (writeFileSafely (target, result.fileBytes, true, error) != FileWriteOutcome::written)
            state.SkipWithError (error.toRawUTF8());

        bytes = result.fileBytes.getSize();
    }

    state.counters["markers"] = static_cast<double> (request.hits.size());
    state.counters["bytes"] = static_cast<double> (bytes);
}
BENCHMARK (BM_WriteMidiFile)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace
} // namespace brevicue::bench

BENCHMARK_MAIN();
