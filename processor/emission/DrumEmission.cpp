// Drum hits: density thinning, velocities, lane notes on channel 10.
#include "processor/engine/Engine.h"

#include "processor/emission/DensityRanks.h"
#include "processor/emission/VelocityLaneTable.h"

namespace
{
constexpr int drumChannel = 10;
// Drum hits are one thirty-second note long.
constexpr int drumUnitsPerBar = 32;
// One of the 32 units in a bar is half of a sixteenth step, which is why the history length below
// is 0.5.
constexpr int drumHitUnits = 1;
constexpr double drumHitHistoryLength = 0.5;
} // namespace

int Engine::drawVelocity (int stepInBar, int lengthCode)
{
    // The row holds the probabilities of the low, mid and high levels. Taking them off u in turn
    // picks a level: with 0.2, 0.5, 0.3 and u = 0.6, the first leaves 0.4 and the second -0.1, so
    // mid is chosen.
    const auto& row = velocityLaneTable[velocityLaneRow (stepInBar, lengthCode)];
    const auto& c = links.cachedParameters;

    double u = groove.velocities().nextDouble();
    u -= row[0];
    if (u <= 0.0)
        return intValue (c.velocitylo);
    u -= row[1];
    if (u <= 0.0)
        return intValue (c.velocitymid);
    u -= row[2];
    if (u <= 0.0)
        return intValue (c.velocityhi);
    // Only the rounding of a row leaves anything over; the middle level is the safe answer.
    return intValue (c.velocitymid);
}

void Engine::emitDrumHits (int hitMask, int forcedMask, int defaultVelocity, const Position& position,
                           juce::MidiBuffer& midiOut, const StepTiming& timing, double sampleRate,
                           const int* laneVelocities)
{
    const int threshold = densityThreshold (plainValue (links.cachedParameters.density));
    // The double remainder keeps the index in 0..15 for a negative step too: -1 becomes 15.
    const int step = ((timing.stepInBar % 16) + 16) % 16;

    for (int lane = 0; lane < numDrumLanes; ++lane)
    {
        const int bit = 1 << lane;
        if ((forcedMask & bit) == 0)
        {
            // Forced lanes skip this test, so they sound even at Density 0. For the others,
            // Density 0.5 gives threshold 8: rank 7 sounds and rank 8 is dropped.
            if ((hitMask & bit) == 0 || densityRanks[firstDrumLaneDensityRow + lane][step] >= threshold)
                continue;
        }

        const int note = intValue (links.cachedParameters.note[(std::size_t) lane]);
        // A lane velocity of 0 means none was given for that lane.
        const int velocity = laneVelocities != nullptr && laneVelocities[lane] > 0 ? laneVelocities[lane]
                                                                                   : defaultVelocity;

        scheduleNote (drumChannel, note, velocity, position, midiOut, timing.sampleOffset, drumUnitsPerBar,
                      drumHitUnits, sampleRate, 0.0);
        links.generatedNotes.addNote (
            { (double) timing.step, drumHitHistoryLength, note, velocity, drumChannel, lane });
    }
}
