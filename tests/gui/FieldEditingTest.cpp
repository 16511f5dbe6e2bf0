/*
 * Types into the fields of the main screen, clicks their arrows and changes the model behind them,
 * then compares the active segment with the text shown. Typed text is parsed into the segment at
 * once; Return or leaving the field commits it and shows the canonical form. A change of the model
 * posts a refresh that rewrites the fields, so the tests run the message loop before they read a
 * field that a refresh should have updated. Later tests cover a commit that arrives after the
 * active segment has been switched, removed or replaced, and fields that are only visited.
 */
#include "FrameRateOption.h"
#include "MainScreenOnDesktop.h"
#include "Timecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using brevicue::MainComponent;
using brevicue::MainComponentTestAccess;
using brevicue::SegmentData;
using brevicue::test::click;
using brevicue::test::pressReturn;
using brevicue::test::pumpMessageLoop;
using brevicue::test::typeText;

namespace
{
/** The screen in a real window, so that the field being typed in holds the keyboard focus as it
    does for the user: the refresh that follows every keystroke then leaves that field alone. */
class FieldEditing : public brevicue::test::MainScreenOnDesktop
{
protected:
    // Running the message loop lets the focus change be delivered, including the commit of the
    // field that was left. A failed assertion leaves only this helper, not the calling test, which
    // then continues without the focus.
    void focus (juce::TextEditor& editor)
    {
        editor.grabKeyboardFocus();
        pumpMessageLoop();
        ASSERT_TRUE (editor.hasKeyboardFocus (true)) << "no keyboard focus on this display";
    }

    /** Clicks into the field, then replaces its text as typing would. */
    void type (juce::TextEditor& editor, const juce::String& text)
    {
        // A field that already has the focus is not entered again, so several calls in a row act
        // as one visit without a commit in between.
        if (! editor.hasKeyboardFocus (true))
            focus (editor);

        typeText (editor, text);
    }

    void chooseFrameRate (const juce::String& label)
    {
        // The synchronous notification tells the screen before the call returns. The check
        // afterwards shows that the label really reached the model.
        access.fpsCombo().setText (label, juce::sendNotificationSync);
        pumpMessageLoop();
        ASSERT_EQ (access.segment().frameRateLabel, label);
    }

    void chooseMode (brevicue::CalcMode mode)
    {
        // Writes the mode into the model rather than through a control. The refresh this posts has
        // to run before the test uses the fields.
        access.state().updateActiveSegment ([mode] (SegmentData& s) { s.mode = mode; });
        pumpMessageLoop();
    }

    void switchToDurationInput()
    {
        // Relies on a new segment starting with timecode input, so that a single click leads to
        // duration input. The assertion guards that assumption.
        click (access.inputModeButton());
        ASSERT_TRUE (access.segment().useDuration);
    }
};
} // namespace

TEST_F (FieldEditing, ATimecodeReachesTheModelSanitizedWhileTypingAndCarriedOnReturn)
{
    chooseFrameRate ("25");

    // Frame 30 does not exist at 25 frames a second, yet it stays as typed until the commit.
    // Return then carries it: 30 = 25 + 5, so one second and five frames.
    type (access.endEditor(), "00:00:00:30");
    EXPECT_EQ (access.segment().endTimecode, "00:00:00:30");

    pressReturn (access.endEditor());
    EXPECT_EQ (access.segment().endTimecode, "00:00:01:05");
    EXPECT_EQ (access.endEditor().getText(), "00:00:01:05");
}

TEST_F (FieldEditing, EightBareDigitsGetTheirColonsAtOnceAndCarryOnReturn)
{
    type (access.startEditor(), "12345678");
    EXPECT_EQ (access.segment().startTimecode, "12:34:56:78");

    // The default rate counts 24 frames a second: 78 = 3 * 24 + 6, which moves 56 seconds to 59
    // and leaves frame 6.
    pressReturn (access.startEditor());
    EXPECT_EQ (access.segment().startTimecode, "12:34:59:06");
    EXPECT_EQ (access.startEditor().getText(), "12:34:59:06");
}

