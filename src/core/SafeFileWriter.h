#pragma once

#include <juce_core/juce_core.h>

namespace brevicue
{

/** How writing a file ended. */
enum class FileWriteOutcome
{
    written,
    exists, ///< the file was there and replacing it was not allowed
    failed  ///< could not write; an existing file is untouched
};

/** Writes through a temporary file beside the target and moves it into place only when complete,
    so a failed write never leaves a half-written or emptied file behind. */
FileWriteOutcome writeFileSafely (const juce::File& file, const juce::MemoryBlock& bytes,
                                  bool replaceExisting, juce::String& error);

} // namespace brevicue
