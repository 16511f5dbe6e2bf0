#include "ClipReach.h"

#include <gtest/gtest.h>

namespace brevicue
{
namespace
{

// Two small regions far apart, as a key's repaint leaves them: their bounds hold everything
// between them, the clip itself holds none of it.
TEST (ClipReach, SeesTheClipsRegionsNotTheirBoundsAtEitherScale)
{
    const struct
    {
        const char* name;
        juce::Rectangle<int> area;
        bool reached;
        juce::Rectangle<int> reach;
    } cases[] {
        { "between the regions", { 60, 60, 40, 40 }, false, {} },
        { "over the first region's corner", { 15, 15, 10, 10 }, true, { 15, 15, 5, 5 } },
        { "across both", { 0, 0, 200, 200 }, true, { 10, 10, 170, 170 } },
        { "touching an edge without overlapping", { 20, 10, 10, 10 }, false, {} },
        { "empty", { 15, 15, 0, 0 }, false, {} },
    };

    for (const int scale : { 1, 2 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at scale " + juce::String (scale));
            juce::Image image (juce::Image::ARGB, 200 * scale, 200 * scale, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            juce::RectangleList<int> clip ({ 10, 10, 10, 10 });
            clip.add ({ 170, 170, 10, 10 });
            g.reduceClipRegion (clip);

            EXPECT_EQ (clipReaches (g, c.area), c.reached);
            EXPECT_EQ (findClipReach (g, c.area), c.reach);
            EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (10, 10, 170, 170))
                << "the clip is left as it was";
        }
}

} // namespace
} // namespace brevicue
