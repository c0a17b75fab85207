/*
 * Drives a real save dialog through launchSaveDialog and checks the answer and the files it
 * leaves. The fixture keeps one chooser and one growing list of answers. A test launches, finds
 * the dialog among the desktop's components, clicks its buttons by their text and pumps messages
 * until the expected number of answers has come. Dialogs, clicks and most answers arrive only
 * while messages are pumped, so each step waits before the next one looks at the result.
 */
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchFolder.h"
#include "web/native/SaveDialog.h"

#include <gtest/gtest.h>

namespace
{
// Searches depth first, testing a child before its own descendants, so the first match in child
// order wins. The parent itself is never tested, and without a predicate the type alone decides.
// Gives null when nothing fits.
template <typename ComponentType>
ComponentType* findDescendant (juce::Component& parent, const std::function<bool (ComponentType&)>& matches = nullptr)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* wanted = dynamic_cast<ComponentType*> (child); wanted != nullptr && (! matches || matches (*wanted)))
            return wanted;
        if (auto* inner = findDescendant<ComponentType> (*child, matches))
            return inner;
    }
    return nullptr;
}

// The overwrite question is a top-level window, not a child of the dialog, so it is looked for on
// the desktop. One that exists but is hidden counts as none.
juce::AlertWindow* openQuestion()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (alert->isShowing())
                return alert;
    return nullptr;
}

juce::FileChooserDialogBox* openSaveDialog()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            if (dialog->isShowing())
                return dialog;
    return nullptr;
}

/** Keeps a picture of the component when OLVANTO_SCREENSHOT_DIR names a folder (tools/screenshots/save-dialog.sh). */
void saveScreenshot (juce::Component& component, const char* name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("OLVANTO_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;

    auto file = juce::File (folder).getChildFile (name);
    // A FileOutputStream on an existing file writes at its end, so an old picture would stay in
    // front of the new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds()), out);
}

/** Drives the framework's own save dialog as a user would: the name typed into its file-name box,
    then its Save or Cancel button. */
class SaveDialogOnScreen : public ::testing::Test
{
protected:
    SaveDialogOnScreen() { source.replaceWithText ("MThd exported"); }

    ~SaveDialogOnScreen() override
    {
        // The answer callback captures this fixture. Dropping the chooser and pumping until the
        // dialog is gone happens here, while the members the callback uses still exist.
        chooser.reset();
        pumpMessagesUntil ([] { return openSaveDialog() == nullptr; });
    }

    void launch (const juce::String& title = "Save MIDI File")
    {
        // The chooser goes in by reference, so the call can fill it and a later launch finds the
        // same one there.
        vorn::web::launchSaveDialog (chooser, source, title, "mid",
                                     [this] (juce::var answer)
                                     {
                                         EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
                                         answers.add (answer);
                                     });
    }

    juce::FileChooserDialogBox& waitForDialog()
    {
        EXPECT_TRUE (pumpMessagesUntil ([] { return openSaveDialog() != nullptr; }));
        return *openSaveDialog();
    }

    void press (juce::Component& dialog, const juce::String& buttonText)
    {
        auto* button = findDescendant<juce::TextButton> (dialog, [&] (juce::TextButton& b)
                                                         { return b.getButtonText() == buttonText; });
        ASSERT_NE (button, nullptr) << buttonText;
        // The click is delivered as a message, so nothing has happened yet on return; the caller
        // must pump before looking for its effect.
        button->triggerClick();
    }

    void chooseName (juce::FileChooserDialogBox& dialog, const juce::String& name)
    {
        auto* browser = findDescendant<juce::FileBrowserComponent> (dialog);
        ASSERT_NE (browser, nullptr);
        // A full path puts the file in the scratch folder, whatever folder the dialog is showing.
        browser->setFileName (scratch.file (name.toRawUTF8()).getFullPathName());
        press (dialog, "Save");
    }

    /** Waits for the dialog to close and its answer to come, then for anything more to settle. */
    bool waitForAnswers (int count)
    {
        // The count is the total since the test began, not the number still to come. More answers
        // than that also end the wait, so tests check the exact size afterwards.
        return pumpMessagesUntil ([&] { return answers.size() >= count && openSaveDialog() == nullptr; });
    }

    // Declared before the source file, whose initialiser asks this folder for its path.
    olvanto::test::ScratchFolder scratch;
    const juce::File source = scratch.file ("export.mid");
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Array<juce::var> answers;
};
} // namespace

