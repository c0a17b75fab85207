/*
 * Round-trips and damages the processor's saved state and checks which parameters, model file,
 * scale and groove seed come out. Model catalogs are built from small files in a temporary folder,
 * so a test can restore into another catalog than the one it saved from. A state travels either as
 * a blob saved by one processor and restored into another, or as handwritten XML wrapped into a
 * blob. Steps that the processor posts to the message thread only show after pumpMessages(), so
 * tests that set a scale or restore on another thread must pump before they check the result. The
 * last test works on a bare ValueTree and needs no processor.
 */
#include "processor/models/ModelCatalog.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/state/PluginState.h"
#include "processor/scales/Scales.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/StateBlobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <thread>

using namespace olvanto;
using olvanto::test::blobOfText;
using olvanto::test::currentModelFileName;
using olvanto::test::restoreState;
using olvanto::test::saveState;
using olvanto::test::startOnlyModelFile;

namespace
{
// Reads in the parameter's own units, such as 64 for a velocity, not in the host's range of 0 to
// 1.
float value (OlvantoAudioProcessor& processor, const juce::String& id)
{
    return plainValue (processor.parameters.getParameter (id));
}

// Integer and choice parameters are read back as floats, so rounding keeps a value such as
// 1.9999999 from being cut down to 1.
int intParameter (OlvantoAudioProcessor& processor, const juce::String& id)
{
    return juce::roundToInt (value (processor, id));
}

// Compares by name alone because the full path depends on where the temporary folder lies.
juce::String fileNameOfEntry (const ModelInfo& entry)
{
    return juce::File (entry.file).getFileName();
}

/** Every parameter's plain value by ID. */
std::map<juce::String, float> parameterValues (OlvantoAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->paramID] = plainValue (ranged);
    return values;
}

// The folder is a fixture member and so outlives the processors that the test bodies create from
// its files.
class PluginStateTest : public ::testing::Test
{
protected:
    test::TemporaryFolder folder;

    /** The sorted catalog of model files of these names in their own subfolder. */
    std::vector<ModelInfo> catalog (const juce::String& subfolder, std::initializer_list<const char*> names)
    {
        // Each set of names needs its own subfolder: the scan returns what lies in the folder, so
        // two catalogs in one test would otherwise mix.
        for (const auto* name : names)
            folder.write (subfolder + "/" + name, startOnlyModelFile (0x101));
        return scanModelFolder (folder.folder.getChildFile (subfolder));
    }

    // The catalog order is not alphabetical: drums_bass.bin is 0, bass_melody.bin is 1 and
    // melody_drums_4otf_lakh.bin is 2. The indices written in the tests below rely on this order.
    std::vector<ModelInfo> threeModels()
    {
        return catalog ("three", { "melody_drums_4otf_lakh.bin", "drums_bass.bin", "bass_melody.bin" });
    }

    /** The same three files and one more that sorts among them, so their indices differ. */
    std::vector<ModelInfo> fourModels()
    {
        // The added bass_bass.bin comes before melody_drums_4otf_lakh.bin and moves it from index
        // 2 to 3, so a restore that trusted the saved index would pick another file.
        return catalog ("four", { "melody_drums_4otf_lakh.bin", "drums_bass.bin", "bass_melody.bin", "bass_bass.bin" });
    }
};
} // namespace