TEST_F (FieldEditing, AnEmptiedTimecodeCommitsAsZeroWithTheRatesSeparator)
{
    chooseFrameRate ("29.97 DF");

    type (access.startEditor(), "");
    // An emptied field is stored as empty text while the user may still be typing. Only the commit
    // turns it into zero, with the semicolon that drop-frame rates put before the frames.
    EXPECT_EQ (access.segment().startTimecode, "");

    pressReturn (access.startEditor());
    EXPECT_EQ (access.startEditor().getText(), "00:00:00;00");
    EXPECT_EQ (access.segment().startTimecode, "00:00:00;00");
}

TEST_F (FieldEditing, ALonePointChangesNothingUntilItIsCommittedAsZero)
{
    // A point alone is not a number yet, so the model keeps its starting tempo of 120 until Return
    // settles the text as zero.
    type (access.tempoEditor(), ".");
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 120.0);

    pressReturn (access.tempoEditor());
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 0.0);
    EXPECT_EQ (access.tempoEditor().getText(), "0.000");
}

TEST_F (FieldEditing, ADecimalIsStoredInFullButShownWithThreeDecimals)
{
    switchToDurationInput();

    struct Case
    {
        const char* typed;
        double stored;
        const char* shown;
    };

    // 7.2499 is shown as 7.250 but has to stay 7.2499 in the model, so the commit may not read the
    // rounded text back. With 12.5.3 the number ends at the second point, giving 12.5, and an
    // empty field counts as zero.
    for (const auto& c : { Case { "7.25", 7.25, "7.250" }, Case { "7.2499", 7.2499, "7.250" },
                           Case { "", 0.0, "0.000" }, Case { "12.5.3", 12.5, "12.500" } })
    {
        type (access.durationEditor(), c.typed);
        EXPECT_DOUBLE_EQ (access.segment().durationSeconds, c.stored) << c.typed;

        pressReturn (access.durationEditor());
        EXPECT_DOUBLE_EQ (access.segment().durationSeconds, c.stored) << c.typed;
        EXPECT_EQ (access.durationEditor().getText(), c.shown) << c.typed;
    }
}

TEST_F (FieldEditing, IntegerSettersClampTheNumeratorAndTheBars)
{
    chooseMode (brevicue::CalcMode::tempo);

    // A bar needs at least one beat, so a numerator of zero is raised to 1, while the bars below
    // may well be zero.
    type (access.numeratorEditor(), "0");
    EXPECT_EQ (access.segment().timeSignature.numerator, 1);

    type (access.numeratorEditor(), "7");
    EXPECT_EQ (access.segment().timeSignature.numerator, 7);

    type (access.barsEditor(), "");
    EXPECT_EQ (access.segment().bars, 0);
}

TEST_F (FieldEditing, AnIntegerBeyondTheIntRangeIsClampedRatherThanOverflowing)
{
    chooseMode (brevicue::CalcMode::tempo);

    // The digits go far beyond an int, so the value is held at its maximum, 2147483647.
    type (access.barsEditor(), "99999999999999999999999");
    EXPECT_EQ (access.segment().bars, std::numeric_limits<int>::max());

    pressReturn (access.barsEditor());
    EXPECT_EQ (access.barsEditor().getText(), juce::String (std::numeric_limits<int>::max()));

    // One more step from the maximum would overflow the int; the arrow has to leave the value
    // where it is.
    click (access.barsUpButton());
    EXPECT_EQ (access.segment().bars, std::numeric_limits<int>::max());
}

