// The built-in MIDI control-change map of OlvantoAudioProcessor: filling it, and applying the control
// changes of each block's input.
#include "processor/shell/OlvantoAudioProcessor.h"

#include "processor/parameters/ParameterIds.h"

namespace
{
/** Controller values from this up count as high (switch on, trigger fires). */
constexpr int highThreshold = 64;
constexpr int controllerNumberNewGroove = 89;
/** With the value 1, asks for a new groove at the next bar line; read where it falls among the block's steps. */
constexpr int controllerNumberNewGrooveAtBar = 17;
} // namespace

void OlvantoAudioProcessor::setupMidiCcMap()
{
    using Mode = MidiCcBinding;

    bindCc (20, ParameterIds::continuity, Mode::continuous);
    bindCc (21, ParameterIds::topp, Mode::continuous);
    bindCc (22, ParameterIds::temperature, Mode::continuous);
    bindCc (23, ParameterIds::model, Mode::continuous);
    bindCc (24, ParameterIds::drumkit, Mode::continuous);
    bindCc (25, ParameterIds::lock, Mode::continuous);
    bindCc (26, ParameterIds::repeat, Mode::continuous);
    bindCc (27, ParameterIds::variation, Mode::continuous);
    bindCc (28, ParameterIds::maxpoly, Mode::continuous);
    bindCc (29, ParameterIds::inversion, Mode::continuous);
    bindCc (30, ParameterIds::playeverybar, Mode::continuous);
    bindCc (31, ParameterIds::density, Mode::continuous);

    bindCc (85, ParameterIds::chordhold, Mode::toggle);
    bindCc (86, ParameterIds::fourfloor, Mode::toggle);
    bindCc (87, ParameterIds::norest, Mode::toggle);
    bindCc (88, ParameterIds::acidstyle, Mode::toggle);

    auto& newGroove = ccBindings[static_cast<size_t> (controllerNumberNewGroove)];
    newGroove.parameter = nullptr;
    newGroove.mode = Mode::trigger;
    // Capturing only `this` keeps the function object in std::function's inline storage.
    newGroove.action = [this] { regenerateAction(); };
    newGroove.lastHigh = false;

    bindCc (90, ParameterIds::barboundary, Mode::toggle);
    bindCc (91, ParameterIds::keepbars, Mode::toggle);

    bindCc (102, ParameterIds::minduration, Mode::continuous);
    bindCc (103, ParameterIds::maxduration, Mode::continuous);
    bindCc (104, ParameterIds::minnote, Mode::continuous);
    bindCc (105, ParameterIds::maxnote, Mode::continuous);
    bindCc (106, ParameterIds::velocitylo, Mode::continuous);
    bindCc (107, ParameterIds::velocitymid, Mode::continuous);
    bindCc (108, ParameterIds::velocityhi, Mode::continuous);
    bindCc (109, ParameterIds::shiftbar, Mode::continuous);
    bindCc (110, ParameterIds::scaleroot, Mode::continuous);
    bindCc (111, ParameterIds::scale, Mode::continuous);
}

void OlvantoAudioProcessor::bindCc (int controllerNumber, const char* parameterId, int mode)
{
    auto& binding = ccBindings[static_cast<size_t> (controllerNumber)];
    binding.parameter = parameters.getParameter (parameterId);
    binding.mode = mode;
    binding.action = nullptr;
    binding.lastHigh = false;
}

void OlvantoAudioProcessor::regenerateAction()
{
    // Taken by the next block: a request made here never changes the block that is running.
    newGrooveRequested.exchange (true);
}

bool OlvantoAudioProcessor::applyTimedControlChange (const juce::MidiMessage& message)
{
    if (! message.isControllerOfType (controllerNumberNewGrooveAtBar) || message.getControllerValue() != 1)
        return false;

    engine.startNewGrooveAtNextBar();
    return true;
}

void OlvantoAudioProcessor::applyMidiCcMap (const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xf0) != 0xb0)
            continue;

        // A data byte with its top bit set is no valid control change; it must not index the map.
        const int controllerNumber = metadata.data[1];
        const int value = metadata.data[2];
        if (controllerNumber >= numMidiCcNumbers || value > 127)
            continue;

        auto& binding = ccBindings[static_cast<size_t> (controllerNumber)];
        if (binding.parameter == nullptr && ! binding.action)
            continue;

        const bool high = value >= highThreshold;
        switch (binding.mode)
        {
            case MidiCcBinding::continuous:
                if (binding.parameter != nullptr)
                    binding.parameter->setValueNotifyingHost (static_cast<float> (value) / 127.0f);
                break;

            case MidiCcBinding::toggle:
                if (binding.parameter != nullptr)
                    binding.parameter->setValueNotifyingHost (high ? 1.0f : 0.0f);
                break;

            case MidiCcBinding::trigger:
                if (high && ! binding.lastHigh && binding.action)
                    binding.action();
                break;

            default: break;
        }
        binding.lastHigh = high;
    }
}
