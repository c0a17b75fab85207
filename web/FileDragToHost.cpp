#include "web/FileDragToHost.h"

namespace vorn::web
{
void dragFileToHost (const juce::String& path)
{
    // Drop targets get a file URI made from the path as it is: a relative one would name nothing.
    if (! juce::File::isAbsolutePath (path))
        return;

    juce::DragAndDropContainer::performExternalDragDropOfFiles (juce::StringArray (path), false, nullptr, nullptr);
}
} // namespace vorn::web
