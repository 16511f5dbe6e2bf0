#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace brevicue
{

/** A read-only table of texts in the theme's colours, whose row selection is reported. Columns
    stretch to the table's width. */
class TextTableComponent : public juce::TableListBox, private juce::TableListBoxModel
{
public:
    /** Columns as (heading, starting width). The title names the table for screen readers. */
    TextTableComponent (const juce::String& title, const std::vector<std::pair<juce::String, int>>& columns);

    /** Called with the selected row, or -1 when none is selected. */
    std::function<void (int row)> onSelect;

    void setRows (std::vector<juce::StringArray> newRows);
    const std::vector<juce::StringArray>& getRows() const noexcept { return rows; }

    int getNumRows() override { return static_cast<int> (rows.size()); }

private:
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height,
                    bool rowIsSelected) override;
    void selectedRowsChanged (int row) override;

    std::vector<juce::StringArray> rows;
};

} // namespace brevicue
