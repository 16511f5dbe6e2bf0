// Holds the main screen to committed reference pictures, pixel for pixel, at the window's default,
// minimum and maximum sizes and in the states the manual shows. Any change to what the screen
// draws fails here; when the change is meant, regenerate the pictures with
//   BREVICUE_UPDATE_REFERENCE_IMAGES=1 brevicue_gui_tests --gtest_filter='*MainScreenPixelIdentity*'
// and look at them before committing. Text rasterisation differs between framework versions, so
// the pictures are kept per major version; a version without its own pictures skips the check.
// The pictures show the screen as it was before the Find Tempo button joined the footer: every pixel
// outside that button's rectangle must still be what it was.

#include "MainComponentTestAccess.h"

#include <gtest/gtest.h>

#include <functional>

using brevicue::CalcMode;
using brevicue::MainComponent;
using brevicue::MainComponentTestAccess;
using brevicue::SegmentData;
using brevicue::test::pumpMessageLoop;

namespace
{
juce::File referenceFolder()
{
    return juce::File (BREVICUE_SOURCE_DIR)
        .getChildFile ("tests/gui/reference-images")
        .getChildFile ("juce" + juce::String (JUCE_MAJOR_VERSION));
}

juce::File outputFolder()
{
    return juce::File (BREVICUE_TEST_OUTPUT_DIR).getChildFile ("pixel-identity");
}

bool updatingReferences()
{
    return juce::SystemStats::getEnvironmentVariable ("BREVICUE_UPDATE_REFERENCE_IMAGES", {}).isNotEmpty();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

struct PixelDifference
{
    int count = 0;
    juce::Point<int> first;
};

PixelDifference comparePixels (const juce::Image& actual, const juce::Image& expected,
                               juce::Rectangle<int> leftOut)
{
    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
    PixelDifference difference;

    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
            if (! leftOut.contains (x, y) &&
                a.getPixelColour (x, y).getARGB() != b.getPixelColour (x, y).getARGB())
                if (difference.count++ == 0)
                    difference.first = { x, y };

    return difference;
}

void showPerfectFit (MainComponentTestAccess& access)
{
    access.state().updateActiveSegment (
        [] (SegmentData& s)
        {
            s.mode = CalcMode::perfectFit;
            s.endTimecode = "00:00:07:00";
        });
}

/** Duration input on, in Tempo mode: the other toggle and another mode button lit. */
void showDurationInputInTempoMode (MainComponentTestAccess& access)
{
    access.state().updateActiveSegment (
        [] (SegmentData& s)
        {
            s.mode = CalcMode::tempo;
            s.useDuration = true;
            s.durationSeconds = 12.5;
        });
}

/** A forward hit point, a reverse one and a standalone one, the second shown in musical mode. */
void showChainInMusicalMode (MainComponentTestAccess& access)
{
    auto& state = access.state();
    state.addSegment();
    state.updateActiveSegment ([] (SegmentData& s) { s.endTimecode = "00:00:15:12"; });
    state.addSegment();
    state.updateActiveSegment ([] (SegmentData& s) { s.endTimecode = "00:00:12:00"; });
    state.addSegment();
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.chained = false;
            s.endTimecode = "00:00:20:00";
        });
    state.setActiveIndex (1);
    state.updateActiveSegment ([] (SegmentData& s) { s.musicalMode = true; });
}

struct PixelCase
{
    const char* name;
    int width;
    int height;
    std::function<void (MainComponentTestAccess&)> prepare;
};

std::ostream& operator<< (std::ostream& stream, const PixelCase& pixelCase)
{
    return stream << pixelCase.name;
}
} // namespace

class MainScreenPixelIdentity : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P (MainScreenPixelIdentity, DrawsTheReferencePicture)
{
    const auto& param = GetParam();
    MainComponent component;
    MainComponentTestAccess access { component };
    component.setSize (param.width, param.height);
    if (param.prepare)
        param.prepare (access);
    pumpMessageLoop();

    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f)
                           .convertedToFormat (juce::Image::ARGB);
    const auto fileName = juce::String (param.name) + ".png";
    const auto referenceFile = referenceFolder().getChildFile (fileName);

    if (updatingReferences())
    {
        ASSERT_TRUE (writePng (image, referenceFile)) << referenceFile.getFullPathName();
        return;
    }

    if (! referenceFolder().isDirectory())
        GTEST_SKIP() << "no reference pictures for this framework version in "
                     << referenceFolder().getFullPathName();

    ASSERT_TRUE (referenceFile.existsAsFile()) << referenceFile.getFullPathName();
    const auto reference =
        juce::ImageFileFormat::loadFrom (referenceFile).convertedToFormat (juce::Image::ARGB);
    ASSERT_TRUE (reference.isValid()) << referenceFile.getFullPathName();
    ASSERT_EQ (image.getBounds(), reference.getBounds());

    const auto difference = comparePixels (image, reference, access.findTempoButton().getBounds());
    if (difference.count != 0)
    {
        const auto actualFile = outputFolder().getChildFile (fileName);
        writePng (image, actualFile);
        ADD_FAILURE() << difference.count << " pixels differ from " << referenceFile.getFullPathName()
                      << ", the first at (" << difference.first.x << ", " << difference.first.y
                      << "); this build's picture: " << actualFile.getFullPathName();
    }
}

INSTANTIATE_TEST_SUITE_P (
    ReferenceSizesAndStates, MainScreenPixelIdentity,
    ::testing::Values (PixelCase { "default_1280x860", 1280, 860, {} },
                       PixelCase { "minimum_1100x860", 1100, 860, {} },
                       PixelCase { "maximum_1800x1600", 1800, 1600, {} },
                       PixelCase { "perfect_fit_1280x860", 1280, 860, showPerfectFit },
                       PixelCase { "duration_tempo_1280x860", 1280, 860, showDurationInputInTempoMode },
                       PixelCase { "chain_musical_1280x860", 1280, 860, showChainInMusicalMode },
                       PixelCase { "chain_musical_1100x860", 1100, 860, showChainInMusicalMode }),
    [] (const ::testing::TestParamInfo<PixelCase>& caseInfo) { return std::string (caseInfo.param.name); });
