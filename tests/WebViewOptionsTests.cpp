/*
 * Checks how the WebView2 user-data folder is built from a plugin name, two candidate roots and
 * the host executable's path, and that the base options carry that folder. The first two tests
 * pass their sources by hand and compare paths for equality. The last two use the one-argument
 * call, which takes its sources from the running process, so their expected values are worked out
 * at run time.
 */
#include "web/native/BaseOptions.h"
#include "web/native/WebViewDataFolder.h"

#include <gtest/gtest.h>

namespace
{
using vorn::web::getWebViewDataFolder;
using vorn::web::WebViewDataFolderSources;

// The two roots differ, so an expected path also tells which of them was chosen.
const juce::File localAppData ("/scratch/local");
const juce::File temporary ("/scratch/tmp");

// Both roots are filled in here, so each row of the table also shows the local folder winning over
// the temporary one.
WebViewDataFolderSources sourcesFor (const juce::String& hostExecutablePath)
{
    return { localAppData, temporary, hostExecutablePath };
}
} // namespace

TEST (WebViewDataFolder, LiesUnderTheRootInVornThePluginWebView2AndTheHostsName)
{
    struct Case
    {
        const char* hostExecutablePath;
        const char* expectedRelativePath; // below the local application-data folder
    };
    const Case cases[] = {
        { "/opt/Big Host/Big Host.exe", "Vorn/Vorn Olvanto/WebView2/Big Host" }, // two words with their blank
        { "/usr/bin/my.host.v2.bin", "Vorn/Vorn Olvanto/WebView2/my.host.v2" },  // up to the last dot
        { "/usr/bin/reaper", "Vorn/Vorn Olvanto/WebView2/reaper" },              // no extension
        { "/usr/bin/a:b?c.exe", "Vorn/Vorn Olvanto/WebView2/abc" },              // the legal-name step
        { "/usr/bin/<>|.exe", "Vorn/Vorn Olvanto/WebView2" },                    // emptied by the legal-name step
        { "/usr/bin/.exe", "Vorn/Vorn Olvanto/WebView2/Host" },                  // nothing before the dot
        { "", "Vorn/Vorn Olvanto/WebView2/Host" },
        { "bare.exe", "Vorn/Vorn Olvanto/WebView2/bare" }, // no folder in the path
    };

    // For "/usr/bin/a:b?c.exe" the extension goes first, leaving "a:b?c", and the legal-name step
    // then drops the colon and the question mark, giving "abc". The name "Host" stands in when
    // nothing is left before that step, not when the step itself empties the name.
    for (const auto& c : cases)
        EXPECT_EQ (getWebViewDataFolder ("Vorn Olvanto", sourcesFor (c.hostExecutablePath)),
                   localAppData.getChildFile (c.expectedRelativePath))
            << c.hostExecutablePath;
}

TEST (WebViewDataFolder, FallsBackToTheTemporaryFolderThenToAnEmptyRoot)
{
    EXPECT_EQ (getWebViewDataFolder ("P", { {}, temporary, "/usr/bin/host" }),
               temporary.getChildFile ("Vorn/P/WebView2/host"));
    // With both roots empty the relative part still follows a slash, so the result starts at the
    // file system's root.
    EXPECT_EQ (getWebViewDataFolder ("P", { {}, {}, "/usr/bin/host" }), juce::File ("/Vorn/P/WebView2/host"));
}

TEST (WebViewDataFolder, FromThisProcessUsesTheTemporaryFolderAndThisExecutableOnLinux)
{
    const auto executable = juce::File::getSpecialLocation (juce::File::hostApplicationPath);
    const auto expected = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("Vorn/Vorn Olvanto/WebView2")
                              .getChildFile (executable.getFileNameWithoutExtension());
    // Two parents up from the host's folder is "Vorn/Vorn Olvanto". It may be there from an
    // earlier run, so the test compares before and after instead of expecting it to be absent.
    const auto existedBefore = expected.getParentDirectory().getParentDirectory().exists();

    EXPECT_EQ (getWebViewDataFolder ("Vorn Olvanto"), expected);
    EXPECT_EQ (expected.getParentDirectory().getParentDirectory().exists(), existedBefore); // creates nothing
}

TEST (BaseOptions, WebView2WithTheDataFolderAndNativeIntegrationOtherwiseDefaults)
{
    const auto options = vorn::web::createBaseOptions ("Vorn Olvanto");
    using Options = vorn::webview::Options;

    EXPECT_EQ (options.getBackend(), Options::Backend::webview2);
    EXPECT_TRUE (options.getNativeIntegrationEnabled());

    const auto webView2 = options.getWinWebView2BackendOptions();
    // Comparing with a default-constructed object keeps the test valid if a default changes.
    const auto defaults = Options::WinWebView2 {};
    EXPECT_EQ (webView2.getUserDataFolder(), getWebViewDataFolder ("Vorn Olvanto"));
    EXPECT_EQ (webView2.getDLLLocation(), defaults.getDLLLocation());
    EXPECT_EQ (webView2.getIsStatusBarDisabled(), defaults.getIsStatusBarDisabled());
    EXPECT_EQ (webView2.getIsBuiltInErrorPageDisabled(), defaults.getIsBuiltInErrorPageDisabled());
    EXPECT_EQ (webView2.getBackgroundColour(), defaults.getBackgroundColour());

    EXPECT_TRUE (options.getUserAgent().isEmpty());
    EXPECT_FALSE (options.keepsPageLoadedWhenBrowserIsHidden());
    EXPECT_FALSE (options.getResourceProvider());
    EXPECT_TRUE (options.getNativeFunctions().empty());
    EXPECT_TRUE (options.getEventListeners().empty());
}
