/*
 * Drives the main screen in a real window and checks what a screen reader and a keyboard user get
 * from it: titles, descriptions, roles, checked states, Tab order and scrolling. Tests change the
 * shared application state through the fixture, which then runs the message loop so that the
 * screen can catch up before it is read. They look at accessibility handlers by walking the tree
 * or by asking one component, and act on the screen through accessibility actions and key presses.
 * The expected controls are listed by hand, and the Tab order is compared exactly, so a new
 * focusable control fails that test until it is added to the lists.
 */
#include "MainScreenOnDesktop.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using brevicue::CalcMode;
using brevicue::MainComponent;
using brevicue::MainComponentTestAccess;
using brevicue::SegmentData;
using brevicue::test::pumpMessageLoop;

namespace
{
using Role = juce::AccessibilityRole;

/** The screen in a real window: the framework builds accessibility handlers and moves the
    keyboard focus only for components that are on the desktop. */
class Accessibility : public brevicue::test::MainScreenOnDesktop
{
protected:
    // Changes the active segment only. Running the message loop afterwards lets updates posted by
    // the change arrive, so that a test does not read the screen as it was before.
    void edit (const std::function<void (SegmentData&)>& change)
    {
        access.state().updateActiveSegment (change);
        pumpMessageLoop();
    }

    /** Two hit points, the second active and standalone, typed as a duration, solving the tempo:
        the fields disabled by default are enabled here and the other way round. */
    void switchToSecondStateOfTheFields()
    {
        // The new segment becomes the active one, so the edit that follows changes it and leaves
        // the first segment with its defaults.
        access.state().addSegment();
        edit (
            [] (SegmentData& s)
            {
                s.useDuration = true;
                s.chained = false;
                s.mode = CalcMode::tempo;
            });
    }

    /** Every handler a screen reader can reach, depth first from the screen's own. */
    std::vector<juce::AccessibilityHandler*> accessibilityTree()
    {
        // Without a root handler the list stays empty, and the test that looks for each control
        // then reports them as not reached.
        std::vector<juce::AccessibilityHandler*> handlers;
        auto* root = component.getAccessibilityHandler();
        if (root != nullptr)
            collect (*root, handlers);
        return handlers;
    }

    // Adds a handler before its children, which gives the depth-first order. The pointers belong
    // to the components, so a list is good only until the screen changes; collect a new one for
    // each state.
    static void collect (juce::AccessibilityHandler& handler, std::vector<juce::AccessibilityHandler*>& out)
    {
        out.push_back (&handler);
        for (auto* child : handler.getChildren())
            collect (*child, out);
    }

    // Finds the toggle by position: it must stay the first child of the row's card. The list box
    // has components only for rows in view, so the row must exist and be visible.
    juce::Component& chainToggle (int row)
    {
        auto* card = access.segmentList().getListBox().getComponentForRowNumber (row);
        EXPECT_NE (card, nullptr);
        return *card->getChildComponent (0);
    }

    // Ask for the handler again after a change instead of keeping the reference, as JUCE can
    // discard a component's handler and build a new one.
    juce::AccessibilityHandler& handlerOf (juce::Component& c)
    {
        auto* handler = c.getAccessibilityHandler();
        EXPECT_NE (handler, nullptr);
        return *handler;
    }

    /** The order in which the Tab key visits the screen's controls. */
    std::vector<juce::Component*> focusOrder()
    {
        // Follows the traverser that the screen itself provides, so the result depends on the real
        // layout and on which controls are enabled. The walk normally ends with a null component;
        // the limit of 100 stops it if the traverser should ever run in a circle.
        std::vector<juce::Component*> order;
        auto traverser = component.createKeyboardFocusTraverser();
        for (auto* c = traverser->getDefaultComponent (&component); c != nullptr && order.size() < 100;
             c = traverser->getNextComponent (c))
            order.push_back (c);
        return order;
    }

    juce::Component& modeButton (int index) { return access.modeSelector().getButton (index); }

    // In index order, which is also the order in which Tab is expected to visit them.
    std::vector<juce::Component*> modeButtons()
    {
        return { &modeButton (0), &modeButton (1), &modeButton (2), &modeButton (3) };
    }

