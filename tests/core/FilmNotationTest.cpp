#include "FilmNotation.h"
#include "TimeBase.h"

#include <gtest/gtest.h>

using brevicue::Rational;
using brevicue::TimeBase;
namespace FilmNotation = brevicue::FilmNotation;

TEST (FilmNotation, ClicksToTempo)
{
    struct Case
    {
        const char* click;
        Rational clickFps;
        const char* bpm;
    };
    const Case cases[] = {
        { "12-2", 24, "117.551020" },
        { "12-0", 25, "125.000000" },
        { "12-0", { 30000, 1001 }, "149.850150" },
        { "12/0", { 24000, 1001 }, "119.880120" },
        { "9-5", 24, "149.610390" },
        { "24-0", 24, "60.000000" },
    };
    for (const auto& entry : cases)
    {
        juce::String error;
        const auto framesPerBeat = FilmNotation::parseClick (entry.click, error);
        ASSERT_TRUE (framesPerBeat.has_value()) << entry.click << ": " << error;
        EXPECT_EQ (FilmNotation::clickToBpm (*framesPerBeat, entry.clickFps).toDecimalString (6), entry.bpm)
            << entry.click;
    }
    EXPECT_EQ (FilmNotation::clickToBpm (Rational (49, 4), 24), Rational (5760, 49));
}

TEST (FilmNotation, TempoToNearestClick)
{
    struct Case
    {
        Rational bpm;
        const char* framesPerBeat;
        const char* click;
        const char* clickBpm;
    };
    const Case cases[] = {
        { 120, "12.0000", "12-0", "120.0000" },          { 100, "14.4000", "14-3", "100.1739" },
        { 112, "12.8571", "12-7", "111.8447" },          { { 13249, 100 }, "10.8687", "10-7", "132.4138" },
        { { 9000, 77 }, "12.3200", "12-3", "116.3636" },
    };
    for (const auto& entry : cases)
    {
        const auto click = FilmNotation::bpmToClick (entry.bpm, 24);
        EXPECT_EQ (click.framesPerBeat.toDecimalString (4), entry.framesPerBeat);
        EXPECT_EQ (click.text(), entry.click);
        EXPECT_EQ (FilmNotation::clickToBpm (click.clickFramesPerBeat(), 24).toDecimalString (4),
                   entry.clickBpm);
    }
    // An exact half-eighth goes to the even number of eighths: 12.0625 frames is 96.5 eighths.
    EXPECT_EQ (FilmNotation::bpmToClick (Rational (60 * 24) / Rational (193, 16), 24).text(), "12-0");
}

TEST (FilmNotation, RejectsBadClicks)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "12-8", "eighths 8 > 7" },
        { "12", "not a frame click (write 12-2 or 12/2)" },
        { "-2", "not a frame click (write 12-2 or 12/2)" },
        { "12-", "not a frame click (write 12-2 or 12/2)" },
        { "a-2", "not a frame click (write 12-2 or 12/2)" },
        { "0-0", "a click of zero frames" },
    };
    for (const auto& entry : cases)
    {
        juce::String error;
        EXPECT_FALSE (FilmNotation::parseClick (entry.text, error).has_value()) << entry.text;
        EXPECT_EQ (error, entry.error) << entry.text;
    }
}

TEST (FilmNotation, FeetAndFramesOfTheTable)
{
    struct Case
    {
        const char* rate;
        const char* time;
        const char* origin;
        bool sessionFilmRate;
        const char* filmFrames;
        const char* feet35;
        const char* feet16;
    };
    const Case cases[] = {
        { "24", "01:00:10:12", "01:00:00:00", false, "252", "15+12", "6+12" },
        { "24", "00:01:00:00", "00:00:00:00", false, "1440", "90+00", "36+00" },
        { "23.976", "01:00:10:12", "01:00:00:00", false, "63063/250", "15+12.25", "6+12.25" },
        { "25", "01:02:03:04", "01:00:00:00", false, "73896/25", "184+11.84", "73+35.84" },
        { "25", "01:02:03:04", "01:00:00:00", true, "3079", "192+07", "76+39" },
    };
    for (const auto& entry : cases)
    {
        const auto timeBase = *TimeBase::forRate (entry.rate);
        juce::String error;
        const auto elapsed =
            *timeBase.labelToSeconds (entry.time, error) - *timeBase.labelToSeconds (entry.origin, error);
        const auto filmFrames = elapsed * (entry.sessionFilmRate ? timeBase.trueFrameRate() : Rational (24));
        EXPECT_EQ (filmFrames.toString(), entry.filmFrames) << entry.time;
        EXPECT_EQ (FilmNotation::formatFeet (filmFrames, FilmNotation::framesPerFoot35mm), entry.feet35);
        EXPECT_EQ (FilmNotation::formatFeet (filmFrames, FilmNotation::framesPerFoot16mm), entry.feet16);
    }

    // 2,695,168 samples at 48 kHz counted in film frames at 24 per second.
    EXPECT_EQ (FilmNotation::formatFeet (Rational (2695168, 48000) * Rational (24), 16), "84+03.58");
}

TEST (FilmNotation, ReadsFeetAndFrames)
{
    juce::String error;
    EXPECT_EQ (FilmNotation::parseFeet ("84+03", 16, error), Rational (1347));
    EXPECT_EQ (FilmNotation::parseFeet ("15+12.25", 16, error), Rational (25225, 100));
    EXPECT_EQ (FilmNotation::parseFeet ("6+39", 40, error), Rational (279));
    // 84+03 at 24 frames per second from 01:00:00:00 at 23.976 is the label 01:00:56:02.
    const auto timeBase = *TimeBase::forRate ("23.976");
    const auto seconds = *FilmNotation::parseFeet ("84+03", 16, error) / Rational (24);
    EXPECT_EQ (seconds, Rational (56125, 1000));
    EXPECT_EQ (timeBase.secondsToLabel (*timeBase.labelToSeconds ("01:00:00:00", error) + seconds),
               "01:00:56:02");

    EXPECT_FALSE (FilmNotation::parseFeet ("15+16", 16, error).has_value());
    EXPECT_EQ (error, "frames 16 >= 16 per foot");
    for (const auto* bad : { "15", "+12", "15+1", "15+12.5", "a+12", "-1+00" })
    {
        EXPECT_FALSE (FilmNotation::parseFeet (bad, 16, error).has_value()) << bad;
        EXPECT_EQ (error, "not feet+frames (write 15+12 or 15+12.25)") << bad;
    }
}
