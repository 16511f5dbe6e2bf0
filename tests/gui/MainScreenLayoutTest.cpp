// The main screen's geometry as plain arithmetic: no component, no display.

#include "MainScreenLayout.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

using brevicue::computeMainScreenPlacement;
using brevicue::computeResultViewportLayout;
using brevicue::headerTitleHorizontalScale;
using juce::Rectangle;

TEST (MainScreenLayout, AtTheMinimumWidthTheLeftColumnKeepsItsWidthAndTheFieldsShareTheRest)
{
    const auto placement = computeMainScreenPlacement ({ 0, 0, 1100, 860 });

    // The list ends at 14 + 250 = 264. The right-hand side takes what remains: the result viewport
    // runs from 282 to 282 + 786 = 1068, the same right edge as the musical mode button.
    EXPECT_EQ (placement.segmentList, Rectangle<int> (14, 108, 250, 748));
    EXPECT_EQ (placement.startEditor, Rectangle<int> (292, 202, 178, 44));
    EXPECT_EQ (placement.fpsCombo.getWidth(), 178);
    EXPECT_EQ (placement.modeSelector, Rectangle<int> (294, 278, 762, 60));
    EXPECT_EQ (placement.resultViewport, Rectangle<int> (282, 462, 786, 302));
    EXPECT_EQ (placement.title.getWidth(), 580);
    EXPECT_EQ (placement.musicalModeButton.getRight(), 1068);
}

TEST (MainScreenLayout, CaptionsSitOnTheirFieldsAndArrowsInsideTheirEditorsAtAnySize)
{
    for (const auto& bounds :
         { Rectangle<int> (1100, 860), Rectangle<int> (1280, 860), Rectangle<int> (1800, 1600) })
    {
        const auto p = computeMainScreenPlacement (bounds);
        // Pairs every caption with the field beneath it. The time signature has one caption for
        // two fields, so it is paired with the left one, and its right edge is checked against the
        // denominator further down.
        const std::vector<std::pair<Rectangle<int>, Rectangle<int>>> captioned {
            { p.startLabel, p.startEditor },
            { p.endLabel, p.endEditor },
            { p.durationLabel, p.durationEditor },
            { p.fpsLabel, p.fpsCombo },
            { p.timeSignatureLabel, p.numeratorEditor },
            { p.tempoLabel, p.tempoEditor },
            { p.barsLabel, p.barsEditor },
        };
        for (const auto& [caption, field] : captioned)
        {
            EXPECT_EQ (caption.getBottom(), field.getY()) << bounds.toString();
            EXPECT_EQ (caption.getX(), field.getX()) << bounds.toString();
        }

        for (const auto& [editor, up, down] :
             { std::tuple { p.tempoEditor, p.tempoUpButton, p.tempoDownButton },
               std::tuple { p.barsEditor, p.barsUpButton, p.barsDownButton } })
        {
            // Testing the union covers both arrows at once; the next check makes them meet without
            // a gap or an overlap.
            EXPECT_TRUE (editor.contains (up.getUnion (down))) << bounds.toString();
            EXPECT_EQ (up.getBottom(), down.getY()) << bounds.toString();
        }

        EXPECT_EQ (p.denominatorCombo.getRight(), p.timeSignatureLabel.getRight()) << bounds.toString();
        EXPECT_EQ (p.timeDifferenceValue.getY(), p.timeDifferenceCaption.getBottom() + 4)
            << bounds.toString();
    }
}

TEST (MainScreenLayout, TheTitleStretchesTowardsTheSubtitleByAtMostFortyFivePercent)
{
    struct Case
    {
        float title;
        float subtitle;
        float scale;
    };
    // The scale is the subtitle's width over the title's, held between 1 and 1.45: 250 / 200 =
    // 1.25, 400 / 200 = 2 is cut to 1.45, and 200 / 300 is raised to 1. A title of width 0 counts
    // as 1 wide, which avoids dividing by zero: 1.3 / 1 = 1.3.
    for (const auto& c :
         { Case { 200.0f, 250.0f, 1.25f }, Case { 200.0f, 400.0f, 1.45f }, Case { 300.0f, 200.0f, 1.0f },
           Case { 0.0f, 0.5f, 1.0f }, Case { 0.0f, 1.3f, 1.3f } })
        EXPECT_FLOAT_EQ (headerTitleHorizontalScale (c.title, c.subtitle), c.scale)
            << c.title << " / " << c.subtitle;
}

TEST (MainScreenLayout, TheResultScrollsOnlyBeyondTwoPixelsOfOverflowAndThenGivesUpTheBarsWidth)
{
    // A content that grows taller as it narrows, like text that wraps.
    const auto preferred = [] (int width) { return width >= 900 ? 300 : 340; };

    // At width 966 the content wants 300, which is 2 more than the viewport's 298 and still
    // tolerated.
    const auto fits = computeResultViewportLayout (966, 298, 8, preferred);
    EXPECT_FALSE (fits.scrolling);
    EXPECT_EQ (fits.contentWidth, 966);
    EXPECT_EQ (fits.contentHeight, 298); // the content fills the viewport

    // One pixel less makes the overflow 3, so the bar appears and takes its 8 pixels: 966 - 8 =
    // 958. That is still at least 900, so the height stays 300.
    const auto scrolls = computeResultViewportLayout (966, 297, 8, preferred);
    EXPECT_TRUE (scrolls.scrolling);
    EXPECT_EQ (scrolls.contentWidth, 958);
    EXPECT_EQ (scrolls.contentHeight, 300);

    // Narrowed by the bar, the content wraps and is taller still.
    const auto wraps = computeResultViewportLayout (905, 297, 8, preferred);
    // Here 905 - 8 = 897 falls below 900, so the height has to be asked for again at the narrowed
    // width: 340, not 300.
    EXPECT_TRUE (wraps.scrolling);
    EXPECT_EQ (wraps.contentWidth, 897);
    EXPECT_EQ (wraps.contentHeight, 340);
}

TEST (MainScreenLayout, AnEmptyViewportStillGetsAOnePixelContent)
{
    // With no room and no wanted height there is no overflow, hence no scrolling, but both sides
    // are raised to 1 so the content never has an empty size.
    const auto layout = computeResultViewportLayout (0, 0, 8, [] (int) { return 0; });
    EXPECT_EQ (layout.contentWidth, 1);
    EXPECT_EQ (layout.contentHeight, 1);
    EXPECT_FALSE (layout.scrolling);
}
