/*
 * Shows rows of strings in a juce::TableListBox, with the component acting as its own model. The
 * constructor fixes the look and the columns, setRows swaps in the whole content, and the table
 * then calls back for the row count, the cell painting and the selection. The rows vector is the
 * state these callbacks share.
 */
#include "TextTableComponent.h"

#include "Theme.h"

namespace brevicue
{

TextTableComponent::TextTableComponent (const juce::String& title,
                                        const std::vector<std::pair<juce::String, int>>& columns)
{
    setModel (this);
    setTitle (title);
    setColour (juce::ListBox::backgroundColourId, theme::resultSurface);
    setColour (juce::ListBox::outlineColourId, theme::border);
    setOutlineThickness (1);
    setRowHeight (24);
    getHeader().setColour (juce::TableHeaderComponent::backgroundColourId, theme::cardElevated);
    getHeader().setColour (juce::TableHeaderComponent::textColourId, theme::textMuted);
    getHeader().setColour (juce::TableHeaderComponent::outlineColourId, theme::border);

    // Ids count up from 1, because JUCE does not accept 0 as a column id; paintCell subtracts the
    // 1 again to index a row's strings.
    auto id = 0;
    for (const auto& [name, width] : columns)
        getHeader().addColumn (name, ++id, width, 30, -1,
                               juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable);
    getHeader().setStretchToFitActive (true);
    // The columns stretch to the table's width, so it only ever scrolls down.
    getViewport()->setScrollBarsShown (true, false, true, false);
}

void TextTableComponent::setRows (std::vector<juce::StringArray> newRows)
{
    // The rows must be replaced before updateContent, which asks getNumRows for the new count. If
    // the new list is too short for the current selection, updateContent can also call onSelect,
    // which then already sees the new rows.
    rows = std::move (newRows);
    updateContent();
    repaint();
}

void TextTableComponent::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (theme::accent);
}

void TextTableComponent::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    // JUCE may ask for rows beyond the last one.
    if (! juce::isPositiveAndBelow (row, static_cast<int> (rows.size())))
        return;

    g.setColour (theme::text);
    g.setFont (theme::numericFont (13.0f, juce::Font::plain));
    // A row with fewer strings than columns gives blank cells, since StringArray returns an empty
    // string for an index out of range.
    g.drawText (rows[static_cast<size_t> (row)][column - 1], 6, 0, width - 8, height,
                juce::Justification::centredLeft, true);
}

void TextTableComponent::selectedRowsChanged (int row)
{
    if (onSelect)
        onSelect (row);
}

} // namespace brevicue
