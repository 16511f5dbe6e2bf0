/*
 * Cuts delimited text in two passes: first into raw records with their line numbers, then each
 * record into fields. Quotes and doubled quotes stay in the raw record, because only the field
 * pass knows the delimiter and removes them. Delimiter detection runs the field pass once per
 * candidate over a sample of records, so it sees the same quoting and timecode rules as the real
 * split. Header cells are normalised separately, one decoded cell at a time.
 */
#include "DelimitedText.h"

#include <algorithm>
#include <map>

namespace brevicue
{
namespace
{
constexpr char delimiterCandidates[] = { '\t', ';', ',', '|' };

bool isDelimiterCandidate (char c)
{
    return c == '\t' || c == ';' || c == ',' || c == '|';
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank (char c)
{
    return c == ' ' || c == '\t';
}

/** True when a quote at `index` opens a quoted field: nothing but blanks between it and the
    record's start or a delimiter candidate. */
bool opensQuotedField (const std::string& text, size_t recordStart, size_t index)
{
    // Walks back over spaces only, since a tab is itself a candidate. In `a, "b"` it passes the
    // space and stops at the comma, giving true; in `12" disc` it meets the 2, giving false.
    while (index > recordStart)
    {
        const auto previous = text[index - 1];

        if (isDelimiterCandidate (previous))
            return true;

        if (previous != ' ')
            return false;

        --index;
    }

    return true;
}

std::string trimmed (const std::string& text)
{
    size_t begin = 0, end = text.size();

    while (begin < end && (isBlank (text[begin]) || text[begin] == '\r' || text[begin] == '\n'))
        ++begin;

    while (end > begin && (isBlank (text[end - 1]) || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;

    return text.substr (begin, end - begin);
}

bool isBlankRecord (const std::string& text)
{
    return std::all_of (text.begin(), text.end(), [] (char c) { return c == ' ' || c == '\t'; });
}

size_t countDigits (const std::string& text, size_t from, size_t limit)
{
    size_t n = 0;

    while (from + n < text.size() && n < limit && isDigit (text[from + n]))
        ++n;

    return n;
}

/** Marks the `;` separators of every timecode run in the record. */
std::vector<bool> protectedSeparators (const std::string& record)
{
    std::vector<bool> isProtected (record.size(), false);

    for (size_t i = 0; i < record.size(); ++i)
    {
        // A run may start only at the first digit of a number, so the tail of a longer number is
        // not taken for a timecode.
        if (! isDigit (record[i]) || (i > 0 && isDigit (record[i - 1])))
            continue;

        // The limit of 4 lets a number that is too long show itself: four or more digits count as
        // 4 and are rejected.
        const auto lead = countDigits (record, i, 4);

        if (lead < 1 || lead > 3)
            continue;

        auto position = i + lead;
        size_t separators[3];
        bool matched = true;

        for (auto& separator : separators)
        {
            // Counting up to 3 digits and asking for exactly 2 rejects groups such as `:123`.
            if (position >= record.size() || (record[position] != ':' && record[position] != ';') ||
                countDigits (record, position + 1, 3) != 2)
            {
                matched = false;
                break;
            }

            // For `01:00:10;12` the lead is 2, the separators are at 2, 5 and 8, and position ends
            // at 11, just past the run.
            separator = position;
            position += 3;
        }

        if (! matched)
            continue;

        for (const auto separator : separators)
            isProtected[separator] = true;

        // The loop's own increment then continues at the first character after the run.
        i = position - 1;
    }

    return isProtected;
}
} // namespace

SplitText splitRecords (const std::string& text)
{
    SplitText result;
    result.records.reserve (text.size() / 24 + 1);

    int line = 1;
    int recordLine = 1;
    size_t recordStart = 0;
    bool inQuotes = false;
    int quoteLine = 0;

    // Uses recordStart and recordLine as they stand, so it must run before they move on to the
    // next record.
    const auto finishRecord = [&] (size_t end)
    {
        auto record = text.substr (recordStart, end - recordStart);

        if (! isBlankRecord (record))
            result.records.push_back ({ std::move (record), recordLine });
    };

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (c == '"')
        {
            if (inQuotes)
            {
                // A doubled quote is an escaped one: both characters are stepped over and the
                // field stays open.
                if (i + 1 < text.size() && text[i + 1] == '"')
                    ++i;
                else
                    inQuotes = false;
            }
            else if (opensQuotedField (text, recordStart, i))
            {
                inQuotes = true;
                quoteLine = line;
            }

            continue;
        }

        if (c != '\r' && c != '\n')
            continue;

        // CR LF counts as one break; otherwise its LF would end another record and count a line
        // twice.
        const auto breakLength = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;

        if (! inQuotes)
        {
            finishRecord (i);
            recordStart = i + static_cast<size_t> (breakLength);
            recordLine = line + 1;
        }

        // Breaks inside quotes count too, so records after a multi-line field still get their true
        // line number.
        ++line;
        i += static_cast<size_t> (breakLength - 1);
    }

    // With a quote left open, everything from the record's start to the end of the text becomes
    // the last record.
    if (inQuotes)
        result.unterminatedQuoteLine = quoteLine;

    finishRecord (text.size());
    return result;
}

std::vector<std::string> splitFields (const std::string& record, char delimiter)
{
    std::vector<std::string> fields;
    // Left empty for other delimiters, which the test below reads as nothing being protected.
    const auto guarded = delimiter == ';' ? protectedSeparators (record) : std::vector<bool> {};

    std::string field;
    bool inQuotes = false;
    bool quotedField = false;

    const auto finishField = [&]
    {
        // Blanks inside quotes are content and are kept; only unquoted fields are trimmed.
        fields.push_back (quotedField ? field : trimmed (field));
        field.clear();
        quotedField = false;
    };

    for (size_t i = 0; i < record.size(); ++i)
    {
        const auto c = record[i];

        if (inQuotes)
        {
            if (c != '"')
                field += c;
            else if (i + 1 < record.size() && record[i + 1] == '"')
                field += record[++i];
            else
                inQuotes = false;

            continue;
        }

        // Only blanks may come before an opening quote, and they are dropped. A quote later in the
        // field is ordinary text.
        if (c == '"' && trimmed (field).empty() && ! quotedField)
        {
            field.clear();
            inQuotes = true;
            quotedField = true;
            continue;
        }

        if (c == delimiter && (guarded.empty() || ! guarded[i]))
        {
            finishField();
            continue;
        }

        // Text after a closing quote (blanks, mostly) is kept as written.
        if (quotedField && isBlank (c))
            continue;

        field += c;
    }

    // The last field has no delimiter after it, so n separators give n + 1 fields and an empty
    // record gives one empty field.
    finishField();
    return fields;
}

char detectDelimiter (const std::vector<TextRecord>& records)
{
    const auto sampleSize = std::min (records.size(), size_t { 50 });
    char best = 0;
    size_t bestAgreement = 0;

    for (const auto candidate : delimiterCandidates)
    {
        // Counts how many sampled records share each field count; the largest group is the
        // candidate's agreement.
        std::map<size_t, size_t> recordsPerFieldCount;

        for (size_t i = 0; i < sampleSize; ++i)
        {
            const auto count = splitFields (records[i].text, candidate).size();

            if (count >= 2)
                ++recordsPerFieldCount[count];
        }

        size_t agreement = 0;

        for (const auto& entry : recordsPerFieldCount)
            agreement = std::max (agreement, entry.second);

        // Most records must agree, or a comma inside a few names would split plain text.
        if (agreement > bestAgreement && agreement * 2 > sampleSize)
        {
            // Reached only with a strictly larger agreement, so on a tie the earlier candidate
            // stays. With 50 sampled records at least 26 must agree.
            best = candidate;
            bestAgreement = agreement;
        }
    }

    return best;
}

// A blank is held back until another letter or digit follows, so none appears at either end: `
// Start--(TC) ` becomes `start tc`.
juce::String normaliseHeaderCell (const std::string& cell)
{
    juce::String text;
    bool pendingBlank = false;

    for (const auto c : juce::String::fromUTF8 (cell.data(), static_cast<int> (cell.size())))
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c))
        {
            if (pendingBlank && text.isNotEmpty())
                text << ' ';

            text += juce::String::charToString (juce::CharacterFunctions::toLowerCase (c));
            pendingBlank = false;
        }
        else
        {
            pendingBlank = true;
        }
    }

    return text;
}

} // namespace brevicue