//==============================================================================
TEST_F (PluginStateTest, RoundTripRestoresEveryParameterTheModelFileAndTheSeed)
{
    OlvantoAudioProcessor saved { threeModels() };
    ASSERT_EQ (fileNameOfEntry (saved.modelList[2]), "melody_drums_4otf_lakh.bin");

    // The model first: its listener applies the model's defaults, which the other values then override.
    saved.setParameterPlainValue ("model", 2.0f);
    // Moves each remaining parameter well away from its default: a normalized default of 0.2
    // becomes 0.77 and one of 0.5 becomes 0.23, at least 0.27 apart in both cases. A value that
    // the restore missed would therefore stand out.
    for (auto* p : saved.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto id = ranged->paramID;
        // Setting the model again here would run its listener and overwrite values already
        // changed. The two scale parameters are tied to the root and mask, which have their own
        // round trip below.
        if (id != "model" && id != "scaleroot" && id != "scale")
            ranged->setValueNotifyingHost (ranged->getDefaultValue() < 0.5f ? 0.77f : 0.23f);
    }
    // This number is odd and far above 2^53, so it would not survive a detour through a double,
    // nor through a 32-bit integer.
    saved.grooveSeed = -1234567890123456789LL;
    const auto expected = parameterValues (saved);

    OlvantoAudioProcessor restored { fourModels() };
    ASSERT_EQ (fileNameOfEntry (restored.modelList[3]), "melody_drums_4otf_lakh.bin");
    restoreState (restored, saveState (saved));

    auto values = parameterValues (restored);
    EXPECT_EQ (values["model"], 3.0f) << "the same file at its index in the new catalog";
    // The index is the one value that rightly differs, 3 instead of 2. Putting the saved one back
    // lets the two maps be compared as a whole.
    values["model"] = expected.at ("model");
    EXPECT_EQ (values, expected) << "every value as saved, none replaced by the model's defaults";
    EXPECT_EQ (currentModelFileName (restored), "melody_drums_4otf_lakh.bin");
    EXPECT_EQ (restored.grooveSeed.load(), -1234567890123456789LL);
    EXPECT_TRUE (restored.reseedRequested.load());
    // -1 means that no restored model is waiting to be chosen. The restore ran on the test's own
    // thread, so the choice was completed without pumping.
    EXPECT_EQ (restored.pendingRestoredModelIndex.load(), -1);
}

// Comparing bytes instead of values also covers the order of attributes and children and the way
// numbers are written. A restore that left anything extra in the tree would show here.
TEST_F (PluginStateTest, ARestoredStateSavesTheSameBytes)
{
    OlvantoAudioProcessor saved { threeModels() };
    saved.setParameterPlainValue ("model", 1.0f);
    saved.setScale (9, rotateMask (scaleTable[1].mask, 9));
    pumpMessages(); // the scale reaches its parameters
    const auto blob = saveState (saved);

    OlvantoAudioProcessor restored { threeModels() };
    restoreState (restored, blob);
    EXPECT_EQ (saveState (restored), blob);
}

TEST_F (PluginStateTest, RoundTripRestoresTheScale)
{
    OlvantoAudioProcessor saved { threeModels() };
    saved.setScale (5, rotateMask (scaleTable[7].mask, 5)); // F Dorian
    pumpMessages();
    ASSERT_EQ (saved.currentScaleRoot.load(), 5);

    OlvantoAudioProcessor restored { threeModels() };
    // Both forms of the scale must agree after the restore: the root and mask, and the two
    // parameters that show them as a root and a table entry.
    restoreState (restored, saveState (saved));
    EXPECT_EQ (restored.currentScaleRoot.load(), 5);
    EXPECT_EQ (restored.currentScaleMask.load(), rotateMask (scaleTable[7].mask, 5));
    EXPECT_EQ (intParameter (restored, "scaleroot"), 5);
    EXPECT_EQ (intParameter (restored, "scale"), 7);
}

TEST_F (PluginStateTest, SavedBlobIsTheFrameworksXmlWithTheRootProperties)
{
    OlvantoAudioProcessor processor { threeModels() };
    processor.setParameterPlainValue ("model", 1.0f);
    // Publishes the scale directly, without setScale() and without pumping. The saved root and
    // mask must therefore come from the published scale and not from the scale parameters, which
    // have not followed it.
    processor.publishedScale.publish (2, rotateMask (scaleTable[21].mask, 2));
    processor.grooveSeed = -42;

    const auto blob = saveState (processor);
    const auto* bytes = static_cast<const char*> (blob.getData());
    // The nine bytes around the text are four of magic, four of little-endian length and one
    // closing zero. The length field counts only the text, hence the size minus 9 below.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Olvanto");
    EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "3");
    EXPECT_EQ (xml->getStringAttribute ("modelFile"), "bass_melody.bin");
    EXPECT_EQ (xml->getStringAttribute ("scaleRoot"), "2");
    // The mask has one bit per semitone counted from C. 2741 sets bits 0, 2, 4, 5, 7, 9 and 11,
    // the major scale on C. Rotated by 2 they become 2, 4, 6, 7, 9, 11 and 1, which is 2774, D
    // major.
    EXPECT_EQ (xml->getStringAttribute ("scaleMask"), juce::String (rotateMask (2741, 2)));
    EXPECT_EQ (xml->getStringAttribute ("grooveSeed"), "-42");
    // The framework keeps one child per parameter, so adding or removing a parameter changes this
    // number, here and in OnlyTheFirstParamOfEachIdCounts.
    EXPECT_EQ (xml->getNumChildElements(), 50);
    EXPECT_EQ (xml->getChildByAttribute ("id", "model")->getDoubleAttribute ("value"), 1.0);
}

