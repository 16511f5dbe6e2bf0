// Timecode text and conversions at every frame rate, from any typed text and any double.
//
// Properties checked for every input:
// - sanitizeInput keeps exactly the digits and separators, fills colons into a bare eight-digit
//   entry only, and is idempotent;
// - parse reads only the sanitized text, never yields a negative field, and reads short fields
//   as their decimal values (from the left with separators, from the right without);
// - normalizeInput writes a well-formed timecode at the rate (two-digit fields, ";" before the
//   frames exactly at drop-frame rates, fields below 60 / the frame base), keeps the frame total
//   within the supported range and holds a later time at its end, and committing a committed text
//   gives it back;
// - toSeconds is finite and not negative for any text;
// - fromSeconds accepts any double (NaN and infinities included), writes a well-formed timecode,
//   lands within one frame of the seconds given, and converting its result again changes nothing;
// - a committed timecode survives toSeconds followed by fromSeconds unchanged (drop-frame labels
//   that the count skips excepted).

#include "FuzzSupport.h"

#include "SupportedRange.h"
#include "Timecode.h"

#include <cmath>

namespace
{
using namespace brevicue;
using namespace brevicue::fuzz;

// Beyond this many hours a frame count at 60 frames per second no longer fits 32 bits, and the
// conversions saturate instead of round-tripping.
constexpr juce::int64 roundTripHourLimit = 9000;

int nominalBase (const FrameRateOption& rate)
{
    return juce::jmax (1, juce::roundToInt (rate.fps));
}

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

juce::String keptCharacters (const juce::String& text)
{
    juce::String kept;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (isDigit (c) || c == ':' || c == ';')
            kept += juce::String::charToString (c);
    }

    return kept;
}

void checkSanitize (const juce::String& text)
{
    const auto kept = keptCharacters (text);
    const auto sanitized = Timecode::sanitizeInput (text);
    const auto context = [&] { return juce::String ("text '" + text + "' sanitized '" + sanitized + "'"); };

    if (kept.length() == 8 && kept.containsOnly ("0123456789"))
        FUZZ_CHECK (sanitized == kept.substring (0, 2) + ":" + kept.substring (2, 4) + ":" +
                                     kept.substring (4, 6) + ":" + kept.substring (6, 8),
                    context());
    else
        FUZZ_CHECK (sanitized == kept, context());

    FUZZ_CHECK (Timecode::sanitizeInput (sanitized) == sanitized, context());
}

bool operator== (const TimecodeValue& a, const TimecodeValue& b)
{
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.frames == b.frames;
}

juce::String describe (const TimecodeValue& v)
{
    return juce::String (v.hours) + "," + juce::String (v.minutes) + "," + juce::String (v.seconds) + "," +
           juce::String (v.frames);
}

/** The decimal value of a field of at most nine digits; -1 when it is longer (saturation is the
    implementation's business). */
int shortFieldValue (const juce::String& digits)
{
    if (digits.length() > 9)
        return -1;

    return digits.isEmpty() ? 0 : digits.getIntValue();
}

void expectField (int parsed, const juce::String& digits, const Context& context)
{
    const auto expected = shortFieldValue (digits);

    if (expected >= 0)
        FUZZ_CHECK (parsed == expected, context() + " field '" + digits + "'");
}

void checkParse (const juce::String& text)
{
    const auto value = Timecode::parse (text);
    const auto sanitized = Timecode::sanitizeInput (text);
    const auto context = [&] { return juce::String ("text '" + text + "' parsed " + describe (value)); };

    FUZZ_CHECK (value.hours >= 0 && value.minutes >= 0 && value.seconds >= 0 && value.frames >= 0, context());
    FUZZ_CHECK (Timecode::parse (sanitized) == value, context());

    const auto colonsOnly = sanitized.replaceCharacter (';', ':');

    if (colonsOnly.containsChar (':'))
    {
        juce::StringArray tokens;
        tokens.addTokens (colonsOnly, ":", "");

        while (tokens.size() < 4)
            tokens.add ({});

        expectField (value.hours, tokens[0], context);
        expectField (value.minutes, tokens[1], context);
        expectField (value.seconds, tokens[2], context);
        expectField (value.frames, tokens[3], context);
        return;
    }

    // Bare digits fill the fields from the right, two digits each, the rest is hours.
    const auto n = colonsOnly.length();
    const auto f = juce::jmax (0, n - 2), s = juce::jmax (0, n - 4), m = juce::jmax (0, n - 6);
    expectField (value.hours, colonsOnly.substring (0, m), context);
    expectField (value.minutes, colonsOnly.substring (m, s), context);
    expectField (value.seconds, colonsOnly.substring (s, f), context);
    expectField (value.frames, colonsOnly.substring (f, n), context);
}

