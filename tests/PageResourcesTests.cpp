// The resource provider over the page files compiled into the plug-in: every answer is checked against the
// bytes of the file it was built from, so the test holds for any content of the page files.
#include "editor/PageResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// These three folders are initialised at start-up in the order they are defined, so nodeModules
// has to come before pageModuleFolder, which is built from it.
const juce::File webuiFolder { OLVANTO_WEBUI_DIR };
const juce::File nodeModules { OLVANTO_NODE_MODULES_DIR };
const auto pageModuleFolder = nodeModules.getChildFile ("juce-framework-frontend-mirror");

/** The compiled-in files from outside webui/ by the path they are served under, with the file each is built
    from and the type it is served as. */
struct CompiledFile
{
    const char* name;
    juce::File source;
    const char* mimeType;
};

const CompiledFile compiledFiles[] = {
    { "check_native_interop.js", pageModuleFolder.getChildFile ("check_native_interop.js"), "text/javascript" },
    { "index.js", pageModuleFolder.getChildFile ("index.js"), "text/javascript" },
    { "InterVariable.woff2", nodeModules.getChildFile ("inter-ui/variable/InterVariable.woff2"), "font/woff2" },
};

/** Every file in webui/ and its sub-folders, by its path below webui/ with "/" between folders. */
std::vector<juce::String> webuiPaths()
{
    std::vector<juce::String> paths;
    for (const auto& entry : juce::RangedDirectoryIterator (webuiFolder, true, "*", juce::File::findFiles))
        paths.push_back (entry.getFile().getRelativePathFrom (webuiFolder).replaceCharacter ('\\', '/'));
    std::sort (paths.begin(), paths.end());
    return paths;
}

juce::String mimeTypeOf (const juce::String& path)
{
    if (path.endsWith (".html"))
        return "text/html";
    if (path.endsWith (".css"))
        return "text/css";
    if (path.endsWith (".js"))
        return "text/javascript";
    return {};
}

// An unreadable file is recorded as a failure, yet the function still returns what the block
// holds: the ASSERT macros can only be used where the function returns void.
std::vector<std::byte> bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
    const auto* data = static_cast<const std::byte*> (block.getData());
    // Copies the bytes out, since the block is destroyed on return.
    return { data, data + block.getSize() };
}

// The length comes from the vector, so a zero byte in the content does not end the string early.
std::string textOf (const std::vector<std::byte>& bytes)
{
    return { reinterpret_cast<const char*> (bytes.data()), bytes.size() };
}

/** Records what the provider hands on, and answers with marks of its own. */
struct Seams
{
    std::vector<juce::String> pagesRewritten;
    std::vector<juce::String> themeFilesAsked;

    // Each callback notes its argument and then answers something recognisable: the page gets a
    // prefix, a theme file gets its name inside the MIME type. A test can therefore tell which
    // route produced an answer and what was passed along it.
    std::optional<vorn::webview::Resource> get (const juce::String& path)
    {
        return PageResources::getResource (
            path,
            [this] (const juce::String& page)
            {
                pagesRewritten.push_back (page);
                return "rewritten:" + page;
            },
            [this] (const juce::String& name) -> std::optional<vorn::webview::Resource>
            {
                themeFilesAsked.push_back (name);
                return vorn::webview::Resource { {}, "theme/" + name };
            });
    }
};

// The page callback returns its text as it came and the theme callback finds nothing, so an answer
// can be compared directly with the source file.
std::optional<vorn::webview::Resource> unchanged (const juce::String& path)
{
    return PageResources::getResource (
        path, [] (const juce::String& page) { return page; },
        [] (const juce::String&) -> std::optional<vorn::webview::Resource> { return std::nullopt; });
}
} // namespace

TEST (PageResources, EveryCompiledInFileAnswersTheBytesOfItsSourceWithItsType)
{
    for (const auto& file : compiledFiles)
    {
        SCOPED_TRACE (file.name);
        // Checked first, so that a missing source file is reported as such and not as a difference
        // in bytes.
        ASSERT_TRUE (file.source.existsAsFile()) << file.source.getFullPathName();
        const auto answer = unchanged (juce::String ("/") + file.name);
        ASSERT_TRUE (answer.has_value());
        EXPECT_EQ (answer->mimeType, file.mimeType);
        // The page goes through the callback as a juce::String, so for OlvantoUI.html this also
        // shows that its text survives the conversion both ways.
        EXPECT_EQ (answer->data, bytesOf (file.source));
    }
}

TEST (PageResources, EveryFileOfThePageFolderIsCompiledInUnderItsPath)
{
    const auto paths = webuiPaths();
    ASSERT_GT (paths.size(), 5u);
    for (const auto& path : paths)
    {
        SCOPED_TRACE (path);
        const auto answer = unchanged ("/" + path);
        ASSERT_TRUE (answer.has_value()) << "add it to cmake/PageResources.cmake and editor/PageResources.cpp";
        EXPECT_EQ (answer->mimeType, mimeTypeOf (path));
        if (! path.endsWith (".html"))
        {
            EXPECT_EQ (answer->data, bytesOf (webuiFolder.getChildFile (path)));
        }
        // Folders before the page's own path are ignored, as for the files at the top.
        EXPECT_TRUE (unchanged ("/deep/er/" + path).has_value());
    }
}

