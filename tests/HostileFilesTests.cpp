// What a careful user's machine can hold in the models folder besides model files: files too large for the
// memory, links to devices, named pipes. Every one of them must fail like a bad file, never end or hold the host.
#include "processor/models/DrumKit.h"
#include "processor/models/ModelCatalog.h"
#include "processor/models/ModelLoader.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "platform/files/RegularFileInputStream.h"
#include "processor/models/ModelFileLimit.h"
#include "tests/support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace olvanto;

namespace
{
modelwriter::Bytes smallModel()
{
    modelwriter::Node root;
    root.path ({ Model::startToken }).add (0x101, 1.0f);
    return modelwriter::writeVersion1 (root);
}

modelwriter::Bytes smallKit()
{
    modelwriter::Node root;
    root.add (0x5, 1.0f);
    return modelwriter::writeKit (root, 0);
}

/** A file of the given size that holds bytes at its start and takes no disk space for the rest. */
juce::File sparseFile (const juce::File& file, const modelwriter::Bytes& head, juce::int64 size)
{
    file.replaceWithData (head.data(), head.size());
    EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) size), 0) << file.getFullPathName();
    return file;
}

class HostileFilesTest : public ::testing::Test
{
protected:
    test::TemporaryFolder folder;

    juce::File fifo (const char* name)
    {
        auto file = folder.folder.getChildFile (name);
        EXPECT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << name;
        fifos.add (file);
        return file;
    }

    juce::File link (const char* name, const juce::String& target)
    {
        auto file = folder.folder.getChildFile (name);
        EXPECT_EQ (::symlink (target.toRawUTF8(), file.getFullPathName().toRawUTF8()), 0) << name;
        return file;
    }

    /** Runs work, failing the test instead of hanging when it is still blocked after a generous bound: a
        reader held on one of the pipes is then released by opening the pipe's writing end. */
    template <typename Work>
    void runWithoutHanging (Work work)
    {
        auto done = std::async (std::launch::async, work);
        if (done.wait_for (std::chrono::seconds (20)) == std::future_status::ready)
            return done.get();

        ADD_FAILURE() << "blocked on a special file";
        for (const auto& file : fifos)
            if (const int writer = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);
        done.wait();
    }

private:
    juce::Array<juce::File> fifos;
};

/** Sets the process's locale for its lifetime, as a host does for itself, and puts the previous one back. */
struct ScopedLocale
{
    explicit ScopedLocale (const char* name) : previous (std::setlocale (LC_ALL, nullptr))
    {
        isSet = std::setlocale (LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale (LC_ALL, previous.c_str()); }

    const std::string previous;
    bool isSet = false;
};

ModelInfo entryOf (const juce::File& file)
{
    ModelInfo entry;
    entry.file = file.getFullPathName();
    return entry;
}
} // namespace

//==============================================================================
TEST_F (HostileFilesTest, ModelAndKitFilesAboveTheBoundAreRefusedBeforeTheyAreRead)
{
    // Sparse files: one just above the bound, one far above any memory. Their headers are valid, so
    // only the size refuses them, and nothing of their size may be allocated.
    auto header = smallModel();
    auto kitHeader = smallKit();
    for (const auto size : { maxModelFileBytes + 1, juce::int64 { 1 } << 40 })
    {
        const auto model = sparseFile (folder.folder.getChildFile ("drums_bass.bin"), header, size);
        const auto kit = sparseFile (folder.folder.getChildFile ("kit_general.bin"), kitHeader, size);
        EXPECT_EQ (RegularFileInputStream (model, maxModelFileBytes).getStatus(),
                   RegularFileInputStream::Status::tooLarge);

        EXPECT_EQ (loadModel (entryOf (model)), nullptr) << size;
        DrumKit drumKit;
        EXPECT_FALSE (loadDrumKit (kit, drumKit)) << size;
        EXPECT_EQ (drumKit.payload, nullptr);

        // The catalog lists it from its name; selecting it keeps whatever was loaded.
        const auto catalog = scanModelFolder (folder.folder);
        ASSERT_EQ (catalog.size(), 1u);
        OlvantoAudioProcessor processor { catalog };
        EXPECT_EQ (processor.currentModel, nullptr);
    }
}

// The sanitizers reserve far more address space than the limit below allows.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OLVANTO_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OLVANTO_UNDER_SANITIZER 1
#endif

