// Renders each panel in typical states to PNG files under the test output folder
// (test-output/panels), so that a person can look at them. The checks here only make sure that
// each picture was written and shows its panel; the geometry and behaviour have their own tests.

#include "AppState.h"
#include "ModeSelectorComponent.h"
#include "PanelTestSupport.h"
#include "ResultBoxComponent.h"
#include "SegmentListComponent.h"
#include "TestSupport.h"
#include "Theme.h"

#include <gtest/gtest.h>

namespace brevicue
{
namespace
{

constexpr int margin = 16;

class PanelSnapshot : public ::testing::Test
{
protected:
    /** Renders, writes and reads the picture back; returns the image as written. */
    juce::Image snapshot (juce::Component& component, const juce::String& name)
    {
        // The margin is added on all four sides, so a 942 by 60 component becomes a 974 by 92
        // picture. The size checks below rely on this.
        const auto image = writer.render (component, margin);
        const auto file = test::PanelSnapshotWriter::writePng (image, name);
        EXPECT_TRUE (file.existsAsFile()) << name;

        // An unreadable file loads as a null image of size 0 by 0, so the size checks also catch a
        // broken PNG. The image returned is the rendered one, not this reloaded copy.
        const auto reloaded = juce::ImageFileFormat::loadFrom (file);
        EXPECT_EQ (reloaded.getWidth(), component.getWidth() + 2 * margin);
        EXPECT_EQ (reloaded.getHeight(), component.getHeight() + 2 * margin);
        return image;
    }

    // Takes a position in the component's own coordinates and shifts it past the margin: (20, 60)
    // is read at (36, 76).
    static juce::Colour pixelAt (const juce::Image& image, juce::Point<int> componentPosition)
    {
        return image.getPixelAt (componentPosition.x + margin, componentPosition.y + margin);
    }

    test::PanelSnapshotWriter writer;
};

TEST_F (PanelSnapshot, ModeSelector)
{
    ModeSelectorComponent selector ({});
    selector.setSize (942, 60);
    selector.setActiveMode (CalcMode::tempo);

    const auto image = snapshot (selector, "mode_selector");

    // The selected button is green, the others stay a neutral dark grey.
    const auto selected = pixelAt (image, selector.getButton (1).getBounds().getCentre().translated (0, 10));
    // Ten below the centre is y 53, still inside a button that spans 27 to 59 but away from the
    // middle of its face.
    const auto unselected =
        pixelAt (image, selector.getButton (0).getBounds().getCentre().translated (0, 10));
    EXPECT_GT (selected.getGreen(), selected.getRed() + 40);
    EXPECT_LT (unselected.getGreen(), unselected.getRed() + 20);
}

TEST_F (PanelSnapshot, SegmentListWithChainedStandaloneAndReverseRows)
{
    // A new state already holds segment 0, so the first addSegment creates index 1 and the list
    // ends with five rows. Each update must follow the addSegment that creates its index.
    AppState state;
    state.addSegment();
    state.updateSegment (1, [] (SegmentData& s) { s.endTimecode = "00:00:05:00"; }); // reverse, chained
    state.addSegment();
    state.updateSegment (2,
                         [] (SegmentData& s)
                         {
                             s.startTimecode = "00:00:20:00";
                             s.endTimecode = "00:00:32:12";
                             s.chained = false;
                         });
    state.addSegment();
    state.updateSegment (3,
                         [] (SegmentData& s)
                         {
                             s.useDuration = true;
                             s.durationSeconds = 7.5;
                             s.chained = true;
                         });
    state.addSegment();
    state.updateSegment (4,
                         [] (SegmentData& s)
                         {
                             s.name = "Segment 5 with a rather long name for its card";
                             s.useDuration = false;
                             s.startTimecode = "01:00:00:00";
                             s.endTimecode = "01:00:42:05";
                             s.chained = true;
                         });
    // Delivers whatever the edits above may have posted before the panel is built on this state.
    test::pumpMessageLoop();

    SegmentListComponent panel (state);
    panel.setSize (250, 748);

    // The main screen paints the left column's card behind the (transparent) panel.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            theme::drawPanel (g, getLocalBounds().toFloat(), theme::card.withAlpha (0.84f),
                              theme::backgroundLift.withAlpha (0.92f), theme::border.withAlpha (0.72f), 13.0f,
                              1.0f);
        }
    } backdrop;
    // Same size as the panel, which sits at its origin, so a point in the panel is the same point
    // in the backdrop. The pixel checks below depend on that.
    backdrop.setSize (250, 748);
    backdrop.addAndMakeVisible (panel);

    for (const auto& [activeIndex, name] :
         { std::pair<int, const char*> { 2, "segment_list_standalone_selected" },
           std::pair<int, const char*> { 1, "segment_list_reverse_selected" },
           std::pair<int, const char*> { 3, "segment_list_chained_selected" } })
    {
        // The message loop does not run inside this loop, so the panel is refreshed by hand to
        // show the new selection before it is rendered.
        state.setActiveIndex (activeIndex);
        panel.refresh();
        const auto image = snapshot (backdrop, name);

        const auto list = panel.getListBox().getBounds();
        // Rows are taken as 60 high and counted from the top of an unscrolled list. For index 2
        // the point lies 174 below the list's top, near the lower edge of that card. It must be
        // brighter than the bare panel at y 740, close to the bottom.
        const auto cardPoint = list.getTopLeft() + juce::Point<int> (120, 60 * activeIndex + 54);
        EXPECT_GT (pixelAt (image, cardPoint).getBrightness(), pixelAt (image, { 120, 740 }).getBrightness())
            << name;
    }
}