// With an empty catalog there is no name to write, so the attribute is left out altogether instead
// of being saved as an empty text. The seed does not depend on a model and is still saved.
TEST_F (PluginStateTest, WithoutACatalogEntryTheStateNamesNoModelFile)
{
    OlvantoAudioProcessor processor { std::vector<ModelInfo> {} };
    const auto blob = saveState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("modelFile"));
    EXPECT_TRUE (xml->hasAttribute ("grooveSeed"));
}

//==============================================================================
TEST_F (PluginStateTest, VersionOneFocusIsInverted)
{
    struct Case
    {
        const char* param;
        float versionOne, versionTwo;
    };
    // A root without stateVersion is read as version 1, where the stored number x means 1 - x. So
    // 0.3 gives 0.7, while 0.95 gives 0.05 and is raised to the lower limit of 0.1. Without any
    // PARAM there is nothing to invert, and the default of 1.0 stays.
    const Case cases[] = {
        { R"(<PARAM id="topp" value="0.3"/>)", 0.7f, 0.3f },
        { R"(<PARAM id="topp" value="0.95"/>)", 0.1f, 0.95f },
        { R"(<PARAM id="topp"/>)", 0.8f, 1.0f }, // a missing value counts as 0.2; in version 2 the default
        { "", 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        OlvantoAudioProcessor processor { threeModels() };
        restoreState (processor, blobOfText (juce::String ("<Olvanto>") + c.param + "</Olvanto>"));
        EXPECT_NEAR (value (processor, "topp"), c.versionOne, 1.0e-6f) << c.param;
        // Goes into the same processor on purpose: the second restore must not build on what the
        // first one left, even when the state does not mention the parameter.
        restoreState (processor, blobOfText (juce::String (R"(<Olvanto stateVersion="2">)") + c.param + "</Olvanto>"));
        EXPECT_NEAR (value (processor, "topp"), c.versionTwo, 1.0e-6f) << c.param;
    }
}

TEST_F (PluginStateTest, OldStatesChooseTheModelByItsOldIndex)
{
    struct Case
    {
        const char* state;
        const char* model;
        bool fourStyle;
    };
    // Before version 3 the number is an index into an older fixed list, which leads to a file name
    // and a four-style flag: 13 gives Bass_Drums.BIN with the flag set. The name is found although
    // the file on disk differs in case. From version 3 on, the number is an index into the current
    // catalog, so 1 is simply drums_fx.bin. In the fourth case the file name also keeps index 13
    // from setting the flag.
    const Case cases[] = {
        { R"(<Olvanto stateVersion="2"><PARAM id="model" value="13"/></Olvanto>)", "Bass_Drums.BIN", true },
        { R"(<Olvanto><PARAM id="model" value="18"/></Olvanto>)", "bass_melody.bin", false },
        { R"(<Olvanto><PARAM id="model"/></Olvanto>)", "drums_bass.bin", false }, // no value counts as 0
        { R"(<Olvanto stateVersion="2" modelFile="drums_fx.bin"><PARAM id="model" value="13"/></Olvanto>)",
          "drums_fx.bin", false }, // a saved file name wins
        { R"(<Olvanto stateVersion="3"><PARAM id="model" value="1"/></Olvanto>)", "drums_fx.bin", false },
    };
    for (const auto& c : cases)
    {
        // drums_bass 0, drums_fx 1, Bass_Drums.BIN 2, bass_melody 3.
        OlvantoAudioProcessor processor { catalog (
            "old", { "drums_bass.bin", "drums_fx.bin", "Bass_Drums.BIN", "bass_melody.bin" }) };
        restoreState (processor, blobOfText (c.state));
        EXPECT_EQ (currentModelFileName (processor), c.model) << c.state;
        EXPECT_EQ (value (processor, "fourstyle") >= 0.5f, c.fourStyle) << c.state;
        EXPECT_EQ (value (processor, "velocitylo"), 64.0f) << c.state << ": the state's value, not the model's default";
        EXPECT_EQ (processor.pendingRestoredModelIndex.load(), -1) << c.state;
    }
}

TEST_F (PluginStateTest, AnOldIndexBeyondTheListOrAMissingFileKeepsTheSavedIndex)
{
    // The first index lies beyond the old list, the second state names a file that the catalog
    // lacks. In neither case does the lookup give a model, so the saved number itself is used.
    const char* const states[] = {
        R"(<Olvanto stateVersion="2"><PARAM id="model" value="31"/><PARAM id="velocitylo" value="33"/></Olvanto>)",
        R"(<Olvanto stateVersion="3" modelFile="fx_fx.bin"><PARAM id="model" value="1"/><PARAM id="velocitylo" value="33"/></Olvanto>)",
    };
    for (const auto* state : states)
    {
        OlvantoAudioProcessor processor { threeModels() };
        restoreState (processor, blobOfText (state));
        // 31 is limited to 2, the last of three entries, while the second state's 1 is already a
        // valid index. The text "31" occurs in the first state only, which is how the two are told
        // apart.
        const int expectedIndex = juce::String (state).contains ("31") ? 2 : 1; // limited to the catalog
        EXPECT_EQ (intParameter (processor, "model"), expectedIndex) << state;
        EXPECT_EQ (currentModelFileName (processor), fileNameOfEntry (processor.modelList[(size_t) expectedIndex]))
            << state;
        EXPECT_EQ (value (processor, "fourstyle"), 0.0f) << state;
        EXPECT_EQ (value (processor, "velocitylo"), 33.0f) << state << ": no defaults applied";
    }
}

TEST_F (PluginStateTest, AnExactFileNameWinsOverOneDifferingInCase)
{
    // Both files exist side by side on a case-sensitive file system: the saved one must come back.
    OlvantoAudioProcessor processor { catalog ("cases", { "Drums_Bass.BIN", "drums_bass.bin" }) };
    ASSERT_EQ (fileNameOfEntry (processor.modelList[0]), "Drums_Bass.BIN");
    for (const char* name : { "Drums_Bass.BIN", "drums_bass.bin" })
    {
        // Both names are restored one after the other into one processor, so each pass has to find
        // its own exact match among two files that differ only in case.
        restoreState (processor,
                      blobOfText (juce::String (R"(<Olvanto stateVersion="3" modelFile=")") + name + "\"/>"));
        EXPECT_EQ (currentModelFileName (processor), name);
    }
    restoreState (processor, blobOfText (R"(<Olvanto stateVersion="3" modelFile="DRUMS_BASS.bin"/>)"));
    EXPECT_EQ (currentModelFileName (processor), "Drums_Bass.BIN") << "otherwise the first that differs only in case";
}

//==============================================================================
TEST_F (PluginStateTest, TheScaleIsLimitedAndItsChoiceKeptWhenItNamesTheSameNotes)
{
    struct Case
    {
        const char* attributes;
        const char* scaleParam;
        int root, scale;
    };
    // A root is limited to 0 to 11, so 14 becomes 11 and -3 becomes 0, and a missing mask counts
    // as all twelve notes. Mask 1741 fits both table entries 8 and 36: a saved choice of 36 is
    // kept, but a saved 1 names other notes and gives way to the first match, 8. Mask 2774 with
    // root 2 is the major entry, 21. Masks that match no entry, such as 1234 on root 4, end up as
    // the custom scale.
    const Case cases[] = {
        { R"(scaleRoot="14")", "", 11, 0 },
        { R"(scaleRoot="3" scaleMask="0")", "", 3, customScaleIndex },
        { R"(scaleRoot="0" scaleMask="4095")", R"(<PARAM id="scale" value="0"/>)", 0, 0 },
        { R"(scaleRoot="0" scaleMask="4095")", R"(<PARAM id="scale" value="38"/>)", 0, 0 },
        { R"(scaleRoot="0" scaleMask="1741")", R"(<PARAM id="scale" value="36"/>)", 0, 36 },
        { R"(scaleRoot="0" scaleMask="1741")", R"(<PARAM id="scale" value="1"/>)", 0, 8 },
        { R"(scaleRoot="2" scaleMask="2774")", "", 2, 21 },
        { R"(scaleRoot="4" scaleMask="1234")", R"(<PARAM id="scale" value="38"/>)", 4, customScaleIndex },
        { R"(scaleRoot="-3" scaleMask="-1")", "", 0, 0 },
        { R"(scaleRoot="x" scaleMask="y")", "", 0, customScaleIndex }, // mask 0 with root 0: only C
        { "", "", 0, 0 },
    };
    for (const auto& c : cases)
    {
        OlvantoAudioProcessor processor { threeModels() };
        const auto text = juce::String ("<Olvanto stateVersion=\"3\" ") + c.attributes + ">" + c.scaleParam
                          + "</Olvanto>";
        restoreState (processor, blobOfText (text));
        EXPECT_EQ (intParameter (processor, "scaleroot"), c.root) << text;
        EXPECT_EQ (intParameter (processor, "scale"), c.scale) << text;
    }
}

TEST_F (PluginStateTest, TheGrooveSeedIsReadAsSignedDecimalText)
{
    struct Case
    {
        const char* text;
        std::int64_t seed;
    };
    // Leading spaces and a sign are accepted and reading stops at the first character that is no
    // digit, so "  -42xyz" gives -42. Text without digits gives 0. The last two cases are the
    // limits of 64 bits and must come through exactly.
    const Case cases[] = {
        { "123", 123 },
        { "  -42xyz", -42 },
        { "+7", 7 },
        { "abc", 0 },
        { "", 0 },
        { "9223372036854775807", INT64_MAX },
        { "-9223372036854775808", INT64_MIN },
    };
    for (const auto& c : cases)
    {
        OlvantoAudioProcessor processor { threeModels() };
        // Starts from 99 so that a seed read as 0 can be told from a seed that was never set.
        processor.grooveSeed = 99;
        restoreState (processor, blobOfText (juce::String (R"(<Olvanto grooveSeed=")") + c.text + "\"/>"));
        EXPECT_EQ (processor.grooveSeed.load(), c.seed) << c.text;
        // An attribute that is present asks for a reseed even when its text is no number. Only a
        // missing attribute, as tried below the loop, leaves both the seed and the request alone.
        EXPECT_TRUE (processor.reseedRequested.exchange (false)) << c.text;
    }

    OlvantoAudioProcessor processor { threeModels() };
    processor.grooveSeed = 99;
    restoreState (processor, blobOfText (R"(<Olvanto stateVersion="3"/>)"));
    EXPECT_EQ (processor.grooveSeed.load(), 99) << "without a seed the current one stays";
    EXPECT_FALSE (processor.reseedRequested.load());
}

//==============================================================================
TEST_F (PluginStateTest, RestoreOnAHostThreadLeavesTheModelChoiceToTheMessageThread)
{
    OlvantoAudioProcessor saved { threeModels() };
    saved.setParameterPlainValue ("model", 1.0f);
    saved.setParameterPlainValue ("maxpoly", 6.0f);
    const auto blob = saveState (saved);

    OlvantoAudioProcessor processor { threeModels() };
    ASSERT_EQ (currentModelFileName (processor), "drums_bass.bin");
    // The new thread is not the message thread, so the restore may set parameters but has to post
    // the model choice. Joining first makes the checks below run strictly between the restore and
    // the pump.
    std::thread host ([&] { restoreState (processor, blob); });
    host.join();

    EXPECT_EQ (intParameter (processor, "model"), 1);
    EXPECT_EQ (currentModelFileName (processor), "drums_bass.bin") << "the model is chosen on the message thread";
    // The pending index remembers that this model change comes from a restore. When the listener
    // later runs for index 1, it loads the model but leaves the restored parameters, such as
    // maxpoly, as they are.
    EXPECT_EQ (processor.pendingRestoredModelIndex.load(), 1);

    pumpMessages();
    EXPECT_EQ (currentModelFileName (processor), "bass_melody.bin");
    EXPECT_EQ (value (processor, "maxpoly"), 6.0f) << "the model's defaults were skipped";
    EXPECT_EQ (processor.pendingRestoredModelIndex.load(), -1);

    // The same model again: no listener runs, the posted message clears the pending index.
    std::thread again ([&] { restoreState (processor, blob); });
    again.join();
    // The parameter already stands at 1, so no change follows that could use up the pending index.
    // If it stayed set, a later choice of this model by the user would be taken for a restore.
    EXPECT_EQ (processor.pendingRestoredModelIndex.load(), 1);
    pumpMessages();
    EXPECT_EQ (processor.pendingRestoredModelIndex.load(), -1);
    EXPECT_EQ (value (processor, "maxpoly"), 6.0f);
}

TEST_F (PluginStateTest, APostedStepForADeletedProcessorDoesNothing)
{
    juce::MemoryBlock blob;
    {
        OlvantoAudioProcessor saved { threeModels() };
        saved.setParameterPlainValue ("model", 2.0f);
        blob = saveState (saved);
    }

    // Held by pointer so that it can be destroyed while the step posted by the restore is still in
    // the queue. The thread is joined before that, so the restore itself has finished. Nothing is
    // checked after the last pump: the test passes if handling the message does not touch the
    // deleted processor.
    auto processor = std::make_unique<OlvantoAudioProcessor> (threeModels());
    std::thread host ([&] { restoreState (*processor, blob); });
    host.join();
    EXPECT_EQ (processor->pendingRestoredModelIndex.load(), 2);
    processor.reset();
    pumpMessages(); // the posted step finds an empty weak reference
}

//==============================================================================
TEST_F (PluginStateTest, BadBlobsChangeNothing)
{
    // The source uses model 2 while the processor under test stays on model 0. Even a partly
    // accepted piece of the good blob would therefore change what is saved afterwards.
    OlvantoAudioProcessor source { threeModels() };
    source.setParameterPlainValue ("model", 2.0f);
    const auto good = saveState (source);

    // Half the blob still has the right magic, but the XML breaks off before its root is closed.
    // That is what sets it apart from ALengthBeyondTheBlobReadsWhatIsThere, where the text is
    // complete.
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    juce::MemoryBlock badMagic (good);
    static_cast<char*> (badMagic.getData())[0] = 'W';
    juce::MemoryBlock zeroLength (good);
    // Overwrites the four length bytes that follow the magic, lowest byte first. 0x80000000 is
    // stored as 00 00 00 80 and is negative when read as a signed 32-bit number.
    auto setLength = [] (juce::MemoryBlock& b, juce::uint32 length)
    {
        auto* p = static_cast<juce::uint8*> (b.getData()) + 4;
        for (int i = 0; i < 4; ++i)
            p[i] = (juce::uint8) (length >> (8 * i));
    };
    setLength (zeroLength, 0);
    juce::MemoryBlock negativeLength (good);
    setLength (negativeLength, 0x80000000u);

    // The fixed seed makes the noise the same in every run, so a failure can be repeated.
    juce::Random random (1234);
    juce::MemoryBlock noise (600);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    // Random bytes alone already fail at the magic. Behind a valid header with a matching length
    // they get as far as the text reader.
    auto noiseWithHeader = blobOfText ({});
    noiseWithHeader.append (noise.getData(), noise.getSize());
    setLength (noiseWithHeader, (juce::uint32) noise.getSize());

    std::string deep ("<Olvanto>");
    // Tags that are opened and never closed: a reader that calls itself for each level could run
    // out of stack here.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    std::string huge (R"(<Olvanto stateVersion="3">)");
    // The text is well-formed and its values are valid, so only the size limit can turn it away.
    // The loop ends with the first length above maxStateBlobBytes.
    while (huge.size() <= (size_t) maxStateBlobBytes)
        huge += R"(<PARAM id="maxpoly" value="5"/>)";
    huge += "</Olvanto>";
    auto invalidUtf8 = blobOfText (R"(<Olvanto stateVersion="3"><PARAM id="maxpoly" value="5"/></Olvanto>)");
    // Offset 20 is the eight header bytes plus 12, which falls inside the word stateVersion. 0xC3
    // opens a two-byte UTF-8 sequence, but the letter after it is no continuation byte.
    static_cast<char*> (invalidUtf8.getData())[20] = (char) 0xC3;

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "truncated", truncated },
        { "wrong magic", badMagic },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "random bytes", noise },
        { "random text", noiseWithHeader },
        { "another plug-in", blobOfText (R"(<Other stateVersion="3"><PARAM id="maxpoly" value="5"/></Other>)") },
        { "no xml", blobOfText ("maxpoly=5") },
        { "deeply nested", blobOfText (deep.c_str()) },
        { "oversized", blobOfText (huge.c_str()) },
        { "invalid utf-8", invalidUtf8 },
        // The framework's reader would expand this entity without end.
        { "document type", blobOfText (R"(<!DOCTYPE Olvanto [<!ENTITY e "<a>&e;</a>">]><Olvanto>&e;</Olvanto>)") },
        { "unknown entity", blobOfText (R"(<Olvanto stateVersion="3&e;"><PARAM id="maxpoly" value="5"/></Olvanto>)") },
    };

    // Several of the blobs carry maxpoly 5, so a value of 3 shows whether any of them was applied.
    // One processor takes all the blobs in turn, and its saved bytes must stay the same after
    // each.
    OlvantoAudioProcessor processor { threeModels() };
    processor.setParameterPlainValue ("maxpoly", 3.0f);
    processor.grooveSeed = 77;
    const auto before = saveState (processor);
    for (const auto& [name, blob] : cases)
    {
        restoreState (processor, blob);
        EXPECT_EQ (saveState (processor), before) << name;
        EXPECT_FALSE (processor.reseedRequested.load()) << name;
        EXPECT_EQ (processor.pendingRestoredModelIndex.load(), -1) << name;
    }
    // A null pointer with a positive size, then valid data with a negative size. Both must return
    // before the data is read.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (good.getData(), -5);
    EXPECT_EQ (saveState (processor), before);
}

