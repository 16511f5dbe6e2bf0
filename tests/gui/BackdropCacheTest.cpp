// The kept backdrop is a copy of the drawing it stands for: the same pixels as painting directly,
// wherever the window paints (the whole of it or a clipped region, ARGB or RGB back buffer, scale 1
// and 2), drawn again only when the size, the scale or the layout changes, and not kept where it
// would take too much memory or could not land on device pixels. Asked for ahead, or for a new
// layout, it is made on a worker thread, and only what was asked for last, and not let go since,
// is used.

#include "BackdropCache.h"
#include "HeapSettings.h"
#include "MainScreenBackdrop.h"
#include "MainScreenLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using brevicue::BackdropCache;

namespace
{
void paintScreenBackground (juce::Graphics& g, juce::Rectangle<int> bounds, const BackdropCache::Layout& = {})
{
    brevicue::paintBackdrop (g, bounds);
    brevicue::paintMainScreenPanels (g, brevicue::detail::computeMainScreenPanels (bounds));
}

/** Paints into an image of the size in device pixels, as a window's back buffer is painted: the
    context scaled by the display's factor and, when given, clipped to a region. */
template <typename Paint>
juce::Image paintWindow (juce::Image::PixelFormat format, juce::Rectangle<int> bounds, float scale,
                         const juce::RectangleList<int>& clip, Paint&& paint)
{
    juce::Image image (format, bounds.getWidth() * (int) scale, bounds.getHeight() * (int) scale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (! clip.isEmpty())
        g.reduceClipRegion (clip);
    paint (g);
    return image;
}

template <typename Paint>
juce::Image paintWindow (juce::Image::PixelFormat format, juce::Rectangle<int> bounds, float scale,
                         std::optional<juce::Rectangle<int>> clip, Paint&& paint)
{
    return paintWindow (format, bounds, scale,
                        clip ? juce::RectangleList<int> (*clip) : juce::RectangleList<int>(),
                        std::forward<Paint> (paint));
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            different += first.getPixelColour (x, y) != second.getPixelColour (x, y) ? 1 : 0;
    return different;
}

struct CopyCase
{
    int width;
    int height;
    float scale;
    juce::Image::PixelFormat format;
    juce::RectangleList<int> clip; // none when empty
};

/** Pixels outside `region` (in device pixels) that are not the cleared image's. */
int countPixelsPaintedOutside (const juce::Image& image, const juce::RectangleList<int>& region)
{
    const auto cleared = juce::Image (image.getFormat(), 1, 1, true).getPixelAt (0, 0);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int painted = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            painted += ! region.containsPoint ({ x, y }) && pixels.getPixelColour (x, y) != cleared ? 1 : 0;
    return painted;
}

class BackdropCacheCopy : public ::testing::TestWithParam<CopyCase>
{
};
} // namespace

// A clipped copy is compared inside the clip with an unclipped direct paint: a clipped direct
// paint may itself blend the pixels along the clip's edges a level apart. A clip of regions far
// apart (a field, a line of the result, a card) is filled in each and nowhere between them.
TEST_P (BackdropCacheCopy, DrawsTheSamePixelsAsPaintingDirectly)
{
    const auto& c = GetParam();
    const juce::Rectangle<int> bounds (c.width, c.height);
    BackdropCache cache (paintScreenBackground);

    const auto direct = paintWindow (c.format, bounds, c.scale, std::nullopt,
                                     [&] (juce::Graphics& g) { paintScreenBackground (g, bounds); });
    const auto copied =
        paintWindow (c.format, bounds, c.scale, c.clip, [&] (juce::Graphics& g) { cache.draw (g, bounds); });

    ASSERT_GT (cache.getMemoryBytes(), 0u) << "the case must go through the kept rectangles";

    auto compared = c.clip.isEmpty() ? juce::RectangleList<int> (bounds) : c.clip;
    compared.scaleAll ((int) c.scale);
    for (const auto& area : compared)
        EXPECT_EQ (countDifferentPixels (copied.getClippedImage (area), direct.getClippedImage (area)), 0)
            << "in " << area.toString();
    EXPECT_EQ (countPixelsPaintedOutside (copied, compared), 0);
}

juce::RectangleList<int> regions (std::initializer_list<juce::Rectangle<int>> areas)
{
    juce::RectangleList<int> list;
    for (const auto& area : areas)
        list.addWithoutMerging (area);
    return list;
}

INSTANTIATE_TEST_SUITE_P (
    SizesScalesFormatsAndClips, BackdropCacheCopy,
    ::testing::Values (CopyCase { 1280, 860, 1.0f, juce::Image::ARGB, {} },
                       CopyCase { 1280, 860, 1.0f, juce::Image::RGB, {} },
                       CopyCase { 1280, 860, 1.0f, juce::Image::ARGB, regions ({ { 533, 202, 223, 44 } }) },
                       CopyCase { 1100, 860, 1.0f, juce::Image::ARGB, regions ({ { 0, 0, 300, 120 } }) },
                       CopyCase {
                           1280, 860, 1.0f, juce::Image::ARGB,
                           regions ({ { 533, 202, 223, 44 }, { 30, 730, 218, 28 }, { 1042, 79, 1, 1 } }) },
                       CopyCase { 700, 500, 2.0f, juce::Image::ARGB, {} },
                       CopyCase { 700, 500, 2.0f, juce::Image::ARGB, regions ({ { 101, 37, 250, 90 } }) },
                       CopyCase { 700, 500, 2.0f, juce::Image::RGB,
                                  regions ({ { 101, 37, 250, 44 },
                                             { 400, 300, 299, 26 },
                                             { 12, 440, 120, 60 },
                                             { 690, 0, 10, 500 } }) }));

TEST (BackdropCache, IsDrawnAgainOnlyWhenTheSizeTheScaleOrTheLayoutChanges)
{
    BackdropCache cache (paintScreenBackground);
    const auto paintAt =
        [&cache] (juce::Rectangle<int> bounds, float scale, BackdropCache::Layout layout = {})
    {
        return paintWindow (juce::Image::ARGB, bounds, scale, std::nullopt,
                            [&] (juce::Graphics& g) { cache.draw (g, bounds, layout); });
    };

    paintAt ({ 900, 600 }, 1.0f);
    paintAt ({ 900, 600 }, 1.0f);
    EXPECT_EQ (cache.getRenderCount(), 1);

    // A new size: the old drawing must not show through anywhere.
    const auto resized = paintAt ({ 1000, 700 }, 1.0f);
    EXPECT_EQ (cache.getRenderCount(), 2);
    EXPECT_EQ (cache.getCachedBounds(), juce::Rectangle<int> (1000, 700));
    const auto direct = paintWindow (juce::Image::ARGB, { 1000, 700 }, 1.0f, std::nullopt,
                                     [] (juce::Graphics& g) {
                                         paintScreenBackground (g, { 1000, 700 });
                                     });
    EXPECT_EQ (countDifferentPixels (resized, direct), 0);

    // A new layout, then the same one again.
    paintAt ({ 1000, 700 }, 1.0f, { { 10, 10, 200, 100 } });
    paintAt ({ 1000, 700 }, 1.0f, { { 10, 10, 200, 100 } });
    EXPECT_EQ (cache.getRenderCount(), 3);

    // A new display scale.
    paintAt ({ 800, 500 }, 1.0f);
    paintAt ({ 800, 500 }, 2.0f);
    EXPECT_EQ (cache.getRenderCount(), 5);
    EXPECT_EQ (cache.getCachedScale(), 2.0f);
}

// A click that changes the layout (a field enabled, a result of another shape) must not wait for
// the whole window to be drawn again: the draw paints directly while the worker makes the new
// rectangles, and the next draw after they are made fills from them.
TEST (BackdropCache, ANewLayoutIsPaintedDirectlyWhileTheWorkerMakesIt)
{
    const auto paintWithLayout =
        [] (juce::Graphics& g, juce::Rectangle<int> bounds, const BackdropCache::Layout& layout)
    {
        paintScreenBackground (g, bounds);
        g.setColour (juce::Colours::orange.withAlpha (0.5f));
        for (const auto& area : layout)
            g.fillRoundedRectangle (area.toFloat(), 6.0f);
    };

    std::mutex mutex;
    std::condition_variable released;
    bool workerMayGoOn = false;
    std::atomic<bool> workerWaitedInVain { false };
    const auto testThread = std::this_thread::get_id();

    BackdropCache cache (
        [&] (juce::Graphics& g, juce::Rectangle<int> bounds, const BackdropCache::Layout& layout)
        {
            if (std::this_thread::get_id() != testThread)
            {
                std::unique_lock<std::mutex> lock (mutex);
                if (! released.wait_for (lock, std::chrono::seconds (20), [&] { return workerMayGoOn; }))
                    workerWaitedInVain = true;
            }
            paintWithLayout (g, bounds, layout);
        });

    const juce::Rectangle<int> bounds (900, 600);
    const BackdropCache::Layout before { { 40, 40, 200, 60 } }, after { { 300, 200, 220, 80 } };
    const auto paintAt = [&] (const BackdropCache::Layout& layout, std::optional<juce::Rectangle<int>> clip)
    {
        return paintWindow (juce::Image::ARGB, bounds, 2.0f, clip,
                            [&] (juce::Graphics& g) { cache.draw (g, bounds, layout); });
    };
    const auto direct = [&] (const BackdropCache::Layout& layout, std::optional<juce::Rectangle<int>> clip)
    {
        return paintWindow (juce::Image::ARGB, bounds, 2.0f, clip,
                            [&] (juce::Graphics& g) { paintWithLayout (g, bounds, layout); });
    };

    paintAt (before, std::nullopt);
    ASSERT_EQ (cache.getRenderCount(), 1);

    // The worker is held inside its drawing: a draw that waited for it would not return here.
    const juce::Rectangle<int> region (280, 180, 300, 140);
    const auto whileMaking = paintAt (after, region);
    const auto secondWhileMaking = paintAt (after, region);
    {
        const std::lock_guard<std::mutex> lock (mutex);
        workerMayGoOn = true;
    }
    released.notify_all();

    EXPECT_EQ (countDifferentPixels (whileMaking, direct (after, region)), 0);
    EXPECT_EQ (countDifferentPixels (secondWhileMaking, direct (after, region)), 0);
    EXPECT_EQ (cache.getMemoryBytes(), 0u) << "the rectangles of the old layout are let go at once";

    // Once made, the rectangles are used, without another drawing.
    for (int attempt = 0; attempt < 500 && cache.getMemoryBytes() == 0; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        paintAt (after, region);
    }
    EXPECT_GT (cache.getMemoryBytes(), 0u);
    EXPECT_EQ (countDifferentPixels (paintAt (after, std::nullopt), direct (after, std::nullopt)), 0);
    EXPECT_EQ (cache.getRenderCount(), 2);
    EXPECT_FALSE (workerWaitedInVain);
}

// The point of keeping rectangles: the main window at scale 2 would take 14 MB as an RGB image.
TEST (BackdropCache, TakesASmallPartOfTheMemoryOfAnImage)
{
    BackdropCache cache (paintScreenBackground);
    const juce::Rectangle<int> bounds (1280, 920);
    const auto kept = paintWindow (juce::Image::ARGB, bounds, 2.0f, std::nullopt,
                                   [&] (juce::Graphics& g) { cache.draw (g, bounds); });

    const auto imageBytes = std::size_t (2560) * 1840 * 3;
    EXPECT_GT (cache.getMemoryBytes(), 0u);
    EXPECT_LT (cache.getMemoryBytes(), imageBytes / 10);

    const auto direct = paintWindow (juce::Image::ARGB, bounds, 2.0f, std::nullopt,
                                     [&] (juce::Graphics& g) { paintScreenBackground (g, bounds); });
    EXPECT_EQ (countDifferentPixels (kept, direct), 0);
}

TEST (BackdropCache, PaintsDirectlyWhereTheDrawingWouldTakeTooMuchOrBeInexact)
{
    // Every pixel differs from its neighbours: a rectangle per pixel, far more than may be kept.
    const auto paintNoise =
        [] (juce::Graphics& g, juce::Rectangle<int> bounds, const BackdropCache::Layout& = {})
    { g.fillCheckerBoard (bounds.toFloat(), 1.0f, 1.0f, juce::Colours::black, juce::Colours::white); };

    BackdropCache noisy (paintNoise);
    const juce::Rectangle<int> bounds (1000, 800);
    const auto painted = paintWindow (juce::Image::ARGB, bounds, 1.0f, std::nullopt,
                                      [&] (juce::Graphics& g) { noisy.draw (g, bounds); });
    EXPECT_EQ (noisy.getMemoryBytes(), 0u);
    const auto direct = paintWindow (juce::Image::ARGB, bounds, 1.0f, std::nullopt,
                                     [&] (juce::Graphics& g) { paintNoise (g, bounds); });
    EXPECT_EQ (countDifferentPixels (painted, direct), 0);

    // Not tried again for every paint of the same size.
    paintWindow (juce::Image::ARGB, bounds, 1.0f, std::nullopt,
                 [&] (juce::Graphics& g) { noisy.draw (g, bounds); });
    EXPECT_EQ (noisy.getRenderCount(), 1);

    // A scale of 1.5 cannot land on device pixels.
    BackdropCache cache (paintScreenBackground);
    const auto scaled = paintWindow (juce::Image::ARGB, { 900, 600 }, 1.5f, std::nullopt,
                                     [&] (juce::Graphics& g) {
                                         cache.draw (g, { 900, 600 });
                                     });
    EXPECT_EQ (cache.getMemoryBytes(), 0u);
    EXPECT_EQ (cache.getRenderCount(), 0);
    const auto scaledDirect = paintWindow (juce::Image::ARGB, { 900, 600 }, 1.5f, std::nullopt,
                                           [] (juce::Graphics& g) {
                                               paintScreenBackground (g, { 900, 600 });
                                           });
    EXPECT_EQ (countDifferentPixels (scaled, scaledDirect), 0);
}

namespace
{
/** The screen's background, noting the thread of every drawing it makes. */
class ObservedPainter
{
public:
    BackdropCache::Painter painter()
    {
        return [this] (juce::Graphics& g, juce::Rectangle<int> bounds, const BackdropCache::Layout& layout)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                threads.push_back (std::this_thread::get_id());
            }
            paintScreenBackground (g, bounds, layout);
        };
    }

