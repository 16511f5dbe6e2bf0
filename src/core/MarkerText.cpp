/*
 * Turns raw file bytes into text and text into numbered lines. decodeMarkerText settles the
 * encoding from the caller's choice, a byte-order mark or a trial decode. One of three decoders
 * then feeds characters to a TextBuilder, which stores them as UTF-8. The decoders share a flag
 * for NUL characters, and a set flag makes the whole input count as not being text. With automatic
 * detection, input that is not strict UTF-8 is decoded again from its first byte as Windows-1252.
 */
#include "MarkerText.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace brevicue
{
namespace
{
// Written in place of input that cannot be decoded.
constexpr std::uint32_t replacementCharacter = 0xfffd;

/** 0x80-0x9F of Windows-1252; the rest of the code page is Latin-1. Unassigned slots map to the
    C1 control of the same number, as Windows itself does. */
constexpr std::array<std::uint32_t, 32> windows1252High {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178
};

bool hasUtf8Bom (const std::uint8_t* bytes, size_t size)
{
    return size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf;
}

bool hasUtf16LeBom (const std::uint8_t* bytes, size_t size)
{
    return size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
}

bool hasUtf16BeBom (const std::uint8_t* bytes, size_t size)
{
    return size >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff;
}

/** Collects characters as UTF-8 without reallocating per character. */
class TextBuilder
{
public:
    explicit TextBuilder (size_t expectedBytes) { utf8.reserve (expectedBytes + 16); }

    // Writes one to four bytes, with the lead byte carrying the highest bits and each later byte
    // six more. For 0x20ac these are 0xe2, 0x82 and 0xac. The value is not checked here, so
    // callers must pass valid characters or the replacement.
    void add (std::uint32_t c)
    {
        if (c < 0x80)
        {
            utf8 += static_cast<char> (c);
        }
        else if (c < 0x800)
        {
            utf8 += static_cast<char> (0xc0 | (c >> 6));
            utf8 += static_cast<char> (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            utf8 += static_cast<char> (0xe0 | (c >> 12));
            utf8 += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
            utf8 += static_cast<char> (0x80 | (c & 0x3f));
        }
        else
        {
            utf8 += static_cast<char> (0xf0 | (c >> 18));
            utf8 += static_cast<char> (0x80 | ((c >> 12) & 0x3f));
            utf8 += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
            utf8 += static_cast<char> (0x80 | (c & 0x3f));
        }
    }

    juce::String build() const
    {
        return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
    }

private:
    std::string utf8;
};

// Refuses zero, values beyond U+10FFFF and the surrogate range, which is reserved for UTF-16
// pairs.
bool isValidScalar (std::uint32_t c)
{
    return c != 0 && c < 0x110000 && (c < 0xd800 || c > 0xdfff);
}

/** Decodes UTF-8 strictly; returns false at the first malformed sequence unless `lenient`, in
    which case it writes U+FFFD and resynchronises. */
bool decodeUtf8 (const std::uint8_t* bytes, size_t size, bool lenient, TextBuilder& out, bool& sawNul)
{
    size_t i = 0;

    while (i < size)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            // NUL is left out of the text and only flagged, so decoding goes on and the caller
            // decides what it means.
            if (lead == 0)
                sawNul = true;
            else
                out.add (lead);

            ++i;
            continue;
        }

        int extra = 0;
        std::uint32_t c = 0;
        // The smallest value that needs this sequence length, used below to refuse overlong forms.
        std::uint32_t minimum = 0;

        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            c = lead & 0x1fu;
            minimum = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            c = lead & 0x0fu;
            minimum = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            c = lead & 0x07u;
            minimum = 0x10000;
        }
        else
        {
            // A continuation byte without a lead, or a byte from 0xf8 up, cannot start a sequence.
            extra = -1;
        }

        // i + extra is the index of the last byte of the sequence, so one cut off by the end of
        // the data is invalid and is never read past the end.
        auto valid = extra > 0 && i + static_cast<size_t> (extra) < size;

        if (valid)
        {
            for (int k = 1; k <= extra; ++k)
            {
                const auto next = bytes[i + static_cast<size_t> (k)];

                if ((next & 0xc0) != 0x80)
                {
                    valid = false;
                    break;
                }

                c = (c << 6) | (next & 0x3fu);
            }
        }

        // The bytes 0xc0 0xaf would give 0x2f, which is below the minimum of 0x80 and so refused.
        // 0xed 0xa0 0x80 gives the surrogate 0xd800 and is refused too.
        valid = valid && c >= minimum && isValidScalar (c);

        if (! valid)
        {
            if (! lenient)
                return false;

            out.add (replacementCharacter);
            // Steps over one byte only, so a good character right after a broken sequence is kept:
            // 0xe2 0x82 0x41 gives two replacements and then "A".
            ++i;
            continue;
        }

        out.add (c);
        i += static_cast<size_t> (extra) + 1;
    }

    return true;
}

