/*
 * Checks what the processor tells a host apart from the music it makes: its buses, fixed answers,
 * programs, reserved MIDI storage and release behaviour. The bus tests pass a host's path in as
 * text, so no such host has to be installed. The other tests share a fixture that builds a fresh
 * processor for each of them, and call it directly in the order a host would. Change messages are
 * dispatched by hand, which is why no message loop has to run.
 */
#include "processor/shell/HostBuses.h"
#include "processor/shell/OlvantoAudioProcessor.h"

#include <gtest/gtest.h>

TEST (HostBuses, OnlyLiveAndSonarGetMidiBuses)
{
    // The paths vary in folder, version, edition and platform, so the decision cannot rest on one
    // exact file name. "Liveliness" shows that containing "Live" is not enough, and an empty path
    // counts as an unknown host.
    const std::pair<const char*, bool> hosts[] = {
        { "C:\\ProgramData\\Ableton\\Live 11 Suite\\Program\\Ableton Live 11 Suite.exe", true },
        { "C:\\Program Files\\Ableton\\Live 9\\Ableton Live 9.exe", true },
        { "/Applications/Ableton Live 12 Beta.app", true },
        { "C:\\Cakewalk\\SONAR 8\\SONARPDR.exe", true },
        { "C:\\Program Files\\Cakewalk\\SONAR X3\\SONARPDR.exe", true },
        { "C:\\Program Files\\Cakewalk\\Cakewalk Core\\Cakewalk.exe", true },
        { "/usr/bin/reaper", false },
        { "C:\\Program Files\\Steinberg\\Cubase 13\\Cubase13.exe", false },
        { "/usr/bin/Liveliness", false },
        { "", false },
    };
    for (const auto& [path, wantsBuses] : hosts)
    {
        EXPECT_EQ (hostWantsMidiBuses (path), wantsBuses) << path;
        const auto props = OlvantoAudioProcessor::makeBusesProperties (path);
        // For the other hosts both lists must be empty, not merely hold inactive buses. The
        // assertions stop the test before the element access below could go out of range.
        ASSERT_EQ (props.inputLayouts.size(), wantsBuses ? 1 : 0) << path;
        ASSERT_EQ (props.outputLayouts.size(), wantsBuses ? 1 : 0) << path;
        if (wantsBuses)
        {
            EXPECT_EQ (props.inputLayouts[0].busName, "MIDI Input");
            EXPECT_EQ (props.outputLayouts[0].busName, "MIDI Output");
            // The buses exist only so that the host offers MIDI routing. They carry no audio
            // channels and start inactive.
            EXPECT_TRUE (props.inputLayouts[0].defaultLayout.isDisabled());
            EXPECT_FALSE (props.inputLayouts[0].isActivatedByDefault);
            EXPECT_FALSE (props.outputLayouts[0].isActivatedByDefault);
        }
    }
}

class ProcessorShellTest : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor;
};

TEST_F (ProcessorShellTest, AnswersTheFixedOverrides)
{
    EXPECT_EQ (processor.getName(), "Vorn Olvanto");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The test binary is no Live or SONAR: no buses at all.
    EXPECT_EQ (processor.getBusCount (true), 0);
    EXPECT_EQ (processor.getBusCount (false), 0);
}

TEST_F (ProcessorShellTest, ProgramsAreASingleNamelessOne)
{
    // Indices outside the single program, such as -1 and 7, must also be answered with an empty
    // name.
    for (int index : { -1, 0, 1, 7 })
        EXPECT_TRUE (processor.getProgramName (index).isEmpty()) << index;
    // Hosts may call both setters at any time. They are accepted without effect, so the program
    // stays 0 and the name stays empty.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Mine");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
}

