/*
 * Turns the main screen's bounds into rectangles by cutting strips off a shrinking copy, first
 * into regions and then into single controls. The placement for the children and the panels for
 * painting both start from computeScreenRegions, so a panel stays behind the controls it frames
 * when a metric changes. Nothing is stored between calls; the same bounds give the same result.
 * JUCE's removeFrom and reduced calls stop at zero size, so in a small window the pieces cut last
 * become empty instead of negative. The header title's stretch and the result box's size are
 * worked out separately from measured sizes.
 */
#include "MainScreenLayout.h"

#include <algorithm>

namespace brevicue
{

namespace
{
/** Two pixels of tolerance keep a box that barely overflows from getting a scroll bar. */
constexpr int overflowTolerance = 2;

/** Takes a field's caption off the top of its column and returns the field below it. */
juce::Rectangle<int> placeCaptioned (juce::Rectangle<int> column, juce::Rectangle<int>& caption)
{
    // The caption and field need 20 + 44 = 64 pixels. The timecode and music sections are 80 high
    // after their inset, and the 8-pixel padding at top and bottom leaves exactly that, so these
    // heights have to change together.
    const auto metrics = getLayoutMetrics();
    caption = column.removeFromTop (metrics.fieldLabelHeight);
    return column.removeFromTop (metrics.fieldHeight);
}

/** The stepper arrows sit over the editor's right end, where its wide right border keeps text
    clear. */
void placeStepperField (juce::Rectangle<int> row, juce::Rectangle<int>& editor, juce::Rectangle<int>& up,
                        juce::Rectangle<int>& down)
{
    // The editor keeps the full row, taken before the arrows are cut off. In a 44-pixel row the
    // arrow strip is 16 by 36, giving two arrows 18 high.
    editor = row;
    auto arrows = row.removeFromRight (20).reduced (2, 4);
    up = arrows.removeFromTop (arrows.getHeight() / 2);
    down = arrows;
}

void placeHeader (juce::Rectangle<int> headerBand, MainScreenPlacement& placement)
{
    // The logo and the time difference are cut from the two ends first, so the title column takes
    // whatever width remains.
    auto headerRow = headerBand.reduced (28, 20);
    placement.logo =
        headerRow.removeFromLeft (236).withTrimmedTop (2).withTrimmedBottom (8).withTrimmedRight (8);
    const auto timeDifferenceBlock = headerRow.removeFromRight (210).reduced (0, 2);
    auto titleColumn = headerRow.withTrimmedLeft (18);

    placement.title = titleColumn.removeFromTop (34);
    placement.subtitle = titleColumn.removeFromTop (22);

    // Caption, gap and value are centred as one 54-pixel group.
    const auto groupTop =
        timeDifferenceBlock.getY() + std::max (0, (timeDifferenceBlock.getHeight() - 54) / 2);
    placement.timeDifferenceCaption = { timeDifferenceBlock.getX(), groupTop, timeDifferenceBlock.getWidth(),
                                        16 };
    placement.timeDifferenceValue = { timeDifferenceBlock.getX(), groupTop + 16 + 4,
                                      timeDifferenceBlock.getWidth(), 34 };
}

void placeTimecodeRow (juce::Rectangle<int> section, MainScreenPlacement& placement)
{
    auto timecodeRow = section.reduced (10, 8);
    // Three 18-pixel gaps make the 54. The division rounds down and the last column takes the
    // rest: a row 600 wide gives three columns of 136 and a last one of 138.
    const auto columnWidth = (timecodeRow.getWidth() - 54) / 4;
    // Each call consumes the row from the left, so the order of the calls is the order on screen.
    auto nextColumn = [&]
    {
        auto column = timecodeRow.removeFromLeft (columnWidth);
        timecodeRow.removeFromLeft (18);
        return column;
    };
    placement.startEditor = placeCaptioned (nextColumn(), placement.startLabel);
    placement.endEditor = placeCaptioned (nextColumn(), placement.endLabel);
    placement.durationEditor = placeCaptioned (nextColumn(), placement.durationLabel);
    placement.fpsCombo = placeCaptioned (timecodeRow, placement.fpsLabel);
}

void placeMusicRow (juce::Rectangle<int> section, MainScreenPlacement& placement)
{
    auto musicRow = section;
    // Two 18-pixel gaps make the 36; here too the last column takes the rounding remainder.
    const auto columnWidth = (musicRow.getWidth() - 36) / 3;
    auto nextColumn = [&]
    {
        auto column = musicRow.removeFromLeft (columnWidth);
        musicRow.removeFromLeft (18);
        return column.reduced (16, 8);
    };

    auto signatureRow = placeCaptioned (nextColumn(), placement.timeSignatureLabel);
    placement.numeratorEditor = signatureRow.removeFromLeft ((signatureRow.getWidth() - 16) / 2);
    signatureRow.removeFromLeft (16);
    placement.denominatorCombo = signatureRow;

    placeStepperField (placeCaptioned (nextColumn(), placement.tempoLabel), placement.tempoEditor,
                       placement.tempoUpButton, placement.tempoDownButton);
    placeStepperField (placeCaptioned (musicRow.reduced (16, 8), placement.barsLabel), placement.barsEditor,
                       placement.barsUpButton, placement.barsDownButton);
}

void placeFooter (juce::Rectangle<int> footerRegion, MainScreenPlacement& placement)
{
    auto footer = footerRegion.reduced (0, 10);
    // Four buttons of 118 and three gaps of 16 fill the 520 exactly; the gap removed after the
    // last button finds nothing left.
    auto buttonRow = footer.removeFromLeft (520);
    for (auto* button : { &placement.clearAllButton, &placement.copyResultButton, &placement.exportCsvButton,
                          &placement.helpButton })
    {
        *button = buttonRow.removeFromLeft (118);
        buttonRow.removeFromLeft (16);
    }
    placement.musicalModeButton = footer.removeFromRight (144);
    // In the free stretch between Help and the musical-mode switch, at the footer buttons' pitch.
    const auto help = placement.helpButton;
    // This button is placed from Help's rectangle, not cut from the footer, so the loop has to run
    // first. It ends 520 + 16 + 118 = 654 pixels from the footer's left, and with the 144-pixel
    // switch the footer must be at least 798 wide for the two not to overlap.
    placement.findTempoButton = { help.getRight() + 16, help.getY(), help.getWidth(), help.getHeight() };
}
} // namespace

LayoutMetrics getLayoutMetrics()
{
    return {};
}

ScreenRegions computeScreenRegions (juce::Rectangle<int> bounds)
{
    const auto metrics = getLayoutMetrics();
    ScreenRegions regions;

    regions.headerBand = bounds.removeFromTop (metrics.headerHeight);

    auto body = bounds.reduced (14, 4);
    regions.leftColumn = body.removeFromLeft (250);

    auto right = body.reduced (18, 16);
    regions.inputModeRow = right.removeFromTop (metrics.inputModeRowHeight);
    right.removeFromTop (metrics.rowGap);
    regions.timecodeSection =
        right.removeFromTop (metrics.timecodeSectionHeight).reduced (0, metrics.sectionInset);
    regions.modeSection = right.removeFromTop (metrics.modeSectionHeight).reduced (0, metrics.sectionInset);
    regions.musicSection = right.removeFromTop (metrics.musicSectionHeight).reduced (0, metrics.sectionInset);
    // The footer is cut from the bottom before the result area takes the remainder, so spare
    // height goes to the result. At a height of 800 the fixed strips and margins use 534 and the
    // inset 24, leaving 242.
    regions.footer = right.removeFromBottom (metrics.footerHeight);
    regions.resultArea = right.reduced (0, metrics.resultInset);
    return regions;
}

MainScreenPlacement computeMainScreenPlacement (juce::Rectangle<int> bounds)
{
    const auto regions = computeScreenRegions (bounds);
    MainScreenPlacement placement;

    placeHeader (regions.headerBand, placement);
    placement.segmentList = regions.leftColumn;
    placement.modeSelector = regions.modeSection.reduced (12, 8);
    placement.resultViewport = regions.resultArea;

    auto inputModeRow = regions.inputModeRow.reduced (10, 2);
    placement.inputModeLabel = inputModeRow.removeFromLeft (110);
    placement.inputModeButton = inputModeRow.removeFromLeft (156);

    placeTimecodeRow (regions.timecodeSection, placement);
    placeMusicRow (regions.musicSection, placement);
    placeFooter (regions.footer, placement);
    return placement;
}

float headerTitleHorizontalScale (float titleWidth, float subtitleWidth)
{
    // A subtitle of 240 over a title of 200 gives 1.2; one of 300 would give 1.5 and is held at
    // 1.45.
    return juce::jlimit (1.0f, 1.45f, std::max (1.0f, subtitleWidth) / std::max (1.0f, titleWidth));
}

ResultViewportLayout
computeResultViewportLayout (int viewportWidth, int viewportHeight, int scrollBarThickness,
                             const std::function<int (int width)>& preferredHeightForWidth)
{
    // The function must hold a callable, as it is called at least once. Sizes below one count as
    // one, so it is never asked about an empty width.
    auto width = std::max (1, viewportWidth);
    const auto height = std::max (1, viewportHeight);

    auto preferred = preferredHeightForWidth (width);
    if (preferred > height + overflowTolerance)
    {
        // The narrower width can change the content's height, so it is measured again and the
        // second answer decides. With a height of 250, a preferred 252 stays within the tolerance,
        // while 253 takes this branch.
        width = std::max (1, width - scrollBarThickness);
        preferred = preferredHeightForWidth (width);
    }

    const auto scrolling = preferred > height + overflowTolerance;
    // Content that does not scroll is given the viewport's height, so a short result still fills
    // it.
    return { width, scrolling ? preferred : height, scrolling };
}

namespace detail
{
MainScreenPanels computeMainScreenPanels (juce::Rectangle<int> bounds)
{
    const auto regions = computeScreenRegions (bounds);
    MainScreenPanels panels;

    panels.header = regions.headerBand.reduced (14, 12);
    panels.leftColumn = regions.leftColumn;
    panels.timecodeSection = regions.timecodeSection;
    panels.modeSection = regions.modeSection;
    panels.musicSection = regions.musicSection;

    const auto footer = regions.footer.toFloat();
    // The rule lies in the 10-pixel strip that placeFooter keeps free above the buttons.
    panels.footerRule = { footer.getX() + 4.0f, footer.getY() + 2.0f, footer.getRight() - 4.0f,
                          footer.getY() + 2.0f };

    // Cutting from a copy leaves the header panel whole; the accent lies over its bottom two
    // pixels, at most 220 wide.
    auto accentStrip = panels.header.toFloat();
    panels.headerAccent = accentStrip.removeFromBottom (2.0f).reduced (22.0f, 0.0f).removeFromLeft (220.0f);
    return panels;
}
} // namespace detail

} // namespace brevicue