void decodeUtf16 (const std::uint8_t* bytes, size_t size, bool bigEndian, TextBuilder& out, bool& sawNul)
{
    // Reads two bytes, so index + 1 must lie inside the data; the loop and the pair test below
    // ensure this.
    const auto unitAt = [&] (size_t index)
    {
        const auto a = bytes[index], b = bytes[index + 1];
        return static_cast<std::uint32_t> (bigEndian ? (a << 8) | b : (b << 8) | a);
    };

    size_t i = 0;

    for (; i + 1 < size; i += 2)
    {
        const auto unit = unitAt (i);

        if (unit == 0)
        {
            sawNul = true;
            continue;
        }

        // A high surrogate needs a whole second unit after it. If that is missing or is not a low
        // surrogate, the high one alone becomes a replacement character and the next unit is read
        // on its own.
        if (unit >= 0xd800 && unit <= 0xdbff && i + 3 < size)
        {
            const auto low = unitAt (i + 2);

            if (low >= 0xdc00 && low <= 0xdfff)
            {
                // Each half carries ten bits: 0xd83d and 0xde00 give 0x10000 + 0xf400 + 0x200 =
                // 0x1f600. The extra step of 2 skips the low half, and the loop adds the other 2.
                out.add (0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                i += 2;
                continue;
            }
        }

        out.add (unit >= 0xd800 && unit <= 0xdfff ? replacementCharacter : unit);
    }

    if (i < size)
        out.add (replacementCharacter); // an odd trailing byte: a truncated file
}

// Cannot fail, because each byte has a character. Only 0x80 to 0x9f need the table; from 0xa0 up,
// byte and Unicode value are the same.
void decodeWindows1252 (const std::uint8_t* bytes, size_t size, TextBuilder& out, bool& sawNul)
{
    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = bytes[i];

        if (byte == 0)
            sawNul = true;
        else if (byte >= 0x80 && byte < 0xa0)
            out.add (windows1252High[static_cast<size_t> (byte - 0x80)]);
        else
            out.add (byte);
    }
}

} // namespace

std::optional<TextEncoding> parseTextEncoding (const juce::String& name)
{
    // Dropping hyphens, underscores and spaces makes "UTF-16 LE", "utf_16le" and "utf16le" the
    // same key.
    const auto key = name.trim().toLowerCase().removeCharacters ("-_ ");

    if (key == "auto" || key == "automatic")
        return TextEncoding::automatic;
    if (key == "utf8")
        return TextEncoding::utf8;
    if (key == "utf16le")
        return TextEncoding::utf16le;
    if (key == "utf16be")
        return TextEncoding::utf16be;
    if (key == "windows1252" || key == "cp1252" || key == "latin1")
        return TextEncoding::windows1252;

    return std::nullopt;
}

juce::String describeTextEncoding (TextEncoding encoding)
{
    switch (encoding)
    {
        case TextEncoding::automatic:
            return "auto";
        case TextEncoding::utf8:
            return "utf-8";
        case TextEncoding::utf16le:
            return "utf-16le";
        case TextEncoding::utf16be:
            return "utf-16be";
        case TextEncoding::windows1252:
            return "windows-1252";
    }

    return "auto";
}

