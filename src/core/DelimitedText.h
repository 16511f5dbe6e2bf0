#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace brevicue
{

/** One record of a delimited text file: its raw UTF-8 text and the line it starts on. */
struct TextRecord
{
    std::string text;
    int line = 0;
};

struct SplitText
{
    std::vector<TextRecord> records; ///< empty and blank lines left out
    int unterminatedQuoteLine = 0;   ///< the line of a quote that never closes; 0 when none
};

/** Splits UTF-8 text into records at CR, LF or CR LF outside double quotes. A quote opens a
    quoted field only at the start of a record or after a delimiter candidate (tab ; , |), so an
    inch mark inside a name does not swallow the rest of the file. */
SplitText splitRecords (const std::string& text);

/** Splits a record at `delimiter` (RFC 4180 quoting, "" inside quotes) and trims every field.
    A `;` that belongs to a timecode run (1-3 digits and three [:;] groups of two digits) is never a
    delimiter, so drop-frame labels survive a `;`-separated file. */
std::vector<std::string> splitFields (const std::string& record, char delimiter);

/** Among tab, `;`, `,` and `|` (this order breaks ties) the delimiter for which most of the first
    50 records have the same field count of at least 2; 0 when none gives two fields. */
char detectDelimiter (const std::vector<TextRecord>& records);

/** Lower case, punctuation turned into blanks, runs of blanks collapsed, trimmed: the form in
    which header cells are compared with known column names. */
juce::String normaliseHeaderCell (const std::string& cell);

} // namespace brevicue