    std::vector<std::thread::id> drawnOn()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return threads;
    }

    long drawnOnThisThread()
    {
        const auto all = drawnOn();
        return std::count (all.begin(), all.end(), std::this_thread::get_id());
    }

private:
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};

juce::Image paintDirectly (juce::Rectangle<int> bounds, float scale)
{
    return paintWindow (juce::Image::ARGB, bounds, scale, std::nullopt,
                        [&] (juce::Graphics& g) { paintScreenBackground (g, bounds); });
}
} // namespace

TEST (BackdropCache, AskedForAheadIsMadeOnAWorkerAndDrawnWithTheSamePixels)
{
    ObservedPainter observed;
    BackdropCache cache (observed.painter());
    const juce::Rectangle<int> bounds (1280, 860);

    cache.prepare (bounds, 1.0f);
    const auto kept = paintWindow (juce::Image::ARGB, bounds, 1.0f, std::nullopt,
                                   [&] (juce::Graphics& g) { cache.draw (g, bounds); });

    const auto threads = observed.drawnOn();
    ASSERT_EQ (threads.size(), 1u) << "the draw waits for the worker instead of drawing again";
    EXPECT_NE (threads.front(), std::this_thread::get_id());
    EXPECT_GT (cache.getMemoryBytes(), 0u);
    EXPECT_EQ (countDifferentPixels (kept, paintDirectly (bounds, 1.0f)), 0);

    // What is kept already is not made again.
    cache.prepare (bounds, 1.0f);
    paintWindow (juce::Image::ARGB, bounds, 1.0f, std::nullopt,
                 [&] (juce::Graphics& g) { cache.draw (g, bounds); });
    EXPECT_EQ (observed.drawnOn().size(), 1u);
}

