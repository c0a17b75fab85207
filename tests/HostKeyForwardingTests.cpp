#include "web/native/HostKeyForwarding.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using vorn::keys::NativeWindow;

/** A window system made of a parent map and an owner map that records what is posted. Its scan code
    of a key is the key's code plus 100, so the test sees which key the code came from. */
class RecordingKeyPostingSystem : public vorn::keys::KeyPostingSystem
{
public:
    struct Post
    {
        NativeWindow target;
        bool down;
        std::uint32_t virtualKey;
        std::uint32_t keyData;
    };

    // Both maps lead from a window to the one it hangs on. Left empty, they describe a lone
    // top-level window without an owner.
    std::map<NativeWindow, NativeWindow> parents, owners;
    std::vector<Post> posts;

    NativeWindow getParent (NativeWindow window) override { return lookUp (parents, window); }
    NativeWindow getOwner (NativeWindow window) override { return lookUp (owners, window); }
    std::uint32_t mapVirtualKeyToScanCode (std::uint32_t virtualKey) override { return virtualKey + 100; }

    bool postKeyMessage (NativeWindow target, bool down, std::uint32_t virtualKey, std::uint32_t keyData) override
    {
        posts.push_back ({ target, down, virtualKey, keyData });
        return true;
    }

private:
    static NativeWindow lookUp (const std::map<NativeWindow, NativeWindow>& links, NativeWindow window)
    {
        // A window without an entry yields 0, which stands for no window. Looking it up with find
        // leaves the test's links unchanged.
        const auto found = links.find (window);
        return found == links.end() ? 0 : found->second;
    }
};

// The handles differ from each other and from 0, so a wrong target can't pass for the expected
// one.
constexpr NativeWindow editorWindow = 10, hostFrame = 20, hostTopLevel = 30, hostMainWindow = 40;
} // namespace

TEST (HostKeyForwarding, KeyNamesMapToTheTableCodes)
{
    struct Case
    {
        const char* keyName;
        std::uint32_t code;
    };
    // Single letters map to their upper-case code, while longer names must match exactly: "Enter"
    // gives 13, but "enter" falls back to 32 like other unlisted names.
    const Case cases[] = {
        { "Enter", 13 },   { "Return", 13 },   { "Escape", 27 }, { "Tab", 9 }, { "a", 65 },     { "A", 65 },
        { "z", 90 },       { "Z", 90 },        { "0", 48 },      { "9", 57 },  { "enter", 32 }, { "Space", 32 },
        { "ArrowUp", 32 }, { "", 32 },         { " ", 32 },      { "-", 32 },  { "ab", 32 },    { "ESCAPE", 32 },
        { "tab", 32 },     { "\xc3\xa9", 32 }, // a letter outside A to Z
    };

    for (const auto& c : cases)
    {
        RecordingKeyPostingSystem system;
        // The names are decoded as UTF-8, so the last case arrives as one character and not as
        // two.
        vorn::web::forwardKeyFromWindow (editorWindow, juce::String::fromUTF8 (c.keyName), true, system);
        ASSERT_EQ (system.posts.size(), 1u) << c.keyName;
        EXPECT_EQ (system.posts[0].virtualKey, c.code) << '"' << c.keyName << '"';
        // The shift keeps the bits above the scan code too, so this also requires them to be clear
        // on a press: "a" gives 65 + 100 = 165 and nothing more.
        EXPECT_EQ (system.posts[0].keyData >> 16, c.code + 100) << c.keyName;
    }
}

TEST (HostKeyForwarding, PressCarriesOneAndReleaseTheTransitionBits)
{
    RecordingKeyPostingSystem system;
    vorn::web::forwardKeyFromWindow (editorWindow, "A", true, system);
    vorn::web::forwardKeyFromWindow (editorWindow, "A", false, system);

    ASSERT_EQ (system.posts.size(), 2u);
    EXPECT_TRUE (system.posts[0].down);
    EXPECT_EQ (system.posts[0].keyData, (165u << 16) | 1u);
    EXPECT_FALSE (system.posts[1].down);
    // Release sets bits 30 and 31 on top of the press value: 0x00A50001 becomes 0xC0A50001.
    EXPECT_EQ (system.posts[1].keyData, (165u << 16) | 0xC0000001u);
    EXPECT_EQ (system.posts[1].keyData & 0xffffu, 1u);
}

TEST (HostKeyForwarding, GoesToTheOutermostWindowOrItsOwner)
{
    struct Case
    {
        const char* name;
        std::map<NativeWindow, NativeWindow> parents, owners;
        NativeWindow expectedTarget;
    };
    // In the last case the walk goes 10, 20, 30 and then to 30's owner, 40; 99 and 98 would show
    // up as the target if an owner were followed too early.
    const Case cases[] = {
        { "a top-level editor window", {}, {}, editorWindow },
        { "an editor inside the host's windows",
          { { editorWindow, hostFrame }, { hostFrame, hostTopLevel } },
          {},
          hostTopLevel },
        { "an owned top-level editor window", {}, { { editorWindow, hostMainWindow } }, hostMainWindow },
        { "an editor inside an owned window",
          { { editorWindow, hostFrame }, { hostFrame, hostTopLevel } },
          { { hostTopLevel, hostMainWindow },
            { editorWindow, 99 },
            { hostFrame, 98 } }, // only the outermost's owner counts
          hostMainWindow },
    };

    for (const auto& c : cases)
    {
        RecordingKeyPostingSystem system;
        system.parents = c.parents;
        system.owners = c.owners;
        vorn::web::forwardKeyFromWindow (editorWindow, "Escape", true, system);
        ASSERT_EQ (system.posts.size(), 1u) << c.name;
        EXPECT_EQ (system.posts[0].target, c.expectedTarget) << c.name;
    }
}

TEST (HostKeyForwarding, NothingIsPostedWithoutAWindow)
{
    RecordingKeyPostingSystem system;
    vorn::web::forwardKeyFromWindow (0, "A", true, system);

    juce::Component editor, parent;
    parent.addAndMakeVisible (editor);
    vorn::web::forwardKeyToHost (editor, "A", true, system); // its top-level component is not on the desktop
    // This overload takes no recorder, so here the call only has to return.
    vorn::web::forwardKeyToHost (editor, "A", true);

    EXPECT_TRUE (system.posts.empty());
}
