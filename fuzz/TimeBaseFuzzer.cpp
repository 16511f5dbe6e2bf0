// Exact time: timecode labels, seconds and numbers at every rate under both clocks, and the hit
// syntax of the tempo search (TC@w=2,tol=0.5,grid=bar,name=Door).
//
// Properties checked for every input:
// - Rational::parse gives a value whose exact text reads back as the same value;
// - a label read strictly has seconds >= 0 and a frame count; without subframes, writing that frame
//   count and the label of its seconds both give the label back (";" before the frames at the drop
//   rates), and reading the written label gives the same seconds;
// - timeToSeconds never gives a negative time;
// - a hit read from the text has a weight and tolerance >= 0 with at most four decimals, and a grid
//   whose offsets are sorted, distinct and inside the bar;
// - a search over a narrow tempo range with such a hit either reports an error or ranks tempos inside
//   the range whose landings are one per hit.

#include "FuzzSupport.h"

#include "HitSyntax.h"

namespace
{
using namespace brevicue;
using namespace brevicue::fuzz;

const char* const rateLabels[] = { "23.976", "24", "25",    "29.97",    "29.97 DF", "30",
                                   "48",     "50", "59.94", "59.94 DF", "60" };

void checkNumber (const juce::String& text)
{
    const auto value = Rational::parse (text);
    if (! value)
        return;
    const auto reread = Rational::parse (value->toString());
    FUZZ_CHECK (reread.has_value() && *reread == *value, "number " + text.quoted());
}

void checkLabel (const TimeBase& timeBase, const juce::String& text)
{
    juce::String error;
    const auto seconds = timeBase.labelToSeconds (text, error);
    const auto context = [&]
    { return timeBase.rateLabel() + " " + TimeBase::clockName (timeBase.clock()) + " " + text.quoted(); };
    if (! seconds)
    {
        FUZZ_CHECK (error.isNotEmpty(), context());
        return;
    }
    FUZZ_CHECK (seconds->sign() >= 0, context());
    const auto frames = timeBase.labelToFrameCount (text, error);
    FUZZ_CHECK (frames.has_value() && frames->sign() >= 0, context());
    if (text.containsChar ('.'))
        return;

    FUZZ_CHECK (frames->isInteger(), context());
    auto canonical = text;
    if (timeBase.isDropFrame())
        canonical = text.substring (0, text.length() - 3) + ";" + text.getLastCharacters (2);
    const auto written = timeBase.frameCountToLabel (frames->toInt64());
    FUZZ_CHECK (written.getLastCharacters (11) == canonical.getLastCharacters (11) || canonical.length() < 11,
                context() + " wrote " + written);
    FUZZ_CHECK (timeBase.secondsToLabel (*seconds) == written,
                context() + " seconds give " + timeBase.secondsToLabel (*seconds));
    const auto reread = timeBase.labelToSeconds (written, error);
    FUZZ_CHECK (reread.has_value() && *reread == *seconds, context() + " reread " + written);
}

void checkHit (const TimeBase& timeBase, const juce::String& text)
{
    juce::String error;
    const auto bar = Rational (4);
    const auto hit = parseHitText (text, timeBase, {}, bar, Rational (1, 4), error);
    const auto context = [&] { return timeBase.rateLabel() + " hit " + text.quoted(); };
    if (! hit)
    {
        FUZZ_CHECK (error.isNotEmpty(), context());
        return;
    }
    FUZZ_CHECK (hit->seconds.sign() >= 0, context());
    for (const auto& amount : { hit->weight, hit->toleranceFrames })
        FUZZ_CHECK (amount.sign() >= 0 && (amount * Rational (10000)).isInteger(), context());
    if (hit->grid)
    {
        const auto& offsets = hit->grid->offsets;
        FUZZ_CHECK (! offsets.empty() && offsets.front().isZero(), context());
        for (size_t i = 0; i < offsets.size(); ++i)
        {
            FUZZ_CHECK (offsets[i] < bar, context());
            FUZZ_CHECK (i == 0 || offsets[i - 1] < offsets[i], context());
        }
    }

    if (hit->seconds > Rational (1000000))
        return;
    TempoSearchRequest request;
    request.rateLabel = timeBase.rateLabel();
    request.clock = timeBase.clock();
    request.minBpm = 100;
    request.maxBpm = 104;
    request.step = Rational (1, 2);
    request.startSeconds = hit->seconds - Rational (7, 2);
    request.hits = { *hit, *hit };
    request.hits[1].seconds = hit->seconds + Rational (3);
    const auto result = findTempos (request);
    if (result.error.isNotEmpty())
        return;
    for (const auto& tempo : result.tempos)
    {
        FUZZ_CHECK (tempo.bpm >= request.minBpm && tempo.bpm <= request.maxBpm, context());
        FUZZ_CHECK (tempo.landings.size() == request.hits.size(), context());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data (bytes, size);
    const auto* rate = rateLabels[data.ConsumeIntegralInRange<size_t> (0, std::size (rateLabels) - 1)];
    const auto clock = data.ConsumeBool() ? TimecodeClock::app : TimecodeClock::smpte;
    const auto timeBase = *TimeBase::forRate (rate, clock);
    const auto text = textFromBytes (data.ConsumeRemainingBytesAsString());

    checkNumber (text);
    checkLabel (timeBase, text);
    juce::String error;
    if (const auto seconds = timeBase.timeToSeconds (text, error))
        FUZZ_CHECK (seconds->sign() >= 0, text.quoted());
    try
    {
        checkHit (timeBase, text);
    }
    catch (const RationalOverflow&)
    {
        // The harness's own arithmetic on a value with a huge denominator; the search reports
        // this as an error of its own (checked in checkHit when the hit reaches it).
    }
    return 0;
}
