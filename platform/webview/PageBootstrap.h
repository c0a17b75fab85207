#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace vorn::webview
{
/** The script that gives a served page its native side (`window.__JUCE__` over the loopback server),
    and its placement in HTML answers. Pure functions: any thread. */
struct PageBootstrap
{
    /** A complete `<script>` element: the configuration (message and event URLs, the initialisation data)
        followed by the compiled-in bootstrap script. `config` is written as JSON with every "<" escaped,
        so no value can close the element. */
    static std::string makeScriptElement (const juce::var& config);

    /** `html` with `element` inserted before any other script: right after the opening head tag, or
        before an earlier script tag, or after the doctype when there is no head, else at the start. */
    static std::string insertIntoHtml (const std::string& html, const std::string& element);
};
} // namespace vorn::webview
