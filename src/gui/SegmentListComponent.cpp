/*
 * Shows the segments in AppState as a column of clickable cards, with the timeline totals and the
 * add and remove buttons beneath. Clicks, toggles and keyboard selection only ask AppState to
 * change; refresh() then reads the state back and drives the list box, which calls
 * refreshComponentForRow() and so update() on its cards. A card keeps a ready-formatted snapshot
 * of its segment, compares it with the new one and repaints just what differs. The screen
 * therefore follows a change only once refresh() has run. The list and its cards share one
 * AppState by reference, which must outlive them.
 */
#include "SegmentListComponent.h"

#include "NumberText.h"
#include "Theme.h"

#include <cmath>
#include <tuple>
#include <vector>

namespace brevicue
{

namespace detail
{
// Divides a card into the rectangles used for painting, for partial repaints and for placing the
// toggle, so that the three agree. For 300 by 60 the card is (2, 2, 296, 56) and the content (16,
// 11, 228, 38), which gives a name row of 20 above a detail row of 18.
SegmentRowGeometry computeSegmentRowGeometry (int width, int height)
{
    SegmentRowGeometry geometry;
    const auto bounds = juce::Rectangle<int> (width, height).reduced (2);
    geometry.card = bounds;

    // The right 40 of the content stay free for the chain toggle and the marker bar.
    auto content = bounds.reduced (14, 9).withTrimmedRight (40);
    geometry.name = content.removeFromTop (20);
    // Taken before the next two lines split the same strip: a card that shows only a length uses
    // the whole row, the others use the two parts. At width 300 the 228 become 146 for the start
    // time and 82 for the length.
    geometry.detail = content;
    geometry.timeDifference = content.removeFromRight (82);
    geometry.startTime = content;

    // Measured from the component's edges, not the card's: at 300 by 60 the toggle spans x 264 to
    // 288, between the content, which ends at 244, and the marker bar at 291 to 294.
    geometry.chainToggle = { width - 36, (height - 24) / 2, 24, 24 };
    geometry.markerBar =
        juce::Rectangle<int> (bounds.getRight() - 7, bounds.getY() + 12, 3, bounds.getHeight() - 24)
            .toFloat();
    return geometry;
}
} // namespace detail

namespace
{
// A lower value shrinks the detail row first, since the name row is cut off before it: 60 less the
// margins of 4 and 18 and the name's 20 leaves 18.
constexpr int rowHeight = 60;

juce::String formatSegmentPrimaryTime (const SegmentData& segment)
{
    return segment.resolvedStartTimecode;
}

// Shared by the cards, the spoken row names and the footer total, so that a length reads the same
// in all three.
juce::String formatSecondsText (double seconds)
{
    return numberText::formatFixed (seconds, 3) + " s";
}

juce::String formatSegmentTimeDifference (const SegmentData& segment)
{
    return formatSecondsText (segment.resolvedDurationSeconds);
}

// Rows can lie past the last segment, so code here that indexes the segments tests the row first.
// With three segments, rows 0 to 2 pass and -1 and 3 fail.
bool isValidRow (const AppState& state, int row)
{
    return row >= 0 && row < (int) state.getSegments().size();
}

struct CardColours
{
    juce::Colour top, bottom, outline, marker;
};

// Picks a palette by priority: reverse beats chained and chained beats standalone, so a reverse
// segment looks the same whether it is chained or not. Selection makes the colours more opaque,
// for example the marker goes from 0.58 to 0.92.
CardColours chooseCardColours (bool reverse, bool chained, bool selected)
{
    const float markerAlpha = selected ? 0.92f : 0.58f;

    if (reverse)
    {
        if (selected)
            return { theme::warning.brighter (0.08f).withAlpha (0.80f), theme::warning.withAlpha (0.38f),
                     theme::warning.withAlpha (0.74f), theme::warning.withAlpha (markerAlpha) };

        return { theme::warning.withAlpha (0.32f), theme::warning.darker (0.35f).withAlpha (0.18f),
                 theme::warning.withAlpha (0.48f), theme::warning.withAlpha (markerAlpha) };
    }

    if (chained)
    {
        if (selected)
            return { theme::accent.withAlpha (0.82f), theme::accentStrong.withAlpha (0.58f),
                     theme::accentGlow.withAlpha (0.82f), theme::accentGlow.withAlpha (markerAlpha) };

        return { theme::accent.withAlpha (0.42f), theme::accentStrong.withAlpha (0.22f),
                 theme::accentGlow.withAlpha (0.48f), theme::accentGlow.withAlpha (markerAlpha) };
    }

    if (selected)
        return { theme::standaloneStrong.withAlpha (0.82f), theme::standaloneGlow.withAlpha (0.40f),
                 theme::standaloneGlow.withAlpha (0.78f), theme::standaloneGlow.withAlpha (markerAlpha) };

    return { theme::standalone.withAlpha (0.46f), theme::standaloneStrong.withAlpha (0.22f),
             theme::standaloneGlow.withAlpha (0.46f), theme::standaloneGlow.withAlpha (markerAlpha) };
}

//==============================================================================
/** The small button on a card that moves its segment into or out of the chained timeline. */
class ChainToggleButton : public juce::Button
{
public:
    ChainToggleButton()
        : juce::Button ("Chain Toggle")
    {
        setClickingTogglesState (false);
        // Toggleable only so that screen readers announce it as checked while chained; a click
        // asks the model to change, and the row then shows the model's answer.
        setToggleable (true);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    ~ChainToggleButton() override = default;

    // Keeps the drawn flag and the button's own toggle state in step. Both start as false, so
    // returning early on an equal value cannot leave them different.
    void setChained (bool shouldBeChained)
    {
        if (chained == shouldBeChained)
            return;

        chained = shouldBeChained;
        // Sends no notification, so that showing the model's answer is not taken for another
        // click.
        setToggleState (chained, juce::dontSendNotification);
        repaint();
    }

    bool isChained() const noexcept { return chained; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override
    {
        const auto r = getLocalBounds().toFloat().reduced (0.5f);

        const auto base =
            chained ? theme::accentStrong.withAlpha (shouldDrawButtonAsHighlighted ? 0.24f : 0.18f)
                    : theme::standaloneStrong.withAlpha (shouldDrawButtonAsHighlighted ? 0.20f : 0.14f);
        const auto outline =
            chained ? theme::accentGlow.withAlpha (0.55f) : theme::standaloneGlow.withAlpha (0.45f);

        theme::drawPanel (g, r, base.brighter (shouldDrawButtonAsDown ? 0.08f : 0.02f), base.darker (0.18f),
                          outline, 6.0f, 1.0f);

        g.setColour (chained ? theme::text : theme::textMuted.withAlpha (0.92f));
        // The icon is two links of 7.5 by 10.5 whose boxes overlap by 1. In a 24 by 24 button the
        // centre is (12, 12), so before rotation they span x 5 to 12.5 and 11.5 to 19.
        const auto centre = r.reduced (5.0f).getCentre();
        const juce::PathStrokeType stroke (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.strokePath (makeLink ({ centre.x - 7.0f, centre.y - 5.25f, 7.5f, 10.5f }), stroke);
        g.strokePath (makeLink ({ centre.x - 0.5f, centre.y - 5.25f, 7.5f, 10.5f }), stroke);
    }

private:
    static juce::Path makeLink (juce::Rectangle<float> link)
    {
        juce::Path path;
        path.addRoundedRectangle (link, 3.4f);
        // Each link turns about its own centre, roughly 41 degrees anticlockwise, so the pair stay
        // parallel and their centres stay where they were.
        path.applyTransform (juce::AffineTransform::rotation (-0.72f, link.getCentreX(), link.getCentreY()));
        return path;
    }

    bool chained = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainToggleButton)
};

//==============================================================================
/** One card of the list: the segment's name, where it starts, its signed length and its chain
    toggle. The list box creates and recycles these as rows scroll. */
class SegmentRowComponent : public juce::Component
{
public:
    explicit SegmentRowComponent (AppState& state)
        : appState (state)
    {
        // Reads rowIndex at the click, not at construction, because a recycled card serves
        // different rows. The flip starts from the segment's own value, not from the button's copy
        // of it.
        chainToggle.onClick = [this]
        {
            if (rowIndex >= 0)
                appState.updateSegment (rowIndex,
                                        [] (SegmentData& segment) { segment.chained = ! segment.chained; });
        };
        addAndMakeVisible (chainToggle);
    }

    ~SegmentRowComponent() override = default;

    // Runs whenever the list box fills or refreshes a slot, so it must reset all that depends on
    // the row: the index used by clicks, the toggle and the snapshot used by paint().
    void update (int row, bool selected)
    {
        rowIndex = row;

        // The list box also keeps cards for the empty slots below the last segment; their toggles
        // must not be reachable with the Tab key.
        chainToggle.setVisible (isValidRow (appState, row));

        // For an empty slot the hidden toggle keeps its old settings; they are overwritten here
        // once the card gets a valid row again.
        if (isValidRow (appState, row))
        {
            const auto& segment = appState.getSegments()[(size_t) row];
            chainToggle.setChained (segment.chained);
            chainToggle.setTooltip (segment.chained ? "Chained to timeline" : "Standalone segment");
            chainToggle.setTitle ("Chain " + segment.name + " to the timeline");
        }

        // The list refreshes every visible card on every change of the state; a card repaints
        // only when what it draws is different, and only the texts that differ when nothing else
        // does (a key in END changes the active card's length and nothing more).
        auto content = describeCard (row, selected);
        if (content != shownContent)
        {
            // Must come before the snapshot is replaced, since it needs the old texts. The two
            // contents are known to differ here, so an empty list can only mean that the whole
            // card has to be drawn.
            const auto changed = getChangedTextAreas (shownContent, content);
            shownContent = std::move (content);
            if (changed.empty())
                repaint();
            for (const auto& area : changed)
                repaint (area);
        }
    }

    // The list item around the card names the segment; the card itself only adds its toggle.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

    // A press that began on the card ends here even when the mouse was dragged onto the toggle, so
    // the release point is tested to keep that from selecting the segment. Presses that begin on
    // the toggle go to the button instead.
    void mouseUp (const juce::MouseEvent& event) override
    {
        if (! chainToggle.getBounds().contains (event.getPosition()) && rowIndex >= 0)
            appState.setActiveIndex (rowIndex);
    }

    void resized() override
    {
        chainToggle.setBounds (detail::computeSegmentRowGeometry (getWidth(), getHeight()).chainToggle);
    }

    void paint (juce::Graphics& g) override
    {
        // Painting from the live state instead could show values whose areas update() has not yet
        // marked for repainting.
        const auto& card = shownContent;
        if (! card.valid)
            return;

        const auto geometry = detail::computeSegmentRowGeometry (getWidth(), getHeight());
        const auto colours = chooseCardColours (card.reverse, card.chained, card.selected);

        theme::drawPanel (g, geometry.card.toFloat(), colours.top, colours.bottom, colours.outline, 8.0f,
                          1.0f);

        g.setColour (theme::text);
        g.setFont (theme::headingFont (15.0f, juce::Font::plain));
        g.drawText (card.name, geometry.name, juce::Justification::centredLeft, true);

        if (card.useDuration)
            paintDurationDetail (g, geometry);
        else
            paintTimecodeDetail (g, geometry);

        g.setColour (colours.marker);
        g.fillRoundedRectangle (geometry.markerBar, 1.5f);
    }

private:
    void paintDurationDetail (juce::Graphics& g, const detail::SegmentRowGeometry& geometry) const
    {
        const auto selected = shownContent.selected;
        g.setColour (selected ? theme::text.withAlpha (0.78f) : theme::textDim.brighter (0.12f));
        g.setFont (theme::numericFont (13.5f, juce::Font::plain));
        g.drawText (shownContent.timeDifference, geometry.detail, juce::Justification::centredLeft, true);
    }

    void paintTimecodeDetail (juce::Graphics& g, const detail::SegmentRowGeometry& geometry) const
    {
        const auto selected = shownContent.selected;
        g.setColour (selected ? theme::text.withAlpha (0.82f) : theme::textMuted.withAlpha (0.94f));
        g.setFont (theme::numericFont (13.25f, juce::Font::plain));
        // drawFittedText narrows the glyphs before it shortens the text, so more of a long start
        // time stays readable beside the length.
        g.drawFittedText (shownContent.startTime, geometry.startTime, juce::Justification::centredLeft, 1);

        g.setColour (selected ? theme::textMuted.withAlpha (0.78f) : theme::textDim.withAlpha (0.92f));
        g.setFont (theme::numericFont (12.5f, juce::Font::plain));
        g.drawText (shownContent.timeDifference, geometry.timeDifference, juce::Justification::centredRight,
                    true);
    }

    /** Everything paint() draws, taken from the state when the list refreshes the card, so that
        the card can tell whether it must be drawn again and paints without formatting anything. */
    struct CardContent
    {
        bool valid = false;
        bool selected = false;
        bool chained = false;
        bool reverse = false;
        bool useDuration = false;
        juce::String name;
        juce::String startTime;
        juce::String timeDifference;

        // Compares by reference, without copying the strings. A new member must be listed here, or
        // a change to it alone would not repaint the card; one that affects more than the two time
        // texts belongs in getChangedTextAreas() as well.
        auto tied() const
        {
            return std::tie (valid, selected, chained, reverse, useDuration, name, startTime, timeDifference);
        }
        bool operator== (const CardContent& other) const { return tied() == other.tied(); }
        bool operator!= (const CardContent& other) const { return ! operator== (other); }
    };

    /** Where a card whose texts alone changed must be drawn again, with room for glyphs that
        reach past their row; empty when more than the texts changed. */
    std::vector<juce::Rectangle<int>> getChangedTextAreas (const CardContent& before,
                                                           const CardContent& after) const
    {
        // Covers what calls for a full repaint. The name is included, so renaming a segment
        // redraws the whole card although only a text changed.
        const auto look = [] (const CardContent& c)
        { return std::tie (c.valid, c.selected, c.chained, c.reverse, c.useDuration, c.name); };
        if (look (before) != look (after))
            return {};

        const auto geometry = detail::computeSegmentRowGeometry (getWidth(), getHeight());
        std::vector<juce::Rectangle<int>> changed;
        // Tested even on a card that shows only its length and does not draw the start time: the
        // list is then not empty, and a small area is redrawn instead of the whole card.
        if (before.startTime != after.startTime)
            changed.push_back (geometry.startTime.expanded (3));
        // The mode is the same before and after at this point, so either could choose the cell. At
        // 300 by 60 the right-hand cell (162, 31, 82, 18) grows to (159, 28, 88, 24).
        if (before.timeDifference != after.timeDifference)
            changed.push_back ((after.useDuration ? geometry.detail : geometry.timeDifference).expanded (3));
        return changed;
    }

    // A row without a segment gives the default content, so empty slots compare equal and
    // refreshing them repaints nothing. A slot that gains or loses its segment differs in valid
    // and is redrawn whole.
    CardContent describeCard (int row, bool selected) const
    {
        if (! isValidRow (appState, row))
            return {};

        const auto& segment = appState.getSegments()[(size_t) row];
        // These go in by position and must follow the order of CardContent's members; the first
        // five are all bool, so swapping two would still compile.
        return { true,
                 selected,
                 segment.chained,
                 isReverseTimelineSegment (segment),
                 segment.useDuration,
                 segment.name,
                 formatSegmentPrimaryTime (segment),
                 formatSegmentTimeDifference (segment) };
    }

    AppState& appState;
    // Stays -1 until the first update(), which keeps clicks on an unassigned card from the state.
    // It may also name an empty slot, so check isValidRow() before indexing with it.
    int rowIndex = -1;
    CardContent shownContent;
    ChainToggleButton chainToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentRowComponent)
};

void styleFooterValue (juce::Label& label, juce::Colour colour, juce::Font font)
{
    label.setColour (juce::Label::textColourId, colour);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
}

void styleFooterButton (juce::TextButton& button, juce::Colour fill)
{
    button.setColour (juce::TextButton::buttonColourId, fill);
    // The look-and-feel draws button outlines in the combo-box outline colour.
    button.setColour (juce::ComboBox::outlineColourId, theme::border);
}
} // namespace

//==============================================================================
SegmentListComponent::SegmentListComponent (AppState& state)
    : appState (state)
{
    headingLabel.setText ("Segments", juce::dontSendNotification);
    headingLabel.setColour (juce::Label::textColourId, theme::textDim);
    headingLabel.setFont (theme::headingFont (11.0f, juce::Font::bold));

    styleFooterValue (totalCaptionLabel, theme::textMuted.withAlpha (0.84f),
                      theme::numericFont (12.5f, juce::Font::plain));
    styleFooterValue (totalTimecodeLabel, theme::text, theme::numericFont (15.5f, juce::Font::bold));
    styleFooterValue (totalSecondsLabel, theme::text, theme::numericFont (15.5f, juce::Font::bold));

    // From here on the list box may call back into this object, which needs appState to be set
    // already. It does not own the model.
    listBox.setModel (this);
    listBox.setTitle ("Segments");
    listBox.setDescription ("The hit points of the timeline; choose one to edit it.");
    listBox.setRowHeight (rowHeight);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    styleFooterButton (addButton, theme::cardElevated);
    styleFooterButton (removeButton, theme::input);
    addButton.setTitle ("Add Hit Point");
    addButton.setDescription ("Adds a hit point after the last one and selects it.");
    removeButton.setTitle ("Remove");
    removeButton.setDescription ("Removes the selected hit point.");
    // The screen refreshes within the click rather than on the change message, so that the
    // button's own look and what the click changed reach the window in one paint.
    addButton.onClick = [this]
    {
        appState.addSegment();
        appState.dispatchPendingMessages();
    };
    removeButton.onClick = [this]
    {
        appState.removeActiveSegment();
        appState.dispatchPendingMessages();
    };

    addAndMakeVisible (headingLabel);
    addAndMakeVisible (listBox);
    addAndMakeVisible (totalCaptionLabel);
    addAndMakeVisible (totalTimecodeLabel);
    addAndMakeVisible (totalSecondsLabel);
    addAndMakeVisible (addButton);
    addAndMakeVisible (removeButton);

    refresh();
}

SegmentListComponent::~SegmentListComponent()
{
    // The list box is a member and so outlives this body; clearing the model keeps it from calling
    // an object that is partly destroyed.
    listBox.setModel (nullptr);
}

void SegmentListComponent::refresh()
{
    // The row count has to be current before a row is selected, or a segment just added would be
    // out of range for the list box. This call also refreshes the visible cards.
    listBox.updateContent();
    // Selecting a different row calls selectedRowsChanged(), which hands the state the index it
    // already holds.
    listBox.selectRow (appState.getActiveIndex());

    totalCaptionLabel.setText ("TIMELINE TOTAL", juce::dontSendNotification);
    totalTimecodeLabel.setText (appState.getTotalTimelineText(), juce::dontSendNotification);
    totalSecondsLabel.setText (formatSecondsText (appState.getTotalTimelineSeconds()),
                               juce::dontSendNotification);

    // Keeps the button from removing the last segment: it is enabled with two and disabled with
    // one.
    removeButton.setEnabled (appState.getSegments().size() > 1);
}

void SegmentListComponent::resized()
{
    auto area = getLocalBounds().reduced (16, 18);
    headingLabel.setBounds (area.removeFromTop (18));
    area.removeFromTop (12);

    auto footer = area.removeFromBottom (126);
    // Heading and footer have fixed heights, so the list takes up any change in the window's
    // height.
    listBox.setBounds (area);

    totalCaptionLabel.setBounds (footer.removeFromTop (18));

    auto valueRow = footer.removeFromTop (28);
    // At a width of 300 the row is 268 wide, so each value gets 128 with a gap of 12 between them.
    // The minimum of 40 applies only to very narrow layouts.
    const int half = juce::jmax (40, (valueRow.getWidth() - 12) / 2);
    totalTimecodeLabel.setBounds (valueRow.removeFromLeft (half));
    valueRow.removeFromLeft (12);
    totalSecondsLabel.setBounds (valueRow.removeFromLeft (half));

    footer.removeFromTop (12);
    addButton.setBounds (footer.removeFromTop (36));
    footer.removeFromTop (10);
    removeButton.setBounds (footer.removeFromTop (36));
}

int SegmentListComponent::getNumRows()
{
    return (int) appState.getSegments().size();
}

// The list box owns the component returned here and offers the slot's current one for reuse. A
// card is reused with its snapshot, which lets update() skip needless repaints; anything else is
// deleted and replaced. On a first call the pointer is null and deleting it does nothing.
juce::Component* SegmentListComponent::refreshComponentForRow (int rowNumber, bool isRowSelected,
                                                               juce::Component* existingComponentToUpdate)
{
    auto* row = dynamic_cast<SegmentRowComponent*> (existingComponentToUpdate);

    if (row == nullptr)
    {
        delete existingComponentToUpdate;
        row = new SegmentRowComponent (appState);
    }

    row->update (rowNumber, isRowSelected);
    return row;
}

// The model interface requires this method, but the cards draw the rows.
void SegmentListComponent::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}

// Builds what a screen reader speaks for a row, appending to a copy of the name so that the
// segment is untouched. A standalone reverse segment with a start time gives its name, start,
// length, "ends before it starts" and "standalone", in that order.
juce::String SegmentListComponent::getNameForRow (int rowNumber)
{
    if (! isValidRow (appState, rowNumber))
        return {};

    const auto& segment = appState.getSegments()[(size_t) rowNumber];
    auto name = segment.name;

    if (! segment.useDuration)
        name << ", starts " << formatSegmentPrimaryTime (segment);

    name << ", " << formatSegmentTimeDifference (segment);

    // On the card this is shown by colour, so it has to be put into words here.
    if (isReverseTimelineSegment (segment))
        name << ", ends before it starts";

    name << (segment.chained ? ", chained" : ", standalone");
    return name;
}

// Reached when the list's selection moves, for example with the arrow keys. When the selected row
// vanishes the list box reports -1: with row 2 of three selected, removing that segment makes
// updateContent() do so. Ignoring it leaves the active index to the state, and refresh() then
// selects that row.
void SegmentListComponent::selectedRowsChanged (int lastRowSelected)
{
    if (lastRowSelected >= 0)
        appState.setActiveIndex (lastRowSelected);
}

} // namespace brevicue
