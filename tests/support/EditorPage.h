#pragma once

#include "editor/OlvantoAudioProcessorEditor.h"
#include "platform/webview/WebBrowserComponent.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchHome.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace olvanto::test
{
/** A real editor on a real processor with a headless web view, talked to over its loopback server as the
    page talks to it: native calls posted as the page's messages (arguments as JSON text) and the events it
    sends read from its event stream. HOME is a scratch folder while it lives. Message thread. */
struct EditorPage
{
    EditorPage()
    {
        editor = std::make_unique<OlvantoAudioProcessorEditor> (processor);
        client = std::make_unique<LoopbackClient> (editor->getWebView().getRootUrl());
        stream = std::make_unique<EventStreamReader> (editor->getWebView().getRootUrl());
        stream->waitUntilOpen();
    }

    ~EditorPage()
    {
        stream.reset();
        client.reset();
        editor.reset();
    }

    /** Calls a native function with the arguments as the page sends them (a JSON array text) and answers
        its result; void when no answer came within the limit. */
    juce::var call (const std::string& name, const std::string& params, int limitMs = 5000)
    {
        const auto id = nextPromiseId++;
        const auto message = R"({"eventId":"__juce__invoke","payload":{"name":")" + name + R"(","params":)" + params
                             + R"(,"resultId":)" + std::to_string (id) + "}}";
        whilePumping ([&] { return client->postMessages ({ message }); });

        juce::var answer;
        pumpMessagesUntil (
            [&]
            {
                for (const auto& event : stream->waitFor (1u << 30, std::chrono::milliseconds (0)))
                    if (event.first == "__juce__complete")
                    {
                        const auto completion = juce::JSON::parse (juce::String (event.second));
                        if (static_cast<int> (completion["promiseId"]) == id)
                        {
                            answer = completion["result"];
                            return true;
                        }
                    }
                return false;
            },
            limitMs);
        return answer;
    }

    /** The payloads of the events of that name received so far, in order. */
    std::vector<juce::var> eventsNamed (const std::string& name)
    {
        std::vector<juce::var> payloads;
        for (const auto& event : stream->waitFor (1u << 30, std::chrono::milliseconds (0)))
            if (event.first == name)
                payloads.push_back (juce::JSON::parse (juce::String (event.second)));
        return payloads;
    }

    /** Lets the editor's timer run for a while, delivering what it sends. */
    void runTimerFor (int milliseconds) { pumpMessagesFor (milliseconds); }

    ScratchHome home;
    const vorn::webview::WebBrowserComponent::ScopedHeadless seam;
    OlvantoAudioProcessor processor;
    std::unique_ptr<OlvantoAudioProcessorEditor> editor;
    std::unique_ptr<LoopbackClient> client;
    std::unique_ptr<EventStreamReader> stream;
    int nextPromiseId = 1;
};

/** A value as compact JSON text, for comparing answers with the texts the page would see. */
inline std::string jsonText (const juce::var& value)
{
    return juce::JSON::toString (value, true).toStdString();
}
} // namespace olvanto::test
