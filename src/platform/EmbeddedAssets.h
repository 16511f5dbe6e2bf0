#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace brevicue
{

/** The typefaces the program carries, one per family and weight it draws. A face whose bytes could
    not be read is null; whoever draws with the set falls back to the family's regular face, and
    without that to the platform's default. */
struct EmbeddedFaces
{
    juce::Typeface::Ptr ui;          // Inter, the variable font at its default (regular) instance
    juce::Typeface::Ptr uiBold;      // Inter Bold
    juce::Typeface::Ptr numeric;     // JetBrains Mono Regular
    juce::Typeface::Ptr numericBold; // JetBrains Mono Bold
};

/** Starts loading the embedded typefaces and the wordmark on a worker thread, for a main window
    about to be built: before it makes the first typeface, the framework reads every font file
    installed on the system, which would otherwise hold up the window while its frame is made.
    The next loadEmbeddedFaces and loadEmbeddedWordmark take what was loaded, waiting for it. Call
    it on the message thread, before anything draws or measures text; where the framework's
    typeface list may not be filled off the message thread, only the wordmark is loaded ahead. */
void preloadEmbeddedAssets();

/** The four embedded typefaces. */
EmbeddedFaces loadEmbeddedFaces();

/** The wordmark shown in the header; invalid when its bytes do not decode. */
juce::Image loadEmbeddedWordmark();

/** The window's 128-pixel application icon; invalid when its bytes do not decode. */
juce::Image loadEmbeddedWindowIcon();

/** A typeface made from the bytes of a font file; null when they are no font that can be read. */
juce::Typeface::Ptr loadEmbeddedTypeface (const void* data, std::size_t size);

/** An image decoded from the bytes of a PNG file; invalid when they are no PNG that decodes. */
juce::Image loadEmbeddedPng (const void* data, std::size_t size);

} // namespace brevicue
