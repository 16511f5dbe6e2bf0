/*
 * Drives the tempo search window through its controls and checks what its tables, labels and files
 * show afterwards. The usual path is a four-hit chain in an AppState, a component built on it, a
 * change made by typing or clicking, a wait on the message loop until the background search has
 * delivered, and then a look at the rows. Dialogs are replaced by answers set beforehand, so an
 * export runs through without a user. Locals are declared in the order state, dialogs, component,
 * because the later ones hold references to the earlier ones and must be destroyed first. Some
 * tests also run the main screen, to check how it opens the window and follows an applied tempo.
 */
#include "FindTempoComponent.h"
#include "FindTempoTestSupport.h"
#include "MainComponentTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace brevicue
{
/** Reaches the window's fields and tables the way the user's clicks and keystrokes would. */
struct FindTempoComponentTestAccess
{
    FindTempoComponent& c;

    juce::ComboBox& roundingCombo() { return c.roundingCombo; }
    juce::TextEditor& minBpmEditor() { return c.minBpmEditor; }
    juce::TextEditor& hitTimecodeEditor() { return c.hitTimecodeEditor; }
    juce::TextEditor& hitNameEditor() { return c.hitNameEditor; }
    juce::TextEditor& messagesBox() { return c.messagesBox; }
    juce::Label& statusLabel() { return c.statusLabel; }
    juce::Label& busyLabel() { return c.busyLabel; }
    juce::TextButton& applyButton() { return c.applyButton; }
    juce::TextButton& exportMidiButton() { return c.exportMidiButton; }
    juce::TextButton& addHitButton() { return c.addHitButton; }
    juce::TextButton& removeHitButton() { return c.removeHitButton; }

    // Rows count from 0, so selecting row 1 picks the second hit.
    void selectHitRow (int row) { c.hitsTable->selectRow (row); }
    void selectResultRow (int row) { c.resultsTable->selectRow (row); }
    // The tables hand out their current rows by reference, so ask again after each change. In a
    // hit row, cell 1 is the name and cell 2 the timecode.
    const std::vector<juce::StringArray>& hitRows() { return c.hitsTable->getRows(); }
    // Cell 0 is the tempo as text with three decimals. Cell 2 is a pair such as "4/4" that follows
    // the number of hits and is no time signature: with one hit removed it reads "3/3".
    const std::vector<juce::StringArray>& resultRows() { return c.resultsTable->getRows(); }
    const std::vector<juce::StringArray>& landingRows() { return c.landingsTable->getRows(); }
};
} // namespace brevicue

using namespace brevicue;
using brevicue::test::buildFourHitChain;
using brevicue::test::pumpMessageLoop;

namespace
{
/** Waits until the background search has delivered the results of the latest inputs. */
bool waitForResults (FindTempoComponent& component, int timeoutMs = 20000)
{
    // The limit keeps a search that never ends from hanging the test run; the caller sees false
    // instead.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    do
        pumpMessageLoop (5);
    while (component.isSearching() && juce::Time::getMillisecondCounter() < deadline);
    // One more round after the search has ended, so that messages queued at its end are handled
    // before the caller reads the tables.
    pumpMessageLoop (5);
    // True means that nothing is searching, not that there are results: after an invalid setting
    // the wait succeeds with an empty table.
    return ! component.isSearching();
}

/** Dialog stand-ins: the chosen file and the answer to "replace?" are set in advance. */
struct RecordingDialogs
{
    juce::File chosenMidiFile;
    juce::File chosenMarkerFile;
    // Refusing is the default, so a test that expects a file to be replaced has to say so.
    bool replaceAnswer = false;
    juce::StringArray questions, warnings;

    // The callbacks capture this object, so it must stay in place and outlive the component that
    // receives them. They read the fields when they are called, which lets a test choose a file or
    // change the answer long after the component was built. Each answer is given before the
    // callback returns, with no message loop in between.
    FindTempoComponent::Services services()
    {
        FindTempoComponent::Services s;
        s.chooseMarkerFile = [this] (std::function<void (const juce::File&)> done)
        { done (chosenMarkerFile); };
        s.chooseMidiFile = [this] (const juce::File&, std::function<void (const juce::File&)> done)
        { done (chosenMidiFile); };
        s.askToReplace =
            [this] (const juce::String&, const juce::String& message, std::function<void (bool)> answer)
        {
            questions.add (message);
            answer (replaceAnswer);
        };
        s.showWarning = [this] (const juce::String&, const juce::String& message) { warnings.add (message); };
        return s;
    }
};

// Empties the folder on each call. Call it once per test and keep the result: a second call would
// delete the files written since the first.
juce::File scratchFolder()
{
    auto folder = juce::File (BREVICUE_TEST_OUTPUT_DIR).getChildFile ("find-tempo");
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}
} // namespace

