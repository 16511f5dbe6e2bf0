#pragma once

#include "AppState.h"
#include "TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace brevicue::test
{

/** A cue of four hits at 24 fps made from 112 BPM rounded to frames, chained from 01:00:00:00,
    with a standalone hit point in the middle of the list that the chain skips. The best tempo of
    its hits on the 0.001 lattice is 111.957 BPM, catching all four. */
inline void buildFourHitChain (AppState& state)
{
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.name = "H1";
            s.startTimecode = "01:00:00:00";
            s.endTimecode = "01:00:04:07";
        });

    const std::vector<std::pair<juce::String, juce::String>> rest {
        { "H2", "01:00:09:15" }, { "Aside", "" }, { "H3", "01:00:15:13" }, { "H4", "01:00:19:20" }
    };
    for (const auto& [name, end] : rest)
    {
        state.addSegment();
        state.updateActiveSegment (
            [name = name, end = end] (SegmentData& s)
            {
                s.name = name;
                if (end.isEmpty())
                {
                    s.chained = false;
                    s.startTimecode = "00:10:00:00";
                    s.endTimecode = "00:10:30:00";
                    s.tempoBpm = 90.0;
                }
                else
                {
                    s.endTimecode = end;
                }
            });
    }
    state.setActiveIndex (0);
    deliverPendingMessages();
}

/** Reads a written MIDI file back with the framework's own decoder. */
struct DecodedMidi
{
    bool readOk = false;
    std::vector<double> tempoSecondsPerQuarter;
    juce::StringArray markers;
};

inline DecodedMidi decodeMidiFile (const juce::File& file)
{
    DecodedMidi decoded;
    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    decoded.readOk = stream.openedOk() && midi.readFrom (stream);

    if (! decoded.readOk)
        return decoded;

    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
        {
            const auto& message = holder->message;
            if (message.isTempoMetaEvent())
                decoded.tempoSecondsPerQuarter.push_back (message.getTempoSecondsPerQuarterNote());
            if (message.isTextMetaEvent() && message.getMetaEventType() == 6)
                decoded.markers.add (message.getTextFromTextMetaEvent());
        }

    return decoded;
}

} // namespace brevicue::test
