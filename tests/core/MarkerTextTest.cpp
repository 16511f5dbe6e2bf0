/*
 * Checks how raw bytes become text, through a lenient decoder and a strict one. The lenient path,
 * reached through decode, works out the encoding or obeys the one given, puts U+FFFD in place of
 * broken characters and reports binary data as an error. decodeStrictUtf8 repairs nothing: it
 * returns either the same text or no value. Expected strings are written as UTF-8 byte escapes, so
 * they do not depend on the encoding of the source file.
 */
#include "MarkerText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace brevicue;

namespace
{
DecodedText decode (const std::vector<unsigned char>& bytes, TextEncoding encoding = TextEncoding::automatic)
{
    return decodeMarkerText (bytes.data(), bytes.size(), encoding);
}

std::vector<unsigned char> bytesOf (const std::string& text)
{
    // The braces pick the iterator-range constructor, because string iterators cannot convert to
    // unsigned char. Bytes above 0x7f keep their bit pattern even where char is signed.
    return { text.begin(), text.end() };
}
} // namespace

TEST (MarkerText, DetectsEachEncodingInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        TextEncoding expected;
        juce::String text;
    };

    // A byte-order mark decides first and is not part of the resulting text. Without one, valid
    // UTF-8 wins, and Windows-1252 takes what is left. The order matters, because the bytes C3 A9
    // are also valid Windows-1252 and would otherwise turn into two characters.
    const std::vector<Case> cases {
        { "UTF-16 LE with BOM",
          { 0xff, 0xfe, 'C', 0, 0xe9, 0, ';', 0 },
          TextEncoding::utf16le,
          juce::String::fromUTF8 ("C\xc3\xa9;") },
        { "UTF-16 BE with BOM",
          { 0xfe, 0xff, 0, 'C', 0, 0xe9 },
          TextEncoding::utf16be,
          juce::String::fromUTF8 ("C\xc3\xa9") },
        { "UTF-8 with BOM",
          { 0xef, 0xbb, 0xbf, 'C', 0xc3, 0xa9 },
          TextEncoding::utf8,
          juce::String::fromUTF8 ("C\xc3\xa9") },
        { "UTF-8 without BOM",
          { 'C', 0xc3, 0xa9 },
          TextEncoding::utf8,
          juce::String::fromUTF8 ("C\xc3\xa9") },
        // 0x80 and 0x93/0x94 are where Windows-1252 differs from Latin-1.
        { "Windows-1252",
          { 0x80, ' ', 0x93, 'C', 0xe9, 0x94 },
          TextEncoding::windows1252,
          juce::String::fromUTF8 ("\xe2\x82\xac \xe2\x80\x9c"
                                  "C\xc3\xa9\xe2\x80\x9d") },
        // An overlong encoding of "/" is not UTF-8.
        { "overlong UTF-8",
          { 0xc0, 0xaf },
          TextEncoding::windows1252,
          juce::String::fromUTF8 ("\xc3\x80\xc2\xaf") },
    };

    for (const auto& c : cases)
    {
        const auto decoded = decode (c.bytes);
        EXPECT_EQ (decoded.encoding, c.expected) << c.what;
        EXPECT_EQ (decoded.text, c.text) << c.what;
        EXPECT_TRUE (decoded.error.isEmpty()) << c.what;
    }
}

TEST (MarkerText, CombinesUtf16SurrogatePairs)
{
    // U+1F3AC (clapper board) as D83C DFAC, then a lone low surrogate.
    const auto decoded = decode ({ 0xff, 0xfe, 0x3c, 0xd8, 0xac, 0xdf, 0xac, 0xdf });
    // 0x10000 + (0xD83C - 0xD800) * 0x400 + (0xDFAC - 0xDC00) = 0x1F3AC, written F0 9F 8E AC in
    // UTF-8. The unpaired unit after it becomes U+FFFD, EF BF BD, and does not spoil the pair.
    EXPECT_EQ (decoded.text, juce::String::fromUTF8 ("\xf0\x9f\x8e\xac\xef\xbf\xbd"));
}