TEST_F (PluginStateTest, NumbersOutOfRangeAreLimitedAndNonNumbersTakeTheDefault)
{
    // The lower-case root is accepted like the usual one, which the save at the end writes again.
    // Loose text, a PARAM without an id and an unknown element are passed over without spoiling
    // the parameters around them.
    const auto text = juce::String (R"(<olvanto stateVersion="3" scaleRoot="nan" grooveSeed="nan">)")
                      + R"(<PARAM id="velocitylo" value="nan"/>)" + R"(<PARAM id="temperature" value="1e30"/>)"
                      + R"(<PARAM id="lock" value="-inf"/>)" + R"(<PARAM id="maxpoly" value="-5"/>)"
                      + R"(<PARAM id="model" value="1e300"/>)" + R"(<PARAM id="continuity" value="abc"/>)"
                      + R"(<PARAM id="scale" value="NaN"/>)" + "text between" + R"(<PARAM value="3"/><Junk/>)"
                      + "</olvanto>";
    OlvantoAudioProcessor processor { threeModels() };
    // Moves the value off its default first: "nan" must bring back 64, not leave the 10 in place.
    processor.setParameterPlainValue ("velocitylo", 10.0f);
    restoreState (processor, blobOfText (text));

    EXPECT_EQ (value (processor, "velocitylo"), 64.0f);
    EXPECT_EQ (value (processor, "temperature"), 2.0f);
    EXPECT_EQ (value (processor, "lock"), 0.0f);
    EXPECT_EQ (value (processor, "maxpoly"), 1.0f);
    EXPECT_EQ (value (processor, "continuity"), 0.0f);
    EXPECT_EQ (intParameter (processor, "model"), 2);
    EXPECT_EQ (currentModelFileName (processor), "melody_drums_4otf_lakh.bin");
    EXPECT_EQ (processor.grooveSeed.load(), 0);
    EXPECT_EQ (intParameter (processor, "scaleroot"), 0);
    // A NaN that reached a parameter would spread into whatever is computed from it, so the
    // normalized values of all parameters are checked and not only those named in the state.
    for (auto* p : processor.getParameters())
    {
        EXPECT_TRUE (std::isfinite (p->getValue())) << p->getName (20);
        EXPECT_GE (p->getValue(), 0.0f);
        EXPECT_LE (p->getValue(), 1.0f);
    }

    // The next save writes the usual root and sensible values.
    const auto blob = saveState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Olvanto");
    EXPECT_EQ (xml->getChildByAttribute ("id", "temperature")->getDoubleAttribute ("value"), 2.0);
}

