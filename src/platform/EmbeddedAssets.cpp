#include "EmbeddedAssets.h"

#include "JuceCompat.h"

#include "BinaryData.h"

#if JUCE_LINUX || JUCE_BSD
    #include <ft2build.h>
    #include FT_FREETYPE_H
#endif

// The framework decodes PNG with the system's libpng when it is built without its own copy.
#if ! JUCE_INCLUDE_PNGLIB_CODE && __has_include(<png.h>)
    #include <png.h>
    #define BREVICUE_FRAMEWORK_USES_SYSTEM_LIBPNG 1
#else
    #define BREVICUE_FRAMEWORK_USES_SYSTEM_LIBPNG 0
#endif

#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace brevicue
{

namespace
{
/** Guards against a crash: the framework's FreeType typeface (JUCE 7 on Linux) dereferences a null
    face when FreeType rejects the bytes, so a damaged embedded font would bring the program down
    at start-up. The bytes are tried here first, the same way. */
bool freeTypeReadsFont ([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t size)
{
#if JUCE_LINUX || JUCE_BSD
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const auto opened = size <= static_cast<std::size_t> (std::numeric_limits<FT_Long>::max()) &&
                        FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data),
                                            static_cast<FT_Long> (size), 0, &face) == 0;
    if (face != nullptr)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return opened;
#else
    return true;
#endif
}

#if BREVICUE_FRAMEWORK_USES_SYSTEM_LIBPNG
/** Guards against a crash: built against the system's libpng, the framework's decoder returns from
    libpng's error handler instead of leaving it, which crashes on a damaged image. This decodes an
    8-bit PNG with alpha straight into an ARGB image with libpng's simplified reader, whose error
    handling is self-contained, so one decode both checks and reads the bytes. The pixels are those
    of the framework's decoder: premultiplied, no gamma conversion (a file without a gamma chunk of
    its own is read as sRGB). Anything else (no alpha, 16 bits) is checked here and then read by
    the framework. Returns the image, or nullopt for bytes that are not a whole PNG. */
std::optional<juce::Image> decodePngWithLibpng (const void* data, std::size_t size)
{
    constexpr png_uint_32 largestSide = 16384;
    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&png, data, size) == 0)
        return std::nullopt;

    if (png.width == 0 || png.height == 0 || png.width > largestSide || png.height > largestSide)
    {
        png_image_free (&png);
        return std::nullopt;
    }

    const auto eightBitWithAlpha =
        (png.format & PNG_FORMAT_FLAG_ALPHA) != 0 && (png.format & PNG_FORMAT_FLAG_LINEAR) == 0;

    if (! eightBitWithAlpha)
    {
        // Checked in a buffer of its own; the caller lets the framework read it.
        png.format = PNG_FORMAT_RGBA;
        std::vector<png_byte> pixels (PNG_IMAGE_SIZE (png));
        const auto decoded = png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr) != 0;
        png_image_free (&png);
        return decoded ? std::optional<juce::Image> (juce::Image()) : std::nullopt;
    }

    #if JUCE_BIG_ENDIAN
    png.format = PNG_FORMAT_ARGB;
    #else
    png.format = PNG_FORMAT_BGRA; // the byte order of PixelARGB in memory
    #endif

    juce::Image image (juce::Image::ARGB, static_cast<int> (png.width), static_cast<int> (png.height), false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    if (bitmap.pixelStride != 4 ||
        png_image_finish_read (&png, nullptr, bitmap.data, static_cast<png_int_32> (bitmap.lineStride),
                               nullptr) == 0)
    {
        png_image_free (&png);
        return std::nullopt;
    }

    for (int y = 0; y < bitmap.height; ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (bitmap.getLinePointer (y));
        for (int x = 0; x < bitmap.width; ++x)
            pixel[x].premultiply();
    }

    return image;
}
#endif

