#include "BackdropCache.h"

#include <algorithm>
#include <limits>

namespace brevicue
{

namespace
{
/** Scales whose inverse is exact in floating point, so that the rectangles land on device pixels. */
bool copiesExactly (float scale)
{
    return scale == 1.0f || scale == 2.0f;
}

int toDevicePixels (int logical, float scale)
{
    return logical * static_cast<int> (scale);
}

/** Pixels of one colour next to each other along a device row, [begin, end). */
struct Run
{
    int begin;
    int end;
    juce::uint32 argb;
    int top; // the first row of the rectangle the run belongs to
};

bool continues (const Run& above, const Run& run)
{
    return above.begin == run.begin && above.end == run.end && above.argb == run.argb;
}

juce::uint32 argbAt (const juce::Image::BitmapData& pixels, int x, int y)
{
    return reinterpret_cast<const juce::PixelRGB*> (pixels.getPixelPointer (x, y))->getInARGBMaskOrder();
}

/** The row's runs, left to right; each starts a rectangle at `row`. */
void readRuns (const juce::Image::BitmapData& pixels, int row, std::vector<Run>& runs)
{
    runs.clear();
    for (int x = 0; x < pixels.width;)
    {
        const auto argb = argbAt (pixels, x, row);
        auto end = x + 1;
        while (end < pixels.width && argbAt (pixels, end, row) == argb)
            ++end;
        runs.push_back ({ x, end, argb, row });
        x = end;
    }
}

/** Rectangles of runs repeated row after row: a rectangle grows while the rows below it repeat
    its run, and is finished at the first row that does not. */
class PatchBuilder
{
public:
    PatchBuilder (std::vector<BackdropCache::Patch>& patchesToFill, std::size_t maximumPatches)
        : patches (patchesToFill)
        , maximum (maximumPatches)
    {
    }

    /** Takes the next row's runs; false once there are more rectangles than may be kept. */
    bool addRow (const std::vector<Run>& row, int y)
    {
        next.clear();
        std::size_t above = 0;
        for (const auto& run : row)
        {
            while (above < open.size() && open[above].begin < run.begin)
                finish (open[above++], y);

            if (above < open.size() && continues (open[above], run))
                next.push_back (open[above++]);
            else
                next.push_back (run);
        }
        while (above < open.size())
            finish (open[above++], y);

        std::swap (open, next);
        return patches.size() <= maximum;
    }

    void finishAll (int endRow)
    {
        for (const auto& run : open)
            finish (run, endRow);
        open.clear();
    }

private:
    void finish (const Run& run, int endRow)
    {
        patches.push_back ({ static_cast<std::uint16_t> (run.begin), static_cast<std::uint16_t> (run.top),
                             static_cast<std::uint16_t> (run.end - run.begin),
                             static_cast<std::uint16_t> (endRow - run.top), run.argb });
    }

    std::vector<BackdropCache::Patch>& patches;
    std::size_t maximum;
    std::vector<Run> open, next;
};
} // namespace

BackdropCache::BackdropCache (Painter painterToUse)
    : painter (std::move (painterToUse))
{
}

bool BackdropCache::canKeep (juce::Rectangle<int> bounds, float scale) const
{
    constexpr auto largest = static_cast<int> (std::numeric_limits<std::uint16_t>::max());
    return ! bounds.isEmpty() && bounds.getPosition() == juce::Point<int>() && copiesExactly (scale) &&
           toDevicePixels (bounds.getWidth(), scale) <= largest &&
           toDevicePixels (bounds.getHeight(), scale) <= largest;
}

/*  The drawing is made whole, with the context's origin where the window's is for a paint of the
    whole window: the gradients round a level differently at some pixels when their origin moves,
    so drawing it in pieces would not give the first frame's pixels. The image is let go once the
    rectangles are read off it. */
bool BackdropCache::render (juce::Rectangle<int> bounds, float scale)
{
    ++renderCount;
    patches.clear();

    juce::Image image (juce::Image::RGB, toDevicePixels (bounds.getWidth(), scale),
                       toDevicePixels (bounds.getHeight(), scale), false);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        painter (g, bounds);
    }

    PatchBuilder builder (patches, maximumBytes / sizeof (Patch));
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<Run> row;
    for (int y = 0; y < pixels.height; ++y)
    {
        readRuns (pixels, y, row);
        if (! builder.addRow (row, y))
        {
            patches = std::vector<Patch>();
            return false;
        }
    }
    builder.finishAll (pixels.height);

    std::sort (patches.begin(), patches.end(), [] (const Patch& a, const Patch& b) { return a.y < b.y; });
    patches.shrink_to_fit();
    return true;
}

void BackdropCache::fill (juce::Graphics& g, float scale) const
{
    juce::Graphics::ScopedSaveState inDevicePixels (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / scale));
    const auto clip = g.getClipBounds();

    juce::Colour current;
    for (const auto& patch : patches)
    {
        if (patch.y >= clip.getBottom())
            break;

        const juce::Rectangle<int> area (patch.x, patch.y, patch.width, patch.height);
        if (! area.intersects (clip))
            continue;

        const juce::Colour colour (patch.argb);
        if (colour != current || ! current.isOpaque())
        {
            g.setColour (colour);
            current = colour;
        }
        g.fillRect (area);
    }
}

void BackdropCache::draw (juce::Graphics& g, juce::Rectangle<int> bounds, const Layout& layout)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! canKeep (bounds, scale))
    {
        release();
        painter (g, bounds);
        return;
    }

    if (bounds != cachedBounds || scale != cachedScale || layout != cachedLayout)
    {
        cachedBounds = bounds;
        cachedScale = scale;
        cachedLayout = layout;
        render (bounds, scale);
    }

    // Nothing is kept where the drawing has more rectangles than may be kept.
    if (patches.empty())
        painter (g, bounds);
    else
        fill (g, scale);
}

void BackdropCache::release()
{
    patches = std::vector<Patch>();
    cachedBounds = {};
    cachedLayout = {};
    cachedScale = 0.0f;
}

std::size_t BackdropCache::getMemoryBytes() const noexcept
{
    return patches.capacity() * sizeof (Patch);
}

} // namespace brevicue