    // The order matters: the Tab test expects exactly this sequence, and the wrap-around test
    // relies on the musical mode button being the last stop.
    std::vector<juce::Component*> footerButtons()
    {
        return { &access.clearAllButton(), &access.copyResultButton(), &access.exportCsvButton(),
                 &access.helpButton(),     &access.findTempoButton(),  &access.musicalModeButton() };
    }

    // Sends the key through the window's peer, so it takes the route of a real key press: to the
    // focused component first and then on to the framework's handling of Tab. Calling a component
    // directly would skip that. The screen must be on the desktop, or there is no peer.
    void pressKey (const juce::KeyPress& key)
    {
        component.getPeer()->handleKeyPress (key);
        pumpMessageLoop();
    }

    // The keyboard focus is shared by the whole process, so this can be a component outside the
    // screen, or null when nothing has the focus.
    juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }
};

// Decides which handlers need a title. A role from the list is enough, and so is wanting the
// keyboard focus, which catches custom components with some other role. Images count as well, so a
// picture needs a title although it takes no input. Plain labels and groups fall through.
bool isInteractive (const juce::AccessibilityHandler& handler)
{
    static const std::set<Role> interactiveRoles { Role::button,   Role::toggleButton, Role::radioButton,
                                                   Role::comboBox, Role::slider,       Role::editableText,
                                                   Role::list,     Role::listItem,     Role::image };
    return interactiveRoles.count (handler.getRole()) > 0 || handler.getComponent().getWantsKeyboardFocus();
}

// Keeps the order of the parts and of the items in them, which the Tab order comparison depends
// on.
std::vector<juce::Component*> concat (std::initializer_list<std::vector<juce::Component*>> parts)
{
    std::vector<juce::Component*> all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

// Makes a readable list for failure messages, where the vectors themselves would print as bare
// addresses. A component without a title appears under its name.
juce::String describe (const std::vector<juce::Component*>& components)
{
    juce::StringArray names;
    for (auto* c : components)
        names.add (c->getTitle().isNotEmpty() ? c->getTitle() : c->getName());
    return names.joinIntoString (" | ");
}
} // namespace

// Looks at the screen in two states, because no single state has all the fields enabled. The
// default state has to come first, since the switch to the second is not undone.
TEST_F (Accessibility, EveryControlThatAScreenReaderReachesHasAUniqueTitle)
{
    // Collects over both states, so a control that is enabled in only one of them still counts as
    // reached.
    std::set<juce::Component*> reached;

    for (const auto secondState : { false, true })
    {
        SCOPED_TRACE (secondState ? "second state" : "default state");
        if (secondState)
            switchToSecondStateOfTheFields();

        // Starts empty for each state. Most controls appear in both, and a set shared between the
        // states would report them as duplicates of themselves.
        std::set<juce::String> titles;
        for (auto* handler : accessibilityTree())
        {
            // Ignored handlers are not presented to a screen reader, so they need no title.
            if (handler->isIgnored() || ! isInteractive (*handler))
                continue;

            auto& c = handler->getComponent();
            reached.insert (&c);
            // Takes the title from the handler, since that is what gets announced and it can
            // differ from the title set on the component.
            const auto title = handler->getTitle();
            EXPECT_TRUE (title.isNotEmpty()) << typeid (c).name() << " named '" << c.getName() << "'";

            // A combo box is announced by its selected item; its description says what it is.
            if (handler->getRole() == Role::comboBox)
                EXPECT_TRUE (handler->getDescription().startsWith (c.getTitle() + ":")) << c.getTitle();
            else
                EXPECT_TRUE (titles.insert (title).second)
                    << "two controls are both called '" << title << "'";
        }
    }

    // Between the two states every control of the screen was in the tree.
    const auto controls = concat ({ modeButtons(),
                                    footerButtons(),
                                    { &access.inputModeButton(),
                                      &access.startEditor(),
                                      &access.endEditor(),
                                      &access.durationEditor(),
                                      &access.fpsCombo(),
                                      &access.numeratorEditor(),
                                      &access.denominatorCombo(),
                                      &access.tempoEditor(),
                                      &access.barsEditor(),
                                      &access.tempoUpButton(),
                                      &access.tempoDownButton(),
                                      &access.barsUpButton(),
                                      &access.barsDownButton(),
                                      &access.resultBox(),
                                      &access.segmentList().getListBox(),
                                      &access.segmentList().getAddButton(),
                                      &access.segmentList().getRemoveButton(),
                                      &chainToggle (0),
                                      &chainToggle (1),
                                      &access.logoComponent() } });
    for (auto* control : controls)
        EXPECT_EQ (reached.count (control), 1u) << "not reached: " << control->getTitle();
}

