/*
 * Checks how grid texts turn into exact beat offsets inside one bar, and how meters and note names
 * turn into fractions. offsetsOf flattens a parse into one string, either the offsets joined by
 * spaces or "error: " with the message, so a single table can hold accepted and refused texts. Bar
 * lengths are counted in beats, while beat units are fractions of a whole note. The expected
 * strings therefore fix the values, their order and the error wording together.
 */
#include "GridSpec.h"

#include <gtest/gtest.h>

using brevicue::GridSpec;
using brevicue::Rational;

namespace
{
juce::String offsetsOf (const char* text, Rational bar, Rational beatUnit)
{
    juce::String error;
    const auto grid = GridSpec::parse (text, bar, beatUnit, error);
    // A refused text gives an empty result and leaves its message in error, so the grid must be
    // tested before its offsets are read.
    if (! grid)
        return "error: " + error;
    juce::StringArray parts;
    for (const auto& offset : grid->offsets)
        parts.add (offset.toString());
    return parts.joinIntoString (" ");
}
} // namespace

TEST (GridSpec, OffsetsRestartAtEveryDownbeat)
{
    struct Case
    {
        const char* text;
        Rational bar, beatUnit;
        const char* offsets;
    };
    // A step in beats is the note length divided by the beat unit. "1/4t" is 1/4 * 2/3 = 1/6, and
    // 1/6 over a beat of 1/4 gives 2/3. Offsets stay below the bar length: in a bar of 3 the list
    // ends at 8/3, because the next step, 10/3, is past the barline.
    const Case cases[] = {
        { "beat", 4, { 1, 4 }, "0 1 2 3" },
        { "bar", 4, { 1, 4 }, "0" },
        { "downbeat", 3, { 1, 4 }, "0" },
        { "1/8", 3, { 1, 4 }, "0 1/2 1 3/2 2 5/2" },
        { "8th", 2, { 3, 8 }, "0 1/3 2/3 1 4/3 5/3" }, // 6/8 in dotted quarters
        { "1/4t", 3, { 1, 4 }, "0 2/3 4/3 2 8/3" },
        { "triplet", 2, { 1, 4 }, "0 1/3 2/3 1 4/3 5/3" },
        { "beat/4", 1, { 1, 4 }, "0 1/4 1/2 3/4" },
        { "1/4.", 4, { 1, 4 }, "0 3/2 3" },
        { "beat", { 7, 2 }, { 1, 4 }, "0 1 2 3" }, // 7/8 in quarters
        { "bar+1/8t", 1, { 1, 4 }, "0 1/3 2/3" },
        { "1/2+1/4t", 4, { 1, 4 }, "0 2/3 4/3 2 8/3 10/3" },
        { "1/1", 3, { 1, 4 }, "0" },
        { "beat/0",
          4,
          { 1, 4 },
          "error: unknown grid term \"beat/0\" (bar, beat, beat/N, 1/N, 1/Nt, 1/N., downbeat, 8th, 16th, "
          "32nd, triplet)" },
        { "1/1001",
          4,
          { 1, 4 },
          "error: unknown grid term \"1/1001\" (bar, beat, beat/N, 1/N, 1/Nt, 1/N., downbeat, 8th, 16th, "
          "32nd, triplet)" },
        { "beat+",
          4,
          { 1, 4 },
          "error: unknown grid term \"\" (bar, beat, beat/N, 1/N, 1/Nt, 1/N., downbeat, 8th, 16th, 32nd, "
          "triplet)" },
        { "quarter",
          4,
          { 1, 4 },
          "error: unknown grid term \"quarter\" (bar, beat, beat/N, 1/N, 1/Nt, 1/N., downbeat, 8th, 16th, "
          "32nd, triplet)" },
    };
    for (const auto& entry : cases)
        EXPECT_EQ (offsetsOf (entry.text, entry.bar, entry.beatUnit), entry.offsets) << entry.text;
}

TEST (GridSpec, MetersAndBeatUnits)
{
    // The count is the meter divided by the beat unit: 6/8 over 3/8 is 2, and over 1/4 it is 3. It
    // need not be whole, since 7/8 over 1/4 is 7/2.
    EXPECT_EQ (brevicue::beatsPerBar (6, 8, { 3, 8 }), Rational (2));
    EXPECT_EQ (brevicue::beatsPerBar (6, 8, { 1, 4 }), Rational (3));
    EXPECT_EQ (brevicue::beatsPerBar (7, 8, { 1, 4 }), Rational (7, 2));
    EXPECT_EQ (brevicue::defaultBeatUnit (6, 8), Rational (3, 8));
    EXPECT_EQ (brevicue::defaultBeatUnit (12, 8), Rational (3, 8));
    EXPECT_EQ (brevicue::defaultBeatUnit (7, 8), Rational (1, 8));
    EXPECT_EQ (brevicue::defaultBeatUnit (3, 4), Rational (1, 4));
    // A dot multiplies by 3/2 and a "t" by 2/3, so 1/4 becomes 3/8 and 1/8 becomes 1/12.
    EXPECT_EQ (brevicue::parseNoteValue ("1/4."), Rational (3, 8));
    EXPECT_EQ (brevicue::parseNoteValue ("3/8"), Rational (3, 8));
    EXPECT_EQ (brevicue::parseNoteValue ("1/8t"), Rational (1, 12));
    EXPECT_FALSE (brevicue::parseNoteValue ("1/0").has_value());
    EXPECT_FALSE (brevicue::parseNoteValue ("quarter").has_value());
}
