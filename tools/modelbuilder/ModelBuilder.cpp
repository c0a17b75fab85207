/*
 * Counts which output token follows which history of tokens and turns the counts into the bytes of
 * a model or kit file. The voices of a song become token lists of one length, countModel or
 * countKit feeds them to a ContextCounts step by step, and the tree from toNode goes to the model
 * writer. A model's history comes from the input voice, a kit's from the drum part being counted.
 * A version 2 build counts all pairs first and then once more per style, because the style tables
 * refer to nodes of the main trie.
 */
#include "tools/modelbuilder/ModelBuilder.h"

#include "processor/tokens/StepTokens.h"

#include <algorithm>
#include <stdexcept>

namespace olvanto::modelbuilder
{
namespace
{
constexpr std::uint8_t foldsVelocityFlag = 1;
constexpr std::uint32_t kitVersion = 4;
constexpr const char* voiceWords[] = { "drums", "bass", "melody", "fx" };

// Keeps a number outside 0 to 3 from being used as an index into voiceWords.
void checkVoice (int voice)
{
    if (voice < drums || voice > fx)
        throw std::invalid_argument ("a voice must be drums, bass, melody or fx");
}

// Takes the longer voice, so no step of either is lost: with an input of 30 steps and an output of
// 32, the input has no events in the last two.
int stepsOf (const TrainingPair& pair)
{
    return std::max (pair.input.lengthInSteps, pair.output.lengthInSteps);
}
} // namespace

ContextCounts countModel (const std::vector<TrainingPair>& pairs, const ModelSpec& spec, const std::string& style)
{
    checkVoice (spec.inputVoice);
    checkVoice (spec.outputVoice);

    ContextCounts counts;
    for (const auto& pair : pairs)
    {
        // An empty style selects every pair, which is how the main trie is counted.
        if (! style.empty() && pair.style != style)
            continue;
        const int steps = stepsOf (pair);
        const auto history = modelHistoryTokens (inputCodes (pair.input, spec.inputVoice, steps));
        const auto answers = outputTokens (pair.output, spec.outputVoice, steps);

        // While step s is generated, the history holds the start token and the input of steps 0..s-1.
        std::vector<std::uint32_t> heard { vorn::tokens::startToken };
        heard.reserve ((size_t) steps + 1);
        for (int s = 0; s < steps; ++s)
        {
            // A step without an answer lies inside a held output note and is not counted, but its
            // input still joins the history below, so later contexts have no gaps.
            if (const auto& answer = answers[(size_t) s])
            {
                counts.observe (heard, *answer, maxContextDepth);
                counts.observePosition (s, *answer);
            }
            heard.push_back (history[(size_t) s]);
        }
    }
    return counts;
}

modelwriter::Bytes buildModel (const std::vector<TrainingPair>& pairs, const ModelSpec& spec)
{
    if (spec.version != 1 && spec.version != 2)
        throw std::invalid_argument ("a model file is version 1 or 2");

    const auto main = countModel (pairs, spec);
    const auto root = main.toNode();
    if (spec.version == 1)
        return modelwriter::writeVersion1 (root);

    // A list searched in order, not a sorted set, keeps first appearance: styles B, A, B give B,
    // A.
    std::vector<std::string> styleNames;
    for (const auto& pair : pairs)
        if (! pair.style.empty() && std::find (styleNames.begin(), styleNames.end(), pair.style) == styleNames.end())
            styleNames.push_back (pair.style);

    std::vector<modelwriter::Style> styles;
    for (const auto& name : styleNames)
    {
        modelwriter::Style style;
        style.name = name;
        // The keys hold offsets of nodes in the main trie, so they fit only a body written from
        // the same counts; root therefore comes from main too.
        for (const auto& key : countModel (pairs, spec, name).keyedAgainst (main))
            style.addNode (key.nodeOffset, key.entries);
        styles.push_back (std::move (style));
    }
    return modelwriter::writeVersion2 (root, styles);
}

ContextCounts countKit (const std::vector<VoiceTrack>& drumParts, bool foldsVelocity)
{
    ContextCounts counts;
    for (const auto& part : drumParts)
    {
        const auto steps = part.lengthInSteps;
        const auto played = kitStepTokens (part, steps);

        std::vector<std::uint32_t> phrase { vorn::tokens::startToken }; // from the start of the song
        std::vector<std::uint32_t> bar;                                 // from the start of the bar
        for (int s = 0; s < steps; ++s)
        {
            // Also true at step 0, which gives bar its start token before the first use.
            if (s % 16 == 0)
                bar.assign (1, vorn::tokens::startToken);
            // One answer is counted against both histories. At step 18 bar holds the start token
            // and steps 16 and 17, while phrase holds the start token and all 18 steps before.
            counts.observe ({ bar, phrase }, played[(size_t) s], maxContextDepth);
            counts.observePosition (s, played[(size_t) s]);

            // Added after counting, so a step is never part of its own context.
            const auto heard = vorn::tokens::kitHistoryToken ((int) played[(size_t) s], s % 16, foldsVelocity);
            bar.push_back (heard);
            phrase.push_back (heard);
        }
    }
    return counts;
}

modelwriter::Bytes buildKit (const std::vector<VoiceTrack>& drumParts, bool foldsVelocity)
{
    // The flag tells the reader how the history tokens were made, so it has to come from the same
    // argument the counting used.
    return modelwriter::writeKit (countKit (drumParts, foldsVelocity).toNode(), foldsVelocity ? foldsVelocityFlag : 0,
                                  kitVersion);
}

// Voices 0 and 1 with fourOnTheFloor and the tag "Dark" give "drums_bass_4otf_dark.bin".
std::string modelFileName (int inputVoice, int outputVoice, bool fourOnTheFloor, const std::vector<std::string>& tags)
{
    checkVoice (inputVoice);
    checkVoice (outputVoice);
    std::string name = std::string (voiceWords[inputVoice]) + "_" + voiceWords[outputVoice];
    if (fourOnTheFloor)
        name += "_4otf";
    for (const auto& tag : tags)
    {
        std::string lower = tag;
        // Only A to Z are changed, so the result does not depend on the locale and other bytes
        // pass through as they are.
        std::transform (lower.begin(), lower.end(), lower.begin(),
                        [] (unsigned char c) { return static_cast<char> (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        name += "_" + lower;
    }
    return name + ".bin";
}

std::optional<NamedVoices> catalogVoicesOfFileName (const std::string& fileName)
{
    auto base = fileName.substr (
        fileName.find_last_of ("/\\") == std::string::npos ? 0 : fileName.find_last_of ("/\\") + 1);
    // The extension starts at the last dot after the first character.
    if (const auto dot = base.find_last_of ('.'); dot != std::string::npos && dot > 0)
        base.resize (dot);
    std::transform (base.begin(), base.end(), base.begin(),
                    [] (unsigned char c) { return static_cast<char> (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });

    const auto firstBreak = base.find ('_');
    if (firstBreak == std::string::npos)
        return std::nullopt;
    const auto secondBreak = base.find ('_', firstBreak + 1);
    const int input = voiceOfWord (base.substr (0, firstBreak));
    // In "drums_bass_dark" the breaks are at 5 and 10, which leaves the 4 characters from 6 on;
    // without a second break the word runs to the end.
    const int output = voiceOfWord (base.substr (
        firstBreak + 1, secondBreak == std::string::npos ? std::string::npos : secondBreak - firstBreak - 1));
    if (input < 0 || output < 0)
        return std::nullopt;
    return NamedVoices { input, output };
}

// The match is exact: "Drums" gives -1. File names are lower-cased before they get here.
int voiceOfWord (const std::string& word)
{
    for (int v = drums; v <= fx; ++v)
        if (word == voiceWords[v])
            return v;
    return -1;
}

const char* wordOfVoice (int voice)
{
    checkVoice (voice);
    return voiceWords[voice];
}
} // namespace olvanto::modelbuilder