TEST_F (FieldEditing, TheBarsSteppersStopAtZeroAndStartFromTheModelWhenTheFieldIsEmpty)
{
    chooseMode (brevicue::CalcMode::tempo);

    type (access.barsEditor(), "");
    ASSERT_EQ (access.segment().bars, 0);
    click (access.barsDownButton());
    EXPECT_EQ (access.segment().bars, 0);

    // Moves the focus away from the bars field, because a refresh does not write into a focused
    // field and the 5 set below would never be shown.
    focus (access.numeratorEditor());
    access.state().updateActiveSegment ([] (SegmentData& s) { s.bars = 5; });
    pumpMessageLoop();
    // Empties the field without a change notification, so the model still holds 5. The arrow finds
    // no number in the field and steps from the model: 5 + 1 = 6.
    access.barsEditor().setText ({}, false);
    click (access.barsUpButton());
    EXPECT_EQ (access.segment().bars, 6);
    EXPECT_EQ (access.barsEditor().getText(), "6");
}

TEST_F (FieldEditing, TheTempoSteppersStartFromTheFieldAndNeverGoBelowOneBeatPerMinute)
{
    struct Case
    {
        const char* typed;
        double delta;
        double expected;
    };

    // A step down ends at 1 even when the exact result would be lower: 1.5 - 1 = 0.5 becomes 1.
    // The first and last cases show the limit itself and a plain step.
    for (const auto& c : { Case { "1", -1.0, 1.0 }, Case { "1.5", -1.0, 1.0 }, Case { "120.5", 1.0, 121.5 },
                           Case { "0", 1.0, 1.0 }, Case { "60", -1.0, 59.0 } })
    {
        type (access.tempoEditor(), c.typed);
        click (c.delta > 0 ? access.tempoUpButton() : access.tempoDownButton());
        EXPECT_DOUBLE_EQ (access.segment().tempoBpm, c.expected) << c.typed;
    }

    type (access.tempoEditor(), "0");
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 0.0) << "a typed tempo is stored unclamped";
}

// Typed or pasted text is taken whole or not at all: a character the field does not take refuses
// the whole insertion, so it can neither be filtered into another number nor delete a selection.
TEST_F (FieldEditing, EachEditorTakesTextOnlyAsAWhole)
{
    // Pairs an insertion with the text the field should show afterwards. An empty result means
    // that the insertion was refused as a whole. Blanks between timecode digits are the exception:
    // they are dropped and the digits kept.
    struct Case
    {
        juce::TextEditor* editor;
        const char* inserted;
        const char* shown;
    };

    const Case cases[] = {
        { &access.startEditor(), "1:;2", "1:;2" },
        { &access.endEditor(), "12 34 56 78", "12345678" },
        { &access.endEditor(), "1a -:;.2", "" },
        { &access.endEditor(), "-01:00:00:00", "" },
        { &access.durationEditor(), "7,25", "7,25" },
        { &access.tempoEditor(), "97.5", "97.5" },
        { &access.tempoEditor(), "1e309", "" },
        { &access.tempoEditor(), "1.2.3", "" },
        { &access.tempoEditor(), "1,2.3", "" },
        { &access.tempoEditor(), "-5", "" },
        { &access.numeratorEditor(), "12", "12" },
        { &access.barsEditor(), "1.5", "" },
        { &access.barsEditor(), " ", "" },
    };

    for (const auto& c : cases)
    {
        // Each case starts from an empty field, emptied without a notification, so the text read
        // back comes from this one insertion. The message loop does not run in between, so no
        // refresh can have rewritten it.
        c.editor->setText ({}, false);
        c.editor->insertTextAtCaret (c.inserted);
        EXPECT_EQ (c.editor->getText(), c.shown) << c.inserted;
    }
}

