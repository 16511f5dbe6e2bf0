/*
 * Pins the main screen's geometry, scrolling and fonts to exact numbers. Most tests build a
 * MainComponent, reach its children through MainComponentTestAccess, change the size, state or
 * text, and compare the resulting bounds with fixed rectangles or with a map taken earlier. The
 * painted panels come from a separate function of the screen's bounds, so they are checked both
 * alone and against the widgets they frame. The last tests cover which typeface each kind of text
 * is drawn with and who owns the default look-and-feel.
 */
#include "MainComponentTestAccess.h"
#include "MainScreenLayout.h"

#include <gtest/gtest.h>

#include <map>

using brevicue::CalcMode;
using brevicue::CalculationResult;
using brevicue::MainComponent;
using brevicue::MainComponentTestAccess;
using juce::Rectangle;

namespace
{
// Copies the rectangles instead of keeping the components, so a map taken before a resize still
// holds the old geometry. Keying by name lets a failed comparison say which member moved; two
// members sharing a name would collapse into one entry.
std::map<juce::String, Rectangle<int>> boundsOfPlacedMembers (MainComponentTestAccess& access)
{
    std::map<juce::String, Rectangle<int>> bounds;
    for (const auto& [name, member] : access.placedMembers())
        bounds[name] = member->getBounds();
    return bounds;
}

/** A Perfect Fit result with one strategy card of the given number of lines: at any content width
    of 410 or more it asks for 50 + (42 + 50 + 20 * lines) + 14 pixels. */
CalculationResult perfectFitResultWithLines (int lineCount)
{
    // Title, headline and subtitle stay fixed, so the number of lines is the only thing that
    // changes the height.
    CalculationResult result;
    result.isPerfectFit = true;
    result.subtitle = "10.000 s at 120.000 BPM";

    CalculationResult::Section section;
    section.title = "Keep tempo";
    section.headline = "5 bars";
    for (int i = 0; i < lineCount; ++i)
        section.lines.add ("Line " + juce::String (i + 1));

    result.sections.push_back (section);
    return result;
}
} // namespace

TEST (MainComponentLayout, PlacesEveryMemberAtTheReferenceGeometryOfTheDefaultSize)
{
    // No size is set, so the bounds are those the constructor chose. The assertion below stops the
    // test if they differ, since the whole table depends on them.
    MainComponent component;
    MainComponentTestAccess access { component };
    ASSERT_EQ (component.getBounds(), Rectangle<int> (0, 0, 1280, 860));

    // The table is consistent with a right column of 966 pixels starting at 282. The four timecode
    // fields lie 10 pixels inside it with gaps of 18: (966 - 20 - 3 * 18) / 4 = 223, and the
    // second starts at 292 + 223 + 18 = 533.
    const std::map<juce::String, Rectangle<int>> expected {
        { "logoComponent", { 28, 22, 228, 54 } },
        { "titleLabel", { 282, 20, 760, 34 } },
        { "subtitleLabel", { 282, 54, 760, 22 } },
        { "timeDifferenceCaption", { 1042, 25, 210, 16 } },
        { "timeDifferenceValue", { 1042, 45, 210, 34 } },
        { "segmentList", { 14, 108, 250, 748 } },
        { "inputModeLabel", { 292, 126, 110, 30 } },
        { "inputModeButton", { 402, 126, 156, 30 } },
        { "startLabel", { 292, 182, 223, 20 } },
        { "startEditor", { 292, 202, 223, 44 } },
        { "endLabel", { 533, 182, 223, 20 } },
        { "endEditor", { 533, 202, 223, 44 } },
        { "durationLabel", { 774, 182, 223, 20 } },
        { "durationEditor", { 774, 202, 223, 44 } },
        { "fpsLabel", { 1015, 182, 223, 20 } },
        { "fpsCombo", { 1015, 202, 223, 44 } },
        { "modeSelector", { 294, 278, 942, 60 } },
        { "timeSignatureLabel", { 298, 370, 278, 20 } },
        { "numeratorEditor", { 298, 390, 131, 44 } },
        { "denominatorCombo", { 445, 390, 131, 44 } },
        { "tempoLabel", { 626, 370, 278, 20 } },
        { "tempoEditor", { 626, 390, 278, 44 } },
        { "tempoUpButton", { 886, 394, 16, 18 } },
        { "tempoDownButton", { 886, 412, 16, 18 } },
        { "barsLabel", { 954, 370, 278, 20 } },
        { "barsEditor", { 954, 390, 278, 44 } },
        { "barsUpButton", { 1214, 394, 16, 18 } },
        { "barsDownButton", { 1214, 412, 16, 18 } },
        { "resultViewport", { 282, 462, 966, 302 } },
        { "clearAllButton", { 282, 786, 118, 44 } },
        { "copyResultButton", { 416, 786, 118, 44 } },
        { "exportCsvButton", { 550, 786, 118, 44 } },
        { "helpButton", { 684, 786, 118, 44 } },
        { "musicalModeButton", { 1104, 786, 144, 44 } },
    };

    const auto actual = boundsOfPlacedMembers (access);
    // Equal sizes catch a newly placed member that has no entry in the table, which the loop over
    // the expected names would not notice.
    ASSERT_EQ (actual.size(), expected.size());
    for (const auto& [name, bounds] : expected)
        EXPECT_EQ (actual.at (name), bounds) << name;
}

