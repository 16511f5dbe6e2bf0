// The main screen's cost of one keystroke: an edit of the active segment through the state, the
// change message travelling through the message queue, the full refresh of every widget, and a
// repaint of the whole main component with all its children into an image.

#include "BenchTimeline.h"
#include "GuiBenchmarkMain.h"

#include "AppState.h"
#include "MainComponent.h"
#include "MainComponentTestAccess.h"
#include "RepaintRecorder.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace brevicue
{
namespace bench
{
namespace
{
/** Notices when the state's change message has been delivered. It is registered after the main
    component, so both are called by the same dispatch of that message. */
class DeliveryProbe : public juce::ChangeListener
{
public:
    explicit DeliveryProbe (AppState& stateToWatch)
        : state (stateToWatch)
    {
        state.addChangeListener (this);
    }

    ~DeliveryProbe() override { state.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { delivered = true; }

    /** Dispatches queued messages one at a time, as the application's message loop would, until
        the pending change has reached the listeners. */
    void waitForDelivery()
    {
        while (! delivered)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

        delivered = false;
    }

private:
    AppState& state;
    bool delivered = false;
};

struct Screen
{
    MainComponent component;
    MainComponentTestAccess access { component };
    AppState& state { access.state() };
    DeliveryProbe probe { state };
    // The window's own back buffer is ARGB wherever the X server allows it, as here.
    juce::Image canvas { juce::Image::ARGB, component.getWidth(), component.getHeight(), true };
    bool tempoFlip = false;

    /** A tempo typed into the active segment: a real change, so every refresh has work to do. */
    void editActiveSegment()
    {
        tempoFlip = ! tempoFlip;
        const auto tempo = tempoFlip ? 121.0 : 120.0;
        state.updateActiveSegment ([tempo] (SegmentData& segment) { segment.tempoBpm = tempo; });
    }

    void paintAll()
    {
        juce::Graphics g (canvas);
        component.paintEntireComponent (g, true);
    }
};

/** One screen per size for the whole run (growing to 10,000 segments goes through the state's
    public operations, one rebuild per step). Emptied before the framework shuts down. */
std::map<int, std::unique_ptr<Screen>> screens;

Screen& screenWith (int count)
{
    auto& slot = screens[count];

    if (slot == nullptr)
    {
        slot = std::make_unique<Screen>();

        if (count > 1)
        {
            growTimeline (slot->state, count);
            slot->probe.waitForDelivery();
        }
    }
    return *slot;
}

void segmentCounts (benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg (1)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
}

/** The whole road of a keystroke up to a fully painted frame. */
void BM_ScreenEditRefreshPaint (benchmark::State& state)
{
    auto& screen = screenWith (static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        screen.editActiveSegment();
        screen.probe.waitForDelivery();
        screen.paintAll();
    }
}
BENCHMARK (BM_ScreenEditRefreshPaint)->Apply (segmentCounts);

/** The same without the painting: model, message and widget refresh only. */
void BM_ScreenEditRefresh (benchmark::State& state)
{
    auto& screen = screenWith (static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        screen.editActiveSegment();
        screen.probe.waitForDelivery();
    }
}
BENCHMARK (BM_ScreenEditRefresh)->Apply (segmentCounts);

/** The painting alone, of a screen already up to date. */
void BM_ScreenPaint (benchmark::State& state)
{
    auto& screen = screenWith (static_cast<int> (state.range (0)));

    for (auto _ : state)
        screen.paintAll();
}
BENCHMARK (BM_ScreenPaint)->Apply (segmentCounts);

/** The first frame of a window: the backdrop and panels are drawn and kept before anything else. */
void BM_ScreenFirstPaint (benchmark::State& state)
{
    auto& screen = screenWith (1);

    for (auto _ : state)
    {
        screen.access.releaseBackdrop();
        screen.paintAll();
    }
}
BENCHMARK (BM_ScreenFirstPaint)->Unit (benchmark::kMillisecond);

/** A keystroke into END or TEMPO at 1,000 hit points, and the painting of just what it
    invalidated, as a window paints it (cleared, then drawn at the display's scale into its back
    buffer). The CPU time is the program's side of a key, without the X server; read the CPU
    column (the wall time holds the message loop's waits). */
void BM_KeystrokeRegionPaint (benchmark::State& state)
{
    MainComponent component;
    MainComponentTestAccess access { component };
    growTimeline (access.state(), 1000);
    test::deliverPendingMessages();

    test::RepaintRecorder window (component, static_cast<float> (state.range (1)));
    auto& editor = state.range (0) == 0 ? access.endEditor() : access.tempoEditor();
    editor.grabKeyboardFocus();
    test::deliverPendingMessages();
    window.paintEverything();

    bool flip = false;
    for (auto _ : state)
    {
        flip = ! flip;
        test::retypeLastCharacter (editor, flip ? "7" : "5");
        test::deliverPendingMessages();
        window.paintInvalidRegion();
    }
}
BENCHMARK (BM_KeystrokeRegionPaint)
    ->ArgNames ({ "tempo", "scale" })
    ->Args ({ 0, 1 })
    ->Args ({ 0, 2 })
    ->Args ({ 1, 1 })
    ->Args ({ 1, 2 })
    ->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace bench
} // namespace brevicue

int main (int argc, char** argv)
{
    return brevicue::bench::runGuiBenchmarks (argc, argv, [] { brevicue::bench::screens.clear(); });
}
