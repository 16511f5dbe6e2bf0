/*
 * Carries everything the commands print: messages on stderr, results on stdout, and the CSV, table
 * and JSON text that goes into them. Failures are thrown as CliFailure with an exit status, not
 * printed here, while warnings and hints go out at once unless the shared silence flag is set.
 * JsonWriter appends to one string and keeps a stack with one flag per open container, from which
 * it derives commas and indentation. Its calls must come in document order, with each begin
 * matched by its end.
 */
#include "CliOutput.h"

#include <iostream>

namespace brevicue::cli
{
namespace
{
// Read by warn and hint only; failures are never silenced.
bool warningsSilenced = false;

} // namespace

void writeError (const juce::String& text)
{
    std::cerr << text.toStdString() << '\n' << std::flush;
}

void fail (const juce::String& message, ExitCode code)
{
    // Throwing unwinds the stack, so destructors run before the program ends. The prefix is added
    // here, so callers pass the bare message.
    throw CliFailure { "brevicue-cli: error: " + message, code };
}

void failUsage (const juce::String& message)
{
    fail (message, exitUsage);
}

void failInput (const juce::String& message)
{
    fail (message, exitInput);
}

void failOutput (const juce::String& message)
{
    fail (message, exitOutput);
}

void warn (const juce::String& message)
{
    if (! warningsSilenced)
        writeError ("brevicue-cli: warning: " + message);
}

void hint (const juce::String& message)
{
    if (! warningsSilenced)
        writeError ("brevicue-cli: hint: " + message);
}

void setWarningsSilenced (bool silenced)
{
    warningsSilenced = silenced;
}

void writeOut (const juce::String& text)
{
    std::cout << text.toStdString() << std::flush;
    // Tested after the flush, because a closed pipe or full disk may show up only when the buffer
    // is really written.
    if (! std::cout)
        failOutput ("cannot write the output (standard output closed or full)");
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

juce::String csvField (const juce::String& text)
{
    if (! text.containsAnyOf (",\"\r\n"))
        return text;
    // Inner quotes are doubled before the outer ones go on: say "hi" becomes "say ""hi""".
    return "\"" + text.replace ("\"", "\"\"") + "\"";
}

juce::String csvRow (const juce::StringArray& fields)
{
    juce::StringArray quotedFields;
    for (const auto& field : fields)
        quotedFields.add (csvField (field));
    return quotedFields.joinIntoString (",") + "\n";
}

// Two passes: the first finds the widest cell of each column, the second pads to it. With rows a,
// bbb and cccc, d the first column is 4 wide, so its cells are padded to 6.
juce::String formatTable (const std::vector<juce::StringArray>& rows)
{
    std::vector<int> widths;
    for (const auto& row : rows)
        for (int column = 0; column < row.size(); ++column)
        {
            // Rows may differ in length. Columns are visited from left to right, so at most one
            // new width is missing at a time.
            if (static_cast<size_t> (column) >= widths.size())
                widths.push_back (0);
            widths[static_cast<size_t> (column)] =
                std::max (widths[static_cast<size_t> (column)], row[column].length());
        }

    juce::String text;
    for (const auto& row : rows)
    {
        juce::String line;
        for (int column = 0; column < row.size(); ++column)
        {
            const bool last = column == row.size() - 1;
            line << (last ? row[column]
                          : row[column].paddedRight (' ', widths[static_cast<size_t> (column)] + 2));
        }
        // An empty last cell would otherwise leave the padding of the cell before it at the end of
        // the line.
        text << line.trimEnd() << "\n";
    }
    return text;
}

// The result includes the surrounding quotes, so callers add none.
juce::String JsonWriter::escape (const juce::String& input)
{
    juce::String result;
    // Steps through whole characters, not bytes, so text outside ASCII is copied unchanged.
    for (auto cursor = input.getCharPointer(); ! cursor.isEmpty();)
    {
        const auto character = cursor.getAndAdvance();
        switch (character)
        {
            case '"':
                result << "\\\"";
                break;
            case '\\':
                result << "\\\\";
                break;
            case '\n':
                result << "\\n";
                break;
            case '\r':
                result << "\\r";
                break;
            case '\t':
                result << "\\t";
                break;
            default:
                if (character < 0x20)
                    result << "\\u"
                           << juce::String::toHexString (static_cast<int> (character)).paddedLeft ('0', 4);
                else
                    result << juce::String::charToString (character);
        }
    }
    return "\"" + result + "\"";
}

// The indentation follows the current stack depth, so callers must push or pop before calling
// this.
void JsonWriter::newLine()
{
    text << "\n" << juce::String::repeatedString ("  ", static_cast<int> (hasItems.size()));
}

void JsonWriter::beforeValue()
{
    // key() has already written the comma and the indentation for this member, so its value
    // follows on the same line.
    if (afterKey)
    {
        afterKey = false;
        return;
    }
    if (hasItems.empty())
        return;
    // The flag is false for the first item only, which therefore gets no comma before it.
    if (hasItems.back())
        text << ",";
    hasItems.back() = true;
    newLine();
}

JsonWriter& JsonWriter::beginObject()
{
    beforeValue();
    text << "{";
    // Pushed after beforeValue, so that the comma decision is made for the parent and not for the
    // new container.
    hasItems.push_back (false);
    return *this;
}

// Needs an open container. The pop comes before newLine so that the bracket lines up with the line
// that opened it; an empty container stays on one line as {} or [].
JsonWriter& JsonWriter::close (const char* bracket)
{
    const bool hadItems = hasItems.back();
    hasItems.pop_back();
    if (hadItems)
        newLine();
    text << bracket;
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    return close ("}");
}

JsonWriter& JsonWriter::beginArray()
{
    beforeValue();
    text << "[";
    hasItems.push_back (false);
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    return close ("]");
}

JsonWriter& JsonWriter::key (const juce::String& name)
{
    beforeValue();
    text << escape (name) << ": ";
    afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::string (const juce::String& value)
{
    beforeValue();
    text << escape (value);
    return *this;
}

// The text goes in unquoted and unescaped, which is also how true, false and null are written.
JsonWriter& JsonWriter::number (const juce::String& value)
{
    beforeValue();
    text << value;
    return *this;
}

JsonWriter& JsonWriter::integer (juce::int64 value)
{
    return number (juce::String (value));
}

JsonWriter& JsonWriter::boolean (bool value)
{
    return number (value ? "true" : "false");
}

JsonWriter& JsonWriter::null()
{
    return number ("null");
}

} // namespace brevicue::cli
