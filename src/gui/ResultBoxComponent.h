#pragma once

#include "CalculationEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <vector>

namespace brevicue
{

namespace detail
{
/** Strategy cards stack when there are fewer than two or the content is narrower than 680. */
bool useStackedStrategyLayout (int width, std::size_t sectionCount);

/** Height reserved for a card's headline: narrow cards wrap it onto more lines. */
int getStrategyEmphasisHeight (int width);

int getStrategySectionHeightForWidth (int width, const CalculationResult::Section& section);

/** Width of the subtitle area at the right of the strategy header, given the measured subtitle
    width, the header width and the width of the title area it is cut from. */
int getSubtitleAreaWidth (float measuredTextWidth, int headerWidth, int titleAreaWidth);

/** The rows the ordinary face gives its detail lines, below the main value, in a box of the given
    size: 22 each while room is left; the last may be shorter and lines past the end get none. */
std::vector<juce::Rectangle<int>> getOrdinaryDetailRows (int width, int height, int detailCount);

/** Where the strategy cards go in a box of the given size: stacked in order, or the first two
    side by side. */
std::vector<juce::Rectangle<int>>
getStrategySectionAreas (int width, int height, const std::vector<CalculationResult::Section>& sections);

/** What a box of the given size must draw again when its result changes from `before` to
    `after`: the main value, detail rows, header or strategy cards that differ, or the whole box
    (an empty list) where the layout itself moves. A changed line of one left-aligned text is
    drawn again only as far as the wider of its two texts reaches. */
std::vector<juce::Rectangle<int>> getChangedResultAreas (int width, int height,
                                                         const CalculationResult& before,
                                                         const CalculationResult& after);

int getStrategyHeadlineMaxLines (int cardWidth);
float getStrategyHeadlineFontHeight (int cardWidth);
} // namespace detail

/** Draws the active segment's calculation result: one large value with details, or the Perfect
    Fit strategies as cards, stacked or side by side. It has no children and handles no input;
    it takes the keyboard focus only so that a screen reader reads its description, the same text. */
class ResultBoxComponent : public juce::Component
{
public:
    ResultBoxComponent();
    ~ResultBoxComponent() override;

    void setResult (CalculationResult newResult);
    const CalculationResult& getResult() const noexcept { return result; }

    int getPreferredHeightForWidth (int width) const;

    /** Draws the box's surface: its panel and, for Perfect Fit, the strategy cards' panels,
        everything it draws that a new result with the same layout leaves as it was. */
    void paintSurface (juce::Graphics& g) const;

    /** Draws a surface whose areas are given, as getSurfaceAreas gives them (on any thread). */
    static void paintSurface (juce::Graphics& g, const std::vector<juce::Rectangle<int>>& areas);

    /** Where the surface's panels are in the box, the panel first: the surface depends on nothing
        else. */
    std::vector<juce::Rectangle<int>> getSurfaceAreas() const;

    /** When the parent draws the surface behind the box (kept with the screen's backdrop, so that
        a changed line does not blend the translucent panels again), the box draws only its text. */
    void setSurfaceDrawnBehind (bool drawnBehind);
    bool isSurfaceDrawnBehind() const noexcept { return surfaceDrawnBehind; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    CalculationResult result;
    bool surfaceDrawnBehind = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultBoxComponent)
};

} // namespace brevicue
