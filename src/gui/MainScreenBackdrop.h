#pragma once

#include "MainScreenLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace brevicue
{

/** The main screen's background: a vertical gradient, a faint green glow from the top-left corner
    and a sheen over the upper part, drawn as three layers. */
void paintBackdropLayers (juce::Graphics& g, juce::Rectangle<int> bounds);

/** The same pixels as paintBackdropLayers, drawn device row by device row wherever a row is one
    colour (at display scale 1 and 2; other scales draw the layers). */
void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> bounds);

/** The raised panels behind the main screen's sections, the footer rule and the header's accent. */
void paintMainScreenPanels (juce::Graphics& g, const detail::MainScreenPanels& panels);

} // namespace brevicue