TEST (MainComponentLayout, PaintsItsPanelsBehindTheChildrenAtTheDefaultSize)
{
    // The panels depend only on the rectangle passed in, so no component is needed here.
    const auto panels = brevicue::detail::computeMainScreenPanels ({ 0, 0, 1280, 860 });

    EXPECT_EQ (panels.header, Rectangle<int> (14, 12, 1252, 80));
    EXPECT_EQ (panels.leftColumn, Rectangle<int> (14, 108, 250, 748));
    EXPECT_EQ (panels.timecodeSection, Rectangle<int> (282, 174, 966, 80));
    EXPECT_EQ (panels.modeSection, Rectangle<int> (282, 270, 966, 76));
    EXPECT_EQ (panels.musicSection, Rectangle<int> (282, 362, 966, 80));
    // The rule is 4 pixels short of the column at both ends (282 to 1248) and runs 8 pixels above
    // the footer buttons at 786.
    EXPECT_EQ (panels.footerRule.getStart(), juce::Point<float> (286.0f, 778.0f));
    EXPECT_EQ (panels.footerRule.getEnd(), juce::Point<float> (1244.0f, 778.0f));
    // The accent ends at 90 + 2 = 92, the header's bottom edge (12 + 80), so it covers the last
    // two pixel rows of the header.
    EXPECT_EQ (panels.headerAccent, Rectangle<float> (36.0f, 90.0f, 220.0f, 2.0f));
}

TEST (MainComponentLayout, PanelsLieExactlyBehindTheWidgetsTheyFrame)
{
    MainComponent component;
    MainComponentTestAccess access { component };
    // A size unlike the default shows that panels and widgets follow the same arithmetic, not just
    // the same constants at 1280 by 860.
    component.setSize (1533, 1011);

    const auto panels = brevicue::detail::computeMainScreenPanels (component.getLocalBounds());
    EXPECT_EQ (panels.leftColumn, access.segmentList().getBounds());
    // At the default size this inset turns (282, 270, 966, 76) into (294, 278, 942, 60), the
    // selector's rectangle in the table above.
    EXPECT_EQ (panels.modeSection.reduced (12, 8), access.modeSelector().getBounds());
    EXPECT_TRUE (panels.timecodeSection.contains (access.fpsCombo().getBounds()));
    EXPECT_TRUE (panels.musicSection.contains (access.barsEditor().getBounds()));
}

TEST (MainComponentLayout, AtTheMinimumWidthOnlyTheRightColumnNarrows)
{
    MainComponent component;
    MainComponentTestAccess access { component };
    component.setSize (1100, 860);

    EXPECT_EQ (access.segmentList().getBounds(), Rectangle<int> (14, 108, 250, 748));
    // The column loses the full 180 pixels and is 786 wide, so each field gets (786 - 20 - 54) / 4
    // = 178.
    EXPECT_EQ (access.startEditor().getWidth(), 178);
    EXPECT_EQ (access.endEditor().getWidth(), 178);
    EXPECT_EQ (access.durationEditor().getWidth(), 178);
    EXPECT_EQ (access.fpsCombo().getWidth(), 178);
    EXPECT_EQ (access.modeSelector().getBounds(), Rectangle<int> (294, 278, 762, 60));
    EXPECT_EQ (access.resultViewport().getBounds(), Rectangle<int> (282, 462, 786, 302));
    EXPECT_EQ (access.titleLabel().getWidth(), 580);
    EXPECT_EQ (access.subtitleLabel().getWidth(), 580);
    // The last footer button stays aligned to the column's right edge: 282 + 786 = 1068.
    EXPECT_EQ (access.musicalModeButton().getRight(), 1068);
}

