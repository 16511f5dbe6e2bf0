#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>

namespace brevicue
{

/** A drawing that depends on nothing but its size (the main screen's backdrop and panels), kept as
    an image in device pixels, so that repainting a small region copies those pixels instead of
    blending the gradients again. The image is drawn again when the size or the display scale
    changes. It is kept only where the copy is exact (display scale 1 or 2) and the image fits the
    memory it may take; elsewhere the drawing is painted directly, with the same pixels. */
class BackdropCache
{
public:
    using Painter = std::function<void (juce::Graphics&, juce::Rectangle<int>)>;

    /** The most memory the image may take: about a 1440 x 1400 window at scale 1 (RGB). */
    static constexpr std::size_t maximumBytes = 6u * 1024u * 1024u;

    explicit BackdropCache (Painter painterToUse);

    /** Draws the drawing for `bounds` into g, from the image where it can. */
    void draw (juce::Graphics& g, juce::Rectangle<int> bounds);

    /** Lets go of the image, e.g. when the window has gone. */
    void release();

    /** What the image holds now: the bounds and scale it was drawn for, its memory, and how often it
        has been drawn. */
    juce::Rectangle<int> getCachedBounds() const noexcept { return cachedBounds; }
    float getCachedScale() const noexcept { return cachedScale; }
    std::size_t getMemoryBytes() const;
    int getRenderCount() const noexcept { return renderCount; }

private:
    bool canKeep (juce::Rectangle<int> bounds, float scale) const;
    void render (juce::Rectangle<int> bounds, float scale);

    Painter painter;
    juce::Image image;
    juce::Rectangle<int> cachedBounds;
    float cachedScale = 0.0f;
    int renderCount = 0;
};

} // namespace brevicue
