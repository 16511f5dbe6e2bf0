/*
 * Checks a FindTempoModel from the inputs it takes to the results it hands out. Each test fills an
 * AppState with the same four-hit chain and seeds its model from it, then edits or imports hits,
 * builds a request, or runs a search. The tables, the tempo written back to the AppState and the
 * MIDI export read the stored result, so they need searchNow first. The expected figures follow
 * from hits at frames 103, 231, 373 and 476 after the hour at 24 fps.
 */
#include "FindTempoModel.h"
#include "FindTempoTestSupport.h"
#include "MarkerFileReader.h"

#include <gtest/gtest.h>

using namespace brevicue;
using brevicue::test::buildFourHitChain;

namespace
{
/** Runs the real search of the model's current inputs and stores the outcome in the model. */
void searchNow (FindTempoModel& model)
{
    // ASSERT_TRUE returns from the function on failure, which only a void function allows, so the
    // outcome goes into the model and not into a return value.
    juce::String error;
    const auto request = model.buildRequest (error);
    ASSERT_TRUE (request.has_value()) << error;
    model.setSearchResult (*request, findTempos (*request));
}

MarkerList readText (const std::string& text, const juce::String& name = "cue.csv")
{
    // The rate matches the chain's, so equal timecodes mean equal frames. The name comes back at
    // the head of a diagnostic, as in cue.csv:3:.
    MarkerReadOptions options;
    options.rateLabel = "24";
    return readMarkers (text.data(), text.size(), name, options);
}
} // namespace

TEST (FindTempoModel, SeedsStartHitsRateAndMeterFromTheChainSkippingStandaloneSegments)
{
    AppState state;
    buildFourHitChain (state);
    state.updateActiveSegment ([] (SegmentData& s) { s.timeSignature = { 3, 4 }; });

    FindTempoModel model;
    model.seedFromChain (state);

    const auto& settings = model.getSettings();
    EXPECT_EQ (settings.start, "01:00:00:00");
    EXPECT_EQ (settings.rateLabel, "24");
    EXPECT_EQ (settings.clock, TimecodeClock::app);
    EXPECT_EQ (settings.meterNumerator, 3);
    EXPECT_EQ (settings.meterDenominator, 4);
    EXPECT_EQ (settings.beatUnit, "1/4");

    const std::vector<std::pair<juce::String, juce::String>> expected {
        { "H1", "01:00:04:07" }, { "H2", "01:00:09:15" }, { "H3", "01:00:15:13" }, { "H4", "01:00:19:20" }
    };
    ASSERT_EQ (model.getHits().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (model.getHits()[i].name, expected[i].first);
        EXPECT_EQ (model.getHits()[i].timecode, expected[i].second);
        EXPECT_EQ (model.getHits()[i].weight, "1");
    }
}

TEST (FindTempoModel, SeedingCarriesASegmentAtAnotherRateOverAtItsInstant)
{
    AppState state;
    buildFourHitChain (state);
    // The second chained segment counts at 25 fps: its end 01:00:09:15 at 25 is 9.6 s after the
    // hour, the nearest 24 fps frame 01:00:09:14 (9.5833 s) is not on it, so exact seconds follow.
    state.updateSegment (1, [] (SegmentData& s) { s.frameRateLabel = "25"; });

    FindTempoModel model;
    model.seedFromChain (state);

    ASSERT_EQ (model.getHits().size(), 4u);
    EXPECT_EQ (model.getHits()[1].timecode, "3609.6s");
    EXPECT_TRUE (model.getImportMessages().joinIntoString ("\n").contains ("H2"));

    juce::String error;
    const auto request = model.buildRequest (error);
    ASSERT_TRUE (request.has_value()) << error;
    // The seconds text has to come through as the exact fraction 36096/10; a binary double cannot
    // hold 3609.6.
    EXPECT_EQ (request->hits[1].seconds, Rational (36096, 10));
}