juce::Typeface::Ptr loadTypefaceResource (const char* data, int size)
{
    return loadEmbeddedTypeface (data, static_cast<std::size_t> (size));
}

juce::Image loadPngResource (const char* data, int size)
{
    return loadEmbeddedPng (data, static_cast<std::size_t> (size));
}

EmbeddedFaces loadFacesNow()
{
    return { loadTypefaceResource (BinaryData::InterVariable_ttf, BinaryData::InterVariable_ttfSize),
             loadTypefaceResource (BinaryData::InterBold_otf, BinaryData::InterBold_otfSize),
             loadTypefaceResource (BinaryData::JetBrainsMono_ttf, BinaryData::JetBrainsMono_ttfSize),
             loadTypefaceResource (BinaryData::JetBrainsMonoBold_ttf,
                                   BinaryData::JetBrainsMonoBold_ttfSize) };
}

juce::Image loadWordmarkNow()
{
    return loadPngResource (BinaryData::quorlend_logo_png, BinaryData::quorlend_logo_pngSize);
}

/** What preloadEmbeddedAssets started; each is taken once. */
struct Preloaded
{
    std::mutex mutex;
    std::future<EmbeddedFaces> faces;
    std::future<juce::Image> wordmark;
};

Preloaded& preloaded()
{
    static Preloaded instance;
    return instance;
}

template <typename Value>
std::optional<Value> takePreloaded (std::future<Value> Preloaded::*slot)
{
    std::future<Value> taken;
    {
        auto& shared = preloaded();
        const std::lock_guard<std::mutex> lock (shared.mutex);
        taken = std::move (shared.*slot);
    }

    if (! taken.valid())
        return std::nullopt;
    return taken.get();
}
} // namespace

void preloadEmbeddedAssets()
{
    auto& shared = preloaded();
    const std::lock_guard<std::mutex> lock (shared.mutex);
    if (shared.faces.valid() || shared.wordmark.valid())
        return;

    try
    {
        if constexpr (compat::typefacesCanBeMadeOffTheMessageThread)
        {
            std::promise<EmbeddedFaces> faces;
            shared.faces = faces.get_future();
            shared.wordmark = std::async (std::launch::async,
                                          [faces = std::move (faces)]() mutable
                                          {
                                              faces.set_value (loadFacesNow());
                                              return loadWordmarkNow();
                                          });
        }
        else
        {
            shared.wordmark = std::async (std::launch::async, loadWordmarkNow);
        }
    }
    catch (const std::system_error&)
    {
        // No thread to spare: everything is loaded when it is asked for.
        shared.faces = {};
        shared.wordmark = {};
    }
}

EmbeddedFaces loadEmbeddedFaces()
{
    if (auto faces = takePreloaded (&Preloaded::faces))
        return *faces;
    return loadFacesNow();
}

juce::Image loadEmbeddedWordmark()
{
    if (auto wordmark = takePreloaded (&Preloaded::wordmark))
        return *wordmark;
    return loadWordmarkNow();
}

juce::Image loadEmbeddedWindowIcon()
{
    return loadPngResource (BinaryData::brevicue_icon_png, BinaryData::brevicue_icon_pngSize);
}

juce::Typeface::Ptr loadEmbeddedTypeface (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0 || ! freeTypeReadsFont (data, size))
        return {};

    return juce::Typeface::createSystemTypefaceFor (data, size);
}

juce::Image loadEmbeddedPng (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    juce::MemoryInputStream stream (data, size, false);
    juce::PNGImageFormat png;

    if (! png.canUnderstand (stream))
        return {};

#if BREVICUE_FRAMEWORK_USES_SYSTEM_LIBPNG
    const auto decoded = decodePngWithLibpng (data, size);
    if (! decoded.has_value())
        return {};
    if (decoded->isValid())
        return *decoded;
#endif

    stream.setPosition (0);
    return png.decodeImage (stream);
}

} // namespace brevicue
