#include "web/native/SaveDialog.h"

#include "web/native/NativeResult.h"

#include <algorithm>
#include <vector>

namespace vorn::web
{
namespace
{
/*  A framework chooser launched again while its dialog is open drops the first launch's callback, so
    that caller would never hear back. The choosers whose dialog is open are therefore listed here, each
    by a mark that its callback holds: the mark goes when the dialog closes or when the chooser (and the
    callback with it) is destroyed, so a chooser that a new one replaces at the same address is never
    taken for open. Message thread only; entries are per chooser, so editors do not affect each other. */
std::vector<const juce::FileChooser*>& choosersWithOpenDialog()
{
    static std::vector<const juce::FileChooser*> choosers;
    return choosers;
}

bool hasOpenDialog (const juce::FileChooser& chooser)
{
    const auto& open = choosersWithOpenDialog();
    return std::find (open.begin(), open.end(), &chooser) != open.end();
}

class OpenDialogMark
{
public:
    explicit OpenDialogMark (const juce::FileChooser& c) : chooser (&c)
    {
        choosersWithOpenDialog().push_back (chooser);
    }
    ~OpenDialogMark() { clear(); }

    void clear()
    {
        if (chooser == nullptr)
            return;
        auto& open = choosersWithOpenDialog();
        open.erase (std::find (open.begin(), open.end(), chooser));
        chooser = nullptr;
    }

private:
    const juce::FileChooser* chooser;

    JUCE_DECLARE_NON_COPYABLE (OpenDialogMark)
};
} // namespace

juce::File saveDialogCallback::fileToWrite (const juce::File& chosen) const
{
    return chosen.hasFileExtension (extension) ? chosen : chosen.withFileExtension (extension);
}

bool saveDialogCallback::mustAskBeforeReplacing (const juce::File& chosen) const
{
    if (chosen == juce::File())
        return false;
    const auto target = fileToWrite (chosen);
    return target != chosen && target.exists();
}

juce::var saveDialogCallback::answerFor (const juce::File& chosen) const
{
    if (chosen == juce::File())
        return makeResult (false, "User cancelled");

    const auto target = fileToWrite (chosen);

    // copyFileTo replaces an existing file: the dialog has already asked before overwriting.
    if (! source.copyFileTo (target))
        return makeResult (false, "Failed to save file");

    auto result = makeResult (true);
    result.getDynamicObject()->setProperty ("filePath", target.getFullPathName());
    return result;
}

void saveDialogCallback::operator() (const juce::FileChooser& chooser) const
{
    const auto chosen = chooser.getResult();
    const auto answerWith = [callback = *this, chosen] (bool replace)
    {
        if (callback.completion)
            callback.completion (replace ? callback.answerFor (chosen) : makeResult (false, "User cancelled"));
    };

    if (! mustAskBeforeReplacing (chosen))
    {
        answerWith (true);
        return;
    }

    // The dialog warned only about the name the user typed; the file the extension leads to is another.
    juce::AlertWindow::showOkCancelBox (
        juce::MessageBoxIconType::WarningIcon, "File already exists",
        "There's already a file called: " + fileToWrite (chosen).getFullPathName()
            + "\n\nAre you sure you want to overwrite it?",
        "Overwrite", "Cancel", nullptr,
        juce::ModalCallbackFunction::create ([answerWith] (int result) { answerWith (result != 0); }));
}

void launchSaveDialog (std::unique_ptr<juce::FileChooser>& chooserSlot, const juce::File& source,
                       const juce::String& title, const juce::String& extension,
                       std::function<void (juce::var)> completion)
{
    if (chooserSlot == nullptr)
    {
        // A start that is not a folder is taken for a file to suggest: a music folder that does not exist
        // would be offered as the name to save under, so the dialog then starts where it would by default.
        const auto musicFolder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        const auto startFolder = musicFolder.isDirectory() ? musicFolder : juce::File();

        // The framework's own dialog: the same on every desktop, and one the tests can drive.
        constexpr bool useNativeDialog = false;
        chooserSlot = std::make_unique<juce::FileChooser> (title, startFolder, "*." + extension, useNativeDialog);
    }

    if (hasOpenDialog (*chooserSlot))
    {
        if (completion)
            completion (makeResult (false, "A save dialog is already open"));
        return;
    }

    constexpr auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::warnAboutOverwriting;

    // std::function copies its callable: the mark is shared so that only the last copy takes it away.
    auto mark = std::make_shared<OpenDialogMark> (*chooserSlot);
    auto callback = saveDialogCallback { source, extension, std::move (completion) };
    chooserSlot->launchAsync (flags,
                              [mark, callback] (const juce::FileChooser& chooser)
                              {
                                  // Closed from here on, even if the completion asks for the next save.
                                  mark->clear();
                                  callback (chooser);
                              });
}
} // namespace vorn::web
