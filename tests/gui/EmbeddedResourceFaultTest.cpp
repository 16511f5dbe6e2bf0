// The main screen decodes four embedded typefaces and the wordmark once, at construction. Bytes
// that are no font or no image must leave the typeface null and the image invalid, without a
// crash, so that the screen falls back to the faces it asks for by name and draws no wordmark.

#include "BinaryData.h"
#include "EmbeddedAssets.h"
#include "Theme.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace brevicue
{
namespace
{
// Copies the embedded bytes into a block of its own, so a test can spoil or shorten them without
// touching the data linked into the program. The size is cast because the braced return would
// reject a narrowing from int.
juce::MemoryBlock bytesOf (const void* data, int size)
{
    return { data, static_cast<size_t> (size) };
}

/** A real font file spoiled in the ways a bad build or a bad copy spoils one. */
std::vector<std::pair<juce::String, juce::MemoryBlock>> spoiledFonts()
{
    const auto font = bytesOf (BinaryData::JetBrainsMono_ttf, BinaryData::JetBrainsMono_ttfSize);
    const auto boldUi = bytesOf (BinaryData::InterBold_otf, BinaryData::InterBold_otfSize);
    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases;

    // A font file opens with a 12-byte header that holds a table count. Kept alone, it announces
    // tables whose records are not there.
    cases.emplace_back ("the bold UI face's header alone", juce::MemoryBlock (boldUi.getData(), 12));

    cases.emplace_back ("the header alone", juce::MemoryBlock (font.getData(), 12));
    // 300 bytes hold the 12-byte header and up to 18 table records of 16 bytes each (12 + 18 * 16
    // = 300), while most of the data the records point to lies beyond the end.
    cases.emplace_back ("cut after the table directory", juce::MemoryBlock (font.getData(), 300));

    auto directoryZeroed = font;
    // Zeroing comes first and the four bytes of the version tag are put back afterwards, so the
    // tag is still accepted but the table count behind it reads zero.
    directoryZeroed.fillWith (0);
    directoryZeroed.copyFrom (font.getData(), 0, 4);
    cases.emplace_back ("every table gone", directoryZeroed);

    // Only the first four bytes differ from the real font, so a refusal here can only come from
    // the tag.
    auto wrongVersion = font;
    wrongVersion.copyFrom ("WOFF", 0, 4);
    cases.emplace_back ("an unknown format tag", wrongVersion);

    juce::MemoryBlock noise (4096);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random (7);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = static_cast<char> (random() & 0xff);
    cases.emplace_back ("noise", noise);

    cases.emplace_back ("an image",
                        bytesOf (BinaryData::quorlend_logo_png, BinaryData::quorlend_logo_pngSize));
    // Four bytes without the terminating zero, which is shorter than even the font header.
    cases.emplace_back ("a word", juce::MemoryBlock ("font", 4));
    return cases;
}

TEST (EmbeddedResources, TheShippedFontsAndImagesDecode)
{
    const auto faces = loadEmbeddedFaces();
    const struct
    {
        const char* what;
        juce::Typeface::Ptr face;
        const char* family;
        const char* style;
    } cases[] {
        { "UI", faces.ui, "Inter", "Regular" },
        { "UI bold", faces.uiBold, "Inter", "Bold" },
        { "numeric", faces.numeric, "JetBrains Mono", "Regular" },
        { "numeric bold", faces.numericBold, "JetBrains Mono", "Bold" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Stops before the null pointer would be dereferenced by the two checks below.
        ASSERT_NE (c.face, nullptr);
        EXPECT_EQ (c.face->getName(), c.family);
        EXPECT_EQ (c.face->getStyle(), c.style);
    }

    EXPECT_TRUE (loadEmbeddedWordmark().isValid());
    // An invalid image has empty bounds, so this one comparison covers both a failed decode and a
    // wrong size.
    EXPECT_EQ (loadEmbeddedWindowIcon().getBounds(), juce::Rectangle<int> (128, 128));
}

// The application loads them ahead, on a worker, while its window is built; what the main screen
// then takes must be what it would have loaded itself, and a later screen loads its own.
TEST (EmbeddedResources, LoadedAheadTheyAreTheSameAndTakenOnce)
{
    // The test adds no wait between this call and the two loads, so they have to give the right
    // result whether or not the preloading is done by then.
    preloadEmbeddedAssets();
    const auto faces = loadEmbeddedFaces();
    const auto wordmark = loadEmbeddedWordmark();

    // Decoded straight from the bytes, this is the reference for the wordmark. The bounds are
    // compared before the pixels so that both images are read at the same valid positions.
    const auto direct = loadEmbeddedPng (BinaryData::quorlend_logo_png, BinaryData::quorlend_logo_pngSize);
    ASSERT_TRUE (wordmark.isValid());
    ASSERT_EQ (wordmark.getBounds(), direct.getBounds());
    for (int y = 0; y < direct.getHeight(); ++y)
        for (int x = 0; x < direct.getWidth(); ++x)
            ASSERT_EQ (wordmark.getPixelAt (x, y), direct.getPixelAt (x, y)) << x << ", " << y;

    for (const auto& face : { faces.ui, faces.uiBold, faces.numeric, faces.numericBold })
        ASSERT_NE (face, nullptr);
    EXPECT_EQ (faces.ui->getName(), "Inter");
    EXPECT_EQ (faces.numericBold->getStyle(), "Bold");

    const auto later = loadEmbeddedFaces();
    ASSERT_NE (later.ui, nullptr);
    // The first set is still held in faces, so its typeface cannot have been freed and its address
    // reused. Different pointers therefore prove a newly loaded typeface.
    EXPECT_NE (later.ui.get(), faces.ui.get());
    EXPECT_TRUE (loadEmbeddedWordmark().isValid());
}

TEST (EmbeddedResources, BytesThatAreNoFontGiveNoTypeface)
{
    for (const auto& [what, bytes] : spoiledFonts())
        EXPECT_EQ (loadEmbeddedTypeface (bytes.getData(), bytes.getSize()), nullptr) << what;

    // A null pointer and a valid pointer with no bytes are separate cases: a check for null alone
    // would let the second one through.
    EXPECT_EQ (loadEmbeddedTypeface (nullptr, 0), nullptr);
    EXPECT_EQ (loadEmbeddedTypeface (BinaryData::JetBrainsMono_ttf, 0), nullptr);
}

TEST (EmbeddedResources, BytesThatAreNoImageGiveAnInvalidImageThatDrawsNothing)
{
    const auto png = bytesOf (BinaryData::quorlend_logo_png, BinaryData::quorlend_logo_pngSize);
    // The first 8 bytes of a PNG are its signature, so this block passes for a PNG but has no
    // chunk at all.
    const juce::MemoryBlock headerOnly (png.getData(), 8);
    const juce::MemoryBlock cutShort (png.getData(), png.getSize() / 2);
    const auto font = bytesOf (BinaryData::JetBrainsMono_ttf, BinaryData::JetBrainsMono_ttfSize);
    // The signature stays intact and each later byte is changed, since XOR with a non-zero mask
    // never gives the same value back. The decoder thus gets past the signature and has to fail on
    // the chunks.
    auto spoiled = png;
    for (size_t i = 8; i < spoiled.getSize(); ++i)
        spoiled[i] = static_cast<char> (spoiled[i] ^ 0x5a);

    // The other three blocks are const and this one is not. The cast gives the braced list a
    // single element type, without which it would not compile.
    for (const juce::MemoryBlock* bytes :
         { &headerOnly, &cutShort, &font, static_cast<const juce::MemoryBlock*> (&spoiled) })
    {
        const auto image = loadEmbeddedPng (bytes->getData(), bytes->getSize());
        EXPECT_FALSE (image.isValid());

        juce::ImageComponent logo;
        logo.setImage (image, juce::RectanglePlacement (juce::RectanglePlacement::xLeft |
                                                        juce::RectanglePlacement::yMid |
                                                        juce::RectanglePlacement::onlyReduceInSize));
        logo.setSize (236, 54);
        // The component is not opaque, so the snapshot starts out transparent and a non-zero alpha
        // means that something was drawn. Sampling each third pixel of 236 x 54 checks 79 * 18 =
        // 1422 points.
        const auto drawn = logo.createComponentSnapshot (logo.getLocalBounds());

        for (int y = 0; y < drawn.getHeight(); y += 3)
            for (int x = 0; x < drawn.getWidth(); x += 3)
                ASSERT_EQ (drawn.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
    }

    EXPECT_FALSE (loadEmbeddedPng (nullptr, 0).isValid());
}

// Expects two images of equal size: only the area of the first is walked, so extra rows or columns
// of the second would go unnoticed. The caller asserts equal bounds beforehand.
int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    int different = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                ++different;

    return different;
}

juce::MemoryBlock encodedAsPng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    return stream.getMemoryBlock();
}

/** Every alpha level against colours that premultiplying rounds differently. */
juce::Image everyAlphaLevel (juce::Image::PixelFormat format)
{
    // One column for each alpha value and six rows whose red runs 0, 51, 102 up to 255. Column 128
    // of the last row, for example, gets red 255, green 127, blue 213 and alpha 128.
    juce::Image image (format, 256, 6, true);

    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 6; ++y)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (y * 51), (juce::uint8) (255 - x),
                                            (juce::uint8) (x ^ 0x55), (juce::uint8) x));

    return image;
}

