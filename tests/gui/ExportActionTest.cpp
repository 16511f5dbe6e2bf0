/*
 * Exercises the CSV export and the Help action of the main screen and checks the files on disk and
 * the messages shown. Most tests hand a chosen file straight to the export step or call the Help
 * action, while a recording desktop collects warnings, questions and opened documents in place of
 * the real one. Questions and delayed openings stay pending until the test answers them, in some
 * tests after the screen is destroyed. One test checks the search for the manual on plain paths.
 * The last group clicks the export button and drives the framework's own save dialog.
 */
#include "MainComponentTestAccess.h"
#include "ManualLocation.h"

#include <gtest/gtest.h>

#include <memory>

using brevicue::MainComponent;
using brevicue::MainComponentTestAccess;
using brevicue::test::RecordingDesktop;

namespace
{
// Gives each test its own screen, folder and recording desktop. The member order matters: folder
// takes its path from folderName, and access is built on the component. Once a test has reset the
// component, it may no longer use access, only the desktop and the folder.
class ExportAndHelp : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder { folderName.getFile() };
    std::unique_ptr<MainComponent> component = std::make_unique<MainComponent>();
    MainComponentTestAccess access { *component };
    RecordingDesktop desktop;

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        // Installed before the test acts, so that no warning, question or document reaches the
        // real desktop.
        access.setDesktopServices (desktop.services());
    }

    void TearDown() override { folder.deleteRecursively(); }
};

// Reads the file as raw bytes, so that line ends and a byte-order mark stay visible to the
// comparisons. A file that cannot be read gives an empty string.
juce::String readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toString();
}

juce::String withCrLf (const juce::String& text)
{
    // Pairs are first reduced to single line feeds and then all are expanded. Without the first
    // step an existing pair would turn into \r\r\n; with it, "a\r\nb\n" becomes "a\r\nb\r\n".
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}
} // namespace

TEST_F (ExportAndHelp, WritesTheExportUnderACsvNameWithCrLfLineEnds)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };

    // A missing or different extension ends up as .csv, while .CSV already counts as one and keeps
    // its case.
    for (const auto& c : { Case { "report", "report.csv" }, Case { "report.txt", "report.csv" },
                           Case { "report.CSV", "report.CSV" }, Case { "other.csv", "other.csv" } })
    {
        // The first two cases both write report.csv. A file left from the first would make the
        // second ask before replacing it, and would also spoil the count of one file below.
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());

        access.completeCsvExport (folder.getChildFile (c.chosen));

        const auto written = folder.getChildFile (c.written);
        ASSERT_TRUE (written.existsAsFile()) << c.chosen;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << c.chosen;

        const auto bytes = readBytes (written);
        EXPECT_EQ (bytes, withCrLf (access.state().buildCsvExport())) << c.chosen;
        EXPECT_TRUE (bytes.startsWith ("segment_name,")) << c.chosen << ": no byte-order mark";
        // Once all pairs are removed, a line feed that remains must have stood without its
        // carriage return.
        EXPECT_FALSE (bytes.replace ("\r\n", "").containsChar ('\n')) << c.chosen;
    }

    EXPECT_TRUE (desktop.warnings.empty());
    EXPECT_TRUE (desktop.questions.empty());
}

TEST_F (ExportAndHelp, CancellingTheDialogWritesAndShowsNothing)
{
    // A default File has no path and stands for a dialog that was closed without a choice.
    access.completeCsvExport (juce::File());

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (desktop.warnings.empty());
    EXPECT_TRUE (desktop.questions.empty());
}

TEST_F (ExportAndHelp, AFolderThatCannotBeWrittenShowsTheExportWarning)
{
    // A plain file stands where the folder should be, so nothing can be created inside it.
    const auto notAFolder = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    access.completeCsvExport (notAFolder.getChildFile ("report.csv"));

    ASSERT_EQ (desktop.warnings.size(), 1u);
    EXPECT_EQ (desktop.warnings[0].title, "Export CSV");
    EXPECT_EQ (desktop.warnings[0].text, "The CSV file could not be saved to the selected location.");
    // The file in the way must come through the failed export unchanged.
    EXPECT_EQ (readBytes (notAFolder), "x");
}