TEST (FindTempoComponent, ShowsTheChainsBestTempoAndFollowsTheSettings)
{
    AppState state;
    buildFourHitChain (state);
    RecordingDialogs dialogs;
    FindTempoComponent component (state, {}, dialogs.services());
    FindTempoComponentTestAccess access { component };

    ASSERT_EQ (access.hitRows().size(), 4u);
    EXPECT_EQ (access.hitRows()[3][1], "H4");
    ASSERT_TRUE (waitForResults (component));
    ASSERT_FALSE (access.resultRows().empty());
    EXPECT_EQ (access.resultRows()[0][0], "111.957");
    EXPECT_EQ (access.resultRows()[0][2], "4/4");
    ASSERT_EQ (access.landingRows().size(), 4u);
    EXPECT_EQ (access.landingRows()[2][2], "8|2|000");
    EXPECT_TRUE (access.applyButton().isEnabled());

    // The synchronous notification tells the listeners before setText returns, so the wait that
    // follows cannot start ahead of the change. The text has to match an item of the box exactly
    // to select it.
    access.roundingCombo().setText ("Integer", juce::sendNotificationSync);
    ASSERT_TRUE (waitForResults (component));
    EXPECT_EQ (access.resultRows()[0][0], "112.000");

    // An invalid setting empties the results and says why.
    test::typeText (access.minBpmEditor(), "abc");
    ASSERT_TRUE (waitForResults (component));
    EXPECT_TRUE (access.resultRows().empty());
    EXPECT_TRUE (access.statusLabel().getText().startsWith ("Slowest tempo"))
        << access.statusLabel().getText();
    EXPECT_FALSE (access.applyButton().isEnabled());
    EXPECT_FALSE (access.exportMidiButton().isEnabled());
}

TEST (FindTempoComponent, EditingASelectedHitAndAddingOneRestartTheSearch)
{
    AppState state;
    buildFourHitChain (state);
    RecordingDialogs dialogs;
    FindTempoComponent component (state, {}, dialogs.services());
    FindTempoComponentTestAccess access { component };
    ASSERT_TRUE (waitForResults (component));

    // Selecting a row loads the hit into the edit fields, and from then on typing there changes
    // that hit in the model directly, without a button.
    access.selectHitRow (1);
    EXPECT_EQ (access.hitTimecodeEditor().getText(), "01:00:09:15");
    EXPECT_TRUE (access.removeHitButton().isEnabled());

    // The results follow the moved hit: its landing row shows the new time, the best tempo moves.
    test::typeText (access.hitTimecodeEditor(), "01:00:10:03");
    EXPECT_EQ (component.getModel().getHits()[1].timecode, "01:00:10:03");
    EXPECT_EQ (access.hitRows()[1][2], "01:00:10:03");
    ASSERT_TRUE (waitForResults (component));
    // Stops the test before the next line would index into an empty table.
    ASSERT_FALSE (access.resultRows().empty());
    EXPECT_NE (access.resultRows()[0][0], "111.957");
    ASSERT_EQ (access.landingRows().size(), 4u);
    EXPECT_EQ (access.landingRows()[1][1], "01:00:10:03");

    test::click (access.removeHitButton());
    EXPECT_EQ (component.getModel().getHits().size(), 3u);
    ASSERT_TRUE (waitForResults (component));
    EXPECT_EQ (access.resultRows()[0][2], "3/3");

    // Both fields are filled before the click, since the added hit takes its name from what is
    // typed there. It joins at the end, as index 3 after the three remaining hits.
    test::typeText (access.hitNameEditor(), "Typed");
    test::typeText (access.hitTimecodeEditor(), "01:00:09:15");
    test::click (access.addHitButton());
    ASSERT_EQ (component.getModel().getHits().size(), 4u);
    EXPECT_EQ (component.getModel().getHits()[3].name, "Typed");
}

TEST (FindTempoComponent, ApplyToChainChangesTheChainedTempoAndTheMainScreenFollows)
{
    MainComponent main;
    MainComponentTestAccess mainAccess (main);
    buildFourHitChain (mainAccess.state());
    mainAccess.state().updateSegment (0, [] (SegmentData& s) { s.mode = CalcMode::perfectFit; });

    RecordingDialogs dialogs;
    // Works on the main screen's own state rather than a copy, which is how an applied tempo
    // reaches both.
    FindTempoComponent component (mainAccess.state(), {}, dialogs.services());
    FindTempoComponentTestAccess access { component };
    ASSERT_TRUE (waitForResults (component));
    access.selectResultRow (0);

    test::click (access.applyButton());
    // Lets a queued refresh of the main screen run before its tempo field is read.
    test::deliverPendingMessages();
    EXPECT_EQ (mainAccess.tempoEditor().getText(), "111.957");
    EXPECT_DOUBLE_EQ (mainAccess.state().getSegments()[2].tempoBpm, 90.0); // the standalone one
    EXPECT_TRUE (mainAccess.state().buildClipboardSummary().contains ("Current Tempo 111.957 BPM"));
}

