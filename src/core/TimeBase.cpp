/*
 * Converts between timecode labels, real frame counts and seconds in exact rational arithmetic,
 * for the rates of one fixed table. A TimeBase is obtained from that table by label and then stays
 * a set of constants: base, fractional and drop flags, and clock. Reading passes through one
 * strict parser, whose checked fields are then turned into a frame count or seconds. Writing goes
 * the other way, rounding seconds to a frame before the fields are split. Fractional non-drop
 * rates under the app clock take a separate path in both directions, because there a label's whole
 * seconds are real seconds.
 */
#include "TimeBase.h"

#include <array>
#include <string>

namespace brevicue
{
namespace
{
struct RateEntry
{
    const char* label;
    int base;
    bool fractional;
    bool dropFrame;
};

// Row order is the order rateLabelList shows. Drop rows have base 30 or 60 only, which
// droppedPerMinute relies on.
constexpr std::array<RateEntry, 11> rateTable { {
    { "23.976", 24, true, false },
    { "24", 24, false, false },
    { "25", 25, false, false },
    { "29.97", 30, true, false },
    { "29.97 DF", 30, true, true },
    { "30", 30, false, false },
    { "48", 48, false, false },
    { "50", 50, false, false },
    { "59.94", 60, true, false },
    { "59.94 DF", 60, true, true },
    { "60", 60, false, false },
} };

// Meaningful only at the drop bases: 24 would give 1, so callers test dropFrame first.
int droppedPerMinute (int base)
{
    return base / 15; // 2 at 30, 4 at 60
}

// Empty text fails too, so a field that passes holds at least one digit and can go to std::stoi.
bool allDigits (const std::string& text)
{
    if (text.empty())
        return false;
    for (const auto character : text)
        if (character < '0' || character > '9')
            return false;
    return true;
}

// Pads but never cuts: 7 becomes "07", while 123 stays "123".
juce::String twoDigits (std::int64_t value)
{
    return juce::String (value).paddedLeft ('0', 2);
}
} // namespace

TimeBase::TimeBase (juce::String rateLabel, int nominalBase, bool isFractional, bool isDrop,
                    TimecodeClock clock)
    : label (std::move (rateLabel))
    , base (nominalBase)
    , fractional (isFractional)
    , dropFrame (isDrop)
    , clockKind (clock)
{
}

// The label must match a row exactly, so "24.0" finds nothing.
std::optional<TimeBase> TimeBase::forRate (const juce::String& rateLabel, TimecodeClock clock)
{
    for (const auto& entry : rateTable)
        if (rateLabel == entry.label)
            return TimeBase (entry.label, entry.base, entry.fractional, entry.dropFrame, clock);
    return std::nullopt;
}

juce::String TimeBase::rateLabelList()
{
    juce::StringArray labels;
    for (const auto& entry : rateTable)
        labels.add (entry.label);
    return labels.joinIntoString (", ");
}

// Accepts exactly the two lowercase names clockName writes, so a clock's name reads back as the
// same clock.
std::optional<TimecodeClock> TimeBase::parseClock (const juce::String& text)
{
    if (text == "smpte")
        return TimecodeClock::smpte;
    if (text == "app")
        return TimecodeClock::app;
    return std::nullopt;
}

juce::String TimeBase::clockName (TimecodeClock clock)
{
    return clock == TimecodeClock::smpte ? "smpte" : "app";
}

// Kept as a fraction so that nothing is rounded: 29.97 is 30000/1001.
Rational TimeBase::trueFrameRate() const
{
    return fractional ? Rational (base * 1000, 1001) : Rational (base);
}

Rational TimeBase::labelFrameRate() const
{
    // 23.976, 29.97 and 59.94 as written: base * 999/1000.
    return fractional ? Rational (base * 999, 1000) : Rational (base);
}

Rational TimeBase::errorUnit() const
{
    return usesDecimalRate() ? labelFrameRate() : trueFrameRate();
}

// Fields are located from the end of the text, since hours may have one or two digits while the
// rest has a fixed width. Subframes are cut off first so that those positions hold. Callers rely
// on every returned field being in range and on the label existing at this rate.
std::optional<TimeBase::Fields> TimeBase::readFields (const juce::String& text, juce::String& error) const
{
    auto body = text.toStdString();
    Fields fields;

    const auto point = body.find ('.');
    if (point != std::string::npos)
    {
        const auto hundredths = body.substr (point + 1);
        if (hundredths.size() != 2 || ! allDigits (hundredths))
        {
            error = "subframes must be two digits (hundredths of a frame)";
            return std::nullopt;
        }
        fields.subframes = Rational (std::stoi (hundredths), 100);
        body.erase (point);
    }

    // HH:MM:SS:FF, the last separator ';' allowed at the drop rates.
    if (body.size() < 10 || body[body.size() - 9] != ':' || body[body.size() - 6] != ':')
    {
        error = "not a timecode (HH:MM:SS:FF)";
        return std::nullopt;
    }
    // At least ten characters remain here, as in "1:02:03:04", so these subtractions cannot wrap
    // below zero.
    const auto frameSeparator = body[body.size() - 3];
    if (frameSeparator != ':' && ! (frameSeparator == ';' && dropFrame))
    {
        error = frameSeparator == ';' ? "\";\" marks drop-frame, but " + label + " is not a drop-frame rate"
                                      : juce::String ("not a timecode (HH:MM:SS:FF)");
        return std::nullopt;
    }

    const auto hoursText = body.substr (0, body.size() - 9);
    const auto minutesText = body.substr (body.size() - 8, 2);
    const auto secondsText = body.substr (body.size() - 5, 2);
    const auto framesText = body.substr (body.size() - 2, 2);
    if (hoursText.size() > 2 || ! allDigits (hoursText) || ! allDigits (minutesText) ||
        ! allDigits (secondsText) || ! allDigits (framesText))
    {
        error = "not a timecode (HH:MM:SS:FF)";
        return std::nullopt;
    }

    // Each text is now one or two digits, so std::stoi can neither throw nor overflow.
    fields.hours = std::stoi (hoursText);
    fields.minutes = std::stoi (minutesText);
    fields.seconds = std::stoi (secondsText);
    fields.frames = std::stoi (framesText);

    if (fields.minutes >= 60)
    {
        error = "minutes " + juce::String (fields.minutes) + " >= 60";
        return std::nullopt;
    }
    if (fields.seconds >= 60)
    {
        error = "seconds " + juce::String (fields.seconds) + " >= 60";
        return std::nullopt;
    }
    if (fields.frames >= base)
    {
        error = "frames " + juce::String (fields.frames) + " >= " + juce::String (base) + " at " + label;
        return std::nullopt;
    }
    // At 29.97 DF, 00:01:00;00 and 00:01:00;01 are rejected, while 00:01:00;02 and 00:10:00;00
    // pass.
    if (dropFrame && fields.seconds == 0 && fields.minutes % 10 != 0 &&
        fields.frames < droppedPerMinute (base))
    {
        error = "does not exist at " + label + " (frames 00-" + twoDigits (droppedPerMinute (base) - 1) +
                " are skipped at the start of minutes not divisible by 10)";
        return std::nullopt;
    }
    return fields;
}

// Needs fields accepted by readFields: a skipped label would share its count with an earlier one.
// Subframes are left for the caller to add.
std::int64_t TimeBase::fieldsToFrameCount (const Fields& fields) const
{
    const auto totalMinutes = fields.hours * 60 + fields.minutes;
    const auto labelCount = (totalMinutes * 60 + fields.seconds) * base + fields.frames;
    if (! dropFrame)
        return labelCount;
    // Every minute begun drops numbers except each tenth. At 29.97 DF, 00:10:00;00 is label 18000
    // and loses 2 * (10 - 1), giving frame 17982.
    return labelCount - droppedPerMinute (base) * (totalMinutes - totalMinutes / 10);
}

std::optional<Rational> TimeBase::labelToFrameCount (const juce::String& text, juce::String& error) const
{
    const auto fields = readFields (text, error);
    if (! fields)
        return std::nullopt;
    return Rational (fieldsToFrameCount (*fields)) + fields->subframes;
}

std::optional<Rational> TimeBase::labelToSeconds (const juce::String& text, juce::String& error) const
{
    const auto fields = readFields (text, error);
    if (! fields)
        return std::nullopt;

    // Only the frames are divided by the rate here. At 23.976, 00:00:01:00 is exactly 1 s on this
    // path, but 24 / (24000/1001) = 1.001 s on the one below.
    if (usesDecimalRate())
    {
        const auto wholeSeconds = (fields->hours * 60 + fields->minutes) * 60 + fields->seconds;
        return Rational (wholeSeconds) + (Rational (fields->frames) + fields->subframes) / labelFrameRate();
    }
    return (Rational (fieldsToFrameCount (*fields)) + fields->subframes) / trueFrameRate();
}

std::optional<Rational> TimeBase::timeToSeconds (const juce::String& text, juce::String& error) const
{
    if (text.endsWithChar ('s'))
    {
        const auto value = Rational::parse (text.dropLastCharacters (1));
        if (! value)
        {
            error = "not a number of seconds";
            return std::nullopt;
        }
        if (value->sign() < 0)
        {
            error = "negative time";
            return std::nullopt;
        }
        return value;
    }
    // Timecodes contain ':' and so get past this test; a bare "12.5" or "25/2" stops here.
    if (text.containsOnly ("0123456789./"))
    {
        error = "ambiguous: write a timecode HH:MM:SS:FF or seconds with \"s\" (e.g. 12.5s)";
        return std::nullopt;
    }
    return labelToSeconds (text, error);
}

juce::String TimeBase::frameCountToLabel (std::int64_t frameCount) const
{
    if (frameCount < 0)
        frameCount = 0;

    auto labelCount = frameCount;
    if (dropFrame)
    {
        // At 29.97 DF a ten-minute block holds 17982 real frames: a first minute of 1800 and nine
        // of 1798.
        const std::int64_t skipped = droppedPerMinute (base);
        const auto framesPerTenMinutes = 600 * static_cast<std::int64_t> (base) - 9 * skipped;
        const auto framesPerMinute = 60 * static_cast<std::int64_t> (base) - skipped;
        const auto tens = frameCount / framesPerTenMinutes;
        const auto rest = frameCount % framesPerTenMinutes;
        labelCount += 9 * skipped * tens;
        // Subtracting skipped allows for the longer first minute. Frame 1799 gives 1797 / 1798 = 0
        // and stays 00:00:59;29; frame 1800 gives 1 and becomes label 1802, 00:01:00;02.
        if (rest > skipped)
            labelCount += skipped * ((rest - skipped) / framesPerMinute);
    }

    const auto frames = labelCount % base;
    const auto wholeSeconds = labelCount / base;
    return twoDigits (wholeSeconds / 3600) + ":" + twoDigits (wholeSeconds / 60 % 60) + ":" +
           twoDigits (wholeSeconds % 60) + (dropFrame ? ";" : ":") + twoDigits (frames);
}

juce::String TimeBase::secondsToLabel (const Rational& seconds) const
{
    if (seconds.sign() <= 0)
        return frameCountToLabel (0);

    if (! usesDecimalRate())
        return frameCountToLabel (static_cast<std::int64_t> ((seconds * trueFrameRate()).roundHalfEven()));

    // The main window's rule at a fractional non-drop rate: the nearest frame picks the second,
    // the frames field is the rest of the seconds at the decimal rate (carrying into the next
    // second when it rounds up to the base).
    const auto fps = labelFrameRate();
    // This count only picks the second; the frames are measured again from the given time. For 21
    // s at 23.976, 503.496 rounds to 503, which lies in second 20, and the remaining 1 s rounds to
    // 24 frames.
    const auto frameCount = (seconds * fps).roundHalfEven();
    auto wholeSeconds = static_cast<std::int64_t> ((Rational (frameCount, 1) / fps).floor());
    auto frames = static_cast<std::int64_t> (((seconds - Rational (wholeSeconds)) * fps).roundHalfEven());
    // Completes that example: 24 frames reach the base and carry, giving 00:00:21:00.
    if (frames >= base)
    {
        ++wholeSeconds;
        frames -= base;
    }
    if (frames < 0)
        frames = 0;
    return twoDigits (wholeSeconds / 3600) + ":" + twoDigits (wholeSeconds / 60 % 60) + ":" +
           twoDigits (wholeSeconds % 60) + ":" + twoDigits (frames);
}

} // namespace brevicue
