// A field keeps what the user typed while it has the focus. When the segment that text was typed
// for is removed before the field lets go of the focus, the commit has nowhere to land; the field
// must then show the active segment again instead of keeping the text of a segment that is gone.

#include "MainComponentTestAccess.h"

#include <gtest/gtest.h>

namespace brevicue
{
namespace
{
using test::pumpMessageLoop;

class FieldOfRemovedSegment : public ::testing::Test
{
protected:
    MainComponent component;
    MainComponentTestAccess access { component };

    void SetUp() override
    {
        test::allowDesktopWindowsWithoutAWindowManager();
        component.addToDesktop (0);
        component.setVisible (true);
        pumpMessageLoop (50);

        access.state().addSegment();
        ASSERT_TRUE (test::deliverPendingMessages());
    }

    void TearDown() override { component.removeFromDesktop(); }

    void focus (juce::TextEditor& editor)
    {
        editor.grabKeyboardFocus();
        pumpMessageLoop();
        ASSERT_TRUE (editor.hasKeyboardFocus (true)) << "no keyboard focus on this display";
    }
};

TEST_F (FieldOfRemovedSegment, ShowsTheActiveSegmentOnceItLosesTheFocus)
{
    struct Case
    {
        juce::TextEditor& editor;
        juce::String typed;
        juce::String shownAfterwards;
    };

    const Case cases[] = {
        { access.tempoEditor(), "77", "120.000" },
        { access.numeratorEditor(), "7", "4" },
        { access.endEditor(), "00:00:20:00", "00:00:10:00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        access.state().addSegment();
        ASSERT_TRUE (test::deliverPendingMessages());

        ASSERT_NO_FATAL_FAILURE (focus (c.editor));
        test::typeText (c.editor, c.typed);

        access.state().removeActiveSegment();
        ASSERT_TRUE (test::deliverPendingMessages());
        EXPECT_EQ (c.editor.getText(), c.typed) << "the focused field keeps what was typed";

        ASSERT_NO_FATAL_FAILURE (focus (access.startEditor()));
        ASSERT_TRUE (test::deliverPendingMessages());

        EXPECT_EQ (c.editor.getText(), c.shownAfterwards);
    }

    EXPECT_EQ (access.state().getSegments().size(), 2u);
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 120.0);
    EXPECT_EQ (access.segment().timeSignature.numerator, 4);
}
} // namespace
} // namespace brevicue
