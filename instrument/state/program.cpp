#include "instrument/state/program.h"

#include "dsp/lookupTables.h"
#include "instrument/files/byteSwap.h"
#include "instrument/files/config.h"
#include "instrument/midi/chanMIDI.h"
#include "instrument/state/paramSpace.h"

#include <algorithm>
#include <cmath>
#include <span>

tProgram defaultProgram;

namespace {

static_assert(tProgram::numParams == prm::numParams && tProgram::numChans == prm::numChans);

// Default values, one table per part of the index space, in index order.

constexpr float globalDefaults[prm::numGlobal] = {
    0.7071068f,  // "Master.Volume": 0 dB
    0.5f,        // "Master.Tune": no detune
    0.5f,        // "Master.Transpose": 0 semitones
    0.12414467f, // "Master.Voice Limit": 128 voices
    1.0f,        // "Master.IFX.On/off"
    0.0f,        // "Priority Mode"
    0.0f,        // the editor's page: mixer
    1.0f,        // "SFX.Chorus.On/off"
    1.0f,        // "SFX.Reverb.On/off"
    0.0f,        // "SFX.Chorus.Rate"
    1.0f,        // "SFX.Chorus.Width"
    1.0f,        // "SFX.Chorus.Spread"
    0.7071068f,  // "SFX.Chorus.Level"
    0.0f,        // "SFX.Reverb.Pre-delay"
    0.25f,       // "SFX.Reverb.Time"
    0.5f,        // "SFX.Reverb.Tone"
    0.5f,        // "SFX.Reverb.Level"
};

// Locals 17..36. The mode (local 17) is the caller's: the other values follow it.
constexpr int localMode = prm::commonFirst;
constexpr float commonDefaults[prm::numCommon] = {
    0.0f,       // "Chan.Mode": not written
    0.0f,       // "Chan.On/off"
    0.0f,       // "Chan.Link"
    0.7071068f, // "Chan.Volume": 0 dB
    0.5f,       // "Chan.Pan": centre
    0.25f,      // "Chan.Voice Limit": 16 voices
    0.5f,       // "Chan.Transpose": 0 semitones
    0.0f,       // "Chan.Output Bus": main
    0.0f,       // "Chan.SFX.Chorus"
    0.3f,       // "Chan.SFX.Reverb"
    0.0f,       // "IFX.1.On/off"
    0.0f,       // "IFX.2.On/off"
    0.0f,       // "IFX.1.Type"
    0.0f,       // "IFX.2.Type"
    0.5f,       // "IFX.1.Param.1"
    0.5f,       // "IFX.1.Param.2"
    0.5f,       // "IFX.1.Param.3"
    0.5f,       // "IFX.2.Param.1"
    0.5f,       // "IFX.2.Param.2"
    0.5f,       // "IFX.2.Param.3"
};

// Locals 37..47.
constexpr float seqDefaults[prm::numSeq] = {
    0.0f,        // "Seq.On"
    0.5f,        // "Seq.Note Order": "Note Up"
    0.5714286f,  // "Seq.Rate": "1/16"
    0.0f,        // "Seq.Triplet"
    0.0f,        // "Seq.Swing"
    0.23809524f, // "Seq.Length": 16 steps
    0.0f,        // "Seq.Part"
    0.0f,        // "Seq.Sync"
    0.0f,        // "Seq.Latch"
    1.0f,        // "Seq.Root Pitch": off
    1.0f,        // "Seq.Vel.Amount"
};

// Every step plays code 52 at volume 0; every lane is on and based on the first held key.
constexpr float stepCodeDefault = 1.0f;
constexpr float stepVolumeDefault = 0.0f;
constexpr float laneOnDefault = 1.0f;
constexpr float laneBaseDefault = 0.969697f;

// Locals 698..743 of a melody channel; its locals 744..1,805 stay 0.
constexpr float melodyDefaults[prm::numMelody] = {
    0.0f,         // "Key Range.Low"
    1.0f,         // "Key Range.High"
    0.0f,         // "Velocity Range.Low"
    1.0f,         // "Velocity Range.High"
    0.0f,         // "Glide.Time"
    0.0f,         // "Glide.Auto"
    0.083333336f, // "Pitch Bend Range": 2 semitones
    0.0f,         // "LFO.Wave": "SIN hi-lo"
    0.36817f,     // "LFO.Rate": 2.5 Hz
    1.0f,         // "LFO.Key Sync"
    0.0f,         // "LFO.BPM Sync"
    0.5f,         // "LFO.Level"
    0.0f,         // "LFO.Delay Time"
    0.0f,         // "LFO.Attack Time"
    0.0f,         // "Osc.1.Wave": none
    0.0f,         // "Osc.2.Wave": none
    0.5f,         // "Osc.1.Semitone"
    0.5f,         // "Osc.2.Semitone"
    0.5f,         // "Osc.1.Finetone"
    0.5f,         // "Osc.2.Finetone"
    0.5f,         // "Osc.Mix"
    0.125f,       // "Osc.LFO Amount"
    0.0f,         // "Filter.Slope": slope 1
    1.0f,         // "Filter.Cutoff"
    0.0f,         // "Filter.Resonance"
    0.0f,         // "Filter.Mix"
    0.0f,         // "Filter.Env.A"
    0.0f,         // "Filter.Env.D"
    1.0f,         // "Filter.Env.S"
    1.0f,         // "Filter.Env.R"
    0.5f,         // "Filter.Env.Amount"
    0.0f,         // "Filter.Env.Vel.Amount"
    0.0f,         // "Filter.LFO Amount"
    0.5f,         // "Filter.Kbd.Tracking"
    0.0f,         // "Amp.Env.A"
    0.0f,         // "Amp.Env.D"
    1.0f,         // "Amp.Env.S"
    0.0f,         // "Amp.Env.R"
    0.9f,         // "Amp.Env.Vel.Amount"
    0.0f,         // "Arp.On/off"
    0.0f,         // "Arp.KeySync"
    0.75f,        // "Arp.GateTime"
    0.0f,         // "Arp.Latch"
    0.0f,         // "Arp.Pattern": "Up"
    0.5882353f,   // "Arp.Rate": "1/16"
    0.0f,         // "Arp.Octave": 1 octave
};

// The 17 values of each of the 65 drum slots.
constexpr float drumSlotDefaults[prm::drumSlotSize] = {
    0.0f,       // "Osc.Wave": none
    0.0f,       // "Osc.Reverse"
    0.5f,       // "Osc.Semitone"
    0.5f,       // "Osc.Finetone"
    1.0f,       // "Filter.Cutoff"
    0.0f,       // "Filter.Resonance"
    0.0f,       // "Filter.Vel.Amount"
    0.7071068f, // "Amp.Volume": 0 dB
    0.5f,       // "Amp.Pan"
    0.0f,       // "Amp.Env.A"
    1.0f,       // "Amp.Env.R"
    0.0f,       // "Amp.Env.Hold"
    0.95f,      // "Amp.Env.Vel.Amount"
    0.0f,       // "Mute Group"
    0.0f,       // "To IFX"
    0.5f,       // "SFX.Chorus"
    0.5f,       // "SFX.Reverb"
};

// Locals 1,803..1,805 of a drum channel.
constexpr float drumCommonDefaults[prm::numDrumCommon] = {
    0.0f, // "Key Range.Low"
    1.0f, // "Key Range.High"
    0.0f, // "MIDI Select"
};

// Writes values to the locals from firstLocal on of channel ch.
void setLocals(tProgram& program, int ch, int firstLocal, std::span<const float> values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        program.setParamValue(prm::chanIndex(ch, firstLocal + static_cast<int>(i)), values[i]);
    }
}

