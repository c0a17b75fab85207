// olvanto-host: a headless plug-in host for the project's checks and demos.
//
//   olvanto-host describe <plug-in>    prints what a host sees of a VST3 bundle or VST2 file
//   olvanto-host render <plug-in> [<input.mid> | -] <output.mid> [options]
//                                      plays a MIDI file through the plug-in and writes what it plays
//   olvanto-host stress <plug-in> [--blocks N] [--seed N]
//                                      plays the plug-in as a busy host would and checks what it sends
//   olvanto-host editor <plug-in> [<input.mid>] [options]
//                                      opens the plug-in's editor in a window while it plays in real time;
//                                      with --commands, on commands read from standard input

#include "tools/host/EditorCommands.h"
#include "tools/host/EditorSession.h"
#include "tools/host/PluginHost.h"
#include "tools/host/Render.h"
#include "tools/host/Stress.h"
#include "tools/host/XlibSetup.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace
{
/** Keeps the framework's loading notes off the output, so that an error is one line. */
class QuietLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

// Prints the command forms to the error stream and returns exit code 2 for a command line that has
// the wrong shape. An option whose value can't be read goes through fail instead and ends with 1.
int usage()
{
    std::cerr << "usage: olvanto-host describe <plugin.vst3 | plugin.so>\n"
                 "       olvanto-host render <plugin.vst3 | plugin.so> [<input.mid> | -] <output.mid>\n"
                 "                    [--tempo BPM] [--sample-rate SR] [--block N] [--bars N]\n"
                 "                    [--model NAME] [--param ID=VALUE ...] [--seed N]\n"
                 "                    [--restore-state FILE] [--save-state FILE]\n"
                 "       olvanto-host stress <plugin.vst3 | plugin.so> [--blocks N] [--seed N]\n"
                 "       olvanto-host editor <plugin.vst3 | plugin.so> [<input.mid>] [--seconds S] [--stopped]\n"
                 "                    [--cycles N] [--tempo BPM] [--model NAME] [--param ID=VALUE ...] [--seed N]\n"
                 "                    [--picture FILE.png] [--commands]\n";
    return 2;
}

// Returns the exit code along with printing, so that callers can leave with a single return
// statement.
int fail (const juce::String& error)
{
    std::cerr << "olvanto-host: " << error << "\n";
    return 1;
}

// A relative path is resolved against the working directory, and an absolute one is taken as it
// is: out.mid given in /tmp/a becomes /tmp/a/out.mid.
juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Loads the plug-in, prints its description to standard output and returns 0. If loading gives no
// plug-in, the loader's message goes to the error stream instead.
int describe (const juce::String& path)
{
    juce::String error;
    auto plugin = olvanto::host::loadPlugin (fileArgument (path), 48000.0, 512, error);
    if (plugin == nullptr)
        return fail (error);
    std::cout << olvanto::host::describePlugin (*plugin);
    return 0;
}

/** The whole text as a number, or nothing. */
std::optional<double> parseNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    // strtod reads nothing from an empty text and leaves end on the terminator, which the test
    // below would take for a complete number.
    if (utf8.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    // Anything left after the number rejects the text, so "120bpm" fails at the b. strtod also
    // accepts "inf" and "nan" and turns "1e999" into infinity; the finite test turns those away.
    if (end == nullptr || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// Reads a signed decimal number of up to 64 bits, or gives nothing. "-5" passes, while "12.5" and
// "0x10" fail because reading stops at the point or the x.
std::optional<juce::int64> parseWhole (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return std::nullopt;
    char* end = nullptr;
    // strtoll reports overflow only by setting errno and returning the nearest limit. It never
    // clears errno, so a value left by an earlier call would reject a good number.
    errno = 0;
    const long long value = std::strtoll (utf8.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || errno == ERANGE)
        return std::nullopt;
    return (juce::int64) value;
}

/** "ID=VALUE" with a number for VALUE, or nothing. */
std::optional<std::pair<juce::String, double>> parseParameterAssignment (const juce::String& text)
{
    // Splits at the first equals sign and trims both sides: " gain = 0.5" gives "gain" and 0.5. In
    // "a=b=1" the value would be "b=1", which is no number, so the whole text is refused.
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto number = parseNumber (text.fromFirstOccurrenceOf ("=", false, false));
    if (! text.contains ("=") || id.isEmpty() || ! number)
        return std::nullopt;
    return std::make_pair (id, *number);
}

// Sorts the words after the command into options and positional words, which may be mixed in any
// order, fills one request from them and runs it. Nothing is rendered until the whole command line
// has been accepted.
int render (const juce::StringArray& args)
{
    olvanto::host::RenderRequest request;
    juce::StringArray positional;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Only a double dash marks an option, so a lone "-" in place of the input file counts as
        // positional.
        if (! arg.startsWith ("--"))
        {
            positional.add (arg);
            continue;
        }
        // Each option of this command takes a value, so the check comes before the option's name
        // is looked at. An unknown option as the last word is therefore reported as lacking a
        // value.
        if (i + 1 >= args.size())
            return fail ("option " + arg + " needs a value");
        const auto value = args[++i];

        if (arg == "--tempo" || arg == "--sample-rate")
        {
            const auto number = parseNumber (value);
            if (! number)
                return fail ("option " + arg + " needs a number, not \"" + value + "\"");
            if (arg == "--sample-rate")
                request.sampleRate = *number;
            else
                request.bpm = *number;
        }
        else if (arg == "--block" || arg == "--bars" || arg == "--seed")
        {
            const auto whole = parseWhole (value);
            // The limits make the casts to int below lossless. A seed keeps its full 64-bit range,
            // with zero and negative numbers allowed.
            if (! whole || (arg != "--seed" && (*whole < 1 || *whole > 1'000'000)))
                return fail ("option " + arg + " needs a whole number, not \"" + value + "\"");
            if (arg == "--block")
                request.blockSize = (int) *whole;
            else if (arg == "--bars")
                request.bars = (int) *whole;
            else
                request.seed = *whole;
        }
        else if (arg == "--model")
        {
            request.model = value;
        }
        else if (arg == "--restore-state")
        {
            request.restoreState = fileArgument (value);
        }
        else if (arg == "--save-state")
        {
            request.saveState = fileArgument (value);
        }
        else if (arg == "--param")
        {
            const auto assignment = parseParameterAssignment (value);
            if (! assignment)
                return fail ("option --param needs ID=VALUE with a number, not \"" + value + "\"");
            // Repeated --param options add up in command-line order, whereas for the other options
            // the last one given wins.
            request.parameters.push_back (*assignment);
        }
        else
        {
            return usage();
        }
    }

    // The number of positional words decides their meaning: two are plug-in and output, three put
    // the input between them. With two words, or with "-" in the middle, request.input is left
    // untouched.
    if (positional.size() == 2)
    {
        request.plugin = fileArgument (positional[0]);
        request.output = fileArgument (positional[1]);
    }
    else if (positional.size() == 3)
    {
        request.plugin = fileArgument (positional[0]);
        if (positional[1] != "-")
            request.input = fileArgument (positional[1]);
        request.output = fileArgument (positional[2]);
    }
    else
    {
        return usage();
    }

    const auto outcome = olvanto::host::render (request);
    if (! outcome.succeeded)
        return fail (outcome.error);
    std::cout << olvanto::host::summariseRender (outcome) << "wrote " << request.output.getFullPathName() << "\n";
    return 0;
}

// Unlike render, this expects the plug-in straight after the command, followed by option and value
// pairs. Its exit code is 0 only when the run finished without a fault.
int stress (const juce::StringArray& args)
{
    // Command and plug-in make two words and each option adds two more, so a valid count is even:
    // "stress x.so --blocks 600" has four. This also guarantees that args[i + 1] exists in the
    // loop.
    if (args.size() < 2 || args.size() % 2 != 0)
        return usage();
    olvanto::host::StressOptions options;
    for (int i = 2; i < args.size(); i += 2)
    {
        const auto whole = parseWhole (args[i + 1]);
        // Six is one block for each sample rate of the run, and the upper limit fits an int. The
        // seed is not limited.
        if (! whole || (args[i] == "--blocks" && (*whole < 6 || *whole > 10'000'000)))
            return fail ("option " + args[i] + " needs a whole number, not \"" + args[i + 1] + "\"");
        if (args[i] == "--blocks")
            options.blocks = (int) *whole;
        else if (args[i] == "--seed")
            options.seed = *whole;
        else
            return usage();
    }

    juce::String error;
    // The rate and block size given here serve only for loading, since stressPlugin prepares the
    // plug-in again for each of its own rates.
    auto plugin = olvanto::host::loadPlugin (fileArgument (args[1]), 48000.0, 512, error);
    if (plugin == nullptr)
        return fail (error);
    const auto report = olvanto::host::stressPlugin (*plugin, options);
    std::cout << report.blocks << " blocks, " << report.stops << " stopped, " << report.noteOns << " note-ons, "
              << report.modelChanges << " model changes, " << report.stateRoundTrips << " state restores\n";
    for (const auto& fault : report.faults)
        std::cout << "fault: " << fault << "\n";
    // Faults share exit code 1 with a failed load, but they are printed to standard output after
    // the counts, while a load error goes to the error stream.
    return report.faults.isEmpty() ? 0 : 1;
}

// Fills one request from the command line, then either hands it to the command reader or runs a
// single session and prints what came of it.
int editor (const juce::StringArray& args)
{
    olvanto::host::EditorRequest request;
    juce::StringArray positional;
    bool commands = false;
    for (int i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (! arg.startsWith ("--"))
        {
            positional.add (arg);
            continue;
        }
        // The two switches without a value are handled before the check for a following word, so
        // either may stand last.
        if (arg == "--stopped")
        {
            request.play = false;
            continue;
        }
        if (arg == "--commands")
        {
            commands = true;
            continue;
        }
        if (i + 1 >= args.size())
            return fail ("option " + arg + " needs a value");
        const auto value = args[++i];
        if (arg == "--seconds" || arg == "--tempo" || arg == "--cycles")
        {
            // A cycle count is read as a number too, then limited before the cast so that it can't
            // overflow an int: 2.7 becomes 2, -3 becomes 0 and 1e9 becomes 100000.
            const auto number = parseNumber (value);
            if (! number)
                return fail ("option " + arg + " needs a number, not \"" + value + "\"");
            if (arg == "--seconds")
                request.seconds = *number;
            else if (arg == "--cycles")
                request.cycles = (int) juce::jlimit (0.0, 100000.0, *number);
            else
                request.bpm = *number;
        }
        else if (arg == "--seed")
        {
            const auto whole = parseWhole (value);
            if (! whole)
                return fail ("option --seed needs a whole number, not \"" + value + "\"");
            request.seed = *whole;
        }
        else if (arg == "--model")
        {
            request.model = value;
        }
        else if (arg == "--param")
        {
            const auto assignment = parseParameterAssignment (value);
            if (! assignment)
                return fail ("option --param needs ID=VALUE with a number, not \"" + value + "\"");
            request.parameters.push_back (*assignment);
        }
        else if (arg == "--picture")
        {
            request.picture = fileArgument (value);
        }
        else
        {
            return usage();
        }
    }
    if (positional.isEmpty() || positional.size() > 2)
        return usage();
    request.plugin = fileArgument (positional[0]);
    if (positional.size() == 2)
        request.input = fileArgument (positional[1]);
    // From here the command reader owns standard input and output, and its result is the exit
    // code. The summary below belongs to the other mode only.
    if (commands)
        return olvanto::host::runEditorCommands (request, std::cin, std::cout);

    const auto outcome = olvanto::host::runEditorSession (request);
    if (! outcome.succeeded)
        return fail (outcome.error);
    std::cout << "editor " << outcome.width << "x" << outcome.height << ", " << outcome.blocksPlayed << " blocks, "
              << outcome.noteOnsPlayed << " note-ons";
    if (request.picture)
        std::cout << ", picture " << request.picture->getFullPathName();
    std::cout << "\n";
    const auto census = [] (const olvanto::host::ProcessCensus& c)
    {
        return juce::String (c.threads) + " threads, " + juce::String (c.children) + " children, "
               + juce::String (c.residentKiB) + " KiB";
    };
    // Printing both readings lets growth in threads, child processes or memory between the first
    // and the last close be seen.
    std::cout << "after the first close: " << census (outcome.afterFirst) << "\n"
              << "after the last close (" << request.cycles << "): " << census (outcome.atEnd) << "\n";
    return 0;
}

// Chooses the command by the first word and passes the full list on, which is why the parsers skip
// args[0]. Only describe has its word count checked here; whatever matches no command ends in the
// usage text.
int run (const juce::StringArray& args)
{
    if (! args.isEmpty() && args[0] == "editor")
        return editor (args);
    if (args.size() == 2 && args[0] == "describe")
        return describe (args[1]);
    if (! args.isEmpty() && args[0] == "render")
        return render (args);
    if (! args.isEmpty() && args[0] == "stress")
        return stress (args);
    return usage();
}
} // namespace

// Sets up the process, runs one command and returns its exit code. The order matters: Xlib comes
// before JUCE, and JUCE before anything that loads a plug-in.
int main (int argc, char* argv[])
{
    // Must precede the JUCE initialiser on the next line, which may itself talk to the X server.
    olvanto::host::prepareXlibForPlugins();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    QuietLogger quietLogger;
    // JUCE keeps only the pointer and does not own the logger, so it is reset below before
    // quietLogger goes out of scope.
    juce::Logger::setCurrentLogger (&quietLogger);

    juce::StringArray args;
    // Skips the program's name, so that args[0] is the command, and reads each word as UTF-8 so
    // that paths keep their accents.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    const int result = run (args);

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