TEST (FindTempoModel, SettingsDriveTheSearchAndItsTables)
{
    AppState state;
    buildFourHitChain (state);
    FindTempoModel model;
    model.seedFromChain (state);

    searchNow (model);
    auto rows = model.resultRows();
    ASSERT_FALSE (rows.empty());
    // A beat at this tempo lasts 24 * 60 / 111.957 = 12.862 frames, which the click column gives
    // as 12 frames and 7 eighths.
    EXPECT_EQ (rows[0].tempo, "111.957");
    EXPECT_EQ (rows[0].click, "12-7");
    EXPECT_EQ (rows[0].hitsCaught, "4/4");
    // Beats 8, 18, 29 and 37 after the start lie 0.10, 0.52, 0.00 and 0.10 frames from the hits,
    // so the mean is 0.72 / 4 = 0.18.
    EXPECT_EQ (rows[0].meanFramesOff, "0.18");
    EXPECT_EQ (rows[0].maxFramesOff, "0.52");

    const auto landings = model.selectedLandingRows();
    ASSERT_EQ (landings.size(), 4u);
    // Bars and beats count from 1: 8 beats of 4/4 fill two bars and lead to 3|1, while 18 beats
    // are four bars and two beats, hence 5|3.
    EXPECT_EQ (landings[0].position, "3|1|000");
    EXPECT_EQ (landings[1].position, "5|3|000");
    // Beat 18 falls at frame 231.52 and is shown as the nearest one, 232 = 9 * 24 + 16. The hit at
    // 231 minus the beat gives -0.52.
    EXPECT_EQ (landings[1].beatTimecode, "01:00:09:16");
    EXPECT_EQ (landings[1].framesOff, "-0.52");
    EXPECT_EQ (landings[2].framesOff, "0.00");
    EXPECT_EQ (landings[3].caught, "yes");

    // One settings copy is edited twice, so the whole-number rounding still holds for the narrower
    // range further down.
    auto settings = model.getSettings();
    settings.rounding = "Integer";
    model.setSettings (settings);
    searchNow (model);
    rows = model.resultRows();
    ASSERT_FALSE (rows.empty());
    EXPECT_EQ (rows[0].tempo, "112.000");
    EXPECT_EQ (model.selectedLandingRows()[1].framesOff, "-0.43");

    // A narrower range leaves out the tempos outside it.
    settings.minBpm = "130";
    settings.maxBpm = "150";
    model.setSettings (settings);
    searchNow (model);
    rows = model.resultRows();
    ASSERT_FALSE (rows.empty());
    // A beat at 139 lasts 10.36 frames. H1, H3 and H4 lie within 0.6 frames of beats 10, 36 and
    // 46, but H2 is 3.1 frames from beat 22, past the tolerance of one frame.
    EXPECT_EQ (rows[0].tempo, "139.000");
    EXPECT_EQ (rows[0].hitsCaught, "3/4");
}

TEST (FindTempoModel, EditingAHitChangesTheRequestAndTheRevision)
{
    AppState state;
    buildFourHitChain (state);
    FindTempoModel model;
    model.seedFromChain (state);
    const auto before = model.getRevision();

    auto hit = model.getHits()[1];
    hit.name = "Door";
    hit.timecode = "01:00:09:16";
    hit.weight = "2";
    hit.tolerance = "0.5";
    hit.grid = "bar";
    model.setHit (1, hit);
    EXPECT_GT (model.getRevision(), before);

    juce::String error;
    auto request = model.buildRequest (error);
    ASSERT_TRUE (request.has_value()) << error;
    EXPECT_EQ (request->hits[1].name, "Door");
    EXPECT_EQ (request->hits[1].seconds, Rational (3609) + Rational (16, 24));
    EXPECT_EQ (request->hits[1].weight, Rational (2));
    EXPECT_EQ (request->hits[1].toleranceFrames, Rational (1, 2));
    ASSERT_TRUE (request->hits[1].grid.has_value());
    EXPECT_EQ (request->hits[1].grid->offsets.size(), 1u);
    EXPECT_EQ (request->hits[0].toleranceFrames, Rational (1)); // the settings' tolerance

    // An empty tolerance and grid are accepted. With H1 removed the order is Door, H3, H4, Typed,
    // so four hits remain.
    model.addHit ({ "Typed", "01:00:25:00", "1", "", "" });
    model.removeHit (0);
    request = model.buildRequest (error);
    ASSERT_TRUE (request.has_value()) << error;
    ASSERT_EQ (request->hits.size(), 4u);
    EXPECT_EQ (request->hits.front().name, "Door");
    EXPECT_EQ (request->hits.back().name, "Typed");
}

