/*
 * Runs the whole command-line program inside the test process and checks its exit status, output
 * and error text. runCli builds the argument vector, redirects std::cout and std::cerr for the
 * length of one call and returns what they received. For successful calc runs the expected text is
 * not written out here: windowSummary makes the same settings on an AppState, and its clipboard
 * summary must equal the printed bytes. The tables of bad input pair each command line with its
 * exact message and expect status 2.
 */
#include "CliCommands.h"
#include "AppState.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace
{
struct Run
{
    int status = 0;
    std::string out, err;
};

/** Runs the program in process with its standard streams captured. */
Run runCli (std::vector<std::string> arguments)
{
    // The program name takes index 0, so the caller's words count from 1: in a tempo command with
    // one hit, the hit is argument 2, as the UTF-8 error below reports it.
    arguments.insert (arguments.begin(), "brevicue-cli");
    // These pointers lead into the strings of arguments, so that vector must be complete before
    // they are taken and stay unchanged until the call returns.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());

    std::ostringstream out, err;
    auto* oldOut = std::cout.rdbuf (out.rdbuf());
    auto* oldErr = std::cerr.rdbuf (err.rdbuf());
    const auto status = brevicue::cli::runCli (static_cast<int> (argv.size()), argv.data());
    // The old buffers go back before out and err are destroyed; otherwise later output would be
    // written through dangling pointers.
    std::cout.rdbuf (oldOut);
    std::cerr.rdbuf (oldErr);
    return { status, out.str(), err.str() };
}

// Starts from a new AppState, so whatever edit leaves alone must have the same default there as on
// the command line.
std::string windowSummary (const std::function<void (brevicue::SegmentData&)>& edit)
{
    brevicue::AppState state;
    state.updateActiveSegment (edit);
    return state.buildClipboardSummary().toStdString();
}
} // namespace

TEST (CliCalc, PrintsTheMainWindowsClipboardTextByteForByte)
{
    using brevicue::CalcMode;
    using brevicue::SegmentData;
    struct Case
    {
        std::vector<std::string> arguments;
        std::function<void (SegmentData&)> edit;
    };
    const std::vector<Case> cases {
        { { "calc", "bars-beats" }, [] (SegmentData&) {} },
        { { "calc", "perfect-fit", "--duration", "7" },
          [] (SegmentData& s)
          {
              s.mode = CalcMode::perfectFit;
              s.useDuration = true;
              s.durationSeconds = 7.0;
          } },
        { { "calc", "tempo", "--fps", "29.97 DF", "--start", "00:59:59;28", "--end", "01:00:31;02", "--bars",
            "17", "--meter", "7/8", "--name", "Cue 3" },
          [] (SegmentData& s)
          {
              // The range crosses the hour, where drop-frame numbering skips nothing because
              // minute 00 is divisible by 10: 2 frames before it and 932 after make 934.
              s.mode = CalcMode::tempo;
              s.frameRateLabel = "29.97 DF";
              s.startTimecode = "00:59:59;28";
              s.endTimecode = "01:00:31;02";
              s.bars = 17;
              s.timeSignature = { 7, 8 };
              s.name = "Cue 3";
          } },
        { { "calc", "duration", "--tempo", "97.5", "--bars", "12", "--meter", "3/4", "--musical" },
          [] (SegmentData& s)
          {
              s.mode = CalcMode::duration;
              s.tempoBpm = 97.5;
              s.bars = 12;
              s.timeSignature = { 3, 4 };
              s.musicalMode = true;
          } },
        { { "calc", "bars-beats", "--fps", "23.976", "--start", "01:00:00:00", "--end", "01:00:14:00",
            "--tempo", "111.957" },
          [] (SegmentData& s)
          {
              // At 23.976 these 14 seconds of timecode are 336 frames, or 336 * 1001 / 24000 =
              // 14.014 real seconds. The mode is not set, so this case also relies on a new
              // segment being in bars-beats mode.
              s.frameRateLabel = "23.976";
              s.startTimecode = "01:00:00:00";
              s.endTimecode = "01:00:14:00";
              s.tempoBpm = 111.957;
          } },
    };
    for (const auto& entry : cases)
    {
        const auto run = runCli (entry.arguments);
        EXPECT_EQ (run.status, 0) << entry.arguments[1] << run.err;
        EXPECT_EQ (run.out, windowSummary (entry.edit)) << entry.arguments[1];
        // Two empty texts would compare equal, so the output must hold something too.
        EXPECT_FALSE (run.out.empty());
    }
}

