#pragma once

#include "Rational.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace brevicue
{

/** How a non-drop label at 23.976, 29.97 or 59.94 maps to seconds. `smpte`: the label counts
    frames at the true rate (n * 1000/1001), as sequencers and edit systems count them. `app`: the
    main window's rule, H:M:S real seconds plus F frames at the rate written as a decimal. Every
    other rate reads the same under both. */
enum class TimecodeClock
{
    smpte,
    app
};

/** Exact reading and writing of timecode labels at one of the eleven rates under one clock.
    Labels are read strictly: fields out of range, frames at or past the nominal base, and
    drop-frame labels that the count skips are errors, never repaired. */
class TimeBase
{
public:
    /** The rate by its label ("23.976", "29.97 DF" ...); nothing for an unknown label. */
    static std::optional<TimeBase> forRate (const juce::String& rateLabel,
                                            TimecodeClock clock = TimecodeClock::smpte);

    /** "23.976, 24, 25, ..." for messages. */
    static juce::String rateLabelList();

    static std::optional<TimecodeClock> parseClock (const juce::String& text);
    static juce::String clockName (TimecodeClock clock);

    const juce::String& rateLabel() const noexcept { return label; }
    TimecodeClock clock() const noexcept { return clockKind; }
    bool isDropFrame() const noexcept { return dropFrame; }
    int nominalBase() const noexcept { return base; }

    /** Real frames per second: 24, 25 ... or base * 1000/1001 at the fractional and drop rates. */
    Rational trueFrameRate() const;

    /** The rate as the label writes it (23976/1000 at 23.976), the app clock's frame length. */
    Rational labelFrameRate() const;

    /** Frames per second in which errors are measured: the true rate, or under the app clock at
        a fractional non-drop rate the decimal one. */
    Rational errorUnit() const;

    /** Seconds from 00:00:00:00 of a label "HH:MM:SS:FF" (";" before the frames allowed at the
        drop rates), with optional subframes ".hh" (hundredths of a frame). On failure, error holds
        the reason without the label, e.g. "frames 30 >= 30 at 29.97". */
    std::optional<Rational> labelToSeconds (const juce::String& text, juce::String& error) const;

    /** A label, or seconds written "3604.25s" (exact decimal or fraction). Bare numbers are
        rejected as ambiguous. */
    std::optional<Rational> timeToSeconds (const juce::String& text, juce::String& error) const;

    /** The label of the frame nearest the given seconds (an exact half goes to the even frame);
        negative times give 00:00:00:00. */
    juce::String secondsToLabel (const Rational& seconds) const;

    /** Label of a real frame count (the drop rates re-insert the skipped numbers). */
    juce::String frameCountToLabel (std::int64_t frameCount) const;

    /** The real frame count of a strict label (drop-frame numbers removed), subframes included. */
    std::optional<Rational> labelToFrameCount (const juce::String& text, juce::String& error) const;

private:
    TimeBase (juce::String rateLabel, int nominalBase, bool isFractional, bool isDrop, TimecodeClock clock);

    bool usesDecimalRate() const noexcept
    {
        return fractional && ! dropFrame && clockKind == TimecodeClock::app;
    }

    struct Fields
    {
        std::int64_t hours = 0;
        int minutes = 0, seconds = 0, frames = 0;
        Rational subframes;
    };
    std::optional<Fields> readFields (const juce::String& text, juce::String& error) const;
    std::int64_t fieldsToFrameCount (const Fields& fields) const;

    juce::String label;
    int base = 24;
    bool fractional = false;
    bool dropFrame = false;
    TimecodeClock clockKind = TimecodeClock::smpte;
};

} // namespace brevicue
