// The model catalog: entries from file names and headers, the scan of a models folder, display names and
// the folder beside the plug-in file.
#include "processor/models/ModelCatalog.h"
#include "platform/files/PluginSiblingFolder.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/ModelTestTries.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace olvanto::modelwriter;
using namespace olvanto::test;

namespace
{
// Builds a version 2 file whose style names are predictable: style i is called "style" followed by
// i, so versionWithStyles (3) holds style0, style1 and style2. The tests compare the names they
// read back by index, which also checks that file order is kept.
Bytes versionWithStyles (int styleCount)
{
    std::vector<Style> styles;
    for (int i = 0; i < styleCount; ++i)
    {
        Style s;
        s.name = "style" + std::to_string (i);
        // One key and one entry per style keep each style at a fixed size. The cut offsets in the
        // header test count on this, so adding a node or an entry here means working those offsets
        // out again.
        s.addNode (0, { { 1.0f, static_cast<std::uint32_t> (i) } });
        styles.push_back (s);
    }
    return writeVersion2 (makeSampleTrie(), styles);
}

// Keeps the order of the catalog and drops the folders, so one joined string can check both which
// files were listed and how they were sorted.
juce::StringArray fileNamesOf (const std::vector<ModelInfo>& catalog)
{
    juce::StringArray names;
    for (const auto& info : catalog)
        names.add (juce::File (info.file).getFileName());
    return names;
}
} // namespace

TEST (ModelCatalog, FileNamesNameTheVoicesAndTags)
{
    // The name without its extension is split at underscores and compared without regard to case.
    // The first two words must be voices, so "_drums_bass.bin" fails on its empty first word. Any
    // later word equal to 4otf sets the flag and is dropped, even when repeated, while "4otfx" is
    // not the tag and stays as text. The remaining words are lowercased and joined with spaces:
    // "drums_bass__x.bin" leaves an empty word and "x", which gives " x" with its leading space.
    const struct
    {
        const char* name;
        bool listed;
        int input, output;
        bool fourOnTheFloor;
        const char* description;
    } cases[] = {
        { "drums_bass.bin", true, drumsVoice, bassVoice, false, "" },
        { "melody_drums_4otf_lakh.bin", true, melodyVoice, drumsVoice, true, "lakh" },
        { "Drums_Bass.BIN", true, drumsVoice, bassVoice, false, "" },
        { "drums_bass__x.bin", true, drumsVoice, bassVoice, false, " x" },
        { "fx_melody_4otf_4otf.bin", true, fxVoice, melodyVoice, true, "" },
        { "BASS_FX_Hard_4OTF_Rock.bin", true, bassVoice, fxVoice, true, "hard rock" },
        { "fx_fx_4otfx.bin", true, fxVoice, fxVoice, false, "4otfx" },
        { "melody_bass.v2.bin", false, 0, 0, false, "" }, // only the last dot starts the extension
        { "kit_general.bin", false, 0, 0, false, "" },
        { "drums.bin", false, 0, 0, false, "" },
        { "drums_guitar.bin", false, 0, 0, false, "" },
        { "_drums_bass.bin", false, 0, 0, false, "" },
        { ".bin", false, 0, 0, false, "" },
    };

    // Nothing is written into this folder. The voices, tag and description must come from the name
    // alone, and a file that cannot be opened must still give an entry.
    TemporaryFolder temp;
    for (const auto& c : cases)
    {
        const auto file = temp.folder.getChildFile (c.name);
        const auto info = readModelInfo (file);
        ASSERT_EQ (info.has_value(), c.listed) << c.name;
        // For a rejected name the assertion above has already confirmed the empty result, and
        // there is no entry to look into.
        if (! info)
            continue;
        EXPECT_EQ (info->file, file.getFullPathName()) << c.name;
        EXPECT_EQ (info->inputVoice, c.input) << c.name;
        EXPECT_EQ (info->outputVoice, c.output) << c.name;
        EXPECT_EQ (info->fourOnTheFloor, c.fourOnTheFloor) << c.name;
        EXPECT_EQ (info->description, c.description) << c.name;
        EXPECT_TRUE (info->styleNames.isEmpty()) << c.name << ": no file, no styles";
    }
}

