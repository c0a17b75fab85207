/*
 * Builds the text shown for voices and models, plus the voice keys derived from it.
 */
#include "processor/models/ModelInfo.h"

#include "processor/models/LocaleIndependentCase.h"

juce::String voiceDisplayName (int kind)
{
    switch (kind)
    {
        case drumsVoice: return "Drums";
        case bassVoice: return "Bass";
        case melodyVoice: return "Melody";
        case fxVoice: return "FX";
        default: return {};
    }
}

juce::String voiceKeyName (int kind)
{
    // Derived from the display text, so rewording a voice name also changes its protocol key.
    return localeIndependentLowerCase (voiceDisplayName (kind));
}

juce::String ModelInfo::getDisplayName() const
{
    auto name = voiceDisplayName (inputVoice) + " " + juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")) + " "
                + voiceDisplayName (outputVoice);
    if (fourOnTheFloor)
        name << " 4/4";
    // Only the first character is raised: "lakh swing" is shown as "Lakh swing".
    if (description.isNotEmpty())
        name << juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "))
             << localeIndependentUpperCase (description.substring (0, 1)) << description.substring (1);
    return name;
}
