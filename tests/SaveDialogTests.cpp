/*
 * Checks what becomes of an exported file once a save dialog has been answered: where it is
 * copied, when an overwrite must be confirmed and what result goes back. The fixture writes a
 * small source file into a scratch folder, and the tests hand the callback a chosen file without
 * opening a dialog, then compare the returned object and the files on disk. The last test passes a
 * file chooser object through the callback to its completion function.
 */
#include "support/ScratchFolder.h"
#include "web/native/SaveDialog.h"

#include <gtest/gtest.h>

namespace
{
class SaveDialogAnswer : public ::testing::Test
{
protected:
    // The text is only a marker by which a copy is recognised; it is no playable MIDI file.
    SaveDialogAnswer() { source.replaceWithText ("MThd exported"); }

    juce::var answerFor (const juce::File& chosen) const
    {
        // The completion can be nullptr because answerFor returns the result instead of passing it
        // on.
        return vorn::web::saveDialogCallback { source, "mid", nullptr }.answerFor (chosen);
    }

    // Declared before source, whose initialiser asks it for a path.
    olvanto::test::ScratchFolder scratch;
    const juce::File source = scratch.file ("export.mid");
};

void expectFailure (const juce::var& result, const char* error)
{
    // Comparing the whole JSON text also rejects extra properties, such as a filePath in a
    // failure. The error is pasted in unescaped, so it must contain no quotes or backslashes.
    EXPECT_EQ (juce::JSON::toString (result, true),
               juce::String ("{\"success\": false, \"error\": \"") + error + "\"}");
}
} // namespace

TEST_F (SaveDialogAnswer, CopiesTheSourceToTheChosenFileWithTheExtension)
{
    struct Case
    {
        const char* chosenName;
        const char* savedName;
    };
    const Case cases[] = {
        { "song", "song.mid" },              // added
        { "song.txt", "song.mid" },          // replaced
        { "song.mid", "song.mid" },          // kept
        { "SONG.MID", "SONG.MID" },          // kept whatever its case
        { "take.two.midi", "take.two.mid" }, // only the last extension is replaced
    };

    for (const auto& c : cases)
    {
        const auto result = answerFor (scratch.file (c.chosenName));
        const auto saved = scratch.file (c.savedName);
        EXPECT_EQ (result["success"], juce::var (true)) << c.chosenName;
        EXPECT_FALSE (result.hasProperty ("error")) << c.chosenName;
        EXPECT_EQ (result["filePath"].toString(), saved.getFullPathName()) << c.chosenName;
        EXPECT_EQ (saved.loadFileAsString(), "MThd exported") << c.chosenName;
        // When an extension was added or replaced, the name as it was chosen must not appear on
        // disk as a second file.
        if (juce::String (c.savedName) != c.chosenName)
        {
            EXPECT_FALSE (scratch.file (c.chosenName).exists()) << c.chosenName;
        }
        // Three cases save to "song.mid"; without this a later one could pass on an earlier one's
        // copy.
        saved.deleteFile();
    }
}

TEST_F (SaveDialogAnswer, ReplacesAnExistingFile)
{
    const auto target = scratch.file ("older.mid");
    target.replaceWithText ("something much longer than the export that it replaces");
    EXPECT_EQ (answerFor (target)["success"], juce::var (true));
    EXPECT_EQ (target.loadFileAsString(), "MThd exported");
}

TEST_F (SaveDialogAnswer, AsksFirstOnlyWhenTheCopyWouldReplaceAFileOtherThanTheChosenOne)
{
    // "taken.mid" is a file the copy would hit, while "plain.txt" is only a chosen name.
    scratch.file ("taken.mid").replaceWithText ("older");
    scratch.file ("plain.txt").replaceWithText ("older");

    struct Case
    {
        const char* chosenName; // nullptr: nothing chosen
        bool asks;
    };
    const Case cases[] = {
        { "taken", true },      // "taken.mid" is there and the dialog only warned about "taken"
        { "taken.txt", true },  // the same through a replaced extension
        { "taken.mid", false }, // the dialog itself warned about this one
        { "TAKEN.MID", false }, // the chosen file, whatever its case
        { "free", false },      // "free.mid" is not there
        { "plain.txt", false }, // the chosen file is there, but the copy goes to "plain.mid"
        { nullptr, false },
    };

    for (const auto& c : cases)
    {
        const vorn::web::saveDialogCallback callback { source, "mid", nullptr };
        const auto chosen = c.chosenName != nullptr ? scratch.file (c.chosenName) : juce::File();
        EXPECT_EQ (callback.mustAskBeforeReplacing (chosen), c.asks) << (c.chosenName ? c.chosenName : "nothing");
    }
}

TEST_F (SaveDialogAnswer, NoFileChosenIsUserCancelled)
{
    expectFailure (answerFor ({}), "User cancelled");
}

TEST_F (SaveDialogAnswer, ACopyThatFailsIsFailedToSaveFile)
{
    // The folder does not exist, so the copy has nowhere to go.
    expectFailure (answerFor (scratch.file ("missing-folder").getChildFile ("song.mid")), "Failed to save file");

    // This comes last because the source is gone for the rest of the test.
    source.deleteFile();
    expectFailure (answerFor (scratch.file ("song.mid")), "Failed to save file");
    EXPECT_FALSE (scratch.file ("song.mid").exists());
}

TEST_F (SaveDialogAnswer, TheCallbackAnswersItsCompletionOnceWithTheChoosersResult)
{
    int calls = 0;
    juce::var answer;
    const vorn::web::saveDialogCallback callback { source, "mid",
                                                   [&] (juce::var a)
                                                   {
                                                       ++calls;
                                                       answer = a;
                                                   } };

    // A chooser that was never launched has no result, as after a cancelled dialog.
    juce::FileChooser chooser ("Save MIDI File", scratch.folder, "*.mid", false);
    callback (chooser);
    EXPECT_EQ (calls, 1);
    expectFailure (answer, "User cancelled");
}
