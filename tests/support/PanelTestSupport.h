#pragma once

#include "BinaryData.h"
#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevicue::test
{

/** An AppLookAndFeel dressed as the main screen dresses it: the embedded UI face as the default
    sans-serif and the embedded numeric face. */
class EmbeddedFacesLookAndFeel : public theme::AppLookAndFeel
{
public:
    EmbeddedFacesLookAndFeel()
        : uiTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::InterVariable_ttf,
                                                               (size_t) BinaryData::InterVariable_ttfSize))
        , numericTypeface (juce::Typeface::createSystemTypefaceFor (
              BinaryData::JetBrainsMono_ttf, (size_t) BinaryData::JetBrainsMono_ttfSize))
    {
        if (uiTypeface != nullptr)
            setDefaultSansSerifTypeface (uiTypeface);

        if (numericTypeface != nullptr)
            setNumericTypeface (numericTypeface);
    }

    juce::Typeface::Ptr uiTypeface, numericTypeface;
};

/** Renders components the way the main screen shows them and writes the result as PNG files
    under the test output folder, for people to look at. While it lives, its look-and-feel is
    the default one, so that fonts named only by family resolve to the embedded faces. */
class PanelSnapshotWriter
{
public:
    PanelSnapshotWriter()
    {
        juce::Typeface::clearTypefaceCache();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~PanelSnapshotWriter()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    static juce::File getOutputDirectory()
    {
        auto directory = juce::File (BREVICUE_TEST_OUTPUT_DIR).getChildFile ("panels");
        directory.createDirectory();
        return directory;
    }

    /** Paints the component, with a margin of the screen's background around it. */
    juce::Image render (juce::Component& component, int margin = 16)
    {
        component.setLookAndFeel (&lookAndFeel);
        const auto bounds = component.getLocalBounds().expanded (margin);
        juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            juce::Graphics g (image);
            g.setGradientFill (theme::verticalGradient (bounds.withZeroOrigin().toFloat(),
                                                        theme::backgroundMid, theme::background));
            g.fillAll();
            g.setOrigin (margin, margin);
            component.paintEntireComponent (g, true);
        }
        component.setLookAndFeel (nullptr);
        return image;
    }

    /** Writes the image and returns the file, or an empty File when writing failed. */
    static juce::File writePng (const juce::Image& image, const juce::String& name)
    {
        auto file = getOutputDirectory().getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return {};

        return file;
    }

    EmbeddedFacesLookAndFeel lookAndFeel;
};

} // namespace brevicue::test
