#pragma once

// The one place that knows which JUCE major version the code is built against. JUCE 8 builds
// fonts from FontOptions and can ask for OpenType features; JUCE 7 has only the Font
// constructors and no feature switches (JetBrains Mono's figures are tabular by design, so the
// numeric face still lines its digits up there).

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace brevicue::compat
{

#if JUCE_MAJOR_VERSION >= 8

/** Whether the embedded typefaces may be made on a worker thread while the message thread builds
    the window (see the JUCE 7 branch). Not established for this version: they are made on the
    message thread. */
inline constexpr bool typefacesCanBeMadeOffTheMessageThread = false;

inline constexpr juce::FontFeatureTag tabularFigures { "tnum" };

/** The default sans-serif face (as resolved by the look-and-feel) at a height and style. */
inline juce::Font makeDefaultFont (float height, int styleFlags)
{
    return juce::Font (juce::FontOptions (height, styleFlags));
}

/** A face chosen by family name, with tabular figures. */
inline juce::Font makeTabularFont (const juce::String& family, float height, int styleFlags)
{
    return juce::Font (juce::FontOptions (family, height, styleFlags).withFeatureEnabled (tabularFigures));
}

/** The given typeface in a named style, with tabular figures. Options that carry a typeface
    ignore a style name, so another style of the same family is looked up by name instead. */
inline juce::Font makeTabularFont (const juce::Typeface::Ptr& typeface, float height,
                                   const juce::String& styleName)
{
    const auto options = styleName == typeface->getStyle()
                             ? juce::FontOptions (typeface).withHeight (height)
                             : juce::FontOptions (typeface->getName(), styleName, height);
    return juce::Font (options.withFeatureEnabled (tabularFigures));
}

/** Width of the bounding box of one line of shaped glyphs, whitespace included. */
inline float measureLineWidth (const juce::Font& font, const juce::String& text)
{
    return juce::GlyphArrangement::getStringWidth (font, text);
}

#else

/** The framework's list of typefaces is not guarded against two threads. On Linux it is made when
    the first typeface is made, and the window's own construction never touches it (a breakpoint
    on the list shows the main component's embedded faces as its first user), so a worker may
    make the faces while the message thread builds the window, as long as the main component
    waits for them before it draws or measures text. */
inline constexpr bool typefacesCanBeMadeOffTheMessageThread = JUCE_LINUX != 0;

inline juce::Font makeDefaultFont (float height, int styleFlags)
{
    return juce::Font (height, styleFlags);
}

inline juce::Font makeTabularFont (const juce::String& family, float height, int styleFlags)
{
    return juce::Font (family, height, styleFlags);
}

inline juce::Font makeTabularFont (const juce::Typeface::Ptr& typeface, float height,
                                   const juce::String& styleName)
{
    // Changing the style of a typeface-backed font drops the typeface, so only the typeface's
    // own style keeps it; another style is looked up by family name.
    if (styleName == typeface->getStyle())
        return juce::Font (typeface).withHeight (height);

    return juce::Font (typeface->getName(), styleName, height);
}

inline float measureLineWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, 0.0f);
    return arrangement.getBoundingBox (0, -1, true).getWidth();
}

#endif

} // namespace brevicue::compat
