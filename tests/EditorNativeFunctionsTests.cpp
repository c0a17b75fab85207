// The editor's native functions as the page calls them: arguments as JSON through the web view's
// loopback server into a real editor on a real processor, answers read back from the event stream.
#include "editor/NativeFunctions.h"
#include "processor/models/ModelInfo.h"
#include "processor/scales/Scales.h"
#include "tests/support/EditorPage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using olvanto::test::EditorPage;
using olvanto::test::jsonText;

namespace
{
// Answers are compared as text, so spacing and the order of the keys count as well as the values.
constexpr const char* notOpened = R"({"success": false, "error": "Failed to open URL in default browser"})";
constexpr const char* notSaved = R"({"success": false, "error": "Failed to save setting"})";
constexpr const char* notFound = R"({"success": false, "error": "Setting not found"})";
// The answer when no notes have been generated; a file that cannot be written has an error of its
// own, tested further down.
constexpr const char* nothingToExport =
    R"({"success": false, "error": "Nothing to export yet: play the transport first"})";
constexpr const char* succeeded = R"({"success": true})";

// One call by the page and its answer. The parameters are the text of a JSON array, so a row can
// send wrong types, too few or too many arguments.
struct CallCase
{
    const char* what;
    const char* name;
    const char* params;
    const char* answer; ///< compact JSON of the expected answer
};
} // namespace

