#include "BackdropCache.h"

namespace brevicue
{

namespace
{
/** Scales whose inverse is exact in floating point, so that the image lands on device pixels
    without resampling. */
bool copiesExactly (float scale)
{
    return scale == 1.0f || scale == 2.0f;
}

int toDevicePixels (int logical, float scale)
{
    return logical * static_cast<int> (scale);
}
} // namespace

BackdropCache::BackdropCache (Painter painterToUse)
    : painter (std::move (painterToUse))
{
}

bool BackdropCache::canKeep (juce::Rectangle<int> bounds, float scale) const
{
    if (bounds.isEmpty() || bounds.getPosition() != juce::Point<int>() || ! copiesExactly (scale))
        return false;

    // RGB: three bytes a pixel; the drawing is opaque.
    const auto bytes = static_cast<std::size_t> (toDevicePixels (bounds.getWidth(), scale)) *
                       static_cast<std::size_t> (toDevicePixels (bounds.getHeight(), scale)) * 3u;
    return bytes <= maximumBytes;
}

void BackdropCache::render (juce::Rectangle<int> bounds, float scale)
{
    image = juce::Image (juce::Image::RGB, toDevicePixels (bounds.getWidth(), scale),
                         toDevicePixels (bounds.getHeight(), scale), false);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        painter (g, bounds);
    }
    cachedBounds = bounds;
    cachedScale = scale;
    ++renderCount;
}

void BackdropCache::draw (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! canKeep (bounds, scale))
    {
        release();
        painter (g, bounds);
        return;
    }

    if (image.isNull() || bounds != cachedBounds || scale != cachedScale)
        render (bounds, scale);

    juce::Graphics::ScopedSaveState inDevicePixels (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / scale));
    g.drawImageAt (image, 0, 0);
}

void BackdropCache::release()
{
    image = {};
    cachedBounds = {};
    cachedScale = 0.0f;
}

std::size_t BackdropCache::getMemoryBytes() const
{
    if (image.isNull())
        return 0;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return static_cast<std::size_t> (pixels.lineStride) * static_cast<std::size_t> (image.getHeight());
}

} // namespace brevicue