TEST (FindTempoComponent, AMarkerFileWithErrorsIsReportedWithLinesAndChangesNothing)
{
    AppState state;
    buildFourHitChain (state);
    RecordingDialogs dialogs;
    FindTempoComponent component (state, {}, dialogs.services());
    FindTempoComponentTestAccess access { component };

    const auto folder = scratchFolder();
    const auto bad = folder.getChildFile ("bad.csv");
    ASSERT_TRUE (bad.replaceWithText ("Name,Timecode\nDoor,01:00:04:07\nCut,01:00:99:00\n"));
    component.importMarkerFile (bad);
    EXPECT_TRUE (access.messagesBox().getText().contains ("bad.csv:3:")) << access.messagesBox().getText();
    ASSERT_EQ (access.hitRows().size(), 4u);
    EXPECT_EQ (access.hitRows()[0][1], "H1");

    const auto good = folder.getChildFile ("good.csv");
    ASSERT_TRUE (good.replaceWithText ("Name,Timecode\nDoor,01:00:04:07\nCut,01:00:09:15\n"));
    dialogs.chosenMarkerFile = good;
    component.isInterestedInFileDrag ({ good.getFullPathName() });
    component.filesDropped ({ good.getFullPathName() }, 10, 10);
    // A good file replaces the hits instead of adding to them: four become two, and the messages
    // about the earlier file are gone.
    ASSERT_EQ (access.hitRows().size(), 2u);
    EXPECT_EQ (access.hitRows()[0][1], "Door");
    EXPECT_FALSE (access.messagesBox().getText().contains ("bad.csv"));
}

TEST (FindTempoComponent, ExportMidiWritesTheFileAndNeverReplacesOneWithoutAYes)
{
    AppState state;
    buildFourHitChain (state);
    RecordingDialogs dialogs;
    FindTempoComponent component (state, {}, dialogs.services());
    FindTempoComponentTestAccess access { component };
    ASSERT_TRUE (waitForResults (component));

    const auto folder = scratchFolder();
    dialogs.chosenMidiFile = folder.getChildFile ("cue.mid");
    test::click (access.exportMidiButton());
    EXPECT_TRUE (dialogs.warnings.isEmpty()) << dialogs.warnings.joinIntoString ("\n");
    const auto decoded = test::decodeMidiFile (dialogs.chosenMidiFile);
    ASSERT_TRUE (decoded.readOk);
    ASSERT_EQ (decoded.tempoSecondsPerQuarter.size(), 1u);
    // 60 / 111.957 is 0.535920 seconds per quarter note. MIDI stores this as whole microseconds,
    // here 535920, so a tolerance of 1e-9 demands exactly that number.
    EXPECT_NEAR (decoded.tempoSecondsPerQuarter[0], 0.535920, 1e-9);
    EXPECT_EQ (decoded.markers, juce::StringArray ({ "Start 01:00:00:00", "H1", "H2", "H3", "H4" }));

    // "take" without extension names take.mid, which exists: asked, refused, untouched.
    const auto existing = folder.getChildFile ("take.mid");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    dialogs.chosenMidiFile = folder.getChildFile ("take");
    dialogs.replaceAnswer = false;
    test::click (access.exportMidiButton());
    // The count covers both exports so far, so writing the new cue.mid asked nothing.
    ASSERT_EQ (dialogs.questions.size(), 1);
    EXPECT_TRUE (dialogs.questions[0].contains ("take.mid"));
    EXPECT_EQ (existing.loadFileAsString(), "keep me");

    dialogs.replaceAnswer = true;
    test::click (access.exportMidiButton());
    EXPECT_EQ (dialogs.questions.size(), 2);
    // The old content was plain text, so a readable MIDI file proves that it was replaced.
    EXPECT_TRUE (test::decodeMidiFile (existing).readOk);
}