// Each call answers exactly what the page is promised, whatever shape its arguments have. Run in order on
// one editor: the settings rows read what earlier rows wrote.
TEST (EditorNativeFunctions, AnswerEveryArgumentListThePageCanSend)
{
    EditorPage page;
    // In the scale rows the root is taken modulo 12 and the mask is cut to 12 bits, then the
    // root's own bit is added. [14, 0] gives root 2 and mask 1 << 2 = 4; "7" and "2048" give 2048
    // + 128 = 2176; root -1 becomes 11 and adds 2048. 1e300 saturates at 2147483647, which leaves
    // 7 modulo 12, and the lowest int has no bit among the lower 12, so only 128 remains. Null and
    // an object read as 0.
    const CallCase cases[] = {
        { "product info", "getProductInfo", "[]", R"({"productVersion": ")" OLVANTO_PROJECT_VERSION R"("})" },
        { "product info ignores surplus arguments", "getProductInfo", R"([1, "x", null])",
          R"({"productVersion": ")" OLVANTO_PROJECT_VERSION R"("})" },
        { "an empty catalog has no models", "initModels", "[]", "[]" },

        { "openURL without arguments", "openURL", "[]", notOpened },
        { "openURL with empty text", "openURL", R"([""])", notOpened },
        { "openURL with an object", "openURL", R"([{"href": "https://example.invalid/"}])", notOpened },
        { "openURL with a command substitution", "openURL", R"js(["https://example.invalid/$(touch pwned)"])js",
          notOpened },
        { "openURL with a quote that ends the shell's quoting", "openURL",
          R"(["https://example.invalid/\" ; touch pwned ; \""])", notOpened },
        { "openURL with a program's path", "openURL", R"(["/usr/bin/xterm"])", notOpened },
        { "openURL with a file address", "openURL", R"(["file:///etc/passwd"])", notOpened },

        { "loadSetting before anything was saved", "loadSetting", R"(["liveFold"])", notFound },
        { "loadSetting without arguments", "loadSetting", "[]", notFound },
        { "saveSetting without arguments", "saveSetting", "[]", notSaved },
        { "saveSetting without a value", "saveSetting", R"(["liveFold"])", notSaved },
        { "saveSetting with an empty key", "saveSetting", R"(["", true])", notSaved },
        { "saveSetting of a boolean", "saveSetting", R"(["liveFold", true])", succeeded },
        { "loadSetting answers it after success", "loadSetting", R"(["liveFold"])",
          R"({"success": true, "value": true})" },
        { "saveSetting of an object, surplus ignored", "saveSetting", R"(["nested", {"a": [1, "b"]}, 99])", succeeded },
        { "loadSetting of the object", "loadSetting", R"(["nested"])",
          R"({"success": true, "value": {"a": [1, "b"]}})" },
        { "a number key is read as its text", "saveSetting", R"([7, "seven"])", succeeded },
        { "loadSetting by the text of that number", "loadSetting", R"(["7"])",
          R"({"success": true, "value": "seven"})" },
        { "keys are case-sensitive", "loadSetting", R"(["LIVEFOLD"])", notFound },
        { "earlier keys survive later saves", "loadSetting", R"(["liveFold"])", R"({"success": true, "value": true})" },

        { "setScale normalises root and mask", "setScale", "[14, 0]", R"({"root": 2, "mask": 4})" },
        { "getScale answers what setScale stored", "getScale", "[]", R"({"root": 2, "mask": 4})" },
        { "setScale with one argument changes nothing", "setScale", "[5]", R"({"root": 2, "mask": 4})" },
        { "setScale without arguments changes nothing", "setScale", "[]", R"({"root": 2, "mask": 4})" },
        { "setScale reads numbers given as text", "setScale", R"(["7", "2048"])", R"({"root": 7, "mask": 2176})" },
        { "setScale with a negative root", "setScale", "[-1, 1]", R"({"root": 11, "mask": 2049})" },
        { "setScale with huge numbers saturates", "setScale", "[1e300, -1e300]", R"({"root": 7, "mask": 128})" },
        { "setScale with a mask beyond 12 bits", "setScale", "[0, 65535]", R"({"root": 0, "mask": 4095})" },
        { "setScale with null and an object", "setScale", R"([null, {"x": 1}])", R"({"root": 0, "mask": 1})" },

        { "setExpandedView", "setExpandedView", "[true]", "true" },
        { "setExpandedView without arguments", "setExpandedView", "[]", "true" },
        { "newGroove", "newGroove", "[]", "true" },
        { "setTextInputFocused", "setTextInputFocused", "[true]", "true" },
        { "setTextInputFocused without arguments", "setTextInputFocused", "[]", "true" },
        { "forwardKeyEvent without a window", "forwardKeyEvent", R"(["Space", "DOWN"])", "true" },
        { "forwardKeyEvent with too few arguments", "forwardKeyEvent", R"(["Space"])", "true" },
        { "forwardKeyEvent with odd arguments", "forwardKeyEvent", R"([{"k": 1}, [2]])", "true" },
        { "exportAndDragMidi before anything played", "exportAndDragMidi", "[]", nothingToExport },
        { "exportMIDI before anything played answers at once", "exportMIDI", R"([1])", nothingToExport },
        { "an unknown function is answered null", "noSuchFunction", "[]", "null" },
    };

    // The order of the rows matters: "not found" must come before the first save, and a setScale
    // call with too few arguments answers the scale left by the row before it. Moving a row can
    // change what later rows should expect.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (jsonText (page.call (c.name, c.params)), c.answer);
    }
    // Had an address been run by a shell, touch would have left its file in the working directory.
    // Both the test's home folder and the current directory are looked at.
    EXPECT_FALSE (page.home.folder.getChildFile ("pwned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST (EditorNativeFunctions, ParameterDefaultsAreEveryRangedParameterInOrderNormalised)
{
    EditorPage page;
    const auto defaults = page.call ("getParameterDefaults", "[]");
    auto* object = defaults.getDynamicObject();
    ASSERT_NE (object, nullptr);

    // Built from the processor's own parameter list, so a new parameter needs no change here.
    // Parameters that are not ranged have no place in the answer.
    juce::StringArray expectedIds;
    for (auto* parameter : page.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            expectedIds.add (ranged->getParameterID());

    juce::StringArray ids;
    for (const auto& property : object->getProperties())
    {
        // JUCE keeps an object's properties in the order they were added, so comparing the two
        // lists at the end checks order, missing entries and surplus ones together.
        ids.add (property.name.toString());
        const auto value = static_cast<double> (property.value);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
            page.processor.parameters.getParameter (property.name.toString()));
        ASSERT_NE (parameter, nullptr) << property.name.toString();
        // Both sides are normalised to 0 to 1. The small tolerance allows for a float that has
        // travelled as decimal text and come back as a double.
        EXPECT_NEAR (value, parameter->getDefaultValue(), 1e-6) << property.name.toString();
        EXPECT_GE (value, 0.0);
        EXPECT_LE (value, 1.0);
    }
    EXPECT_EQ (ids, expectedIds);
}

TEST (EditorNativeFunctions, ScalesAreTheTableInOrderWithRootRelativeMasks)
{
    EditorPage page;
    const auto scales = page.call ("getScales", "[]");
    ASSERT_TRUE (scales.isArray());
    // Stops the test before the loop indexes the table with a wrong count. This number has to
    // follow when a scale is added or removed.
    ASSERT_EQ (scales.size(), 38);
    // The first scale holds all twelve notes: 2^12 - 1 = 4095.
    EXPECT_EQ (static_cast<int> (scales[0]["mask"]), 4095);
    for (int i = 0; i < scales.size(); ++i)
    {
        EXPECT_EQ (scales[i]["name"].toString(), juce::String (scaleTable[(size_t) i].name)) << i;
        EXPECT_EQ (static_cast<int> (scales[i]["mask"]), scaleTable[(size_t) i].mask) << i;
        // These masks count from the root and so have bit 0 set, whereas setScale and getScale use
        // masks in which the root's bit sits at the root's own position.
        EXPECT_EQ (static_cast<int> (scales[i]["mask"]) & 1, 1) << "bit 0 is the root: " << i;
    }
}

// Notes were played but the temporary file cannot be written (here the folder by its name is open to
// everyone, so the export refuses it): the page says so, not that there is nothing to export.
TEST (EditorNativeFunctions, AnExportWhoseFileCannotBeWrittenSaysSo)
{
    // The process id in the name keeps test runs at the same time apart, and the delete clears
    // what an aborted run with the same id may have left.
    const auto sharedTemp = juce::File ("/tmp").getChildFile ("olvanto-editor-export-" + juce::String (getpid()));
    sharedTemp.deleteRecursively();
    ASSERT_TRUE (sharedTemp.createDirectory());
    // The mode of an ordinary shared temporary folder: everyone may write, and the sticky bit
    // keeps users from removing each other's entries.
    chmod (sharedTemp.getFullPathName().toRawUTF8(), 01777);
    // This name has to match the one the export uses for its folder, with the effective user id at
    // the end. With another name the export would not meet this folder and the refusal would not
    // be tested.
    const auto planted = sharedTemp.getChildFile ("vorn-olvanto-" + juce::String ((int) geteuid()));
    ASSERT_TRUE (planted.createDirectory());
    // Set with chmod after the folder exists, because the mode given at creation is reduced by the
    // process's umask.
    chmod (planted.getFullPathName().toRawUTF8(), 0777);
    // Set before the page exists, so that whatever the editor or processor reads of it, early or
    // late, is this folder.
    setenv ("TMPDIR", sharedTemp.getFullPathName().toRawUTF8(), 1);

    {
        // The inner block ends the editor and processor before the variable is unset and the
        // folder deleted.
        EditorPage page;
        // One note in the history is enough to get past the "nothing to export" answer and reach
        // the writing of the file.
        NoteHistory::Note played;
        played.start = 0.0;
        played.length = 1.0;
        played.note = 60;
        played.velocity = 100;
        played.channel = 1;
        page.processor.generatedNotes.addNote (played);

        constexpr const char* notWritten =
            R"({"success": false, "error": "Could not write the MIDI file to the temporary folder"})";
        // Dragging and saving both go through the temporary file, so the same refusal must reach
        // the page from either call.
        EXPECT_EQ (jsonText (page.call ("exportAndDragMidi", "[]")), notWritten);
        EXPECT_EQ (jsonText (page.call ("exportMIDI", "[]")), notWritten);
    }

    unsetenv ("TMPDIR");
    sharedTemp.deleteRecursively();
}

TEST (EditorNativeFunctions, ViewSizeNewGrooveAndTheProcessorSeeTheirCalls)
{
    EditorPage page;
    EXPECT_EQ (page.editor->getWidth(), 832);

    // The call resizes the editor from 832 to 1240 wide and does nothing to the settings file; the
    // page stores the choice with a saveSetting call of its own.
    page.call ("setExpandedView", "[true]");
    EXPECT_EQ (page.editor->getWidth(), 1240);
    EXPECT_EQ (page.editor->getHeight(), 785);
    EXPECT_FALSE (page.home.makerFolder().getChildFile ("Olvanto/.settings").exists())
        << "the page saves the choice itself";

    page.call ("setExpandedView", R"([false])");
    EXPECT_EQ (page.editor->getWidth(), 832);
    EXPECT_EQ (page.editor->getHeight(), 520);

    // Cleared first, so the flag seen afterwards can only have been set by this call and not
    // during start-up.
    page.processor.newGrooveRequested = false;
    page.call ("newGroove", "[]");
    EXPECT_TRUE (page.processor.newGrooveRequested.load());
}

TEST (EditorNativeFunctions, ASettingTheFileCannotHoldIsRefusedAndTheFileKept)
{
    EditorPage page;
    // A value known to be in the file, read again after each difficult save to show that the file
    // still parses and lost nothing.
    ASSERT_EQ (jsonText (page.call ("saveSetting", R"(["liveFold", true])")), succeeded);

    // A number past double's range, as the page's JSON can spell it.
    page.call ("saveSetting", R"(["big", 1e400])");
    // The answer to the 1e400 save is left open; what counts is that the earlier setting can still
    // be read.
    EXPECT_EQ (jsonText (page.call ("loadSetting", R"(["liveFold"])")), R"({"success": true, "value": true})");

    // Far longer than a setting may be. The save must be refused as a whole, since a file with a
    // cut-off text would lose the other keys too.
    const std::string longText (200000, 'x');
    EXPECT_EQ (jsonText (page.call ("saveSetting", R"(["long", ")" + longText + R"("])")), notSaved);
    EXPECT_EQ (jsonText (page.call ("loadSetting", R"(["liveFold"])")), R"({"success": true, "value": true})");
}

TEST (EditorNativeFunctions, ModelEntriesNameTheirVoicesAndAcidOnlyForPitchedOutput)
{
    // The file path is the same for each model, so the entries differ in their voices and styles
    // alone.
    auto model = [] (int input, int output, juce::StringArray styles)
    {
        ModelInfo info;
        info.file = "/models/m.bin";
        info.inputVoice = input;
        info.outputVoice = output;
        info.styleNames = styles;
        return info;
    };
    // The first two differ in output: "acid" counts for bass but not for drums. The third has
    // "Acid" and "acid house", neither of which is exactly "acid". Voices 7 and -1 lie outside the
    // known ones and must give an empty name, while a valid output still allows the acid flag when
    // the input is unknown.
    const std::vector<ModelInfo> models { model (drumsVoice, bassVoice, { "house", "acid" }),
                                          model (bassVoice, drumsVoice, { "acid" }),
                                          model (melodyVoice, fxVoice, { "Acid", "acid house" }),
                                          model (fxVoice, 7, {}), model (-1, melodyVoice, { "acid" }) };

    // Called directly with a list of its own, so no editor, server or model file is needed.
    const auto entries = NativeFunctions::initModels (models);
    ASSERT_EQ (entries.size(), 5);
    const struct
    {
        const char* input;
        const char* output;
        bool acid;
    } expected[] = { { "drums", "bass", true },
                     { "bass", "drums", false },
                     { "melody", "fx", false },
                     { "fx", "", false },
                     { "", "melody", true } };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        const auto& entry = entries[i];
        EXPECT_EQ (entry["name"].toString(), models[(size_t) i].getDisplayName());
        EXPECT_EQ (entry["input"].toString(), expected[i].input);
        EXPECT_EQ (entry["output"].toString(), expected[i].output);
        EXPECT_EQ (static_cast<bool> (entry["acidStyle"]), expected[i].acid);
        // Checks the shape as well as the values: four keys, beginning with the name and ending
        // with the acid flag.
        const auto& keys = entry.getDynamicObject()->getProperties();
        ASSERT_EQ (keys.size(), 4);
        EXPECT_EQ (keys.getName (0).toString(), "name");
        EXPECT_EQ (keys.getName (3).toString(), "acidStyle");
    }
}

TEST (EditorNativeFunctions, OnlyPlainWebAndMailAddressesReachTheLauncher)
{
    juce::StringArray launched;
    // Takes the place of the real launcher: it notes each address and reports success only for
    // those containing "works". That separates an address refused beforehand from one the launcher
    // was given and could not open.
    const NativeFunctions::AddressLauncher launcher = [&] (const juce::String& address)
    {
        launched.add (address);
        return address.contains ("works");
    };

    // The scheme may be in capitals, but something must follow it. A space, a backquote, a
    // backslash and a character outside ASCII are each refused, as are other schemes, a bare mail
    // address, a path and a number.
    const struct
    {
        juce::var argument;
        bool reachesLauncher;
        bool success;
    } cases[] = {
        { "https://example.invalid/works?a=1&b=2#top", true, true },
        { "HTTP://example.invalid/works", true, true },
        { "mailto:someone@example.invalid?subject=works", true, true },
        { "https://example.invalid/refused", true, false },
        { "https://", false, false },
        { "https://example.invalid/a b", false, false },
        { "https://example.invalid/`id`", false, false },
        { "https://example.invalid/\\", false, false },
        { juce::String::fromUTF8 ("https://example.invalid/\xc3\xa9"), false, false },
        { "javascript:alert(1)", false, false },
        { "someone@example.invalid", false, false },
        { "/bin/sh", false, false },
        { 42, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.argument.toString());
        // The list is shared by all the cases, so without this the count of 1 or 0 would include
        // earlier addresses.
        launched.clear();
        const auto answer = NativeFunctions::openURL ({ c.argument }, launcher);
        EXPECT_EQ (launched.size(), c.reachesLauncher ? 1 : 0);
        EXPECT_EQ (static_cast<bool> (answer["success"]), c.success);
        // The page gets the same error text whether the address was refused beforehand or the
        // launcher failed.
        if (! c.success)
        {
            EXPECT_EQ (answer["error"].toString(), "Failed to open URL in default browser");
        }
    }
}

TEST (EditorNativeFunctions, KeysGoDownOnlyForDownInAnyCase)
{
    // "DOWN" and "down" press the key and any other second argument releases it, "pressed"
    // included. With fewer than two arguments nothing is forwarded. In the last row the number 32
    // is read as the text "32" and the empty value is not "down", so it is a release.
    const struct
    {
        juce::Array<juce::var> args;
        const char* forwarded; ///< "name down|up", or empty for nothing
    } cases[] = {
        { { "Space", "DOWN" }, "Space down" },
        { { "Space", "pressed" }, "Space up" },
        { { "Enter", "down", "surplus" }, "Enter down" },
        { { "Space", "up" }, "Space up" },
        { { "Space" }, "" },
        { {}, "" },
        { { 32, juce::var() }, "32 up" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray forwarded;
        // The callback stands in for the window and writes each key as text, so one comparison
        // covers the name, the direction and the number of calls.
        const auto answer = NativeFunctions::forwardKeyEvent (c.args, [&] (const juce::String& name, bool down)
                                                              { forwarded.add (name + (down ? " down" : " up")); });
        EXPECT_EQ (forwarded.joinIntoString ("|"), c.forwarded);
        // The page is answered true even when nothing was forwarded, so the answer does not tell
        // whether a key went on.
        EXPECT_EQ (answer, juce::var (true));
    }
}
