#include "BackdropCache.h"

#include "ClipReach.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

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

/** Whether `run`, on row `y`, carries on the rectangle of `above`. A rectangle stops growing at
    `BackdropCache::maximumPatchRows`, so that the rectangles meeting a row are found among those
    that start at most that many rows above it. */
bool continues (const Run& above, const Run& run, int y)
{
    return above.begin == run.begin && above.end == run.end && above.argb == run.argb &&
           y - above.top < BackdropCache::maximumPatchRows;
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

            if (above < open.size() && continues (open[above], run, y))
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

/*  The drawing is made whole, with the context's origin where the window's is for a paint of the
    whole window: the gradients round a level differently at some pixels when their origin moves,
    so drawing it in pieces would not give the first frame's pixels. The image is let go once the
    rectangles are read off it. No rectangles (an empty list) where there would be more than may
    be kept; nothing at all when `abandoned` is set before they are all read. */
std::optional<std::vector<BackdropCache::Patch>> makePatches (const BackdropCache::Painter& painter,
                                                              const BackdropCache::Key& key,
                                                              const std::atomic<bool>& abandoned)
{
    const auto scale = key.scale;
    juce::Image image (juce::Image::RGB, toDevicePixels (key.bounds.getWidth(), scale),
                       toDevicePixels (key.bounds.getHeight(), scale), false);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        painter (g, key.bounds, key.layout);
    }

    std::vector<BackdropCache::Patch> patches;
    PatchBuilder builder (patches, BackdropCache::maximumBytes / sizeof (BackdropCache::Patch));
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<Run> row;
    for (int y = 0; y < pixels.height; ++y)
    {
        if (abandoned)
            return std::nullopt;

        readRuns (pixels, y, row);
        if (! builder.addRow (row, y))
            return std::vector<BackdropCache::Patch>();
    }
    builder.finishAll (pixels.height);

    std::sort (patches.begin(), patches.end(),
               [] (const BackdropCache::Patch& a, const BackdropCache::Patch& b)
               { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    patches.shrink_to_fit();
    return patches;
}

} // namespace

bool BackdropCache::Key::operator== (const Key& other) const
{
    return bounds == other.bounds && scale == other.scale && layout == other.layout;
}

/*  One thread, started by the first request and kept while the cache lives. It makes the latest
    drawing asked for; a request or a release that comes while it draws makes it abandon that one. */
class BackdropCache::Worker
{
public:
    explicit Worker (Painter painterToUse)
        : painter (std::move (painterToUse))
        , thread ([this] { run(); })
    {
    }

    ~Worker()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
            abandoned = true;
        }
        changed.notify_all();
        thread.join();
    }

    void request (const Key& key)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (requested == key || working == key || (made && made->key == key))
                return;

            requested = key;
            made.reset();
            abandoned = working.has_value();
        }
        changed.notify_all();
    }

    /** The rectangles made for `key`, once they are; nothing when they were not asked for. */
    std::optional<std::vector<Patch>> take (const Key& key)
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [this, &key] { return requested != key && working != key; });
        return takeMade (key);
    }

    /** The rectangles made for `key` if they are ready now; nothing while they are being made or
        when they were not asked for. */
    std::optional<std::vector<Patch>> takeIfMade (const Key& key)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return takeMade (key);
    }

    bool isMaking (const Key& key)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requested == key || working == key;
    }

    void discard()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        requested.reset();
        made.reset();
        abandoned = working.has_value();
    }

private:
    struct Made
    {
        Key key;
        std::vector<Patch> patches;
    };

    std::optional<std::vector<Patch>> takeMade (const Key& key)
    {
        if (! made || made->key != key)
            return std::nullopt;

        auto taken = std::move (made->patches);
        made.reset();
        return taken;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            changed.wait (lock, [this] { return stopping || requested.has_value(); });
            if (stopping)
                return;

            working = std::move (requested);
            requested.reset();
            abandoned = false;
            const auto key = *working;

            lock.unlock();
            auto patches = makePatches (painter, key, abandoned);
            lock.lock();

            if (patches && ! abandoned)
                made = Made { key, std::move (*patches) };
            working.reset();
            changed.notify_all();
        }
    }

    const Painter painter;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Key> requested, working;
    std::optional<Made> made;
    std::atomic<bool> abandoned { false };
    bool stopping = false;
    std::thread thread; // last: it starts running as soon as it is made
};