/** Splits a well-formed timecode text; false when it is not one at this rate. */
bool readWellFormed (const juce::String& text, const FrameRateOption& rate, TimecodeValue& value)
{
    const auto lastSeparator = text.getLastCharacters (3).substring (0, 1);

    if (lastSeparator != (rate.dropFrame ? ";" : ":"))
        return false;

    juce::StringArray fields;
    fields.addTokens (text.replaceCharacter (';', ':'), ":", "");

    if (fields.size() != 4)
        return false;

    for (int i = 0; i < 4; ++i)
    {
        const auto& field = fields[i];

        if (! field.containsOnly ("0123456789") || field.length() < 2 || (i > 0 && field.length() != 2))
            return false;

        // Hours take as many digits as they need, without needless leading zeros.
        if (i == 0 && field.length() > 2 && field[0] == '0')
            return false;

        if (field.length() > 10 || field.getLargeIntValue() > std::numeric_limits<int>::max())
            return false;
    }

    value = { fields[0].getIntValue(), fields[1].getIntValue(), fields[2].getIntValue(),
              fields[3].getIntValue() };
    return value.minutes < 60 && value.seconds < 60 && value.frames < nominalBase (rate);
}

juce::int64 frameTotal (const TimecodeValue& v, int base)
{
    return ((static_cast<juce::int64> (v.hours) * 60 + v.minutes) * 60 + v.seconds) * base + v.frames;
}

/** Frame labels that SMPTE drop-frame counting never produces. */
bool isSkippedDropFrameLabel (const TimecodeValue& v, int base)
{
    const auto skipped = base == 30 ? 2 : 4;
    return v.seconds == 0 && v.frames < skipped && v.minutes % 10 != 0;
}

void checkNormalize (const juce::String& text, const FrameRateOption& rate)
{
    const auto committed = Timecode::normalizeInput (text, rate);
    const auto context = [&]
    { return juce::String ("text '" + text + "' committed '" + committed + "' at " + rate.label); };
    TimecodeValue value;

    FUZZ_CHECK (readWellFormed (committed, rate, value), context());
    FUZZ_CHECK (Timecode::normalizeInput (committed, rate) == committed, context());
    FUZZ_CHECK (Timecode::normalizeInput (Timecode::sanitizeInput (text), rate) == committed, context());

    const auto base = nominalBase (rate);
    const auto parsedTotal = frameTotal (Timecode::parse (text), base);

    // A time past the supported range commits as the last supported timecode.
    if (detail::valueToSeconds (Timecode::parse (text), rate) > supportedRange::maxSeconds)
        FUZZ_CHECK (committed == Timecode::fromSeconds (supportedRange::maxSeconds, rate), context());
    else
        FUZZ_CHECK (frameTotal (value, base) == parsedTotal, context());
}

/** One frame at the rate, in seconds (the real rate for drop-frame counting). */
double frameDuration (const FrameRateOption& rate)
{
    return rate.dropFrame ? 1001.0 / (nominalBase (rate) * 1000.0) : 1.0 / rate.fps;
}

void checkToSeconds (const juce::String& text, const FrameRateOption& rate)
{
    const auto seconds = Timecode::toSeconds (text, rate);
    const auto context = [&]
    { return juce::String ("text '" + text + "' at " + rate.label + " gives " + juce::String (seconds, 6)); };

    FUZZ_CHECK (std::isfinite (seconds) && seconds >= 0.0, context());

    const auto committed = Timecode::normalizeInput (text, rate);
    TimecodeValue value;
    FUZZ_CHECK (readWellFormed (committed, rate, value), context());

    if (value.hours >= roundTripHourLimit ||
        (rate.dropFrame && isSkippedDropFrameLabel (value, nominalBase (rate))))
        return;

    const auto back = Timecode::fromSeconds (Timecode::toSeconds (committed, rate), rate);
    FUZZ_CHECK (back == committed,
                context() + "; committed '" + committed + "' comes back as '" + back + "'");
}

void checkFromSeconds (double seconds, const FrameRateOption& rate)
{
    const auto text = Timecode::fromSeconds (seconds, rate);
    const auto context = [&]
    {
        return juce::String ("seconds " + juce::String (seconds, 17) + " at " + rate.label + " give '" +
                             text + "'");
    };
    TimecodeValue value;

    FUZZ_CHECK (readWellFormed (text, rate, value), context());

    if (! (seconds > 0.0))
    {
        FUZZ_CHECK (value == TimecodeValue {}, context());
        return;
    }

    // Beyond the supported range the timecode is held at its end, not carried on.
    if (seconds > supportedRange::maxSeconds)
    {
        FUZZ_CHECK (text == Timecode::fromSeconds (supportedRange::maxSeconds, rate),
                    context() + " is not held at the largest supported time");
        return;
    }

    if (seconds * rate.fps >= roundTripHourLimit * 3600.0 * 60.0)
        return;

    const auto landed = Timecode::toSeconds (text, rate);
    FUZZ_CHECK (std::abs (landed - seconds) <= frameDuration (rate) * 1.000001,
                context() + ", which is " + juce::String (landed, 9) + " s");
    FUZZ_CHECK (Timecode::fromSeconds (landed, rate) == text, context() + " drifts on a second conversion");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data (bytes, size);
    const auto& rates = getFrameRateOptions();
    const auto& rate = rates[data.ConsumeIntegralInRange<size_t> (0, rates.size() - 1)];
    const auto seconds = brevicue::fuzz::anyDouble (data);
    const auto text = textFromBytes (data.ConsumeRemainingBytesAsString());

    checkSanitize (text);
    checkParse (text);
    checkNormalize (text, rate);
    checkToSeconds (text, rate);
    checkFromSeconds (seconds, rate);
    checkFromSeconds (Timecode::toSeconds (text, rate), rate);
    return 0;
}