#if ! defined(OLVANTO_UNDER_SANITIZER)
TEST_F (HostileFilesTest, AModelOrKitTheMemoryCannotHoldFailsToLoad)
{
    // Below the bound but above what this process may allocate: the allocation fails, and the load with it.
    // Run in a child process whose address space is limited.
    const auto model = sparseFile (folder.folder.getChildFile ("drums_bass.bin"), smallModel(), 768 << 20);
    const auto raw = sparseFile (folder.folder.getChildFile ("bass_fx.bin"), modelwriter::writeRaw ({}), 768 << 20);
    const auto kit = sparseFile (folder.folder.getChildFile ("kit_general.bin"), smallKit(), 768 << 20);
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            rlimit limit {};
            getrlimit (RLIMIT_AS, &limit);
            limit.rlim_cur = (rlim_t) 512 << 20;
            setrlimit (RLIMIT_AS, &limit);
            DrumKit drumKit;
            const bool refused = loadModel (entryOf (model)) == nullptr && loadModel (entryOf (raw)) == nullptr
                                 && ! loadDrumKit (kit, drumKit);
            std::_Exit (refused ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}
#endif

TEST_F (HostileFilesTest, SpecialFilesInTheModelsFolderFailLikeBadFiles)
{
    // A kit and a model that are links to an endless device, a kit and a model that are named pipes no one
    // writes to, and beside them one good model and one good kit reached through links.
    const auto good = folder.write ("store/model.bin", smallModel());
    const auto goodKit = folder.write ("store/kit.bin", smallKit());
    link ("kit_general.bin", "/dev/zero");
    link ("bass_fx.bin", "/dev/zero");
    fifo ("kit_house.bin");
    fifo ("drums_bass.bin");
    link ("melody_fx.bin", good.getFullPathName());
    link ("kit_breaks.bin", goodKit.getFullPathName());

    runWithoutHanging (
        [&]
        {
            const auto catalog = scanModelFolder (folder.folder);
            ASSERT_EQ (catalog.size(), 3u) << "listed from their names, as any file that cannot be read";
            EXPECT_EQ (juce::File (catalog[0].file).getFileName(), "drums_bass.bin");
            EXPECT_EQ (juce::File (catalog[1].file).getFileName(), "bass_fx.bin");
            EXPECT_EQ (juce::File (catalog[2].file).getFileName(), "melody_fx.bin");
            for (const auto& entry : catalog)
                EXPECT_TRUE (entry.styleNames.isEmpty());

            EXPECT_EQ (loadModel (catalog[0]), nullptr);
            EXPECT_EQ (loadModel (catalog[1]), nullptr);
            EXPECT_NE (loadModel (catalog[2]), nullptr) << "a link to a regular file is followed";

            // As the constructor does it: the model of the first entry, then the kits.
            OlvantoAudioProcessor processor { catalog };
            EXPECT_EQ (processor.currentModel, nullptr);
            processor.loadDrumKits (folder.folder);
            EXPECT_EQ (processor.drumKits[0].payload, nullptr);
            EXPECT_EQ (processor.drumKits[1].payload, nullptr);
            EXPECT_NE (processor.drumKits[2].payload, nullptr);
            processor.selectModel (2);
            EXPECT_NE (processor.currentModel, nullptr);
        });
}

TEST_F (HostileFilesTest, TheStreamReadsNoMoreThanTheSizeItOpenedWith)
{
    const auto file = folder.write ("drums_bass.bin", smallModel());
    RegularFileInputStream in (file, 1000);
    ASSERT_TRUE (in.openedOk());
    const auto size = in.getTotalLength();
    EXPECT_EQ (size, file.getSize());

    // The file grows after it was opened: the stream still ends where the file ended then.
    juce::FileOutputStream (file).writeRepeatedByte (7, 500);
    juce::MemoryBlock block;
    EXPECT_EQ ((juce::int64) in.readIntoMemoryBlock (block), size);
    EXPECT_TRUE (in.isExhausted());
    EXPECT_EQ (in.read (block.getData(), 1), 0);

    EXPECT_FALSE (in.setPosition (size + 1) && in.getPosition() == size + 1) << "no seeking past the end";
    EXPECT_EQ (RegularFileInputStream (folder.folder, 1000).getStatus(),
               RegularFileInputStream::Status::notRegularFile);
    EXPECT_EQ (RegularFileInputStream (folder.folder.getChildFile ("missing.bin"), 1000).getStatus(),
               RegularFileInputStream::Status::notRegularFile);
    EXPECT_EQ (RegularFileInputStream (file, 10).getStatus(), RegularFileInputStream::Status::tooLarge);
}

TEST_F (HostileFilesTest, FileNamesReadTheSameInEveryHostLocale)
{
    // Without a Unicode locale the C library maps only ASCII letters; a UTF-8 host maps the others too.
    const auto model = folder.write (juce::CharPointer_UTF8 ("drums_bass_\xc3\x89T\xc3\x89_Live.bin"), smallModel());
    folder.write ("KIT_GENERAL.BIN", smallKit());
    for (const auto* locale : { "C", "C.UTF-8" })
    {
        const ScopedLocale scoped (locale);
        ASSERT_TRUE (scoped.isSet) << locale;

        const auto info = readModelInfo (model);
        ASSERT_TRUE (info.has_value()) << locale;
        EXPECT_EQ (info->description, juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 live"))) << locale;
        EXPECT_EQ (info->getDisplayName(),
                   juce::String (juce::CharPointer_UTF8 ("Drums \xe2\x86\x92 Bass \xc2\xb7 \xc3\x89t\xc3\xa9 live")))
            << locale;
        EXPECT_EQ (listFolderFiles (folder.folder, "kit_general.bin").size(), 1) << locale;
    }
}