BackdropCache::BackdropCache (Painter painterToUse)
    : painter (std::move (painterToUse))
{
}

BackdropCache::~BackdropCache() = default;

bool BackdropCache::canKeep (juce::Rectangle<int> bounds, float scale)
{
    constexpr auto largest = static_cast<int> (std::numeric_limits<std::uint16_t>::max());
    return ! bounds.isEmpty() && bounds.getPosition() == juce::Point<int>() && copiesExactly (scale) &&
           toDevicePixels (bounds.getWidth(), scale) <= largest &&
           toDevicePixels (bounds.getHeight(), scale) <= largest;
}

void BackdropCache::prepare (juce::Rectangle<int> bounds, float scale, const Layout& layout)
{
    if (! canKeep (bounds, scale))
        return;

    Key key { bounds, scale, layout };
    if (key == kept)
        return;

    if (worker == nullptr)
        worker = std::make_unique<Worker> (painter);
    worker->request (key);
}

std::vector<BackdropCache::Patch> BackdropCache::takeOrMake (const Key& key)
{
    ++renderCount;
    if (worker != nullptr)
        if (auto made = worker->take (key))
            return std::move (*made);

    const std::atomic<bool> neverAbandoned { false };
    return makePatches (painter, key, neverAbandoned).value_or (std::vector<Patch>());
}

void BackdropCache::fill (juce::Graphics& g, float scale) const
{
    juce::Graphics::ScopedSaveState inDevicePixels (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / scale));
    fillWhereReached (g, g.getClipBounds());
}

namespace
{
std::int64_t areaOf (juce::Rectangle<int> r)
{
    return static_cast<std::int64_t> (r.getWidth()) * r.getHeight();
}

/** The two halves of `area`, side by side or one above the other, each cut to what the clip
    reaches in it. */
struct ReachedHalves
{
    juce::Rectangle<int> first, second;

    ReachedHalves (juce::Graphics& g, juce::Rectangle<int> area, bool sideBySide)
        : first (findClipReach (g, sideBySide ? area.withWidth (area.getWidth() / 2)
                                              : area.withHeight (area.getHeight() / 2)))
        , second (findClipReach (g, sideBySide ? area.withLeft (area.getX() + area.getWidth() / 2)
                                               : area.withTop (area.getY() + area.getHeight() / 2)))
    {
    }

    std::int64_t area() const { return areaOf (first) + areaOf (second); }
};
} // namespace

/*  A paint's clip is often a few small regions far apart (a field, a line of the result, a card),
    whose bounds hold most of the window's rectangles. Filling every rectangle that meets those
    bounds costs the context a transform and a pass over the clip's regions for each, most of them
    drawing nothing, so the bounds are halved, and each half cut to what the clip reaches in it, for
    as long as that leaves noticeably less to fill. */
void BackdropCache::fillWhereReached (juce::Graphics& g, juce::Rectangle<int> reached) const
{
    if (reached.isEmpty())
        return;

    if (reached.getWidth() > smallestHalvedSide || reached.getHeight() > smallestHalvedSide)
    {
        const ReachedHalves sideBySide (g, reached, true);
        const ReachedHalves aboveBelow (g, reached, false);
        const auto& narrower = sideBySide.area() <= aboveBelow.area() ? sideBySide : aboveBelow;
        if (narrower.area() * 10 < areaOf (reached) * 9)
        {
            fillWhereReached (g, narrower.first);
            fillWhereReached (g, narrower.second);
            return;
        }
    }

    // The clip lies inside `reached` already; cutting it there drops the regions elsewhere, which
    // the context would otherwise pass over for every rectangle filled here.
    const juce::Graphics::ScopedSaveState onlyHere (g);
    g.reduceClipRegion (reached);
    const auto [first, last] = findPatchesMeetingRows (reached.getY(), reached.getBottom());
    fillPatches (g, reached, first, last);
}

/*  Each rectangle is cut to the area, so a rectangle reaching into two areas gives each of its
    pixels once. */
