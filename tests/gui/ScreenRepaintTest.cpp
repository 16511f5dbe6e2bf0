// The main screen repaints only what a change touched. After each change the window paints just
// the regions that were invalidated over what it showed before; the result must be exactly a fresh
// paint of the whole window drawn from scratch (a region that changed but was not invalidated, or a
// kept backdrop that was not drawn again, stays stale and fails), at display scale 1 and 2. A
// keystroke must not invalidate the parts of the screen it leaves alone.

#include "MainComponentTestAccess.h"
#include "RepaintRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

using brevicue::CalcMode;
using brevicue::MainComponent;
using brevicue::MainComponentTestAccess;
using brevicue::SegmentData;
using brevicue::test::countPixelsApart;
using brevicue::test::deliverPendingMessages;
using brevicue::test::RepaintRecorder;
using brevicue::test::retypeLastCharacter;

namespace
{
struct RepaintCase
{
    const char* name;
    std::function<void (MainComponentTestAccess&)> change;
    /** The field a keystroke goes to, focused (and drawn so) before the change; none for other
        changes. A keystroke must leave the header and the footer alone. */
    std::function<juce::TextEditor&(MainComponentTestAccess&)> typedField = {};
    /** What the screen shows before the change, past the three hit points. */
    std::function<void (MainComponentTestAccess&)> setUp = {};
};

void choosePerfectFit (MainComponentTestAccess& a)
{
    a.state().updateActiveSegment ([] (SegmentData& s) { s.mode = CalcMode::perfectFit; });
}

void PrintTo (const RepaintCase& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const RepaintCase repaintCases[] = {
    { "TypeIntoEnd", [] (MainComponentTestAccess& a) { retypeLastCharacter (a.endEditor(), "5"); },
      [] (MainComponentTestAccess& a) -> juce::TextEditor& { return a.endEditor(); } },
    { "TypeIntoStart", [] (MainComponentTestAccess& a) { retypeLastCharacter (a.startEditor(), "7"); },
      [] (MainComponentTestAccess& a) -> juce::TextEditor& { return a.startEditor(); } },
    { "TypeIntoTempo", [] (MainComponentTestAccess& a) { retypeLastCharacter (a.tempoEditor(), "9"); },
      [] (MainComponentTestAccess& a) -> juce::TextEditor& { return a.tempoEditor(); } },
    { "TypeIntoBars", [] (MainComponentTestAccess& a) { retypeLastCharacter (a.barsEditor(), "3"); },
      [] (MainComponentTestAccess& a) -> juce::TextEditor& { return a.barsEditor(); } },
    { "TypeIntoEndInPerfectFit", [] (MainComponentTestAccess& a) { retypeLastCharacter (a.endEditor(), "5"); },
      [] (MainComponentTestAccess& a) -> juce::TextEditor& { return a.endEditor(); }, choosePerfectFit },
    { "TypeIntoTempoInPerfectFit", [] (MainComponentTestAccess& a) { retypeLastCharacter (a.tempoEditor(), "9"); },
      [] (MainComponentTestAccess& a) -> juce::TextEditor& { return a.tempoEditor(); }, choosePerfectFit },
    { "ChooseTempoMode", [] (MainComponentTestAccess& a) {
          a.state().updateActiveSegment ([] (SegmentData& s) { s.mode = CalcMode::tempo; }); } },
    { "ChoosePerfectFit", choosePerfectFit },
    { "SwitchToDurationInput", [] (MainComponentTestAccess& a) { a.inputModeButton().triggerClick(); } },
    { "MusicalModeOn", [] (MainComponentTestAccess& a) { a.musicalModeButton().triggerClick(); } },
    { "FrameRateChanged", [] (MainComponentTestAccess& a) {
          a.fpsCombo().setSelectedItemIndex (4, juce::sendNotificationSync); } },
    { "SelectFirstRow", [] (MainComponentTestAccess& a) { a.state().setActiveIndex (0); } },
    { "UnchainTheMiddleRow", [] (MainComponentTestAccess& a) {
          a.state().updateSegment (1, [] (SegmentData& s) { s.chained = false; }); } },
    { "ReverseTheMiddleRow", [] (MainComponentTestAccess& a) {
          a.state().updateSegment (1, [] (SegmentData& s) { s.endTimecode = "00:00:01:00"; }); } },
    { "AddHitPoint", [] (MainComponentTestAccess& a) { a.segmentList().getAddButton().triggerClick(); } },
    { "RemoveHitPoint", [] (MainComponentTestAccess& a) { a.segmentList().getRemoveButton().triggerClick(); } },
    { "ClearAll", [] (MainComponentTestAccess& a) { a.clearAllButton().triggerClick(); } },
};
// clang-format on

class ScreenRepaint : public ::testing::TestWithParam<std::tuple<RepaintCase, float>>
{
};

std::string repaintCaseName (const ::testing::TestParamInfo<std::tuple<RepaintCase, float>>& info)
{
    return std::string (std::get<0> (info.param).name) + "AtScale" +
           std::to_string (juce::roundToInt (std::get<1> (info.param)));
}

/** Three chained hit points, the last one active. */
void prepareThreeHitPoints (MainComponentTestAccess& access)
{
    auto& state = access.state();
    state.addSegment();
    state.updateActiveSegment ([] (SegmentData& s) { s.endTimecode = "00:00:18:00"; });
    state.addSegment();
    state.updateActiveSegment ([] (SegmentData& s) { s.endTimecode = "00:00:30:12"; });
}

double areaOf (const juce::RectangleList<int>& region)
{
    juce::RectangleList<int> merged;
    for (const auto& area : region)
        merged.add (area);

    double total = 0.0;
    for (const auto& area : merged)
        total += (double) area.getWidth() * area.getHeight();
    return total;
}
} // namespace

TEST_P (ScreenRepaint, InvalidatedRegionsBringTheWindowUpToDate)
{
    const auto& [repaintCase, scale] = GetParam();
    MainComponent component;
    MainComponentTestAccess access { component };
    prepareThreeHitPoints (access);
    if (repaintCase.setUp)
        repaintCase.setUp (access);
    ASSERT_TRUE (deliverPendingMessages());

    RepaintRecorder window (component, scale);
    if (repaintCase.typedField)
        repaintCase.typedField (access).grabKeyboardFocus();
    ASSERT_TRUE (deliverPendingMessages());
    window.paintEverything();

    repaintCase.change (access);
    ASSERT_TRUE (deliverPendingMessages());

    const auto invalid = window.getInvalidRegion();
    EXPECT_FALSE (invalid.isEmpty()) << "the change invalidated nothing";

    if (repaintCase.typedField)
    {
        const std::pair<const char*, juce::Component*> untouchedParts[] = {
            { "title", &access.titleLabel() },         { "subtitle", &access.subtitleLabel() },
            { "Clear All", &access.clearAllButton() }, { "Help", &access.helpButton() },
            { "FPS caption", &access.fpsLabel() },
        };

        for (const auto& [partName, part] : untouchedParts)
            EXPECT_FALSE (invalid.intersects (part->getBoundsInParent()))
                << partName << " was invalidated by a keystroke";

        EXPECT_LT (areaOf (invalid), 0.5 * component.getWidth() * component.getHeight());
    }

    window.paintInvalidRegion();

    // From scratch, kept backdrop included: a backdrop kept past a change of what it shows would
    // otherwise show in both pictures alike.
    access.releaseBackdrop();
    const auto fresh = window.paintFreshScreen();
    // The software renderer may blend the pixels along a clip rectangle's edge one or two levels
    // apart from an unclipped paint; stale content differs by far more.
    const auto mismatch = countPixelsApart (window.getScreen(), fresh, 2);

    EXPECT_EQ (mismatch.count, 0) << "stale pixels after the partial repaint, the first at device pixel ("
                                  << mismatch.first.x << ", " << mismatch.first.y << ")";
}

INSTANTIATE_TEST_SUITE_P (Changes, ScreenRepaint,
                          ::testing::Combine (::testing::ValuesIn (repaintCases),
                                              ::testing::Values (1.0f, 2.0f)),
                          repaintCaseName);

// The window paints what was invalidated on its next frame tick, up to a frame later; a change the
// user makes is painted at once instead, and in one paint: nothing the change touches is
// invalidated after the request. Add Hit Point and Remove ask for it within the click itself, so
// that no frame tick can paint the button's own look apart from the rest.
TEST (ScreenRepaintAtOnce, AKeyAndAClickArePaintedAtOnceAndWhole)
{
    const struct
    {
        const char* name;
        std::function<void (MainComponentTestAccess&)> change;
        bool withinTheChange;
    } changes[] = {
        { "a key in END", [] (MainComponentTestAccess& a) { retypeLastCharacter (a.endEditor(), "5"); },
          false },
        { "Add Hit Point", [] (MainComponentTestAccess& a) { a.segmentList().getAddButton().onClick(); },
          true },
        { "Remove", [] (MainComponentTestAccess& a) { a.segmentList().getRemoveButton().onClick(); }, true },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        MainComponent component;
        MainComponentTestAccess access { component };
        prepareThreeHitPoints (access);
        ASSERT_TRUE (deliverPendingMessages());
        RepaintRecorder window (component, 1.0f);
        window.paintEverything();

        c.change (access);
        if (c.withinTheChange)
        {
            EXPECT_GE (window.getImmediatePaintCount(), 1) << "not asked for within the click";
        }
        ASSERT_TRUE (deliverPendingMessages());

        EXPECT_GE (window.getImmediatePaintCount(), 1);
        auto invalidatedLater = window.getInvalidRegion();
        invalidatedLater.subtract (window.getInvalidRegionAtLastImmediatePaint());
        EXPECT_TRUE (invalidatedLater.isEmpty())
            << invalidatedLater.getBounds().toString() << " invalidated after the paint";
    }
}