constexpr float tempoDefault = 120.0f;
constexpr uint32_t pageLast = 4;
constexpr int32_t centsLimit = 99; // the renderer's cent table covers -99..99
constexpr uint16_t categoryLast = 999;

void terminate(char (&text)[tProgram::nameSize]) {
    text[tProgram::nameSize - 1] = '\0';
}

} // namespace

void buildDefaultProgram(tProgram& program) {
    std::memset(&program, 0, sizeof program);
    program.endian = programEndianOwn;
    program.version = programVersion;
    for (int i = 0; i < prm::numGlobal; ++i) {
        program.setParamValue(i, globalDefaults[i]);
    }
    for (int ch = 0; ch < prm::numChans; ++ch) {
        program.setParamValue(prm::chanIndex(ch, localMode), ch == rhythmChan ? 1.0f : 0.0f);
        buildDefaultChanProgram(program, ch);
    }
    program.setParamValue(prm::chanIndex(0, localMode + 1), 1.0f); // channel 1 is on
    program.tempo = tempoDefault;
    program.tempoSync = 1;
    program.spare = 1;
}

void buildDefaultChanProgram(tProgram& program, int ch) {
    if (ch < 0 || ch >= prm::numChans) return;
    tProgram::tChan& record = program.chan[ch];
    std::memset(&record, 0, sizeof record);
    record.patch = -1;

    const float mode = program.paramValue(prm::chanIndex(ch, localMode));
    for (int local = localMode + 1; local <= prm::lastChanLocal; ++local) {
        program.setParamValue(prm::chanIndex(ch, local), 0.0f);
    }
    setLocals(program, ch, localMode + 1, std::span(commonDefaults).subspan(1));
    setLocals(program, ch, prm::seqFirst, seqDefaults);
    for (int lane = 0; lane < prm::numLanes; ++lane) {
        const int first = prm::laneFirst + lane * prm::laneSize;
        for (int step = 0; step < prm::laneSteps; ++step) {
            program.setParamValue(prm::chanIndex(ch, first + 2 * step), stepCodeDefault);
            program.setParamValue(prm::chanIndex(ch, first + 2 * step + 1), stepVolumeDefault);
        }
        program.setParamValue(prm::chanIndex(ch, first + 2 * prm::laneSteps), laneOnDefault);
        program.setParamValue(prm::chanIndex(ch, first + 2 * prm::laneSteps + 1), laneBaseDefault);
    }
    // R(mode): 0 melody, 1 drum; a stored mode outside 0..1 gets neither set of defaults.
    const float modeForm = std::round(mode);
    if (modeForm == 0.0f) {
        setLocals(program, ch, prm::modeFirst, melodyDefaults);
    } else if (modeForm == 1.0f) {
        for (int slot = 0; slot < prm::numDrumSlots; ++slot) {
            setLocals(program, ch, prm::modeFirst + slot * prm::drumSlotSize, drumSlotDefaults);
        }
        setLocals(program, ch, prm::drumCommonFirst, drumCommonDefaults);
    }
}

