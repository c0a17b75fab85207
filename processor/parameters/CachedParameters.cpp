/*
 * Turns the tree's lookups by string into a struct of plain pointers, one per ID, so later reads
 * need no search by name. The tree must already hold its parameters when this runs. A null result
 * is stored as it is, and plainValue, intValue and boolValue dereference without a check, so an ID
 * looked up here has to be registered by createParameterLayout under the same spelling.
 */
#include "processor/parameters/CachedParameters.h"

#include "processor/parameters/ParameterIds.h"

CachedParameters CachedParameters::lookUp (const juce::AudioProcessorValueTreeState& tree)
{
    // Inside this function the lambda hides the static member of the same name. It holds the tree
    // by reference, which is enough because it is gone when the function returns.
    auto lookUp = [&tree] (const juce::String& id) { return tree.getParameter (id); };
    CachedParameters c;

    c.model = lookUp (ParameterIds::model);
    c.velocitylo = lookUp (ParameterIds::velocitylo);
    c.velocitymid = lookUp (ParameterIds::velocitymid);
    c.velocityhi = lookUp (ParameterIds::velocityhi);
    c.continuity = lookUp (ParameterIds::continuity);
    c.minduration = lookUp (ParameterIds::minduration);
    c.maxduration = lookUp (ParameterIds::maxduration);
    c.temperature = lookUp (ParameterIds::temperature);
    c.topp = lookUp (ParameterIds::topp);
    c.variation = lookUp (ParameterIds::variation);
    c.barboundary = lookUp (ParameterIds::barboundary);
    c.keepbars = lookUp (ParameterIds::keepbars);
    c.drumkit = lookUp (ParameterIds::drumkit);
    c.lock = lookUp (ParameterIds::lock);
    c.repeat = lookUp (ParameterIds::repeat);

    c.minnote = lookUp (ParameterIds::minnote);
    c.maxnote = lookUp (ParameterIds::maxnote);
    c.density = lookUp (ParameterIds::density);
    // The ID is joined just as in createParameterLayout, so slot i here and threshold i there
    // belong to the same drum class.
    for (size_t i = 0; i < c.minvel.size(); ++i)
        c.minvel[i] = lookUp (juce::String (ParameterIds::minvelPrefix) + drumClassIds[i]);
    for (size_t i = 0; i < c.note.size(); ++i)
        c.note[i] = lookUp (juce::String (ParameterIds::notePrefix) + drumLaneIds[i]);
    c.maxpoly = lookUp (ParameterIds::maxpoly);
    c.inversion = lookUp (ParameterIds::inversion);
    c.chordhold = lookUp (ParameterIds::chordhold);
    c.norest = lookUp (ParameterIds::norest);
    c.fourfloor = lookUp (ParameterIds::fourfloor);
    c.fourstyle = lookUp (ParameterIds::fourstyle);
    c.acidstyle = lookUp (ParameterIds::acidstyle);
    c.playeverybar = lookUp (ParameterIds::playeverybar);
    c.shiftbar = lookUp (ParameterIds::shiftbar);
    c.exportbars = lookUp (ParameterIds::exportbars);
    c.scalemode = lookUp (ParameterIds::scalemode);
    c.learnchannel = lookUp (ParameterIds::learnchannel);
    c.learnmode = lookUp (ParameterIds::learnmode);
    c.scaleroot = lookUp (ParameterIds::scaleroot);
    c.scale = lookUp (ParameterIds::scale);
    return c;
}
