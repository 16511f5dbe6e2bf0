/*
 * Tests the way a marker file is opened, decoded and matched to a format, including files that
 * must be refused. Named fixtures check format detection, hand-built byte strings check text
 * encodings, and a temporary file checks the size limit. The last test feeds cut and scrambled
 * input to the reader and relies on expectWellFormed, which states what must hold for a result
 * whatever the input was.
 */
#include "MarkerTestSupport.h"

#include <filesystem>
#include <random>

using namespace brevicue;
using namespace brevicue::test;

namespace
{
/** Whatever was read is sorted, points at real lines, and every error names where it is. */
void expectWellFormed (const MarkerList& list, const char* name, size_t length)
{
    // Equal times are allowed, because duplicates are kept, so neighbours are compared with "less
    // or equal". An empty list passes, which suits input cut off before its first marker.
    for (size_t i = 0; i < list.markers.size(); ++i)
    {
        EXPECT_GE (list.markers[i].line, 1) << name << " cut at " << length;
        EXPECT_GE (list.markers[i].seconds.sign(), 0) << name << " cut at " << length;

        if (i > 0)
        {
            EXPECT_LE (list.markers[i - 1].seconds, list.markers[i].seconds) << name << " cut at " << length;
        }
    }

    for (const auto& line : list.diagnosticLines())
        EXPECT_TRUE (line.startsWith ("test.txt:")) << line;
}
} // namespace

TEST (MarkerFileReader, DetectsEachFormatAndObeysTheOverride)
{
    struct Case
    {
        const char* file;
        MarkerFormat expected;
    };

    for (const auto& c :
         { Case { "session.txt", MarkerFormat::protools }, Case { "cuts.edl", MarkerFormat::edl },
           Case { "locators.edl", MarkerFormat::edl }, Case { "no-header.csv", MarkerFormat::csv },
           Case { "plain-text.txt", MarkerFormat::csv } })
        EXPECT_EQ (readFixture (c.file, atRate ("29.97 DF")).format, c.expected) << c.file;

    // An explicit format beats detection: the same cuts.edl that was recognised as an EDL above is
    // now read as CSV.
    const auto forced = readFixture ("cuts.edl", atRate ("29.97 DF", MarkerFormat::csv));
    EXPECT_EQ (forced.format, MarkerFormat::csv);
}

TEST (MarkerFileReader, ReadsUtf16AndWindows1252Files)
{
    const std::string utf8 = "Time\tName\n01:00:04:07\tCaf\xc3\xa9\n";

    // The two leading bytes are the little-endian byte-order mark. The loop then writes the low
    // byte of each character before the high one. One 16-bit unit per character is enough here,
    // since the text has nothing above U+FFFF.
    std::string utf16 = "\xff\xfe";
    for (const auto c : juce::String::fromUTF8 (utf8.c_str()))
    {
        utf16 += static_cast<char> (c & 0xff);
        utf16 += static_cast<char> ((c >> 8) & 0xff);
    }

    // 0xe9 followed by a line feed is not valid UTF-8, and that is what lets detection settle on
    // Windows-1252.
    const std::string windows1252 = "Time\tName\n01:00:04:07\tCaf\xe9\n";

    for (const auto& bytes : { utf16, windows1252 })
    {
        const auto list = readText (bytes, atRate ("24"));
        ASSERT_EQ (list.markers.size(), 1u) << allDiagnostics (list);
        EXPECT_EQ (list.markers[0].name, juce::String::fromUTF8 ("Caf\xc3\xa9"));
    }

    EXPECT_EQ (readText (utf16, atRate ("24")).encoding, TextEncoding::utf16le);
    EXPECT_EQ (readText (windows1252, atRate ("24")).encoding, TextEncoding::windows1252);
}

TEST (MarkerFileReader, RefusesMissingFoldersBinaryAndHugeFilesClearly)
{
    EXPECT_EQ (allDiagnostics (readMarkerFile (markerFixture ("absent.csv"), {})),
               "absent.csv: no such file");
    // An empty fixture name gives the folder itself, so the message names "markers".
    EXPECT_EQ (allDiagnostics (readMarkerFile (markerFixture (""), {})),
               "markers: is a folder, not a marker file");

    const auto folder = juce::File (BREVICUE_TEST_OUTPUT_DIR).getChildFile ("marker-reader");
    folder.createDirectory();

    // 100 MB without writing 100 MB: a sparse file.
    const auto huge = folder.getChildFile ("huge.csv");
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file must be closed before it is resized by path below.
        juce::FileOutputStream (huge).writeText ("Time,Name\n", false, false, nullptr);
    }
    // 100 * 1024 * 1024 bytes is shown as 100.0 MB, so the message counts a megabyte as 1024 *
    // 1024 bytes.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), 100u * 1024u * 1024u);
    EXPECT_EQ (allDiagnostics (readMarkerFile (huge, {})),
               "huge.csv: too large for a marker file (100.0 MB; the limit is 32.0 MB)");
    huge.deleteFile();

    // The length is passed explicitly because the bytes include zeros, where a plain C string
    // would end. The literal is split after \x7f because "E" is a hex digit and would be read as
    // part of the escape.
    const std::string elf ("\x7f"
                           "ELF\x02\x01\x01\x00\x00\x00",
                           10);
    EXPECT_TRUE (allDiagnostics (readText (elf)).startsWith ("test.txt: not a text file"));
}

TEST (MarkerFileReader, TruncatedAndRandomInputNeverCrashes)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random (17);

    for (const auto* name :
         { "session.txt", "cuts.edl", "locators.edl", "quoted-multiline.csv", "premiere-markers.csv" })
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (markerFixture (name).loadFileAsData (bytes));
        const auto* data = static_cast<const char*> (bytes.getData());

        // Length 0 covers empty input. A step of 7 makes cuts fall in the middle of labels, quotes
        // and line endings while keeping the number of reads low.
        for (size_t length = 0; length <= bytes.getSize(); length += 7)
        {
            // Each round works on its own copy, so the scrambling below does not carry over into
            // the next prefix.
            auto text = std::string (data, length);
            expectWellFormed (readText (text, atRate ("29.97 DF")), name, length);

            // The same prefix with a few bytes scrambled.
            for (int k = 0; k < 3 && ! text.empty(); ++k)
                text[random() % text.size()] = static_cast<char> (random() % 256);

            expectWellFormed (readText (text, atRate ("24")), name, length);
        }
    }
}