TEST (CliCalc, ChecksItsInputsStrictly)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* error;
    };
    // Drop-frame numbering goes from 00:00:59;29 straight to 00:01:00;02, so the start 00:01:00;00
    // names no frame.
    const std::vector<Case> cases {
        { { "calc", "solve" },
          "brevicue-cli: error: calc: unknown solver \"solve\" (bars-beats, tempo, duration, "
          "perfect-fit)\n" },
        { { "calc", "tempo", "--fps", "29.97 DF", "--start", "00:01:00;00" },
          "brevicue-cli: error: --start \"00:01:00;00\": does not exist at 29.97 DF (frames 00-01 are "
          "skipped at "
          "the start of minutes not divisible by 10)\n" },
        { { "calc", "tempo", "--tempo", "1/2" },
          "brevicue-cli: error: --tempo: write a decimal, not a fraction \"1/2\"\n" },
        { { "calc", "tempo", "--end", "00:00:01:00", "--duration", "3" },
          "brevicue-cli: error: give --end or --duration, not both\n" },
        { { "calc", "tempo", "--meter", "3/5" },
          "brevicue-cli: error: --meter \"3/5\": write N/D (e.g. 3/4)\n" },
    };
    for (const auto& entry : cases)
    {
        const auto run = runCli (entry.arguments);
        EXPECT_EQ (run.status, 2);
        EXPECT_EQ (run.err, entry.error);
        EXPECT_TRUE (run.out.empty());
    }
}

TEST (CliProgram, DispatchHelpAndIdenticalOutput)
{
    EXPECT_EQ (runCli ({}).status, 2);
    EXPECT_EQ (runCli ({ "frobnicate" }).err,
               "brevicue-cli: error: unknown command \"frobnicate\" (see brevicue-cli help)\n");
    const auto help = runCli ({ "help" });
    EXPECT_EQ (help.status, 0);
    for (const auto* command : { "tempo", "click", "convert", "calc" })
        EXPECT_NE (help.out.find (std::string ("  ") + command), std::string::npos) << command;
    EXPECT_EQ (runCli ({ "help", "tempo" }).out, runCli ({ "tempo", "--help" }).out);
    EXPECT_EQ (runCli ({ "help", "nope" }).status, 2);

    // Bytes that are not UTF-8 (here an overlong form) never become a string.
    const auto notText = runCli ({ "tempo", "00:00:07:00@name=\xc0\x88" });
    EXPECT_EQ (notText.status, 2);
    EXPECT_EQ (notText.err, "brevicue-cli: error: argument 2 is not valid UTF-8 text\n");

    const std::vector<std::string> search { "tempo",
                                            "--fps",
                                            "25",
                                            "--start",
                                            "00:00:00:00",
                                            "--json",
                                            "--exact",
                                            "00:00:02:12",
                                            "00:00:05:00@w=0.5",
                                            "00:00:07:12@grid=bar,w=3",
                                            "00:00:11:03@tol=2,name=Last \"quoted\"" };
    const auto first = runCli (search);
    EXPECT_EQ (first.status, 0) << first.err;
    // A second run of the same search must print the same bytes, so nothing that varies between
    // runs, such as a time, may enter the output.
    EXPECT_EQ (first.out, runCli (search).out);
    EXPECT_NE (first.out.find ("\"name\": \"Last \\\"quoted\\\"\""), std::string::npos);
}

TEST (CliTempo, ReportsBadHitsWithTheirPlace)
{
    struct Case
    {
        std::vector<std::string> hits;
        const char* error;
    };
    // Hits are numbered from 1 and quoted as typed. In the second case the first hit is valid, so
    // the error names hit 2, whose tolerance has five decimals. At 25 frames a second the frame
    // field runs from 00 to 24, so 00:00:01:25 is refused.
    const std::vector<Case> cases {
        { { "00:00:01:00@w=-1" }, "hit 1 \"00:00:01:00@w=-1\": w: negative \"-1\"" },
        { { "00:00:01:00", "00:00:02:00@tol=0.00001" },
          "hit 2 \"00:00:02:00@tol=0.00001\": tol: at most four decimals and 1000000 \"0.00001\"" },
        { { "00:00:01:00@grid=1/7x" },
          "hit 1 \"00:00:01:00@grid=1/7x\": grid: unknown grid term \"1/7x\" (bar, beat, beat/N, 1/N, 1/Nt, "
          "1/N., "
          "downbeat, 8th, 16th, 32nd, triplet)" },
        { { "00:00:01:00@colour=red" },
          "hit 1 \"00:00:01:00@colour=red\": unknown key \"colour\" (w, tol, grid, name)" },
        { { "00:00:01:25" }, "hit 1 \"00:00:01:25\": frames 25 >= 25 at 25" },
    };
    for (const auto& entry : cases)
    {
        std::vector<std::string> arguments { "tempo", "--fps", "25", "--start", "00:00:00:00" };
        arguments.insert (arguments.end(), entry.hits.begin(), entry.hits.end());
        const auto run = runCli (arguments);
        EXPECT_EQ (run.status, 2);
        EXPECT_EQ (run.err, std::string ("brevicue-cli: error: ") + entry.error + "\n");
    }
}