TEST (BackdropCache, UsesOnlyWhatWasAskedForLastAndFitsTheDraw)
{
    ObservedPainter observed;
    BackdropCache cache (observed.painter());
    const juce::Rectangle<int> first (900, 600), second (1000, 700);

    // Superseded before it was drawn: the drawing is for the size asked for last.
    cache.prepare (first, 1.0f);
    cache.prepare (second, 1.0f);
    const auto drawnSecond = paintWindow (juce::Image::ARGB, second, 1.0f, std::nullopt,
                                          [&] (juce::Graphics& g) { cache.draw (g, second); });
    EXPECT_EQ (countDifferentPixels (drawnSecond, paintDirectly (second, 1.0f)), 0);
    EXPECT_EQ (cache.getCachedBounds(), second);

    // Asked for at another scale than the window paints at: the draw makes its own.
    EXPECT_EQ (observed.drawnOnThisThread(), 0);
    cache.prepare (first, 2.0f);
    const auto drawnFirst = paintWindow (juce::Image::ARGB, first, 1.0f, std::nullopt,
                                         [&] (juce::Graphics& g) { cache.draw (g, first); });
    EXPECT_EQ (countDifferentPixels (drawnFirst, paintDirectly (first, 1.0f)), 0);
    EXPECT_EQ (cache.getCachedScale(), 1.0f);
    EXPECT_EQ (observed.drawnOnThisThread(), 1);
}

