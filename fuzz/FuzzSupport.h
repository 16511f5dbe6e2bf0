#pragma once

// Helpers shared by the fuzz targets: turning fuzz bytes into the values a user or a corrupted
// record could produce, and reporting a broken property as a crash that libFuzzer records.

#include "MarkerText.h"

#include <juce_core/juce_core.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace brevicue::fuzz
{

[[noreturn]] inline void propertyFailed (const char* condition, const juce::String& context, const char* file,
                                         int line)
{
    std::fprintf (stderr, "\nProperty failed at %s:%d: %s\n%s\n", file, line, condition, context.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

} // namespace brevicue::fuzz

/** Checks a property of the code under test; on failure prints the context and aborts, which
    libFuzzer reports as a crash and saves the input for. */
#define FUZZ_CHECK(condition, context)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (! (condition))                                                                                   \
            ::brevicue::fuzz::propertyFailed (#condition, (context), __FILE__, __LINE__);                    \
    } while (false)

namespace brevicue::fuzz
{

/** Describes the input when a property fails; only called then. */
using Context = std::function<juce::String()>;

/** Valid UTF-8 is read as such; anything else byte by byte as Latin-1, so every byte sequence
    becomes some text, as a paste into an editor would. */
inline juce::String textFromBytes (const std::string& bytes)
{
    if (auto text = decodeStrictUtf8 (bytes.data(), bytes.size()))
        return *text;

    juce::String text;
    text.preallocateBytes (bytes.size() * 2);

    for (const auto byte : bytes)
        if (byte != '\0')
            text += juce::String::charToString (
                static_cast<juce::juce_wchar> (static_cast<unsigned char> (byte)));

    return text;
}

inline juce::String anyText (FuzzedDataProvider& data, size_t maxLength = 64)
{
    return textFromBytes (data.ConsumeRandomLengthString (maxLength));
}

inline double doubleFromBits (std::uint64_t bits)
{
    double value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** Any double, with the values that break arithmetic (non-finite, signed zero, denormals, the
    extremes) and ordinary magnitudes both likely. */
inline double anyDouble (FuzzedDataProvider& data)
{
    static constexpr double specials[] = { 0.0,
                                           -0.0,
                                           1.0,
                                           -1.0,
                                           0.5,
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN(),
                                           -std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::denorm_min(),
                                           std::numeric_limits<double>::min(),
                                           std::numeric_limits<double>::max(),
                                           -std::numeric_limits<double>::max(),
                                           std::numeric_limits<double>::epsilon(),
                                           2147483647.5,
                                           4294967296.0,
                                           9007199254740993.0,
                                           1e300,
                                           -1e300 };

    switch (data.ConsumeIntegralInRange (0, 3))
    {
        case 0:
            return data.PickValueInArray (specials);
        case 1:
            return doubleFromBits (data.ConsumeIntegral<std::uint64_t>());
        case 2:
            return data.ConsumeFloatingPointInRange (-100000.0, 100000.0);
        default:
            return static_cast<double> (data.ConsumeIntegralInRange (-1000, 1000)) / 8.0;
    }
}

/** Any 32-bit int, with the boundaries likely. */
inline int anyInt (FuzzedDataProvider& data)
{
    static constexpr int specials[] = { 0,
                                        1,
                                        -1,
                                        2,
                                        4,
                                        std::numeric_limits<int>::max(),
                                        std::numeric_limits<int>::max() - 1,
                                        std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::min() + 1,
                                        65536,
                                        46341 };

    switch (data.ConsumeIntegralInRange (0, 2))
    {
        case 0:
            return data.PickValueInArray (specials);
        case 1:
            return data.ConsumeIntegral<int>();
        default:
            return data.ConsumeIntegralInRange (-16, 64);
    }
}

/** True for a text that shows a non-finite number the way the C library or JUCE write one. A
    checker, not code under test: left out of the coverage that guides the search. */
__attribute__ ((no_sanitize ("coverage"))) inline bool showsNonFiniteNumber (const juce::String& text)
{
    // An ASCII scan of the UTF-8 bytes: far cheaper than the framework's Unicode-aware search,
    // and every output checked here is long.
    const auto* bytes = text.toRawUTF8();
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; };

    for (; bytes[0] != 0 && bytes[1] != 0 && bytes[2] != 0; ++bytes)
    {
        const char word[] = { lower (bytes[0]), lower (bytes[1]), lower (bytes[2]) };

        if ((word[0] == 'n' && word[1] == 'a' && word[2] == 'n') ||
            (word[0] == 'i' && word[1] == 'n' && word[2] == 'f'))
            return true;
    }

    return false;
}

/** -?digits "." exactly `decimals` digits: the fixed-point form every number text uses. */
inline bool isFixedPoint (const juce::String& text, int decimals)
{
    auto body = text.startsWithChar ('-') ? text.substring (1) : text;
    const auto point = body.indexOfChar ('.');

    if (point <= 0 || body.length() - point - 1 != decimals)
        return false;

    return body.substring (0, point).containsOnly ("0123456789") &&
           body.substring (point + 1).containsOnly ("0123456789");
}

} // namespace brevicue::fuzz
