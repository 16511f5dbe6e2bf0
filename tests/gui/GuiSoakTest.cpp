// A long, seeded run of random user actions on the main screen in a real window: clicks on every
// button, stepper, mode button, list card and chain toggle, typing and pasting (long digit runs
// included) into every editor, commits by Return and by leaving the field, combo-box choices,
// the export dialog opened and cancelled. The message loop runs between actions as it would for
// the user. After every action the model holds together, and once the loop has settled the
// screen shows the model: every editor without the keyboard focus, both combo boxes, the mode
// selector, the toggle captions, the time difference and the segment list.
//
// BREVICUE_SOAK_SEED and BREVICUE_SOAK_ACTIONS choose another seed or a longer run.

#include "MainComponentTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace brevicue
{
namespace
{
using test::pumpMessageLoop;

// A run of at least this length must also have performed the listed kinds of action and clicked
// every button; a shorter one skips that tally.
constexpr int defaultActionCount = 20000;
// The standard fixes the output of std::mt19937 for a seed, but not how the distributions turn it
// into numbers, so a seed is only sure to repeat its choices with the same standard library.
constexpr std::uint32_t defaultSeed = 20240611;

// The window is drawn at a quarter of its size, as on a display scaled down: every paint routine
// still runs after every change, on a sixteenth of the pixels, which keeps the run short.
constexpr float displayScale = 0.25f;

std::uint32_t environmentNumber (const char* name, std::uint32_t fallback)
{
    // An unset or empty variable gives the fallback. Text that is not a number reads as 0, which
    // for the action count means a run without actions.
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    return text.isEmpty() ? fallback : static_cast<std::uint32_t> (text.getLargeIntValue());
}

bool showsNonFiniteNumber (const juce::String& text)
{
    // "inf" also covers "-inf" and "infinity". The check suits only texts whose ordinary wording
    // contains neither sequence of letters.
    return text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf");
}

/** The sum that the timeline total must equal: chained segments that are not reverse. */
double countedDuration (const AppState& state)
{
    // The result is compared with the model's total exactly, not within a tolerance.
    // Floating-point sums depend on the order of the additions, so the segments are added in list
    // order.
    double total = 0.0;

    for (const auto& segment : state.getSegments())
        if (segment.chained && ! isReverseTimelineSegment (segment))
            total += segment.resolvedDurationSeconds;

    return total;
}

bool sameNumber (double a, double b)
{
    // NaN differs from itself, so a plain == would report a change where both sides are NaN.
    // Pasted digit runs can overflow a double, and two infinities of the same sign already compare
    // equal.
    return a == b || (std::isnan (a) && std::isnan (b));
}

// The fixture owns the screen, the access to its parts and the one random source. An action draws
// its choices, records itself with note and sends input through the window's peer; the test body
// then lets messages through and calls the expect methods. All choices come from the same
// generator, so one more or one fewer draw anywhere changes the rest of a seeded run.
class GuiSoak : public ::testing::Test
{
protected:
    // Members are built in the order of declaration, and access is constructed from component, so
    // component has to stay above it.
    MainComponent component;
    MainComponentTestAccess access { component };
    test::RecordingDesktop desktop;
    juce::TemporaryFile manualFile { ".html" };
    std::mt19937 random { environmentNumber ("BREVICUE_SOAK_SEED", defaultSeed) };
    juce::String lastAction;
    // Holds the last 40 actions for the failure messages; older ones are dropped from the front.
    juce::StringArray recentActions;
    std::map<juce::String, int> performed;
    int exportDialogsCancelled = 0;
    // Stays true until an export opens a dialog that is no component of this process. After that
    // the export action does nothing, and the final tally no longer asks for it.
    bool exportDialogIsComponent = true;

    void SetUp() override
    {
        // The order matters: the scale is set before the window exists, so the window is created
        // small, and the desktop services are replaced before the first click can reach the Help
        // button.
        test::allowDesktopWindowsWithoutAWindowManager();
        juce::Desktop::getInstance().setGlobalScaleFactor (displayScale);
        access.setDesktopServices (desktop.services());
        ASSERT_TRUE (manualFile.getFile().replaceWithText ("<html></html>"));

        component.addToDesktop (0);
        component.setVisible (true);
        pumpMessageLoop (50);
        // All later input goes through this peer without a further check for null, so the run
        // cannot go on without it.
        ASSERT_NE (component.getPeer(), nullptr);
    }

    void TearDown() override
    {
        // Open dialogs are ended while their window is still there. The scale factor belongs to
        // the whole process, so it is set back to 1 for whatever test runs next.
        dismissModalComponents();
        component.removeFromDesktop();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    /** Records what the action about to happen is, for the failure messages and the tally. */
    void note (const juce::String& kind, const juce::String& description)
    {
        // The final tally looks kinds up by their exact text, so a kind renamed in an action must
        // be renamed in that list too.
        ++performed[kind];
        lastAction = description;
        // The actions call note before they send input, so the focus recorded here is the one the
        // action found. noteOutcome later adds the focus it left.
        recentActions.add (description + focusDescription());

        if (recentActions.size() > 40)
            recentActions.remove (0);
    }

    /** Adds what the last action left behind to its line in the recent actions. */
    void noteOutcome (const juce::String& pace)
    {
        if (recentActions.isEmpty())
            return;

        // Read after the action and after the messages of this step, so the line tells what the
        // action led to, such as a new active segment or mode.
        const auto& s = access.segment();
        recentActions.set (recentActions.size() - 1,
                           recentActions[recentActions.size() - 1] + " -> " + pace + "; segment " +
                               juce::String (access.state().getActiveIndex()) + " of " +
                               juce::String (static_cast<int> (access.state().getSegments().size())) + ", " +
                               modeToDisplayString (s.mode) + (s.useDuration ? ", duration input" : "") +
                               focusDescription());
    }

    juce::String focusDescription()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        // Known parts are found by comparing pointers and reported under their member name;
        // another component gives its own name, and no focus is reported as such.
        for (const auto& [name, member] : access.placedMembers())
            if (member == focused)
                return " [focus: " + name + "]";

        return focused == nullptr ? " [no focus]" : " [focus: " + focused->getName() + "]";
    }

    // Both bounds of the distribution are included, hence count - 1: pick (6) gives 0 to 5. The
    // count must be at least 1, since an empty range is not allowed.
    int pick (int count) { return std::uniform_int_distribution<int> (0, count - 1) (random); }
    bool chance (double probability)
    {
        return std::uniform_real_distribution<double> (0.0, 1.0) (random) < probability;
    }

    //==========================================================================
    // Input as the window system delivers it: mouse presses and key presses reach the window's
    // peer, which finds the component under the pointer or with the focus.

    void clickAt (juce::Component& target, juce::Point<int> local)
    {
        // The point goes from the target's coordinates to those of the main component and then to
        // window pixels: (400, 200) in the component is (100, 50) in the window.
        auto* peer = component.getPeer();
        // The window system speaks in the window's own (scaled) pixels.
        const auto position = component.getLocalPoint (&target, local).toFloat() * displayScale;
        const auto now = juce::Time::currentTimeMillis();
        // A click is two events at the same place: one with the left button down, then one without
        // a button a millisecond later, which is the release.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, now + 1);
    }

    void click (juce::Component& target)
    {
        // The margin keeps the point off the target's edges. A target at most 4 pixels wide or
        // high has nothing left and is skipped, because pick needs a range of at least 1.
        const auto bounds = target.getLocalBounds().reduced (2);

        if (bounds.isEmpty())
            return;

        // Inside braces the arguments are evaluated from left to right, so x is drawn before y
        // whatever the compiler, and a seed gives the same point.
        clickAt (target,
                 { bounds.getX() + pick (bounds.getWidth()), bounds.getY() + pick (bounds.getHeight()) });
    }

    void press (const juce::KeyPress& key) { component.getPeer()->handleKeyPress (key); }

    void typeCharacter (juce::juce_wchar character)
    {
        // The key code is 0 and only the character is set, so the key counts as text and not as a
        // shortcut or an editing key.
        press (juce::KeyPress (0, juce::ModifierKeys(), character));
    }

    //==========================================================================
    // The actions.

    std::vector<juce::TextEditor*> editors()
    {
        // A draw picks an editor by its place here, so changing the order makes the same seed take
        // another course.
        return { &access.startEditor(),     &access.endEditor(),   &access.durationEditor(),
                 &access.numeratorEditor(), &access.tempoEditor(), &access.barsEditor() };
    }

    juce::TextEditor& anyEditor()
    {
        const auto all = editors();
        return *all[static_cast<size_t> (pick (static_cast<int> (all.size())))];
    }

    juce::String randomCharacters()
    {
        // What the editors accept, and what their input filters must drop.
        static const juce::String pool =
            juce::CharPointer_UTF8 ("0123456789000111:;.:;.- +eE,aZ\xc3\xa9\xd9\xa3");
        juce::String text;
        // One to six characters, never an empty text. The digits 0 and 1 stand four times each in
        // the pool and the other plain digits once, so they come up more often.
        const auto length = 1 + pick (6);

        for (int i = 0; i < length; ++i)
            text += juce::String::charToString (pool[pick (pool.length())]);

        return text;
    }

    juce::String pastedText()
    {
        switch (pick (6))
        {
            case 0: // a long run of digits, far beyond any int or double
                // The largest double is about 1.8e308, so from 309 nines on the number overflows
                // to infinity; shorter runs stay finite but soon leave the range of an int.
                return juce::String::repeatedString ("9", 1 + pick (400));
            case 1:
            {
                juce::String digits;
                // 9 to 48 digits lie on both sides of the integer limits: 9 digits still fit a
                // 32-bit int, while 20 or more without leading zeros exceed a signed 64-bit one.
                const auto length = 9 + pick (40);
                for (int i = 0; i < length; ++i)
                    digits += juce::String (pick (10));
                return digits;
            }
            case 2:
                return juce::String::repeatedString ("9", 20 + pick (300)) + "." +
                       juce::String::repeatedString ("9", pick (30));
            case 3:
                // One more than the largest signed 32-bit int, 2147483647.
                return "2147483648";
            case 4:
                // Each part runs from 0 to 99 without padding, so the shape is that of a timecode
                // while the values often are not, as in 7:75:3;99.
                return juce::String (pick (100)) + ":" + juce::String (pick (100)) + ":" +
                       juce::String (pick (100)) + ";" + juce::String (pick (100));
            default:
                return randomCharacters() + randomCharacters();
        }
    }

    void focusAnEditorByClicking()
    {
        auto& editor = anyEditor();
        note ("click into an editor", "click into" + describe (editor));
        // The click also takes the focus from the editor that had it, which is how a typed value
        // gets committed by leaving its field.
        click (editor);
    }

    void typeIntoTheFocusedEditor()
    {
        note ("type", "type");

        // The keys go wherever the focus is at that moment, which need not be an editor; the
        // recorded focus shows where they went.
        for (const auto character : randomCharacters())
            typeCharacter (character);
    }

    void editKeys()
    {
        // The command modifier is Ctrl on Windows and Linux and Cmd on macOS, so the letter keys
        // select all, cut and undo on each platform.
        static const juce::KeyPress keys[] = {
            juce::KeyPress (juce::KeyPress::backspaceKey),
            juce::KeyPress (juce::KeyPress::deleteKey),
            juce::KeyPress (juce::KeyPress::leftKey),
            juce::KeyPress (juce::KeyPress::rightKey),
            juce::KeyPress (juce::KeyPress::homeKey),
            juce::KeyPress (juce::KeyPress::endKey),
            juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0),
            juce::KeyPress ('x', juce::ModifierKeys::commandModifier, 0),
            juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0),
            juce::KeyPress (juce::KeyPress::escapeKey),
        };
        const auto count = 1 + pick (4);
        note ("edit keys", "edit keys");

        for (int i = 0; i < count; ++i)
            press (keys[pick (static_cast<int> (std::size (keys)))]);
    }

    void paste()
    {
        // Drawn before the note, which quotes up to 40 characters of it so that a run of 400
        // digits does not flood the failure message.
        const auto text = pastedText();
        note ("paste", "paste " + text.substring (0, 40) + (text.length() > 40 ? "..." : ""));

        // Half of the pastes replace the whole text; the others insert at the caret or over what
        // is selected, which can join the digits to those already there.
        if (chance (0.5))
            press (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));

        juce::SystemClipboard::copyTextToClipboard (text);
        press (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));
    }

    void pressReturn()
    {
        note ("Return", "Return");
        press (juce::KeyPress (juce::KeyPress::returnKey));
    }

    void pressTab()
    {
        note ("Tab", "Tab");
        // Shift+Tab, in about three of ten cases, moves the focus backwards.
        press (
            juce::KeyPress (juce::KeyPress::tabKey, chance (0.3) ? juce::ModifierKeys::shiftModifier : 0, 0));
    }

    std::vector<juce::Button*> allButtons()
    {
        // Both the random clicks and the final tally use this list, so a button added here must
        // also have been clicked by the end of a full run. The CSV export is left out, because its
        // dialog has to be cancelled again and has an action of its own.
        auto& list = access.segmentList();
        return { &access.tempoUpButton(),
                 &access.tempoDownButton(),
                 &access.barsUpButton(),
                 &access.barsDownButton(),
                 &access.inputModeButton(),
                 &access.musicalModeButton(),
                 &access.clearAllButton(),
                 &access.copyResultButton(),
                 &access.helpButton(),
                 &list.getAddButton(),
                 &list.getRemoveButton(),
                 &access.modeSelector().getButton (0),
                 &access.modeSelector().getButton (1),
                 &access.modeSelector().getButton (2),
                 &access.modeSelector().getButton (3) };
    }

    void clickAButton()
    {
        auto& list = access.segmentList();
        // Clear All is one of 15 buttons and keeps 15 percent of its draws, so it gets about 1
        // click in 100; the rest of its draws go to Add.
        const auto buttons = allButtons();
        auto* button = buttons[static_cast<size_t> (pick (static_cast<int> (buttons.size())))];

        // Clearing everything now and then; often enough and the list would never grow long.
        if (button == &access.clearAllButton() && ! chance (0.15))
            button = &list.getAddButton();

        // Help is tried both with a manual that exists and with an empty File, so the warning
        // about a missing manual comes up as well.
        if (button == &access.helpButton())
            desktop.manualToFind = chance (0.5) ? manualFile.getFile() : juce::File();

        // The tally key uses the component name, because the caption can change with the state, as
        // in "Musical Mode: ON". The caption goes only into the description.
        note ("click " + button->getName(),
              "click " + button->getName() + " '" + button->getButtonText() + "'");
        click (*button);
    }

    void chooseFromAComboBox()
    {
        auto& combo = chance (0.5) ? access.fpsCombo() : access.denominatorCombo();
        // The choice is announced asynchronously, so the model learns of it only when the message
        // loop runs; until then the combo box is ahead of the model.
        const auto index = pick (combo.getNumItems());
        note ("combo box",
              "choose item " + juce::String (index) +
                  (&combo == &access.fpsCombo() ? " of the frame rates" : " of the denominators"));

        if (chance (0.1))
        {
            // The user opens the menu and closes it again without choosing.
            click (combo);
            // The menu needs a turn of the loop to open before it can be dismissed.
            pumpMessageLoop (1);
            juce::PopupMenu::dismissAllActiveMenus();
            return;
        }

        // What choosing from the pop-up menu does.
        combo.setSelectedItemIndex (index, juce::sendNotificationAsync);
    }

    void clickASegmentCard()
    {
        auto& listBox = access.segmentList().getListBox();
        const auto row = pick (access.segmentList().getNumRows());
        // A ListBox keeps components only for rows in or near view, so the row is scrolled into
        // sight before its card is asked for. If there is still none, the action ends without a
        // note.
        listBox.scrollToEnsureRowIsOnscreen (row);
        auto* card = listBox.getComponentForRowNumber (row);

        if (card == nullptr)
            return;

        juce::Button* chainToggle = nullptr;

        // The toggle is found by type, as the card's child that is a Button; with several, the
        // last one would win.
        for (auto* child : card->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                chainToggle = button;

        if (chainToggle != nullptr && chance (0.3))
        {
            note ("chain toggle", "chain toggle of row " + juce::String (row));
            click (*chainToggle);
            return;
        }

        note ("list card", "card of row " + juce::String (row));
        // The insets keep the click away from the card's edges, most of all on the right: a width
        // of 300 gives x from 20 to 239. jmax keeps the range at 1 or more on a card too small for
        // them.
        clickAt (*card, { 20 + pick (juce::jmax (1, card->getWidth() - 80)),
                          10 + pick (juce::jmax (1, card->getHeight() - 20)) });
    }

    void scrollWithTheWheel()
    {
        juce::Component* targets[] = { &access.resultViewport(), &access.segmentList().getListBox() };
        auto* target = targets[pick (2)];
        note ("wheel", "wheel");
        juce::MouseWheelDetails wheel;
        wheel.deltaX = 0.0f;
        wheel.deltaY = chance (0.5) ? 0.5f : -0.5f;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = false;
        // The wheel event is sent to the middle of the target, as the peer passes it to the
        // component under the pointer.
        const auto centre =
            component.getLocalPoint (target, target->getLocalBounds().getCentre()).toFloat() * displayScale;
        component.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, centre,
                                               juce::Time::currentTimeMillis(), wheel);
    }

    void openAndCancelTheExportDialog()
    {
        if (! exportDialogIsComponent)
            return;

        note ("export dialog cancelled", "Export CSV, then Cancel");
        click (access.exportCsvButton());
        // The dialog may open only once the message loop runs, so it gets a few milliseconds
        // before anyone looks for it.
        pumpMessageLoop (5);

        if (juce::Component::getCurrentlyModalComponent() == nullptr)
        {
            // A dialog of another process (zenity, kdialog) cannot be cancelled from here.
            exportDialogIsComponent = ! access.isExportDialogOpen();
            return;
        }

        dismissModalComponents();
        // The chooser reports the cancel through the message loop, so the messages are delivered
        // before it is expected to be gone.
        test::deliverPendingMessages();
        EXPECT_FALSE (access.isExportDialogOpen()) << "the chooser outlives its cancelled dialog";
        ++exportDialogsCancelled;
    }

    static void dismissModalComponents()
    {
        // The topmost dialog is ended first, then the one below it. The limit of 8 keeps a dialog
        // that refuses to close from hanging the run.
        for (int i = 0; i < 8; ++i)
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();

            if (modal == nullptr)
                break;

            modal->exitModalState (0);
            pumpMessageLoop (1);
        }
    }

    void performRandomAction()
    {
        // The limits are running totals out of 1000: typing has 420 - 150 = 270, button clicks 190
        // and the export dialog 2, about 40 in a run of 20000.
        const auto roll = pick (1000);
        // An action that returns before its note leaves this empty, so a failure is not put down
        // to the action before it.
        lastAction.clear();

        if (roll < 150)
            focusAnEditorByClicking();
        else if (roll < 420)
            typeIntoTheFocusedEditor();
        else if (roll < 480)
            editKeys();
        else if (roll < 540)
            paste();
        else if (roll < 610)
            pressReturn();
        else if (roll < 650)
            pressTab();
        else if (roll < 840)
            clickAButton();
        else if (roll < 900)
            chooseFromAComboBox();
        else if (roll < 980)
            clickASegmentCard();
        else if (roll < 998)
            scrollWithTheWheel();
        else
            openAndCancelTheExportDialog();
    }

    //==========================================================================
    // What must hold.

    juce::String describe (juce::TextEditor& editor)
    {
        for (const auto& [name, member] : access.placedMembers())
            if (member == &editor)
                return " (" + name + ")";

        return {};
    }

    juce::String where (int action) const
    {
        // The assertions build this text only when they fail, so its length costs a passing run
        // nothing.
        return "action " + juce::String (action) + ": " + lastAction +
               "\nthe actions before, last one last:\n  " + recentActions.joinIntoString ("\n  ");
    }

    void expectModelHoldsTogether (int action)
    {
        const auto& state = access.state();
        const auto& segments = state.getSegments();

        // ASSERT leaves only this method, so the caller wraps the call in ASSERT_NO_FATAL_FAILURE
        // to end the test. Nothing here depends on the screen, so it must hold even while change
        // messages are still waiting.
        ASSERT_FALSE (segments.empty()) << where (action);
        ASSERT_GE (state.getActiveIndex(), 0) << where (action);
        ASSERT_LT (state.getActiveIndex(), static_cast<int> (segments.size())) << where (action);
        ASSERT_TRUE (sameNumber (state.getTotalTimelineSeconds(), countedDuration (state)))
            << where (action) << ": total " << state.getTotalTimelineSeconds() << ", counted "
            << countedDuration (state);

        for (const auto& segment : segments)
        {
            ASSERT_GE (segment.timeSignature.numerator, 1) << where (action);
            ASSERT_GE (segment.timeSignature.denominator, 1) << where (action);
            ASSERT_GE (segment.bars, 0) << where (action);
        }
    }

    void expectScreenShowsTheModel (int action)
    {
        // The caller delivers the pending messages first; without that the screen may rightly lag
        // behind the model. Numbers are written with three decimals and no exponent, so 120 reads
        // 120.000.
        const auto& s = access.segment();
        const struct
        {
            juce::TextEditor& editor;
            juce::String expected;
        } fields[] = {
            { access.startEditor(), s.resolvedStartTimecode },
            { access.endEditor(), s.resolvedEndTimecode },
            { access.durationEditor(), juce::String (s.durationSeconds, 3, false) },
            { access.numeratorEditor(), juce::String (s.timeSignature.numerator) },
            { access.tempoEditor(), juce::String (s.tempoBpm, 3, false) },
            { access.barsEditor(), juce::String (s.bars) },
        };

        for (const auto& field : fields)
        {
            // The focused editor may hold half-typed text that is not yet committed, so it is left
            // out until the focus moves on.
            if (! field.editor.hasKeyboardFocus (true))
            {
                ASSERT_EQ (field.editor.getText(), field.expected)
                    << where (action) << describe (field.editor);
            }
        }

        ASSERT_EQ (access.fpsCombo().getText(), s.frameRateLabel) << where (action);
        ASSERT_EQ (access.denominatorCombo().getText(), juce::String (s.timeSignature.denominator))
            << where (action);
        ASSERT_EQ (access.modeSelector().getActiveMode(), s.mode) << where (action);
        ASSERT_EQ (access.inputModeButton().getButtonText(),
                   s.useDuration ? "DURATION ACTIVE" : "SWITCH TO DURATION")
            << where (action);
        ASSERT_EQ (access.musicalModeButton().getButtonText(),
                   s.musicalMode ? "Musical Mode: ON" : "Musical Mode")
            << where (action);

        const auto timeDifference = access.timeDifferenceValue().getText();
        ASSERT_EQ (timeDifference, access.state().getTimeDifferenceText()) << where (action);
        ASSERT_FALSE (showsNonFiniteNumber (timeDifference)) << where (action);

        auto& list = access.segmentList();
        ASSERT_EQ (list.getNumRows(), static_cast<int> (access.state().getSegments().size()))
            << where (action);
        ASSERT_EQ (list.getListBox().getSelectedRow(), access.state().getActiveIndex()) << where (action);
        // The last segment cannot be removed, which goes with the rule that the list is never
        // empty.
        ASSERT_EQ (list.getRemoveButton().isEnabled(), access.state().getSegments().size() > 1)
            << where (action);
        ASSERT_EQ (list.getTotalTimecodeLabel().getText(), access.state().getTotalTimelineText())
            << where (action);
        ASSERT_FALSE (showsNonFiniteNumber (list.getTotalTimecodeLabel().getText() +
                                            list.getTotalSecondsLabel().getText()))
            << where (action);
    }

    void expectASecondRebuildChangesNothing (int action)
    {
        auto& state = access.state();
        // A copy is needed, because the update that follows works on the state's own segments.
        const auto before = state.getSegments();
        const auto totalBefore = state.getTotalTimelineSeconds();

        // An update that changes nothing makes the state work out its segments again. Results that
        // differ would mean that values drift with each change, even in segments nobody touched.
        state.updateActiveSegment ([] (SegmentData&) {});

        const auto& after = state.getSegments();
        ASSERT_EQ (after.size(), before.size()) << where (action);

        for (size_t i = 0; i < after.size(); ++i)
        {
            ASSERT_EQ (after[i].resolvedStartTimecode, before[i].resolvedStartTimecode) << where (action);
            ASSERT_EQ (after[i].resolvedEndTimecode, before[i].resolvedEndTimecode) << where (action);
            ASSERT_TRUE (sameNumber (after[i].resolvedDurationSeconds, before[i].resolvedDurationSeconds))
                << where (action);
        }

        ASSERT_TRUE (sameNumber (state.getTotalTimelineSeconds(), totalBefore)) << where (action);
    }
};
} // namespace

