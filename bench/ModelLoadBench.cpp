// Loading a large model (about 41 MB) in each file form, next to a plain read of the same file into a fresh
// buffer: versions 1 and 2 should cost about what the read costs, since they are read once into one
// allocation and checked in one pass. The files are written at start into a temporary folder.
#include "processor/models/ModelLoader.h"
#include "tools/modelwriter/ModelWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{
using namespace olvanto::modelwriter;

// Times three loaders against a plain file read, all on one synthetic trie that is written out in
// three forms. The first benchmark to call get() builds the trie and writes the files, and later
// ones reuse them. Each benchmark makes that call before its timing loop, so the writing is never
// measured. The folder is deleted when the static object is destroyed at program exit.
class LargeModelFiles
{
public:
    static const LargeModelFiles& get()
    {
        static const LargeModelFiles files;
        return files;
    }

    juce::File version1, version2, raw;

private:
    LargeModelFiles()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("olvanto_bench_" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        // Depth 6, eight children a node, 16 entries a node: 299593 nodes of 136 bytes.
        const auto trie = makeSyntheticTrie ({ 6, 8, 16 }, 1);

        Style acid;
        acid.name = "acid";
        Style four;
        four.name = "4/4";
        // Each style gets eight nodes, one per first-level child: for child 3, acid refers to the
        // node at path {3} and four to the one at {3, 1}. The offsets are computed from this same
        // trie, so they hold only for files written from it.
        for (std::uint32_t child = 1; child <= 8; ++child)
        {
            acid.addNode (packedNodeOffset (trie, { child }), { { 1.0f, child } });
            four.addNode (packedNodeOffset (trie, { child, 1 }), { { 1.0f, child } });
        }

        version1 = write ("drums_bass_v1.bin", writeVersion1 (trie));
        version2 = write ("drums_bass_v2.bin", writeVersion2 (trie, { acid, four }));
        raw = write ("drums_bass_raw.bin", writeRaw (trie));
    }

    ~LargeModelFiles() { folder.deleteRecursively(); }

    juce::File write (const char* name, const Bytes& bytes) const
    {
        auto file = folder.getChildFile (name);
        writeFile (file.getFullPathName().toStdString(), bytes);
        return file;
    }

    const juce::File folder;
};

void plainRead (benchmark::State& state)
{
    const auto& file = LargeModelFiles::get().version1;
    const auto size = static_cast<size_t> (file.getSize());
    for (auto _ : state)
    {
        // Plain new[] leaves the bytes uninitialised, where std::make_unique would zero them first
        // and add a second pass over the buffer to the baseline. Allocation and release both fall
        // inside the timed loop, as they do for the model in load().
        std::unique_ptr<char[]> buffer (new char[size]);
        auto* stream = std::fopen (file.getFullPathName().toRawUTF8(), "rb");
        const auto got = std::fread (buffer.get(), 1, size, stream);
        std::fclose (stream);
        benchmark::DoNotOptimize (buffer.get());
        if (got != size)
            state.SkipWithError ("short read");
    }
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * size));
}

// The form is a pointer to a member, so registering a benchmark names a file without creating the
// files.
void load (benchmark::State& state, juce::File LargeModelFiles::*form)
{
    const auto& file = LargeModelFiles::get().*form;
    ModelInfo entry;
    entry.file = file.getFullPathName();
    for (auto _ : state)
    {
        auto model = loadModel (entry);
        if (model == nullptr)
            state.SkipWithError ("the model did not load");
        // The model is destroyed at the end of each pass, so the time covers freeing it as well as
        // loading it.
        benchmark::DoNotOptimize (model.get());
    }
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * static_cast<size_t> (file.getSize())));
}

void checkBodyOnly (benchmark::State& state)
{
    ModelInfo entry;
    entry.file = LargeModelFiles::get().version1.getFullPathName();
    // Loaded once, outside the loop, so that only the check over the trie in memory is timed, with
    // no file access.
    const auto model = loadModel (entry);
    const auto bodySize = model->data.getSize() - 12;
    for (auto _ : state)
        benchmark::DoNotOptimize (isValidTrieBody (model->root, bodySize));
    // Counts the checked bytes only, 12 fewer per pass than the loaded data holds.
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * bodySize));
}
} // namespace

BENCHMARK (plainRead)->Name ("PlainFileRead")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (load, version1, &LargeModelFiles::version1)
    ->Name ("LoadModel/version1")
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (load, version2, &LargeModelFiles::version2)
    ->Name ("LoadModel/version2")
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (load, raw, &LargeModelFiles::raw)->Name ("LoadModel/raw")->Unit (benchmark::kMillisecond);
BENCHMARK (checkBodyOnly)->Name ("CheckTrieBody")->Unit (benchmark::kMillisecond);
