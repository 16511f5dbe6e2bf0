#pragma once

#include "AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevicue
{

namespace detail
{
/** Where a segment card draws its parts, in row coordinates. */
struct SegmentRowGeometry
{
    juce::Rectangle<int> card;
    juce::Rectangle<int> name;
    juce::Rectangle<int> detail;
    juce::Rectangle<int> startTime;
    juce::Rectangle<int> timeDifference;
    juce::Rectangle<int> chainToggle;
    juce::Rectangle<float> markerBar;
};

SegmentRowGeometry computeSegmentRowGeometry (int width, int height);
} // namespace detail

/** The left-column panel: the list of segments as cards, the chained timeline's total and the
    buttons that add and remove segments. It reads everything from AppState and changes it only
    through AppState operations; refresh() brings it up to date after every change. */
class SegmentListComponent : public juce::Component, public juce::ListBoxModel
{
public:
    explicit SegmentListComponent (AppState& state);
    ~SegmentListComponent() override;

    void refresh();

    void resized() override;

    int getNumRows() override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                           bool rowIsSelected) override;
    /** What screen readers announce for a row: name, start, length and place in the timeline. */
    juce::String getNameForRow (int rowNumber) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // Read access for tests and snapshots.
    juce::ListBox& getListBox() noexcept { return listBox; }
    const juce::Label& getHeadingLabel() const noexcept { return headingLabel; }
    const juce::Label& getTotalCaptionLabel() const noexcept { return totalCaptionLabel; }
    const juce::Label& getTotalTimecodeLabel() const noexcept { return totalTimecodeLabel; }
    const juce::Label& getTotalSecondsLabel() const noexcept { return totalSecondsLabel; }
    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::TextButton& getRemoveButton() noexcept { return removeButton; }

private:
    AppState& appState;
    juce::Label headingLabel;
    juce::ListBox listBox;
    juce::Label totalCaptionLabel;
    juce::Label totalTimecodeLabel;
    juce::Label totalSecondsLabel;
    juce::TextButton addButton { "Add Hit Point" };
    juce::TextButton removeButton { "Remove" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentListComponent)
};

} // namespace brevicue
