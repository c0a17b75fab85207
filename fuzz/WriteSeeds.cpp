// Writes the seed corpus of a fuzz target with the project's own model writer and byte writer:
//     olvanto-fuzz-seeds <target name> <folder>
#include "processor/parameters/ParameterIds.h"
#include "processor/state/StateBlobLayout.h"
#include "tools/modelwriter/ModelWriter.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace olvanto::modelwriter;

namespace
{
// The other position tokens are written as sums from here: adding 3 gives 0x1000004 and adding 4
// gives 0x1000005, which is also one of the tokens the kit_load target looks up from the root.
constexpr std::uint32_t firstPositionToken = 0x1000001;

// Mixes the shapes a walk has to handle: a chain of nodes under 5, siblings below the root, nodes
// with one and with two entries, and position nodes.
Node sampleTrie()
{
    Node root;
    root.add (0x101, 0.5f);
    root.path ({ 5 }).add (0x102, 0.25f).add (0x203, 0.75f);
    root.path ({ 5, 7 }).add (0x104, 1.0f);
    root.path ({ 5, 7, 2 }).add (0x105, 1.0f);
    root.path ({ 9 }).add (0x106, 0.5f);
    root.path ({ firstPositionToken + 3 }).add (0x107, 1.0f);
    // This path is named without adding an entry, so the trie also holds a node with an entry
    // count of zero.
    root.path ({ firstPositionToken + 4 });
    return root;
}

std::vector<std::pair<std::string, Bytes>> modelSeeds()
{
    const auto trie = sampleTrie();
    Style acid;
    acid.name = "acid";
    // Style nodes are tied to trie nodes by byte offset, so the offsets must be computed from the
    // same trie that is written below. Another node or entry in sampleTrie can move them, which is
    // why they are not spelled as numbers.
    acid.addNode (packedNodeOffset (trie, { 5 }), { { 1.0f, 0xa1 }, { 0.5f, 0xa2 } });
    acid.addNode (packedNodeOffset (trie, { 5, 7 }), { { 1.0f, 0xa3 } });
    Style four;
    four.name = "4/4";
    four.addNode (0, { { 1.0f, 0xf0 } });

    auto oddBody = writePackedBody (trie);
    // Nodes and entries take 8 bytes each, so one extra byte leaves the body's length odd and the
    // style section no longer starts on a multiple of 8.
    oddBody.push_back (0);

    Node wide;
    // Every pass adds to the same child, which ends with the tokens 0 to 69. By the size the
    // model_load walk checks, that node spans 8 * (1 + 70) = 568 bytes.
    for (std::uint32_t i = 0; i < 70; ++i)
        wide.child (1).add (i, 0.5f);
    // Gives the wide node a child of its own and, with the next line, a following sibling, so a
    // walk has to step past all 70 entries both ways.
    wide.path ({ 1, 2 }).add (3, 1.0f);
    wide.child (4).add (5, 1.0f);

    const auto synthetic = makeSyntheticTrie ({ 3, 3, 2 }, 7);

    ByteWriter minimal;
    // The word after the four magic bytes is the version, which the model_load target reads at
    // offset 4. The lone root has no entries and no children.
    minimal.text ("VNOL", 4).u32 (1).u32 (0).node (0, 0, false, 0);

    return {
        { "version1_minimal", minimal.bytes },
        { "version1_sample", writeVersion1 (trie) },
        { "version1_synthetic", writeVersion1 (synthetic) },
        { "version2_styles", writeVersion2 (trie, { four, acid }) },
        { "version2_odd_section", writeVersion2 (oddBody, writeStyleSection ({ acid })) },
        { "raw_wide_node", writeRaw (wide) },
        { "raw_synthetic", writeRaw (synthetic) },
    };
}
std::vector<std::pair<std::string, Bytes>> kitSeeds()
{
    Node hits;
    // 0x9 is offered as an entry but gets no child node, while 0x1 has both, so the kit's root
    // lookups meet a token that leads on and one that does not.
    hits.add (0x1, 0.5f).add (0x9, 0.25f);
    hits.path ({ 0x1 }).add (0x4, 1.0f);
    hits.path ({ 0x1, 0x4 }).add (0x5, 0.75f).add (0x0, 0.25f);
    hits.path ({ firstPositionToken + 4 }).add (0x4, 1.0f);

    const auto synthetic = makeSyntheticTrie ({ 4, 3, 2 }, 5);

    ByteWriter minimal;
    minimal.text ("DGT2", 4).u32 (4).u32 (0).node (0, 0, false, 0);

    return {
        { "kit_minimal", minimal.bytes },
        { "kit_hits", writeKit (hits, 0) },
        { "kit_folded", writeKit (hits, 1) },
        { "kit_synthetic", writeKit (synthetic, 0) },
    };
}
/** A saved state in the framework's layout: the magic, the text length, the XML text, a NUL. */
Bytes stateBlob (const std::string& xml)
{
    // Taking the size this way needs the magic to be declared as an array; for a pointer it would
    // give the pointer's size.
    constexpr auto magicBytes = sizeof (StateBlobLayout::magic);
    ByteWriter writer;
    writer.text (std::string (StateBlobLayout::magic, magicBytes), magicBytes)
        .u32 (static_cast<std::uint32_t> (xml.size()))
        .text (xml, xml.size())
        .u8 (0);
    return writer.bytes;
}

/** name="value" with a space before it, for a root attribute. */
std::string attribute (const char* name, const std::string& value)
{
    // The value goes in as it is, without XML escaping, so callers must not pass quotes,
    // ampersands or angle brackets.
    return std::string (" ") + name + "=\"" + value + "\"";
}

std::string param (const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

std::vector<std::pair<std::string, Bytes>> stateSeeds()
{
    // A state as the current version saves it.
    namespace layout = StateBlobLayout;
    // Names and version come from the layout constants, so this seed follows a change to them; the
    // seeds below spell theirs out and stay as they are. The mask 2774 is 0xAD6, within the twelve
    // bits the target allows, and the groove seed needs more than 32 bits.
    std::string full = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <") + layout::rootElement
                       + attribute (layout::stateVersionAttribute, std::to_string (layout::currentVersion))
                       + attribute (layout::modelFileAttribute, "melody_drums.bin")
                       + attribute (layout::scaleRootAttribute, "2") + attribute (layout::scaleMaskAttribute, "2774")
                       + attribute (layout::grooveSeedAttribute, "-1234567890123") + ">";
    // Going through the table brings a newly added parameter into the seed without a change here.
    for (const auto* spec : ParameterTable::all)
        full += param (spec->id, "1");
    full += std::string ("</") + layout::rootElement + ">";

    // The version 1 seed carries no version attribute at all. DRUMS_BASS.BIN differs only in case
    // from a file in the target's catalog. The odd values include numbers that are not finite, a
    // scale root below zero and the same parameter given twice, against which the target checks
    // that everything ends up in range.
    return {
        { "version3_full", stateBlob (full) },
        { "version1_old_model", stateBlob ("<Olvanto>" + param (ParameterIds::topp, "0.3")
                                           + param (ParameterIds::model, "13") + "</Olvanto>") },
        { "version2_old_model", stateBlob ("<Olvanto stateVersion=\"2\">" + param (ParameterIds::model, "22")
                                           + param (ParameterIds::fourstyle, "0") + "</Olvanto>") },
        { "version3_custom_scale",
          stateBlob ("<Olvanto stateVersion=\"3\" scaleRoot=\"3\" scaleMask=\"8\">" + param (ParameterIds::scale, "38")
                     + param (ParameterIds::scaleroot, "3") + "</Olvanto>") },
        { "version3_model_file_case", stateBlob ("<Olvanto stateVersion=\"3\" modelFile=\"DRUMS_BASS.BIN\">"
                                                 + param (ParameterIds::model, "4") + "</Olvanto>") },
        { "odd_values", stateBlob ("<olvanto stateVersion=\"3\" scaleRoot=\"-7\" grooveSeed=\" +99x\">"
                                   + param (ParameterIds::temperature, "nan") + param (ParameterIds::lock, "-inf")
                                   + param (ParameterIds::maxpoly, "1e30") + param (ParameterIds::maxpoly, "4")
                                   + "<!-- note --><OTHER id=\"model\"/></olvanto>") },
    };
}
Bytes textBytes (const std::string& text)
{
    // The length comes from the string, and a string built from a literal ends at its first NUL,
    // so a seed with a raw NUL byte could not be written as a plain literal.
    return Bytes (text.begin(), text.end());
}

/** Settings files as the plug-ins write them (multi-line, CR LF), and hand-edited ones the reader accepts. */
std::vector<std::pair<std::string, Bytes>> settingsSeeds()
{
    // Only some seeds hold themeFile, so the target sees the setting both found and absent. The
    // hand-edited one opens with a UTF-8 byte order mark and uses bare line feeds.
    return {
        { "maker_wide", textBytes ("{\r\n  \"themeFile\": \"Night Sky.css\",\r\n  \"theme\": \"dark\"\r\n}") },
        { "product", textBytes ("{\r\n  \"expandedView\": true,\r\n  \"liveFold\": false\r\n}") },
        { "nested_values", textBytes ("{\r\n  \"list\": [1, 2.5, -3e2, null, \"caf\\u00e9\"],\r\n  \"object\": {\r\n"
                                      "    \"inner\": [[], {}, 'single']\r\n  },\r\n  \"theme\": \"light\"\r\n}") },
        { "hand_edited", textBytes ("\xef\xbb\xbf{\"themeFile\":\"\",\n\"theme\":\"d\\\"ark\"}\n") },
        // Numbers as the framework writes them (up to 20 fraction digits) and at the edges of its integers.
        { "long_fractions",
          textBytes ("{\r\n  \"theme\": \"dark\",\r\n  \"zoom\": 0.0001234567890123457,\r\n"
                     "  \"list\": [-0.00001234567890123456789, 1.234567890123457e17, 4.9e-324]\r\n}") },
        { "number_edges",
          textBytes ("{\"max\": 9223372036854775807, \"min\": -9223372036854775807, \"over\": "
                     "9223372036854775808.5, \"exp\": [1e2147483646, 2e0000000000003, 1E+2147483647]}") },
    };
}

/** Stylesheets with annotations in the places the reader looks and in places it passes over. */
std::vector<std::pair<std::string, Bytes>> cssSeeds()
{
    return {
        { "theme_block", textBytes ("/*\n * @theme Night Sky\n * @expanded 1240x785\n * @compact 832x520\n */\n"
                                    "body { color: #ddd; }\n") },
        { "one_line", textBytes ("/* @theme Dusk */ .panel { margin: 0 }") },
        { "passed_over", textBytes ("/* by @theme A\n * * @theme B\n @themes C\n @theme\t\n*/ /** @theme D */") },
        { "odd_comments", textBytes ("/*/\r\n\t** @compact 900 600\r\n*/ a{} /**/ /* @expanded 4000X400") },
    };
}
std::vector<std::pair<std::string, Bytes>> themeRequestSeeds()
{
    // All of these are plain ASCII, so they pass the target's check for well-formed text and reach
    // the decoder. Decoded once, "a%2541.css" is "a%41.css"; a second decoding would make it
    // "aA.css". In the cut seed one percent sign is followed by no hex digits and the last by only
    // one.
    return {
        { "escaped", textBytes ("Night%20Sky.css") },
        { "plus", textBytes ("A+B%2Bc.woff2") },
        { "non_ascii", textBytes ("Caf%C3%A9.png") },
        { "refused", textBytes ("..%2F%2e%2E%5C%3A%00%C0%AE%E2%82") },
        { "cut", textBytes ("100%.css%4") },
        // Names holding what a second decoding or a lost escape would change.
        { "escaped_escapes", textBytes ("a%2541.css") },
        { "query_and_fragment", textBytes ("q%3Fx%23y.css?v=1#f") },
        { "nul_inside", textBytes ("Night.css%00.png") },
        { "tilde_space", textBytes ("~Tilde%20+%2B%7E.css") },
    };
}
} // namespace

// Returns 2 for a wrong call or an unknown target, before anything is written, and 1 when a seed
// cannot be written.
int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <target name> <folder>\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    const std::string folder = argv[2];

    std::vector<std::pair<std::string, Bytes>> seeds;
    if (target == "model_load")
        seeds = modelSeeds();
    else if (target == "plugin_state")
        seeds = stateSeeds();
    else if (target == "kit_load")
        seeds = kitSeeds();
    else if (target == "settings_file")
        seeds = settingsSeeds();
    else if (target == "css_annotation")
        seeds = cssSeeds();
    else if (target == "theme_request_name")
        seeds = themeRequestSeeds();
    else
    {
        std::fprintf (stderr, "no seeds for fuzz target %s\n", target.c_str());
        return 2;
    }

    // Seed names become file names, so they must be unique within a list and fit for a path. The
    // first failure ends the run, and seeds written before it stay in the folder.
    for (const auto& [name, bytes] : seeds)
        if (! writeFile (folder + "/" + name + ".bin", bytes))
        {
            std::fprintf (stderr, "cannot write %s/%s.bin\n", folder.c_str(), name.c_str());
            return 1;
        }
    return 0;
}