TEST (FindTempoModel, InvalidInputsNameTheFieldAndMakeNoRequest)
{
    // Each case starts from valid seeded input and breaks it through spoil; errorStart is how the
    // message must begin to point at the culprit.
    struct Case
    {
        const char* what;
        std::function<void (FindTempoSettings&, std::vector<FindTempoHit>&)> spoil;
        const char* errorStart;
    };

    // Frames run from 0 to 23 at 24 fps, so 01:00:00:24 is refused, as is 61 seconds. A maximum of
    // 50 is a valid number and fails only by its order with the slowest tempo. Messages count hits
    // from 1, so h[1] is Hit 2.
    const std::vector<Case> cases {
        { "rate", [] (auto& s, auto&) { s.rateLabel = "31"; }, "Frame rate:" },
        { "start", [] (auto& s, auto&) { s.start = "01:00:00:24"; }, "Start:" },
        { "slowest", [] (auto& s, auto&) { s.minBpm = "0"; }, "Slowest tempo" },
        { "range order", [] (auto& s, auto&) { s.maxBpm = "50"; }, "Fastest tempo" },
        { "rounding", [] (auto& s, auto&) { s.rounding = "0.3"; }, "Rounding" },
        { "beat unit", [] (auto& s, auto&) { s.beatUnit = "quarter"; }, "Beat unit" },
        { "grid", [] (auto& s, auto&) { s.grid = "1/0"; }, "Grid:" },
        { "tolerance", [] (auto& s, auto&) { s.tolerance = "-1"; }, "Tolerance" },
        { "pickup", [] (auto& s, auto&) { s.pickup = "x"; }, "Pickup" },
        { "hit timecode", [] (auto&, auto& h) { h[1].timecode = "01:00:61:00"; }, "Hit 2 (H2):" },
        { "hit weight", [] (auto&, auto& h) { h[0].weight = "-2"; }, "Hit 1 (H1): weight" },
        { "hit grid", [] (auto&, auto& h) { h[3].grid = "sometimes"; }, "Hit 4 (H4): grid" },
        { "no hits", [] (auto&, auto& h) { h.clear(); }, "Add at least one hit" },
    };

    AppState state;
    buildFourHitChain (state);

    for (const auto& c : cases)
    {
        FindTempoModel model;
        model.seedFromChain (state);
        auto settings = model.getSettings();
        auto hits = model.getHits();
        c.spoil (settings, hits);
        model.setSettings (settings);
        // The model is emptied and then given the changed copies one by one. In the last case
        // there are none to add, which leaves it without hits.
        while (! model.getHits().empty())
            model.removeHit (0);
        for (const auto& hit : hits)
            model.addHit (hit);

        juce::String error;
        EXPECT_FALSE (model.buildRequest (error).has_value()) << c.what;
        EXPECT_TRUE (error.startsWith (c.errorStart)) << c.what << ": " << error;
    }
}

TEST (FindTempoModel, ApplySetsTheTempoOfExactlyTheChainedSegmentsInOneChange)
{
    AppState state;
    buildFourHitChain (state);
    FindTempoModel model;
    model.seedFromChain (state);
    searchNow (model);
    model.setSelectedIndex (0);
    ASSERT_NE (model.getSelectedTempo(), nullptr);

    const auto before = state.getSegments();
    // Created after seeding and searching, so that it counts the apply alone. takeCount has to
    // start over each time, as the second reading expects 0.
    test::ChangeCounter changes (state);
    ASSERT_TRUE (model.applySelectedTempo (state));
    EXPECT_EQ (changes.takeCount(), 1);

    const auto expectedBpm = model.getSelectedTempo()->bpm.toDouble();
    EXPECT_DOUBLE_EQ (expectedBpm, 111.957); // the 0.001 lattice's tempo, as the table shows it
    const auto& after = state.getSegments();
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        // Aside is the segment outside the chain: it must keep its own tempo while the others take
        // the new one.
        const auto isChained = before[i].name != "Aside";
        EXPECT_DOUBLE_EQ (after[i].tempoBpm, isChained ? expectedBpm : before[i].tempoBpm) << i;
        EXPECT_EQ (after[i].resolvedEndTimecode, before[i].resolvedEndTimecode) << i;
        EXPECT_EQ (after[i].bars, before[i].bars) << i;
        EXPECT_EQ (after[i].chained, before[i].chained) << i;
    }

    // Nothing selected: nothing changes.
    model.setSelectedIndex (-1);
    EXPECT_FALSE (model.applySelectedTempo (state));
    EXPECT_EQ (changes.takeCount(), 0);
}