// The record's fields are unaligned: each is reversed by value, never through a reference.
void swapProgramBytes(tProgram& program) {
    program.endian = programEndianOwn;
    program.version = byteSwapped(program.version);
    for (int i = 0; i < tProgram::numParams; ++i) {
        uint32_t bits;
        std::memcpy(&bits, program.values + 4 * static_cast<std::size_t>(i), sizeof bits);
        bits = byteSwap32(bits);
        std::memcpy(program.values + 4 * static_cast<std::size_t>(i), &bits, sizeof bits);
    }
    for (tProgram::tChan& record : program.chan) {
        record.category = byteSwapped(record.category);
        record.patch = byteSwapped(record.patch);
    }
    program.tempo = byteSwapped(program.tempo);
    program.tempoSync &= 1;
    program.page = byteSwapped(program.page);
    program.curChan = byteSwapped(program.curChan);
    for (int ch = 0; ch < tProgram::numChans; ++ch) {
        program.curDrumSlot[ch] = byteSwapped(program.curDrumSlot[ch]);
    }
    program.spare = byteSwapped(program.spare);
    program.tuningIndex = byteSwapped(program.tuningIndex);
    for (int pitch = 0; pitch < 12; ++pitch) {
        program.tuningCents[pitch] = byteSwapped(program.tuningCents[pitch]);
    }
}

void fillProgramTuning(tProgram& program, const tConfig& configuration) {
    const int32_t scale = std::clamp(int32_t{configuration.tuningScale}, 0, 15);
    program.tuningIndex = static_cast<uint32_t>(scale);
    for (int pitch = 0; pitch < 12; ++pitch) {
        program.tuningCents[pitch] =
            scale < 8 ? tuningScalePresets[scale][pitch] : configuration.userScaleCents[scale - 8][pitch];
    }
}

void sanitiseProgram(tProgram& program, const tProgram& defaults) {
    for (int i = 0; i < tProgram::numParams; ++i) {
        const float value = program.paramValue(i);
        program.setParamValue(i,
                              std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : defaults.paramValue(i));
    }
    terminate(program.name);
    for (tProgram::tChan& record : program.chan) {
        terminate(record.name);
        if (record.category > categoryLast) {
            record.category = 0;
            record.patch = -1;
        }
    }
    const float tempo = program.tempo;
    program.tempo = std::isfinite(tempo) ? std::clamp(tempo, tempoMin, tempoMax) : tempoDefault;
    program.tempoSync &= 1;
    // Each field is copied before std::min and std::clamp see it: they take references, and a
    // reference to a field of the packed record at an unaligned offset is itself misaligned.
    program.page = std::min(uint32_t{program.page}, pageLast);
    program.curChan = std::min(uint32_t{program.curChan}, uint32_t{prm::numChans - 1});
    for (int ch = 0; ch < tProgram::numChans; ++ch) {
        program.curDrumSlot[ch] =
            std::min(uint32_t{program.curDrumSlot[ch]}, uint32_t{prm::numDrumSlots - 1});
    }
    program.tuningIndex = std::min(uint32_t{program.tuningIndex}, uint32_t{15});
    for (int pitch = 0; pitch < 12; ++pitch) {
        program.tuningCents[pitch] = std::clamp(int32_t{program.tuningCents[pitch]}, -centsLimit, centsLimit);
    }
}

bool readProgramChunk(tProgram& record, const void* data, long long size, const tConfig& configuration,
                      const tProgram& defaults) {
    if (data == nullptr || size < static_cast<long long>(tProgram::sizeWithoutTuning)) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t version;
    std::memcpy(&version, bytes + offsetof(tProgram, version), sizeof version);
    const bool foreign = bytes[0] != programEndianOwn;
    if (foreign) version = byteSwap32(version);
    if (version < 1 || version > programVersion) return false;

    // A record without the tuning fields may carry part of them; those bytes mean nothing.
    const bool withTuning = size >= static_cast<long long>(tProgram::size);
    std::memcpy(&record, bytes, withTuning ? tProgram::size : tProgram::sizeWithoutTuning);
    // Reversed first: the tuning taken from the configuration is already in this machine's order.
    if (foreign) swapProgramBytes(record);
    if (!withTuning) fillProgramTuning(record, configuration);
    sanitiseProgram(record, defaults);
    return true;
}
