/*
 * Tests the segment list panel against a live AppState, and the row geometry function on its own.
 * The fixture owns both the state and the panel and refreshes the panel whenever the state reports
 * a change, so a test edits the state, clicks a button or hands a row a mouse event, calls
 * settle() to deliver the queued messages, and then reads the state and the panel. Reading the
 * panel before settle() would show what it held before the change. The geometry tests need no
 * panel: they pass a row's width and height and compare rectangles.
 */
#include "AppState.h"
#include "PanelTestSupport.h"
#include "SegmentListComponent.h"
#include "TestSupport.h"
#include "Theme.h"

#include <gtest/gtest.h>

namespace brevicue
{
namespace
{

// Edits the segment at the given index whether or not it is the active one. The panel follows only
// when the change message is delivered, so several edits can share one settle().
void setEndTimecode (AppState& state, int index, const juce::String& end)
{
    state.updateSegment (index, [end] (SegmentData& segment) { segment.endTimecode = end; });
}

void setChained (AppState& state, int index, bool chained)
{
    state.updateSegment (index, [chained] (SegmentData& segment) { segment.chained = chained; });
}

// Looks through the row's direct children only and tells the toggle by its component name, so
// renaming the button or nesting it deeper makes this return null.
juce::Button* findChainToggle (juce::Component& row)
{
    for (auto* child : row.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child);
            button != nullptr && button->getName() == "Chain Toggle")
            return button;

    return nullptr;
}

// Calls mouseUp directly on the component, with no hit test in between, so the event reaches the
// row even where a child button covers the position. The position is in the component's own
// coordinates.
void releaseMouseOn (juce::Component& component, juce::Point<int> position)
{
    const auto where = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The press position and time equal those of the release, with one click and no drag, so the
    // event reads as a plain click in place.
    const juce::MouseEvent event (
        juce::Desktop::getInstance().getMainMouseSource(), where, {}, juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
        juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
        now, where, now, 1, false);
    component.mouseUp (event);
}

/** The panel hosted the way the main screen hosts it: refreshed after every state change. */
class SegmentListPanel : public ::testing::Test, private juce::ChangeListener
{
protected:
    SegmentListPanel()
    {
        // Registered in the constructor body, when both state and panel exist, because the
        // callback refreshes the panel.
        state.addChangeListener (this);
        panel.setSize (250, 748);
    }

    // Runs before the members are destroyed, so the state lets go of the listener while both are
    // still whole.
    ~SegmentListPanel() override { state.removeChangeListener (this); }

    /** Delivers pending clicks and change messages. */
    static void settle() { test::pumpMessageLoop(); }

    // The list box has components only for the rows on screen. At the fixture's size nine rows
    // fit, so the three segments used here can all be reached.
    juce::Component& row (int index)
    {
        auto* component = panel.getListBox().getComponentForRowNumber (index);
        EXPECT_NE (component, nullptr);
        return *component;
    }

    juce::Button& chainToggleOf (int index)
    {
        auto* button = findChainToggle (row (index));
        EXPECT_NE (button, nullptr);
        return *button;
    }

    /** Three chained segments: 0-10 s, 10-25 s and 25-30 s. */
    void makeThreeSegments()
    {
        // Each new segment is appended as the active one, and its end is set before the next is
        // added. The lengths are therefore 10, 15 and 5 seconds, which the totals below rely on.
        state.addSegment();
        setEndTimecode (state, 1, "00:00:25:00");
        state.addSegment();
        setEndTimecode (state, 2, "00:00:30:00");
        settle();
    }

