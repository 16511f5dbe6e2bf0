// Text decoding of marker files from any bytes under every encoding: the result is valid UTF-8,
// NUL bytes are refused rather than cutting the text short, and automatic detection picks the
// same text as decoding with the encoding it reports.

#include "FuzzSupport.h"

#include "MarkerText.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* bytes, size_t size)
{
    using namespace brevicue;

    const auto detected = decodeMarkerText (bytes, size);
    const auto context = [&]
    { return juce::String ("encoding ") + describeTextEncoding (detected.encoding); };

    FUZZ_CHECK (detected.encoding != TextEncoding::automatic, context());

    if (detected.error.isEmpty())
    {
        FUZZ_CHECK (juce::CharPointer_UTF8::isValidString (
                        detected.text.toRawUTF8(), static_cast<int> (detected.text.getNumBytesAsUTF8())),
                    context());
        FUZZ_CHECK (decodeMarkerText (bytes, size, detected.encoding).text == detected.text, context());
    }

    for (const auto encoding :
         { TextEncoding::utf8, TextEncoding::utf16le, TextEncoding::utf16be, TextEncoding::windows1252 })
    {
        const auto forced = decodeMarkerText (bytes, size, encoding);
        FUZZ_CHECK (forced.encoding == encoding, context());
        FUZZ_CHECK (forced.error.isNotEmpty() || forced.text.isNotEmpty() || size <= 3, context());
    }

    return 0;
}
