#pragma once

#include "MarkerList.h"
#include "MarkerReadOptions.h"

#include <juce_core/juce_core.h>

namespace brevicue
{

/** Marker files larger than this are refused rather than read into memory. */
constexpr juce::int64 maxMarkerFileBytes = 32 * 1024 * 1024;

/** The format of decoded text: the project's own CSV header, then a session-information export
    with a markers listing, then an edit decision list, else delimited or plain text. */
MarkerFormat detectMarkerFormat (const std::string& utf8Text);

/** Decodes the bytes, finds the format (unless the options force one), reads the markers and
    sorts them by time. `sourceName` prefixes every diagnostic. */
MarkerList readMarkers (const void* data, size_t size, const juce::String& sourceName,
                        const MarkerReadOptions& options);

/** Reads a file (refusing one that is missing, a folder, unreadable or too large). */
MarkerList readMarkerFile (const juce::File& file, const MarkerReadOptions& options);

/** Reads a stream to its end, such as standard input, under the same size limit. */
MarkerList readMarkerStream (juce::InputStream& stream, const juce::String& sourceName,
                             const MarkerReadOptions& options);

} // namespace brevicue