// Compares titles word for word, but asks only that descriptions are not empty, so their wording
// can change without breaking the test.
TEST_F (Accessibility, FieldsNameWhatTheyHoldAndControlsSayWhatTheyDo)
{
    const std::pair<juce::Component*, const char*> titles[] = {
        { &access.startEditor(), "Start timecode" },
        { &access.endEditor(), "End timecode" },
        { &access.durationEditor(), "Duration in seconds" },
        { &access.numeratorEditor(), "Time signature, beats per bar" },
        { &access.tempoEditor(), "Tempo in BPM" },
        { &access.barsEditor(), "Bars" },
        { &access.fpsCombo(), "Frame rate" },
        { &access.denominatorCombo(), "Time signature, beat unit" },
        { &access.tempoUpButton(), "Tempo up" },
        { &access.barsDownButton(), "Bars down" },
    };
    for (const auto& [control, title] : titles)
        EXPECT_EQ (control->getTitle(), title);

    // Captions that do not say what pressing does carry a description.
    for (auto* control : concat ({ footerButtons(),
                                   modeButtons(),
                                   { &access.inputModeButton(), &access.tempoUpButton(),
                                     &access.barsUpButton(), &access.segmentList().getAddButton() } }))
        EXPECT_TRUE (control->getDescription().isNotEmpty()) << control->getTitle();
}

// The caption carries the state of these two buttons, so the announced title has to change along
// with it. The handlers are asked again after the edit for that reason.
TEST_F (Accessibility, TheToggleButtonsAreAnnouncedByTheirCurrentCaption)
{
    EXPECT_EQ (handlerOf (access.inputModeButton()).getTitle(), "SWITCH TO DURATION");
    EXPECT_EQ (handlerOf (access.musicalModeButton()).getTitle(), "Musical Mode");

    edit (
        [] (SegmentData& s)
        {
            s.useDuration = true;
            s.musicalMode = true;
        });

    EXPECT_EQ (handlerOf (access.inputModeButton()).getTitle(), "DURATION ACTIVE");
    EXPECT_EQ (handlerOf (access.musicalModeButton()).getTitle(), "Musical Mode: ON");
}

// Checks the announced state in both directions: a change in the model must reach the handlers,
// and a press through a handler must reach the model.
TEST_F (Accessibility, ModeButtonsAreRadioButtonsCheckedForTheActiveMode)
{
    // Goes through all four buttons each time, so a button that stays checked after a mode change
    // fails just like one that is never checked.
    auto expectChecked = [this] (int activeIndex)
    {
        for (int index = 0; index < 4; ++index)
        {
            const auto& handler = handlerOf (modeButton (index));
            const auto state = handler.getCurrentState();
            EXPECT_EQ (handler.getRole(), Role::radioButton);
            EXPECT_TRUE (state.isCheckable());
            EXPECT_EQ (state.isChecked(), index == activeIndex) << "button " << index;
        }
    };

    expectChecked (0);

    // Index 3 stands for Perfect Fit, and index 1 below for the tempo mode. The tests depend on
    // these positions.
    edit ([] (SegmentData& s) { s.mode = CalcMode::perfectFit; });
    expectChecked (3);

    // A screen reader's press works like a click and reaches the model.
    ASSERT_TRUE (handlerOf (modeButton (1)).getActions().invoke (juce::AccessibilityActionType::press));
    // The press does not go through edit(), so the message loop has to run here before the model
    // and the buttons are read.
    pumpMessageLoop();
    EXPECT_EQ (access.segment().mode, CalcMode::tempo);
    expectChecked (1);
    // The checked state exists for the screen reader alone. The button's own toggle state stays
    // off even while its mode is active, so a handler that simply passed it on would report the
    // wrong thing.
    EXPECT_FALSE (access.modeSelector().getButton (1).getToggleState()) << "on screen still a click button";
}

