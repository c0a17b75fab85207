#pragma once

#include "platform/webview/WebBrowserComponent.h"

namespace vorn
{
/** The editor's web view: the page-integrating browser component as it is, built from its options. */
class FixedWebBrowserComponent : public vorn::webview::WebBrowserComponent
{
public:
    /** Message thread. */
    explicit FixedWebBrowserComponent (const vorn::webview::Options& webOptions)
        : vorn::webview::WebBrowserComponent (webOptions)
    {
    }
};
} // namespace vorn
