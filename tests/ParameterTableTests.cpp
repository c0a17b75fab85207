/*
 * Ties the parameter table to what has to agree with it: the processor's layout, the drum
 * vocabulary's IDs, names and default notes, and the lists behind the fixed choices. Layout and
 * drum entries are compared index by index, so table order counts as well as content. The editor's
 * relays are checked by their number per kind.
 */
#include "processor/parameters/ParameterTable.h"
#include "processor/parameters/ParameterText.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/tokens/DrumVocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
TEST (ParameterTable, IdsAreUnique)
{
    std::set<std::string> ids;
    // The second member of insert's result is false when the ID is already in the set, so the
    // later of two equal IDs is the one that fails.
    for (const auto* spec : ParameterTable::all)
        EXPECT_TRUE (ids.insert (spec->id).second) << spec->id;
}

TEST (ParameterTable, LayoutHasEveryEntryInTableOrder)
{
    OlvantoAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ ((size_t) parameters.size(), ParameterTable::all.size());
    for (size_t i = 0; i < ParameterTable::all.size(); ++i)
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), ParameterTable::all[i]->id);
        EXPECT_EQ (ranged->getName (100), ParameterTable::all[i]->name);
    }
}

// The drum entries spell out what the drum vocabulary builds them from.
TEST (ParameterTable, DrumEntriesFollowTheDrumVocabulary)
{
    for (size_t i = 0; i < ParameterTable::minvel.size(); ++i)
    {
        EXPECT_EQ (std::string (ParameterTable::minvel[i]->id), std::string ("minvel") + drumClassIds[i]);
        EXPECT_EQ (std::string (ParameterTable::minvel[i]->name), std::string (drumClassNames[i]) + " Threshold");
    }
    // note, drumLaneIds, drumLaneNames and defaultDrumNotes run in parallel, so a lane has to hold
    // the same index in all four.
    for (size_t i = 0; i < ParameterTable::note.size(); ++i)
    {
        EXPECT_EQ (std::string (ParameterTable::note[i]->id), std::string ("note") + drumLaneIds[i]);
        EXPECT_EQ (std::string (ParameterTable::note[i]->name), std::string (drumLaneNames[i]) + " Note");
        EXPECT_EQ ((int) ParameterTable::note[i]->defaultValue, defaultDrumNotes[i]);
    }
}

// Where a choice's list is fixed, the entry's range is the list's index range (the page's tests read it).
TEST (ParameterTable, FixedChoiceRangesMatchTheirLists)
{
    // Indices start at 0, so the last is count - 1: the 12 pitch classes give scaleroot 0 to 11.
    auto expectIndexRange = [] (const ParameterSpec& spec, int count)
    {
        EXPECT_EQ ((int) spec.min, 0) << spec.id;
        EXPECT_EQ ((int) spec.max, count - 1) << spec.id;
    };
    expectIndexRange (ParameterTable::minnote, makeNoteNames().size());
    expectIndexRange (ParameterTable::maxnote, makeNoteNames().size());
    expectIndexRange (ParameterTable::exportbars, exportBarsChoices.size());
    expectIndexRange (ParameterTable::scalemode, scaleModeChoices.size());
    expectIndexRange (ParameterTable::learnmode, learnModeChoices.size());
    expectIndexRange (ParameterTable::scaleroot, pitchClassNames.size());
}

TEST (ParameterTable, RelayCountsAreTheEditors)
{
    // The counts add up to 47; moving an entry from one of these kinds to another lowers one count
    // and raises another.
    EXPECT_EQ (ParameterTable::countRelays (RelayKind::slider), 36u);
    EXPECT_EQ (ParameterTable::countRelays (RelayKind::toggle), 6u);
    EXPECT_EQ (ParameterTable::countRelays (RelayKind::comboBox), 5u);
}
} // namespace
