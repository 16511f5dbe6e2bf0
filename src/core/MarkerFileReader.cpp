/*
 * Takes marker data from a file, a stream or memory to a sorted MarkerList. Files are opened as
 * streams, streams are collected into one block under a size limit, and readMarkers decodes that
 * block, picks a format and hands the text to the matching reader. Failures are not thrown: they
 * come back as error diagnostics in the returned list.
 */
#include "MarkerFileReader.h"

#include "BrevicueCsvReader.h"
#include "EdlReader.h"
#include "MarkerCsvReader.h"
#include "ProToolsTextReader.h"

#include <algorithm>

namespace brevicue
{
namespace
{
MarkerList failedList (const juce::String& sourceName, const juce::String& message)
{
    MarkerList list;
    list.sourceName = sourceName;
    list.fail (0, message);
    return list;
}

// Counts 1024 * 1024 bytes as one MB and keeps one decimal: 1572864 bytes give "1.5 MB".
juce::String megabytes (juce::int64 bytes)
{
    return juce::String (static_cast<double> (bytes) / (1024.0 * 1024.0), 1) + " MB";
}

juce::String tooLargeMessage (juce::int64 bytes)
{
    return "too large for a marker file (" + megabytes (bytes) + "; the limit is " +
           megabytes (maxMarkerFileBytes) + ")";
}
} // namespace

// The first match wins, so the order matters. CSV comes last because it has no test of its own and
// takes whatever the others refuse.
MarkerFormat detectMarkerFormat (const std::string& utf8Text)
{
    if (looksLikeBrevicueCsv (utf8Text))
        return MarkerFormat::brevicue;

    if (looksLikeSessionText (utf8Text))
        return MarkerFormat::protools;

    if (looksLikeEdl (utf8Text))
        return MarkerFormat::edl;

    return MarkerFormat::csv;
}

MarkerList readMarkers (const void* data, size_t size, const juce::String& sourceName,
                        const MarkerReadOptions& options)
{
    MarkerList list;
    list.sourceName = sourceName;

    const auto decoded = decodeMarkerText (data, size, options.encoding);
    list.encoding = decoded.encoding;

    if (decoded.error.isNotEmpty())
    {
        list.fail (0, decoded.error);
        return list;
    }

    const auto text = decoded.text.toStdString();
    const auto format =
        options.format == MarkerFormat::automatic ? detectMarkerFormat (text) : options.format;

    switch (format)
    {
        case MarkerFormat::brevicue:
            readBrevicueCsvMarkers (text, options, list);
            break;
        case MarkerFormat::protools:
            readProToolsMarkers (text, options, list);
            break;
        case MarkerFormat::edl:
            readEdlMarkers (text, options, list);
            break;
        case MarkerFormat::csv:
        // Detection does not return automatic, so this label only completes the switch.
        case MarkerFormat::automatic:
            readCsvMarkers (text, options, list);
            break;
    }

    // Sorting the markers can add warnings about equal times, so it has to come before the
    // diagnostics are sorted.
    list.sortByTime();
    std::stable_sort (list.diagnostics.begin(), list.diagnostics.end(),
                      [] (const MarkerDiagnostic& a, const MarkerDiagnostic& b) { return a.line < b.line; });
    return list;
}

MarkerList readMarkerFile (const juce::File& file, const MarkerReadOptions& options)
{
    const auto name = file.getFileName();

    // existsAsFile is also false for a folder, so this test goes first to give the more exact
    // message.
    if (file.isDirectory())
        return failedList (name, "is a folder, not a marker file");

    if (! file.existsAsFile())
        return failedList (name, "no such file");

    // Refuses by the reported size before anything is read. readMarkerStream still counts the
    // bytes, which covers a file that grows meanwhile.
    if (file.getSize() > maxMarkerFileBytes)
        return failedList (name, tooLargeMessage (file.getSize()));

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return failedList (name, "cannot be read: " + stream.getStatus().getErrorMessage());

    return readMarkerStream (stream, name, options);
}

MarkerList readMarkerStream (juce::InputStream& stream, const juce::String& sourceName,
                             const MarkerReadOptions& options)
{
    juce::MemoryBlock bytes;
    constexpr size_t chunk = 1 << 16;
    char buffer[chunk];

    while (! stream.isExhausted())
    {
        const auto read = stream.read (buffer, static_cast<int> (chunk));

        // A stream may deliver nothing without reporting its end, and the loop would then never
        // finish.
        if (read <= 0)
            break;

        // Checked before appending, so the block never exceeds the limit. The size in the message
        // is what had been read by then, not the total length of the stream.
        if (static_cast<juce::int64> (bytes.getSize()) + read > maxMarkerFileBytes)
            return failedList (sourceName,
                               tooLargeMessage (static_cast<juce::int64> (bytes.getSize()) + read));

        bytes.append (buffer, static_cast<size_t> (read));
    }

    return readMarkers (bytes.getData(), bytes.getSize(), sourceName, options);
}

} // namespace brevicue
