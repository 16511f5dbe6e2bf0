#include "MarkerTestSupport.h"

using namespace brevicue;
using namespace brevicue::test;

TEST (EdlReader, CutsAreRecordInsAndADissolveCountsOnce)
{
    const auto list = readFixture ("cuts.edl", atRate ("29.97 DF"));

    EXPECT_EQ (list.format, MarkerFormat::edl);
    EXPECT_FALSE (list.hasErrors()) << allDiagnostics (list);
    ASSERT_EQ (list.markers.size(), 4u);

    const char* const labels[] = { "00:00:52;00", "00:00:56;00", "00:01:00;02", "00:01:03;20" };

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (list.markers[i].seconds, labelSeconds (labels[i], "29.97 DF")) << labels[i];

    EXPECT_EQ (list.markers[0].name, "WIDE OPENING");
    EXPECT_EQ (list.markers[1].name, "CLOSE DOOR");
    EXPECT_EQ (list.markers[2].name, "Event 003");
    EXPECT_EQ (list.markers[2].line, 9); // the dissolve's second line
    EXPECT_EQ (list.startSeconds, labelSeconds ("00:00:52;00", "29.97 DF"));
}

TEST (EdlReader, DropFrameComesFromFcm)
{
    const auto followed = readFixture ("cuts.edl", atRate ("29.97"));
    EXPECT_FALSE (followed.hasErrors());
    EXPECT_EQ (followed.rateLabel, juce::String ("29.97 DF"));
    EXPECT_TRUE (allDiagnostics (followed).contains ("cuts.edl:2: FCM: reading the labels at 29.97 DF"));

    const auto impossible = readFixture ("cuts.edl", atRate ("24"));
    EXPECT_EQ (allDiagnostics (impossible), "cuts.edl:2: the list says DROP FRAME, which 24 cannot count");

    const auto noRate = readFixture ("cuts.edl");
    EXPECT_TRUE (noRate.needsRate);
    EXPECT_EQ (allDiagnostics (noRate), "cuts.edl: an edit decision list states no frame rate: pass --fps");
}

TEST (EdlReader, LocatorsMapFromSourceToRecordAndWarnOutsideTheirEvent)
{
    const auto list = readFixture ("locators.edl", atRate ("24"));

    ASSERT_EQ (list.markers.size(), 4u) << allDiagnostics (list);
    EXPECT_EQ (list.markers[0].seconds, labelSeconds ("01:00:04:07", "24"));
    EXPECT_EQ (list.markers[0].name, "DOOR SLAM");
    EXPECT_EQ (list.markers[0].comment, "RED");
    // 00:00:19:15 lies in event 1's source (from 00:00:10:00), recorded from 01:00:00:00.
    EXPECT_EQ (list.markers[1].seconds, labelSeconds ("01:00:09:15", "24"));
    EXPECT_EQ (list.markers[1].name, "HORN FROM SOURCE");
    EXPECT_EQ (list.markers[2].seconds, labelSeconds ("01:00:15:13", "24"));
    EXPECT_EQ (list.markers[3].seconds, labelSeconds ("02:00:00:00", "24"));
    EXPECT_EQ (allDiagnostics (list),
               "locators.edl:8: locator \"02:00:00:00\" lies outside event 002: used as written");
}

TEST (EdlReader, CutsCanBeChosenOverLocators)
{
    auto options = atRate ("24");
    options.edlHits = EdlHits::cuts;
    const auto list = readFixture ("locators.edl", options);

    ASSERT_EQ (list.markers.size(), 2u);
    EXPECT_EQ (list.markers[1].seconds, labelSeconds ("01:00:10:00", "24"));
}
