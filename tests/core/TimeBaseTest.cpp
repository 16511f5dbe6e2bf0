/*
 * Checks the exact rational arithmetic between timecode labels, frame counts and seconds at eleven
 * frame rates, under the smpte and app clocks. Three helpers carry the tests: one turns a rate
 * label into a TimeBase, one reads a label that has to be valid, and one reads text that has to be
 * refused and hands back its error message. Rational results are compared for equality, so no
 * tolerance hides a rounding error.
 */
#include "TimeBase.h"

#include <gtest/gtest.h>

using brevicue::Rational;
using brevicue::TimeBase;
using brevicue::TimecodeClock;

namespace
{
// An unknown rate fails the test but still yields a 24 fps base, so the caller can go on without
// touching an empty optional. That fallback is an argument of value_or and is built on each call,
// so "24" itself must stay a known rate.
TimeBase base (const char* rate, TimecodeClock clock = TimecodeClock::smpte)
{
    const auto result = TimeBase::forRate (rate, clock);
    EXPECT_TRUE (result.has_value()) << rate;
    return result.value_or (*TimeBase::forRate ("24"));
}

Rational seconds (const TimeBase& timeBase, const char* label)
{
    juce::String error;
    const auto value = timeBase.labelToSeconds (label, error);
    EXPECT_TRUE (value.has_value()) << label << ": " << error;
    return value.value_or (Rational());
}

// Goes through timeToSeconds rather than labelToSeconds, because that entry point takes both
// labels and times such as "12.5s", and the strict-reading cases hold both kinds.
juce::String errorOf (const TimeBase& timeBase, const char* label)
{
    juce::String error;
    EXPECT_FALSE (timeBase.timeToSeconds (label, error).has_value()) << label;
    return error;
}
} // namespace

TEST (TimeBase, KnowsTheElevenRatesAndTheirTrueFrameRates)
{
    struct Case
    {
        const char* label;
        int base;
        bool drop;
        const char* trueRate;
        // The app clock counts the frames of a non-drop rate at its decimal value, so 23.976 is
        // 2997/125 there and 24000/1001 under smpte. Drop-frame rates have the true rate under
        // both clocks.
        const char* appUnit;
    };
    const Case cases[] = {
        { "23.976", 24, false, "24000/1001", "2997/125" },
        { "24", 24, false, "24", "24" },
        { "25", 25, false, "25", "25" },
        { "29.97", 30, false, "30000/1001", "2997/100" },
        { "29.97 DF", 30, true, "30000/1001", "30000/1001" },
        { "30", 30, false, "30", "30" },
        { "48", 48, false, "48", "48" },
        { "50", 50, false, "50", "50" },
        { "59.94", 60, false, "60000/1001", "2997/50" },
        { "59.94 DF", 60, true, "60000/1001", "60000/1001" },
        { "60", 60, false, "60", "60" },
    };
    for (const auto& entry : cases)
    {
        const auto smpte = base (entry.label);
        EXPECT_EQ (smpte.nominalBase(), entry.base) << entry.label;
        EXPECT_EQ (smpte.isDropFrame(), entry.drop) << entry.label;
        EXPECT_EQ (smpte.errorUnit().toString(), entry.trueRate) << entry.label;
        EXPECT_EQ (base (entry.label, TimecodeClock::app).errorUnit().toString(), entry.appUnit)
            << entry.label;
    }
    EXPECT_FALSE (TimeBase::forRate ("29.7").has_value());
    EXPECT_FALSE (TimeBase::forRate ("29.97df").has_value());
    EXPECT_EQ (TimeBase::rateLabelList(), "23.976, 24, 25, 29.97, 29.97 DF, 30, 48, 50, 59.94, 59.94 DF, 60");
}

