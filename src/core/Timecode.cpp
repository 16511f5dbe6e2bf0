#include "Timecode.h"

#include "NumberText.h"
#include "SupportedRange.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace brevicue
{
namespace
{
// Every field and every frame count is a 32-bit signed integer. Whatever lies beyond saturates
// instead of wrapping. A field typed with more digits than fit reads as 2^31 - 1; a value whose
// hours pass 2^31 - 1 after carrying becomes the last timecode of all (2^31 - 1 hours, 59 minutes,
// 59 seconds, last frame). Conversions to and from seconds hold the time in the supported range
// (SupportedRange.h), well inside 2^31 - 1 frames at every rate, so a timecode and its seconds
// always agree; NaN, negative seconds and -0 give frame 0. Sums
// that 32 bits cannot hold are taken in 64-bit or double arithmetic, which gives the same result
// as 32-bit wherever 32-bit fits.
constexpr int largestInt = std::numeric_limits<int>::max();

// A frame position at or above this rounds (ties to even) past 2^31 - 1.
constexpr double firstUnsupportedFramePosition = 2147483647.5;

// Keeps a whole-seconds count taken from a double inside what int64 and the hours field can hold;
// splitWholeSeconds saturates anything above 2^31 - 1 hours anyway.
constexpr double largestWholeSeconds = 4.0e15;

int roundToNearestInt (double value)
{
    return numberText::saturateToInt (numberText::roundHalfEven (value));
}

int nominalFrameBase (const FrameRateOption& rate)
{
    return std::max (1, roundToNearestInt (rate.fps));
}

/** Frames per real second at a drop-frame rate: the nominal base slowed by 1000/1001. */
double realFrameRate (int base)
{
    return static_cast<double> (base) * 1000.0 / 1001.0;
}

/** Frame numbers skipped at the start of every minute that is not a multiple of ten. */
int droppedPerMinute (int base)
{
    return base == 30 ? 2 : 4;
}

bool isDigit (juce::juce_wchar character)
{
    return character >= '0' && character <= '9';
}

bool isSeparator (juce::juce_wchar character)
{
    return character == ':' || character == ';';
}

std::string sanitizedText (const juce::String& text)
{
    std::string kept;
    kept.reserve (static_cast<size_t> (text.length()));

    for (auto cursor = text.getCharPointer(); ! cursor.isEmpty();)
    {
        const auto character = cursor.getAndAdvance();

        if (isDigit (character) || isSeparator (character))
            kept += static_cast<char> (character);
    }

    const auto isBareEightDigits = kept.size() == 8 && kept.find_first_of (":;") == std::string::npos;

    if (isBareEightDigits)
        return kept.substr (0, 2) + ":" + kept.substr (2, 2) + ":" + kept.substr (4, 2) + ":" +
               kept.substr (6, 2);

    return kept;
}

int readPart (std::string_view token)
{
    juce::int64 value = 0;

    for (const auto character : token)
        if (isDigit (static_cast<juce::juce_wchar> (character)))
            value = std::min<juce::int64> (value * 10 + (character - '0'), largestInt);

    return static_cast<int> (value);
}

TimecodeValue parseDigitsOnly (std::string_view digits)
{
    // Filled from the right: two digits each for frames, seconds and minutes, the rest is hours.
    const auto length = digits.size();
    const auto framesStart = length > 2 ? length - 2 : 0;
    const auto secondsStart = length > 4 ? length - 4 : 0;
    const auto minutesStart = length > 6 ? length - 6 : 0;

    return { readPart (digits.substr (0, minutesStart)),
             readPart (digits.substr (minutesStart, secondsStart - minutesStart)),
             readPart (digits.substr (secondsStart, framesStart - secondsStart)),
             readPart (digits.substr (framesStart)) };
}

TimecodeValue parseSeparatedFields (std::string_view text)
{
    // Filled from the left; empty tokens read as 0 and tokens after the fourth are ignored.
    std::array<int, 4> fields {};
    size_t fieldIndex = 0;
    size_t tokenStart = 0;

    for (size_t position = 0; position <= text.size() && fieldIndex < fields.size(); ++position)
    {
        if (position == text.size() || isSeparator (static_cast<juce::juce_wchar> (text[position])))
        {
            fields[fieldIndex++] = readPart (text.substr (tokenStart, position - tokenStart));
            tokenStart = position + 1;
        }
    }

    return { fields[0], fields[1], fields[2], fields[3] };
}

/** Writes max (0, number) in decimal, padded on the left with '0' to at least two digits, and
    returns the end of what it wrote (at most ten characters). */
char* twoDigits (char* out, int number)
{
    const auto value = std::max (0, number);

    if (value < 10)
        *out++ = '0';

    return std::to_chars (out, out + 10, value).ptr;
}

juce::int64 wholeSecondsOf (const TimecodeValue& value)
{
    const auto hours = static_cast<juce::int64> (std::max (0, value.hours));
    return (hours * 60 + std::max (0, value.minutes)) * 60 + std::max (0, value.seconds);
}

TimecodeValue splitWholeSeconds (juce::int64 wholeSeconds, int frames, int base)
{
    const auto hours = wholeSeconds / 3600;

    if (hours > largestInt)
        return { largestInt, 59, 59, base - 1 };

    return { static_cast<int> (hours), static_cast<int> (wholeSeconds / 60 % 60),
             static_cast<int> (wholeSeconds % 60), frames };
}

TimecodeValue normalizeValue (const TimecodeValue& value, const FrameRateOption& rate)
{
    // Carrying the frames into the whole seconds first gives the same fields as dividing the 64-bit
    // frame total ((h * 60 + m) * 60 + s) * base + f, without that product overflowing at any base.
    const auto base = nominalFrameBase (rate);
    const auto frames = static_cast<juce::int64> (std::max (0, value.frames));
    return splitWholeSeconds (wholeSecondsOf (value) + frames / base, static_cast<int> (frames % base), base);
}

int roundToFrameCount (double framePosition)
{
    if (! (framePosition > 0.0))
        return 0;

    return roundToNearestInt (framePosition);
}

TimecodeValue dropFrameValue (double seconds, int base)
{
    const auto frameNumber = static_cast<juce::int64> (roundToFrameCount (seconds * realFrameRate (base)));

    if (frameNumber <= 0)
        return {};

    // Re-insert the skipped frame numbers; in 64 bits, as the label count passes 2^31 - 1 near the
    // top of the frame range.
    const juce::int64 skipped = droppedPerMinute (base);
    const auto framesPerTenMinutes = 600 * static_cast<juce::int64> (base) - 9 * skipped;
    const auto framesPerMinute = 60 * static_cast<juce::int64> (base) - skipped;
    const auto tens = frameNumber / framesPerTenMinutes;
    const auto rest = frameNumber % framesPerTenMinutes;

    auto label = frameNumber + 9 * skipped * tens;

    if (rest > skipped)
        label += skipped * ((rest - skipped) / framesPerMinute);

    return splitWholeSeconds (label / base, static_cast<int> (label % base), base);
}

/*  Frames field at 23.976, 29.97 and 59.94 non-drop. A timecode second there starts a fresh frame
    count: label H:M:S:F stands for S + F / fps seconds, so the labels of one second do not reach
    the next one and the frame count N alone cannot tell two labels apart (at 23.976, 00:00:20:23
    and 00:00:21:00 both round to N = 503). The frames field therefore reads the seconds given:

    - S = whole seconds of N / fps;
    - F = (seconds - S) * fps rounded to the nearest integer (ties to even);
    - F reaching the base is the next second's frame 0 (carry into S); below 0 it is 0.

    The result lies within half a frame of the seconds given, a label converted to seconds comes
    back unchanged, and so converting the result again changes nothing. */
TimecodeValue fractionalRateValue (double reference, int frameCount, double fps, int base)
{
    const auto secondsOfFrame = std::clamp (std::floor (frameCount / fps), 0.0, largestWholeSeconds);
    auto wholeSeconds = static_cast<juce::int64> (secondsOfFrame);
    auto frames = roundToNearestInt ((reference - static_cast<double> (wholeSeconds)) * fps);

    if (frames >= base)
    {
        ++wholeSeconds;
        frames -= base;
    }

    return splitWholeSeconds (wholeSeconds, std::clamp (frames, 0, base - 1), base);
}

TimecodeValue nonDropValue (double seconds, const FrameRateOption& rate, int base)
{
    const auto framePosition = seconds * rate.fps;
    const auto frameCount = roundToFrameCount (framePosition);

    if (frameCount <= 0)
        return {};

    if (rate.fps == static_cast<double> (base))
        return splitWholeSeconds (frameCount / base, frameCount % base, base);

    // Beyond the supported range the seconds given say nothing more: read the clamped frame's own.
    const auto reference = framePosition < firstUnsupportedFramePosition ? seconds : frameCount / rate.fps;
    return fractionalRateValue (reference, frameCount, rate.fps, base);
}
} // namespace

namespace detail
{
double valueToSeconds (const TimecodeValue& value, const FrameRateOption& rate)
{
    const auto wholeSeconds = static_cast<double> (wholeSecondsOf (value));
    const auto frames = std::max (0, value.frames);

    // A label's whole seconds are real seconds and stay exact; only the frames are a fraction.
    if (! rate.dropFrame)
        return wholeSeconds + frames / rate.fps;

    // SMPTE drop-frame counting: the skipped frame numbers are taken out, so frameNumber counts
    // real frames. Every term is a whole number far below 2^53, so the double sum is exact.
    const auto base = nominalFrameBase (rate);
    const auto totalMinutes =
        static_cast<juce::int64> (std::max (0, value.hours)) * 60 + std::max (0, value.minutes);
    const auto dropped = droppedPerMinute (base) * (totalMinutes - totalMinutes / 10);
    const auto frameNumber = wholeSeconds * base + frames - static_cast<double> (dropped);
    // One rounding only: frameNumber x 1001 is still a whole number far below 2^53.
    return frameNumber * 1001.0 / (static_cast<double> (base) * 1000.0);
}

TimecodeValue valueFromSeconds (double seconds, const FrameRateOption& rate)
{
    if (! (seconds > 0.0))
        return {};

    const auto base = nominalFrameBase (rate);
    return rate.dropFrame ? dropFrameValue (seconds, base) : nonDropValue (seconds, rate, base);
}
} // namespace detail

juce::String Timecode::sanitizeInput (const juce::String& text)
{
    return juce::String (sanitizedText (text));
}

TimecodeValue Timecode::parse (const juce::String& text)
{
    const auto cleaned = sanitizedText (text);

    if (cleaned.find_first_of (":;") == std::string::npos)
        return parseDigitsOnly (cleaned);

    return parseSeparatedFields (cleaned);
}

juce::String Timecode::normalizeInput (const juce::String& text, const FrameRateOption& rate)
{
    const auto value = parse (text);

    // A time beyond the supported range commits as the last supported timecode, the one that the
    // timeline shows for it.
    if (detail::valueToSeconds (value, rate) > supportedRange::maxSeconds)
        return fromSeconds (supportedRange::maxSeconds, rate);

    return format (normalizeValue (value, rate), rate.dropFrame);
}

juce::String Timecode::format (const TimecodeValue& value, bool dropFrame)
{
    // Written into one buffer: the timeline rebuild formats two timecodes per segment, and joining
    // seven small Strings cost an allocation each.
    char text[4 * 10 + 3];
    auto* end = twoDigits (text, value.hours);
    *end++ = ':';
    end = twoDigits (end, value.minutes);
    *end++ = ':';
    end = twoDigits (end, value.seconds);
    *end++ = dropFrame ? ';' : ':';
    end = twoDigits (end, value.frames);
    return juce::String (text, static_cast<size_t> (end - text));
}

double Timecode::toSeconds (const juce::String& text, const FrameRateOption& rate)
{
    return supportedRange::holdSeconds (detail::valueToSeconds (parse (text), rate));
}

juce::String Timecode::fromSeconds (double seconds, const FrameRateOption& rate)
{
    return format (detail::valueFromSeconds (supportedRange::holdSeconds (seconds), rate), rate.dropFrame);
}

} // namespace brevicue