TEST (BackdropCache, ReleasedLetsGoOfWhatIsBeingMadeToo)
{
    ObservedPainter observed;
    BackdropCache cache (observed.painter());
    const juce::Rectangle<int> bounds (900, 600);

    cache.prepare (bounds, 1.0f);
    cache.release();
    paintWindow (juce::Image::ARGB, bounds, 1.0f, std::nullopt,
                 [&] (juce::Graphics& g) { cache.draw (g, bounds); });

    // Whatever the worker made before the release, the draw after it made its own.
    EXPECT_EQ (observed.drawnOnThisThread(), 1);
}

TEST (BackdropCache, GoesOnlyOnceTheWorkerHasStoppedDrawing)
{
    std::atomic<int> drawing { 0 }, started { 0 };
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        BackdropCache cache (
            [&] (juce::Graphics& g, juce::Rectangle<int> bounds, const BackdropCache::Layout& layout)
            {
                ++drawing;
                ++started;
                paintScreenBackground (g, bounds, layout);
                --drawing;
            });
        cache.prepare ({ 1280, 920 }, 2.0f);
        while (started == attempt)
            std::this_thread::yield();
    }
    EXPECT_EQ (drawing, 0);
    EXPECT_EQ (started, 5);
}

// GCC names the address sanitizer with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
    #define BREVICUE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer)
        #define BREVICUE_ADDRESS_SANITIZER 1
    #endif
