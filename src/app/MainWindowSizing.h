#pragma once

namespace brevicue
{

/** A plain rectangle so that the window-sizing rule can be tested without a display. */
struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/** How small and how large the user may make the main window. */
struct MainWindowLimits
{
    static constexpr int minimumWidth = 1100;
    static constexpr int minimumHeight = 860;
    static constexpr int maximumWidth = 1800;
    static constexpr int maximumHeight = 1600;
};

/** The main window's initial size and its resize limits. */
struct MainWindowSizing
{
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
};

/** The window's size and limits for the user area of the display it opens on (nullptr when no
    display contains the window), given the size the window took from its content. */
MainWindowSizing computeMainWindowSizing (const WindowRect* displayUserArea, int contentWidth,
                                          int contentHeight);

} // namespace brevicue
