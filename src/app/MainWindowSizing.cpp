#include "MainWindowSizing.h"

#include <algorithm>

namespace brevicue
{

namespace
{
constexpr int minimumWidth = MainWindowLimits::minimumWidth;
constexpr int minimumHeight = MainWindowLimits::minimumHeight;
constexpr int maximumWidth = MainWindowLimits::maximumWidth;
constexpr int maximumHeight = MainWindowLimits::maximumHeight;
constexpr int preferredWidth = 1280;
constexpr int preferredHeight = 920;
constexpr int displayMargin = 24;
} // namespace

MainWindowSizing computeMainWindowSizing (const WindowRect* displayUserArea, int contentWidth,
                                          int contentHeight)
{
    MainWindowSizing sizing { contentWidth,  contentHeight, minimumWidth,
                              minimumHeight, maximumWidth,  maximumHeight };

    if (displayUserArea == nullptr)
        return sizing;

    // The area never goes below zero size, like a reduced juce::Rectangle.
    const int areaWidth = std::max (0, displayUserArea->width - 2 * displayMargin);
    const int areaHeight = std::max (0, displayUserArea->height - 2 * displayMargin);

    // On a narrow screen the window keeps its minimum width and extends past the area; on a short
    // one the minimum height shrinks so the window still fits.
    sizing.width = std::max (minimumWidth, std::min (preferredWidth, areaWidth));
    sizing.minHeight = std::min (minimumHeight, areaHeight);
    sizing.height = std::max (sizing.minHeight, std::min (preferredHeight, areaHeight));
    return sizing;
}

} // namespace brevicue
