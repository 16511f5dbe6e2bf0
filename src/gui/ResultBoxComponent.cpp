#include "ResultBoxComponent.h"

#include "ClipReach.h"
#include "JuceCompat.h"
#include "Theme.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace brevicue
{

namespace
{
constexpr int headerHeight = 22;
constexpr int mainValueHeight = 52;
constexpr int mainValueGap = 10;
constexpr int detailLineHeight = 22;
constexpr int sectionsTopGap = 6;
constexpr int stackedSectionGap = 12;
constexpr int columnGap = 12;
constexpr int captionWidth = 120;
constexpr int titleGap = 14;

// The panel leaves 2 free above and below; the content sits 30 in from the panel's sides (48 on
// the left, past the accent bar) and 18 in from its top and bottom.
juce::Rectangle<int> getPanelArea (juce::Rectangle<int> localBounds)
{
    return localBounds.reduced (0, 2);
}

juce::Rectangle<int> getContentArea (juce::Rectangle<int> panel)
{
    return panel.reduced (30, 18).withTrimmedLeft (18);
}

// The faces of the texts that change with the result, for drawing them and for knowing where
// they were drawn.
juce::Font mainValueFont()
{
    return theme::numericFont (34.0f, juce::Font::bold);
}

juce::Font detailFont()
{
    return theme::numericFont (14.5f, juce::Font::plain);
}

juce::Font strategyLineFont()
{
    return theme::numericFont (13.25f, juce::Font::plain);
}

juce::Font subtitleFont()
{
    return theme::numericFont (14.5f, juce::Font::plain);
}

juce::Font headlineFont (int cardWidth)
{
    return theme::numericFont (detail::getStrategyHeadlineFontHeight (cardWidth), juce::Font::bold);
}

juce::String displayedMainValue (const CalculationResult& result)
{
    return result.mainValue.isEmpty() ? juce::String ("Waiting for input...") : result.mainValue;
}

/** How many characters two texts share at their start and, past that, at their end. */
struct SharedEnds
{
    int start = 0, end = 0;
};

std::u32string toCodePoints (const juce::String& text)
{
    std::u32string points;
    for (auto character = text.getCharPointer(); ! character.isEmpty();)
        points.push_back (static_cast<char32_t> (character.getAndAdvance()));
    return points;
}

SharedEnds findSharedEnds (const juce::String& a, const juce::String& b)
{
    const auto pointsOfA = toCodePoints (a);
    const auto pointsOfB = toCodePoints (b);
    const auto shorter = static_cast<int> (std::min (pointsOfA.size(), pointsOfB.size()));

    SharedEnds shared;
    while (shared.start < shorter && pointsOfA[(size_t) shared.start] == pointsOfB[(size_t) shared.start])
        ++shared.start;
    while (shared.end < shorter - shared.start && pointsOfA[pointsOfA.size() - 1 - (size_t) shared.end] ==
                                                      pointsOfB[pointsOfB.size() - 1 - (size_t) shared.end])
        ++shared.end;
    return shared;
}

/** The part of a row that changes when its one line of text, aligned to the row's left or right
    edge, changes from `before` to `after`: from the first character that differs to the last. The
    characters before the first difference keep their place from the aligned edge; those after the
    last keep it only while the line keeps its width, and the changed part reaches the far end of
    the wider text otherwise. The whole row where either text is squeezed into it (or, given more
    lines, wraps in it). */
juce::Rectangle<int> getLineExtent (juce::Rectangle<int> row, const juce::Font& font,
                                    const juce::String& before, const juce::String& after,
                                    juce::Justification alignment = juce::Justification::left)
{
    // The texts are drawn trimmed.
    const auto drawnBefore = before.trim();
    const auto drawnAfter = after.trim();
    const auto widthBefore = compat::measureLineWidth (font, drawnBefore);
    const auto widthAfter = compat::measureLineWidth (font, drawnAfter);
    const auto widest = juce::jmax (widthBefore, widthAfter);
    if (static_cast<int> (std::ceil (widest)) >= row.getWidth())
        return row;

    const bool rightAligned = alignment.testFlags (juce::Justification::right);
    const auto shared = findSharedEnds (drawnBefore, drawnAfter);
    const auto sharedStart = drawnBefore.substring (0, shared.start);
    const auto sharedEnd = drawnBefore.getLastCharacters (shared.end);

    // Distances from the aligned edge.
    const auto keptAtAlignedEnd = compat::measureLineWidth (font, rightAligned ? sharedEnd : sharedStart);
    // The same advances summed in the same order give exactly the same width.
    const auto keptAtFarEnd = widthBefore == widthAfter
                                  ? compat::measureLineWidth (font, rightAligned ? sharedStart : sharedEnd)
                                  : 0.0f;
    const auto nearest = static_cast<int> (std::floor (keptAtAlignedEnd));
    const auto farthest = static_cast<int> (std::ceil (widest - keptAtFarEnd));
    const auto width = juce::jmax (0, farthest - nearest);

    return rightAligned ? row.withX (row.getRight() - farthest).withWidth (width)
                        : row.withX (row.getX() + nearest).withWidth (width);
}

/** Where the strategy face's header draws its title and its subtitle: the subtitle at the right,
    as wide as it asks within limits, and the title centred in what is left past the caption. */
struct StrategyHeaderAreas
{
    juce::Rectangle<int> title, subtitle;
};

StrategyHeaderAreas getStrategyHeaderAreas (juce::Rectangle<int> header, const juce::String& subtitle)
{
    StrategyHeaderAreas areas { header.withTrimmedLeft (captionWidth + titleGap), {} };
    if (subtitle.isNotEmpty())
        areas.subtitle = areas.title.removeFromRight (detail::getSubtitleAreaWidth (
            compat::measureLineWidth (subtitleFont(), subtitle), header.getWidth(), areas.title.getWidth()));
    return areas;
}
} // namespace

namespace detail
{
bool useStackedStrategyLayout (int width, std::size_t sectionCount)
{
    return sectionCount < 2 || width < 680;
}

int getStrategyEmphasisHeight (int width)
{
    if (width < 320)
        return 70;

    if (width < 410)
        return 54;

    return 42;
}

int getStrategySectionHeightForWidth (int width, const CalculationResult::Section& section)
{
    return getStrategyEmphasisHeight (width) + 50 + 20 * section.lines.size();
}

int getSubtitleAreaWidth (float measuredTextWidth, int headerWidth, int titleAreaWidth)
{
    const int textWidth = (int) std::ceil (measuredTextWidth) + 18;
    const int wanted = juce::jmin (juce::jmax (260, textWidth), juce::jmax (220, headerWidth / 2));
    const int allowed = juce::jmax (160, titleAreaWidth - 120);
    return juce::jmin (wanted, allowed);
}

std::vector<juce::Rectangle<int>> getOrdinaryDetailRows (int width, int height, int detailCount)
{
    auto content = getContentArea (getPanelArea ({ width, height }));
    content.removeFromTop (headerHeight + mainValueHeight + mainValueGap);

    std::vector<juce::Rectangle<int>> rows;
    for (int index = 0; index < detailCount && content.getHeight() > 0; ++index)
        rows.push_back (content.removeFromTop (detailLineHeight));
    return rows;
}

std::vector<juce::Rectangle<int>>
getStrategySectionAreas (int width, int height, const std::vector<CalculationResult::Section>& sections)
{
    auto sectionsArea = getContentArea (getPanelArea ({ width, height }));
    sectionsArea.removeFromTop (headerHeight + sectionsTopGap);

    std::vector<juce::Rectangle<int>> areas;

    if (useStackedStrategyLayout (sectionsArea.getWidth(), sections.size()))
    {
        // Cards keep their full height even where the box is a little shorter than they need
        // (the height estimate counts 10 between cards where they are drawn 12 apart).
        int y = sectionsArea.getY();

        for (const auto& section : sections)
        {
            const int cardHeight = getStrategySectionHeightForWidth (sectionsArea.getWidth(), section);
            areas.push_back (sectionsArea.withY (y).withHeight (cardHeight));
            y += cardHeight + stackedSectionGap;
        }

        return areas;
    }

    // A Perfect Fit result holds two strategies; only the first two share the row, both measured
    // with the left column's width.
    const int column = (sectionsArea.getWidth() - columnGap) / 2;
    const auto left = sectionsArea.removeFromLeft (column);
    sectionsArea.removeFromLeft (columnGap);
    const auto right = sectionsArea;

    areas.push_back (left.withHeight (getStrategySectionHeightForWidth (column, sections[0])));
    areas.push_back (right.withHeight (getStrategySectionHeightForWidth (column, sections[1])));
    return areas;
}

namespace
{
// Room around a changed part for what its glyphs may draw past their row.
constexpr int changedAreaMargin = 3;
constexpr int strategyLineHeight = 20;

/** Where a strategy card draws its title, its headline and up to `lineCount` lines: as many as
    fit in the card. */
struct StrategySectionRows
{
    juce::Rectangle<int> title;
    juce::Rectangle<int> headline;
    std::vector<juce::Rectangle<int>> lines;
};

StrategySectionRows getStrategySectionRows (juce::Rectangle<int> card, int lineCount)
{
    StrategySectionRows rows;
    auto inner = card.reduced (15, 12);
    rows.title = inner.removeFromTop (14);
    inner.removeFromTop (4);
    rows.headline = inner.removeFromTop (getStrategyEmphasisHeight (card.getWidth()));
    inner.removeFromTop (1);
    for (int line = 0; line < lineCount && inner.getHeight() > 0; ++line)
        rows.lines.push_back (inner.removeFromTop (strategyLineHeight));
    return rows;
}

/** The rows of a card that differ between two results with the same cards; the whole card when
    its title differs. */
void addChangedStrategyRows (juce::Rectangle<int> card, const CalculationResult::Section& before,
                             const CalculationResult::Section& after,
                             std::vector<juce::Rectangle<int>>& changed)
{
    if (before.title != after.title)
    {
        changed.push_back (card);
        return;
    }

    const auto rows = getStrategySectionRows (card, juce::jmax (before.lines.size(), after.lines.size()));
    if (before.headline != after.headline)
        changed.push_back (
            getLineExtent (rows.headline, headlineFont (card.getWidth()), before.headline, after.headline));
    for (size_t line = 0; line < rows.lines.size(); ++line)
        if (before.lines[(int) line] != after.lines[(int) line])
            changed.push_back (getLineExtent (rows.lines[line], strategyLineFont(), before.lines[(int) line],
                                              after.lines[(int) line]));
}

juce::Rectangle<int> getHeaderArea (juce::Rectangle<int> panel)
{
    return getContentArea (panel).removeFromTop (headerHeight);
}

juce::Rectangle<int> getMainValueArea (juce::Rectangle<int> panel)
{
    return getContentArea (panel).withTrimmedTop (headerHeight).removeFromTop (mainValueHeight);
}

/** The strategy header's part a new subtitle changes: the subtitle's own extent while the title
    keeps its place, the whole header where the title moves with it (as it does whenever a subtitle
    comes or goes). */
juce::Rectangle<int> getChangedHeaderArea (juce::Rectangle<int> header, const juce::String& before,
                                           const juce::String& after)
{
    const auto areasBefore = getStrategyHeaderAreas (header, before);
    const auto areasAfter = getStrategyHeaderAreas (header, after);
    if (areasBefore.title != areasAfter.title)
        return header;
    return getLineExtent (areasAfter.subtitle, subtitleFont(), before, after, juce::Justification::right);
}

std::vector<juce::Rectangle<int>> getChangedOrdinaryAreas (int width, int height,
                                                           const CalculationResult& before,
                                                           const CalculationResult& after)
{
    std::vector<juce::Rectangle<int>> changed;
    if (before.mainValue != after.mainValue)
        changed.push_back (getLineExtent (getMainValueArea (getPanelArea ({ width, height })),
                                          mainValueFont(), displayedMainValue (before),
                                          displayedMainValue (after)));

    const auto mostDetails = juce::jmax (before.details.size(), after.details.size());
    const auto rows = getOrdinaryDetailRows (width, height, mostDetails);
    for (size_t index = 0; index < rows.size(); ++index)
        if (before.details[(int) index] != after.details[(int) index])
            changed.push_back (getLineExtent (rows[index], detailFont(), before.details[(int) index],
                                              after.details[(int) index]));
    return changed;
}

std::vector<juce::Rectangle<int>> getChangedStrategyAreas (int width, int height,
                                                           const CalculationResult& before,
                                                           const CalculationResult& after)
{
    const auto areas = getStrategySectionAreas (width, height, after.sections);
    if (areas != getStrategySectionAreas (width, height, before.sections))
        return {};

    std::vector<juce::Rectangle<int>> changed;
    if (before.subtitle != after.subtitle)
        changed.push_back (getChangedHeaderArea (getHeaderArea (getPanelArea ({ width, height })),
                                                 before.subtitle, after.subtitle));
    for (size_t index = 0; index < areas.size(); ++index)
        if (before.sections[index] != after.sections[index])
            addChangedStrategyRows (areas[index], before.sections[index], after.sections[index], changed);
    return changed;
}
} // namespace

std::vector<juce::Rectangle<int>>
getChangedResultAreas (int width, int height, const CalculationResult& before, const CalculationResult& after)
{
    if (before.isPerfectFit != after.isPerfectFit)
        return {};

    auto changed = after.isPerfectFit ? getChangedStrategyAreas (width, height, before, after)
                                      : getChangedOrdinaryAreas (width, height, before, after);
    for (auto& area : changed)
        area = area.expanded (changedAreaMargin);
    return changed;
}

int getStrategyHeadlineMaxLines (int cardWidth)
{
    return cardWidth < 340 ? 4 : 3;
}

float getStrategyHeadlineFontHeight (int cardWidth)
{
    return cardWidth < 360 ? 17.0f : 19.0f;
}
} // namespace detail

namespace
{
constexpr int minimumEstimateWidth = 320;
constexpr int contentHorizontalInset = 78;
constexpr int estimateStackedGap = 10;
constexpr int estimateColumnGap = 14;
constexpr int estimateTop = 50;
constexpr int estimateBottom = 14;
constexpr int ordinaryHeight = 250;
constexpr int noSectionsHeight = 170;

void drawSurface (juce::Graphics& g, juce::Rectangle<int> panel)
{
    const auto panelArea = panel.toFloat();
    theme::drawPanel (g, panelArea, theme::resultSurfaceHigh.withAlpha (0.98f),
                      theme::resultSurface.withAlpha (0.98f), theme::border.withAlpha (0.68f), 14.0f, 1.1f);

    const auto inner = panelArea.reduced (2.0f);
    g.setGradientFill (theme::verticalGradient (
        inner.withHeight (62.0f), juce::Colours::white.withAlpha (0.045f), juce::Colours::transparentBlack));
    g.fillRoundedRectangle (inner, 12.0f);

    const auto accentBar =
        juce::Rectangle<int> (panel.getX() + 18, panel.getY() + 14, 4, panel.getHeight() - 28).toFloat();
    g.setGradientFill (theme::verticalGradient (accentBar, theme::accentGlow.withAlpha (0.95f),
                                                theme::accent.withAlpha (0.24f)));
    g.fillRoundedRectangle (accentBar, 2.0f);
}

/** Whether a text drawn in `area` may put a glyph where the paint's clip reaches. A key changes a
    few lines of the box far apart; the framework's own test passes every text between them once
    the context is scaled, and each of their glyphs costs as much to clip away as to draw. */
bool mayDrawWhereClipReaches (juce::Graphics& g, juce::Rectangle<int> area)
{
    return clipReaches (g, area.expanded (detail::changedAreaMargin));
}

void drawOrdinaryFace (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> content,
                       const CalculationResult& result)
{
    const auto mainValueArea = content.removeFromTop (mainValueHeight);
    if (mayDrawWhereClipReaches (g, mainValueArea))
    {
        g.setColour (theme::text);
        g.setFont (mainValueFont());
        drawFittedTextWhereClipReaches (g, displayedMainValue (result), mainValueArea,
                                        juce::Justification::centredLeft, 1);
    }

    g.setColour (theme::textMuted.withAlpha (0.92f));
    g.setFont (detailFont());

    const auto rows =
        detail::getOrdinaryDetailRows (bounds.getWidth(), bounds.getHeight(), result.details.size());
    for (size_t index = 0; index < rows.size(); ++index)
        if (mayDrawWhereClipReaches (g, rows[index]))
            drawFittedTextWhereClipReaches (g, result.details[(int) index], rows[index],
                                            juce::Justification::centredLeft, 1);
}

void drawStrategyCard (juce::Graphics& g, juce::Rectangle<int> area)
{
    theme::drawPanel (g, area.toFloat(), theme::cardElevated.withAlpha (0.94f), theme::card.withAlpha (0.92f),
                      theme::borderSoft.withAlpha (0.72f), 11.0f, 1.0f);
}

void drawStrategySection (juce::Graphics& g, juce::Rectangle<int> area,
                          const CalculationResult::Section& section)
{
    const int width = area.getWidth();
    const auto rows = detail::getStrategySectionRows (area, section.lines.size());

    if (mayDrawWhereClipReaches (g, rows.title))
    {
        g.setColour (theme::textDim.brighter (0.12f));
        g.setFont (theme::headingFont (11.0f, juce::Font::bold));
        drawTextWhereClipReaches (g, section.title.toUpperCase(), rows.title,
                                  juce::Justification::centredLeft, false);
    }

    if (mayDrawWhereClipReaches (g, rows.headline))
    {
        g.setColour (theme::text);
        g.setFont (headlineFont (width));
        drawFittedTextWhereClipReaches (g, section.headline, rows.headline, juce::Justification::centredLeft,
                                        detail::getStrategyHeadlineMaxLines (width));
    }

    g.setColour (theme::textMuted.withAlpha (0.94f));
    g.setFont (strategyLineFont());

    for (size_t line = 0; line < rows.lines.size(); ++line)
        if (mayDrawWhereClipReaches (g, rows.lines[line]))
            drawFittedTextWhereClipReaches (g, section.lines[(int) line], rows.lines[line],
                                            juce::Justification::centredLeft, 1);
}

void drawStrategyFace (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> header,
                       const CalculationResult& result)
{
    const auto headerAreas = getStrategyHeaderAreas (header, result.subtitle);

    if (mayDrawWhereClipReaches (g, headerAreas.title))
    {
        g.setColour (theme::textDim.brighter (0.15f));
        g.setFont (theme::headingFont (13.0f, juce::Font::bold));
        drawTextWhereClipReaches (g, "PERFECT FIT STRATEGIES", headerAreas.title,
                                  juce::Justification::centred, false);
    }

    if (result.subtitle.isNotEmpty() && mayDrawWhereClipReaches (g, headerAreas.subtitle))
    {
        g.setColour (theme::textMuted);
        g.setFont (subtitleFont());
        drawFittedTextWhereClipReaches (g, result.subtitle, headerAreas.subtitle,
                                        juce::Justification::centredRight, 1);
    }

    const auto areas =
        detail::getStrategySectionAreas (bounds.getWidth(), bounds.getHeight(), result.sections);
    for (size_t index = 0; index < areas.size(); ++index)
        drawStrategySection (g, areas[index], result.sections[index]);
}
/** The box's text as a screen reader reads it: what is drawn, one line per part. */
juce::String describeResult (const CalculationResult& result)
{
    juce::StringArray lines;

    if (result.isPerfectFit)
    {
        lines.add ("Perfect Fit strategies");
        lines.add (result.subtitle);

        for (const auto& section : result.sections)
        {
            lines.add (section.title);
            lines.add (section.headline);
            lines.addArray (section.lines);
        }
    }
    else
    {
        lines.add (displayedMainValue (result));
        lines.addArray (result.details);
    }

    lines.removeEmptyStrings();
    return lines.joinIntoString ("\n");
}
} // namespace

ResultBoxComponent::ResultBoxComponent()
{
    setTitle ("Result");
    setDescription (describeResult (result));
}

ResultBoxComponent::~ResultBoxComponent() = default;

void ResultBoxComponent::setResult (CalculationResult newResult)
{
    // The screen hands over the result after every change of the state; most keystrokes in other
    // fields leave it as it was.
    if (newResult == result)
        return;

    // Only the parts that changed are drawn again: a key usually changes a line or two of it.
    const auto changed = detail::getChangedResultAreas (getWidth(), getHeight(), result, newResult);
    result = std::move (newResult);
    setDescription (describeResult (result));
    if (changed.empty())
        repaint();
    for (const auto& area : changed)
        repaint (area);
}

std::unique_ptr<juce::AccessibilityHandler> ResultBoxComponent::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

int ResultBoxComponent::getPreferredHeightForWidth (int width) const
{
    if (! result.isPerfectFit)
        return ordinaryHeight;

    const int inner = juce::jmax (minimumEstimateWidth, width) - contentHorizontalInset;
    const auto& sections = result.sections;

    if (sections.empty())
        return noSectionsHeight;

    if (detail::useStackedStrategyLayout (inner, sections.size()))
    {
        int total = estimateTop + estimateBottom + estimateStackedGap * ((int) sections.size() - 1);
        for (const auto& section : sections)
            total += detail::getStrategySectionHeightForWidth (inner, section);
        return total;
    }

    const int column = (inner - estimateColumnGap) / 2;
    int tallest = 0;
    for (const auto& section : sections)
        tallest = juce::jmax (tallest, detail::getStrategySectionHeightForWidth (column, section));
    return estimateTop + tallest + estimateBottom;
}

std::vector<juce::Rectangle<int>> ResultBoxComponent::getSurfaceAreas() const
{
    std::vector<juce::Rectangle<int>> areas { getPanelArea (getLocalBounds()) };
    if (result.isPerfectFit)
    {
        const auto cards = detail::getStrategySectionAreas (getWidth(), getHeight(), result.sections);
        areas.insert (areas.end(), cards.begin(), cards.end());
    }
    return areas;
}

void ResultBoxComponent::paintSurface (juce::Graphics& g) const
{
    paintSurface (g, getSurfaceAreas());
}

void ResultBoxComponent::paintSurface (juce::Graphics& g, const std::vector<juce::Rectangle<int>>& areas)
{
    drawSurface (g, areas.front());
    std::for_each (std::next (areas.begin()), areas.end(),
                   [&g] (juce::Rectangle<int> card) { drawStrategyCard (g, card); });
}

void ResultBoxComponent::setSurfaceDrawnBehind (bool drawnBehind)
{
    if (surfaceDrawnBehind == drawnBehind)
        return;

    surfaceDrawnBehind = drawnBehind;
    repaint();
}

void ResultBoxComponent::paint (juce::Graphics& g)
{
    if (! surfaceDrawnBehind)
        paintSurface (g);

    const auto panel = getPanelArea (getLocalBounds());
    auto content = getContentArea (panel);
    const auto header = content.removeFromTop (headerHeight);

    const auto captionArea = header.withWidth (juce::jmin (captionWidth, header.getWidth()));
    if (mayDrawWhereClipReaches (g, captionArea))
    {
        g.setColour (theme::text);
        g.setFont (theme::headingFont (14.0f, juce::Font::bold));
        drawTextWhereClipReaches (g, "RESULT", captionArea, juce::Justification::centredLeft, false);
    }

    if (result.isPerfectFit)
        drawStrategyFace (g, getLocalBounds(), header, result);
    else
        drawOrdinaryFace (g, getLocalBounds(), content, result);
}

void ResultBoxComponent::resized() {}

} // namespace brevicue
