#pragma once

#include <juce_core/juce_core.h>

namespace brevicue
{

/** Writes CSV text (LF line breaks) to a file as UTF-8 without byte-order mark, with CR LF line
    ends. The new content goes to a temporary file beside the target first, so an existing file
    is only replaced once the new one is completely written. Returns false when the file could not
    be written; the target is then left as it was. */
bool writeCsvFile (const juce::File& file, const juce::String& csvText);

} // namespace brevicue
