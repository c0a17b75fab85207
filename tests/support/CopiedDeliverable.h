#pragma once

#include <juce_core/juce_core.h>

namespace olvanto::test
{
/** A copy of a deliverable in a temporary folder, so that a models folder can be put beside it. The copy
    starts without the models the build lays beside the original (a VST3 bundle would carry them along), so
    that the test alone decides what its models folder holds. */
class CopiedDeliverable
{
public:
    explicit CopiedDeliverable (const juce::File& original)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("olvanto_e2e_" + juce::Uuid().toString())),
          plugin (folder.getChildFile (original.getFileName()))
    {
        folder.createDirectory();
        if (original.isDirectory())
            original.copyDirectoryTo (plugin);
        else
            original.copyFileTo (plugin);
        modelsFolder().deleteRecursively();
    }

    ~CopiedDeliverable() { folder.deleteRecursively(); }

    /** The module the host loads: the file itself, or the .so inside a VST3 bundle. */
    juce::File module() const
    {
        if (! plugin.isDirectory())
            return plugin;
        return plugin.getChildFile ("Contents/x86_64-linux")
            .getChildFile (plugin.getFileNameWithoutExtension() + ".so");
    }

    /** The models folder the plug-in reads: beside its module, named after it. */
    juce::File modelsFolder() const
    {
        return module().getParentDirectory().getChildFile (module().getFileNameWithoutExtension() + "_Models");
    }

    const juce::File folder;
    const juce::File plugin;
};
} // namespace olvanto::test
