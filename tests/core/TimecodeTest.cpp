/*
 * Checks the double-based conversions of Timecode between typed text, four-field values, seconds
 * and committed text, from single examples to walks over 24 hours of labels at each of eleven
 * rates. Tables of cases feed parameterised fixtures, and one fixture keeps the figures of a rate
 * for the long walks. There a label counter, written without the library's own conversions, gives
 * the expected order of labels, while values go to seconds and back through the detail functions.
 * The remaining groups push fields, seconds and rates to their extremes, where results have to be
 * held in range.
 */
#include "Timecode.h"
#include "SupportedRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using brevicue::findFrameRate;
using brevicue::FrameRateOption;
using brevicue::Timecode;
using brevicue::TimecodeValue;
namespace detail = brevicue::detail;

namespace brevicue
{
// Value comparison and printing for the assertions below; the type itself needs neither.
static bool operator== (const TimecodeValue& a, const TimecodeValue& b)
{
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.frames == b.frames;
}

static bool operator!= (const TimecodeValue& a, const TimecodeValue& b)
{
    return ! (a == b);
}

// GoogleTest finds this, and the operators above, by argument-dependent lookup, so they have to
// stay in the namespace of TimecodeValue. Moved to the unnamed namespace below, they would not be
// found from inside the assertion templates.
static void PrintTo (const TimecodeValue& value, std::ostream* stream)
{
    *stream << value.hours << ", " << value.minutes << ", " << value.seconds << ", " << value.frames;
}
} // namespace brevicue

