#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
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
    they may take; elsewhere the drawing is painted directly, with the same pixels.

    Making the rectangles means drawing the whole window once more. A window about to show its
    first frame asks for them ahead (`prepare`): they are made on a worker thread while the window
    is being mapped, and the first frame fills them like any later one. When only the layout
    changes, the worker makes them too, and the draws until they are made paint directly. */
class BackdropCache
{
public:
    /** Rectangles the drawing depends on besides its size, e.g. where a panel goes. */
    using Layout = std::vector<juce::Rectangle<int>>;

    /** Draws the drawing for a size and a layout. It is called on a worker thread as well as on
        the message thread, so it must draw from its arguments alone. */
    using Painter = std::function<void (juce::Graphics&, juce::Rectangle<int>, const Layout&)>;

    /** The most memory the rectangles may take. */
    static constexpr std::size_t maximumBytes = 6u * 1024u * 1024u;

    /** The most device rows one rectangle spans. */
    static constexpr int maximumPatchRows = 32;

    explicit BackdropCache (Painter painterToUse);
    ~BackdropCache();

    /** Starts making the rectangles for a size, a display scale and a layout on a worker thread,
        for a draw with them that is to come. Nothing is started for what is kept already or
        cannot be kept. */
    void prepare (juce::Rectangle<int> bounds, float scale, const Layout& layout = {});

    /** Draws the drawing for `bounds` and `layout` into g, from the rectangles where it can. When
        they are still being made for exactly these, it waits for them; otherwise it makes them. */
    void draw (juce::Graphics& g, juce::Rectangle<int> bounds, const Layout& layout = {});

    /** Lets go of the rectangles and of any being made, e.g. when the window has gone. */
    void release();

    /** What is kept now: the bounds and scale it was drawn for, its memory, and how often it has
        been drawn. */
    juce::Rectangle<int> getCachedBounds() const noexcept { return kept.bounds; }
    float getCachedScale() const noexcept { return kept.scale; }
    std::size_t getMemoryBytes() const noexcept;
    int getRenderCount() const noexcept { return renderCount; }

    /** One rectangle of one colour, in device pixels. */
    struct Patch
    {
        std::uint16_t x, y, width, height;
        juce::uint32 argb;
    };

    /** What a drawing is made for. */
    struct Key
    {
        juce::Rectangle<int> bounds;
        float scale = 0.0f;
        Layout layout;

        bool operator== (const Key& other) const;
        bool operator!= (const Key& other) const { return ! operator== (other); }
    };

private:
    class Worker;

    static bool canKeep (juce::Rectangle<int> bounds, float scale);
    std::vector<Patch> takeOrMake (const Key& key);
    bool onlyTheLayoutChanges (const Key& key) const;
    bool takeIfMade (const Key& key);
    bool isBeingMadeAhead (const Key& key);
    void drawDirectlyWhileMaking (juce::Graphics& g, const Key& key);
    void stopMakingAnyOtherThan (const Key& key);
    void fill (juce::Graphics& g, float scale) const;
    using PatchIterator = std::vector<Patch>::const_iterator;
    void fillWhereReached (juce::Graphics& g, juce::Rectangle<int> reached) const;
    static void fillPatches (juce::Graphics& g, juce::Rectangle<int> area, PatchIterator first,
                             PatchIterator last);
    std::pair<PatchIterator, PatchIterator> findPatchesMeetingRows (int top, int bottom) const;

    /** An area no larger than this many device pixels each way is filled without halving it. */
    static constexpr int smallestHalvedSide = 16;

    Painter painter;
    std::vector<Patch> patches;
    Key kept;
    std::optional<Key> drawingDirectly; // what the worker is making while draws paint directly
    int renderCount = 0;
    std::unique_ptr<Worker> worker;
};

} // namespace brevicue
