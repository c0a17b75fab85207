// olvanto-host: a headless plug-in host for the project's checks and demos.
//
//   olvanto-host describe <plug-in>    prints what a host sees of a VST3 bundle or VST2 file

#include "tools/host/PluginHost.h"

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: olvanto-host describe <plugin.vst3 | plugin.so>\n";
    return 2;
}

int describe (const juce::String& path)
{
    juce::String error;
    auto plugin = olvanto::host::loadPlugin (juce::File::getCurrentWorkingDirectory().getChildFile (path), 48000.0,
                                             512, error);
    if (plugin == nullptr)
    {
        std::cerr << "olvanto-host: " << error << "\n";
        return 1;
    }
    std::cout << olvanto::host::describePlugin (*plugin);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.size() == 2 && args[0] == "describe")
        return describe (args[1]);
    return usage();
}
