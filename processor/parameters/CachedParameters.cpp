/*
 * Fills a CachedParameters by asking a search function for the parameter of each table entry. Both
 * lookUp overloads hand their own search to one shared template and differ only in where it looks:
 * the state tree or a plain list. The pairing of field and table entry is therefore written once
 * and cannot differ between the two sources. An ID that the source lacks gives a null pointer, not
 * an error.
 */
#include "processor/parameters/CachedParameters.h"

#include "processor/parameters/ParameterTable.h"

namespace
{
/** Every pointer, each one lookUp (spec) for its table entry. */
template <typename LookUp>
CachedParameters lookUpEach (LookUp&& lookUp)
{
    // Each pointer starts as null, so a field added to the struct stays null until it also gets a
    // line here; the compiler does not report the gap.
    CachedParameters c;

    c.model = lookUp (ParameterTable::model);
    c.velocitylo = lookUp (ParameterTable::velocitylo);
    c.velocitymid = lookUp (ParameterTable::velocitymid);
    c.velocityhi = lookUp (ParameterTable::velocityhi);
    c.continuity = lookUp (ParameterTable::continuity);
    c.minduration = lookUp (ParameterTable::minduration);
    c.maxduration = lookUp (ParameterTable::maxduration);
    c.temperature = lookUp (ParameterTable::temperature);
    c.topp = lookUp (ParameterTable::topp);
    c.variation = lookUp (ParameterTable::variation);
    c.barboundary = lookUp (ParameterTable::barboundary);
    c.keepbars = lookUp (ParameterTable::keepbars);
    c.drumkit = lookUp (ParameterTable::drumkit);
    c.lock = lookUp (ParameterTable::lock);
    c.repeat = lookUp (ParameterTable::repeat);

    c.minnote = lookUp (ParameterTable::minnote);
    c.maxnote = lookUp (ParameterTable::maxnote);
    c.density = lookUp (ParameterTable::density);
    // The field's size sets the count, so the table's array needs at least as many entries, in the
    // same order.
    for (size_t i = 0; i < c.minvel.size(); ++i)
        c.minvel[i] = lookUp (*ParameterTable::minvel[i]);
    for (size_t i = 0; i < c.note.size(); ++i)
        c.note[i] = lookUp (*ParameterTable::note[i]);
    c.maxpoly = lookUp (ParameterTable::maxpoly);
    c.inversion = lookUp (ParameterTable::inversion);
    c.chordhold = lookUp (ParameterTable::chordhold);
    c.norest = lookUp (ParameterTable::norest);
    c.fourfloor = lookUp (ParameterTable::fourfloor);
    c.fourstyle = lookUp (ParameterTable::fourstyle);
    c.acidstyle = lookUp (ParameterTable::acidstyle);
    c.playeverybar = lookUp (ParameterTable::playeverybar);
    c.shiftbar = lookUp (ParameterTable::shiftbar);
    c.exportbars = lookUp (ParameterTable::exportbars);
    c.scalemode = lookUp (ParameterTable::scalemode);
    c.learnchannel = lookUp (ParameterTable::learnchannel);
    c.learnmode = lookUp (ParameterTable::learnmode);
    c.scaleroot = lookUp (ParameterTable::scaleroot);
    c.scale = lookUp (ParameterTable::scale);
    return c;
}
} // namespace

CachedParameters CachedParameters::lookUp (const juce::AudioProcessorValueTreeState& tree)
{
    return lookUpEach ([&tree] (const ParameterSpec& spec) { return tree.getParameter (spec.id); });
}

CachedParameters CachedParameters::lookUp (const std::vector<std::unique_ptr<juce::RangedAudioParameter>>& parameters)
{
    // The return type is spelled out because a raw pointer and nullptr would otherwise deduce to
    // two different types.
    return lookUpEach (
        [&parameters] (const ParameterSpec& spec) -> juce::RangedAudioParameter*
        {
            // Compares the text of the IDs, not their addresses; the first match wins.
            for (const auto& parameter : parameters)
                if (parameter->getParameterID() == spec.id)
                    return parameter.get();
            // plainValue dereferences without a check, so such a pointer must not be read through
            // it.
            return nullptr;
        });
}
