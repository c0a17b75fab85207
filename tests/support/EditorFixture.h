#pragma once

#include "editor/OlvantoAudioProcessorEditor.h"
#include "platform/webview/WebBrowserComponent.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace olvanto::test
{
/** The real processor and its editor with the web view headless, in a scratch home whose settings start
    empty. The editor is made by open() and closed, with its pending messages delivered, before the
    processor goes. Message thread. */
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture()
    {
        if (const char* config = std::getenv ("XDG_CONFIG_HOME"))
            previousConfigHome = config;
        ::unsetenv ("XDG_CONFIG_HOME"); // the user folders then lie below the scratch home
    }

    ~EditorFixture() override
    {
        editor.reset();
        pumpMessages();
        if (previousConfigHome)
            ::setenv ("XDG_CONFIG_HOME", previousConfigHome->c_str(), 1);
    }

    /** Makes the editor as a host does; the test fails if the processor offers none. */
    OlvantoAudioProcessorEditor& open()
    {
        editor.reset (dynamic_cast<OlvantoAudioProcessorEditor*> (processor.createEditor()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    std::optional<std::string> previousConfigHome;
    ScratchHome home;
    vorn::webview::WebBrowserComponent::ScopedHeadless headless;
    OlvantoAudioProcessor processor;
    std::unique_ptr<OlvantoAudioProcessorEditor> editor;
};
} // namespace olvanto::test
