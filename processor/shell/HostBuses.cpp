#include "processor/shell/HostBuses.h"

bool hostWantsMidiBuses (const juce::String& hostPath)
{
    // "Live " covers every Live version; the numbered names are kept as the rule lists them.
    static const char* const markers[] = { "Live 6",  "Live 7", "Live 8",  "Live 9", "Live 10",
                                           "Live 11", "Live ",  "SONAR 8", "SONAR",  "Cakewalk.exe" };
    for (auto* marker : markers)
        if (hostPath.contains (marker))
            return true;
    return false;
}