TEST (TimeBase, TheTwoClocksDifferOnlyAtFractionalNonDropRates)
{
    // Fourteen labelled seconds at 23.976 are 14.014 real seconds counted at the true rate.
    const auto smpte = base ("23.976");
    const auto app = base ("23.976", TimecodeClock::app);
    // Under smpte, 14 * 24 = 336 frames, and 336 * 1001 / 24000 = 14.014 s. Under app, the label's
    // whole seconds are real seconds and only the frames field is divided by 23.976.
    EXPECT_EQ (seconds (smpte, "01:00:14:00") - seconds (smpte, "01:00:00:00"), Rational (14014, 1000));
    EXPECT_EQ (seconds (app, "01:00:14:00") - seconds (app, "01:00:00:00"), Rational (14));
    EXPECT_EQ (seconds (app, "00:00:01:12"), Rational (1) + Rational (12) / Rational (23976, 1000));

    for (const auto* rate : { "24", "25", "30", "48", "50", "60", "29.97 DF", "59.94 DF" })
        EXPECT_EQ (seconds (base (rate), "01:02:03:04"),
                   seconds (base (rate, TimecodeClock::app), "01:02:03:04"))
            << rate;
}

TEST (TimeBase, LabelsAnInstantUnderEachClock)
{
    // 2,695,168 samples at 48 kHz after 23:57:00:00: 1,346.2378 frames at the true rate.
    const auto offset = Rational (2695168, 48000);
    const auto smpte = base ("23.976");
    const auto app = base ("23.976", TimecodeClock::app);
    // The offset is 56.1493 s. By smpte, frame 1346 is 56 * 24 + 2, hence 56:02. By app, 56 whole
    // seconds come off first and the remaining 0.1493 s is 3.58 frames, which rounds to 4.
    EXPECT_EQ (smpte.secondsToLabel (seconds (smpte, "23:57:00:00") + offset), "23:57:56:02");
    EXPECT_EQ (app.secondsToLabel (seconds (app, "23:57:00:00") + offset), "23:57:56:04");

    juce::String error;
    const auto withSubframes = smpte.labelToFrameCount ("23:57:56:02.24", error);
    ASSERT_TRUE (withSubframes.has_value()) << error;
    EXPECT_EQ (*withSubframes - *smpte.labelToFrameCount ("23:57:00:00", error), Rational (134624, 100));
}

TEST (TimeBase, DropFrameLabelsRoundTripThroughTheFrameCount)
{
    for (const auto* rate : { "29.97 DF", "59.94 DF", "23.976", "25" })
    {
        const auto timeBase = base (rate);
        // A step of 7 shares no factor with 24, 25, 30 or 60, so the samples do not settle on a
        // few frames fields. 40000 frames pass the ten-minute mark even at 59.94 DF, where it is
        // frame 35964.
        for (std::int64_t frame = 0; frame < 40000; frame += 7)
        {
            const auto label = timeBase.frameCountToLabel (frame);
            juce::String error;
            const auto count = timeBase.labelToFrameCount (label, error);
            ASSERT_TRUE (count.has_value()) << rate << " " << label << ": " << error;
            ASSERT_EQ (*count, Rational (frame)) << rate << " " << label;
            ASSERT_EQ (timeBase.secondsToLabel (*timeBase.labelToSeconds (label, error)), label) << rate;
        }
    }
    // Ten minutes at base 30 are 18000 labels less 9 * 2 skipped ones, so frame 17982 opens minute
    // 10. Frame 1800 opens minute 1, where the labels start at ;02.
    EXPECT_EQ (base ("29.97 DF").frameCountToLabel (17982), "00:10:00;00");
    EXPECT_EQ (base ("29.97 DF").frameCountToLabel (1800), "00:01:00;02");
    EXPECT_EQ (base ("59.94 DF").frameCountToLabel (3600), "00:01:00;04");
}