TEST_F (ExportAndHelp, AsksBeforeTheAddedExtensionReplacesAnotherFile)
{
    const auto existing = folder.getChildFile ("report.csv");
    ASSERT_TRUE (existing.replaceWithText ("old"));

    // The user chose report.txt, so nobody has agreed yet to lose report.csv, which is the file
    // that would really be written.
    access.completeCsvExport (folder.getChildFile ("report.txt"));

    ASSERT_EQ (desktop.questions.size(), 1u);
    EXPECT_EQ (desktop.questions[0].title, "Export CSV");
    EXPECT_TRUE (desktop.questions[0].text.contains ("\"report.csv\""));
    EXPECT_EQ (readBytes (existing), "old") << "nothing is written before the answer";

    // Answering runs the continuation that the recorder has kept since the question was asked; the
    // file is written only from there.
    desktop.answer (true);
    EXPECT_EQ (readBytes (existing), withCrLf (access.state().buildCsvExport()));
    EXPECT_FALSE (folder.getChildFile ("report.txt").exists());
    EXPECT_TRUE (desktop.warnings.empty());
}

TEST_F (ExportAndHelp, CancellingTheReplaceQuestionLeavesTheOldFile)
{
    const auto existing = folder.getChildFile ("report.csv");
    ASSERT_TRUE (existing.replaceWithText ("old"));

    access.completeCsvExport (folder.getChildFile ("report"));
    ASSERT_EQ (desktop.questions.size(), 1u);

    desktop.answer (false);
    EXPECT_EQ (readBytes (existing), "old");
    // Directories are counted too, so this also shows that the refused export left nothing else
    // behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (desktop.warnings.empty());
}

TEST_F (ExportAndHelp, ANameTheDialogAlreadyConfirmedIsReplacedWithoutAFurtherQuestion)
{
    const auto existing = folder.getChildFile ("report.csv");
    ASSERT_TRUE (existing.replaceWithText ("old"));

    // Here the chosen name is already the name written, so no other file is put at risk by an
    // added extension.
    access.completeCsvExport (existing);

    EXPECT_TRUE (desktop.questions.empty());
    EXPECT_EQ (readBytes (existing), withCrLf (access.state().buildCsvExport()));
}

TEST_F (ExportAndHelp, AReplaceAnswerAfterTheScreenIsGoneWritesNothing)
{
    const auto existing = folder.getChildFile ("report.csv");
    ASSERT_TRUE (existing.replaceWithText ("old"));

    access.completeCsvExport (folder.getChildFile ("report.txt"));
    ASSERT_EQ (desktop.questions.size(), 1u);

    // The recorder outlives the screen and still holds the unanswered question. The answer below
    // therefore runs with its screen already destroyed, and must neither use it nor write.
    component.reset();
    desktop.answer (true);
    EXPECT_EQ (readBytes (existing), "old");
}

TEST_F (ExportAndHelp, HelpOpensTheManualThatIsFound)
{
    desktop.manualToFind = folder.getChildFile ("brevicue_manual.html");
    ASSERT_TRUE (desktop.manualToFind.replaceWithText ("<html></html>"));

    access.openManual();

    ASSERT_EQ (desktop.openedDocuments.size(), 1u);
    EXPECT_EQ (desktop.openedDocuments[0], desktop.manualToFind);
    EXPECT_TRUE (desktop.warnings.empty());
}