TEST (ModelCatalog, StyleNamesComeFromTheHeadersOfVersion2Files)
{
    auto cutAfter = [] (Bytes bytes, std::size_t keep)
    {
        bytes.resize (keep);
        return bytes;
    };
    const auto threeStyles = versionWithStyles (3);
    // The style section follows the 16 header bytes and the packed body, and opens with a 4-byte
    // style count. The first style therefore starts at sectionStart + 4 and the second at
    // sectionStart + 44.
    const auto sectionStart = 16 + writePackedBody (makeSampleTrie()).size();
    // Each of these styles takes 24 bytes of head, one key and one entry: 40 bytes.
    const auto cutInSecondTables = cutAfter (threeStyles, sectionStart + 4 + 40 + 24 + 4);

    // A style's name counts once its whole 24-byte head is in the file; its tables may be missing.
    // A cut 4 bytes into the second style's tables thus still gives two names, while one 20 bytes
    // into its head gives one, although the name itself has been passed. The word at offset 12 is
    // the body length: 0x10000 places the style section beyond the end of this small file, so no
    // names are found.
    const struct
    {
        const char* what;
        Bytes bytes;
        int names;
    } cases[] = {
        { "three styles", threeStyles, 3 },
        { "70 styles list the first 64", versionWithStyles (70), 64 },
        { "no styles", versionWithStyles (0), 0 },
        { "cut inside the second style's tables", cutInSecondTables, 2 },
        { "cut inside the second style's head", cutAfter (threeStyles, sectionStart + 4 + 40 + 10), 1 },
        { "cut after the second style's name", cutAfter (threeStyles, sectionStart + 4 + 40 + 20), 1 },
        { "body length past the end", withWord (threeStyles, 12, 0x10000), 0 },
        { "version 1", writeVersion1 (makeSampleTrie()), 0 },
        { "raw", writeRaw (makeRawCompatibleTrie()), 0 },
        { "a damaged header", truncated (threeStyles, 15), 0 },
    };

    TemporaryFolder temp;
    for (const auto& c : cases)
    {
        // The name is the same for every case and is a valid one, so differences in the result can
        // only come from the bytes.
        const auto info = readModelInfo (temp.write ("bass_melody.bin", c.bytes));
        ASSERT_TRUE (info.has_value()) << c.what << ": the entry stays whatever the header holds";
        ASSERT_EQ (info->styleNames.size(), c.names) << c.what;
        for (int i = 0; i < c.names; ++i)
            EXPECT_EQ (info->styleNames[i], "style" + juce::String (i)) << c.what;
    }
}

TEST (ModelCatalog, StyleNamesAreListedUpTo64AndAsFarAsTheFileHoldsThem)
{
    const auto sectionStart = 16 + writePackedBody (makeSampleTrie()).size();
    // Checks both sides of the limit of 64 and a stored count that disagrees with the contents. A
    // count of 3 over two stored styles stops at the end of the file with two names, and a count
    // of 0 gives none even though styles follow. The word at offset 4 is the version; with 3
    // there, the section is not read even though its layout is unchanged.
    const struct
    {
        const char* what;
        Bytes bytes;
        int names;
    } cases[] = {
        { "one style", versionWithStyles (1), 1 },
        { "63 styles", versionWithStyles (63), 63 },
        { "64 styles", versionWithStyles (64), 64 },
        { "65 styles list the first 64", versionWithStyles (65), 64 },
        { "a count of one more style than stored", withWord (versionWithStyles (2), sectionStart, 3), 2 },
        { "a count of 0 before stored styles", withWord (versionWithStyles (2), sectionStart, 0), 0 },
        { "version 3 with the layout of version 2", withWord (versionWithStyles (2), 4, 3), 0 },
    };

    TemporaryFolder temp;
    for (const auto& c : cases)
    {
        const auto info = readModelInfo (temp.write ("melody_bass.bin", c.bytes));
        ASSERT_TRUE (info.has_value()) << c.what;
        ASSERT_EQ (info->styleNames.size(), c.names) << c.what;
        for (int i = 0; i < c.names; ++i)
            EXPECT_EQ (info->styleNames[i], "style" + juce::String (i)) << c.what;
    }
}