class ResultBoxSnapshot : public PanelSnapshot
{
protected:
    // The result goes in before the height is asked for, because the preferred height depends on
    // it. The box then gets the larger of the viewport and the preferred height, so tall stacked
    // cards extend the picture instead of being cut off.
    juce::Image snapshotResult (CalculationResult result, int width, int viewportHeight,
                                const juce::String& name)
    {
        ResultBoxComponent box;
        box.setResult (std::move (result));
        box.setSize (width, juce::jmax (viewportHeight, box.getPreferredHeightForWidth (width)));
        return snapshot (box, name);
    }

    // Runs a real calculation on a fresh state: only the mode and the end timecode of its active
    // segment are changed. The result is returned by value because the state ends with this call.
    static CalculationResult resultForMode (CalcMode mode)
    {
        AppState state;
        state.updateActiveSegment (
            [mode] (SegmentData& s)
            {
                s.mode = mode;
                s.endTimecode = "00:00:31:07";
            });
        return state.getActiveResult();
    }
};

TEST_F (ResultBoxSnapshot, WaitingAndOrdinaryFaces)
{
    // A default result gives the waiting face. Both sample points lie left of x 48, where the
    // content starts, so text cannot disturb the comparison.
    const auto waiting = snapshotResult ({}, 966, 302, "result_waiting");
    // The accent bar stands in the left margin.
    EXPECT_GT (pixelAt (waiting, { 20, 60 }).getGreen(), pixelAt (waiting, { 40, 60 }).getGreen());

    snapshotResult (resultForMode (CalcMode::barsBeats), 966, 302, "result_bars_beats");
    snapshotResult (resultForMode (CalcMode::tempo), 786, 302, "result_tempo_narrow");

    // Keeps the calculated details and pads them to eight. A box 250 high has room for five full
    // rows and part of a sixth, so this picture shows the overflow.
    auto crowded = resultForMode (CalcMode::duration);
    for (int index = crowded.details.size(); index < 8; ++index)
        crowded.details.add ("Extra detail line " + juce::String (index + 1));
    snapshotResult (crowded, 966, 250, "result_eight_details_250_high");
}

TEST_F (ResultBoxSnapshot, PerfectFitSideBySideAndStacked)
{
    const auto result = resultForMode (CalcMode::perfectFit);
    ASSERT_TRUE (result.isPerfectFit);

    // The content is 78 narrower than the box and goes side by side from 680 on, given at least
    // two sections. 966 leaves 888, while 600 leaves 522 and stacks. 330 leaves 252, which falls
    // into the narrowest headline band, below 320.
    snapshotResult (result, 966, 302, "result_perfect_fit_side_by_side");
    snapshotResult (result, 600, 302, "result_perfect_fit_stacked");
    snapshotResult (result, 330, 302, "result_perfect_fit_very_narrow");
}

} // namespace
} // namespace brevicue