TEST (MainComponentLayout, ExtraHeightGoesToTheResultViewportOnly)
{
    MainComponent component;
    MainComponentTestAccess access { component };
    const auto before = boundsOfPlacedMembers (access);

    component.setSize (1280, 1000);
    const auto after = boundsOfPlacedMembers (access);

    // The viewport is the height less 558 and the list the height less 112, so 1000 gives 442 and
    // 888. Both take up the extra 140 pixels, and the footer buttons move down by the same amount.
    EXPECT_EQ (after.at ("resultViewport"), before.at ("resultViewport").withHeight (442));
    EXPECT_EQ (after.at ("segmentList"), before.at ("segmentList").withHeight (888));
    for (const auto& name : { "modeSelector", "tempoEditor", "startEditor", "inputModeButton" })
        EXPECT_EQ (after.at (name), before.at (name)) << name;
    for (const auto& name : { "clearAllButton", "musicalModeButton" })
        EXPECT_EQ (after.at (name), before.at (name).translated (0, 140)) << name;
}

TEST (MainComponentLayout, ChangingTheModeMovesNothing)
{
    MainComponent component;
    MainComponentTestAccess access { component };
    const auto before = boundsOfPlacedMembers (access);

    for (const auto mode : { CalcMode::tempo, CalcMode::duration, CalcMode::perfectFit, CalcMode::barsBeats })
    {
        access.state().updateActiveSegment ([mode] (brevicue::SegmentData& s) { s.mode = mode; });
        // The state change must be delivered to the screen before the bounds are read, otherwise
        // the comparison could run against the old mode's layout.
        brevicue::test::pumpMessageLoop();
        EXPECT_EQ (boundsOfPlacedMembers (access), before) << brevicue::modeToDisplayString (mode);
    }
}

TEST (MainComponentLayout, AnOrdinaryResultFillsTheViewportWithoutScrolling)
{
    MainComponent component;
    MainComponentTestAccess access { component };
    component.setSize (1100, 860);

    EXPECT_EQ (access.resultBox().getPreferredHeightForWidth (786), 250);
    // The box asks for 250 but gets the viewport's 302, so its background reaches the bottom. Its
    // width is the full 786 because no scroll bar takes space.
    EXPECT_EQ (access.resultBox().getBounds(), Rectangle<int> (0, 0, 786, 302));
    EXPECT_FALSE (access.resultViewport().isVerticalScrollBarShown());
}

TEST (MainComponentLayout, TheResultScrollsOnlyWhenItIsMoreThanTwoPixelsTallerThanTheViewport)
{
    MainComponent component;
    MainComponentTestAccess access { component };
    auto& viewport = access.resultViewport();
    auto& box = access.resultBox();

    // One card of seven lines asks for 296 pixels; the viewport is the height less 558.
    box.setResult (perfectFitResultWithLines (7));
    // 50 + (42 + 50 + 20 * 7) + 14 = 296. The heights below are chosen around this number, so the
    // test stops if it is off.
    ASSERT_EQ (box.getPreferredHeightForWidth (966), 296);

    component.setSize (1280, 852); // viewport 294: two pixels short, still no scrolling
    // The result was put straight into the box, not through the state, so the viewport layout is
    // requested explicitly before measuring.
    access.updateResultViewportLayout();
    ASSERT_EQ (viewport.getHeight(), 294);
    EXPECT_FALSE (viewport.isVerticalScrollBarShown());
    // Within the tolerance the box is cut to the viewport's 294, two pixels less than it asked
    // for.
    EXPECT_EQ (box.getBounds(), Rectangle<int> (0, 0, 966, 294));

    component.setSize (1280, 851); // viewport 293: three pixels short, scrolls
    access.updateResultViewportLayout();
    ASSERT_EQ (viewport.getHeight(), 293);
    EXPECT_TRUE (viewport.isVerticalScrollBarShown());
    // The scroll bar takes its thickness from the width. The height stays 296 because the card
    // asks for the same height at any width from 410 up.
    EXPECT_EQ (box.getWidth(), 966 - viewport.getScrollBarThickness());
    EXPECT_EQ (box.getHeight(), 296);

    component.setSize (1280, 900); // fits again: the box is stretched and scrolled back to the top
    access.updateResultViewportLayout();
    EXPECT_FALSE (viewport.isVerticalScrollBarShown());
    // 900 - 558 = 342, more than the 296 needed, so the box fills the viewport again.
    EXPECT_EQ (box.getBounds(), Rectangle<int> (0, 0, 966, 342));
    EXPECT_EQ (viewport.getViewPosition(), juce::Point<int> (0, 0));
}