TEST_F (ExportAndHelp, HelpWithoutAManualSaysSoAndOpensNothing)
{
    // Covers both ways of having no manual: a search that returns no path, and a path at which no
    // file exists.
    for (const auto& missing : { juce::File(), folder.getChildFile ("brevicue_manual.html") })
    {
        // The recorder keeps adding to its list, so the first round's warning has to go before the
        // second round can expect exactly one.
        desktop.warnings.clear();
        desktop.manualToFind = missing;

        access.openManual();

        EXPECT_TRUE (desktop.openedDocuments.empty());
        ASSERT_EQ (desktop.warnings.size(), 1u);
        EXPECT_EQ (desktop.warnings[0].title, "Help");
        EXPECT_EQ (desktop.warnings[0].text, "The user manual could not be found.");
    }
}

TEST_F (ExportAndHelp, HelpReportsAManualThatCannotBeOpened)
{
    desktop.manualToFind = folder.getChildFile ("brevicue_manual.html");
    ASSERT_TRUE (desktop.manualToFind.replaceWithText ("<html></html>"));
    desktop.openingSucceeds = false;

    access.openManual();

    ASSERT_EQ (desktop.warnings.size(), 1u);
    EXPECT_EQ (desktop.warnings[0].title, "Help");
    EXPECT_EQ (desktop.warnings[0].text, "The user manual could not be opened in the default browser.");
}

TEST_F (ExportAndHelp, HelpReportsAFailedOpenerOnlyOnceItHasAnswered)
{
    desktop.manualToFind = folder.getChildFile ("brevicue_manual.html");
    ASSERT_TRUE (desktop.manualToFind.replaceWithText ("<html></html>"));
    desktop.openerAnswersLater = true;

    access.openManual();
    ASSERT_EQ (desktop.openedDocuments.size(), 1u);
    EXPECT_TRUE (desktop.warnings.empty()) << "the screen does not wait for the opener";

    // Takes the callback out and empties the slot before calling it, so the same opening cannot be
    // answered twice and the next one finds the slot free.
    std::exchange (desktop.pendingOpening, nullptr) (false);
    ASSERT_EQ (desktop.warnings.size(), 1u);
    EXPECT_EQ (desktop.warnings[0].text, "The user manual could not be opened in the default browser.");

    // An opener that answers after the screen has gone reports nothing.
    access.openManual();
    auto lateAnswer = std::exchange (desktop.pendingOpening, nullptr);
    // The callback was moved into a local first, so it can still be called when the screen is
    // gone. The count stays at the one warning from the first opening.
    component.reset();
    lateAnswer (false);
    EXPECT_EQ (desktop.warnings.size(), 1u);
}

TEST_F (ExportAndHelp, TheManualIsLookedForInTheBundleFirstThenBesideTheExecutablesFolder)
{
    using brevicue::findManualFileFrom;

    const auto bundle = folder.getChildFile ("Brevicue.app");
    const auto bundleManual = bundle.getChildFile ("Contents/Resources/brevicue_manual.html");
    // The executable is never created; only its path counts. From build/bin the search goes up to
    // build and then into Resources.
    const auto executable = folder.getChildFile ("build/bin/Brevicue");
    const auto besideManual = folder.getChildFile ("build/Resources/brevicue_manual.html");

    EXPECT_EQ (findManualFileFrom (bundle, executable), juce::File()) << "neither exists";

    // Creates a folder, with its parents, at the very path of the manual. It has to be deleted
    // again before a file can take that name.
    ASSERT_TRUE (besideManual.createDirectory()) << "a folder of that name does not count";
    EXPECT_EQ (findManualFileFrom (bundle, executable), juce::File());
    ASSERT_TRUE (besideManual.deleteFile());

    ASSERT_TRUE (besideManual.replaceWithText ("manual"));
    EXPECT_EQ (findManualFileFrom (bundle, executable), besideManual);

    // The bundle's manual is added last, while the other one still exists, so the final check
    // shows which of the two wins.
    ASSERT_TRUE (bundleManual.getParentDirectory().createDirectory());
    ASSERT_TRUE (bundleManual.replaceWithText ("manual"));
    EXPECT_EQ (findManualFileFrom (bundle, executable), bundleManual);
}

