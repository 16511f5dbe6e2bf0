/*
 * Checks the size and limits computeMainWindowSizing gives for a content size of 1280 by 860. One
 * parameterised test runs it against several user areas, and a second passes null, where the
 * content size comes back unchanged.
 */
#include "MainWindowSizing.h"

#include <gtest/gtest.h>

using brevicue::computeMainWindowSizing;
using brevicue::WindowRect;

namespace
{
struct DisplayCase
{
    int userWidth;
    int userHeight;
    int expectedWidth;
    int expectedHeight;
    int expectedMinHeight;
};

class MainWindowSizingTest : public ::testing::TestWithParam<DisplayCase>
{
};
} // namespace

TEST_P (MainWindowSizingTest, FitsTheUserAreaLessAMargin)
{
    const auto& c = GetParam();
    const WindowRect area { 0, 0, c.userWidth, c.userHeight };
    const auto sizing = computeMainWindowSizing (&area, 1280, 860);

    EXPECT_EQ (sizing.width, c.expectedWidth);
    EXPECT_EQ (sizing.height, c.expectedHeight);
    EXPECT_EQ (sizing.minWidth, 1100);
    EXPECT_EQ (sizing.minHeight, c.expectedMinHeight);
    EXPECT_EQ (sizing.maxWidth, 1800);
    EXPECT_EQ (sizing.maxHeight, 1600);
}

// The margin takes 48 off each dimension: 900 high leaves 852, which also pulls the minimum height
// down from 860, and 1200 wide leaves 1152. At 1024 wide only 976 would be left, so the minimum of
// 1100 wins and the window is wider than the area.
INSTANTIATE_TEST_SUITE_P (Displays, MainWindowSizingTest,
                          ::testing::Values (DisplayCase { 2560, 1415, 1280, 920, 860 },
                                             DisplayCase { 1400, 900, 1280, 852, 852 },
                                             DisplayCase { 1200, 1415, 1152, 920, 860 },
                                             DisplayCase { 1024, 1415, 1100, 920, 860 }));

TEST (MainWindowSizing, WithoutADisplayKeepsTheContentSizeAndDefaultLimits)
{
    const auto sizing = computeMainWindowSizing (nullptr, 1280, 860);
    EXPECT_EQ (sizing.width, 1280);
    EXPECT_EQ (sizing.height, 860);
    EXPECT_EQ (sizing.minWidth, 1100);
    EXPECT_EQ (sizing.minHeight, 860);
    EXPECT_EQ (sizing.maxWidth, 1800);
    EXPECT_EQ (sizing.maxHeight, 1600);
}
