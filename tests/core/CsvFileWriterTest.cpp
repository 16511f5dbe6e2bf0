#include "CsvFileWriter.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <string>

using brevicue::writeCsvFile;

namespace
{
std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

class CsvFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File (BREVICUE_TEST_OUTPUT_DIR)
                     .getChildFile ("CsvFileWriterTest")
                     .getNonexistentChildFile ("run", "", false);
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    int filesInFolder() const
    {
        return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories |
                                             juce::File::ignoreHiddenFiles) +
               hiddenFilesInFolder();
    }

    int hiddenFilesInFolder() const
    {
        int hidden = 0;
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            if (entry.isHidden())
                ++hidden;
        return hidden;
    }

    juce::File folder;
};
} // namespace

TEST_F (CsvFileWriterTest, WritesUtf8WithoutBomAndEveryLineFeedAsCrLf)
{
    const auto target = folder.getChildFile ("cues.csv");
    const auto text = juce::String::fromUTF8 ("name,note\n\"two\nlines\",Caf\xc3\xa9\nlast,row");

    ASSERT_TRUE (writeCsvFile (target, text));

    EXPECT_EQ (readBytes (target), std::string ("name,note\r\n\"two\r\nlines\",Caf\xc3\xa9\r\nlast,row"));
    EXPECT_EQ (filesInFolder(), 1) << "no temporary file may be left beside the target";
}

TEST_F (CsvFileWriterTest, ReplacesALongerExistingFileWithExactlyTheNewContent)
{
    const auto target = folder.getChildFile ("cues.csv");
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old content\n", 100)));

    ASSERT_TRUE (writeCsvFile (target, "a,b\nc,d"));

    EXPECT_EQ (readBytes (target), std::string ("a,b\r\nc,d"));
    EXPECT_EQ (filesInFolder(), 1);
}

TEST_F (CsvFileWriterTest, FailsWhenTheFolderCannotExist)
{
    // A folder path that runs through a regular file can never be created, whoever runs the test.
    const auto regularFile = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (regularFile.replaceWithText ("x"));
    const auto target = regularFile.getChildFile ("cues.csv");

    EXPECT_FALSE (writeCsvFile (target, "a,b"));
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (readBytes (regularFile), std::string ("x"));
}

TEST_F (CsvFileWriterTest, FailsForAFolderAndLeavesItInPlace)
{
    const auto target = folder.getChildFile ("cues.csv");
    ASSERT_TRUE (target.createDirectory().wasOk());

    EXPECT_FALSE (writeCsvFile (target, "a,b"));
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (filesInFolder(), 1);
}

TEST_F (CsvFileWriterTest, FailedWriteLeavesTheExistingFileUntouched)
{
    // The target's name is as long as the file system allows, so the temporary file beside it
    // (the same name with a suffix) cannot be created, while the target itself exists.
    const auto target = folder.getChildFile (juce::String::repeatedString ("x", 251) + ".csv");
    const std::string original ("previous,export\r\nkept,as is\r\n");
    {
        // Written in place: a replace through a temporary file is impossible for this name.
        juce::FileOutputStream out (target);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.write (original.data(), original.size()));
    }

    EXPECT_FALSE (writeCsvFile (target, "new,content\nthat,must not land"));

    EXPECT_EQ (readBytes (target), original);
    EXPECT_EQ (filesInFolder(), 1);
}

TEST_F (CsvFileWriterTest, ADiskThatFillsUpHalfwayLeavesTheExistingFileUntouched)
{
    // The file-system stream reports no error when a write comes up short, so only a check of
    // what arrived keeps a truncated export from replacing the previous one.
    const auto target = folder.getChildFile ("cue.csv");
    const std::string original ("previous,export\r\n");
    ASSERT_TRUE (target.replaceWithData (original.data(), original.size()));

    const auto written = [&]
    {
        const brevicue::test::FileSizeLimit sixteenBytes (16);
        return writeCsvFile (target, "a much longer export,than the disk has room for\nsecond,line");
    }();

    EXPECT_FALSE (written);
    EXPECT_EQ (readBytes (target), original);
    EXPECT_EQ (filesInFolder(), 1);
}
