// What one keystroke costs the process when the main screen is in a window on the X display: the
// key delivered through the window's peer to the focused field, the change message reaching the
// screen, and the window's own repaints (only the regions that were invalidated) drawn and handed
// to the X server by the framework's frame timer. Beside it, a window holding one bare text editor
// typed into the same way. Process CPU time per keystroke, at display scale 1 and 2.
//
// Run under a virtual X server large enough for the scale-2 window:
//   xvfb-run -a -s '-screen 0 2880x1920x24 -noreset' brevicue_bench_repaint

#include "BenchTimeline.h"
#include "GuiBenchmarkMain.h"

#include "AppState.h"
#include "MainComponent.h"
#include "MainComponentTestAccess.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <ctime>
#include <memory>

namespace brevicue
{
namespace bench
{
namespace
{
/** Long enough for the framework's frame timer (60 Hz) to have drawn and sent the frame. */
constexpr int frameWaitMs = 34;

/** The yardstick: a window of the main screen's size holding one text editor. */
class BareEditorScreen : public juce::Component
{
public:
    BareEditorScreen()
    {
        editor.setText ("00:00:10:00", false);
        addAndMakeVisible (editor);
        setOpaque (true);
        setSize (1280, 860);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    void resized() override { editor.setBounds (getLocalBounds().withSizeKeepingCentre (240, 40)); }

    juce::TextEditor editor;
};

/** Puts a component on the desktop at a display scale and takes it off again. */
class OnDesktop
{
public:
    OnDesktop (juce::Component& componentToShow, float scale)
        : component (componentToShow)
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        // Connects to the X display, so that its error handler can be set before the window exists.
        juce::Desktop::getInstance().getDisplays();
        test::allowDesktopWindowsWithoutAWindowManager();
        component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        component.setTopLeftPosition (0, 0);
        component.setVisible (true);
        settle();
    }

    ~OnDesktop()
    {
        component.removeFromDesktop();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    void focus (juce::Component& field)
    {
        field.grabKeyboardFocus();
        settle();
    }

    /** One key as the window's peer receives it from the X server, then the frame it causes. */
    void type (const juce::KeyPress& key)
    {
        if (auto* peer = component.getPeer())
            peer->handleKeyPress (key);

        waitForFrame();
    }

    static void waitForFrame() { juce::MessageManager::getInstance()->runDispatchLoopUntil (frameWaitMs); }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (200); }

private:
    juce::Component& component;
};

/** Two keystrokes that change the field and put it back: the last character removed, then typed
    again (alternating digits, so every other round changes the value as well). */
void typeRound (OnDesktop& window, bool flip)
{
    window.type (juce::KeyPress (juce::KeyPress::backspaceKey));
    const auto digit = flip ? '5' : '1';
    window.type (juce::KeyPress (digit, 0, digit));
}

enum class Field
{
    end,
    tempo
};

float scaleOf (const benchmark::State& state)
{
    return static_cast<float> (state.range (1));
}

void BM_KeystrokeBareEditor (benchmark::State& state)
{
    BareEditorScreen screen;
    OnDesktop window (screen, scaleOf (state));
    window.focus (screen.editor);
    screen.editor.moveCaretToEnd();
    bool flip = false;

    for (auto _ : state)
        typeRound (window, flip = ! flip);

    state.SetItemsProcessed (state.iterations() * 2);
}

/** The main screen with the benchmark's number of chained hit points (its first argument), in a
    window at its display scale (its second). */
class MainScreenInAWindow
{
public:
    explicit MainScreenInAWindow (const benchmark::State& state)
        : window (withHitPoints (state), scaleOf (state))
    {
    }

    MainComponent component;
    MainComponentTestAccess access { component };
    OnDesktop window;

private:
    MainComponent& withHitPoints (const benchmark::State& state)
    {
        growTimeline (access.state(), static_cast<int> (state.range (0)));
        return component;
    }
};

void keystrokesIntoTheMainScreen (benchmark::State& state, Field field)
{
    MainScreenInAWindow screen (state);
    auto& access = screen.access;
    auto& editor = field == Field::end ? access.endEditor() : access.tempoEditor();
    screen.window.focus (editor);
    editor.moveCaretToEnd();
    bool flip = false;

    for (auto _ : state)
        typeRound (screen.window, flip = ! flip);

    state.SetItemsProcessed (state.iterations() * 2);
}

void BM_KeystrokeIntoEnd (benchmark::State& state)
{
    keystrokesIntoTheMainScreen (state, Field::end);
}

void BM_KeystrokeIntoTempo (benchmark::State& state)
{
    keystrokesIntoTheMainScreen (state, Field::tempo);
}

/** Add Hit Point clicked, then Remove (the new hit point is the active one), each with its frame. */
void BM_AddAndRemoveHitPoint (benchmark::State& state)
{
    MainScreenInAWindow screen (state);
    auto& list = screen.access.segmentList();

    for (auto _ : state)
    {
        list.getAddButton().triggerClick();
        OnDesktop::waitForFrame();
        list.getRemoveButton().triggerClick();
        OnDesktop::waitForFrame();
    }
}

/** CPU time of the calling thread, in milliseconds. */
double threadCpuMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1000.0 + static_cast<double> (now.tv_nsec) / 1.0e6;
}

/** SWITCH TO DURATION clicked and clicked back, each with its frame: the fields that take input
    change, and with them the backdrop, which holds the backgrounds of the enabled fields. The
    process time includes the worker that draws the new backdrop; `click_ms` is what a click and
    its frame cost the message thread, the thread the user waits for. */
void BM_SwitchInputModeAndBack (benchmark::State& state)
{
    MainScreenInAWindow screen (state);
    auto& button = screen.access.inputModeButton();
    double clickMs = 0.0;

    for (auto _ : state)
    {
        for (int click = 0; click < 2; ++click)
        {
            const auto before = threadCpuMs();
            button.onClick();
            OnDesktop::waitForFrame();
            clickMs += threadCpuMs() - before;
        }
    }

    state.counters["click_ms"] = clickMs / static_cast<double> (state.iterations() * 2);
}

/** 100 rounds are 200 keystrokes; the reported time is per round of two. */
void bareCases (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "segments", "scale" });
    for (const auto scale : { 1, 2 })
        benchmark->Args ({ 0, scale });
    benchmark->Iterations (100)->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond);
}

void screenCases (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "segments", "scale" });
    for (const auto scale : { 1, 2 })
        for (const auto segments : { 1, 1000, 10000 })
            benchmark->Args ({ segments, scale });
    benchmark->Iterations (100)->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond);
}

BENCHMARK (BM_KeystrokeBareEditor)->Apply (bareCases);
BENCHMARK (BM_KeystrokeIntoEnd)->Apply (screenCases);
BENCHMARK (BM_KeystrokeIntoTempo)->Apply (screenCases);
BENCHMARK (BM_AddAndRemoveHitPoint)
    ->ArgNames ({ "segments", "scale" })
    ->Args ({ 10000, 1 })
    ->Iterations (20)
    ->MeasureProcessCPUTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SwitchInputModeAndBack)
    ->ArgNames ({ "segments", "scale" })
    ->Args ({ 1, 1 })
    ->Args ({ 1, 2 })
    ->Iterations (20)
    ->MeasureProcessCPUTime()
    ->Unit (benchmark::kMillisecond);

} // namespace
} // namespace bench
} // namespace brevicue

int main (int argc, char** argv)
{
    return brevicue::bench::runGuiBenchmarks (argc, argv);
}
