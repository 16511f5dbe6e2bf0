#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace brevicue
{

/** The fixed pixel amounts of the main screen; layout and painting both read them, so they agree. */
struct LayoutMetrics
{
    int headerHeight = 104;
    int inputModeRowHeight = 34;
    int rowGap = 8;
    int timecodeSectionHeight = 96;
    int modeSectionHeight = 92;
    int musicSectionHeight = 96;
    int footerHeight = 64;
    int resultInset = 12;
    int sectionInset = 8;
    int fieldLabelHeight = 20;
    int fieldHeight = 44;
};

LayoutMetrics getLayoutMetrics();

/** The strips carved out of the main screen's bounds, shared by its layout and its painting. */
struct ScreenRegions
{
    juce::Rectangle<int> headerBand;
    juce::Rectangle<int> leftColumn;
    juce::Rectangle<int> inputModeRow;
    juce::Rectangle<int> timecodeSection;
    juce::Rectangle<int> modeSection;
    juce::Rectangle<int> musicSection;
    juce::Rectangle<int> footer;
    juce::Rectangle<int> resultArea;
};

ScreenRegions computeScreenRegions (juce::Rectangle<int> bounds);

/** Where every child of the main screen goes, in the screen's coordinates. */
struct MainScreenPlacement
{
    juce::Rectangle<int> logo;
    juce::Rectangle<int> title;
    juce::Rectangle<int> subtitle;
    juce::Rectangle<int> timeDifferenceCaption;
    juce::Rectangle<int> timeDifferenceValue;
    juce::Rectangle<int> segmentList;
    juce::Rectangle<int> modeSelector;
    juce::Rectangle<int> resultViewport;
    juce::Rectangle<int> inputModeLabel;
    juce::Rectangle<int> inputModeButton;
    juce::Rectangle<int> startLabel;
    juce::Rectangle<int> startEditor;
    juce::Rectangle<int> endLabel;
    juce::Rectangle<int> endEditor;
    juce::Rectangle<int> durationLabel;
    juce::Rectangle<int> durationEditor;
    juce::Rectangle<int> fpsLabel;
    juce::Rectangle<int> fpsCombo;
    juce::Rectangle<int> timeSignatureLabel;
    juce::Rectangle<int> numeratorEditor;
    juce::Rectangle<int> denominatorCombo;
    juce::Rectangle<int> tempoLabel;
    juce::Rectangle<int> tempoEditor;
    juce::Rectangle<int> tempoUpButton;
    juce::Rectangle<int> tempoDownButton;
    juce::Rectangle<int> barsLabel;
    juce::Rectangle<int> barsEditor;
    juce::Rectangle<int> barsUpButton;
    juce::Rectangle<int> barsDownButton;
    juce::Rectangle<int> clearAllButton;
    juce::Rectangle<int> copyResultButton;
    juce::Rectangle<int> exportCsvButton;
    juce::Rectangle<int> helpButton;
    juce::Rectangle<int> findTempoButton;
    juce::Rectangle<int> musicalModeButton;
};

MainScreenPlacement computeMainScreenPlacement (juce::Rectangle<int> bounds);

/** How far the header title is stretched to approach the subtitle's width: by at most 45 %, and
    never squeezed. Widths below one pixel count as one. */
float headerTitleHorizontalScale (float titleWidth, float subtitleWidth);

/** The size of the result box inside its viewport, and whether the viewport scrolls. */
struct ResultViewportLayout
{
    int contentWidth = 1;
    int contentHeight = 1;
    bool scrolling = false;
};

/** Fits a content of the given preferred height (for a width) into a viewport: it scrolls only when
    the content is more than two pixels taller, and then gives up the scroll bar's width. */
ResultViewportLayout
computeResultViewportLayout (int viewportWidth, int viewportHeight, int scrollBarThickness,
                             const std::function<int (int width)>& preferredHeightForWidth);

namespace detail
{
/** What the main screen paints behind its children, in component coordinates. */
struct MainScreenPanels
{
    juce::Rectangle<int> header;
    juce::Rectangle<int> leftColumn;
    juce::Rectangle<int> timecodeSection;
    juce::Rectangle<int> modeSection;
    juce::Rectangle<int> musicSection;
    juce::Line<float> footerRule;
    juce::Rectangle<float> headerAccent;
};

MainScreenPanels computeMainScreenPanels (juce::Rectangle<int> bounds);
} // namespace detail

} // namespace brevicue