TEST_F (FieldEditing, ARefusedKeyOrPasteOverASelectionChangesNothing)
{
    struct Case
    {
        juce::TextEditor* editor;
        const char* refused;
        brevicue::CalcMode mode;
    };

    const Case cases[] = {
        { &access.endEditor(), "a", brevicue::CalcMode::barsBeats },
        { &access.startEditor(), " ", brevicue::CalcMode::barsBeats },
        { &access.tempoEditor(), "-", brevicue::CalcMode::barsBeats },
        { &access.tempoEditor(), "1e309", brevicue::CalcMode::barsBeats },
        { &access.barsEditor(), ".", brevicue::CalcMode::tempo },
    };

    for (const auto& c : cases)
    {
        chooseMode (c.mode);
        // Takes a copy of the segment, because a reference would follow the model and the
        // comparisons below could never fail.
        const auto before = access.segment();
        focus (*c.editor);
        const auto shown = c.editor->getText();
        // With everything selected, an accepted insertion would replace the whole text, and one
        // filtered down to nothing would delete it. Both would show in the checks below.
        c.editor->selectAll();

        c.editor->insertTextAtCaret (c.refused);
        pumpMessageLoop();

        EXPECT_EQ (c.editor->getText(), shown) << c.refused;
        EXPECT_EQ (c.editor->getHighlightedText(), shown) << "the selection stays";
        EXPECT_EQ (access.segment().startTimecode, before.startTimecode) << c.refused;
        EXPECT_EQ (access.segment().endTimecode, before.endTimecode) << c.refused;
        EXPECT_EQ (access.segment().tempoBpm, before.tempoBpm) << c.refused;
        EXPECT_EQ (access.segment().bars, before.bars) << c.refused;
    }
}

TEST_F (FieldEditing, ACommaIsADecimalSeparator)
{
    type (access.tempoEditor(), "97,5");
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 97.5);
    pressReturn (access.tempoEditor());
    EXPECT_EQ (access.tempoEditor().getText(), "97.500");

    switchToDurationInput();
    type (access.durationEditor(), ",25");
    EXPECT_DOUBLE_EQ (access.segment().durationSeconds, 0.25);

    // The field now holds no complete number, so the model keeps the 0.25 from the step before
    // instead of dropping to zero.
    type (access.durationEditor(), ",");
    EXPECT_DOUBLE_EQ (access.segment().durationSeconds, 0.25) << "a lone comma is a number being typed";
}

TEST_F (FieldEditing, ARefreshWritesEveryFieldFromTheModelInItsCanonicalForm)
{
    // The test gives no field the focus beforehand, so the refresh is free to write all of them.
    // The values differ from the starting ones, so a field that was left out would show its old
    // text.
    access.state().updateActiveSegment (
        [] (SegmentData& s)
        {
            s.tempoBpm = 97.25;
            s.bars = 3;
            s.durationSeconds = 4.5;
            s.timeSignature = { 7, 8 };
            s.frameRateLabel = "30";
            s.endTimecode = "00:01:00:00";
        });
    pumpMessageLoop();

    EXPECT_EQ (access.tempoEditor().getText(), "97.250");
    EXPECT_EQ (access.barsEditor().getText(), "3");
    EXPECT_EQ (access.durationEditor().getText(), "4.500");
    EXPECT_EQ (access.numeratorEditor().getText(), "7");
    EXPECT_EQ (access.denominatorCombo().getText(), "8");
    EXPECT_EQ (access.fpsCombo().getText(), "30");
    EXPECT_EQ (access.endEditor().getText(), "00:01:00:00");
}

TEST_F (FieldEditing, ARefreshLeavesTheFocusedFieldAsTyped)
{
    focus (access.startEditor());
    // An unfinished timecode: any rewrite by the refresh would complete or replace it, so the
    // unchanged text further down proves that the field was left alone.
    type (access.startEditor(), "00:00:0");

    // The click changes the model and so causes a refresh, which updates the tempo field but must
    // pass over the start field.
    click (access.tempoUpButton());
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 121.0);
    EXPECT_EQ (access.tempoEditor().getText(), "121.000");
    EXPECT_EQ (access.startEditor().getText(), "00:00:0");
    EXPECT_TRUE (access.startEditor().hasKeyboardFocus (true)) << "a stepper never takes the focus";
}

