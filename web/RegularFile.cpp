#include "web/RegularFile.h"

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace vorn::web
{
bool isRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    // Pipes and devices have no place in the file system's folders there.
    return file.existsAsFile();
#else
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
}
} // namespace vorn::web
