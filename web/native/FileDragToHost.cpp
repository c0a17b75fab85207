#include "web/native/FileDragToHost.h"

namespace vorn::web
{
void dragFileToHost (vorn::webview::WebBrowserComponent& view, const juce::String& path,
                     vorn::webview::WebBrowserComponent::DragOutcome outcome)
{
    // Drop targets get a file URI made from the path as it is: a relative one would name nothing.
    if (! juce::File::isAbsolutePath (path))
    {
        outcome ("no file to drag");
        return;
    }
    view.startFileDrag (juce::File (path), std::move (outcome));
}
} // namespace vorn::web
