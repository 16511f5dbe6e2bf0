/*
 * Paints one solid colour over its whole area, as the opaque flag requires.
 */
#include "MainComponent.h"

namespace brevicue
{

MainComponent::MainComponent()
{
    setOpaque (true);
    setSize (1280, 860);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (11, 15, 17));
}

} // namespace brevicue