TEST (EmbeddedResources, ImagesDecodeToTheFrameworkDecodersPixels)
{
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] {
        { "wordmark", bytesOf (BinaryData::quorlend_logo_png, BinaryData::quorlend_logo_pngSize) },
        { "application icon", bytesOf (BinaryData::brevicue_icon_png, BinaryData::brevicue_icon_pngSize) },
        { "every alpha level", encodedAsPng (everyAlphaLevel (juce::Image::ARGB)) },
        { "no alpha channel", encodedAsPng (everyAlphaLevel (juce::Image::RGB)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The stream reads the block in place, without a copy, so the block has to outlive it.
        juce::MemoryInputStream stream (c.bytes, false);
        const auto expected = juce::PNGImageFormat().decodeImage (stream);
        const auto actual = loadEmbeddedPng (c.bytes.getData(), c.bytes.getSize());

        // The reference decode is checked as well, because two invalid images would otherwise
        // agree with each other.
        ASSERT_TRUE (expected.isValid());
        ASSERT_TRUE (actual.isValid());
        EXPECT_EQ (actual.getFormat(), expected.getFormat());
        ASSERT_EQ (actual.getBounds(), expected.getBounds());
        EXPECT_EQ (countDifferentPixels (actual, expected), 0);
    }
}

TEST (EmbeddedResources, WithoutTheNumericTypefaceTheFaceIsAskedForByName)
{
    theme::AppLookAndFeel lookAndFeel;
    const auto font = lookAndFeel.numericUiFont (20.0f, juce::Font::plain);

    // The font carries the requested name, while the width shows that text can still be measured
    // with whatever face the request resolves to.
    EXPECT_EQ (font.getTypefaceName(), "JetBrains Mono");
    EXPECT_GT (font.getStringWidthFloat ("00:00:10:00"), 0.0f);
}
} // namespace
} // namespace brevicue
