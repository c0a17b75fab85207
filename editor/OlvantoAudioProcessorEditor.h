#pragma once

#include "editor/FixedWebBrowserComponent.h"
#include "platform/webview/WebComboBoxParameterAttachment.h"
#include "platform/webview/WebComboBoxRelay.h"
#include "platform/webview/WebSliderParameterAttachment.h"
#include "platform/webview/WebSliderRelay.h"
#include "platform/webview/WebToggleButtonParameterAttachment.h"
#include "platform/webview/WebToggleButtonRelay.h"
#include "web/themes/ThemeContext.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class OlvantoAudioProcessor;

/** The plug-in's editor: a window of fixed size filled by one web view that shows the page compiled into
    the plug-in. It owns everything the page talks to: the relays that bind the parameters, the native
    functions, the live-view and scale events and the MIDI save dialog. Message thread only.
*/
class OlvantoAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer, public juce::ChangeListener
{
public:
    /** Compact and expanded window sizes, unless the theme annotates others. */
    static constexpr int compactWidth = 832, compactHeight = 520;
    static constexpr int expandedWidth = 1240, expandedHeight = 785;
    /** Period of the live-view and scale check. */
    static constexpr int timerPeriodMs = 33;

    /** Parameters bound to the page, by relay kind, in relay order. */
    static const std::array<const char*, 36> sliderParameterIds;
    static const std::array<const char*, 6> toggleParameterIds;
    static const std::array<const char*, 5> comboBoxParameterIds;

    /** Built by the processor's createEditor. */
    explicit OlvantoAudioProcessorEditor (OlvantoAudioProcessor& processor);
    ~OlvantoAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Sizes the window for the compact or expanded view, keeping its position. */
    void applyViewSize (bool expanded);

    /** Sends "liveViewChanged" when forced or when the notes, the window or the playing step changed. */
    /** Sends the live view when it changed since the last one sent, or when forced; answers whether it sent. */
    bool pushLiveView (bool force);

    /** The page's files by request path (the resource provider). */
    std::optional<vorn::webview::Resource> getResource (const juce::String& path) const;

    /** The relays, in table order: tests and the page reach the parameters through them. */
    const std::vector<std::unique_ptr<vorn::webview::WebSliderRelay>>& getSliderRelays() const noexcept
    {
        return sliderRelays;
    }
    const std::vector<std::unique_ptr<vorn::webview::WebToggleButtonRelay>>& getToggleRelays() const noexcept
    {
        return toggleRelays;
    }
    const std::vector<std::unique_ptr<vorn::webview::WebComboBoxRelay>>& getComboBoxRelays() const noexcept
    {
        return comboBoxRelays;
    }
    /** The web view, for tests that drive its page from a browser of their own. */
    vorn::FixedWebBrowserComponent& getWebView() noexcept { return webView; }

private:
    vorn::webview::Options createWebOptions();
    void createAttachments();
    void exportAndDragMidi (const vorn::webview::NativeFunctionCompletion& completion);
    void exportMidi (const vorn::webview::NativeFunctionCompletion& completion);

    // What the last events reflected; the first tick of a new editor always sends the live view.
    int lastScaleChangeCounter = 0;
    int lastOutputVersion = 0;
    int lastInputVersion = 0;
    juce::int64 lastWindowStart = -1;
    int lastPlayingStep = -2;
    /** An event was dropped because the web view was not showing: once it shows, the page gets the current live
        view and scale. */
    bool missedWhileHidden = false;

    OlvantoAudioProcessor& processorRef;
    const juce::String settingsName { "Olvanto" };
    vorn::web::ThemeContext themeContext { "olvanto", "Olvanto" };

    // The relays come before the web view, whose options refer to them; the attachments after it,
    // since they refer to the relays and must go first.
    std::vector<std::unique_ptr<vorn::webview::WebSliderRelay>> sliderRelays;
    std::vector<std::unique_ptr<vorn::webview::WebToggleButtonRelay>> toggleRelays;
    std::vector<std::unique_ptr<vorn::webview::WebComboBoxRelay>> comboBoxRelays;

    vorn::FixedWebBrowserComponent webView;

    std::vector<std::unique_ptr<vorn::webview::WebSliderParameterAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<vorn::webview::WebToggleButtonParameterAttachment>> toggleAttachments;
    std::vector<std::unique_ptr<vorn::webview::WebComboBoxParameterAttachment>> comboBoxAttachments;

    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlvantoAudioProcessorEditor)
};