DecodedText decodeMarkerText (const void* data, size_t size, TextEncoding encoding)
{
    DecodedText result;
    const auto* bytes = static_cast<const std::uint8_t*> (data);

    // Empty input is valid and gives empty text without an error. Automatic is reported as UTF-8,
    // so the result names a definite encoding.
    if (bytes == nullptr || size == 0)
    {
        result.encoding = encoding == TextEncoding::automatic ? TextEncoding::utf8 : encoding;
        return result;
    }

    // UTF-16 is recognised only by its byte-order mark. Without one, automatic stays set and leads
    // to the UTF-8 trial below.
    if (encoding == TextEncoding::automatic)
    {
        if (hasUtf16LeBom (bytes, size))
            encoding = TextEncoding::utf16le;
        else if (hasUtf16BeBom (bytes, size))
            encoding = TextEncoding::utf16be;
    }

    // Held by pointer so that a failed UTF-8 trial can drop its partial output for a fresh
    // builder.
    auto out = std::make_unique<TextBuilder> (size);
    bool sawNul = false;
    result.encoding = encoding;

    switch (encoding)
    {
        case TextEncoding::utf16le:
        case TextEncoding::utf16be:
        {
            const auto bigEndian = encoding == TextEncoding::utf16be;
            // Only the mark of the chosen byte order is skipped; without it, decoding starts at
            // the first byte.
            const auto bom = bigEndian ? hasUtf16BeBom (bytes, size) : hasUtf16LeBom (bytes, size);
            const auto skip = bom ? size_t { 2 } : size_t { 0 };
            decodeUtf16 (bytes + skip, size - skip, bigEndian, *out, sawNul);
            break;
        }
        case TextEncoding::utf8:
        case TextEncoding::automatic:
        {
            const auto skip = hasUtf8Bom (bytes, size) ? size_t { 3 } : size_t { 0 };
            result.encoding = TextEncoding::utf8;

            // Lenient only when the caller asked for UTF-8. Under automatic, a single malformed
            // sequence has to fail, since that is what leads to Windows-1252.
            if (decodeUtf8 (bytes + skip, size - skip, encoding == TextEncoding::utf8, *out, sawNul))
                break;

            // Not UTF-8: the one single-byte code page left to try decodes every byte.
            result.encoding = TextEncoding::windows1252;
            out = std::make_unique<TextBuilder> (size);
            // Clears what the abandoned trial may have seen, so the flag describes the second pass
            // alone.
            sawNul = false;
            decodeWindows1252 (bytes, size, *out, sawNul);
            break;
        }
        case TextEncoding::windows1252:
            decodeWindows1252 (bytes, size, *out, sawNul);
            break;
    }

    // The text stays empty in this case, so callers must look at error first. ASCII text in UTF-16
    // without a byte-order mark ends here under automatic, as every second byte is zero.
    if (sawNul)
    {
        result.error = "not a text file (it holds NUL bytes; UTF-16 needs a byte-order mark or --encoding)";
        return result;
    }

    result.text = out->build();
    return result;
}

// Accepts "\n", "\r" and "\r\n" as line ends, even mixed, and numbers lines from 1. Blank lines
// are kept so that the numbers match the file.
std::vector<NumberedLine> splitNumberedLines (const std::string& text)
{
    std::vector<NumberedLine> lines;
    size_t start = 0;
    int number = 1;

    // Runs one step past the last character so that the final line is added without a line end.
    // Empty text thus gives one empty line, and text that ends in a line break gives an empty last
    // line.
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n')
            continue;

        lines.push_back ({ text.substr (start, i - start), number++ });

        // Skips the second half of "\r\n", which would otherwise count as another, empty line.
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
            ++i;

        start = i + 1;
    }

    return lines;
}

// Gives nothing for malformed input or a NUL, with no fallback to another encoding and no
// replacement characters.
std::optional<juce::String> decodeStrictUtf8 (const void* data, size_t size)
{
    TextBuilder out (size);
    bool sawNul = false;

    if (! decodeUtf8 (static_cast<const std::uint8_t*> (data), size, false, out, sawNul) || sawNul)
        return std::nullopt;

    return out.build();
}

} // namespace brevicue