TEST_F (PluginStateTest, OnlyTheFirstParamOfEachIdCounts)
{
    // The framework would follow the last duplicate while the model and scale steps read the first one.
    OlvantoAudioProcessor processor { threeModels() };
    // Of the values for maxpoly, 9 sits in an element that is no PARAM and 2 comes second, so 5
    // counts. For the model the file name overrides both indices, 0 and 2, and gives 1.
    restoreState (processor, blobOfText (R"(<Olvanto stateVersion="3" modelFile="bass_melody.bin">)"
                                         R"(<OTHER id="maxpoly" value="9"/><PARAM id="maxpoly" value="5"/>)"
                                         R"(<PARAM id="model" value="0"/><PARAM id="maxpoly" value="2"/>)"
                                         R"(<PARAM id="model" value="2"/></Olvanto>)"));
    EXPECT_EQ (value (processor, "maxpoly"), 5.0f);
    EXPECT_EQ (intParameter (processor, "model"), 1);
    EXPECT_EQ (currentModelFileName (processor), "bass_melody.bin");

    const auto blob = saveState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    // The duplicates and the foreign element must not stay in the tree, or they would be written
    // into each later save.
    EXPECT_EQ (xml->getNumChildElements(), 50);
    EXPECT_EQ (xml->getStringAttribute ("modelFile"), "bass_melody.bin");
}