TEST_F (FieldEditing, ANumeratorCommittedAsZeroShowsZeroUntilTheFieldLosesTheFocus)
{
    focus (access.numeratorEditor());
    type (access.numeratorEditor(), "0");
    pressReturn (access.numeratorEditor());
    EXPECT_EQ (access.segment().timeSignature.numerator, 1);
    // The model already holds the clamped 1, but the field keeps the user's 0 as long as it has
    // the focus, even after Return.
    EXPECT_EQ (access.numeratorEditor().getText(), "0");

    // Losing the focus is what finally lets the field be written from the model.
    focus (access.tempoEditor());
    pumpMessageLoop();
    EXPECT_EQ (access.numeratorEditor().getText(), "1");
    EXPECT_EQ (access.segment().timeSignature.numerator, 1);
}

TEST_F (FieldEditing, LeavingATimecodeFieldCommitsIt)
{
    focus (access.endEditor());
    // At the default 24 frames a second, 48 frames are exactly two seconds. The field keeps the
    // raw text until it is left, which commits just as Return does.
    type (access.endEditor(), "00:00:00:48");
    EXPECT_EQ (access.endEditor().getText(), "00:00:00:48");

    focus (access.tempoEditor());
    pumpMessageLoop();
    EXPECT_EQ (access.segment().endTimecode, "00:00:02:00");
    EXPECT_EQ (access.endEditor().getText(), "00:00:02:00");
}

// Leaving a field is reported after the click that took the focus away has been handled. When
// that click activated another segment (a row of the segment list) or removed the one being typed
// into, the commit must not land in whichever segment is active by then.
TEST_F (FieldEditing, LeavingAFieldByActivatingAnotherSegmentCommitsIntoTheSegmentTypedInto)
{
    access.state().addSegment();
    pumpMessageLoop();
    // The added segment becomes the active one, so the text typed next belongs to index 1 and not
    // to the first segment.
    ASSERT_EQ (access.state().getActiveIndex(), 1);

    type (access.endEditor(), "00:00:25:00");
    component.unfocusAllComponents();  // the mouse-down on another row...
    access.state().setActiveIndex (0); // ...and its mouse-up, before the focus loss arrives
    pumpMessageLoop();

    const auto& segments = access.state().getSegments();
    EXPECT_EQ (segments[1].endTimecode, "00:00:25:00");
    // Ten seconds is the starting value of the first segment. A commit that went to the active
    // segment would have put 25 seconds here.
    EXPECT_EQ (segments[0].endTimecode, "00:00:10:00");
    EXPECT_EQ (access.endEditor().getText(), "00:00:10:00") << "the field now shows the active segment";
}

TEST_F (FieldEditing, LeavingAFieldOfARemovedSegmentChangesNoOtherSegment)
{
    access.state().addSegment();
    pumpMessageLoop();
    access.state().updateActiveSegment ([] (SegmentData& s) { s.mode = brevicue::CalcMode::barsBeats; });
    pumpMessageLoop();

    type (access.tempoEditor(), "90");
    ASSERT_DOUBLE_EQ (access.segment().tempoBpm, 90.0);
    component.unfocusAllComponents();
    access.state().removeActiveSegment();
    pumpMessageLoop();

    ASSERT_EQ (access.state().getSegments().size(), 1u);
    // The remaining segment still has its starting tempo of 120. A late commit of the removed
    // segment's field would have written 90.
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 120.0);
    EXPECT_EQ (access.tempoEditor().getText(), "120.000");
}

//==============================================================================
// The stepper arrows: every click is one step from what the field shows, shown at once, and kept
// by a later commit.

