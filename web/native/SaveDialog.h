#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vorn::web
{
/** What the save dialog does once it closes, kept by the file chooser until then: copies the source file
    to the file the user chose and answers the completion with the result object. Message thread. */
struct saveDialogCallback
{
    juce::File source;
    /** Without a dot: "mid". */
    juce::String extension;
    std::function<void (juce::var)> completion;

    /** Takes the chooser's result and calls the completion with answerFor it. When that would replace
        a file other than the one chosen (see mustAskBeforeReplacing), asks the user first, without
        waiting; declining answers "User cancelled". */
    void operator() (const juce::FileChooser& chooser) const;

    /** The result for a chosen file: failure with "User cancelled" for none; else the source copied over
        fileToWrite, and success with "filePath", or failure with "Failed to save file". */
    juce::var answerFor (const juce::File& chosen) const;

    /** The chosen file, given the extension when it lacks it (case aside; another one is replaced). */
    juce::File fileToWrite (const juce::File& chosen) const;

    /** Whether the copy would replace an existing file that the user did not choose (and so was not
        warned about): "song" chosen, "song.mid" already there. */
    bool mustAskBeforeReplacing (const juce::File& chosen) const;
};

/** Asks the user, without waiting, for a file to save a copy of source to, and copies it there. The
    chooser is made in the caller's slot on first use (title, the music folder, "*." + extension) and kept
    for later saves, unchanged. The completion is called once, on the message thread, when the dialog
    closes; while the slot's dialog is still open, a further request is answered at once with failure
    and "A save dialog is already open". Message thread. */
void launchSaveDialog (std::unique_ptr<juce::FileChooser>& chooserSlot, const juce::File& source,
                       const juce::String& title, const juce::String& extension,
                       std::function<void (juce::var)> completion);
} // namespace vorn::web
