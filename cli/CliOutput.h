#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brevicue::cli
{

/** Exit status of the program, as scripts read it. */
enum ExitCode : int
{
    exitSuccess = 0,
    exitNothingToReport = 1,
    exitUsage = 2,
    exitInput = 3,
    exitOutput = 4,
    exitInternal = 70,
};

/** What fail() throws: the full message for stderr and the exit status. */
struct CliFailure
{
    juce::String message;
    ExitCode code;
};

/** Stops the command with "brevicue-cli: error: <message>" on stderr and the given status. */
[[noreturn]] void fail (const juce::String& message, ExitCode code);
[[noreturn]] void failUsage (const juce::String& message);
[[noreturn]] void failInput (const juce::String& message);
[[noreturn]] void failOutput (const juce::String& message);

/** "brevicue-cli: warning: <message>" on stderr, unless warnings are silenced (-q). */
void warn (const juce::String& message);
void setWarningsSilenced (bool silenced);

/** "brevicue-cli: hint: <message>" on stderr, silenced with the warnings. */
void hint (const juce::String& message);

/** One line on stderr. */
void writeError (const juce::String& text);

/** Writes text to stdout as UTF-8, exactly as given (the caller adds the "\n"). */
void writeOut (const juce::String& text);

/** The text in double quotes, as messages quote the values they name. */
juce::String quoted (const juce::String& text);

/** One field of a CSV row, quoted as RFC 4180 asks when it holds a comma, quote or line break. */
juce::String csvField (const juce::String& text);
juce::String csvRow (const juce::StringArray& fields);

/** Columns padded to their widest cell plus two spaces, the last one unpadded; LF line ends. */
juce::String formatTable (const std::vector<juce::StringArray>& rows);

/** A small JSON writer with a fixed layout (2-space indent, LF, keys in insertion order) so that
    the same result always gives the same bytes. Numbers are written from text the caller formats. */
class JsonWriter
{
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key (const juce::String& name);
    JsonWriter& string (const juce::String& text);
    JsonWriter& number (const juce::String& text);
    JsonWriter& integer (juce::int64 value);
    JsonWriter& boolean (bool value);
    JsonWriter& null();

    /** The document with a final "\n". */
    juce::String toString() const { return text + "\n"; }

    static juce::String escape (const juce::String& text);

private:
    void beforeValue();
    JsonWriter& close (const char* bracket);
    void newLine();

    juce::String text;
    std::vector<bool> hasItems; // one per open container
    bool afterKey = false;
};

} // namespace brevicue::cli