namespace
{
/** The framework's own save dialog (used where the system offers none), while it is open. */
class OpenSaveDialog
{
public:
    // Looks once, at construction, for a modal file chooser box. If no modal manager exists yet it
    // does not create one, and another kind of modal component leaves both pointers null.
    OpenSaveDialog()
    {
        if (auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating())
            if (manager->getNumModalComponents() > 0)
                box = dynamic_cast<juce::FileChooserDialogBox*> (manager->getModalComponent (0));

        if (box != nullptr)
            browser = findBrowser (*box);
    }

    // Tells what was found at construction and does not follow the dialog afterwards. To learn
    // whether a dialog has closed since, build a new object. The pointers own nothing and must not
    // be used once the dialog is gone.
    bool isOpen() const { return box != nullptr && browser != nullptr; }
    juce::String getTitle() const { return box->getName(); }

    void choose (const juce::File& file)
    {
        // The browser combines the typed name with its root folder, so both are set before the
        // modal state ends. Result 1 means accepted and 0 means cancelled; either is delivered
        // through the message loop, which the tests must run afterwards.
        browser->setRoot (file.getParentDirectory());
        browser->setFileName (file.getFileName());
        box->exitModalState (1);
    }

    void cancel() { box->exitModalState (0); }

private:
    // Searches depth first, because the browser need not be a direct child of the box. Gives null
    // when the whole tree holds none.
    static juce::FileBrowserComponent* findBrowser (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<juce::FileBrowserComponent*> (child))
                return found;
            if (auto* found = findBrowser (*child))
                return found;
        }
        return nullptr;
    }

    juce::FileChooserDialogBox* box = nullptr;
    juce::FileBrowserComponent* browser = nullptr;
};

class ExportDialog : public ExportAndHelp
{
protected:
    void SetUp() override
    {
        // Skipping returns from here at once, so neither the folder nor the recording desktop is
        // set up, and the test body does not run.
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the system's own save dialog cannot be driven from a test";

        ExportAndHelp::SetUp();
        brevicue::test::allowDesktopWindowsWithoutAWindowManager();
    }

    // The returned object is constructed after the click, so it captures the dialog that the click
    // opened.
    OpenSaveDialog clickExport()
    {
        brevicue::test::click (access.exportCsvButton());
        return {};
    }
};
} // namespace

TEST_F (ExportDialog, TheChosenNameIsCompletedAndWrittenWhenTheDialogCloses)
{
    auto dialog = clickExport();
    ASSERT_TRUE (dialog.isOpen());
    EXPECT_EQ (dialog.getTitle(), "Export CSV");
    EXPECT_TRUE (access.isExportDialogOpen());

    dialog.choose (folder.getChildFile ("report.txt"));
    // The dialog's result arrives only when messages are handled. Before this call nothing has
    // been written and the dialog is not yet released.
    brevicue::test::pumpMessageLoop();

    EXPECT_FALSE (access.isExportDialogOpen());
    EXPECT_EQ (readBytes (folder.getChildFile ("report.csv")), withCrLf (access.state().buildCsvExport()));
    EXPECT_FALSE (folder.getChildFile ("report.txt").exists());
}

TEST_F (ExportDialog, CancellingTheDialogReleasesItAndWritesNothing)
{
    auto dialog = clickExport();
    ASSERT_TRUE (dialog.isOpen());

    dialog.cancel();
    brevicue::test::pumpMessageLoop();

    EXPECT_FALSE (access.isExportDialogOpen());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (desktop.warnings.empty());
}

TEST_F (ExportDialog, ClosingTheScreenWhileTheDialogIsOpenClosesTheDialogToo)
{
    ASSERT_TRUE (clickExport().isOpen());

    component.reset();
    brevicue::test::pumpMessageLoop();

    // A fresh look is needed, since an object made while the dialog was open would still hold its
    // old pointers.
    EXPECT_FALSE (OpenSaveDialog().isOpen());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
