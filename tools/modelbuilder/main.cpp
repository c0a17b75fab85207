// olvanto-modelbuilder: builds the model and drum-kit files the plug-in reads from pairs of MIDI files, and
// writes the project's own training corpus.
#include "tools/corpus/CorpusGenerator.h"
#include "tools/modelbuilder/MidiVoiceFile.h"
#include "tools/modelbuilder/ModelBuilder.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace olvanto::modelbuilder;

namespace
{
constexpr const char* usage =
    "usage:\n"
    "  olvanto-modelbuilder model --input VOICE --output VOICE [--version 1|2] --pairs LIST\n"
    "                             (--out FILE | --out-dir FOLDER [--4otf] [--tags TAG,...])\n"
    "      LIST: lines \"INPUT.mid OUTPUT.mid [STYLE]\", paths relative to the list; VOICE: drums, bass,\n"
    "      melody or fx. Version 2 keeps a style table for every STYLE named. FILE must name the voices\n"
    "      as the plug-in's catalog reads them; --out-dir names it INPUT_OUTPUT[_4otf][_TAG...].bin.\n"
    "  olvanto-modelbuilder kit [--folds-velocity] --tracks LIST --out FILE\n"
    "      LIST: lines \"DRUMS.mid\", paths relative to the list.\n"
    "  olvanto-modelbuilder corpus FOLDER\n"
    "      writes the project's corpus: MIDI files and the lists of its pairings.\n";

struct Options
{
    // Options that take a value, by name without the dashes; a repeated one keeps its last value.
    std::map<std::string, std::string> values;
    bool foldsVelocity = false;
    bool fourOnTheFloor = false;
};

// Reads the arguments from index first on, which lies just behind the command word.
Options parseOptions (int argc, char** argv, int first)
{
    Options options;
    for (int i = first; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // The switches are tested before the general case, which would take the next argument as
        // their value. "--version 2" stores "2" under "version" and moves i past it; in last place
        // "--version" has no value and ends in the error.
        if (arg == "--folds-velocity")
            options.foldsVelocity = true;
        else if (arg == "--4otf")
            options.fourOnTheFloor = true;
        else if (arg.rfind ("--", 0) == 0 && i + 1 < argc)
            options.values[arg.substr (2)] = argv[++i];
        else
            throw std::invalid_argument ("unexpected argument " + arg);
    }
    return options;
}

std::string required (const Options& options, const std::string& name)
{
    const auto found = options.values.find (name);
    if (found == options.values.end())
        throw std::invalid_argument ("--" + name + " is missing");
    return found->second;
}

int voiceOption (const Options& options, const std::string& name)
{
    const auto voice = voiceOfWord (required (options, name));
    if (voice < 0)
        throw std::invalid_argument ("--" + name + " must be drums, bass, melody or fx");
    return voice;
}

/** The whitespace-separated fields of every line of a list that is not empty or a # comment. */
std::vector<std::vector<std::string>> readList (const fs::path& list)
{
    std::ifstream in (list);
    if (! in)
        throw std::runtime_error ("cannot read " + list.string());
    std::vector<std::vector<std::string>> lines;
    std::string line;
    while (std::getline (in, line))
    {
        // Fields are split at white space, so a path in a list cannot contain any.
        std::istringstream fields (line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;)
            words.push_back (w);
        // The test for an empty line comes first because front() needs an element; a word that was
        // read has at least one character.
        if (! words.empty() && words.front()[0] != '#')
            lines.push_back (std::move (words));
    }
    return lines;
}

// Turns the empty result of a failed read into an exception with the path, so the commands can use
// the voice without a check.
VoiceTrack readVoice (const fs::path& path)
{
    auto voice = readMidiVoice (path.string());
    if (! voice)
        throw std::runtime_error ("cannot read the MIDI file " + path.string());
    // The voice is moved out of the optional, since returning *voice alone would copy all its
    // events.
    return std::move (*voice);
}

void writeOutput (const std::string& path, const olvanto::modelwriter::Bytes& bytes)
{
    const fs::path target (path);
    // A bare file name has no folder to create.
    if (target.has_parent_path())
        fs::create_directories (target.parent_path());
    if (! olvanto::modelwriter::writeFile (path, bytes))
        throw std::runtime_error ("cannot write " + path);
}

/** Where the model goes: --out, checked against what the catalog would read from its name, or a file named for
    the catalog in --out-dir. */
std::string modelOutputPath (const Options& options, const ModelSpec& spec)
{
    // With both --out-dir and --out given, the folder wins and --out is not looked at.
    if (options.values.count ("out-dir") != 0)
    {
        std::vector<std::string> tags;
        if (options.values.count ("tags") != 0)
        {
            std::istringstream list (options.values.at ("tags"));
            for (std::string tag; std::getline (list, tag, ',');)
                tags.push_back (tag);
        }
        const auto name = modelFileName (spec.inputVoice, spec.outputVoice, options.fourOnTheFloor, tags);
        return (fs::path (options.values.at ("out-dir")) / name).string();
    }

    // A path given by hand is refused unless its name leads back to the same voices: for drums to
    // bass "drums_bass_dark.bin" passes and "bass_drums.bin" does not. The error suggests a name
    // that would pass.
    const auto path = required (options, "out");
    const auto voices = catalogVoicesOfFileName (fs::path (path).filename().string());
    if (! voices || voices->inputVoice != spec.inputVoice || voices->outputVoice != spec.outputVoice)
        throw std::invalid_argument ("the plug-in's catalog would not list " + path + " as a "
                                     + wordOfVoice (spec.inputVoice) + " to " + wordOfVoice (spec.outputVoice)
                                     + " model; name it " + modelFileName (spec.inputVoice, spec.outputVoice));
    return path;
}

int buildModelCommand (const Options& options)
{
    ModelSpec spec;
    spec.inputVoice = voiceOption (options, "input");
    spec.outputVoice = voiceOption (options, "output");
    // std::stoi throws for text that does not start with a number, which main reports like other
    // errors; whether the number is a known version is checked in buildModel.
    if (options.values.count ("version") != 0)
        spec.version = std::stoi (options.values.at ("version"));

    const fs::path list = required (options, "pairs");
    std::vector<TrainingPair> pairs;
    for (const auto& fields : readList (list))
    {
        if (fields.size() < 2 || fields.size() > 3)
            throw std::invalid_argument ("a pair line holds two MIDI files and an optional style");
        // Joining to the list's folder makes the paths relative to the list, not to the working
        // directory; an absolute path in the list replaces the folder.
        pairs.push_back ({ readVoice (list.parent_path() / fields[0]), readVoice (list.parent_path() / fields[1]),
                           fields.size() == 3 ? fields[2] : std::string() });
    }
    // Name and bytes are both worked out before writeOutput starts, so a refused name or a failed
    // build creates no folder and leaves an existing file as it was.
    writeOutput (modelOutputPath (options, spec), buildModel (pairs, spec));
    return 0;
}

int buildKitCommand (const Options& options)
{
    const fs::path list = required (options, "tracks");
    std::vector<VoiceTrack> parts;
    // Only the first field of a line is used; readList returns no line without one.
    for (const auto& fields : readList (list))
        parts.push_back (readVoice (list.parent_path() / fields[0]));
    writeOutput (required (options, "out"), buildKit (parts, options.foldsVelocity));
    return 0;
}
} // namespace

// Exit codes: 0 when the command succeeded, 1 when it failed, 2 when the command line matched no
// command and the usage was printed.
int main (int argc, char** argv)
{
    try
    {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "model")
            return buildModelCommand (parseOptions (argc, argv, 2));
        if (command == "kit")
            return buildKitCommand (parseOptions (argc, argv, 2));
        // Needs exactly one argument after the command; any other number falls through to the
        // usage text.
        if (command == "corpus" && argc == 3)
            return olvanto::corpus::writeCorpus (argv[2]) ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        // The helpers above report their errors by throwing, and all of them end here as one line.
        std::cerr << "olvanto-modelbuilder: " << e.what() << "\n";
        return 1;
    }
    std::cerr << usage;
    return 2;
}
