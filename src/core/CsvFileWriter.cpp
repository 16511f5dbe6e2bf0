/*
 * Converts LF text to CR LF UTF-8 bytes in memory, hands the complete block to the safe file
 * writer and reduces its outcome to a bool.
 */
#include "CsvFileWriter.h"

#include "SafeFileWriter.h"

namespace brevicue
{

namespace
{
juce::MemoryBlock utf8WithWindowsLineEnds (const juce::String& text)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    out.writeText (text, false, false, "\r\n");
    // Flushing trims the block to the bytes actually written; until then it may be larger.
    out.flush();
    return bytes;
}
} // namespace

bool writeCsvFile (const juce::File& file, const juce::String& csvText)
{
    if (file == juce::File())
        return false;

    juce::String ignoredReason;
    return writeFileSafely (file, utf8WithWindowsLineEnds (csvText), true, ignoredReason) ==
           FileWriteOutcome::written;
}

} // namespace brevicue
