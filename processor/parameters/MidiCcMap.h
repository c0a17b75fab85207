#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** One entry of the built-in MIDI control-change map: what a control-change number does.

    The map is filled once in the processor's constructor and read without a lock on the audio thread
    afterwards; only lastHigh changes, on the audio thread, and no other thread reads it.
*/
struct MidiCcBinding
{
    /** The value is written to the parameter scaled from 0..127 onto 0..1. */
    static constexpr int continuous = 0;
    /** The parameter is switched on from a value of 64, off below. */
    static constexpr int toggle = 1;
    /** The action runs when the value rises across 64. */
    static constexpr int trigger = 2;

    /** The parameter the control change sets; null when the entry sets none. */
    juce::RangedAudioParameter* parameter = nullptr;
    /** continuous, toggle or trigger. */
    int mode = continuous;
    /** Run by a trigger; must not block or allocate, it runs on the audio thread. */
    std::function<void()> action;
    /** Whether the last value handled for this entry was 64 or more. */
    bool lastHigh = false;
};

/** The number of control-change numbers, and so of map entries. */
inline constexpr int numMidiCcNumbers = 128;
