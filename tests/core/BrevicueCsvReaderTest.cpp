#include "AppState.h"
#include "CsvFileWriter.h"
#include "MarkerTestSupport.h"

using namespace brevicue;
using namespace brevicue::test;

namespace
{
/** A chain of three segments, the last at another rate, and a fourth left out of the chain. */
void buildChain (AppState& state)
{
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.name = "Opening, \"wide\"";
            s.startTimecode = "01:00:00:00";
            s.endTimecode = "01:00:04:07";
        });
    state.addSegment();
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.name = "Door";
            s.endTimecode = "01:00:09:15";
        });
    state.addSegment();
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.name = "Kiss";
            s.frameRateLabel = "25";
            s.endTimecode = "01:00:15:13";
        });
    state.addSegment();
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.name = "Apart";
            s.chained = false;
            s.startTimecode = "02:00:00:00";
            s.endTimecode = "02:00:10:00";
        });
}
} // namespace

TEST (BrevicueCsvReader, TheExportReadBackGivesTheChainsEnds)
{
    AppState state;
    buildChain (state);

    const auto file = juce::File (BREVICUE_TEST_OUTPUT_DIR).getChildFile ("own-export.csv");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (writeCsvFile (file, state.buildCsvExport()));

    const auto list = readMarkerFile (file, {});
    EXPECT_EQ (list.format, MarkerFormat::brevicue);
    EXPECT_FALSE (list.hasErrors()) << allDiagnostics (list);

    std::vector<const SegmentData*> chained;

    for (const auto& segment : state.getSegments())
        if (segment.chained && ! isReverseTimelineSegment (segment))
            chained.push_back (&segment);

    ASSERT_EQ (chained.size(), 3u);
    ASSERT_EQ (list.markers.size(), chained.size()) << allDiagnostics (list);

    for (size_t i = 0; i < chained.size(); ++i)
    {
        const auto& segment = *chained[i];
        EXPECT_EQ (list.markers[i].name, segment.name);
        EXPECT_EQ (list.markers[i].seconds,
                   labelSeconds (segment.resolvedEndTimecode.toRawUTF8(), segment.frameRateLabel.toRawUTF8(),
                                 TimecodeClock::app));
    }

    EXPECT_EQ (list.startSeconds, labelSeconds ("01:00:00:00", "24", TimecodeClock::app));
    EXPECT_EQ (list.rateLabel, juce::String ("24"));
    EXPECT_EQ (list.clock, TimecodeClock::app);
    EXPECT_EQ (list.meterNumerator, 4);
    EXPECT_EQ (list.tempoBpm, Rational (120));
    EXPECT_TRUE (
        allDiagnostics (list).contains ("own-export.csv:4: this segment runs at 25, the first at 24"));
}

TEST (BrevicueCsvReader, ABrokenRowIsReportedWithItsLine)
{
    AppState state;
    auto csv = state.buildCsvExport().toStdString();
    csv.insert (csv.find ('\n') + 1, "only,three,fields\n");

    const auto list = readText (csv);
    EXPECT_EQ (list.format, MarkerFormat::brevicue);
    EXPECT_TRUE (allDiagnostics (list).contains ("test.txt:2: expected 14 fields, found 3"));
    EXPECT_EQ (list.markers.size(), 1u);
}