TEST_F (PluginStateTest, MarkupTheFrameworksReaderLoopsOnIsRead)
{
    // A processing instruction followed by text inside an element never ends the framework's reader.
    OlvantoAudioProcessor processor { threeModels() };
    // The character reference &#95; stands for an underscore, so the model is only found if
    // references inside attribute values are decoded.
    restoreState (processor, blobOfText (R"(<Olvanto stateVersion="3" modelFile="bass&#95;melody.bin"><?x?>text)"
                                         R"(<PARAM id="maxpoly" value="5"/></Olvanto>)"));
    EXPECT_EQ (value (processor, "maxpoly"), 5.0f);
    EXPECT_EQ (currentModelFileName (processor), "bass_melody.bin");
}

TEST_F (PluginStateTest, ALengthBeyondTheBlobReadsWhatIsThere)
{
    auto blob = blobOfText (R"(<Olvanto stateVersion="3"><PARAM id="maxpoly" value="5"/></Olvanto>)");
    // Byte 6 is the third byte of the little-endian length, so 0x7f there adds more than eight
    // million to it. The reader has to stop at the end of the blob, where the complete text is
    // found.
    static_cast<juce::uint8*> (blob.getData())[6] = 0x7f; // claims far more text than follows
    OlvantoAudioProcessor processor { threeModels() };
    restoreState (processor, blob);
    EXPECT_EQ (value (processor, "maxpoly"), 5.0f);
}

