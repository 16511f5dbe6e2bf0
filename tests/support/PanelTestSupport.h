#pragma once

#include "EmbeddedAssets.h"
#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevicue::test
{

/** An AppLookAndFeel dressed as the main screen dresses it, with the four embedded faces. */
class EmbeddedFacesLookAndFeel : public theme::AppLookAndFeel
{
public:
    EmbeddedFacesLookAndFeel()
        : faces (loadEmbeddedFaces())
        , uiTypeface (faces.ui)
        , numericTypeface (faces.numeric)
    {
        useEmbeddedFaces (faces);
    }

    EmbeddedFaces faces;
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