TEST (MarkerText, OverrideDecodesAsTold)
{
    const auto utf8Bytes = bytesOf ("Caf\xc3\xa9");

    // Read as Windows-1252, C3 and A9 are two separate characters, so the result has five
    // characters where UTF-8 would give four.
    EXPECT_EQ (decode (utf8Bytes, TextEncoding::windows1252).text,
               juce::String::fromUTF8 ("Caf\xc3\x83\xc2\xa9"));
    // E9 announces a three-byte character, but the text ends there. A forced encoding does not
    // fall back to Windows-1252; the broken byte is replaced.
    EXPECT_EQ (decode (bytesOf ("Caf\xe9"), TextEncoding::utf8).text,
               juce::String::fromUTF8 ("Caf\xef\xbf\xbd"));
    // UTF-16 without a byte-order mark is only read when asked for.
    EXPECT_EQ (decode ({ 'A', 0, 'B', 0 }, TextEncoding::utf16le).text, "AB");
    // Automatic detection takes the same bytes for binary because of their zeros.
    EXPECT_FALSE (decode ({ 'A', 0, 'B', 0 }).error.isEmpty());
}

TEST (MarkerText, RejectsBinaryAndSurvivesTruncation)
{
    EXPECT_TRUE (decode ({ 0x7f, 'E', 'L', 'F', 0, 0, 1 }).error.contains ("NUL"));
    // A UTF-16 file cut in the middle of a character.
    EXPECT_EQ (decode ({ 0xff, 0xfe, 'A', 0, 'B' }).text, juce::String::fromUTF8 ("A\xef\xbf\xbd"));
    // An empty vector may hand over a null pointer with size 0, so the decoder must not read from
    // it.
    EXPECT_TRUE (decode ({}).text.isEmpty());
}

TEST (MarkerText, ParsesEncodingNames)
{
    // Upper and lower case are both accepted, and the hyphens may be left out. An unknown name
    // gives an empty result instead of falling back to automatic.
    EXPECT_EQ (parseTextEncoding ("UTF-8"), TextEncoding::utf8);
    EXPECT_EQ (parseTextEncoding ("utf-16le"), TextEncoding::utf16le);
    EXPECT_EQ (parseTextEncoding ("UTF16BE"), TextEncoding::utf16be);
    EXPECT_EQ (parseTextEncoding ("cp1252"), TextEncoding::windows1252);
    EXPECT_EQ (parseTextEncoding ("auto"), TextEncoding::automatic);
    EXPECT_FALSE (parseTextEncoding ("ebcdic").has_value());
}

TEST (MarkerText, StrictUtf8RefusesWhatTheFrameworkWouldMisread)
{
    // Overlong forms pass the framework's own validity check, and copying such a string overruns
    // its buffer; they must never get that far.
    const struct
    {
        const char* name;
        // A std::string carries its own length, which lets the NUL row hold three bytes with a
        // zero in the middle.
        std::string bytes;
        bool accepted;
    } cases[] = {
        { "plain", "01:00:00:00@name=Door", true },
        { "two- and three-byte characters", "D\xc3\xa9part \xe2\x80\x94 cut", true },
        { "four-byte character", "\xf0\x9f\x8e\xac", true },
        { "overlong two-byte form", "7s\xc0\x88", false },
        { "overlong three-byte form", "\xe0\x80\xaf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "past U+10FFFF", "\xf4\x90\x80\x80", false },
        { "truncated sequence", "cue \xe2\x80", false },
        { "stray continuation byte", "\x80", false },
        { "NUL", std::string ("a\0b", 3), false },
    };

    for (const auto& c : cases)
    {
        const auto text = decodeStrictUtf8 (c.bytes.data(), c.bytes.size());
        // Refused rows include C0 88, which spends two bytes on the value 8, ED A0 80, which is
        // the surrogate U+D800, and F4 90 80 80, which is U+110000, one past the last code point.
        ASSERT_EQ (text.has_value(), c.accepted) << c.name;

        if (text)
        {
            // An accepted text must give back exactly the bytes that went in, so nothing was
            // replaced or dropped on the way.
            EXPECT_EQ (text->toStdString(), c.bytes) << c.name;
        }
    }
}
