#include "FrameRateOption.h"
#include "Timecode.h"

#include <gtest/gtest.h>

#include <limits>

using brevicue::findFrameRate;
using brevicue::FrameRateOption;
using brevicue::getDefaultFrameRate;
using brevicue::getFrameRateOptions;
using brevicue::Timecode;

namespace
{
struct TableEntry
{
    const char* label;
    double fps;
    bool dropFrame;
};

// The decimal rates are the decimals as written, compared bit for bit.
constexpr TableEntry expectedTable[] = {
    { "23.976", 23.976, false }, { "24", 24.0, false },       { "25", 25.0, false },
    { "29.97", 29.97, false },   { "29.97 DF", 29.97, true }, { "30", 30.0, false },
    { "48", 48.0, false },       { "50", 50.0, false },       { "59.94", 59.94, false },
    { "59.94 DF", 59.94, true }, { "60", 60.0, false },
};
} // namespace

TEST (FrameRateTable, HoldsTheElevenRatesInComboBoxOrder)
{
    const auto& options = getFrameRateOptions();
    ASSERT_EQ (options.size(), std::size (expectedTable));

    for (size_t i = 0; i < options.size(); ++i)
    {
        SCOPED_TRACE (expectedTable[i].label);
        EXPECT_EQ (options[i].label, juce::String (expectedTable[i].label));
        EXPECT_EQ (options[i].fps, expectedTable[i].fps);
        EXPECT_EQ (options[i].dropFrame, expectedTable[i].dropFrame);
    }
}

TEST (FrameRateTable, IsBuiltOnceAndTheDefaultIsItsTwentyFourEntry)
{
    EXPECT_EQ (&getFrameRateOptions(), &getFrameRateOptions());
    EXPECT_EQ (&getDefaultFrameRate(), &getFrameRateOptions()[1]);
    EXPECT_EQ (getDefaultFrameRate().label, "24");
    EXPECT_EQ (getDefaultFrameRate().fps, 24.0);
    EXPECT_FALSE (getDefaultFrameRate().dropFrame);
}

TEST (FrameRateTable, EveryLabelFindsItsOwnEntry)
{
    for (const auto& option : getFrameRateOptions())
        EXPECT_EQ (&findFrameRate (option.label), &option) << option.label;
}

TEST (FrameRateTable, DropFrameLabelsShareTheirRateWithTheNonDropEntry)
{
    const auto& dropFrame = findFrameRate ("29.97 DF");
    const auto& nonDrop = findFrameRate ("29.97");
    EXPECT_TRUE (dropFrame.dropFrame);
    EXPECT_FALSE (nonDrop.dropFrame);
    EXPECT_EQ (dropFrame.fps, nonDrop.fps);
    EXPECT_NE (&dropFrame, &nonDrop);
}

class UnknownFrameRateLabel : public ::testing::TestWithParam<const char*>
{
};

TEST_P (UnknownFrameRateLabel, FallsBackToTheDefaultEntry)
{
    EXPECT_EQ (&findFrameRate (juce::String::fromUTF8 (GetParam())), &getDefaultFrameRate());
}

// Whole-string, case-sensitive lookup: no trimming and no numeric matching.
INSTANTIATE_TEST_SUITE_P (FrameRateTable, UnknownFrameRateLabel,
                          ::testing::Values ("", "29.97 df", "24 ", " 24", "24.0", "29.97DF", "23.98",
                                             "fps"));

// The nominal frame base shows where frames carry into seconds.
struct FrameBaseCase
{
    FrameRateOption rate;
    const char* lastFrame;
    const char* oneFrameMore;
};

class NominalFrameBase : public ::testing::TestWithParam<FrameBaseCase>
{
};

TEST_P (NominalFrameBase, CarriesFramesIntoSecondsAtTheRoundedRate)
{
    const auto& c = GetParam();
    const auto separator = c.rate.dropFrame ? ";" : ":";
    EXPECT_EQ (Timecode::normalizeInput (c.lastFrame, c.rate),
               juce::String ("00:00:00") + separator + c.lastFrame);
    EXPECT_EQ (Timecode::normalizeInput (c.oneFrameMore, c.rate),
               juce::String ("00:00:01") + separator + "00");
}

INSTANTIATE_TEST_SUITE_P (
    FrameRateTable, NominalFrameBase,
    ::testing::Values (FrameBaseCase { findFrameRate ("23.976"), "23", "24" },
                       FrameBaseCase { findFrameRate ("24"), "23", "24" },
                       FrameBaseCase { findFrameRate ("25"), "24", "25" },
                       FrameBaseCase { findFrameRate ("29.97"), "29", "30" },
                       FrameBaseCase { findFrameRate ("29.97 DF"), "29", "30" },
                       FrameBaseCase { findFrameRate ("30"), "29", "30" },
                       FrameBaseCase { findFrameRate ("48"), "47", "48" },
                       FrameBaseCase { findFrameRate ("50"), "49", "50" },
                       FrameBaseCase { findFrameRate ("59.94"), "59", "60" },
                       FrameBaseCase { findFrameRate ("59.94 DF"), "59", "60" },
                       FrameBaseCase { findFrameRate ("60"), "59", "60" },
                       // Not in the table: halves go to the even neighbour, and a rate that
                       // rounds to zero or below still counts one frame per second.
                       FrameBaseCase { { "half", 24.5, false }, "23", "24" },
                       FrameBaseCase { { "half", 25.5, false }, "25", "26" },
                       FrameBaseCase { { "slow", 0.2, false }, "00", "01" },
                       FrameBaseCase { { "negative", -30.0, true }, "00", "01" },
                       FrameBaseCase {
                           { "nan", std::numeric_limits<double>::quiet_NaN(), false }, "00", "01" }));