// The rows must say in words what the list shows: number, start, length and whether the segment is
// chained, plus a note when it ends too early.
TEST_F (Accessibility, ListRowsAndChainTogglesNameTheirHitPoint)
{
    access.state().addSegment();
    edit (
        [] (SegmentData& s)
        {
            // Standalone, so that the segment uses its own start. The end lies five seconds before
            // that start, which brings up the "ends before it starts" wording.
            s.chained = false;
            s.startTimecode = "00:00:20:00";
            s.endTimecode = "00:00:15:00";
        });

    // Keeps only the list items, because the list's handler may have other children as well.
    std::vector<juce::String> rowTitles;
    for (auto* child : handlerOf (access.segmentList().getListBox()).getChildren())
        if (child->getRole() == Role::listItem)
            rowTitles.push_back (child->getTitle());

    // An ASSERT, because the lines below index both titles and would read past the end of a
    // shorter vector.
    ASSERT_EQ (rowTitles.size(), 2u) << "rows beyond the last hit point stay hidden";
    EXPECT_EQ (rowTitles[0], "Segment 1, starts 00:00:00:00, 10.000 s, chained");
    // Checks only the beginning and the end of the title, which leaves the text between them free.
    EXPECT_TRUE (rowTitles[1].startsWith ("Segment 2, starts 00:00:20:00, ")) << rowTitles[1];
    EXPECT_TRUE (rowTitles[1].endsWith (", ends before it starts, standalone")) << rowTitles[1];

    // Titles count from one, while rows and the model count from zero: row 0 is "Segment 1".
    const auto& firstToggle = handlerOf (chainToggle (0));
    EXPECT_EQ (firstToggle.getTitle(), "Chain Segment 1 to the timeline");
    EXPECT_TRUE (firstToggle.getCurrentState().isChecked());
    EXPECT_FALSE (handlerOf (chainToggle (1)).getCurrentState().isChecked());

    // Toggling through the screen reader chains the hit point in the model.
    ASSERT_TRUE (handlerOf (chainToggle (1)).getActions().invoke (juce::AccessibilityActionType::toggle));
    pumpMessageLoop();
    // Reads the model first and then the handler, so a failure shows whether the toggle missed the
    // model or only its announcement.
    EXPECT_TRUE (access.state().getSegments()[1].chained);
    EXPECT_TRUE (handlerOf (chainToggle (1)).getCurrentState().isChecked());
}

// Takes the expected text from the result on show instead of fixed strings, so the test holds for
// any wording as long as the description contains all of it.
TEST_F (Accessibility, TheResultIsReadOutAsText)
{
    // Looks for each part separately, so the order and the separators in the description are free.
    // The handler is asked on each call, because the result changes during the test.
    auto expectDescribes = [this] (const juce::StringArray& parts)
    {
        const auto description = handlerOf (access.resultBox()).getDescription();
        for (const auto& part : parts)
            EXPECT_TRUE (description.contains (part)) << "'" << part << "' missing from: " << description;
    };

    EXPECT_EQ (handlerOf (access.resultBox()).getTitle(), "Result");
    // Kept as a copy, so the old main value is still there for the last check, after the result
    // box has moved on to another result.
    const auto bars = access.resultBox().getResult();
    // An empty main value would be found in any description, and the checks that follow would
    // prove nothing.
    ASSERT_TRUE (bars.mainValue.isNotEmpty());
    auto barsParts = bars.details;
    barsParts.insert (0, bars.mainValue);
    expectDescribes (barsParts);

    edit ([] (SegmentData& s) { s.mode = CalcMode::perfectFit; });
    const auto fit = access.resultBox().getResult();
    ASSERT_FALSE (fit.sections.empty());
    for (const auto& section : fit.sections)
    {
        // Works on a copy, since the headline and the title are inserted into it. A section counts
        // as read out only when its title, its headline and its lines are all in the description.
        auto parts = section.lines;
        parts.insert (0, section.headline);
        parts.insert (0, section.title);
        expectDescribes (parts);
    }
    // The earlier result has to be gone, so a description that was added to instead of replaced
    // fails here.
    EXPECT_FALSE (handlerOf (access.resultBox()).getDescription().contains (bars.mainValue));
}