TEST_F (FieldEditing, ArrowClicksOnAFocusedFieldAreShownAtOnceAndKeptByTheCommit)
{
    type (access.tempoEditor(), "97.5");

    for (int clicks = 1; clicks <= 3; ++clicks)
    {
        // The tempo field has the focus here, and a refresh alone would leave it untouched. The
        // click therefore has to write the new text itself, or the commit further down would bring
        // the old number back.
        click (access.tempoUpButton());
        EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 97.5 + clicks);
        EXPECT_EQ (access.tempoEditor().getText(), juce::String (97.5 + clicks, 3));
    }

    focus (access.numeratorEditor()); // Tab: the tempo field commits
    pumpMessageLoop();
    // Three steps from 97.5 give 100.5, and leaving the field must not undo them.
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 100.5);
    EXPECT_EQ (access.tempoEditor().getText(), "100.500");

    chooseMode (brevicue::CalcMode::tempo);
    type (access.barsEditor(), "5");
    for (int clicks = 0; clicks < 3; ++clicks)
        click (access.barsUpButton());
    EXPECT_EQ (access.barsEditor().getText(), "8");
    pressReturn (access.barsEditor());
    EXPECT_EQ (access.segment().bars, 8);
}

TEST_F (FieldEditing, ALonePointBeforeAnArrowStepsFromTheModelsValue)
{
    type (access.tempoEditor(), ".");
    // The field holds no number to step from, so the arrow starts at the model's 120 and reaches
    // 121.
    click (access.tempoUpButton());
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 121.0);
    EXPECT_EQ (access.tempoEditor().getText(), "121.000");
}

TEST_F (FieldEditing, RapidClicksEachCountBeforeTheScreenIsRefreshed)
{
    chooseMode (brevicue::CalcMode::duration);
    // Keeps the focus out of the tempo and bars fields, so that the refresh at the end may write
    // both.
    focus (access.numeratorEditor());

    // Ten clicks handled before any posted refresh can run.
    for (int i = 0; i < 10; ++i)
    {
        // The handlers are called directly, so no message is handled between two steps. If a step
        // read only a field text not yet updated, all ten would start from 120 and end at 121
        // instead of 130.
        access.tempoUpButton().onClick();
        access.barsDownButton().onClick();
    }

    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 130.0);
    EXPECT_EQ (access.segment().bars, 0) << "the bars stop at zero";
    pumpMessageLoop();
    EXPECT_EQ (access.tempoEditor().getText(), "130.000");
    EXPECT_EQ (access.barsEditor().getText(), "0");
}

//==============================================================================
// Values at the edge of the supported range, and fields that are only visited.

TEST_F (FieldEditing, ATempoOfHundredsOfDigitsIsHeldAtTheLargestTempoAndTheArrowsStillWork)
{
    // 320 nines exceed the largest double, about 1.8e308, so plain parsing would overflow. The
    // tempo has to be held at 3600, a finite value from which the arrow can step down to 3599.
    type (access.tempoEditor(), juce::String::repeatedString ("9", 320));
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 3600.0);
    pressReturn (access.tempoEditor());
    EXPECT_EQ (access.tempoEditor().getText(), "3600.000");

    click (access.tempoDownButton());
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 3599.0);
    EXPECT_EQ (access.tempoEditor().getText(), "3599.000");
}

TEST_F (FieldEditing, AHugeDurationIsHeldAndEveryPlaceShowsTheSameValue)
{
    switchToDurationInput();
    // A 1 followed by 99 zeros, far beyond the longest supported duration. Leaving the field
    // afterwards commits the limited value.
    type (access.durationEditor(), "1" + juce::String::repeatedString ("0", 99));
    focus (access.tempoEditor());
    pumpMessageLoop();

    EXPECT_DOUBLE_EQ (access.segment().durationSeconds, 35791394.0);
    EXPECT_EQ (access.durationEditor().getText(), "35791394.000");
    EXPECT_EQ (access.timeDifferenceValue().getText(), "35791394.000 s");
    // The same duration as a timecode: 9942 hours are 35791200 seconds, and the 194 left over are
    // 3 minutes and 14 seconds. The hours may thus take more than two digits.
    EXPECT_EQ (access.endEditor().getText(), "9942:03:14:00");
}