namespace
{
constexpr int largestInt = std::numeric_limits<int>::max();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

const FrameRateOption& rate24 = findFrameRate ("24");
const FrameRateOption& rate2997DropFrame = findFrameRate ("29.97 DF");

std::string textOf (const TimecodeValue& value)
{
    return Timecode::format (value, false).toStdString();
}

//==============================================================================================
// Typed entries: sanitized text, parsed fields and committed form.

struct TypedEntry
{
    // Holds UTF-8 bytes, which is why the test decodes it with fromUTF8 before use.
    const char* typed;
    const char* sanitized;
    // The fields as read, before any carry: "1234" gives 12 s and 34 frames even though 34 is past
    // both bases.
    TimecodeValue parsed;
    // The text after carrying at the rate's base: 34 frames are 1 s + 10 at base 24, and 1 s + 4
    // at base 30.
    const char* committedAt24;
    const char* committedAt2997DropFrame;
};

// Gives a failing case a readable description; without it GoogleTest would fall back on a dump of
// the struct's bytes.
void PrintTo (const TypedEntry& entry, std::ostream* stream)
{
    *stream << "typed \"" << entry.typed << "\"";
}

class TypedTimecodeEntry : public ::testing::TestWithParam<TypedEntry>
{
};

TEST_P (TypedTimecodeEntry, IsSanitizedParsedAndCommitted)
{
    const auto& c = GetParam();
    const auto typed = juce::String::fromUTF8 (c.typed);

    // parse and normalizeInput below get the raw text, not the sanitized one, so each has to cope
    // with stray characters by itself.
    EXPECT_EQ (Timecode::sanitizeInput (typed), juce::String (c.sanitized));
    EXPECT_EQ (Timecode::parse (typed), c.parsed);
    EXPECT_EQ (Timecode::normalizeInput (typed, rate24), juce::String (c.committedAt24));
    EXPECT_EQ (Timecode::normalizeInput (typed, rate2997DropFrame),
               juce::String (c.committedAt2997DropFrame));
}

// Separators decide which end the fields fill from. With one present, groups fill from the hours,
// so "1:2" is 1 h 2 min, and a fifth group is ignored. Bare digits are taken in pairs from the
// right, so "123" is 1 s 23 frames and nine digits leave 123 for the hours. Carrying runs from the
// frames upwards: 123:45:67:89 at base 24 turns 89 frames into 3 s + 17, then 70 s into 1 min + 10
// s, giving 123:46:10:17. A minus sign and a dot are dropped like letters, so "1.5" becomes 15
// frames.
INSTANTIATE_TEST_SUITE_P (
    Timecode, TypedTimecodeEntry,
    ::testing::Values (
        TypedEntry { "", "", { 0, 0, 0, 0 }, "00:00:00:00", "00:00:00;00" },
        TypedEntry { "abc", "", { 0, 0, 0, 0 }, "00:00:00:00", "00:00:00;00" },
        TypedEntry { "5", "5", { 0, 0, 0, 5 }, "00:00:00:05", "00:00:00;05" },
        TypedEntry { "123", "123", { 0, 0, 1, 23 }, "00:00:01:23", "00:00:01;23" },
        TypedEntry { "1234", "1234", { 0, 0, 12, 34 }, "00:00:13:10", "00:00:13;04" },
        TypedEntry { "1234567", "1234567", { 1, 23, 45, 67 }, "01:23:47:19", "01:23:47;07" },
        TypedEntry { "12345678", "12:34:56:78", { 12, 34, 56, 78 }, "12:34:59:06", "12:34:58;18" },
        TypedEntry { "12 34 56 78", "12:34:56:78", { 12, 34, 56, 78 }, "12:34:59:06", "12:34:58;18" },
        TypedEntry { "123456789", "123456789", { 123, 45, 67, 89 }, "123:46:10:17", "123:46:09;29" },
        TypedEntry { "1:2", "1:2", { 1, 2, 0, 0 }, "01:02:00:00", "01:02:00;00" },
        TypedEntry { "::5", "::5", { 0, 0, 5, 0 }, "00:00:05:00", "00:00:05;00" },
        TypedEntry { "1:2:3:4:5", "1:2:3:4:5", { 1, 2, 3, 4 }, "01:02:03:04", "01:02:03;04" },
        TypedEntry { "01:00:00;12", "01:00:00;12", { 1, 0, 0, 12 }, "01:00:00:12", "01:00:00;12" },
        TypedEntry { "00:00:59:40", "00:00:59:40", { 0, 0, 59, 40 }, "00:01:00:16", "00:01:00;10" },
        TypedEntry { "1.5", "15", { 0, 0, 0, 15 }, "00:00:00:15", "00:00:00;15" },
        TypedEntry { "-01:00:00:00", "01:00:00:00", { 1, 0, 0, 0 }, "01:00:00:00", "01:00:00;00" },
        // A skipped drop-frame label is carried at the nominal base only and stays as typed.
        TypedEntry { "00:01:00;00", "00:01:00;00", { 0, 1, 0, 0 }, "00:01:00:00", "00:01:00;00" },
        // Eight digits with a separator already in them get no further colons.
        TypedEntry { "1234;5678", "1234;5678", { 1234, 5678, 0, 0 }, "1328:38:00:00", "1328:38:00;00" },
        TypedEntry { "a1b2c3d4e5f6g7h8", "12:34:56:78", { 12, 34, 56, 78 }, "12:34:59:06", "12:34:58;18" },
        // Only the ASCII digits count: full-width digits are dropped like letters.
        TypedEntry {
            "\xef\xbc\x91\xef\xbc\x92:\xef\xbc\x93", ":", { 0, 0, 0, 0 }, "00:00:00:00", "00:00:00;00" },
        TypedEntry { ":::", ":::", { 0, 0, 0, 0 }, "00:00:00:00", "00:00:00;00" }));

//==============================================================================================
// Formatting.

struct FormatCase
{
    TimecodeValue value;
    bool dropFrame;
    const char* text;
};

class TimecodeFormat : public ::testing::TestWithParam<FormatCase>
{
};

// Two digits are a minimum, so 123 hours and 100 frames keep three, and negative fields are
// written 00. Since nothing is carried here, a caller that wants a proper timecode must carry
// first.
TEST_P (TimecodeFormat, PadsEachFieldToTwoDigitsWithoutCarrying)
{
    const auto& c = GetParam();
    EXPECT_EQ (Timecode::format (c.value, c.dropFrame), juce::String (c.text));
}

INSTANTIATE_TEST_SUITE_P (Timecode, TimecodeFormat,
                          ::testing::Values (FormatCase { { 1, 2, 3, 4 }, false, "01:02:03:04" },
                                             FormatCase { { 1, 2, 3, 4 }, true, "01:02:03;04" },
                                             FormatCase { { 123, 0, 0, 0 }, false, "123:00:00:00" },
                                             FormatCase { { 0, 60, 78, 100 }, false, "00:60:78:100" },
                                             FormatCase { { -5, -1, 0, -30 }, true, "00:00:00;00" },
                                             FormatCase {
                                                 { largestInt, 59, 59, 29 }, true, "2147483647:59:59;29" }));

//==============================================================================================
// Conversion to seconds. The exact values are the conversion's own arithmetic written out; the
// decimal beside each is the same instant as a person would write it.

struct ToSecondsCase
{
    const char* text;
    const char* rateLabel;
    // Compared with EXPECT_EQ, so it repeats the order of operations: an integer product, then one
    // division. The largest product, 107892 * 1001 = 107,999,892, still fits in an int.
    double exact;
    // Compared by EXPECT_DOUBLE_EQ, which allows 4 units in the last place, as a decimal such as
    // 60.06 need not be the same double as the quotient.
    double decimal;
};

void PrintTo (const ToSecondsCase& c, std::ostream* stream)
{
    *stream << c.text << " at " << c.rateLabel;
}

class TimecodeToSeconds : public ::testing::TestWithParam<ToSecondsCase>
{
};

TEST_P (TimecodeToSeconds, CountsTheFieldsAsTheyStand)
{
    const auto& c = GetParam();
    const auto seconds = Timecode::toSeconds (c.text, findFrameRate (c.rateLabel));
    EXPECT_EQ (seconds, c.exact);
    EXPECT_DOUBLE_EQ (seconds, c.decimal);
}

// At drop-frame rates the label becomes a frame number first: 00:01:00;02 is 1800 + 2 - 2 = 1800,
// and 1800 * 1001 / 30000 = 60.06 s. At a fractional non-drop rate the whole seconds stand as they
// are, and only the frames are divided by the rate. Text with no digits reads as zero.
INSTANTIATE_TEST_SUITE_P (
    Timecode, TimecodeToSeconds,
    ::testing::Values (
        ToSecondsCase { "00:00:01:12", "24", 1.5, 1.5 }, ToSecondsCase { "00:00:00:48", "24", 2.0, 2.0 },
        ToSecondsCase { "01:00:00:00", "25", 3600.0, 3600.0 },
        ToSecondsCase { "00:00:01:12", "23.976", 1.0 + 12 / 23.976, 1.0 + 500.0 / 999.0 },
        // Whole seconds stay exact: a minute at 29.97 is 60 seconds, not a hair less.
        ToSecondsCase { "00:01:00:00", "29.97", 60.0, 60.0 }, ToSecondsCase { "garbage", "59.94", 0.0, 0.0 },
        ToSecondsCase { "00:01:00;02", "29.97 DF", 1800 * 1001 / 30000.0, 60.06 },
        ToSecondsCase { "00:10:00;00", "29.97 DF", 17982 * 1001 / 30000.0, 599.9994 },
        ToSecondsCase { "01:00:00;00", "29.97 DF", 107892 * 1001 / 30000.0, 3599.9964 },
        ToSecondsCase { "00:00:59;28", "29.97 DF", 1798 * 1001 / 30000.0, 1798 * 1001 / 30000.0 },
        // The skipped label counts as the frame that precedes the minute.
        ToSecondsCase { "00:01:00;00", "29.97 DF", 1798 * 1001 / 30000.0, 1798 * 1001 / 30000.0 },
        // The separator does not decide the counting; the rate does.
        ToSecondsCase { "00:01:00:02", "29.97 DF", 1800 * 1001 / 30000.0, 60.06 },
        ToSecondsCase { "00:01:00;02", "29.97", 60.0 + 2 / 29.97, 60.0 + 2 / 29.97 },
        ToSecondsCase { "00:01:00;04", "59.94 DF", 3600 * 1001 / 60000.0, 60.06 },
        ToSecondsCase { "00:10:00;00", "59.94 DF", 35964 * 1001 / 60000.0, 599.9994 }));

//==============================================================================================
// Conversion from seconds.

struct FromSecondsCase
{
    double seconds;
    const char* rateLabel;
    const char* text;
};

void PrintTo (const FromSecondsCase& c, std::ostream* stream)
{
    *stream << c.seconds << " s at " << c.rateLabel;
}

class TimecodeFromSeconds : public ::testing::TestWithParam<FromSecondsCase>
{
};

TEST_P (TimecodeFromSeconds, GivesTheNearestFrame)
{
    const auto& c = GetParam();
    EXPECT_EQ (Timecode::fromSeconds (c.seconds, findFrameRate (c.rateLabel)), juce::String (c.text));
}

INSTANTIATE_TEST_SUITE_P (
    Timecode, TimecodeFromSeconds,
    ::testing::Values (
        FromSecondsCase { 1.5, "24", "00:00:01:12" }, FromSecondsCase { 0.02, "24", "00:00:00:00" },
        FromSecondsCase { 0.03, "24", "00:00:00:01" },
        // 1.5 and 4.5 frames: halves go to the even frame.
        FromSecondsCase { 0.0625, "24", "00:00:00:02" }, FromSecondsCase { 0.1875, "24", "00:00:00:04" },
        FromSecondsCase { 172800.5, "24", "48:00:00:12" }, FromSecondsCase { -3.0, "24", "00:00:00:00" },
        FromSecondsCase { 1.5, "25", "00:00:01:13" }, FromSecondsCase { 599.9994, "29.97 DF", "00:10:00;00" },
        FromSecondsCase { 60.06, "29.97 DF", "00:01:00;02" },
        FromSecondsCase { 3599.9964, "29.97 DF", "01:00:00;00" },
        FromSecondsCase { 36000.0, "29.97 DF", "10:00:00;01" },
        FromSecondsCase { -3.0, "29.97 DF", "00:00:00;00" },
        FromSecondsCase { 60.06, "59.94 DF", "00:01:00;04" },
        FromSecondsCase { 599.9994, "59.94 DF", "00:10:00;00" },
        // Fractional non-drop rates: each timecode second starts a fresh frame count.
        FromSecondsCase { 60.0, "23.976", "00:01:00:00" }, FromSecondsCase { 21.0, "23.976", "00:00:21:00" },
        FromSecondsCase { 20.0 + 23 / 23.976, "23.976", "00:00:20:23" },
        // 0.99 s into a second rounds to frame 24: the next second's 00.
        FromSecondsCase { 20.99, "23.976", "00:00:21:00" },
        FromSecondsCase { 20.97, "23.976", "00:00:20:23" },
        FromSecondsCase { 3600.5, "29.97", "01:00:00:15" },
        FromSecondsCase { 1.0 - 0.4 / 59.94, "59.94", "00:00:01:00" },
        FromSecondsCase { 0.4 / 59.94, "59.94", "00:00:00:00" },
        FromSecondsCase { 0.6 / 59.94, "59.94", "00:00:00:01" }));

//==============================================================================================
// Every frame and every label of 24 hours at every rate.

struct RateCase
{
    const char* label;
    // Labels per timecode second, which for a fractional rate is the next whole number up.
    int base;
    // Zero marks a non-drop rate; the fixture derives isDropFrame from it.
    int skippedPerMinute;
};

void PrintTo (const RateCase& c, std::ostream* stream)
{
    *stream << c.label;
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// replaceCharacters maps the characters one for one, so "29.97 DF" becomes "29_97_DF" and stays
// distinct from "29_97".
std::string rateName (const ::testing::TestParamInfo<RateCase>& info)
{
    auto name = juce::String (info.param.label).replaceCharacters (". ", "__");
    return name.toStdString();
}

const RateCase allRates[] = { { "23.976", 24, 0 },   { "24", 24, 0 },       { "25", 25, 0 },
                              { "29.97", 30, 0 },    { "29.97 DF", 30, 2 }, { "30", 30, 0 },
                              { "48", 48, 0 },       { "50", 50, 0 },       { "59.94", 60, 0 },
                              { "59.94 DF", 60, 4 }, { "60", 60, 0 } };

/** Walks the labels of a rate in order: frames, then seconds, minutes, hours. */
struct LabelCounter
{
    // The counter knows nothing of drop-frame; the tests step over skipped labels themselves.
    int base;
    TimecodeValue value {};

    // A field resets and passes one on only when it fills up. The hours have no limit, so after
    // 23:59:59:23 at base 24 comes 24:00:00:00.
    void advance()
    {
        if (++value.frames < base)
            return;

        value.frames = 0;

        if (++value.seconds < 60)
            return;

        value.seconds = 0;

        if (++value.minutes < 60)
            return;

        value.minutes = 0;
        ++value.hours;
    }
};

// At 29.97 DF, 00:01:00 has no frames 00 and 01, while 00:10:00 has them. With skippedPerMinute at
// 0 the last test is false for any frames field from 0 up.
bool isSkippedLabel (const TimecodeValue& value, int skippedPerMinute)
{
    return value.minutes % 10 != 0 && value.seconds == 0 && value.frames < skippedPerMinute;
}

bool isNormalised (const TimecodeValue& value, int base)
{
    return value.hours >= 0 && value.minutes >= 0 && value.minutes < 60 && value.seconds >= 0 &&
           value.seconds < 60 && value.frames >= 0 && value.frames < base;
}

class TimecodeRoundTrip : public ::testing::TestWithParam<RateCase>
{
protected:
    // These members are initialised in order of declaration, so the figures taken from the
    // parameter have to come before isDropFrame and isWholeRate, which are computed from them.
    // GoogleTest makes a fresh fixture for each test and rate.
    const FrameRateOption& rate = findFrameRate (GetParam().label);
    const int base = GetParam().base;
    const int skippedPerMinute = GetParam().skippedPerMinute;
    const bool isDropFrame = skippedPerMinute > 0;
    // An exact comparison is enough: 24.0 equals its base, and 29.97 does not equal 30.
    const bool isWholeRate = rate.fps == static_cast<double> (base);

    /** Frames per real second: what the seconds of one frame step are counted in. */
    double framesPerSecond() const { return isDropFrame ? base * 1000.0 / 1001.0 : rate.fps; }

    // Drop-frame counts by ten-minute blocks, of which a day has 144: at base 30 a block is 18000
    // - 18 = 17982 frames, so 2,589,408 in all. Fractional rates need the rounding, as 86400 *
    // 23.976 is 2,071,526.4.
    int framesIn24Hours() const
    {
        return isDropFrame ? 144 * (600 * base - 9 * skippedPerMinute)
                           : static_cast<int> (std::round (86400 * rate.fps));
    }
};

TEST_P (TimecodeRoundTrip, EveryLabelOf24HoursComesBackUnchanged)
{
    // Counts labels, skipped ones included, and not frames: 2,073,600 at base 24.
    const auto labelsIn24Hours = 86400 * base;
    LabelCounter label { base };

    for (int i = 0; i < labelsIn24Hours; ++i, label.advance())
    {
        const auto seconds = detail::valueToSeconds (label.value, rate);
        const auto back = detail::valueFromSeconds (seconds, rate);

        if (isDropFrame && isSkippedLabel (label.value, skippedPerMinute))
        {
            // A skipped label reads as the frame before it, written with that frame's own label.
            if (isSkippedLabel (back, skippedPerMinute) || detail::valueToSeconds (back, rate) != seconds)
                FAIL() << "skipped label " << textOf (label.value) << " came back as " << textOf (back);
        }
        else if (back != label.value)
        {
            // FAIL returns from the test at once, so a bad rate reports its first wrong label and
            // not millions of them.
            FAIL() << textOf (label.value) << " came back as " << textOf (back);
        }
    }

    // Shows that the counter and the loop bound agree, so the walk covered exactly one day.
    EXPECT_EQ (label.value, (TimecodeValue { 24, 0, 0, 0 }));
}

TEST_P (TimecodeRoundTrip, EveryFrameOf24HoursGivesANearbyLabelThatDoesNotDrift)
{
    const auto frameRate = framesPerSecond();
    // The factor leaves room for rounding in the conversions. The bound also holds at fractional
    // non-drop rates, where the step from the last label of a second to the next second is shorter
    // than a frame: at 23.976, from frame 23 it is 0.976 frames.
    const auto halfFrame = 0.5 / frameRate * (1.0 + 1e-9);
    const auto frameCount = framesIn24Hours();

    // Frame by frame, whole and drop-frame rates run through the labels in order, skipped ones
    // left out: each frame has a label of its own and each label is reached.
    LabelCounter expected { base };
    auto previousSeconds = 0.0;

    for (int frame = 0; frame < frameCount; ++frame)
    {
        // The frame's own instant, and a point between frames (alternately before and after).
        const double offsets[] = { 0.0, frame % 2 == 0 ? 0.45 : -0.45 };

        // Frame 0 gets +0.45, so no instant is negative. 0.45 stays short of one half, so at whole
        // and drop-frame rates both points must give the frame's own label.
        for (const auto offset : offsets)
        {
            const auto given = (frame + offset) / frameRate;
            const auto value = detail::valueFromSeconds (given, rate);
            const auto seconds = detail::valueToSeconds (value, rate);

            if (! isNormalised (value, base) || (isDropFrame && isSkippedLabel (value, skippedPerMinute)))
                FAIL() << "frame " << frame << " gave the label " << textOf (value);

            if (std::abs (seconds - given) > halfFrame)
                FAIL() << "frame " << frame << "+" << offset << " gave " << textOf (value) << " at "
                       << seconds << " s, more than half a frame from " << given;

            // The label's own instant has to give the label again; otherwise repeated conversions
            // would creep away from the start.
            if (detail::valueFromSeconds (seconds, rate) != value)
                FAIL() << textOf (value) << " drifted to "
                       << textOf (detail::valueFromSeconds (seconds, rate));

            // Fractional non-drop rates are left out, because labels and frames do not pair up
            // there: 24 hours at 23.976 hold 2,073,600 labels but only about 2,071,526 frames.
            if ((isWholeRate || isDropFrame) && value != expected.value)
                FAIL() << "frame " << frame << " gave " << textOf (value) << ", expected "
                       << textOf (expected.value);

            // Only the frames' own instants are compared in order, because the offset points run
            // back and forth: the instant of frame 1 is followed by that of 0.55.
            if (offset == 0.0)
            {
                if (seconds < previousSeconds)
                    FAIL() << "frame " << frame << " went back to " << textOf (value);

                previousSeconds = seconds;
            }
        }

        // The step comes before the check: from 00:00:59;29 at 29.97 DF it passes over 00:01:00;00
        // and ;01 and stops at ;02, the label of frame 1800.
        do
            expected.advance();
        while (isDropFrame && isSkippedLabel (expected.value, skippedPerMinute));
    }
}

TEST_P (TimecodeRoundTrip, TextConversionsAgreeWithTheValueConversions)
{
    const auto frameRate = framesPerSecond();

    // 9973 is prime, so the samples land on varied frames, seconds and minutes while the run stays
    // short.
    for (int frame = 0; frame < framesIn24Hours(); frame += 9973)
    {
        const auto seconds = frame / frameRate;
        const auto value = detail::valueFromSeconds (seconds, rate);
        const auto text = Timecode::fromSeconds (seconds, rate);

        ASSERT_EQ (text, Timecode::format (value, rate.dropFrame));
        ASSERT_EQ (Timecode::toSeconds (text, rate), detail::valueToSeconds (value, rate));
        ASSERT_EQ (Timecode::normalizeInput (text, rate), text);
    }
}

//==============================================================================================
// The top of the supported range: frame 2^31 - 1.

TEST_P (TimecodeRoundTrip, SecondsPastTheLastSupportedFrameGiveThatFrame)
{
    // Infinity fetches the last supported label without writing it down for each rate. That
    // label's own instant must lead back to it, and later instants must not go past it.
    const auto top = detail::valueFromSeconds (infinity, rate);
    const auto topSeconds = detail::valueToSeconds (top, rate);

    EXPECT_TRUE (isNormalised (top, base));
    EXPECT_GT (top.hours, 9000);
    EXPECT_EQ (detail::valueFromSeconds (1e300, rate), top);
    EXPECT_EQ (detail::valueFromSeconds (topSeconds, rate), top);
    EXPECT_EQ (detail::valueFromSeconds (topSeconds * 2.0, rate), top);
    EXPECT_NEAR (topSeconds * framesPerSecond(), largestInt, 1.0);
}

TEST_P (TimecodeRoundTrip, EveryLabelOfTheLastSupportedHourComesBackUnchanged)
{
    const auto top = detail::valueFromSeconds (infinity, rate);
    // Starts at the top hour and walks up to the last label. The loop ends only by meeting top, so
    // top has to be a label the counter can reach, with its fields carried. The continue for
    // skipped labels still advances the counter.
    LabelCounter label { base, { top.hours, 0, 0, 0 } };

    for (; label.value != top; label.advance())
    {
        if (isDropFrame && isSkippedLabel (label.value, skippedPerMinute))
            continue;

        const auto back = detail::valueFromSeconds (detail::valueToSeconds (label.value, rate), rate);

        if (back != label.value)
            FAIL() << textOf (label.value) << " came back as " << textOf (back);
    }
}

INSTANTIATE_TEST_SUITE_P (Timecode, TimecodeRoundTrip, ::testing::ValuesIn (allRates), rateName);

//==============================================================================================
// Text and numbers beyond the 32-bit range saturate instead of wrapping.

struct OversizedTextCase
{
    const char* typed;
    // parse saturates each field separately and neither carries nor applies the supported range;
    // that is left to normalizeInput.
    TimecodeValue parsed;
    const char* committedAt24;
    const char* committedAt2997DropFrame;
};

void PrintTo (const OversizedTextCase& c, std::ostream* stream)
{
    *stream << "typed \"" << c.typed << "\"";
}

class OversizedTimecodeText : public ::testing::TestWithParam<OversizedTextCase>
{
};

// The fields saturate at 2^31 - 1; a time past the supported range commits as the last supported
// timecode, the one that the timeline shows for it.
TEST_P (OversizedTimecodeText, SaturatesAtTheLargestFieldAndCommitsHeldInTheRange)
{
    const auto& c = GetParam();
    EXPECT_EQ (Timecode::parse (c.typed), c.parsed);
    EXPECT_EQ (Timecode::normalizeInput (c.typed, rate24), juce::String (c.committedAt24));
    EXPECT_EQ (Timecode::normalizeInput (c.typed, rate2997DropFrame),
               juce::String (c.committedAt2997DropFrame));
}

// Past even the unsigned 64-bit range, which ends near 1.8 * 10^19, so reading the digits into a
// 64-bit integer and clamping afterwards would already overflow.
constexpr auto twentyNines = "99999999999999999999";

// Saturation goes by value and not by length, so the long run of zeros before 42 does no harm.
// Twenty bare digits give up 56, 78 and 90 from the right and leave fourteen for the hours, far
// past an int.
INSTANTIATE_TEST_SUITE_P (
    Timecode, OversizedTimecodeText,
    ::testing::Values (
        OversizedTextCase {
            "99999999999999999999:00:00:00", { largestInt, 0, 0, 0 }, "9942:03:14:00", "9942:03:49;23" },
        // Bare digits: everything left of the minutes is hours.
        OversizedTextCase {
            "12345678901234567890", { largestInt, 56, 78, 90 }, "9942:03:14:00", "9942:03:49;23" },
        OversizedTextCase {
            "00000000000000000000000000000042:1", { 42, 1, 0, 0 }, "42:01:00:00", "42:01:00;00" },
        // A frame count that fits keeps its exact carry.
        OversizedTextCase { "0:0:0:2147483647", { 0, 0, 0, largestInt }, "9942:03:14:00", "9942:03:49;23" },
        OversizedTextCase { "0:0:0:99999999999", { 0, 0, 0, largestInt }, "9942:03:14:00", "9942:03:49;23" },
        OversizedTextCase {
            "2147483647:59:59:23", { largestInt, 59, 59, 23 }, "9942:03:14:00", "9942:03:49;23" },
        // Hours past 2^31 - 1 after carrying: the last timecode of all.
        OversizedTextCase {
            "2147483647:59:59:30", { largestInt, 59, 59, 30 }, "9942:03:14:00", "9942:03:49;23" },
        OversizedTextCase {
            "2147483647:2147483647:0:0", { largestInt, largestInt, 0, 0 }, "9942:03:14:00", "9942:03:49;23" },
        OversizedTextCase {
            "99999999999999999999:99999999999999999999:99999999999999999999:99999999999999999999",
            { largestInt, largestInt, largestInt, largestInt },
            "9942:03:14:00",
            "9942:03:49;23" }));

TEST (Timecode, HugeFieldsConvertToTheLargestSupportedSeconds)
{
    // Stands for 35,791,394 s, which is 9942 * 3600 + 3 * 60 + 14, so 9942:03:14:00 at a whole
    // rate. One second less plus 23/24 is the instant of the frame before it at 24.
    const auto largest = brevicue::supportedRange::maxSeconds;
    EXPECT_EQ (Timecode::toSeconds ("2147483647:00:00:00", rate24), largest);
    EXPECT_EQ (Timecode::toSeconds ("99999999999999999999:00:00:00", findFrameRate ("25")), largest);
    EXPECT_EQ (Timecode::toSeconds ("0:0:0:2147483647", rate24), largest);
    EXPECT_EQ (Timecode::toSeconds ("2147483647:00:00;00", rate2997DropFrame), largest);

    // Just inside the range, the time is the label's own.
    EXPECT_EQ (Timecode::toSeconds ("9942:03:13:23", rate24), largest - 1.0 + 23.0 / 24.0);

    // With all four fields saturated, their sum must be formed without integer overflow:
    // 2147483647 hours alone are about 7.7 * 10^12 s.
    const auto everyFieldLargest =
        juce::String (twentyNines) + ":" + twentyNines + ":" + twentyNines + ":" + twentyNines;

    for (const auto& rate : brevicue::getFrameRateOptions())
        EXPECT_EQ (Timecode::toSeconds (everyFieldLargest, rate), largest) << rate.label;
}

struct ExtremeSecondsCase
{
    double seconds;
    const char* rateLabel;
    const char* text;
};

void PrintTo (const ExtremeSecondsCase& c, std::ostream* stream)
{
    *stream << c.seconds << " s at " << c.rateLabel;
}

class ExtremeSeconds : public ::testing::TestWithParam<ExtremeSecondsCase>
{
};

TEST_P (ExtremeSeconds, ClampToTheSupportedFrames)
{
    const auto& c = GetParam();
    EXPECT_EQ (Timecode::fromSeconds (c.seconds, findFrameRate (c.rateLabel)), juce::String (c.text));
}

// NaN, negative values and negative zero give the zero timecode, with no minus sign. Comparisons
// with NaN are false, so a clamp that only asks for "less than zero" would let it through.
// 2147483648 / 24 is about 89,478,485 s, already past the end of the range. At 29.97 DF the last
// supported second, 35,791,394, rounds to frame 1,072,669,151, whose label is 9942:03:49;23.
INSTANTIATE_TEST_SUITE_P (Timecode, ExtremeSeconds,
                          ::testing::Values (ExtremeSecondsCase { notANumber, "24", "00:00:00:00" },
                                             ExtremeSecondsCase { notANumber, "29.97 DF", "00:00:00;00" },
                                             ExtremeSecondsCase { notANumber, "23.976", "00:00:00:00" },
                                             ExtremeSecondsCase { -infinity, "24", "00:00:00:00" },
                                             ExtremeSecondsCase { -1e300, "59.94", "00:00:00:00" },
                                             ExtremeSecondsCase { -0.0, "29.97 DF", "00:00:00;00" },
                                             ExtremeSecondsCase { std::numeric_limits<double>::denorm_min(),
                                                                  "60", "00:00:00:00" },
                                             // The end of the supported range and anything past it.
                                             ExtremeSecondsCase { 35791394.0, "24", "9942:03:14:00" },
                                             ExtremeSecondsCase { 2147483648 / 24.0, "24", "9942:03:14:00" },
                                             ExtremeSecondsCase { 1e300, "24", "9942:03:14:00" },
                                             ExtremeSecondsCase { infinity, "24", "9942:03:14:00" },
                                             ExtremeSecondsCase { infinity, "25", "9942:03:14:00" },
                                             ExtremeSecondsCase { infinity, "60", "9942:03:14:00" },
                                             ExtremeSecondsCase { infinity, "23.976", "9942:03:14:00" },
                                             ExtremeSecondsCase { 1e300, "29.97", "9942:03:14:00" },
                                             ExtremeSecondsCase { infinity, "59.94", "9942:03:14:00" },
                                             // Drop-frame labels run ahead of real time.
                                             ExtremeSecondsCase { infinity, "29.97 DF", "9942:03:49;23" },
                                             ExtremeSecondsCase { 1e300, "59.94 DF", "9942:03:49;46" }));

// Rates outside the table (a caller could build one) still give well-formed, carried timecodes.
TEST (Timecode, NonsenseRatesStillGiveCarriedTimecodes)
{
    // Each entry is a label, frames per second and the drop-frame flag. No exact text is expected
    // for these rates; the test asks only for form, carried fields and stability.
    const FrameRateOption rates[] = {
        { "zero", 0.0, false },     { "zero DF", 0.0, true },       { "negative", -24.0, false },
        { "tiny", 1e-300, false },  { "huge", 1e300, false },       { "huge DF", 1e300, true },
        { "inf", infinity, false }, { "nan DF", notANumber, true }, { "nan", notANumber, false },
    };
    const double secondsToTry[] = { 0.0, 1.0, 3600.5, 1e300, infinity, notANumber };

    for (const auto& rate : rates)
    {
        for (const auto seconds : secondsToTry)
        {
            const auto text = Timecode::fromSeconds (seconds, rate);
            const auto value = Timecode::parse (text);
            // The pattern checks the separators and lets a field be any length, as the hours may
            // need more than two digits.
            EXPECT_TRUE (text.matchesWildcard (rate.dropFrame ? "*:*:*;*" : "*:*:*:*", false)) << text;
            EXPECT_EQ (Timecode::normalizeInput (text, rate), text) << rate.label << " " << seconds;
            EXPECT_LT (value.minutes, 60);
            EXPECT_LT (value.seconds, 60);
        }

        // Hours that start out saturated must settle in a single commit, so committing the result
        // again changes nothing.
        const auto committed = Timecode::normalizeInput ("99999999999999999999:1:2:3", rate);
        EXPECT_EQ (Timecode::normalizeInput (committed, rate), committed) << rate.label;
        // The trip through seconds may change the label, so back is not compared with committed,
        // only checked to be stable itself.
        const auto back = Timecode::fromSeconds (Timecode::toSeconds (committed, rate), rate);
        EXPECT_EQ (Timecode::normalizeInput (back, rate), back) << rate.label;
    }
}
} // namespace