// Compares the whole sequence, so a control that is missing, added or out of place fails. Disabled
// fields must not appear at all.
TEST_F (Accessibility, TabVisitsTheControlsInScreenOrderAndSkipsDisabledOnes)
{
    auto& list = access.segmentList();

    // Default: one hit point (Remove disabled), end timecode input (duration disabled), Bars /
    // Beats (bars disabled).
    const auto defaultOrder =
        concat ({ { &list.getListBox(), &chainToggle (0), &list.getAddButton(), &access.inputModeButton(),
                    &access.startEditor(), &access.endEditor(), &access.fpsCombo() },
                  modeButtons(),
                  { &access.numeratorEditor(), &access.denominatorCombo(), &access.tempoEditor(),
                    &access.resultBox() },
                  footerButtons() });
    EXPECT_EQ (focusOrder(), defaultOrder) << describe (focusOrder());

    switchToSecondStateOfTheFields();
    // With two segments Remove is enabled and a second chain toggle appears. The duration field
    // takes the place of both timecode fields, and the bars field replaces the tempo, which is now
    // the value being solved.
    const auto secondOrder =
        concat ({ { &list.getListBox(), &chainToggle (0), &chainToggle (1), &list.getAddButton(),
                    &list.getRemoveButton(), &access.inputModeButton(), &access.durationEditor(),
                    &access.fpsCombo() },
                  modeButtons(),
                  { &access.numeratorEditor(), &access.denominatorCombo(), &access.barsEditor(),
                    &access.resultBox() },
                  footerButtons() });
    EXPECT_EQ (focusOrder(), secondOrder) << describe (focusOrder());
}

// Presses real keys, while the test above only asks the traverser. Tab goes from the end timecode
// straight to the frame rate because the duration field between them is disabled.
TEST_F (Accessibility, TheTabKeyMovesTheFocusForwardAndBackAndWrapsAround)
{
    access.startEditor().grabKeyboardFocus();
    pumpMessageLoop();
    // Stops here when the window cannot take the focus, since each later step would fail for the
    // same reason and hide the cause.
    ASSERT_EQ (focused(), &access.startEditor()) << "no keyboard focus on this display";

    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (focused(), &access.endEditor());

    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (focused(), &access.fpsCombo());

    pressKey (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (focused(), &access.endEditor());

    // The musical mode button is the last stop, so one more Tab has to return to the first one,
    // the segment list.
    access.musicalModeButton().grabKeyboardFocus();
    pumpMessageLoop();
    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (focused(), &access.segmentList().getListBox());
}

TEST_F (Accessibility, TheFocusedResultScrollsWithTheArrowKeys)
{
    // A short screen, so that the Perfect Fit cards overflow the result area.
    component.setSize (1100, 700);
    edit ([] (SegmentData& s) { s.mode = CalcMode::perfectFit; });
    // The content must be taller than the viewport. If it all fitted, there would be nothing to
    // scroll, and the check at the end could not pass.
    ASSERT_GT (access.resultBox().getHeight(), access.resultViewport().getHeight());

    access.resultBox().grabKeyboardFocus();
    pumpMessageLoop();
    ASSERT_EQ (focused(), &access.resultBox()) << "no keyboard focus on this display";

    pressKey (juce::KeyPress (juce::KeyPress::downKey));
    // Any movement down counts, so the size of a scroll step can change freely.
    EXPECT_GT (access.resultViewport().getViewPositionY(), 0);
}
