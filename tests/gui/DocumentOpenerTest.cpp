// The Help action hands the manual to the desktop's opener program and learns, without waiting,
// whether it could be started and succeeded. Stand-in openers (shell scripts) play a missing, a
// failing, a crashing and a succeeding opener.

#include "DocumentOpener.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

namespace brevicue
{
namespace
{
class DocumentOpenerTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder { folderName.getFile() };
    juce::File document;

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        // Quotes, a semicolon and a command substitution: a shell reading the path would mangle it
        // or run the command, which would leave a file named "ran".
        document = folder.getChildFile ("my manual; $(touch ran) 'x'.html");
        ASSERT_TRUE (document.replaceWithText ("<html></html>"));
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File makeOpener (const juce::String& name, const juce::String& body)
    {
        const auto script = folder.getChildFile (name);
        EXPECT_TRUE (script.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n"));
        EXPECT_TRUE (script.setExecutePermission (true));
        return script;
    }

    /** Opens the document and runs the message loop until the opener answers (or 10 s pass). */
    static std::optional<bool> openAndWait (DocumentOpener& opener, const juce::File& document)
    {
        std::optional<bool> answer;
        opener.open (document, [&answer] (bool opened) { answer = opened; });

        for (int i = 0; i < 200 && ! answer.has_value(); ++i)
            test::pumpMessageLoop (50);

        return answer;
    }

    /** Child processes of this test that have ended and were never collected. */
    static int countDefunctChildren()
    {
        int defunct = 0;
        const auto self = juce::String (static_cast<int> (getpid()));

        for (const auto& entry :
             juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            // /proc/<pid>/stat: pid (name) state ppid ...; the name may hold blanks.
            const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
            const auto fields =
                juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), true);
            if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self)
                ++defunct;
        }

        return defunct;
    }
};

TEST_F (DocumentOpenerTest, ReportsWhetherTheOpenerCouldBeStartedAndSucceeded)
{
    const auto log = folder.getChildFile ("arguments.txt");
    const struct
    {
        const char* what;
        juce::String opener;
        bool expected;
    } cases[] {
        { "missing", folder.getChildFile ("no-such-opener").getFullPathName(), false },
        { "not executable", folder.getChildFile ("plain.txt").getFullPathName(), false },
        { "fails", makeOpener ("failing-opener", "exit 3").getFullPathName(), false },
        { "killed", makeOpener ("crashing-opener", "kill -9 $$").getFullPathName(), false },
        { "succeeds",
          makeOpener ("good-opener", "printf '%s\\n' \"$#\" \"$1\" > '" + log.getFullPathName() + "'")
              .getFullPathName(),
          true },
    };
    ASSERT_TRUE (folder.getChildFile ("plain.txt").replaceWithText ("not a program"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DocumentOpener opener (c.opener);
        const auto answer = openAndWait (opener, document);

        ASSERT_TRUE (answer.has_value()) << "the opener never answered";
        EXPECT_EQ (*answer, c.expected);
        EXPECT_EQ (opener.getNumRunning(), 0);
        EXPECT_EQ (countDefunctChildren(), 0);
    }

    // The path reached the opener as its one argument, byte for byte, and no shell ran it.
    EXPECT_EQ (log.loadFileAsString(), "1\n" + document.getFullPathName() + "\n");
    EXPECT_FALSE (folder.getChildFile ("ran").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("ran").exists());
}

TEST_F (DocumentOpenerTest, DoesNotWaitForASlowOpener)
{
    DocumentOpener opener (makeOpener ("slow-opener", "sleep 1").getFullPathName());
    std::optional<bool> answer;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    opener.open (document, [&answer] (bool opened) { answer = opened; });
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_LT (elapsed, 500.0);
    EXPECT_FALSE (answer.has_value());
    EXPECT_EQ (opener.getNumRunning(), 1);

    for (int i = 0; i < 200 && ! answer.has_value(); ++i)
        test::pumpMessageLoop (50);

    ASSERT_TRUE (answer.has_value());
    EXPECT_TRUE (*answer);
    EXPECT_EQ (countDefunctChildren(), 0);
}

TEST_F (DocumentOpenerTest, ManyOpeningsLeaveNoDefunctProcess)
{
    DocumentOpener opener (makeOpener ("quick-opener", "exit 0").getFullPathName());
    int answers = 0;

    for (int i = 0; i < 8; ++i)
        opener.open (document, [&answers] (bool opened) { answers += opened ? 1 : 0; });

    for (int i = 0; i < 200 && answers < 8; ++i)
        test::pumpMessageLoop (50);

    EXPECT_EQ (answers, 8);
    EXPECT_EQ (opener.getNumRunning(), 0);
    EXPECT_EQ (countDefunctChildren(), 0);
}

TEST (DocumentOpenerOfTheSystem, IsTheDesktopsOpenerProgram)
{
    EXPECT_EQ (DocumentOpener::getSystemOpener(), "xdg-open");
}
} // namespace
} // namespace brevicue
