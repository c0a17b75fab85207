// The message thread's cost of the live view with a full window: ten voices on every step of two bars,
// and of the two bars before, in both note histories. Measured: building the object and its JSON text
// (the event's size is reported as a counter), one editor tick that sends it through a headless web
// view, and a tick that finds nothing changed.
#include "editor/LiveView.h"
#include "editor/OlvantoAudioProcessorEditor.h"
#include "platform/webview/WebBrowserComponent.h"
#include "processor/shell/OlvantoAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int voices = 10;

void fillTwoWindows (OlvantoAudioProcessor& processor)
{
    for (int step = 0; step < 2 * LiveView::windowSteps; ++step)
        for (int voice = 0; voice < voices; ++voice)
        {
            NoteHistory::Note note;
            note.start = step;
            note.length = 0.5;
            note.note = 36 + voice;
            note.velocity = 100;
            note.channel = 10;
            note.lane = voice;
            processor.generatedNotes.addNote (note);
            note.lane = -1;
            processor.inputNotes.addNote (note);
        }
    processor.generatedNotes.lastPosition = 63.5;
    processor.inputNotes.lastPosition = 63.5;
    processor.currentStep = 63;
}

/** A processor with full windows, its editor on a headless web view, HOME in a scratch folder. */
struct Fixture
{
    Fixture()
    {
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        fillTwoWindows (processor);
        const vorn::webview::WebBrowserComponent::ScopedHeadless seam;
        editor = std::make_unique<OlvantoAudioProcessorEditor> (processor);
        editor->stopTimer();
    }

    ~Fixture()
    {
        editor.reset();
        home.deleteRecursively();
    }

    juce::File home = juce::File::createTempFile ("olvanto-bench-home");
    OlvantoAudioProcessor processor;
    std::unique_ptr<OlvantoAudioProcessorEditor> editor;
};

void BM_LiveViewObjectAndText (benchmark::State& state)
{
    Fixture fixture;
    size_t bytes = 0;
    for (auto _ : state)
    {
        const auto text = juce::JSON::toString (LiveView::createLiveViewObject (fixture.processor), true);
        bytes = text.getNumBytesAsUTF8();
        benchmark::DoNotOptimize (bytes);
    }
    state.counters["eventBytes"] = static_cast<double> (bytes);
    state.counters["notes"] = 4 * LiveView::windowSteps * voices;
}
BENCHMARK (BM_LiveViewObjectAndText)->Unit (benchmark::kMicrosecond);

void BM_EditorTickThatSends (benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        fixture.editor->pushLiveView (true);
}
BENCHMARK (BM_EditorTickThatSends)->Unit (benchmark::kMicrosecond);

void BM_EditorTickWithNothingChanged (benchmark::State& state)
{
    Fixture fixture;
    fixture.editor->pushLiveView (true);
    for (auto _ : state)
        fixture.editor->pushLiveView (false);
}
BENCHMARK (BM_EditorTickWithNothingChanged);
} // namespace
