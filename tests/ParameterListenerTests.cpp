/*
 * Checks when, and on which thread, vorn::ParameterListener passes a parameter's value to its
 * callback. A change on the message thread arrives within setValueNotifyingHost; changes from
 * another thread wait for pumpMessages and arrive as one call with the latest value. The helper
 * joins its thread before returning, so nothing writes while a test reads the recorded calls.
 */
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterListener.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
class ParameterListenerTest : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor;
    // Initialised from processor, which therefore has to be declared first. Normalised 0, 0.5 and
    // 1 select choices 0, 1 and 2, and the callback receives the choice number.
    juce::RangedAudioParameter& kit = *processor.parameters.getParameter ("drumkit"); // choice 0..2
    std::vector<float> calls;
    bool calledOnMessageThread = true;

    std::unique_ptr<vorn::ParameterListener> listen()
    {
        return std::make_unique<vorn::ParameterListener> (
            kit,
            [this] (float value)
            {
                // Once false it stays false, so a single call on the wrong thread is not
                // forgotten.
                calledOnMessageThread = calledOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
                calls.push_back (value);
            });
    }

    void setFromOtherThread (std::initializer_list<float> normalisedValues)
    {
        std::thread other (
            [&]
            {
                for (float v : normalisedValues)
                    kit.setValueNotifyingHost (v);
            });
        other.join();
    }
};
} // namespace

TEST_F (ParameterListenerTest, ConstructionDoesNotCallBack)
{
    auto listener = listen();
    pumpMessages();
    EXPECT_TRUE (calls.empty());
}

TEST_F (ParameterListenerTest, MessageThreadChangeCallsBackBeforeItReturns)
{
    auto listener = listen();
    kit.setValueNotifyingHost (1.0f);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], 2.0f);
}

TEST_F (ParameterListenerTest, RepeatsAndValuesSnappingToTheSameIndexCallBackOnce)
{
    auto listener = listen();
    kit.setValueNotifyingHost (0.5f); // index 1
    kit.setValueNotifyingHost (0.5f);
    // 0.55 * 2 = 1.1, which snaps to 1.
    kit.setValueNotifyingHost (0.55f); // still index 1
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], 1.0f);
}

TEST_F (ParameterListenerTest, OtherThreadChangesArriveOnceOnTheMessageThreadWithTheLatestValue)
{
    auto listener = listen();
    setFromOtherThread ({ 1.0f, 0.5f, 1.0f });
    EXPECT_TRUE (calls.empty());
    pumpMessages();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], 2.0f);
    EXPECT_TRUE (calledOnMessageThread);
}

TEST_F (ParameterListenerTest, ABASequenceFromAnotherThreadDeliversA)
{
    auto listener = listen();
    kit.setValueNotifyingHost (0.5f); // A = 1, delivered at once
    // The value ends where it was last delivered, yet a second call is expected.
    setFromOtherThread ({ 1.0f, 0.5f });
    pumpMessages();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[1], 1.0f);
}

TEST_F (ParameterListenerTest, DestroyingWithAnUpdatePendingDeliversNothing)
{
    auto listener = listen();
    setFromOtherThread ({ 1.0f });
    listener.reset();
    pumpMessages();
    EXPECT_TRUE (calls.empty());
}