TEST (MainComponentLayout, TheTitleIsStretchedTowardsTheSubtitleByAtMostFortyFivePercent)
{
    MainComponent component;
    MainComponentTestAccess access { component };

    // The default subtitle is far wider than the title: the stretch is capped.
    EXPECT_FLOAT_EQ (access.titleLabel().getFont().getHorizontalScale(), 1.45f);
    EXPECT_FLOAT_EQ (access.titleLabel().getFont().getExtraKerningFactor(), 0.16f);

    // A subtitle narrower than the title never squeezes it.
    access.subtitleLabel().setText ("X", juce::dontSendNotification);
    // The size has not changed and the text was set without notification, so the layout is run by
    // hand to fit the title again.
    component.resized();
    EXPECT_FLOAT_EQ (access.titleLabel().getFont().getHorizontalScale(), 1.0f);
    // Only the font is scaled; the label keeps its rectangle whatever the stretch.
    EXPECT_EQ (access.titleLabel().getBounds(), Rectangle<int> (282, 20, 760, 34));
}

TEST (MainComponentLayout, TitleAndTimeDifferenceKeepTheirNumericFaceWhileCaptionsFollowTheLabelRule)
{
    MainComponent component;
    MainComponentTestAccess access { component };
    auto& lookAndFeel = access.lookAndFeel();

    // Asks the look-and-feel and not the label, because its answer is the font a label is drawn
    // with, and it may replace the label's own.
    const auto titleFont = lookAndFeel.getLabelFont (access.titleLabel());
    EXPECT_EQ (titleFont.getTypefaceName(), "JetBrains Mono");
    EXPECT_FLOAT_EQ (titleFont.getHorizontalScale(), 1.45f);
    EXPECT_FLOAT_EQ (titleFont.getHeight(), 25.0f);

    const auto valueFont = lookAndFeel.getLabelFont (access.timeDifferenceValue());
    EXPECT_EQ (valueFont.getTypefaceName(), "JetBrains Mono");
    EXPECT_FLOAT_EQ (valueFont.getHeight(), 26.0f);
    EXPECT_TRUE (valueFont.isBold());

    for (auto* caption : { &access.startLabel(), &access.timeDifferenceCaption(), &access.subtitleLabel() })
    {
        const auto font = lookAndFeel.getLabelFont (*caption);
        EXPECT_NE (font.getTypefaceName(), "JetBrains Mono") << caption->getText();
        EXPECT_TRUE (font.isBold()) << caption->getText();
    }
}

TEST (MainComponentLayout, BoldCaptionsBoldNumbersAndPlainNumbersDrawInThreeEmbeddedFaces)
{
    {
        // The inner scope destroys the screen before the last check, which is about what its
        // destructor leaves behind.
        MainComponent component;
        MainComponentTestAccess access { component };
        auto& lookAndFeel = access.lookAndFeel();
        const auto& embedded = lookAndFeel.getEmbeddedFaces();
        // Two null pointers would compare equal further down, so each face must exist before any
        // comparison means something.
        ASSERT_NE (access.uiTypeface(), nullptr);
        ASSERT_NE (access.numericTypeface(), nullptr);
        ASSERT_NE (embedded.uiBold, nullptr);
        ASSERT_NE (embedded.numericBold, nullptr);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &lookAndFeel);

        const auto boldCaption = lookAndFeel.getLabelFont (access.startLabel()).getTypefacePtr();
        const auto boldNumber = lookAndFeel.getLabelFont (access.timeDifferenceValue()).getTypefacePtr();
        const auto plainNumber = access.startEditor().getFont().getTypefacePtr();
        const auto plainButtonText =
            lookAndFeel.getTextButtonFont (access.helpButton(), access.helpButton().getHeight())
                .getTypefacePtr();

        // The very objects made from the embedded bytes, not faces the system happens to have.
        EXPECT_EQ (boldCaption, embedded.uiBold);
        EXPECT_EQ (boldNumber, embedded.numericBold);
        EXPECT_EQ (plainNumber, access.numericTypeface());
        EXPECT_EQ (plainButtonText, access.uiTypeface());
        // Three pairwise checks prove three separate faces; a bold request falling back to the
        // plain face would fail here.
        EXPECT_NE (boldCaption, plainNumber);
        EXPECT_NE (boldCaption, boldNumber);
        EXPECT_NE (boldNumber, plainNumber);
        EXPECT_EQ (boldCaption->getStyle(), "Bold");
        EXPECT_EQ (boldNumber->getStyle(), "Bold");
        EXPECT_TRUE (access.logoComponent().getImage().isValid());
    }

    // The look-and-feel belonged to the screen and no longer exists, so the test checks the type
    // of the current default and not its address.
    EXPECT_EQ (dynamic_cast<brevicue::theme::AppLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()),
               nullptr)
        << "the screen hands the default look-and-feel back when it goes";
}