TEST_F (GuiSoak, RandomUserActionsKeepTheModelAndTheScreenInStep)
{
    const auto actions = static_cast<int> (environmentNumber ("BREVICUE_SOAK_ACTIONS", defaultActionCount));
    // Printed at the start, so that a failing run can be repeated with the same seed and length.
    std::cout << "[ soak     ] seed " << environmentNumber ("BREVICUE_SOAK_SEED", defaultSeed) << ", "
              << actions << " actions" << std::endl;

    for (int action = 0; action < actions; ++action)
    {
        performRandomAction();

        // Now and then the message loop runs (timers, painting, the combo boxes' notifications);
        // more often only the model's change message is delivered; sometimes the next action
        // comes before the screen has caught up.
        const auto pace = pick (100);

        // Of 100 draws, 6 run the whole loop, 64 deliver only the model's change and 30 deliver
        // nothing. The outcome text below uses the same limits and has to change with them.
        if (pace < 6)
            pumpMessageLoop (1);
        else if (pace < 70)
            access.state().dispatchPendingMessages();

        noteOutcome (pace < 6 ? "loop ran" : pace < 70 ? "change delivered" : "nothing delivered");

        ASSERT_NO_FATAL_FAILURE (expectModelHoldsTogether (action));

        // True for actions 24, 49, 74 and so on. The messages are delivered first, so that a
        // difference is an error and not a delay.
        if (action % 25 == 24)
        {
            ASSERT_TRUE (test::deliverPendingMessages()) << where (action);
            ASSERT_NO_FATAL_FAILURE (expectScreenShowsTheModel (action));
        }

        // 499, 999 and so on are also screen-check actions, so the rebuild comes after that check
        // and does not hide what it would have found.
        if (action % 500 == 499)
        {
            ASSERT_NO_FATAL_FAILURE (expectASecondRebuildChangesNothing (action));
        }
    }

    // The run may end between two checks, so the final state is settled and compared once more.
    ASSERT_TRUE (test::deliverPendingMessages());
    ASSERT_NO_FATAL_FAILURE (expectScreenShowsTheModel (actions));

    for (const auto& warning : desktop.warnings)
        EXPECT_EQ (warning.title, "Help") << "only the missing manual is warned about here";

    std::cout << "[ soak     ] " << access.state().getSegments().size() << " segments at the end, "
              << exportDialogsCancelled << " export dialogs cancelled" << std::endl;

    // Every kind of action happened, every button was clicked (Clear All is rare on purpose, so
    // only a run of full length is sure to have clicked it).
    if (actions < defaultActionCount)
        return;

    // The export dialog is not in this list, because its action depends on the kind of dialog the
    // platform opens; it is checked separately at the end.
    const char* kinds[] = {
        "click into an editor", "type",      "edit keys", "paste", "Return", "Tab", "combo box",
        "chain toggle",         "list card", "wheel"
    };
    for (const auto* kind : kinds)
        EXPECT_GT (performed[kind], 0) << kind;

    for (auto* button : allButtons())
        EXPECT_GT (performed["click " + button->getName()], 0) << button->getName();

    if (exportDialogIsComponent)
    {
        EXPECT_GT (performed["export dialog cancelled"], 0);
    }
}

} // namespace brevicue
