#include "processor/models/ModelCatalog.h"

#include "processor/models/LocaleIndependentCase.h"
#include "processor/models/Model.h"
#include "platform/files/RegularFileInputStream.h"
#include "platform/files/FolderEntries.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
constexpr const char* fourOnTheFloorTag = "4otf";

int voiceKindOfWord (const juce::String& word)
{
    for (int kind = drumsVoice; kind <= fxVoice; ++kind)
        if (word == voiceKeyName (kind))
            return kind;
    return -1;
}

juce::uint32 wordAt (const juce::uint8* at)
{
    return juce::ByteOrder::littleEndianInt (at);
}

/** The style names of a version-2 file, read from its header and the heads of its styles only; whatever
    cannot be read ends the list without failing. */
juce::StringArray readStyleNames (const juce::File& file)
{
    juce::StringArray names;
    // Only the header is read, so any size will do; a special file is not opened at all (a pipe would
    // hold the scan, and with it the host, until something writes to it).
    RegularFileInputStream in (file, std::numeric_limits<juce::int64>::max());
    if (! in.openedOk())
        return names;

    juce::uint8 header[16];
    if (in.read (header, sizeof (header)) != (int) sizeof (header) || std::memcmp (header, "VNOL", 4) != 0
        || wordAt (header + 4) != 2)
        return names;

    juce::uint8 countField[4];
    if (! in.setPosition (16 + static_cast<juce::int64> (wordAt (header + 12)))
        || in.read (countField, sizeof (countField)) != (int) sizeof (countField))
        return names;

    const auto styleCount = wordAt (countField);
    for (juce::uint32 s = 0; s < styleCount && names.size() < maxCatalogStyleNames; ++s)
    {
        juce::uint8 head[24];
        if (in.read (head, sizeof (head)) != (int) sizeof (head))
            break;
        names.add (readStyleName (head));

        const auto tables = 8 * (static_cast<juce::int64> (wordAt (head + 16)) + wordAt (head + 20));
        const auto expected = in.getPosition() + tables;
        if (! in.setPosition (expected) || in.getPosition() != expected)
            break;
    }
    return names;
}
} // namespace

juce::Array<juce::File> listFolderFiles (const juce::File& folder, const juce::String& pattern)
{
    juce::Array<juce::File> matches;
    if (! folder.isDirectory())
        return matches;
    // The framework matches wildcards with the platform's case rule; the file names of models and kits are
    // compared without case everywhere, and alike in every host's locale, so the folder is listed whole and
    // filtered here.
    const auto lowerPattern = localeIndependentLowerCase (pattern);
    for (const auto& file : vorn::listFolderEntries (folder))
        if (! file.isDirectory()
            && localeIndependentLowerCase (file.getFileName()).matchesWildcard (lowerPattern, false))
            matches.add (file);
    return matches;
}

std::optional<ModelInfo> readModelInfo (const juce::File& file)
{
    const auto tokens = juce::StringArray::fromTokens (localeIndependentLowerCase (file.getFileNameWithoutExtension()),
                                                       "_", "");
    if (tokens.size() < 2)
        return std::nullopt;

    ModelInfo info;
    info.file = file.getFullPathName();
    info.inputVoice = voiceKindOfWord (tokens[0]);
    info.outputVoice = voiceKindOfWord (tokens[1]);
    if (info.inputVoice < 0 || info.outputVoice < 0)
        return std::nullopt;

    juce::StringArray tags;
    for (int i = 2; i < tokens.size(); ++i)
    {
        if (tokens[i] == fourOnTheFloorTag)
            info.fourOnTheFloor = true;
        else
            tags.add (tokens[i]);
    }
    info.description = tags.joinIntoString (" ");
    info.styleNames = readStyleNames (file);
    return info;
}

bool modelInfoLess (const ModelInfo& a, const ModelInfo& b)
{
    if (a.inputVoice != b.inputVoice)
        return a.inputVoice < b.inputVoice;
    return std::strcmp (juce::File (a.file).getFileName().toRawUTF8(), juce::File (b.file).getFileName().toRawUTF8())
           < 0;
}

std::vector<ModelInfo> scanModelFolder (const juce::File& folder)
{
    std::vector<ModelInfo> catalog;
    for (const auto& file : listFolderFiles (folder, "*.bin"))
        if (auto info = readModelInfo (file))
            catalog.push_back (std::move (*info));
    std::sort (catalog.begin(), catalog.end(), modelInfoLess);
    return catalog;
}