void BackdropCache::fillPatches (juce::Graphics& g, juce::Rectangle<int> area, PatchIterator first,
                                 PatchIterator last)
{
    juce::Colour current;
    for (auto patch = first; patch != last; ++patch)
    {
        const auto part = area.getIntersection ({ patch->x, patch->y, patch->width, patch->height });
        if (part.isEmpty())
            continue;

        const juce::Colour colour (patch->argb);
        if (colour != current || ! current.isOpaque())
        {
            g.setColour (colour);
            current = colour;
        }
        g.fillRect (part);
    }
}

/*  The rectangles are in order of their top row and none is taller than `maximumPatchRows`. */
std::pair<BackdropCache::PatchIterator, BackdropCache::PatchIterator>
BackdropCache::findPatchesMeetingRows (int top, int bottom) const
{
    const auto startingFrom = [this] (int row)
    {
        return std::lower_bound (patches.begin(), patches.end(), row,
                                 [] (const Patch& patch, int y) { return patch.y < y; });
    };
    return { startingFrom (top - maximumPatchRows + 1), startingFrom (bottom) };
}

void BackdropCache::draw (juce::Graphics& g, juce::Rectangle<int> bounds, const Layout& layout)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! canKeep (bounds, scale))
    {
        release();
        painter (g, bounds, layout);
        return;
    }

    if (Key key { bounds, scale, layout }; key != kept)
    {
        if (! takeIfMade (key))
        {
            if (onlyTheLayoutChanges (key) && ! isBeingMadeAhead (key))
            {
                drawDirectlyWhileMaking (g, key);
                return;
            }

            stopMakingAnyOtherThan (key);
            patches = takeOrMake (key);
            kept = std::move (key);
        }
    }

    // Nothing is kept where the drawing has more rectangles than may be kept.
    if (patches.empty())
        painter (g, bounds, layout);
    else
        fill (g, scale);
}

/*  A window that keeps its size and scale but changes its layout (a field enabled, a result of
    another shape) has its rectangles for the old layout, or is already drawing directly while the
    worker makes them for a new one. */
bool BackdropCache::onlyTheLayoutChanges (const Key& key) const
{
    const auto& current = drawingDirectly ? *drawingDirectly : kept;
    return current.bounds == key.bounds && current.scale == key.scale;
}

bool BackdropCache::takeIfMade (const Key& key)
{
    if (worker == nullptr)
        return false;

    auto made = worker->takeIfMade (key);
    if (! made)
        return false;

    patches = std::move (*made);
    kept = key;
    drawingDirectly.reset();
    return true;
}

// Waiting is worth it only for a drawing asked for ahead, which is due at the first frame.
bool BackdropCache::isBeingMadeAhead (const Key& key)
{
    return worker != nullptr && ! drawingDirectly && worker->isMaking (key);
}

/*  A new size or scale while the worker makes the rectangles for a layout: those are no longer of
    use, unless they are the ones wanted now (asked for ahead). */
void BackdropCache::stopMakingAnyOtherThan (const Key& key)
{
    if (drawingDirectly && worker != nullptr && ! worker->isMaking (key))
        worker->discard();

    drawingDirectly.reset();
}

/*  Making the rectangles means drawing the whole window, several frames' worth of work at scale 2:
    a click that changes the layout would wait for it. The regions a change repaints are small, so
    they are drawn directly, with the same pixels, while the worker makes the rectangles. */
void BackdropCache::drawDirectlyWhileMaking (juce::Graphics& g, const Key& key)
{
    if (drawingDirectly != key)
    {
        ++renderCount;
        patches = std::vector<Patch>();
        kept = {};
        drawingDirectly = key;
        if (worker == nullptr)
            worker = std::make_unique<Worker> (painter);
        worker->request (key);
    }

    painter (g, key.bounds, key.layout);
}

void BackdropCache::release()
{
    if (worker != nullptr)
        worker->discard();

    patches = std::vector<Patch>();
    kept = {};
    drawingDirectly.reset();
}

std::size_t BackdropCache::getMemoryBytes() const noexcept
{
    return patches.capacity() * sizeof (Patch);
}

} // namespace brevicue