TEST (FindTempoModel, MarkerFileWithErrorsChangesNothingAndKeepsItsDiagnostics)
{
    AppState state;
    buildFourHitChain (state);
    FindTempoModel model;
    model.seedFromChain (state);
    const auto hitsBefore = model.getHits().size();
    const auto revisionBefore = model.getRevision();

    const auto list = readText ("Name,Timecode\nDoor,01:00:04:07\nCut,01:00:99:00\n");
    ASSERT_TRUE (list.hasErrors());
    EXPECT_FALSE (model.importMarkers (list, MarkerImportMode::replaceHits));

    EXPECT_EQ (model.getHits().size(), hitsBefore);
    EXPECT_EQ (model.getRevision(), revisionBefore);
    EXPECT_EQ (model.getHits()[0].name, "H1");
    ASSERT_FALSE (model.getImportMessages().isEmpty());
    EXPECT_TRUE (model.getImportMessages()[0].startsWith ("cue.csv:3:")) << model.getImportMessages()[0];
}

TEST (FindTempoModel, MarkerFileReplacesOrAddsHits)
{
    AppState state;
    buildFourHitChain (state);

    // Both times equal those of H1 and H2, so adding also shows that hits at the same instant are
    // not merged: 4 + 2 = 6.
    const auto list = readText ("Name,Timecode\nDoor,01:00:04:07\nCut,01:00:09:15\n");
    ASSERT_FALSE (list.hasErrors());

    FindTempoModel replaced;
    replaced.seedFromChain (state);
    ASSERT_TRUE (replaced.importMarkers (list, MarkerImportMode::replaceHits));
    ASSERT_EQ (replaced.getHits().size(), 2u);
    EXPECT_EQ (replaced.getHits()[0].name, "Door");
    EXPECT_EQ (replaced.getHits()[1].timecode, "01:00:09:15");
    EXPECT_TRUE (replaced.getImportMessages().joinIntoString ("\n").contains ("2 markers read"));

    FindTempoModel added;
    added.seedFromChain (state);
    ASSERT_TRUE (added.importMarkers (list, MarkerImportMode::addHits));
    ASSERT_EQ (added.getHits().size(), 6u);
    EXPECT_EQ (added.getHits()[3].name, "H4");
    EXPECT_EQ (added.getHits()[4].name, "Door");
}

TEST (FindTempoModel, MidiExportCarriesTheSelectedTempoAndEveryHit)
{
    AppState state;
    buildFourHitChain (state);
    FindTempoModel model;
    model.seedFromChain (state);

    juce::String error;
    // No search has run, so no tempo is selected and the export must be refused with a reason.
    EXPECT_FALSE (model.buildMidiExport (error).has_value());
    EXPECT_FALSE (error.isEmpty());

    searchNow (model);
    const auto request = model.buildMidiExport (error);
    ASSERT_TRUE (request.has_value()) << error;
    EXPECT_EQ (request->bpm, model.getSelectedTempo()->bpm);
    EXPECT_EQ (request->startLabel, "01:00:00:00");
    EXPECT_EQ (request->rateLabel, "24");
    ASSERT_EQ (request->hits.size(), 4u);
    EXPECT_EQ (request->hits[2].name, "H3");

    const auto exported = exportMidi (*request);
    ASSERT_TRUE (exported.error.isEmpty()) << exported.error;
    // 60,000,000 / 111.957 rounds to 535920. A marker keeps the hit's own time instead of moving
    // to the beat: H1 at 103 / 24 s is 8.008 quarters, or tick 7688 at 960 ticks a quarter, where
    // beat 8 itself is tick 7680.
    EXPECT_EQ (exported.microsecondsPerQuarter, 535920);
    EXPECT_EQ (exported.markerTicks, (std::vector<std::int64_t> { 7688, 17241, 27840, 35528 }));
}