TEST (ModelCatalog, TheScanListsModelFilesSortedByInputVoiceThenName)
{
    TemporaryFolder temp;
    const auto model = writeVersion1 (makeSampleTrie());
    // Besides names that do not parse, the list has wrong extensions, a valid name inside a
    // subfolder, and a folder that is itself named like a model. The last two show that the scan
    // neither descends nor takes folders for files.
    for (const char* name : { "fx_drums.bin", "drums_bass_lakh.bin", "bass_melody.bin", "Drums_Bass.BIN",
                              "kit_general.bin", "drums.bin", "drums_guitar.bin", "melody_fx.txt", "melody_fx.bin.txt",
                              "sub/drums_fx.bin", "drums_melody.bin/inside.bin", "notes" })
        temp.write (name, model);

    const auto catalog = scanModelFolder (temp.folder);
    // The voices sort as drums, bass, fx here, not alphabetically. Within drums, "Drums_Bass.BIN"
    // comes first because an uppercase D has a smaller byte value than a lowercase d.
    EXPECT_EQ (fileNamesOf (catalog).joinIntoString ("|"),
               "Drums_Bass.BIN|drums_bass_lakh.bin|bass_melody.bin|fx_drums.bin");

    TemporaryFolder empty;
    EXPECT_TRUE (scanModelFolder (empty.folder).empty());
    EXPECT_TRUE (scanModelFolder (temp.folder.getChildFile ("missing")).empty());
    EXPECT_TRUE (scanModelFolder (temp.folder.getChildFile ("notes")).empty()) << "a path that is a file";
}

