/*
 * Shows a component on a window peer that records invalidations instead of drawing, then paints
 * them into an image when asked. Repaint requests collect in the peer in unscaled window
 * coordinates; painting takes that list, scales it to device pixels and runs the peer's normal
 * paint handling through a clipped software renderer. A test can then compare the kept screen with
 * a freshly painted one through countPixelsApart to find stale pixels.
 */
#include "RepaintRecorder.h"

#include <algorithm>
#include <cstdlib>

namespace brevicue::test
{

class RepaintRecorder::Peer : public juce::ComponentPeer
{
public:
    Peer (juce::Component& owner, int windowStyle)
        : juce::ComponentPeer (owner, windowStyle)
        , bounds (owner.getBounds())
    {
    }

    juce::RectangleList<int> invalid;

    void repaint (const juce::Rectangle<int>& area) override
    {
        // Requests are clipped to the window and may overlap in this list; paintRegionInto
        // resolves the overlaps when it builds its device rectangles.
        invalid.addWithoutMerging (area.getIntersection (component.getLocalBounds()));
    }

    void paintInto (juce::LowLevelGraphicsContext& context) { handlePaint (context); }

    int immediatePaints = 0;
    juce::RectangleList<int> invalidAtImmediatePaint;

    // Recorded, not painted: the tests paint when they choose to.
    void performAnyPendingRepaintsNow() override
    {
        // A request with nothing invalid is not counted. The region is left in place, so a second
        // request before the next paint counts again.
        if (invalid.isEmpty())
            return;

        ++immediatePaints;
        // A copy, so it survives the clearing in takeInvalidRegion.
        invalidAtImmediatePaint = invalid;
    }
    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override
    {
        // With bounds at (10, 20), the local point (3, 4) becomes (13, 24); globalToLocal reverses
        // this.
        return p + bounds.getPosition().toFloat();
    }
    juce::Point<float> globalToLocal (juce::Point<float> p) override
    {
        return p - bounds.getPosition().toFloat();
    }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> localPos, bool) const override
    {
        return component.getLocalBounds().contains (localPos);
    }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return true; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

RepaintRecorder::RepaintRecorder (juce::Component& contentToShow, float displayScale)
    : content (contentToShow)
    , scale (displayScale)
{
    setOpaque (content.isOpaque());
    addAndMakeVisible (content);
    setBounds (content.getLocalBounds());
    addToDesktop (0);
    setVisible (true);
    resized();
}

RepaintRecorder::~RepaintRecorder()
{
    removeFromDesktop();
    // The content is held by reference and belongs to the caller, so it is detached, not deleted,
    // and must outlive this object.
    removeChildComponent (&content);
}

juce::ComponentPeer* RepaintRecorder::createNewPeer (int styleFlags, void*)
{
    return new Peer (*this, styleFlags);
}

RepaintRecorder::Peer& RepaintRecorder::peer() const
{
    // The cast holds because createNewPeer builds nothing but Peer. The recorder must be on the
    // desktop, since getPeer returns null otherwise.
    return *static_cast<Peer*> (getPeer());
}

void RepaintRecorder::resized()
{
    // A resize replaces the screen with a transparent image, so earlier painting is lost. A 200 by
    // 100 window at scale 1.5 gets 300 by 150 pixels.
    content.setBounds (getLocalBounds());
    screen = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) getWidth() * scale),
                          juce::roundToInt ((float) getHeight() * scale), true);
}

juce::RectangleList<int> RepaintRecorder::takeInvalidRegion()
{
    auto region = peer().invalid;
    peer().invalid.clear();
    return region;
}

const juce::RectangleList<int>& RepaintRecorder::getInvalidRegion() const
{
    return peer().invalid;
}

/*  As the platform's window does: the invalid rectangles are scaled to device pixels, cleared, and
    the window's component paints through a context clipped to them and scaled by the display's
    factor. */
void RepaintRecorder::paintRegionInto (juce::Image& target, const juce::RectangleList<int>& region)
{
    // Each rectangle grows outwards to whole pixels: at scale 1.5, x from 1 to 4 becomes 1.5 to 6,
    // which covers pixels 1 up to 6.
    juce::RectangleList<int> devicePixels;
    for (const auto& area : region)
        devicePixels.add (area.toFloat()
                              .transformedBy (juce::AffineTransform::scale (scale))
                              .getSmallestIntegerContainer());

    if (devicePixels.isEmpty())
        return;

    // Without clearing, content that is not opaque would blend with what was painted before.
    for (const auto& area : devicePixels)
        target.clear (area);

    // The clip is given in device pixels, so it goes in before the scale is applied.
    juce::LowLevelGraphicsSoftwareRenderer context (target, {}, devicePixels);
    context.addTransform (juce::AffineTransform::scale (scale));
    peer().paintInto (context);
}

int RepaintRecorder::getImmediatePaintCount() const
{
    return peer().immediatePaints;
}

const juce::RectangleList<int>& RepaintRecorder::getInvalidRegionAtLastImmediatePaint() const
{
    return peer().invalidAtImmediatePaint;
}

void RepaintRecorder::paintInvalidRegion()
{
    // The list is emptied before painting starts, so anything invalidated during the paint waits
    // for the next one.
    paintRegionInto (screen, takeInvalidRegion());
}

void RepaintRecorder::paintEverything()
{
    takeInvalidRegion();
    paintRegionInto (screen, juce::RectangleList<int> (getLocalBounds()));
}

juce::Image RepaintRecorder::paintFreshScreen()
{
    juce::Image fresh (juce::Image::ARGB, screen.getWidth(), screen.getHeight(), true);
    // Neither the kept screen nor the collected region is reset here, so a comparison does not
    // hide pending invalidations.
    paintRegionInto (fresh, juce::RectangleList<int> (getLocalBounds()));
    return fresh;
}

namespace
{
int channelDistance (juce::Colour a, juce::Colour b)
{
    // The largest single difference, not the sum: channels apart by 2, 5, 0 and 0 give 5.
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}
} // namespace

// Both images must have the same size, as the loops follow the first one. A difference equal to
// the tolerance still passes. The first mismatch is found row by row from the top, and stays at
// (0, 0) when the count is zero, so check the count before using it.
PixelMismatch countPixelsApart (const juce::Image& actual, const juce::Image& expected, int tolerance)
{
    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
    PixelMismatch mismatch;

    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
            if (channelDistance (a.getPixelColour (x, y), b.getPixelColour (x, y)) > tolerance)
                if (mismatch.count++ == 0)
                    mismatch.first = { x, y };

    return mismatch;
}

} // namespace brevicue::test