TEST (StateParamValue, SetsTheFirstMatchingParamOrAppendsOne)
{
    juce::ValueTree state ("Olvanto");
    juce::ValueTree other ("OTHER");
    other.setProperty ("id", "scale", nullptr);
    state.appendChild (other, nullptr);
    // Builds three children: an OTHER with the id "scale", a PARAM "Scale" with 4 and a PARAM
    // "scale" with 9. Only the last one fits in both type and id.
    for (int v : { 4, 9 })
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", v == 4 ? "Scale" : "scale", nullptr);
        param.setProperty ("value", v, nullptr);
        state.appendChild (param, nullptr);
    }

    setParamValueInState (state, "scale", 21);
    EXPECT_EQ ((int) state.getChild (2)["value"], 21);
    EXPECT_EQ ((int) state.getChild (1)["value"], 4) << "ids are compared with their case";
    EXPECT_FALSE (state.getChild (0).hasProperty ("value")) << "only PARAM children";

    // No child has this id yet, so a new PARAM is added at the end and the existing ones keep
    // their positions.
    setParamValueInState (state, "fourstyle", 1);
    ASSERT_EQ (state.getNumChildren(), 4);
    EXPECT_EQ (state.getChild (3).getType().toString(), "PARAM");
    EXPECT_EQ (state.getChild (3)["id"].toString(), "fourstyle");
    EXPECT_EQ ((int) state.getChild (3)["value"], 1);
}
