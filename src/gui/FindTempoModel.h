#pragma once

#include "AppState.h"
#include "MarkerList.h"
#include "MidiExport.h"
#include "TempoFinder.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brevicue
{

/** One hit as the user typed it. Empty tolerance or grid: the search settings' own. */
struct FindTempoHit
{
    juce::String name;
    juce::String timecode;
    juce::String weight { "1" };
    juce::String tolerance;
    juce::String grid;
};

/** The search settings as the user typed or chose them. */
struct FindTempoSettings
{
    juce::String rateLabel { "24" };
    TimecodeClock clock = TimecodeClock::smpte;
    juce::String start { "00:00:00:00" };
    juce::String minBpm { "60" };
    juce::String maxBpm { "180" };
    juce::String rounding { "0.001" }; ///< one of FindTempoModel::roundingChoices()
    int meterNumerator = 4;
    int meterDenominator = 4;
    juce::String beatUnit { "1/4" };
    juce::String grid { "beat" };
    juce::String tolerance { "1" };
    juce::String pickup { "0" };
};

enum class MarkerImportMode
{
    replaceHits,
    addHits
};

/** One line of the results table. */
struct FindTempoResultRow
{
    juce::String tempo, click, hitsCaught, meanFramesOff, maxFramesOff;
};

/** Where one hit lands at the selected tempo. */
struct FindTempoLandingRow
{
    juce::String name, hitTimecode, position, beatTimecode, framesOff, caught;
};

/** What the Find Tempo window holds, without the window: the hits and settings being edited,
    the request they make, the last search's results with the selected tempo, and the two ways
    out (a tempo for the chain, a MIDI file). Every edit raises the revision, by which a running
    search knows it is out of date. */
class FindTempoModel
{
public:
    /** The tempo rounding choices, in the order offered: "Integer", "1/2", "1/4", "0.001", "Exact". */
    static juce::StringArray roundingChoices();

    /** The counted chained segments in list order: those the timeline total runs through. */
    static std::vector<int> chainedSegmentIndices (const AppState& state);

    /** Start at the first chained segment's resolved start, one hit per chained segment at its
        resolved end, rate and meter from the active segment. Labels are read as the main window
        writes them (app clock). */
    void seedFromChain (const AppState& state);

    const FindTempoSettings& getSettings() const noexcept { return settings; }
    void setSettings (const FindTempoSettings& newSettings);

    const std::vector<FindTempoHit>& getHits() const noexcept { return hits; }
    void setHit (int index, const FindTempoHit& hit);
    void addHit (const FindTempoHit& hit);
    void removeHit (int index);

    /** Raised by every change of hits or settings. */
    int getRevision() const noexcept { return revision; }

    /** The search the current inputs describe; on failure, error names the field. */
    std::optional<TempoSearchRequest> buildRequest (juce::String& error) const;

    /** Replaces or extends the hits with a marker file's markers. A list with errors changes
        nothing and returns false; the diagnostics (and a line on what was read) are kept for the
        window in every case. */
    bool importMarkers (const MarkerList& list, MarkerImportMode mode);
    const juce::StringArray& getImportMessages() const noexcept { return importMessages; }

    /** The outcome of a search of `request`; the best tempo becomes the selected one. */
    void setSearchResult (const TempoSearchRequest& request, const TempoSearchResult& result);
    /** Forgets the results, with the reason shown in their place (such as an input error). */
    void clearSearchResult (const juce::String& reason);
    const TempoSearchResult& getSearchResult() const noexcept { return result; }
    juce::String getStatusText() const;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    void setSelectedIndex (int index);
    const TempoCandidate* getSelectedTempo() const;

    std::vector<FindTempoResultRow> resultRows() const;
    std::vector<FindTempoLandingRow> selectedLandingRows() const;

    /** Sets the selected tempo on every chained segment in one change of the state. False (and
        nothing changed) when no tempo is selected or nothing is chained. */
    bool applySelectedTempo (AppState& state) const;

    /** The MIDI file of the selected tempo with a marker on every hit. */
    std::optional<MidiExportRequest> buildMidiExport (juce::String& error) const;

private:
    void changed() { ++revision; }

    FindTempoSettings settings;
    std::vector<FindTempoHit> hits;
    int revision = 0;
    juce::StringArray importMessages;

    TempoSearchRequest searchedRequest;
    TempoSearchResult result;
    juce::String resultReason;
    int selectedIndex = -1;
};

} // namespace brevicue