TEST (PageResources, AFileInASubFolderIsFoundOnlyWithItsFolder)
{
    for (const auto& path : webuiPaths())
    {
        if (! path.containsChar ('/'))
            continue;
        SCOPED_TRACE (path);
        const auto name = path.fromLastOccurrenceOf ("/", false, false);
        if (! webuiFolder.getChildFile (name).existsAsFile())
        {
            EXPECT_FALSE (unchanged ("/" + name).has_value());
        }
    }
}

TEST (PageResources, TheFontAnswersAllOfItsBytes)
{
    const auto font = nodeModules.getChildFile ("inter-ui/variable/InterVariable.woff2");
    const auto answer = unchanged ("/InterVariable.woff2");
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ ((juce::int64) answer->data.size(), font.getSize());
    // The comparison below reads four bytes, so a shorter answer has to end the test here.
    ASSERT_GE (answer->data.size(), 4u);
    // A WOFF2 file begins with this signature.
    EXPECT_EQ (std::memcmp (answer->data.data(), "wOF2", 4), 0);
    EXPECT_EQ (answer->mimeType, "font/woff2");
}

TEST (PageResources, TheRootAndThePagesOwnNameAnswerThePageRewritten)
{
    const auto page = textOf (bytesOf (webuiFolder.getChildFile ("OlvantoUI.html")));
    // Once the query is cut and the folders are dropped, each path leaves either an empty name or
    // the page's own: "/?v=3" leaves nothing, "/a/b/OlvantoUI.html" leaves OlvantoUI.html.
    for (const auto* path : { "/", "/?v=3", "/?", "/OlvantoUI.html", "/OlvantoUI.html?dark=1", "/a/b/OlvantoUI.html",
                              "/vorn.js/" }) // an empty name after the last "/" is the page
    {
        SCOPED_TRACE (path);
        // A new object for each path, so the recorded calls start from none.
        Seams seams;
        const auto answer = seams.get (path);
        ASSERT_TRUE (answer.has_value());
        EXPECT_EQ (answer->mimeType, "text/html");
        ASSERT_EQ (seams.pagesRewritten.size(), 1u);
        EXPECT_EQ (seams.pagesRewritten[0].toStdString(), page);
        // The answer is the callback's return value and not the compiled-in text that went into
        // it.
        EXPECT_EQ (textOf (answer->data), "rewritten:" + page);
        EXPECT_TRUE (seams.themeFilesAsked.empty());
    }
}

TEST (PageResources, OnlyThePageIsRewrittenAndFoldersBeforeTheNameAreIgnored)
{
    Seams seams;
    // The query contains a slash of its own. Cutting at "?" first and then taking what follows the
    // last "/" gives vorn.js; the other way round would give "y".
    const auto answer = seams.get ("/deep/er/vorn.js?x=/y");
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->data, bytesOf (webuiFolder.getChildFile ("vorn.js")));
    EXPECT_TRUE (seams.pagesRewritten.empty());
    // A name without any folder, as the framework never sends it, is still the name.
    EXPECT_TRUE (unchanged ("vorn.js").has_value());
}

TEST (PageResources, ThemePathsGoToTheThemeFilesAloneWithTheQueryCut)
{
    // The asked column is what remains after "/themes/" and before the query. Nothing remaining
    // still counts as a question to the theme files, as the last row shows.
    const struct
    {
        const char* path;
        const char* asked;
    } cases[] = {
        { "/themes/Night.css", "Night.css" },
        { "/themes/Night.css?v=2", "Night.css" },
        { "/themes/vorn.js", "vorn.js" },             // never the compiled-in file of that name
        { "/themes/sub/Night.css", "sub/Night.css" }, // the theme files judge what follows
        { "/themes/", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        Seams seams;
        const auto answer = seams.get (c.path);
        ASSERT_EQ (seams.themeFilesAsked.size(), 1u);
        EXPECT_EQ (seams.themeFilesAsked[0], c.asked);
        ASSERT_TRUE (answer.has_value());
        // The type is the mark set by the callback, so the resource came through as the theme
        // files gave it.
        EXPECT_EQ (answer->mimeType, juce::String ("theme/") + c.asked);
    }
    // What the theme files answer is the answer, nothing found included.
    EXPECT_FALSE (unchanged ("/themes/Night.css").has_value());
}

TEST (PageResources, NamesMatchExactlyAndUnknownNamesAnswerNothing)
{
    // Near misses. "/themes" without its closing slash and "/Themes/" with a capital are not theme
    // paths, so the theme callback must not be asked. Letter case counts in file names too, ".."
    // is just an unknown name, and "%00" is not decoded or cut off to leave vorn.js.
    for (const auto* path : { "/themes", "/Themes/Night.css", "/vorn.JS", "/olvantoui.html", "/VORN.js", "/missing.js",
                              "/vorn", "/vorn_js", "/BinaryData.h", "/..", "/vorn.js%00" })
    {
        SCOPED_TRACE (path);
        Seams seams;
        const auto answer = seams.get (path);
        EXPECT_FALSE (answer.has_value());
        EXPECT_TRUE (seams.themeFilesAsked.empty());
    }
}
