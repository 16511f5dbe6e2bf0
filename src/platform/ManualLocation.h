#pragma once

#include <juce_core/juce_core.h>

namespace brevicue
{

/** The manual inside an application bundle (bundle/Contents/Resources), or in Resources/ inside
    the executable's grandparent folder; an empty File when neither exists as a file. */
juce::File findManualFileFrom (const juce::File& applicationFile, const juce::File& executableFile);

/** The manual that ships with the running program, looked for from the application bundle and
    from the program's own file, however the program was started (through PATH, a link, a
    desktop entry); an empty File when there is none. */
juce::File findPackagedManual();

} // namespace brevicue