TEST_F (ProcessorShellTest, BusLayoutIsSupportedExactlyWhenTheMainInputIsEmpty)
{
    // The output does not matter for the answer: stereo and 7.1 are both accepted. A missing input
    // bus counts the same as one that is there but disabled.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.isBusesLayoutSupported (noInput));

    juce::AudioProcessor::BusesLayout emptyInput;
    emptyInput.inputBuses.add (juce::AudioChannelSet::disabled());
    emptyInput.outputBuses.add (juce::AudioChannelSet::create7point1());
    EXPECT_TRUE (processor.isBusesLayoutSupported (emptyInput));

    juce::AudioProcessor::BusesLayout monoInput;
    monoInput.inputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (processor.isBusesLayoutSupported (monoInput));
}

TEST_F (ProcessorShellTest, PrepareReservesInputStorageForTheLargerOfBlockAnd4096)
{
    // Filling the reserved bytes must not move the storage. A block hands the host the processor's input
    // storage in exchange for the host's buffer, so the buffer given back is the one prepared.
    auto fillsWithoutReallocating = [this] (int bytes)
    {
        // A buffer without channels is enough here, since only the exchange of the MIDI storage
        // matters.
        juce::AudioBuffer<float> audio (0, 16);
        juce::MidiBuffer buffer;
        processor.processBlock (audio, buffer);
        EXPECT_TRUE (buffer.isEmpty());
        const auto* storage = buffer.data.getRawDataPointer();
        const auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100); // 3 bytes + 6 of header
        // Each event takes 4 bytes for the position, 2 for the size and 3 for the message. For
        // 4096 bytes the loop adds 455 events, 4095 bytes in all, and stops before the one that
        // would go beyond the reserved size.
        for (int used = 0; used + 9 <= bytes; used += 9)
            buffer.addEvent (message, 0);
        const bool same = buffer.data.getRawDataPointer() == storage;
        buffer.clear();
        return same;
    };

    // A block of 512 is below the minimum, so 4096 bytes must be reserved. With 10000 the block
    // size itself decides, and 1111 events fill 9999 bytes.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (fillsWithoutReallocating (4096));
    processor.prepareToPlay (48000.0, 10000);
    EXPECT_TRUE (fillsWithoutReallocating (10000));
}

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};
} // namespace

TEST_F (ProcessorShellTest, ReleaseSendsOneChangeMessageOnlyWhenPlaying)
{
    ChangeCounter counter;
    processor.transportBroadcaster.addChangeListener (&counter);

    // Nothing was playing, so listeners have nothing to learn. The step still has to read -1,
    // which stands for no current step.
    processor.releaseResources();
    processor.transportBroadcaster.dispatchPendingMessages();
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (processor.currentStep.load(), -1);

    processor.transportPlaying = true;
    processor.currentStep = 5;
    processor.releaseResources();
    // Delivers the pending message at once on this thread, so the count can be checked on the next
    // line.
    processor.transportBroadcaster.dispatchPendingMessages();
    EXPECT_EQ (counter.count, 1);
    EXPECT_FALSE (processor.transportPlaying.load());
    EXPECT_EQ (processor.currentStep.load(), -1);

    // The counter is a local variable while the processor belongs to the fixture and lives longer,
    // so the broadcaster must not keep a pointer to it.
    processor.transportBroadcaster.removeChangeListener (&counter);
}

TEST_F (ProcessorShellTest, ProcessBlockClearsAudioAndConsumesMidi)
{
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    // One sample that is not zero is enough to show that the block is really cleared and not just
    // left silent.
    audio.setSample (0, 3, 0.5f);
    juce::MidiBuffer midi;
    // The incoming note must not be passed through. Without a playing transport the processor adds
    // no notes of its own either, so the buffer comes back empty.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (audio, midi);
    EXPECT_EQ (audio.getMagnitude (0, 64), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (ProcessorShellTest, GrooveSeedIsDrawnFreshPerInstance)
{
    // Both processors exist at the same time, so a seed that was fixed or shared between instances
    // would be equal here.
    OlvantoAudioProcessor other;
    EXPECT_NE (processor.grooveSeed.load(), other.grooveSeed.load());
}