#endif
#ifndef BREVICUE_ADDRESS_SANITIZER
    #define BREVICUE_ADDRESS_SANITIZER 0
#endif

namespace
{
/** Resident anonymous memory of this process, in KiB; -1 where the system does not tell. */
long anonymousKib()
{
    const auto text = juce::File ("/proc/self/smaps_rollup").loadFileAsString();
    const auto at = text.indexOf ("Anonymous:");
    return at < 0 ? -1 : text.substring (at + 10).trim().getLargeIntValue();
}
} // namespace

// Each drawing is made in an image as big as the window (14 MB at scale 2). By default the
// allocator serves the first from fresh pages and, once it is freed, keeps the next of that size
// in its heap; with the program's setting for large blocks none of it is kept once it is read.
TEST (BackdropCache, KeepsNoneOfTheDrawingsImageOnceItIsRead)
{
#if BREVICUE_ADDRESS_SANITIZER || ! defined(__GLIBC__)
    GTEST_SKIP() << "only the system allocator of a glibc build is measured";
#else
    if (anonymousKib() < 0)
        GTEST_SKIP() << "no /proc/self/smaps_rollup";

    brevicue::applyHeapSettings();
    BackdropCache cache (paintScreenBackground);
    const juce::Rectangle<int> bounds (1280, 920);
    const auto before = anonymousKib();
    for (int layout = 0; layout < 3; ++layout)
        paintWindow (juce::Image::ARGB, { 8, 8 }, 2.0f, std::nullopt,
                     [&] (juce::Graphics& g) {
                         cache.draw (g, bounds, { { layout, 0, 1, 1 } });
                     });

    EXPECT_EQ (cache.getRenderCount(), 3);
    EXPECT_LT (anonymousKib() - before, 4 * 1024) << "KiB of anonymous memory kept after three drawings";
#endif
}
