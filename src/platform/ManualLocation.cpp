#include "ManualLocation.h"

#include <initializer_list>

namespace brevicue
{

namespace
{
juce::File firstExistingFile (std::initializer_list<juce::File> candidates)
{
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;

    return {};
}
} // namespace

juce::File findManualFileFrom (const juce::File& applicationFile, const juce::File& executableFile)
{
    const auto manualName = "brevicue_manual.html";
    return firstExistingFile (
        { applicationFile.getChildFile ("Contents").getChildFile ("Resources").getChildFile (manualName),
          executableFile.getParentDirectory()
              .getParentDirectory()
              .getChildFile ("Resources")
              .getChildFile (manualName) });
}

juce::File findPackagedManual()
{
    // The executable as the system ran it: the application-file location is derived from how the
    // program was called, which is a bare name when it was started through PATH.
    return findManualFileFrom (juce::File::getSpecialLocation (juce::File::currentApplicationFile),
                               juce::File::getSpecialLocation (juce::File::hostApplicationPath));
}

} // namespace brevicue
