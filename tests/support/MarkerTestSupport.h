/*
 * Shortcuts that pass marker text, from a fixture on disk or a string in memory, to the marker
 * readers, and that turn labels and diagnostics into values a test can compare.
 */
#pragma once

#include "MarkerFileReader.h"
#include "TimeBase.h"

#include <gtest/gtest.h>

#include <string>

namespace brevicue::test
{

inline juce::File markerFixture (const char* name)
{
    return juce::File (BREVICUE_SOURCE_DIR).getChildFile ("tests/fixtures/markers").getChildFile (name);
}

inline MarkerList readFixture (const char* name, MarkerReadOptions options = {})
{
    return readMarkerFile (markerFixture (name), options);
}

inline MarkerList readText (const std::string& text, MarkerReadOptions options = {})
{
    // The size travels with the pointer, so text containing zero bytes is handed over whole.
    return readMarkers (text.data(), text.size(), "test.txt", options);
}

inline MarkerReadOptions atRate (const char* rate, MarkerFormat format = MarkerFormat::automatic)
{
    MarkerReadOptions options;
    options.rateLabel = rate;
    options.format = format;
    return options;
}

/** Seconds of a label at a rate under the smpte clock (or the clock given). */
inline Rational labelSeconds (const char* label, const char* rate, TimecodeClock clock = TimecodeClock::smpte)
{
    juce::String error;
    const auto seconds = TimeBase::forRate (rate, clock)->labelToSeconds (label, error);
    // EXPECT_TRUE reports a failed conversion without stopping the test; the default Rational
    // below then lets the caller carry on.
    EXPECT_TRUE (seconds.has_value()) << label << " at " << rate << ": " << error;
    return seconds.value_or (Rational {});
}

inline juce::String allDiagnostics (const MarkerList& list)
{
    return list.diagnosticLines().joinIntoString ("\n");
}

} // namespace brevicue::test
