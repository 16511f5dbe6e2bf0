/*
 * Checks how the result box measures, lays out and partly redraws its two faces, the ordinary one
 * with detail rows and the perfect fit one with strategy cards. Small builders make results with a
 * chosen number of details or lines, and the tests pass them to the component or straight to the
 * layout functions in detail. The numbers build on each other: content width decides stacking,
 * card width decides headline room, and both decide the heights. The last link is
 * getChangedResultAreas, whose areas are checked first as rectangles and then by painting only
 * them and comparing pixels with a full paint.
 */
#include "RepaintRecorder.h"
#include "ResultBoxComponent.h"

#include <gtest/gtest.h>

namespace brevicue
{
namespace
{

CalculationResult::Section makeSection (const juce::String& title, int lineCount)
{
    CalculationResult::Section section;
    section.title = title;
    section.headline = title + " headline";
    for (int line = 0; line < lineCount; ++line)
        section.lines.add ("line " + juce::String (line + 1));
    return section;
}

// Makes one section per entry, with that many lines: { 4, 5 } gives "Strategy 1" with four lines
// and "Strategy 2" with five. An empty list gives a perfect fit result without cards.
CalculationResult makePerfectFit (std::vector<int> linesPerSection)
{
    CalculationResult result;
    result.isPerfectFit = true;
    result.subtitle = "Target 00:00:10:00";
    for (size_t index = 0; index < linesPerSection.size(); ++index)
        result.sections.push_back (
            makeSection ("Strategy " + juce::String ((int) index + 1), linesPerSection[index]));
    return result;
}

CalculationResult makeOrdinary (int detailCount)
{
    CalculationResult result;
    result.mainValue = "5 bars 0.00 beats";
    for (int index = 0; index < detailCount; ++index)
        result.details.add ("detail " + juce::String (index + 1));
    return result;
}

// An ordinary result is 250 at any width and for any number of details tried here. A perfect fit
// adds 50 above the cards and 14 below. At 800 the cards are 355 wide and 184 high, so 50 + 184 +
// 14 = 248. At 600 they stack with 10 between them: 50 + 172 + 10 + 172 + 14 = 418. Side by side,
// only the taller card counts.
TEST (ResultBoxPreferredHeight, DependsOnTheFaceTheSectionsAndTheWidth)
{
    const struct
    {
        const char* name;
        CalculationResult result;
        int width;
        int expected;
    } cases[] {
        { "fresh box", {}, 800, 250 },
        { "ordinary with eight details", makeOrdinary (8), 800, 250 },
        { "ordinary at any width", makeOrdinary (2), 200, 250 },
        { "perfect fit without sections", makePerfectFit ({}), 800, 170 },
        { "perfect fit without sections, narrow", makePerfectFit ({}), 100, 170 },
        { "two sections side by side at 800", makePerfectFit ({ 4, 4 }), 800, 248 },
        { "two sections stacked at 600", makePerfectFit ({ 4, 4 }), 600, 418 },
        { "content 679 still stacks", makePerfectFit ({ 4, 4 }), 757, 418 },
        { "content 680 goes side by side", makePerfectFit ({ 4, 4 }), 758, 248 },
        { "side by side takes the taller card", makePerfectFit ({ 2, 5 }), 800, 268 },
        { "one section always stacks", makePerfectFit ({ 4 }), 1200, 50 + 172 + 14 },
        { "narrow widths count as 320", makePerfectFit ({ 4, 4 }), 100, 50 + 200 + 10 + 200 + 14 },
        { "320 itself", makePerfectFit ({ 4, 4 }), 320, 474 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ResultBoxComponent box;
        box.setResult (c.result);
        EXPECT_EQ (box.getPreferredHeightForWidth (c.width), c.expected);
    }
}

// Whoever owns the box has to ask for the preferred height and resize it. Here 418 would be wanted
// at width 700, yet the box stays 300 high.
TEST (ResultBoxPreferredHeight, SettingAResultDoesNotResizeTheBox)
{
    ResultBoxComponent box;
    box.setSize (700, 300);
    box.setResult (makePerfectFit ({ 4, 4 }));
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 700, 300));
    EXPECT_TRUE (box.getResult().isPerfectFit);
}

// The width passed here is that of the content, not of the box: 680 corresponds to a box 758 wide.
// With fewer than two sections the cards stack however wide the content is.
TEST (ResultBoxStrategyLayout, StacksBelowTwoSectionsOrBelow680)
{
    const struct
    {
        int width;
        std::size_t sections;
        bool stacked;
    } cases[] {
        { 679, 2, true }, { 680, 2, false }, { 900, 3, false },
        { 900, 1, true }, { 900, 0, true },  { 100, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " wide, " + juce::String ((int) c.sections) + " sections");
        EXPECT_EQ (detail::useStackedStrategyLayout (c.width, c.sections), c.stacked);
    }
}

// The cases sit on both sides of each limit. Room for the headline drops from 70 to 54 at a card
// width of 320 and to 42 at 410. The line limit goes from 4 to 3 at 340, and the font grows from
// 17 to 19 at 360.
TEST (ResultBoxStrategyLayout, NarrowCardsReserveMoreRoomForTheHeadline)
{
    const struct
    {
        int width;
        int emphasis;
        int maxLines;
        float fontHeight;
    } cases[] {
        { 200, 70, 4, 17.0f }, { 319, 70, 4, 17.0f }, { 320, 54, 4, 17.0f }, { 339, 54, 4, 17.0f },
        { 340, 54, 3, 17.0f }, { 359, 54, 3, 17.0f }, { 360, 54, 3, 19.0f }, { 409, 54, 3, 19.0f },
        { 410, 42, 3, 19.0f }, { 722, 42, 3, 19.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        EXPECT_EQ (detail::getStrategyEmphasisHeight (c.width), c.emphasis);
        EXPECT_EQ (detail::getStrategyHeadlineMaxLines (c.width), c.maxLines);
        EXPECT_FLOAT_EQ (detail::getStrategyHeadlineFontHeight (c.width), c.fontHeight);
    }

    // A card's height is 50 plus the headline room plus 20 per line: 50 + 54 + 80 = 184 for four
    // lines at 354 wide, and 50 + 42 = 92 for none at 522.
    EXPECT_EQ (detail::getStrategySectionHeightForWidth (354, makeSection ("a", 4)), 184);
    EXPECT_EQ (detail::getStrategySectionHeightForWidth (522, makeSection ("a", 0)), 92);
}

// The subtitle normally gets at least 260, but no more than half the header. Above both stands the
// title area less 120, which itself never goes below 160. With a header of 420 the title area is
// 286, so 166 is left even for a long subtitle; with 300 it is 166, and 46 is raised to 160.
TEST (ResultBoxStrategyLayout, SubtitleAreaWidth)
{
    const struct
    {
        const char* name;
        float measured;
        int headerWidth;
        int expected;
    } cases[] {
        { "short subtitle, wide header", 100.0f, 700, 260 },
        { "fractional widths round up", 242.2f, 700, 261 },
        { "long subtitle capped at half the header", 400.0f, 700, 350 },
        { "the title area limit wins over the 220 floor", 400.0f, 420, 166 },
        { "narrow title area allows at least 160", 100.0f, 300, 160 },
        { "title area minus 120", 100.0f, 500, 246 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int titleAreaWidth = c.headerWidth - 134;
        EXPECT_EQ (detail::getSubtitleAreaWidth (c.measured, c.headerWidth, titleAreaWidth), c.expected);
    }
}

TEST (ResultBoxOrdinaryFace, DetailRowsFillWhatIsLeftUnderTheMainValue)
{
    // 250 high: 126 pixels under the main value and its gap hold five full rows and a 16-pixel one.
    const auto rows = detail::getOrdinaryDetailRows (800, 250, 8);
    // Stops the test here on a wrong count, since the checks below index up to row 5.
    ASSERT_EQ (rows.size(), 6u);
    for (size_t index = 0; index < 5; ++index)
        EXPECT_EQ (rows[index], juce::Rectangle<int> (48, 104 + 22 * (int) index, 722, 22));
    EXPECT_EQ (rows[5], juce::Rectangle<int> (48, 214, 722, 16));

    // The default window stretches the box to 302, where all eight fit.
    EXPECT_EQ (detail::getOrdinaryDetailRows (800, 302, 8).size(), 8u);
    // No details means no rows. At a height of 100 the content ends at 80, above y 104 where the
    // rows would start, so none are returned even for three details.
    EXPECT_TRUE (detail::getOrdinaryDetailRows (800, 302, 0).empty());
    EXPECT_TRUE (detail::getOrdinaryDetailRows (800, 100, 3).empty());
}

TEST (ResultBoxChangedAreas, OnlyThePartsThatDifferAreDrawnAgain)
{
    using Areas = std::vector<juce::Rectangle<int>>;
    // These helpers take the result by value and change one text in the copy, so a shared base
    // such as fourAndFour can serve as both sides of a case.
    const auto withMainValue = [] (CalculationResult result, const char* value)
    {
        result.mainValue = value;
        return result;
    };
    const auto withDetail = [] (CalculationResult result, int index, const char* text)
    {
        result.details.set (index, text);
        return result;
    };
    const auto withSubtitle = [] (CalculationResult result, const char* text)
    {
        result.subtitle = text;
        return result;
    };
    const auto withHeadline = [] (CalculationResult result, size_t index, const char* text)
    {
        result.sections[index].headline = text;
        return result;
    };
    const auto withLine = [] (CalculationResult result, size_t index, int line, const char* text)
    {
        result.sections[index].lines.set (line, text);
        return result;
    };
    const auto withTitle = [] (CalculationResult result, size_t index, const char* text)
    {
        result.sections[index].title = text;
        return result;
    };
    const auto fourAndFour = makePerfectFit ({ 4, 4 });

    // The 800 x 250 box: content from x 48, 722 wide; header at y 20, main value 42-94, rows from
    // 104, 22 each; every area grown by 3 for the glyphs. A line of one text is cut down to where
    // its texts differ (`narrowed`: its area lies within the row shown and is narrower); its pixels
    // are checked below.
    const struct
    {
        const char* name;
        CalculationResult before, after;
        Areas expected;
        bool narrowed = false;
    } cases[] {
        { "main value",
          makeOrdinary (3),
          withMainValue (makeOrdinary (3), "6 bars"),
          { { 45, 39, 728, 58 } },
          true },
        { "second detail",
          makeOrdinary (3),
          withDetail (makeOrdinary (3), 1, "x"),
          { { 45, 123, 728, 28 } },
          true },
        { "a detail more", makeOrdinary (2), makeOrdinary (3), { { 45, 145, 728, 28 } }, true },
        { "a detail less", makeOrdinary (3), makeOrdinary (2), { { 45, 145, 728, 28 } }, true },
        // The header: caption, the title centred past it and the subtitle at the right, in an
        // area at least 260 wide; the title stays put while the subtitle's area keeps its width.
        { "subtitle",
          fourAndFour,
          withSubtitle (fourAndFour, "Target 00:00:12:00"),
          { { 45, 17, 728, 28 } },
          true },
        { "a subtitle that moves the title",
          fourAndFour,
          withSubtitle (fourAndFour, "Target 00:00:12:00  |  Current Tempo 120.000 BPM  |  4/4"),
          { { 45, 17, 728, 28 } } },
        { "a subtitle more", withSubtitle (fourAndFour, ""), fourAndFour, { { 45, 17, 728, 28 } } },
        // Cards at (48, 48) and (415, 48), 355 x 184: title from y 60, headline 78-132, lines
        // from 133, 20 each, 325 wide from 15 in.
        { "second card's headline",
          fourAndFour,
          withHeadline (fourAndFour, 1, "other"),
          { { 427, 75, 331, 60 } },
          true },
        { "a headline that wraps",
          fourAndFour,
          withHeadline (fourAndFour, 1, "2 full bars + a shaped ending bar of 3 beats"),
          { { 427, 75, 331, 60 } } },
        { "a line of the first card",
          fourAndFour,
          withLine (fourAndFour, 0, 1, "other"),
          { { 60, 150, 331, 26 } },
          true },
        { "first card's title", fourAndFour, withTitle (fourAndFour, 0, "Other"), { { 45, 45, 361, 190 } } },
        // The layout moves: everything.
        { "ordinary to perfect fit", makeOrdinary (3), fourAndFour, {} },
        { "a card grows", fourAndFour, makePerfectFit ({ 4, 5 }), {} },
        { "a card more", makePerfectFit ({ 4 }), fourAndFour, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto changed = detail::getChangedResultAreas (800, 250, c.before, c.after);
        // Areas that are not narrowed must match exactly. That includes the empty list, which here
        // stands for a moved layout that needs the whole box drawn again, not for "nothing
        // changed".
        if (! c.narrowed)
        {
            EXPECT_EQ (changed, c.expected);
            continue;
        }

        // Where the cut falls along the line depends on the widths of the texts, so only its
        // limits are checked: one area, exactly as high as the row's, inside it and strictly
        // narrower. Getting the full row back would fail.
        ASSERT_EQ (changed.size(), 1u);
        const auto& area = changed.front();
        const auto& row = c.expected.front();
        EXPECT_EQ (area.getY(), row.getY());
        EXPECT_EQ (area.getHeight(), row.getHeight());
        EXPECT_TRUE (row.contains (area)) << area.toString();
        EXPECT_LT (area.getWidth(), row.getWidth());
    }
}

namespace
{
// Starts from a cleared, transparent image and scales the drawing, not the box: an 800 by 250 box
// at scale 2 fills 1600 by 500 pixels while its layout stays the same.
juce::Image paintWholeBox (ResultBoxComponent& box, int scale)
{
    juce::Image image (juce::Image::ARGB, box.getWidth() * scale, box.getHeight() * scale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    box.paintEntireComponent (g, false);
    return image;
}

/** What a window does with a changed result: clears the changed areas and paints the box there. */
void paintChangedAreas (ResultBoxComponent& box, juce::Image& image,
                        const std::vector<juce::Rectangle<int>>& areas, int scale)
{
    juce::RectangleList<int> region;
    for (const auto& area : areas)
    {
        // The image counts in physical pixels and the areas in component units, so the area is
        // scaled here but added to the clip region unscaled. At scale 2, (45, 39, 728, 58) clears
        // (90, 78, 1456, 116). Without clearing, translucent or smoothed edges would blend with
        // the old picture.
        image.clear (area * scale);
        region.add (area);
    }

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    // Set after the transform, so the region is read in component units and scaled with the
    // drawing.
    g.reduceClipRegion (region);
    box.paintEntireComponent (g, false);
}

} // namespace

// Drawn again only where the result's texts changed, the box shows exactly what a fresh paint of
// the new result shows: no glyph of the old text is left past the end of a cut-short line, and no
// text the changed areas reach is left out, at either display scale (scaled, the framework's own
// test of what a clip reaches sees only the clip's bounds).
TEST (ResultBoxChangedAreas, PaintingOnlyThemShowsTheNewResult)
{
    const auto withMainValue = [] (CalculationResult result, const char* value)
    {
        result.mainValue = value;
        return result;
    };
    const auto withDetail = [] (CalculationResult result, int index, const juce::String& text)
    {
        result.details.set (index, text);
        return result;
    };
    // Always changes the first card, while withHeadline changes the second, so combining the two
    // makes a case with separate areas in both cards.
    const auto withLine = [] (CalculationResult result, int line, const char* text)
    {
        result.sections[0].lines.set (line, text);
        return result;
    };
    const auto withSubtitle = [] (CalculationResult result, const char* text)
    {
        result.subtitle = text;
        return result;
    };
    const auto withHeadline = [] (CalculationResult result, const char* text)
    {
        result.sections[1].headline = text;
        return result;
    };
    const auto fourAndFour = makePerfectFit ({ 4, 4 });
    const auto* longSubtitle = "Target 00:00:12:00  |  Current Tempo 120.000 BPM  |  4/4";

    const struct
    {
        const char* name;
        CalculationResult before, after;
    } cases[] {
        { "a longer main value", makeOrdinary (3),
          withMainValue (makeOrdinary (3), "125 bars 3.75 beats (4/4)") },
        { "a shorter main value", withMainValue (makeOrdinary (3), "125 bars 3.75 beats (4/4)"),
          makeOrdinary (3) },
        { "no main value", makeOrdinary (3), withMainValue (makeOrdinary (3), "") },
        { "a shorter detail", withDetail (makeOrdinary (3), 0, "Tempo 120.000 BPM at 29.97 DF"),
          makeOrdinary (3) },
        { "a detail squeezed into its row", makeOrdinary (3),
          withDetail (makeOrdinary (3), 1, juce::String::repeatedString ("0123456789 ", 12)) },
        { "a detail more", makeOrdinary (2), makeOrdinary (3) },
        { "a detail less", makeOrdinary (3), makeOrdinary (2) },
        { "a shorter strategy line", withLine (fourAndFour, 1, "Tempo 117.188 BPM, 3 bars"), fourAndFour },
        { "a shorter subtitle", withSubtitle (fourAndFour, "Target 00:00:12:00 | 4/4"), fourAndFour },
        { "a digit in the middle of a subtitle", withSubtitle (fourAndFour, "Target 4.302 s  |  4/4"),
          withSubtitle (fourAndFour, "Target 4.307 s  |  4/4") },
        { "the middle of a subtitle, wider", withSubtitle (fourAndFour, "Target 4.302 s  |  4/4"),
          withSubtitle (fourAndFour, "Target 14.302 s  |  4/4") },
        { "the middle of a detail, narrower",
          withDetail (makeOrdinary (3), 0, "Tempo 120.000 BPM at 29.97 DF"),
          withDetail (makeOrdinary (3), 0, "Tempo 99.5 BPM at 29.97 DF") },
        { "a digit in the middle of a detail",
          withDetail (makeOrdinary (3), 2, "Ending bar: 1 beat + 0.058s"),
          withDetail (makeOrdinary (3), 2, "Ending bar: 1 beat + 0.051s") },
        { "a subtitle that moves the title", fourAndFour, withSubtitle (fourAndFour, longSubtitle) },
        { "a shorter headline", withHeadline (fourAndFour, "2 bars at 111.577 BPM"), fourAndFour },
        { "a headline that wraps", fourAndFour,
          withHeadline (fourAndFour, "2 full bars + a shaped ending bar of 3 beats") },
        { "a headline and a line of the other card", withLine (fourAndFour, 3, "Slower: 1 bar"),
          withHeadline (fourAndFour, "3 bars at 167.366 BPM") },
    };

    for (const int scale : { 1, 2 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at scale " + juce::String (scale));
            ResultBoxComponent box;
            box.setSize (800, 250);
            box.setResult (c.before);
            // The old result is painted in full first, so anything the partial paint fails to
            // replace stays visible in this image.
            auto shown = paintWholeBox (box, scale);

            const auto changed = detail::getChangedResultAreas (800, 250, c.before, c.after);
            // An empty list would mean that the whole box has to be redrawn, and painting no areas
            // would then prove nothing.
            ASSERT_FALSE (changed.empty());
            // The box must hold the new result before the partial paint; otherwise the old texts
            // would simply be drawn again.
            box.setResult (c.after);
            paintChangedAreas (box, shown, changed, scale);

            // The reference is a full paint of the same box, now holding the new result, so
            // leftover old glyphs and missing new ones both count as differences.
            EXPECT_EQ (test::countPixelsApart (shown, paintWholeBox (box, scale), 2).count, 0);
        }
}

TEST (ResultBoxStrategyLayout, CardAreasBelowTheHeader)
{
    using Areas = std::vector<juce::Rectangle<int>>;
    const auto fourAndFour = makePerfectFit ({ 4, 4 }).sections;

    // The content is 966 - 78 = 888 wide. Less a gap of 12, that gives two cards of 438, the
    // second starting at 48 + 438 + 12 = 498. Being at least 410 wide, they need only 42 for the
    // headline: 50 + 42 + 80 = 172.
    EXPECT_EQ (detail::getStrategySectionAreas (966, 302, fourAndFour),
               (Areas { { 48, 48, 438, 172 }, { 498, 48, 438, 172 } }));
    // An odd content width makes the right column one pixel wider; both heights use the left one.
    EXPECT_EQ (detail::getStrategySectionAreas (837, 302, makePerfectFit ({ 1, 3 }).sections),
               (Areas { { 48, 48, 373, 124 }, { 433, 48, 374, 164 } }));
    EXPECT_EQ (detail::getStrategySectionAreas (758, 302, fourAndFour),
               (Areas { { 48, 48, 334, 184 }, { 394, 48, 334, 184 } }));
    // One pixel less of box width leaves 679 for the content, so the cards stack at full width.
    // The second starts at 48 + 172 + 12 = 232.
    EXPECT_EQ (detail::getStrategySectionAreas (757, 418, fourAndFour),
               (Areas { { 48, 48, 679, 172 }, { 48, 232, 679, 172 } }));
    EXPECT_EQ (detail::getStrategySectionAreas (600, 418, fourAndFour),
               (Areas { { 48, 48, 522, 172 }, { 48, 232, 522, 172 } }));
    EXPECT_TRUE (detail::getStrategySectionAreas (966, 302, {}).empty());

    EXPECT_EQ (detail::getStrategySectionAreas (600, 300, makePerfectFit ({ 2 }).sections),
               (Areas { { 48, 48, 522, 132 } }));
}

// The height estimate and the drawn layout use slightly different spacing, and this pins the
// difference. At 800 the preferred height is 248, so the content ends at 228, but the cards end at
// 48 + 184 = 232, 4 further down. At 600 the figures are 418, 398 and 232 + 172 = 404, which is 6.
// A change to the spacing on either side shows up here.
TEST (ResultBoxStrategyLayout, AtThePreferredHeightTheLastCardReachesIntoTheBottomMargin)
{
    const struct
    {
        int width;
        int reach;
        int cardHeight;
    } cases[] {
        { 800, 4, 184 }, // side by side
        { 600, 6, 172 }, // stacked: the cards are drawn 12 apart where the estimate counts 10
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        ResultBoxComponent box;
        box.setResult (makePerfectFit ({ 4, 4 }));
        const int preferred = box.getPreferredHeightForWidth (c.width);
        const int contentBottom = preferred - 2 - 18;
        const auto areas = detail::getStrategySectionAreas (c.width, preferred, box.getResult().sections);
        ASSERT_EQ (areas.size(), 2u);
        EXPECT_EQ (juce::jmax (areas[0].getBottom(), areas[1].getBottom()), contentBottom + c.reach);
        EXPECT_EQ (areas[1].getHeight(), c.cardHeight);
    }
}

} // namespace
} // namespace brevicue
