#include "CsvFileWriter.h"

namespace brevicue
{

namespace
{
/** Writes the whole text and reports whether every byte reached the disk, so that a short write
    (full disk, vanished folder) never replaces a good file. */
bool writeWithWindowsLineEnds (const juce::File& destination, const juce::String& text)
{
    juce::FileOutputStream stream (destination);

    if (! stream.openedOk())
        return false;

    const auto written = stream.writeText (text, false, false, "\r\n");
    stream.flush();
    return written && stream.getStatus().wasOk();
}
} // namespace

bool writeCsvFile (const juce::File& file, const juce::String& csvText)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    // The temporary file lives beside the target, so the final step is a rename within one
    // file system: readers see either the old file or the complete new one.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    if (! writeWithWindowsLineEnds (temporary.getFile(), csvText))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace brevicue
