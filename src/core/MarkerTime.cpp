/*
 * Turns the text of a marker-file cell into exact seconds in two stages. parseMarkerTime tries the
 * timecode, clock and number grammars in turn and yields a MarkerTime that knows its kind but no
 * rate; markerTimeToSeconds then applies the caller's time base or sample rate. Each grammar must
 * consume the whole cell and writes its result only once everything has matched, so a failed
 * attempt leaves nothing behind for the next. Values stay Rational from the digits to the result,
 * with no floating-point step here.
 */
#include "MarkerTime.h"

namespace brevicue
{
namespace
{
bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

/** Reads a run of digits at `position`; false when there is none or it is longer than `maxDigits`. */
bool readDigits (const std::string& text, size_t& position, size_t maxDigits, std::int64_t& value,
                 size_t& count)
{
    value = 0;
    count = 0;

    while (position < text.size() && isDigit (text[position]))
    {
        // Stopping at `maxDigits`, at most 15 in the calls below, keeps `value` well inside 64
        // bits. `position` may already have moved when this fails, so callers give up on the text
        // instead of reading on.
        if (++count > maxDigits)
            return false;

        value = value * 10 + (text[position] - '0');
        ++position;
    }

    return count > 0;
}

// The digit count preserves the leading zeros that the value loses: "05" arrives as 5 with a count
// of 2 and gives 5/100, not 5/10. Callers pass at most 12 digits, so `scale` fits in 64 bits.
Rational decimalFraction (std::int64_t digits, size_t count)
{
    std::int64_t scale = 1;

    for (size_t i = 0; i < count; ++i)
        scale *= 10;

    return Rational (static_cast<Int128> (digits), static_cast<Int128> (scale));
}

/** HH:MM:SS:FF with separators [:;] (or "." throughout), 1-3 hour digits, optional ".s{1,3}". */
bool parseTimecode (const std::string& text, MarkerTime& time)
{
    size_t position = 0, count = 0;
    std::int64_t fields[4] = {};
    char separators[3] = {};

    if (! readDigits (text, position, 3, fields[0], count))
        return false;

    for (int i = 1; i < 4; ++i)
    {
        if (position >= text.size())
            return false;

        separators[i - 1] = text[position++];

        // Fields after the hours need exactly two digits, but their values are not compared with
        // 60 or with a frame rate here.
        if (! readDigits (text, position, 2, fields[i], count) || count != 2)
            return false;
    }

    const auto allDots = separators[0] == '.' && separators[1] == '.' && separators[2] == '.';

    for (const auto separator : separators)
        if (! allDots && separator != ':' && separator != ';')
            return false;

    if (allDots && count != 2)
        return false;

    Rational fraction;

    if (position < text.size())
    {
        // Subframes need the colon or semicolon form: "01:02:03:04.5" gives frame 4 and a fraction
        // of 5/10, while "01.02.03.04.5" is refused.
        if (allDots || text[position] != '.')
            return false;

        ++position;
        std::int64_t digits = 0;

        if (! readDigits (text, position, 3, digits, count) || position != text.size())
            return false;

        fraction = decimalFraction (digits, count);
    }

    time.kind = MarkerTimeKind::timecode;
    time.hours = fields[0];
    time.minutes = static_cast<int> (fields[1]);
    time.seconds = static_cast<int> (fields[2]);
    time.frames = static_cast<int> (fields[3]);
    // Only the separator before the frames decides: "01:02:03;04" is a drop-frame label,
    // "01;02;03:04" is not.
    time.dropSeparator = separators[2] == ';';
    time.fraction = fraction;
    return true;
}

/** [H:]MM:SS[.fff] or M:SS: minutes and seconds below 60 except a leading field. */
bool parseClock (const std::string& text, MarkerTime& time)
{
    std::int64_t fields[3] = {};
    size_t fieldCount = 0, position = 0, count = 0;

    while (true)
    {
        // The count is tested first, so a fourth field is refused before it could be written past
        // the end of `fields`.
        if (fieldCount == 3 || ! readDigits (text, position, 9, fields[fieldCount], count))
            return false;

        if (fieldCount > 0 && count != 2)
            return false;

        ++fieldCount;

        if (position < text.size() && text[position] == ':')
        {
            ++position;
            continue;
        }

        break;
    }

    if (fieldCount < 2)
        return false;

    Rational fraction;

    if (position < text.size())
    {
        if (text[position] != '.')
            return false;

        ++position;
        std::int64_t digits = 0;

        if (! readDigits (text, position, 9, digits, count) || position != text.size())
            return false;

        fraction = decimalFraction (digits, count);
    }

    // Only the leading field may exceed 59: "90:15" is 90 * 60 + 15 = 5415 seconds, but in
    // "1:90:15" the 90 is no longer leading and the text is refused.
    if (fieldCount == 3 && fields[1] >= 60)
        return false;

    if (fields[fieldCount - 1] >= 60)
        return false;

    const auto hours = fieldCount == 3 ? fields[0] : 0;
    const auto minutes = fieldCount == 3 ? fields[1] : fields[0];
    const auto seconds = fields[fieldCount - 1];

    time.kind = MarkerTimeKind::clock;
    time.wholeSeconds = Rational (hours * 3600 + minutes * 60 + seconds) + fraction;
    return true;
}

/** 12, 12.5, 12,5 (with decimalComma), optional trailing "s". */
bool parseNumber (const std::string& text, bool decimalComma, MarkerTime& time)
{
    auto body = text;

    // The unit settles what bare digits mean: "12s" is seconds, while "12" stays an integer that
    // needs a sample rate.
    const auto hasUnit = ! body.empty() && (body.back() == 's' || body.back() == 'S');

    if (hasUnit)
        body.pop_back();

    size_t position = 0, count = 0;
    std::int64_t whole = 0;

    if (! readDigits (body, position, 15, whole, count))
        return false;

    if (position == body.size())
    {
        time.kind = hasUnit ? MarkerTimeKind::seconds : MarkerTimeKind::integer;
        time.wholeSeconds = Rational (whole);
        return true;
    }

    const auto point = body[position];

    if (point != '.' && ! (decimalComma && point == ','))
        return false;

    ++position;
    std::int64_t digits = 0;

    if (! readDigits (body, position, 12, digits, count) || position != body.size())
        return false;

    time.kind = MarkerTimeKind::seconds;
    time.wholeSeconds = Rational (whole) + decimalFraction (digits, count);
    return true;
}
} // namespace

juce::String MarkerTime::label() const
{
    return juce::String (hours).paddedLeft ('0', 2) + ":" + juce::String (minutes).paddedLeft ('0', 2) + ":" +
           juce::String (seconds).paddedLeft ('0', 2) + (dropSeparator ? ";" : ":") +
           juce::String (frames).paddedLeft ('0', 2);
}

MarkerTime parseMarkerTime (const std::string& cell, bool decimalComma)
{
    MarkerTime time;

    // The longest text the grammars accept has 29 characters (15 digits, a point, 12 digits and
    // the "s"), so this limit turns away no valid time.
    if (cell.empty() || cell.size() > 40)
        return time;

    if (parseTimecode (cell, time) || parseClock (cell, time) || parseNumber (cell, decimalComma, time))
        return time;

    return {};
}

bool looksLikeTime (const std::string& cell, bool decimalComma)
{
    const auto kind = parseMarkerTime (cell, decimalComma).kind;
    return kind != MarkerTimeKind::none && kind != MarkerTimeKind::integer;
}

std::optional<Rational> markerTimeToSeconds (const MarkerTime& time, const MarkerTimeContext& context,
                                             juce::String& error)
{
    switch (time.kind)
    {
        case MarkerTimeKind::none:
            error = "not a time";
            return std::nullopt;

        case MarkerTimeKind::clock:
        case MarkerTimeKind::seconds:
            return time.wholeSeconds;

        case MarkerTimeKind::integer:
            if (! context.sampleRate.has_value())
            {
                error = "a bare number is ambiguous: write seconds as 12.0 or pass --samples RATE";
                return std::nullopt;
            }

            return time.wholeSeconds / *context.sampleRate;

        case MarkerTimeKind::timecode:
            break;
    }

    if (context.timeBase == nullptr)
    {
        error = "the file states no frame rate: pass --fps";
        return std::nullopt;
    }

    const auto& timeBase = *context.timeBase;

    // A semicolon label numbers its frames by the drop-frame rule, so a base without that rule is
    // refused rather than converted to a wrong position.
    if (time.dropSeparator && ! timeBase.isDropFrame())
    {
        const auto base = timeBase.nominalBase();
        error = juce::String ("file uses drop-frame labels: pass --fps ") +
                (base == 30   ? "'29.97 DF'"
                 : base == 60 ? "'59.94 DF'"
                              : "'29.97 DF' or '59.94 DF'");
        return std::nullopt;
    }

    auto seconds = timeBase.labelToSeconds (time.label(), error);

    if (! seconds.has_value())
        return std::nullopt;

    // label() carries whole frames only, so the subframes are added here, scaled from parts of a
    // frame to seconds.
    if (! time.fraction.isZero())
        *seconds += time.fraction / timeBase.errorUnit();

    return seconds;
}

} // namespace brevicue
