/*
 * Checks how command-line words become options, operands and numbers, and how results become text.
 * The parsing tests feed word lists through one shared option table: parse gives back the parsed
 * arguments, while usageFailure expects the same parse to throw and returns the message for an
 * exact comparison. The later tests call the number and frame rate readers and the JSON, CSV and
 * table writers directly; the writers are compared as whole strings, so a changed space or newline
 * fails them.
 */
#include "CliArguments.h"
#include "CliOutput.h"

#include <gtest/gtest.h>

using brevicue::Rational;
using brevicue::cli::AcceptedOption;
using brevicue::cli::CliArguments;

namespace
{
// The flag tells whether an option takes a value, which is why --tempo alone and --json=yes are
// both refused.
const std::vector<AcceptedOption> accepted {
    { "--tempo", true }, { "--pickup", true }, { "--json", false }, { "-q", false }
};

CliArguments parse (std::vector<juce::String> arguments)
{
    return CliArguments (arguments, accepted);
}

// When parse throws nothing, this records a failure and returns an empty string, so the caller's
// comparison fails as well.
juce::String usageFailure (std::vector<juce::String> arguments)
{
    try
    {
        parse (std::move (arguments));
    }
    catch (const brevicue::cli::CliFailure& failure)
    {
        EXPECT_EQ (failure.code, 2);
        return failure.message;
    }
    ADD_FAILURE() << "no usage failure";
    return {};
}
} // namespace

TEST (CliArguments, ReadsBothLongOptionFormsFlagsAndOperands)
{
    const auto parsed = parse ({ "--tempo", "60-180", "A", "--pickup=1/2", "--json", "", "B" });
    EXPECT_EQ (parsed.value ("--tempo"), juce::String ("60-180"));
    EXPECT_EQ (parsed.value ("--pickup"), juce::String ("1/2"));
    EXPECT_TRUE (parsed.has ("--json"));
    EXPECT_FALSE (parsed.has ("-q"));
    // Empty arguments are kept (the framework's own list drops them).
    EXPECT_EQ (parsed.operands(), juce::StringArray ({ "A", "", "B" }));
}

TEST (CliArguments, NegativeValuesOnlyAttachedAndDoubleDashEndsOptions)
{
    EXPECT_EQ (parse ({ "--pickup=-1" }).value ("--pickup"), juce::String ("-1"));
    // A repeated option keeps its last value.
    EXPECT_EQ (parse ({ "--tempo", "1", "--tempo", "2" }).value ("--tempo"), juce::String ("2"));
    EXPECT_EQ (parse ({ "--", "--json", "-0.5" }).operands(), juce::StringArray ({ "--json", "-0.5" }));
    EXPECT_EQ (parse ({ "-" }).operands(), juce::StringArray ({ "-" }));
}

TEST (CliArguments, RejectsWhatItCannotRead)
{
    EXPECT_EQ (usageFailure ({ "--tmpo", "1" }), "brevicue-cli: error: unknown option \"--tmpo\"");
    // A separate word starting with a dash is not taken as a value, so -1 has to be attached, as
    // in --pickup=-1.
    EXPECT_EQ (usageFailure ({ "--pickup", "-1" }), "brevicue-cli: error: --pickup: missing value");
    EXPECT_EQ (usageFailure ({ "--tempo" }), "brevicue-cli: error: --tempo: missing value");
    EXPECT_EQ (usageFailure ({ "--json=yes" }), "brevicue-cli: error: --json: takes no value");
    EXPECT_EQ (usageFailure ({ "-0.5" }), "brevicue-cli: error: unknown option \"-0.5\"");
}

TEST (CliArguments, ReadsNumbersTimesAndRatesStrictly)
{
    EXPECT_EQ (brevicue::cli::readNumber ("--pickup", "1/2"), Rational (1, 2));
    EXPECT_EQ (brevicue::cli::readNumber ("--step", "0.001"), Rational (1, 1000));
    EXPECT_THROW (brevicue::cli::readNumber ("--step", "1e-3"), brevicue::cli::CliFailure);
    EXPECT_THROW (brevicue::cli::readInteger ("--top", "2.5"), brevicue::cli::CliFailure);

    const auto rate = CliArguments ({ "--fps", "29.7" }, { { "--fps", true }, { "--clock", true } });
    try
    {
        brevicue::cli::readTimeBase (rate);
        // The message is checked only in the catch block, so a reader that accepted 29.7 would
        // pass without this.
        ADD_FAILURE();
    }
    catch (const brevicue::cli::CliFailure& failure)
    {
        EXPECT_EQ (failure.message,
                   "brevicue-cli: error: --fps: unknown frame rate \"29.7\" (one of: 23.976, "
                   "24, 25, 29.97, 29.97 DF, 30, 48, 50, 59.94, 59.94 DF, 60)");
    }
}

TEST (CliOutput, JsonLayoutIsFixed)
{
    brevicue::cli::JsonWriter json;
    json.beginObject().key ("schema").string ("x/1").key ("list").beginArray().integer (1).string ("a\"b\n");
    json.beginObject().endObject().endArray().key ("empty").beginArray().endArray().key ("ok").boolean (true);
    json.endObject();
    EXPECT_EQ (json.toString(),
               "{\n  \"schema\": \"x/1\",\n  \"list\": [\n    1,\n    \"a\\\"b\\n\",\n    {}\n  ],\n"
               "  \"empty\": [],\n  \"ok\": true\n}\n");
}

TEST (CliOutput, CsvQuotingAndTables)
{
    EXPECT_EQ (brevicue::cli::csvRow ({ "a", "b,c", "say \"hi\"", "" }), "a,\"b,c\",\"say \"\"hi\"\"\",\n");
    // Each column is as wide as its longest cell plus two spaces: 111.957 has seven characters, so
    // bpm is followed by six spaces.
    EXPECT_EQ (brevicue::cli::formatTable ({ { "rank", "bpm", "x" }, { "1", "111.957", "y" } }),
               "rank  bpm      x\n1     111.957  y\n");
}