    // Declared before the panel, which is built from it, and so destroyed after it.
    AppState state;
    SegmentListComponent panel { state };

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { panel.refresh(); }
};

// The numbers follow from a 250 by 748 panel with 16 pixels at each side: 250 - 32 = 218. The two
// totals share that width with a gap of 12, so each gets (218 - 12) / 2 = 103 and the second
// starts at 16 + 103 + 12 = 131. Downwards, the list ends at 48 + 556 = 604, where the caption
// begins.
TEST_F (SegmentListPanel, DefaultSizeLayout)
{
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> expected;
    } cases[] {
        { "heading", panel.getHeadingLabel().getBounds(), { 16, 18, 218, 18 } },
        { "list", panel.getListBox().getBounds(), { 16, 48, 218, 556 } },
        { "total caption", panel.getTotalCaptionLabel().getBounds(), { 16, 604, 218, 18 } },
        { "total timecode", panel.getTotalTimecodeLabel().getBounds(), { 16, 622, 103, 28 } },
        { "total seconds", panel.getTotalSecondsLabel().getBounds(), { 131, 622, 103, 28 } },
        { "add", panel.getAddButton().getBounds(), { 16, 662, 218, 36 } },
        { "remove", panel.getRemoveButton().getBounds(), { 16, 708, 218, 22 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.bounds, c.expected);
    }

    EXPECT_EQ (panel.getListBox().getRowHeight(), 60);
    // Integer division: nine rows take 540 of the 556 pixels and 16 are left over.
    EXPECT_EQ (panel.getListBox().getHeight() / panel.getListBox().getRowHeight(), 9);
}

// The timecode gets half of the row less the gap of 12, but at least 40 while the row has that
// much. At 94 both get (94 - 12) / 2 = 41; at 80 the half would be 34, so the timecode keeps 40
// and the seconds get 80 - 40 - 12 = 28. At 52 nothing is left for the seconds, and at 30 the
// timecode takes the whole row.
TEST_F (SegmentListPanel, NarrowValueRowKeepsTheTimecodeFortyWide)
{
    const struct
    {
        int valueRowWidth;
        int timecodeWidth;
        int secondsX;
        int secondsWidth;
    } cases[] {
        { 94, 41, 69, 41 }, { 92, 40, 68, 40 }, { 80, 40, 68, 28 },
        { 53, 40, 68, 1 },  { 52, 40, 68, 0 },  { 30, 30, 46, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.valueRowWidth);
        // Adds back the two side margins of 16, so the table can speak of the width inside them.
        panel.setSize (c.valueRowWidth + 32, 748);
        EXPECT_EQ (panel.getTotalTimecodeLabel().getBounds(),
                   juce::Rectangle<int> (16, 622, c.timecodeWidth, 28));
        EXPECT_EQ (panel.getTotalSecondsLabel().getWidth(), c.secondsWidth);

        // A label with no width shows nothing, so its position does not matter.
        if (c.secondsWidth > 0)
        {
            EXPECT_EQ (panel.getTotalSecondsLabel().getX(), c.secondsX);
        }
    }
}

// The card is the row less 2 pixels on each side. Name and detail are stacked to 20 + 18 = 38
// pixels, centred in 60 from y 11, and the start time and the difference split the detail line
// into 64 + 82 = 146.
TEST (SegmentRowGeometry, CardPartsAtTheDefaultListWidth)
{
    const auto geometry = detail::computeSegmentRowGeometry (218, 60);
    EXPECT_EQ (geometry.card, juce::Rectangle<int> (2, 2, 214, 56));
    EXPECT_EQ (geometry.name, juce::Rectangle<int> (16, 11, 146, 20));
    EXPECT_EQ (geometry.detail, juce::Rectangle<int> (16, 31, 146, 18));
    EXPECT_EQ (geometry.startTime, juce::Rectangle<int> (16, 31, 64, 18));
    EXPECT_EQ (geometry.timeDifference, juce::Rectangle<int> (80, 31, 82, 18));
    EXPECT_EQ (geometry.chainToggle, juce::Rectangle<int> (182, 18, 24, 24));
    EXPECT_EQ (geometry.markerBar, juce::Rectangle<float> (209.0f, 14.0f, 3.0f, 32.0f));
}

// The x is 300 - 12 - 24 = 264. The y is half the spare height rounded down: (61 - 24) / 2 gives
// 18, and (40 - 24) / 2 gives 8.
TEST (SegmentRowGeometry, ChainToggleStaysCentredTwelveFromTheRight)
{
    EXPECT_EQ (detail::computeSegmentRowGeometry (300, 61).chainToggle,
               juce::Rectangle<int> (264, 18, 24, 24));
    EXPECT_EQ (detail::computeSegmentRowGeometry (300, 40).chainToggle,
               juce::Rectangle<int> (264, 8, 24, 24));
}

TEST_F (SegmentListPanel, FixedTextsAndStyles)
{
    EXPECT_EQ (panel.getHeadingLabel().getText(), "Segments");
    EXPECT_EQ (panel.getHeadingLabel().findColour (juce::Label::textColourId), theme::textDim);
    EXPECT_EQ (panel.getAddButton().getButtonText(), "Add Hit Point");
    EXPECT_EQ (panel.getRemoveButton().getButtonText(), "Remove");
    EXPECT_EQ (panel.getAddButton().findColour (juce::TextButton::buttonColourId), theme::cardElevated);
    EXPECT_EQ (panel.getRemoveButton().findColour (juce::TextButton::buttonColourId), theme::input);
    EXPECT_EQ (panel.getAddButton().findColour (juce::ComboBox::outlineColourId), theme::border);
    EXPECT_EQ (panel.getListBox().findColour (juce::ListBox::backgroundColourId),
               juce::Colours::transparentBlack);
    EXPECT_EQ (panel.getListBox().findColour (juce::ListBox::outlineColourId),
               juce::Colours::transparentBlack);
    EXPECT_EQ (panel.getTotalTimecodeLabel().getJustificationType(),
               juce::Justification (juce::Justification::centred));
}

// Only chained segments count towards the total: 10 + 15 + 5 = 30 seconds, and zero once none is
// chained.
TEST_F (SegmentListPanel, FooterShowsTheChainedTotal)
{
    EXPECT_EQ (panel.getTotalCaptionLabel().getText(), "TIMELINE TOTAL");
    EXPECT_EQ (panel.getTotalTimecodeLabel().getText(), "00:00:10:00");
    EXPECT_EQ (panel.getTotalSecondsLabel().getText(), "10.000 s");

    makeThreeSegments();
    EXPECT_EQ (panel.getTotalTimecodeLabel().getText(), "00:00:30:00");
    EXPECT_EQ (panel.getTotalSecondsLabel().getText(), "30.000 s");

    for (int index = 0; index < 3; ++index)
        setChained (state, index, false);
    settle();

    EXPECT_EQ (panel.getTotalTimecodeLabel().getText(), "00:00:00:00");
    EXPECT_EQ (panel.getTotalSecondsLabel().getText(), "0.000 s");
}

TEST_F (SegmentListPanel, RemoveIsEnabledOnlyWithMoreThanOneSegmentAndAddSelectsTheNewRow)
{
    EXPECT_FALSE (panel.getRemoveButton().isEnabled());
    EXPECT_EQ (panel.getListBox().getSelectedRow(), 0);

    // triggerClick() only posts the click, so the state changes during settle() and not here.
    panel.getAddButton().triggerClick();
    settle();

    ASSERT_EQ (state.getSegments().size(), 2u);
    EXPECT_TRUE (panel.getRemoveButton().isEnabled());
    EXPECT_EQ (state.getActiveIndex(), 1);
    EXPECT_EQ (panel.getListBox().getSelectedRow(), 1);
    // Exactly one selected row means the former selection was dropped and not merely added to.
    EXPECT_EQ (panel.getListBox().getNumSelectedRows(), 1);

    panel.getRemoveButton().triggerClick();
    settle();

    EXPECT_EQ (state.getSegments().size(), 1u);
    EXPECT_FALSE (panel.getRemoveButton().isEnabled());
    EXPECT_EQ (panel.getListBox().getSelectedRow(), 0);
}

TEST_F (SegmentListPanel, ChainToggleFlipsOnlyThatSegmentAndKeepsTheActiveOne)
{
    makeThreeSegments();
    state.setActiveIndex (2);
    settle();

    auto& toggle = chainToggleOf (0);
    EXPECT_EQ (toggle.getTooltip(), "Chained to timeline");

    toggle.triggerClick();
    settle();

    EXPECT_FALSE (state.getSegments()[0].chained);
    EXPECT_TRUE (state.getSegments()[1].chained);
    EXPECT_EQ (state.getActiveIndex(), 2);
    EXPECT_EQ (panel.getListBox().getSelectedRow(), 2);
    // The toggle is looked up again instead of reusing the reference, since the refresh may have
    // given the row another component.
    EXPECT_EQ (chainToggleOf (0).getTooltip(), "Standalone segment");
    // Segment 2 now anchors the chain at its own typed start (10 s): 15 s + 5 s.
    EXPECT_EQ (panel.getTotalSecondsLabel().getText(), "20.000 s");

    chainToggleOf (0).triggerClick();
    settle();

    EXPECT_TRUE (state.getSegments()[0].chained);
    EXPECT_EQ (chainToggleOf (0).getTooltip(), "Chained to timeline");
    EXPECT_EQ (panel.getTotalSecondsLabel().getText(), "30.000 s");
}

TEST_F (SegmentListPanel, ClickingACardActivatesItsSegment)
{
    makeThreeSegments();
    ASSERT_EQ (state.getActiveIndex(), 2);

    // This point lies on the text, well left of the chain toggle, which starts at x 182.
    releaseMouseOn (row (0), { 60, 30 });
    settle();

    EXPECT_EQ (state.getActiveIndex(), 0);
    EXPECT_EQ (panel.getListBox().getSelectedRow(), 0);
}

TEST_F (SegmentListPanel, ClickingTheActiveCardOrAChainToggleAreaSendsNoChange)
{
    makeThreeSegments();
    // Starts counting after the three segments have settled, so their own changes are not counted.
    test::ChangeCounter changes (state);

    releaseMouseOn (row (2), { 60, 30 });
    EXPECT_EQ (changes.takeCount(), 0);

    // The toggle's centre, (194, 30), is in row coordinates because the toggle is a child of the
    // row. The event goes to the row itself, which must leave that area to the button.
    releaseMouseOn (row (0), chainToggleOf (0).getBounds().getCentre());
    EXPECT_EQ (changes.takeCount(), 0);
    EXPECT_EQ (state.getActiveIndex(), 2);
    EXPECT_TRUE (state.getSegments()[0].chained);
}

TEST_F (SegmentListPanel, ListSelectionActivatesTheSegment)
{
    makeThreeSegments();
    // The active index is checked before settle(), so the list must pass its selection on within
    // this call.
    panel.getListBox().selectRow (1);
    EXPECT_EQ (state.getActiveIndex(), 1);
    settle();

    // The refresh that follows selects the row that is already active, which changes nothing.
    test::ChangeCounter changes (state);
    panel.refresh();
    EXPECT_EQ (changes.takeCount(), 0);
    EXPECT_EQ (panel.getListBox().getSelectedRow(), 1);
}

// An empty selection comes with no row number to use, so the state has to keep its last active
// segment.
TEST_F (SegmentListPanel, ClearedSelectionActivatesNothing)
{
    makeThreeSegments();
    panel.getListBox().deselectAllRows();
    EXPECT_EQ (state.getActiveIndex(), 2);
}

/** Reads the card's tint from a pixel inside it, below the text. */
juce::Colour cardTint (juce::Component& row)
{
    // The snapshot holds the row alone, with nothing behind it, so the pixel keeps the tint's own
    // alpha. At y 54 the pixel is below the text, which ends at 49, and still inside the card,
    // which ends at 58.
    const auto image = row.createComponentSnapshot (row.getLocalBounds());
    return image.getPixelAt (120, 54);
}

TEST_F (SegmentListPanel, CardsAreTintedReverseFirstThenByChainState)
{
    makeThreeSegments();
    setEndTimecode (state, 1, "00:00:05:00"); // reverse while chained
    setChained (state, 2, false);
    // Makes row 0 the selected one, so that rows 1 and 2 are measured unselected. The opacity
    // check at the end needs row 2 in that state first.
    state.setActiveIndex (0);
    settle();

    ASSERT_TRUE (isReverseTimelineSegment (state.getSegments()[1]));

    const auto chained = cardTint (row (0));
    // The checks compare only the order of the channels, so a shade may be tuned as long as its
    // hue stays: green leads for chained, red then green for reverse, and green comes last for
    // standalone.
    EXPECT_GT (chained.getGreen(), chained.getRed());
    EXPECT_GT (chained.getGreen(), chained.getBlue());

    const auto reverse = cardTint (row (1));
    EXPECT_GT (reverse.getRed(), reverse.getGreen());
    EXPECT_GT (reverse.getGreen(), reverse.getBlue());

    const auto standalone = cardTint (row (2));
    EXPECT_GT (standalone.getBlue(), standalone.getGreen());
    EXPECT_GT (standalone.getRed(), standalone.getGreen());

    // The selected card is drawn more opaque than an unselected one of the same kind.
    state.setActiveIndex (2);
    settle();
    EXPECT_GT (cardTint (row (2)).getAlpha(), standalone.getAlpha());
}

} // namespace
} // namespace brevicue