TEST (ModelCatalog, OrderComparesInputVoiceThenFileNameBytes)
{
    auto entry = [] (const char* path, int input)
    {
        ModelInfo info;
        info.file = juce::String::fromUTF8 (path);
        info.inputVoice = input;
        return info;
    };
    // Only the file name breaks a tie, not the folder: "/z/drums_a.bin" precedes "/a/drums_b.bin".
    // Bytes compare as unsigned, so the 0xc3 that begins the accented letter sorts after "z"
    // (0x7a); as a signed char it would be negative and sort before. Equal entries must give
    // false, as a strict ordering requires.
    const struct
    {
        ModelInfo a, b;
        bool less;
    } cases[] = {
        { entry ("/z/fx_a.bin", fxVoice), entry ("/a/drums_b.bin", drumsVoice), false },
        { entry ("/z/drums_a.bin", drumsVoice), entry ("/a/drums_b.bin", drumsVoice), true },
        { entry ("/m/Drums_Bass.BIN", drumsVoice), entry ("/m/drums_bass.bin", drumsVoice), true },
        { entry ("/m/drums_\xc3\xa9.bin", drumsVoice), entry ("/m/drums_z.bin", drumsVoice), false },
        { entry ("/m/drums_a.bin", drumsVoice), entry ("/m/drums_a.bin", drumsVoice), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (modelInfoLess (c.a, c.b), c.less) << c.a.file << " < " << c.b.file;
}

TEST (ModelCatalog, DisplayNamesShowVoicesTheFourOnTheFloorTagAndTheDescription)
{
    auto entry = [] (int input, int output, bool four, const char* description)
    {
        ModelInfo info;
        info.inputVoice = input;
        info.outputVoice = output;
        info.fourOnTheFloor = four;
        info.description = description;
        return info;
    };
    // The escapes are the UTF-8 bytes of an arrow and a middle dot. Only the first character of
    // the description is capitalised, so "hard rock" becomes "Hard rock". In " x" that character
    // is a space, so the x stays lowercase and two spaces follow the dot. An empty description
    // leaves out the dot as well.
    const struct
    {
        ModelInfo info;
        const char* display; // UTF-8
    } cases[] = {
        { entry (melodyVoice, drumsVoice, true, "lakh"), "Melody \xe2\x86\x92 Drums 4/4 \xc2\xb7 Lakh" },
        { entry (bassVoice, melodyVoice, false, ""), "Bass \xe2\x86\x92 Melody" },
        { entry (fxVoice, bassVoice, true, ""), "FX \xe2\x86\x92 Bass 4/4" },
        { entry (drumsVoice, fxVoice, false, "hard rock"), "Drums \xe2\x86\x92 FX \xc2\xb7 Hard rock" },
        { entry (drumsVoice, bassVoice, false, " x"), "Drums \xe2\x86\x92 Bass \xc2\xb7  x" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.info.getDisplayName(), juce::String::fromUTF8 (c.display)) << c.display;

    // The key names are the lowercase words used in model file names. Kinds that match no voice,
    // here -1 and 4, give empty strings for both.
    const std::tuple<int, const char*, const char*> voices[] = {
        { drumsVoice, "Drums", "drums" },
        { bassVoice, "Bass", "bass" },
        { melodyVoice, "Melody", "melody" },
        { fxVoice, "FX", "fx" },
        { -1, "", "" },
        { 4, "", "" },
    };
    for (const auto& [kind, display, key] : voices)
    {
        EXPECT_EQ (voiceDisplayName (kind), display) << kind;
        EXPECT_EQ (voiceKeyName (kind), key) << kind;
    }
}

TEST (ModelCatalog, FolderListingsIgnoreCaseAndSubfolders)
{
    TemporaryFolder temp;
    for (const char* name : { "KIT_GENERAL.BIN", "kit_house.bin", "nested/kit_general.bin" })
        temp.write (name, { 0 });
    // A folder whose name merely begins with the wanted file name must not match.
    temp.folder.getChildFile ("kit_general.bin.d").createDirectory();

    // The pattern is lowercase and the file on disk is uppercase; the result must carry the name
    // as it is on disk.
    const auto general = listFolderFiles (temp.folder, "kit_general.bin");
    ASSERT_EQ (general.size(), 1);
    EXPECT_EQ (general[0].getFileName(), "KIT_GENERAL.BIN");
    EXPECT_EQ (listFolderFiles (temp.folder, "*.bin").size(), 2);
    // A path that is a file has no listing, so even "*" finds nothing.
    EXPECT_TRUE (listFolderFiles (temp.folder.getChildFile ("KIT_GENERAL.BIN"), "*").isEmpty());
}

TEST (ModelCatalog, FileNamesThatAreNotUtf8ArePassedOver)
{
    // The framework's listing would copy the overlong name into a string too short for it.
    TemporaryFolder temp;
    temp.write ("drums_bass.bin", writeVersion1 (makeSampleTrie()));
    // The first name starts with two valid voices, so only its encoding can keep it out of the
    // catalog. 0xc1 never occurs in valid UTF-8, and 0xe9 announces a longer sequence that the
    // following dot breaks off.
    for (const char* name :
         { "drums_bass_\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf.bin", "kit_caf\xe9.bin" })
    {
        // The path is joined as plain bytes and opened through the C library, so the invalid bytes
        // reach the file system unchanged without passing through a juce::String.
        const auto path = temp.folder.getFullPathName().toStdString() + "/" + name;
        auto* file = std::fopen (path.c_str(), "w");
        ASSERT_NE (file, nullptr) << path;
        std::fclose (file);
    }
    EXPECT_EQ (fileNamesOf (scanModelFolder (temp.folder)).joinIntoString ("|"), "drums_bass.bin");
    EXPECT_EQ (listFolderFiles (temp.folder, "*").size(), 1);
}

TEST (PluginSiblingFolder, LiesBesideTheModuleNamedAfterIt)
{
    // In the test program the code is linked into the executable itself.
    const auto executable = juce::File ("/proc/self/exe").getLinkedTarget();
    EXPECT_EQ (vorn::getPluginSiblingFolder ("_Models"),
               executable.getParentDirectory().getChildFile (executable.getFileName() + "_Models"));

    // The suffix replaces the extension of the last path component only. The ".vst3" of an
    // enclosing folder stays, and the result lies next to the binary deep inside the bundle, not
    // next to the bundle. A name without an extension just gains the suffix. These paths need not
    // exist.
    const struct
    {
        const char* plugin;
        const char* suffix;
        const char* folder;
    } cases[] = {
        { "/p/VST/libVorn Olvanto.so", "_Models", "/p/VST/libVorn Olvanto_Models" },
        { "/p/VST3/Vorn Olvanto.vst3/Contents/x86_64-linux/Vorn Olvanto.so", "_Models",
          "/p/VST3/Vorn Olvanto.vst3/Contents/x86_64-linux/Vorn Olvanto_Models" },
        { "/p/Vorn Olvanto.dll", "_Themes", "/p/Vorn Olvanto_Themes" },
        { "/p/plugin", "_Models", "/p/plugin_Models" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vorn::getSiblingFolder (juce::File (c.plugin), c.suffix).getFullPathName(), c.folder) << c.plugin;
}