TEST_F (SaveDialogOnScreen, ANameWithoutExtensionSavesACopyWithMidAdded)
{
    launch();
    EXPECT_TRUE (answers.isEmpty()); // returns before the dialog closes

    auto& dialog = waitForDialog();
    EXPECT_EQ (dialog.getName(), "Save MIDI File");
    chooseName (dialog, "my song");

    ASSERT_TRUE (waitForAnswers (1));
    // Time for a wrong second answer to turn up before the exact count is checked.
    pumpMessagesFor (100);
    ASSERT_EQ (answers.size(), 1);

    const auto saved = scratch.file ("my song.mid");
    EXPECT_EQ (answers[0]["success"], juce::var (true));
    EXPECT_EQ (answers[0]["filePath"].toString(), saved.getFullPathName());
    EXPECT_EQ (saved.loadFileAsString(), "MThd exported");
    EXPECT_FALSE (scratch.file ("my song").exists());
}

TEST_F (SaveDialogOnScreen, StartsInTheMusicFolderWithNoNameSuggested)
{
    // HOME is the window tests' scratch folder (OwnXServer), never a user's.
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // The test deletes this folder below, so it stops here unless the path lies in the scratch
    // home.
    ASSERT_TRUE (music.getFullPathName().startsWith ("/tmp/olvanto_display_home_")) << music.getFullPathName();

    struct Case
    {
        bool musicFolderExists;
        juce::File expectedFolder;
    };
    const Case cases[] = { { true, music }, { false, juce::File::getCurrentWorkingDirectory() } };

    for (const auto& c : cases)
    {
        if (c.musicFolderExists)
            ASSERT_TRUE (music.createDirectory());
        else
            ASSERT_TRUE (music.deleteRecursively());

        // An existing chooser is used again by the next launch, so it is dropped for the starting
        // folder to be worked out afresh in each case.
        chooser.reset();
        launch();
        auto& dialog = waitForDialog();
        auto* browser = findDescendant<juce::FileBrowserComponent> (dialog);
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), c.expectedFolder) << c.musicFolderExists;
        auto* nameBox = findDescendant<juce::TextEditor> (*browser);
        ASSERT_NE (nameBox, nullptr);
        EXPECT_EQ (nameBox->getText(), "") << c.musicFolderExists;
        if (c.musicFolderExists)
            saveScreenshot (dialog, "save-dialog.png");

        press (dialog, "Cancel");
        // The target is worked out before any pumping, while the click is still pending: 1 in the
        // first case, 2 in the second.
        ASSERT_TRUE (waitForAnswers (answers.size() + 1));
    }
    music.deleteRecursively();
}

TEST_F (SaveDialogOnScreen, ANameThatTheExtensionTurnsIntoAnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    const auto existing = scratch.file ("take.mid");
    existing.replaceWithText ("older");

    struct Case
    {
        const char* button;
        const char* expectedJsonStart;
        const char* expectedContent;
    };
    // The order matters: cancelling must find and leave the older content, which overwriting then
    // replaces.
    const Case cases[] = {
        { "Cancel", R"({"success": false, "error": "User cancelled")", "older" },
        { "Overwrite", R"({"success": true, "filePath": )", "MThd exported" },
    };

    for (const auto& c : cases)
    {
        const auto answered = answers.size();
        launch();
        // No file is called "take"; only adding the extension makes it collide with take.mid, so
        // the question can come only after that step.
        chooseName (waitForDialog(), "take");

        ASSERT_TRUE (pumpMessagesUntil ([] { return openQuestion() != nullptr; })) << c.button;
        EXPECT_EQ (answers.size(), answered) << "answered before the question was settled";
        saveScreenshot (*openQuestion(), "replace-question.png");
        press (*openQuestion(), c.button);

        // The question must be gone too, or the next round could find this one instead of its own.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return answers.size() > answered && openQuestion() == nullptr; }));
        // Only the start is compared, since a success goes on with the path of the scratch file.
        EXPECT_TRUE (juce::JSON::toString (answers.getLast(), true).startsWith (c.expectedJsonStart)) << c.button;
        EXPECT_EQ (existing.loadFileAsString(), c.expectedContent) << c.button;
    }
    pumpMessagesFor (100);
    EXPECT_EQ (answers.size(), 2);
}

