// The costs that bound what a settings file or a stylesheet from outside can make the message thread do:
// parsing the worst settings files the reader still accepts (the largest number of distinct keys, the deepest
// nesting) beside an ordinary one, and reading an annotation from a megabyte of hostile stylesheet text, whose
// time should grow with the length only.
#include "web/themes/CssAnnotation.h"
#include "web/settings/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{
std::string ordinarySettings()
{
    return "{\r\n  \"themeFile\": \"Night.css\",\r\n  \"theme\": \"dark\"\r\n}";
}

/** As many distinct keys as fit under the size bound: each parsed key is added by a linear search. */
std::string mostKeys()
{
    std::string text = "{";
    for (int i = 0; text.size() + 16 < vorn::web::maxSettingsFileBytes; ++i)
        text += "\"k" + std::to_string (i) + "\":0,";
    text.back() = '}';
    return text;
}

std::string deepest()
{
    const auto depth = (size_t) vorn::web::maxSettingsNestingDepth;
    return "{\"a\":" + std::string (depth - 1, '[') + std::string (depth - 1, ']') + "}";
}

void parseSettings (benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        auto parsed = vorn::web::parseSettingsObject (text.data(), text.size());
        benchmark::DoNotOptimize (parsed);
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}

BENCHMARK_CAPTURE (parseSettings, ordinary, ordinarySettings());
BENCHMARK_CAPTURE (parseSettings, mostKeys, mostKeys());
BENCHMARK_CAPTURE (parseSettings, deepest, deepest());

/** A stylesheet of range(0) bytes made of the given piece repeated. */
void readAnnotation (benchmark::State& state, const char* piece)
{
    const auto text = juce::String::repeatedString (piece, (int) state.range (0) / (int) strlen (piece));
    for (auto _ : state)
    {
        auto value = vorn::web::readCssAnnotation (text, "theme");
        benchmark::DoNotOptimize (value);
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * state.range (0));
}

// Many empty tags in one comment without line feeds; many comments each with a tag that has no value.
BENCHMARK_CAPTURE (readAnnotation, tagsOnOneLine, "/* @theme @theme @theme ")->Range (1 << 14, 1 << 20);
BENCHMARK_CAPTURE (readAnnotation, emptyTagsInManyComments, "/* @theme */")->Range (1 << 14, 1 << 20);
BENCHMARK_CAPTURE (readAnnotation, blankLinesBeforeTags, "/*\n \n \n @theme \n")->Range (1 << 14, 1 << 20);
} // namespace