TEST (TimeBase, ReadsLabelsStrictly)
{
    struct Case
    {
        const char* rate;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "29.97 DF", "00:01:00;00",
          "does not exist at 29.97 DF (frames 00-01 are skipped at the start of minutes not divisible by "
          "10)" },
        { "29.97 DF", "00:01:00;01",
          "does not exist at 29.97 DF (frames 00-01 are skipped at the start of minutes not divisible by "
          "10)" },
        { "59.94 DF", "00:21:00;03",
          "does not exist at 59.94 DF (frames 00-03 are skipped at the start of minutes not divisible by "
          "10)" },
        { "29.97", "01:02:03:30", "frames 30 >= 30 at 29.97" },
        { "24", "00:00:00:24", "frames 24 >= 24 at 24" },
        { "25", "00:60:00:00", "minutes 60 >= 60" },
        { "25", "00:00:60:00", "seconds 60 >= 60" },
        { "25", "00:00:01;00", "\";\" marks drop-frame, but 25 is not a drop-frame rate" },
        { "25", "0:0:1:0", "not a timecode (HH:MM:SS:FF)" },
        { "25", "00:00:01:0a", "not a timecode (HH:MM:SS:FF)" },
        { "25", "100:00:01:00", "not a timecode (HH:MM:SS:FF)" },
        { "25", "00:00:01:00.5", "subframes must be two digits (hundredths of a frame)" },
        { "25", "12", "ambiguous: write a timecode HH:MM:SS:FF or seconds with \"s\" (e.g. 12.5s)" },
        { "25", "1.5", "ambiguous: write a timecode HH:MM:SS:FF or seconds with \"s\" (e.g. 12.5s)" },
        { "25", "abcs", "not a number of seconds" },
        { "25", "-1s", "negative time" },
    };
    for (const auto& entry : cases)
        EXPECT_EQ (errorOf (base (entry.rate), entry.text), entry.error) << entry.rate << " " << entry.text;

    // The same labels that the count keeps are fine.
    EXPECT_EQ (seconds (base ("29.97 DF"), "00:01:00;02"), Rational (1800 * 1001, 30000));
    EXPECT_EQ (seconds (base ("29.97 DF"), "00:10:00;00"), Rational (17982 * 1001, 30000));
    // A colon before the frames is accepted at a drop-frame rate, while a semicolon at a non-drop
    // rate is an error.
    EXPECT_EQ (seconds (base ("29.97 DF"), "00:10:00:00"), seconds (base ("29.97 DF"), "00:10:00;00"));
}

TEST (TimeBase, ReadsSecondsAsExactDecimals)
{
    juce::String error;
    // Comparing the optional itself with a Rational covers failure too, since an empty one equals
    // no value. 0.1 has no exact binary form, so a pass through a double would not give exactly
    // 1/10.
    EXPECT_EQ (base ("25").timeToSeconds ("3604.25s", error), Rational (14417, 4));
    EXPECT_EQ (base ("25").timeToSeconds ("0.1s", error), Rational (1, 10));
    EXPECT_EQ (base ("25").timeToSeconds ("1/3s", error), Rational (1, 3));
    EXPECT_EQ (base ("25").timeToSeconds ("00:00:01:05", error), Rational (6, 5));
}

TEST (TimeBase, WritesTheNearestFrameWithHalvesToEven)
{
    const auto timeBase = base ("24");
    EXPECT_EQ (timeBase.secondsToLabel (Rational (1, 48)), "00:00:00:00"); // frame 0.5 -> 0
    EXPECT_EQ (timeBase.secondsToLabel (Rational (3, 48)), "00:00:00:02"); // frame 1.5 -> 2
    // Negative time is held at zero when writing, though "-1s" is an error when reading.
    EXPECT_EQ (timeBase.secondsToLabel (Rational (-5)), "00:00:00:00");
    EXPECT_EQ (timeBase.secondsToLabel (Rational (3661)), "01:01:01:00");
    EXPECT_EQ (TimeBase::parseClock ("app"), TimecodeClock::app);
    EXPECT_FALSE (TimeBase::parseClock ("SMPTE").has_value());
}
