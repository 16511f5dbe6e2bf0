/*
 * Checks two things against real JUCE graphics contexts: what is reported about the part of an
 * area that a clip touches, and text drawing that leaves out glyphs the clip would remove. Text
 * has no stored reference. The framework draws the same text into a cleared image under the same
 * scale and clip, and the two images may not differ in a pixel. Areas and clips are in units
 * before scaling, so one set of numbers serves both scales. Pixels alone would also match if no
 * glyph were left out, so the last test counts the glyphs kept.
 */
#include "ClipReach.h"
#include "JuceCompat.h"
#include "RepaintRecorder.h"
#include "Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace brevicue
{
namespace
{

// Two small regions far apart, as a key's repaint leaves them: their bounds hold everything
// between them, the clip itself holds none of it.
TEST (ClipReach, SeesTheClipsRegionsNotTheirBoundsAtEitherScale)
{
    const struct
    {
        const char* name;
        juce::Rectangle<int> area;
        bool reached;
        // Bounds of the parts of the area inside the clip, empty when nothing is reached. Across
        // both regions it runs from 10 to 180, hence a width of 170, although the space between
        // them is not in the clip.
        juce::Rectangle<int> reach;
    } cases[] {
        { "between the regions", { 60, 60, 40, 40 }, false, {} },
        { "over the first region's corner", { 15, 15, 10, 10 }, true, { 15, 15, 5, 5 } },
        { "across both", { 0, 0, 200, 200 }, true, { 10, 10, 170, 170 } },
        { "touching an edge without overlapping", { 20, 10, 10, 10 }, false, {} },
        { "empty", { 15, 15, 0, 0 }, false, {} },
    };

    // Expected values are the same at both scales: at scale 2 the first region covers device
    // pixels 20 to 40 but is still reported as 10 to 20.
    for (const int scale : { 1, 2 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at scale " + juce::String (scale));
            juce::Image image (juce::Image::ARGB, 200 * scale, 200 * scale, true);
            juce::Graphics g (image);
            // The transform has to come before the clip. Set the other way round at scale 2, the
            // region from 10 to 20 would be taken as device pixels and come out as 5 to 10.
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            juce::RectangleList<int> clip ({ 10, 10, 10, 10 });
            clip.add ({ 170, 170, 10, 10 });
            g.reduceClipRegion (clip);

            EXPECT_EQ (clipReaches (g, c.area), c.reached);
            // For the corner case the area spans 15 to 25 and the region 10 to 20 on each axis,
            // which leaves 15 to 20: a square of 5 at (15, 15).
            EXPECT_EQ (findClipReach (g, c.area), c.reach);
            EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (10, 10, 170, 170))
                << "the clip is left as it was";
        }
}

// Texts as the screen draws them: a long line, glyphs that reach past their box (slant, tails,
// accents), a line squeezed narrower and a headline on two lines.
struct TextCase
{
    const char* name;
    juce::String text;
    juce::Font font;
    // Also picks the calls compared: with 1 the text is drawn by both the single-line and the
    // fitted call, with more by the fitted call only.
    int maximumNumberOfLines;
};

std::vector<TextCase> makeTextCases()
{
    // The accented letters are written as UTF-8 bytes and need CharPointer_UTF8, as a plain
    // literal is expected to be ASCII. A hex escape runs on through every hex digit after it, so
    // the character following one must not be a digit or a letter from a to f.
    return { { "a long line", "Tempo 117.188 BPM, 3 bars and 2.75 beats at 29.97 DF",
               theme::numericFont (13.5f, juce::Font::plain), 1 },
             { "glyphs past their box", juce::CharPointer_UTF8 ("fjy\xc3\x81g/Q|\xc3\xa7 Wj{f}"),
               compat::makeDefaultFont (22.0f, juce::Font::italic), 1 },
             { "a squeezed line", juce::String::repeatedString ("0123456789 ", 9),
               theme::headingFont (15.0f, juce::Font::plain), 1 },
             { "two lines", "2 full bars and a shaped ending bar of 3 beats at 111.577 BPM",
               theme::headingFont (18.0f, juce::Font::bold), 2 } };
}

// Clips as a key's repaint leaves them on a line: a few characters, two places far apart, an edge
// of the text, nothing of it, all of it.
std::vector<std::pair<const char*, juce::RectangleList<int>>> makeClips()
{
    const auto listOf = [] (std::initializer_list<juce::Rectangle<int>> areas)
    {
        juce::RectangleList<int> list;
        for (auto area : areas)
            list.add (area);
        return list;
    };
    // The texts are drawn in two boxes, at y 14 to 44 and 48 to 78. The first two clips meet only
    // the upper box, the band from 70 to 80 meets only the lower one, and the last covers the
    // whole image.
    return { { "a few characters", listOf ({ { 150, 20, 14, 18 } }) },
             { "two places", listOf ({ { 30, 24, 6, 6 }, { 300, 12, 30, 30 } }) },
             { "the edge of a glyph", listOf ({ { 0, 0, 400, 11 } }) },
             { "below the text", listOf ({ { 0, 70, 400, 10 } }) },
             { "everything", listOf ({ { 0, 0, 400, 80 } }) } };
}

juce::Image drawAtScale (int scale, const juce::RectangleList<int>& clip,
                         const std::function<void (juce::Graphics&)>& draw)
{
    // Cleared at the start, so pixels that neither drawing touches are equal in both images.
    juce::Image image (juce::Image::ARGB, 400 * scale, 80 * scale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    g.reduceClipRegion (clip);
    g.setColour (juce::Colours::white);
    draw (g);
    return image;
}

// Every glyph left out is one the clip would have removed whole: the pixels match the framework's
// own text drawing exactly, whatever part of the text the clip reaches, at either scale.
TEST (ClipReach, TextDrawnWhereTheClipReachesMatchesTheFrameworksText)
{
    // Moved down by 34 for the fitted text, this box ends at 78, inside the image's 80 rows and
    // clear of the first box.
    const juce::Rectangle<int> area (10, 14, 360, 30);
    for (const int scale : { 1, 2 })
        for (const auto& text : makeTextCases())
            for (const auto& [clipName, clip] : makeClips())
            {
                SCOPED_TRACE (juce::String (text.name) + ", clip " + clipName + ", scale " +
                              juce::String (scale));
                const auto expected = drawAtScale (
                    scale, clip,
                    [&] (juce::Graphics& g)
                    {
                        g.setFont (text.font);
                        if (text.maximumNumberOfLines == 1)
                            g.drawText (text.text, area, juce::Justification::centredLeft, true);
                        g.drawFittedText (text.text, area.translated (0, 34),
                                          juce::Justification::centredRight, text.maximumNumberOfLines);
                    });
                // Text, boxes, justification and ellipsis flag must stay the same as in the
                // expected drawing above, or the difference would come from the arguments and not
                // from the glyphs left out.
                const auto actual =
                    drawAtScale (scale, clip,
                                 [&] (juce::Graphics& g)
                                 {
                                     g.setFont (text.font);
                                     if (text.maximumNumberOfLines == 1)
                                         drawTextWhereClipReaches (g, text.text, area,
                                                                   juce::Justification::centredLeft, true);
                                     drawFittedTextWhereClipReaches (g, text.text, area.translated (0, 34),
                                                                     juce::Justification::centredRight,
                                                                     text.maximumNumberOfLines);
                                 });
                EXPECT_EQ (test::countPixelsApart (actual, expected, 0).count, 0);
            }
}

// The tail of a bold 'j' reaches left of its box, under the space before it: a clip there, which
// no drawn glyph's own box reaches, still gets the tail.
TEST (ClipReach, AGlyphsInkPastItsBoxIsStillDrawn)
{
    const auto bold = theme::headingFont (40.0f, juce::Font::bold);
    const juce::String text ("x jx");
    const juce::Rectangle<int> area (10, 10, 300, 60);
    // Laid out here only to learn where the 'j' lands; this arrangement is never drawn.
    juce::GlyphArrangement line;
    line.addCurtailedLineOfText (bold, text, 0.0f, 0.0f, (float) area.getWidth(), false);
    line.justifyGlyphs (0, line.getNumGlyphs(), (float) area.getX(), (float) area.getY(),
                        (float) area.getWidth(), (float) area.getHeight(), juce::Justification::centredLeft);
    // Index 2 is the 'j': the 'x' and the space before it take 0 and 1.
    const auto j = line.getGlyph (2).getBounds();
    // A strip two units wide that ends at or before the left edge of the box. For a 'j' starting
    // at 30.6 it covers 28 to 30.
    const juce::RectangleList<int> leftOfTheJ (
        juce::Rectangle<int> ((int) std::floor (j.getX()) - 2, (int) j.getY(), 2, (int) j.getHeight()));

    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        // Gives the expected, the blank and the actual image the same clip, font and colour, so
        // they differ only in the text call.
        const auto draw = [&] (const std::function<void (juce::Graphics&)>& drawText)
        {
            return drawAtScale (scale, leftOfTheJ,
                                [&] (juce::Graphics& g)
                                {
                                    g.setFont (bold);
                                    drawText (g);
                                });
        };
        const auto expected = draw ([&] (juce::Graphics& g)
                                    { g.drawText (text, area, juce::Justification::centredLeft, false); });
        // Without ink in the strip both drawings would be blank and the comparison below would
        // pass without testing anything, so the test stops here in that case.
        ASSERT_GT (test::countPixelsApart (expected, draw ([] (juce::Graphics&) {}), 0).count, 0)
            << "the 'j' leaves ink left of its box in this face";
        const auto actual =
            draw ([&] (juce::Graphics& g)
                  { drawTextWhereClipReaches (g, text, area, juce::Justification::centredLeft, false); });
        EXPECT_EQ (test::countPixelsApart (actual, expected, 0).count, 0);
    }
}

// The point of it: a line drawn again for a few characters hands the framework a few glyphs.
TEST (ClipReach, KeepsTheGlyphsNearTheClipOnly)
{
    juce::GlyphArrangement line;
    line.addLineOfText (theme::numericFont (13.5f, juce::Font::plain),
                        juce::String::repeatedString ("0123456789", 6), 10.0f, 30.0f);
    // The index 30 below and the count of 60 for the whole line both rest on one glyph per
    // character.
    ASSERT_EQ (line.getNumGlyphs(), 60);
    // Rounded outwards to whole units, so the clip holds the glyph's whole box.
    const auto thirtiethGlyph = line.getGlyph (30).getBounds().getSmallestIntegerContainer();

    const struct
    {
        const char* name;
        juce::Rectangle<int> clip;
        // A range, since neighbours whose ink might reach into the clip may be kept as well: 7
        // leaves room for the glyph and three on either side.
        int fewest, most;
    } cases[] {
        { "one glyph", thirtiethGlyph, 1, 7 },
        { "above the line, out of reach", { 0, 0, 800, 5 }, 0, 0 },
        { "the whole line", { 0, 0, 800, 60 }, 60, 60 },
    };

    for (const int scale : { 1, 2 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at scale " + juce::String (scale));
            juce::Image image (juce::Image::ARGB, 800 * scale, 60 * scale, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            g.reduceClipRegion (c.clip);

            // The same line is passed in every round, so the 60 expected for the whole line also
            // shows that earlier calls did not shorten it.
            const auto kept = keepGlyphsWhereClipReaches (g, line).getNumGlyphs();
            EXPECT_GE (kept, c.fewest);
            EXPECT_LE (kept, c.most);
        }
}

} // namespace
} // namespace brevicue
