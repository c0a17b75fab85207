// A host that prepares the processor again while its notes sound: every sounding note still gets its note-off.
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/BlockDriver.h"
#include "tests/support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace olvanto;
using test::MidiEvent;

namespace
{
using Key = std::pair<int, int>; // channel, note

/** Follows which notes sound, from the output the processor sends. */
struct SoundingNotes
{
    std::set<Key> keys;

    void follow (const std::vector<MidiEvent>& events)
    {
        for (const auto& e : events)
        {
            const Key key { e.message.getChannel(), e.message.getNoteNumber() };
            if (e.message.isNoteOn())
                keys.insert (key);
            else if (e.message.isNoteOff())
                keys.erase (key);
        }
    }
};
} // namespace

TEST (PrepareWhileNotesSound, TheNextBlockSendsTheQueuedNoteOffsFirst)
{
    for (const int outputVoice : { melodyVoice, bassVoice })
        for (const auto* after : { "stopped", "playing on", "bypassed" })
        {
            const bool playingAfter = juce::String (after) == "playing on";
            const auto what = juce::String (outputVoice == melodyVoice ? "melody, " : "bass, ") + after;
            OlvantoAudioProcessor processor { std::vector<ModelInfo> {} };
            processor.currentModel = test::startOnlyModel (drumsVoice, outputVoice);
            test::BlockDriver driver { processor, 48000.0, 512 };
            driver.setPlaying (true);

            // Play until a note sounds whose note-off is still queued.
            SoundingNotes sounding;
            for (int block = 0; block < 400 && (sounding.keys.empty() || processor.engine.getNumQueuedEvents() == 0);
                 ++block)
                sounding.follow (driver.process (512));
            ASSERT_FALSE (sounding.keys.empty()) << what;
            const auto soundingBefore = sounding.keys;

            processor.prepareToPlay (48000.0, 512);
            EXPECT_EQ (processor.engine.getNumQueuedEvents(), 0) << what;
            driver.setPlaying (playingAfter);
            driver.playHead.timeInSamples = juce::int64 { 0 }; // as after a host's restart
            std::vector<MidiEvent> next;
            if (juce::String (after) == "bypassed")
            {
                juce::AudioBuffer<float> audio (0, 512);
                juce::MidiBuffer midi;
                processor.processBlockBypassed (audio, midi);
                next = test::eventsOf (midi);
            }
            else
            {
                next = driver.process (512);
            }

            // Every note that sounded is ended at the block's start, before anything new begins.
            SoundingNotes ended { soundingBefore };
            for (const auto& e : next)
            {
                if (! e.message.isNoteOff())
                    break;
                EXPECT_EQ (e.sample, 0) << what;
                ended.follow ({ e });
            }
            EXPECT_TRUE (ended.keys.empty()) << what << ": " << (int) ended.keys.size() << " left sounding\n" << next;

            // Once: stopped, nothing more follows, and the queue is empty.
            if (! playingAfter)
            {
                EXPECT_TRUE (driver.process (512).empty()) << what;
                EXPECT_EQ (processor.engine.getNumQueuedEvents(), 0) << what;
            }
        }
}
