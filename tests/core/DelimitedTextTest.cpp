#include "DelimitedText.h"

#include <gtest/gtest.h>

using namespace brevicue;

namespace
{
std::vector<std::string> fields (const std::string& record, char delimiter)
{
    return splitFields (record, delimiter);
}
} // namespace

TEST (DelimitedText, SplitsRecordsAtEveryLineEndOutsideQuotes)
{
    const auto split = splitRecords ("a,b\r\nc,\"two\nlines\"\rd,e\n\n  \nf,g");

    ASSERT_EQ (split.records.size(), 4u);
    EXPECT_EQ (split.records[0].line, 1);
    EXPECT_EQ (split.records[1].text, "c,\"two\nlines\"");
    EXPECT_EQ (split.records[1].line, 2);
    EXPECT_EQ (split.records[2].line, 4); // after the quoted line break
    EXPECT_EQ (split.records[3].line, 7);
    EXPECT_EQ (split.unterminatedQuoteLine, 0);
}

TEST (DelimitedText, InchMarksDoNotOpenQuotesButOpenQuotesAreReported)
{
    EXPECT_EQ (splitRecords ("01:00:00:00,12\" ruler\n01:00:01:00,next").records.size(), 2u);

    const auto open = splitRecords ("a,b\nc,\"never closed\nd,e");
    EXPECT_EQ (open.unterminatedQuoteLine, 2);
}

TEST (DelimitedText, SplitsFieldsWithQuotesAndKeepsTimecodeRunsWhole)
{
    struct Case
    {
        std::string record;
        char delimiter;
        std::vector<std::string> expected;
    };

    const std::vector<Case> cases {
        { "Door;00:00:56;14", ';', { "Door", "00:00:56;14" } },
        { "\"Cut; wide\";00:01:00;02", ';', { "Cut; wide", "00:01:00;02" } },
        { "00;00;56;14;Premiere style", ';', { "00;00;56;14", "Premiere style" } },
        { "1;2;3", ';', { "1", "2", "3" } },
        { " a , \"b \"\"x\"\", c\" ,", ',', { "a", "b \"x\", c", "" } },
        { "a\t\tc", '\t', { "a", "", "c" } },
        { "01:00:00:00.50|x", '|', { "01:00:00:00.50", "x" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fields (c.record, c.delimiter), c.expected) << c.record;
}

TEST (DelimitedText, DetectsTheDelimiterMostRecordsAgreeOn)
{
    const auto detect = [] (const std::string& text)
    { return detectDelimiter (splitRecords (text).records); };

    EXPECT_EQ (detect ("Name;Timecode\nDoor;00:00:56;14\n\"Cut; wide\";00:01:00;02\n"), ';');
    EXPECT_EQ (detect ("a\tb,c\nd\te,f\n"), '\t'); // equal agreement: tab first
    EXPECT_EQ (detect ("1,Door,01:00:04:07\n2,Horn,01:00:09:15\n"), ',');
    EXPECT_EQ (detect ("a|b|c\nd|e|f\n"), '|');
    // A comma in one name of a plain list is no delimiter.
    EXPECT_EQ (detect ("01:00:04:07 Door\n01:00:05:00 Kiss, long\n01:00:06:00 Slam\n"), 0);
}

TEST (DelimitedText, NormalisesHeaderCells)
{
    EXPECT_EQ (normaliseHeaderCell ("Marker Name"), "marker name");
    EXPECT_EQ (normaliseHeaderCell ("  REC-IN "), "rec in");
    EXPECT_EQ (normaliseHeaderCell ("Start_TC"), "start tc");
    EXPECT_EQ (normaliseHeaderCell ("#"), "");
}