TEST (FindTempoComponent, ShortcutAndButtonOpenOneWindowSeededFromTheChain)
{
    MainComponent main; // opens the display that the error handler is installed on
    test::allowDesktopWindowsWithoutAWindowManager();
    MainComponentTestAccess access (main);
    buildFourHitChain (access.state());

    EXPECT_EQ (access.findTempoWindow(), nullptr);
    // commandModifier is Cmd on macOS and Ctrl elsewhere. The window does not exist until this
    // first request creates it.
    EXPECT_TRUE (access.pressKey (juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 0)));
    auto* window = access.findTempoWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Find Tempo");
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getContent().getModel().getHits().size(), 4u);

    EXPECT_FALSE (access.pressKey (juce::KeyPress ('t', juce::ModifierKeys::shiftModifier, 0)));

    // The control with the keyboard focus is ringed; an editor shows its own outline.
    auto& content = window->getContent();
    FindTempoComponentTestAccess windowAccess { content };
    // A disabled button cannot take the keyboard focus, and no search has been waited for here, so
    // the button is enabled by hand.
    windowAccess.applyButton().setEnabled (true);
    windowAccess.applyButton().grabKeyboardFocus();
    // expanded (2) adds 2 pixels on each side, so the ring is 4 wider and 4 higher than the
    // button.
    EXPECT_EQ (content.getFocusRingBounds(), windowAccess.applyButton().getBounds().expanded (2));
    windowAccess.minBpmEditor().grabKeyboardFocus();
    EXPECT_TRUE (content.getFocusRingBounds().isEmpty());

    // Closing hides the window and keeps the object, which is why the button brings back the same
    // pointer.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    test::click (access.findTempoButton());
    EXPECT_EQ (access.findTempoWindow(), window);
    EXPECT_TRUE (window->isVisible());
    window->setVisible (false);
}

TEST (FindTempoComponent, TheMainScreenChangesOnlyInsideTheNewButton)
{
    MainComponent main;
    MainComponentTestAccess access (main);
    const auto button = access.findTempoButton().getBounds();
    EXPECT_EQ (button, juce::Rectangle<int> (818, 786, 118, 44));
    EXPECT_EQ (access.findTempoButton().getButtonText(), "Find Tempo");

    // At scale 1.0 one image pixel is one unit of the component, so the button's bounds can be
    // tested against pixel positions directly.
    const auto withButton = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
    // Visibility is the one thing changed between the two pictures, so a differing pixel comes
    // from the button.
    access.findTempoButton().setVisible (false);
    const auto without = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);

    auto differingInside = 0;
    auto differingOutside = 0;
    for (int y = 0; y < withButton.getHeight(); ++y)
        for (int x = 0; x < withButton.getWidth(); ++x)
            if (withButton.getPixelAt (x, y) != without.getPixelAt (x, y))
                ++(button.contains (x, y) ? differingInside : differingOutside);

    EXPECT_EQ (differingOutside, 0);
    // Guards against a button that paints nothing, which would pass the check above trivially. The
    // button covers 118 x 44 = 5192 pixels, so about a tenth of them must differ.
    EXPECT_GT (differingInside, 500);
}

TEST (FindTempoComponent, ALongSearchShowsTheBusyIndicationUntilItEnds)
{
    AppState state;
    buildFourHitChain (state);
    // Written by the test and read by the search on its own thread, hence atomic. It is declared
    // before the component because the search refers to it until the component is gone.
    std::atomic<bool> release { false };
    auto slowSearch = [&release] (const TempoSearchRequest& request, const std::function<bool()>& shouldStop)
    {
        // Checking shouldStop as well lets the search end when it is cancelled before release is
        // set; otherwise it would wait forever.
        while (! release && ! shouldStop())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        // After the delay the real search runs, so the result at the end is the usual 111.957.
        return findTempos (request, shouldStop);
    };

    RecordingDialogs dialogs;
    FindTempoComponent component (state, slowSearch, dialogs.services());
    FindTempoComponentTestAccess access { component };

    EXPECT_FALSE (access.busyLabel().isVisible()); // not for a moment's work
    pumpMessageLoop (600);
    EXPECT_TRUE (component.isSearching());
    EXPECT_TRUE (access.busyLabel().isVisible());

    release = true;
    ASSERT_TRUE (waitForResults (component));
    pumpMessageLoop (100);
    EXPECT_FALSE (access.busyLabel().isVisible());
    EXPECT_EQ (access.resultRows()[0][0], "111.957");
}

TEST (FindTempoComponent, AMarkerFileDroppedOnTheMainScreenOpensTheWindowWithItsHits)
{
    MainComponent main; // opens the display that the error handler is installed on
    test::allowDesktopWindowsWithoutAWindowManager();
    MainComponentTestAccess access (main);

    const auto file = scratchFolder().getChildFile ("dropped.txt");
    // In this text form the timecode comes first and the rest of the line is the name, so "Door
    // slam" keeps its space.
    ASSERT_TRUE (file.replaceWithText ("00:00:04:07 Door slam\n00:00:09:15 Cut\n"));
    EXPECT_TRUE (main.isInterestedInFileDrag ({ file.getFullPathName() }));
    main.filesDropped ({ file.getFullPathName() }, 100, 100);

    auto* window = access.findTempoWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    const auto& hits = window->getContent().getModel().getHits();
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_EQ (hits[0].name, "Door slam");
    EXPECT_EQ (hits[1].timecode, "00:00:09:15");
    window->setVisible (false);
}