TEST_F (FieldEditing, TypingIntoASegmentThatClearAllReplacedChangesNothing)
{
    type (access.endEditor(), "00:00:42:00");
    ASSERT_EQ (access.segment().endTimecode, "00:00:42:00");

    // Press and release of Clear All arrive together: the field's focus loss comes after them.
    component.unfocusAllComponents();
    // The only segment is replaced while the commit of the field is still to come. That commit
    // finds its segment gone and must not write 42 seconds into the new one, even though it stands
    // at the same index.
    access.state().clearAll();
    pumpMessageLoop();

    ASSERT_EQ (access.state().getSegments().size(), 1u);
    EXPECT_EQ (access.segment().endTimecode, "00:00:00:00");
    EXPECT_EQ (access.segment().name, "Segment 1");
    EXPECT_EQ (access.endEditor().getText(), "00:00:00:00");
}

// Clicking into a field and leaving it must never change the model, whatever the model holds: the
// field shows values rounded to three decimals, and committing that text would round them.
TEST_F (FieldEditing, FocusingAFieldAndLeavingItNeverChangesTheModel)
{
    // Several of these change when rounded to three decimals: 0.0004 shows as 0.000 and 3599.9996
    // as 3600.000. Zero and the largest tempo and duration are included as well.
    const double magnitudes[] = { 0.0,   1.0e-7,     0.0004,    0.0005, 0.0015,        1.0 / 3.0, 97.5004,
                                  120.0, 1234.56789, 3599.9996, 3600.0, 35791393.9996, 35791394.0 };

    juce::TextEditor* const fields[] = { &access.startEditor(),    &access.endEditor(),
                                         &access.durationEditor(), &access.numeratorEditor(),
                                         &access.tempoEditor(),    &access.barsEditor() };

    for (const auto useDuration : { false, true })
    {
        for (const auto magnitude : magnitudes)
        {
            access.state().updateActiveSegment (
                [magnitude, useDuration] (SegmentData& s)
                {
                    s.mode = brevicue::CalcMode::duration;
                    s.useDuration = useDuration;
                    s.chained = true;
                    s.tempoBpm = magnitude;
                    s.durationSeconds = magnitude;
                    s.frameRateLabel = "29.97 DF";
                    s.startTimecode =
                        brevicue::Timecode::fromSeconds (magnitude / 2, brevicue::findFrameRate ("29.97 DF"));
                    s.endTimecode = "00:00:07:00";
                    // A double outside the int range must not be cast to int. The caps lie above
                    // the largest magnitude listed and guard larger ones added later. The
                    // numerator starts from 1, so it stays valid at magnitude zero.
                    s.bars = static_cast<int> (std::min (magnitude, 2.0e9));
                    s.timeSignature.numerator = 1 + static_cast<int> (std::min (magnitude, 1.0e9));
                });
            pumpMessageLoop();

            for (auto* field : fields)
            {
                // A disabled field does not take the keyboard focus, so the assertion in focus
                // would fail for it.
                if (! field->isEnabled())
                    continue;

                // Copied anew for each field, so a change is reported for the field that caused
                // it. Comparing with what the model holds, not with the magnitude, stays right
                // even if the model has limited a value.
                const auto before = access.segment();
                focus (*field);
                // Leaving the field without typing must not count as a commit. The focus loss is
                // handled only when the message loop runs, so the segment is read after that.
                component.unfocusAllComponents();
                pumpMessageLoop();

                const auto& after = access.segment();
                const auto where = field->getTitle() + " at " + juce::String (magnitude, 4);
                EXPECT_EQ (after.startTimecode, before.startTimecode) << where;
                EXPECT_EQ (after.endTimecode, before.endTimecode) << where;
                // Compared exactly, not with EXPECT_DOUBLE_EQ, which would accept a difference in
                // the last bits and so hide a round trip through text.
                EXPECT_EQ (after.durationSeconds, before.durationSeconds) << where;
                EXPECT_EQ (after.tempoBpm, before.tempoBpm) << where;
                EXPECT_EQ (after.bars, before.bars) << where;
                EXPECT_EQ (after.timeSignature.numerator, before.timeSignature.numerator) << where;
            }
        }
    }
}
