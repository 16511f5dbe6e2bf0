#pragma once

// Properties every marker reader keeps whatever the bytes: markers sorted by time, none before
// 00:00:00:00, each pointing at a line of the text, and every diagnostic naming the source and
// a line that exists.

#include "FuzzSupport.h"

#include "MarkerFileReader.h"

namespace brevicue::fuzz
{

inline int countLines (const std::uint8_t* bytes, size_t size)
{
    int lines = 1;

    for (size_t i = 0; i < size; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == size || bytes[i + 1] != '\n')))
            ++lines;

    return lines;
}

inline void checkMarkerList (const MarkerList& list, const std::uint8_t* bytes, size_t size)
{
    // UTF-16 halves the bytes per line break; the byte count bounds every encoding.
    const auto maxLine = countLines (bytes, size) + static_cast<int> (size / 2);
    const auto context = [&] { return list.diagnosticLines().joinIntoString ("\n"); };

    for (size_t i = 0; i < list.markers.size(); ++i)
    {
        const auto& marker = list.markers[i];
        FUZZ_CHECK (marker.seconds.sign() >= 0, context());
        FUZZ_CHECK (marker.line >= 1 && marker.line <= maxLine, context());

        if (i > 0)
            FUZZ_CHECK (list.markers[i - 1].seconds <= marker.seconds, context());
    }

    for (const auto& diagnostic : list.diagnostics)
    {
        FUZZ_CHECK (diagnostic.line >= 0 && diagnostic.line <= maxLine, context());
        FUZZ_CHECK (diagnostic.message.isNotEmpty(), context());
        FUZZ_CHECK (diagnostic.toString (list.sourceName).startsWith (list.sourceName + ":"), context());
    }
}

/** Reads the bytes in one format at a rate picked by the first byte. */
inline int fuzzMarkerFormat (const std::uint8_t* bytes, size_t size, MarkerFormat format)
{
    static const char* const rates[] = { "24", "25", "29.97 DF", "23.976", "59.94 DF", "" };

    MarkerReadOptions options;
    options.format = format;

    if (size > 0)
    {
        options.rateLabel = rates[bytes[0] % 6];
        options.clock = (bytes[0] & 0x40) != 0 ? TimecodeClock::app : TimecodeClock::smpte;
        options.edlHits = static_cast<EdlHits> ((bytes[0] >> 3) % 3);

        if ((bytes[0] & 0x80) != 0)
            options.sampleRate = Rational (48000);
    }

    const auto list = readMarkers (bytes, size, "fuzz", options);
    checkMarkerList (list, bytes, size);
    return 0;
}

} // namespace brevicue::fuzz
