#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace brevicue
{

/** A drawing that depends on nothing but its size and a few rectangles of layout (the main
    screen's backdrop and panels), kept so that repainting a small region fills that region with
    the drawing's pixels instead of blending the gradients again.

    The drawing is opaque and made of vertical gradients, so most of it is long runs of one colour
    along a device row, repeated row after row: it is kept as opaque rectangles of one colour each,
    in device pixels, which take a small part of the memory an image would and are filled as fast.
    It is drawn again when the size, the display scale or the layout changes. It is kept only
    where the rectangles land exactly on device pixels (display scale 1 or 2) and fit the memory
    they may take; elsewhere the drawing is painted directly, with the same pixels. */
class BackdropCache
{
public:
    using Painter = std::function<void (juce::Graphics&, juce::Rectangle<int>)>;

    /** Rectangles the drawing depends on besides its size, e.g. where a panel goes. */
    using Layout = std::vector<juce::Rectangle<int>>;

    /** The most memory the rectangles may take. */
    static constexpr std::size_t maximumBytes = 6u * 1024u * 1024u;

    explicit BackdropCache (Painter painterToUse);

    /** Draws the drawing for `bounds` and `layout` into g, from the rectangles where it can. */
    void draw (juce::Graphics& g, juce::Rectangle<int> bounds, const Layout& layout = {});

    /** Lets go of the rectangles, e.g. when the window has gone. */
    void release();

    /** What is kept now: the bounds and scale it was drawn for, its memory, and how often it has
        been drawn. */
    juce::Rectangle<int> getCachedBounds() const noexcept { return cachedBounds; }
    float getCachedScale() const noexcept { return cachedScale; }
    std::size_t getMemoryBytes() const noexcept;
    int getRenderCount() const noexcept { return renderCount; }

    /** One rectangle of one colour, in device pixels. */
    struct Patch
    {
        std::uint16_t x, y, width, height;
        juce::uint32 argb;
    };

private:
    bool canKeep (juce::Rectangle<int> bounds, float scale) const;
    bool render (juce::Rectangle<int> bounds, float scale);
    void fill (juce::Graphics& g, float scale) const;

    Painter painter;
    std::vector<Patch> patches;
    juce::Rectangle<int> cachedBounds;
    Layout cachedLayout;
    float cachedScale = 0.0f;
    int renderCount = 0;
};

} // namespace brevicue
