#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace brevicue
{

/** How the bytes of a marker file are turned into text. */
enum class TextEncoding
{
    automatic,
    utf8,
    utf16le,
    utf16be,
    windows1252
};

/** "auto", "utf-8", "utf-16le", "utf-16be", "windows-1252" (case-insensitive; "utf8", "utf16le",
    "utf16be", "cp1252" and "latin-1" are accepted too). */
std::optional<TextEncoding> parseTextEncoding (const juce::String& name);
juce::String describeTextEncoding (TextEncoding encoding);

struct DecodedText
{
    juce::String text;
    TextEncoding encoding = TextEncoding::utf8;
    juce::String error; ///< set when the bytes are not text (NUL bytes outside UTF-16)
};

/** Decodes marker-file bytes. Automatic detection: a UTF-16 byte-order mark, else UTF-8 (with
    or without its byte-order mark) when the bytes are valid UTF-8, else Windows-1252. A forced
    encoding decodes as told; a byte-order mark that matches it is skipped. Invalid sequences in a
    forced UTF-8 or UTF-16 become U+FFFD rather than failing the whole file. */
DecodedText decodeMarkerText (const void* data, size_t size, TextEncoding encoding = TextEncoding::automatic);

/** Bytes from outside that ought to be UTF-8 (a command-line argument), as text when they are
    strictly UTF-8 without NUL, else nothing. The framework's own UTF-8 reading accepts overlong
    forms and then overruns its buffer when it copies them, so outside bytes are checked here
    before they become a string. */
std::optional<juce::String> decodeStrictUtf8 (const void* data, size_t size);

/** One line of a text file with its 1-based number, for diagnostics that name the line. */
struct NumberedLine
{
    std::string text;
    int number = 0;
};

/** Splits text at CR LF, LF or a lone CR; the line endings are dropped. */
std::vector<NumberedLine> splitNumberedLines (const std::string& text);

} // namespace brevicue
