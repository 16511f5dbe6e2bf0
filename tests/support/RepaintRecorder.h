#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brevicue::test
{

/** A window stand-in on the desktop that draws as a real window does, without an X server: it
    collects the regions its components invalidate, and on request paints only those into a screen
    image it keeps, at a display scale, the way the platform's window paints its back buffer. What
    was not invalidated keeps what was painted before, so a region that changed without being
    invalidated shows up as stale pixels. */
class RepaintRecorder : public juce::Component
{
public:
    RepaintRecorder (juce::Component& contentToShow, float displayScale);
    ~RepaintRecorder() override;

    /** Everything invalidated since the last paint, in the content's coordinates. */
    juce::RectangleList<int> takeInvalidRegion();
    const juce::RectangleList<int>& getInvalidRegion() const;

    /** How often a component asked for what was invalidated to be painted at once, rather than
        on the window's next frame, and what was invalid at the last of those requests. */
    int getImmediatePaintCount() const;
    const juce::RectangleList<int>& getInvalidRegionAtLastImmediatePaint() const;

    /** Paints the invalidated regions into the screen image and forgets them. */
    void paintInvalidRegion();

    /** Invalidates the whole window and paints it. */
    void paintEverything();

    /** What the window shows, in device pixels. */
    const juce::Image& getScreen() const noexcept { return screen; }

    /** The whole window painted afresh into a new image, the same way. */
    juce::Image paintFreshScreen();

    void resized() override;

private:
    class Peer;

    juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindowToAttachTo) override;
    Peer& peer() const;
    void paintRegionInto (juce::Image& target, const juce::RectangleList<int>& region);

    juce::Component& content;
    float scale;
    juce::Image screen;
};

/** Pixels that differ between two images of the same size: how many, and the first one. */
struct PixelMismatch
{
    int count = 0;
    juce::Point<int> first;
};

/** The pixels whose channels differ by more than `tolerance` levels in at least one channel. */
PixelMismatch countPixelsApart (const juce::Image& actual, const juce::Image& expected, int tolerance);

} // namespace brevicue::test
