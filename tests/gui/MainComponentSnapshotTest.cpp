#include "MainComponentTestAccess.h"

#include <gtest/gtest.h>

using brevicue::CalcMode;
using brevicue::MainComponent;
using brevicue::MainComponentTestAccess;
using brevicue::SegmentData;
using brevicue::test::pumpMessageLoop;
namespace theme = brevicue::theme;

namespace
{
juce::File snapshotFolder()
{
    return juce::File (BREVICUE_TEST_OUTPUT_DIR);
}

/** Renders the screen and keeps the picture for a person to look at. */
juce::Image renderToPng (MainComponent& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

    const auto folder = snapshotFolder();
    EXPECT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile (name);
    file.deleteFile();

    juce::PNGImageFormat png;
    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk()) << file.getFullPathName();
    EXPECT_TRUE (png.writeImageToStream (image, stream)) << file.getFullPathName();
    return image;
}

/** True when a colour is clearly greener than it is red, like the accent colours. */
bool isAccentGreen (juce::Colour colour)
{
    return colour.getGreen() > colour.getRed() + 20;
}
} // namespace

TEST (MainComponentSnapshot, RendersTheDefaultScreen)
{
    MainComponent component;
    const auto image = renderToPng (component, "main_default_1280x860.png");

    ASSERT_EQ (image.getWidth(), 1280);
    ASSERT_EQ (image.getHeight(), 860);

    // The short green accent bar under the header's left end, and the background beside it.
    EXPECT_TRUE (isAccentGreen (image.getPixelAt (60, 91)));
    EXPECT_FALSE (isAccentGreen (image.getPixelAt (700, 100)));

    // The opaque background covers every corner.
    for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (1279, 859) })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 255);
}

TEST (MainComponentSnapshot, RendersAPerfectFitScreen)
{
    MainComponent component;
    MainComponentTestAccess access { component };
    access.state().updateActiveSegment (
        [] (SegmentData& s)
        {
            s.mode = CalcMode::perfectFit;
            s.endTimecode = "00:00:11:07";
            s.tempoBpm = 117.0;
        });
    access.state().addSegment();
    access.state().updateActiveSegment ([] (SegmentData& s) { s.endTimecode = "00:00:05:00"; });
    access.state().setActiveIndex (0);
    pumpMessageLoop();
    ASSERT_TRUE (access.resultBox().getResult().isPerfectFit);

    const auto image = renderToPng (component, "main_perfect_fit_1280x860.png");
    ASSERT_EQ (image.getWidth(), 1280);

    // The selected mode button is filled with the accent colour.
    auto& button = access.modeSelector().getButton (3);
    const auto perfectFitButton = component.getLocalArea (&button, button.getLocalBounds()).getCentre();
    EXPECT_TRUE (isAccentGreen (image.getPixelAt (perfectFitButton.x + 50, perfectFitButton.y)));
}
