#include "ClipReach.h"

namespace brevicue
{

juce::Rectangle<int> findClipReach (juce::Graphics& g, juce::Rectangle<int> area)
{
    const juce::Graphics::ScopedSaveState probe (g);
    return ! area.isEmpty() && g.reduceClipRegion (area) ? g.getClipBounds() : juce::Rectangle<int>();
}

bool clipReaches (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The bounds answer "no" exactly; only their "yes" needs the closer look.
    return g.clipRegionIntersects (area) && ! findClipReach (g, area).isEmpty();
}

} // namespace brevicue