TEST_F (SaveDialogOnScreen, CancellingAnswersUserCancelledOnceAndOnlyThen)
{
    launch();
    auto& dialog = waitForDialog();
    pumpMessagesFor (100);
    EXPECT_TRUE (answers.isEmpty()); // nothing before the dialog closes

    press (dialog, "Cancel");
    ASSERT_TRUE (waitForAnswers (1));
    pumpMessagesFor (100);
    ASSERT_EQ (answers.size(), 1);
    EXPECT_EQ (juce::JSON::toString (answers[0], true), R"({"success": false, "error": "User cancelled"})");
}

TEST_F (SaveDialogOnScreen, ASecondSaveReusesTheFirstDialogsTitle)
{
    launch ("Save MIDI File");
    press (waitForDialog(), "Cancel");
    ASSERT_TRUE (waitForAnswers (1));
    auto* const firstChooser = chooser.get();

    launch ("Another Title");
    auto& dialog = waitForDialog();
    EXPECT_EQ (chooser.get(), firstChooser);
    EXPECT_EQ (dialog.getName(), "Save MIDI File");

    // The typed extension is replaced, not added to: second.txt is saved as second.mid.
    chooseName (dialog, "second.txt");
    ASSERT_TRUE (waitForAnswers (2));
    EXPECT_EQ (answers[1]["filePath"].toString(), scratch.file ("second.mid").getFullPathName());
    EXPECT_TRUE (scratch.file ("second.mid").existsAsFile());
}

TEST_F (SaveDialogOnScreen, ASaveAskedForWhileTheDialogIsOpenIsAnsweredAtOnceAndTheOpenOneStillAnswers)
{
    launch();
    auto& dialog = waitForDialog();

    launch();
    // No messages are pumped between the launch and this check, so the refusal must come within
    // the call itself. It therefore takes index 0, and the open dialog's own answer follows at
    // index 1.
    ASSERT_EQ (answers.size(), 1);
    EXPECT_EQ (juce::JSON::toString (answers[0], true),
               R"({"success": false, "error": "A save dialog is already open"})");
    EXPECT_EQ (openSaveDialog(), &dialog);

    chooseName (dialog, "kept.mid");
    ASSERT_TRUE (waitForAnswers (2));
    EXPECT_EQ (answers[1]["success"], juce::var (true));
    EXPECT_TRUE (scratch.file ("kept.mid").existsAsFile());
}

TEST_F (SaveDialogOnScreen, ClosingTheOwnerWithTheDialogOpenLeavesNoDialogMarkedOpen)
{
    launch();
    waitForDialog();
    chooser.reset(); // the editor goes while its dialog is open
    ASSERT_TRUE (pumpMessagesUntil ([] { return openSaveDialog() == nullptr; }));

    // A new chooser, which may well be made at the old one's address, opens its dialog.
    launch();
    // If the closed dialog still counted as open, this launch would be refused with the "already
    // open" error and there would be no dialog to cancel.
    press (waitForDialog(), "Cancel");
    ASSERT_TRUE (waitForAnswers (1));
    EXPECT_EQ (answers.getLast()["error"], juce::var ("User cancelled"));
}
