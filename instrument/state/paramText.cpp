/*
 * Turns stored parameter values 0..1 into the texts, names and labels the editor and host show,
 * turns typed text back into values, and gives each stored parameter's store function. Each stored
 * parameter has one descriptor, held in tables by part of the index space. locate maps an index
 * through getParamInfo and its sequencer and drum helpers to a tPlace that names the part, the
 * descriptor and the channel, lane, step or slot; it reads melody or drum rows by the channel's
 * current mode. The public functions first limit the value and take its integer form from the
 * descriptor's scale and offset, then switch on its text or typing kind. A few kinds ask tParamEnv
 * for effect texts, wave names or the LFO sync, and every text is written through put, so it is
 * cut at kParamTextSize.
 */
#include "instrument/state/paramText.h"

#include "framework/core/kavoStr.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramNames.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/paramStore.h"
#include "instrument/state/valueText.h"

#include "effects/efxTables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

using valueText::putNote;
using valueText::putTune;
using valueText::roundAway;

// How a value reads as text.
enum class tParamText : uint8_t {
    none,       // no text
    onOff,      // "ON" / "off"
    decibel,    // gain 2 v^2 in dB, "-oo" for silence
    tune,       // frequency of A
    number,     // the integer form
    sendEffect, // the chorus's or the reverb's own text
    mode,
    pan,
    voiceLimit,
    semitone, // "0", else signed
    outputBus,
    percent,
    insertType,
    insertParam, // the insert effect's own text
    seqOrder,
    seqRate,
    seqSync,
    swing,
    seqPart,
    rootPitch,
    note,
    stepCode,
    stepVolume,
    laneBase,
    glideTime,
    lfoWave,
    lfoRate,
    wave,
    bipolar, // -100 .. 100
    filterSlope,
    cutoff,
    time10, // 10 v^3 seconds
    decay,
    release,
    arpPattern,
    arpRate,
    muteGroup,
    toIFX,
};

// How typed text turns into a value.
enum class tParamTyping : uint8_t {
    notConverted,
    plain, // the number itself
    decibelHalf,
    decibelFull,
    chorusRate,
    hundredth,
    preDelay,
    reverbTime,
    pan,
    voiceLimit,
    semitone,
    bipolar,
    cutoff,
    glideTime,
    lfoRate,
    time10,
    decay,
    release,
    arpRate,
    arpOctave,
    insertType,
};

// Integer form of a value: R(scale x v) + offset, R rounding halves away from zero. A scale of 0
// means the value rounded to the nearest integer with halves to even; slopeForm is the filter
// slope's 1 or 2.
constexpr int16_t slopeForm = -1;

// A row's position in its table is its index minus the table's first local, which is how locate
// reads it.
struct tParamDesc {
    const char* name;
    const char* label;
    tParamText text;
    tParamTyping typing;
    // Scale and offset together give the integer form. Seq.Length has 63 and 1, so v = 0 reads 1
    // step and v = 1 reads 64 steps.
    int16_t scale;
    int8_t offset;
    // Where applying a value stores it; none where the change needs more than a store
    // (paramApply.cpp applies those by name).
    tParamStore store = nullptr;
};

using T = tParamText;
using Y = tParamTyping;
// The records the parameters store into.
using G = tEngineState;
using C = tChanState;
using M = tMelodyChan;
using D = tDrumSlot;

// This table is indexed by the global index itself. Master.Voice Limit's scale 1,023 and offset 1
// make v = 0 one voice and v = 1 1,024 voices.
constexpr tParamDesc globalParamDesc[prm::numGlobal] = {
    {"Master.Volume", "dB", T::decibel, Y::decibelHalf, 0, 0, storeTo<&G::masterVolume>},
    {"Master.Tune", "Hz", T::tune, Y::notConverted, 0, 0, storeTo<&G::masterTune>},
    {"Master.Transpose", "semitones", T::number, Y::notConverted, 96, -48},
    {"Master.Voice Limit", "voices", T::number, Y::notConverted, prm::maxMasterVoices - 1, 1},
    {"Master.IFX.On/off", "", T::onOff, Y::notConverted, 0, 0},
    {"Priority Mode", "", T::onOff, Y::notConverted, 0, 0},
    {"", "", T::none, Y::notConverted, 4, 0, storeTo<&G::editorPage>}, // the editor's page
    {"SFX.Chorus.On/off", "", T::onOff, Y::notConverted, 0, 0},
    {"SFX.Reverb.On/off", "", T::onOff, Y::notConverted, 0, 0},
    {"SFX.Chorus.Rate", "", T::sendEffect, Y::chorusRate, 0, 0, storeTo<&G::sfx, 0, &tSFX::param, 0>},
    {"SFX.Chorus.Width", "", T::sendEffect, Y::hundredth, 0, 0, storeTo<&G::sfx, 0, &tSFX::param, 1>},
    {"SFX.Chorus.Spread", "", T::sendEffect, Y::hundredth, 0, 0, storeTo<&G::sfx, 0, &tSFX::param, 2>},
    {"SFX.Chorus.Level", "", T::sendEffect, Y::decibelFull, 0, 0, storeTo<&G::sfx, 0, &tSFX::param, 3>},
    {"SFX.Reverb.Pre-delay", "", T::sendEffect, Y::preDelay, 0, 0, storeTo<&G::sfx, 1, &tSFX::param, 0>},
    {"SFX.Reverb.Time", "", T::sendEffect, Y::reverbTime, 0, 0, storeTo<&G::sfx, 1, &tSFX::param, 1>},
    {"SFX.Reverb.Tone", "", T::sendEffect, Y::hundredth, 0, 0, storeTo<&G::sfx, 1, &tSFX::param, 2>},
    {"SFX.Reverb.Level", "", T::sendEffect, Y::decibelFull, 0, 0, storeTo<&G::sfx, 1, &tSFX::param, 3>},
};

// Locals 17..36.
constexpr tParamDesc commonParamDesc[prm::numCommon] = {
    {"Chan.Mode", "mode", T::mode, Y::plain, 1, 0},
    {"Chan.On/off", "", T::onOff, Y::plain, 0, 0},
    {"Chan.Link", "", T::onOff, Y::plain, 0, 0},
    {"Chan.Volume", "dB", T::decibel, Y::decibelHalf, 0, 0, storeTo<&C::volume>},
    {"Chan.Pan", "", T::pan, Y::pan, 0, 0, storeTo<&C::pan>},
    {"Chan.Voice Limit", "", T::voiceLimit, Y::voiceLimit, 64, 0},
    {"Chan.Transpose", "semitones", T::semitone, Y::semitone, 96, -48},
    {"Chan.Output Bus", "", T::outputBus, Y::plain, 1, 0, storeTo<&C::outputBus>},
    {"Chan.SFX.Chorus", "%", T::percent, Y::hundredth, 0, 0, storeTo<&C::sendChorus>},
    {"Chan.SFX.Reverb", "%", T::percent, Y::hundredth, 0, 0, storeTo<&C::sendReverb>},
    {"IFX.1.On/off", "", T::onOff, Y::plain, 0, 0},
    {"IFX.2.On/off", "", T::onOff, Y::plain, 0, 0},
    {"IFX.1.Type", "", T::insertType, Y::insertType, ifxTypeScale, 0},
    {"IFX.2.Type", "", T::insertType, Y::insertType, ifxTypeScale, 0},
    // An insert parameter means what its effect kind makes of it, and no kind reads text back.
    {"IFX.1.Param.1", "", T::insertParam, Y::notConverted, 0, 0, storeTo<&C::ifx, 0, &tIFX::param, 0>},
    {"IFX.1.Param.2", "", T::insertParam, Y::notConverted, 0, 0, storeTo<&C::ifx, 0, &tIFX::param, 1>},
    {"IFX.1.Param.3", "", T::insertParam, Y::notConverted, 0, 0, storeTo<&C::ifx, 0, &tIFX::param, 2>},
    {"IFX.2.Param.1", "", T::insertParam, Y::notConverted, 0, 0, storeTo<&C::ifx, 1, &tIFX::param, 0>},
    {"IFX.2.Param.2", "", T::insertParam, Y::notConverted, 0, 0, storeTo<&C::ifx, 1, &tIFX::param, 1>},
    {"IFX.2.Param.3", "", T::insertParam, Y::notConverted, 0, 0, storeTo<&C::ifx, 1, &tIFX::param, 2>},
};

// Locals 37..47.
constexpr tParamDesc seqParamDesc[prm::numSeq] = {
    {"Seq.On", "", T::onOff, Y::notConverted, 0, 0},
    {"Seq.Note Order", "", T::seqOrder, Y::notConverted, 2, 0, storeTo<&C::seqNoteOrder>},
    {"Seq.Rate", "note", T::seqRate, Y::notConverted, 7, 0, storeTo<&C::seqRate>},
    {"Seq.Triplet", "", T::onOff, Y::notConverted, 0, 0, storeTo<&C::seqTriplet>},
    {"Seq.Swing", "%", T::swing, Y::notConverted, 0, 0, storeTo<&C::seqSwing>},
    {"Seq.Length", "steps", T::number, Y::notConverted, 63, 1, storeTo<&C::seqLength>},
    {"Seq.Part", "step", T::seqPart, Y::notConverted, 3, 0, storeTo<&C::seqPart>},
    {"Seq.Sync", "", T::seqSync, Y::notConverted, 2, 0, storeTo<&C::seqSync>},
    {"Seq.Latch", "", T::onOff, Y::notConverted, 0, 0},
    {"Seq.Root Pitch", "", T::rootPitch, Y::notConverted, 128, 0, storeTo<&C::seqRootPitch>},
    {"Seq.Vel.Amount", "%", T::percent, Y::notConverted, 0, 0, storeTo<&C::seqVelAmount>},
};

// A step's code and volume, then a lane's "On" and "Base".
constexpr tParamDesc stepParamDesc[2] = {
    {"Note", "", T::stepCode, Y::notConverted, 100, -48, storeTo<&tSeqStep::code>},
    {"Volume", "%", T::stepVolume, Y::notConverted, 0, 0, storeTo<&tSeqStep::volume>},
};
// Base's scale 132 gives 0..132. Values 0..127 show as notes and 128..132 as IN 1 to IN 5.
constexpr tParamDesc laneParamDesc[2] = {
    {"On", "", T::onOff, Y::notConverted, 0, 0, storeTo<&tSeqLane::on>},
    {"Base", "", T::laneBase, Y::notConverted, 132, 0, storeTo<&tSeqLane::base>},
};

// Locals 698..743 of a melody channel.
constexpr tParamDesc melodyParamDesc[prm::numMelody] = {
    {"Key Range.Low", "", T::note, Y::notConverted, 127, 0},
    {"Key Range.High", "", T::note, Y::notConverted, 127, 0},
    {"Velocity Range.Low", "", T::number, Y::notConverted, 127, 0},
    {"Velocity Range.High", "", T::number, Y::notConverted, 127, 0},
    {"Glide.Time", "sec", T::glideTime, Y::glideTime, 0, 0, storeTo<&M::glideTime>},
    {"Glide.Auto", "", T::onOff, Y::notConverted, 0, 0, storeTo<&M::glideAuto>},
    {"Pitch Bend Range", "semitones", T::number, Y::notConverted, maxBendRange, 0, storeTo<&M::bendRange>},
    {"LFO.Wave", "", T::lfoWave, Y::notConverted, 9, 0},
    // Labelled "note" while synced to the tempo.
    {"LFO.Rate", "Hz", T::lfoRate, Y::lfoRate, 0, 0, storeTo<&M::lfoRate>},
    {"LFO.Key Sync", "", T::onOff, Y::notConverted, 0, 0, storeTo<&M::lfoKeySync>},
    {"LFO.BPM Sync", "", T::onOff, Y::notConverted, 0, 0, storeTo<&M::lfoBPMSync>},
    {"LFO.Level", "%", T::percent, Y::hundredth, 0, 0, storeTo<&M::lfoLevel>},
    {"LFO.Delay Time", "sec", T::time10, Y::time10, 0, 0, storeTo<&M::lfoDelayTime>},
    {"LFO.Attack Time", "sec", T::time10, Y::time10, 0, 0, storeTo<&M::lfoAttackTime>},
    {"Osc.1.Wave", "", T::wave, Y::notConverted, 16384, 0},
    {"Osc.2.Wave", "", T::wave, Y::notConverted, 16384, 0},
    {"Osc.1.Semitone", "semitones", T::semitone, Y::semitone, 96, -48,
     storeTo<&M::osc, 0, &M::tOsc::semitone>},
    {"Osc.2.Semitone", "semitones", T::semitone, Y::semitone, 96, -48,
     storeTo<&M::osc, 1, &M::tOsc::semitone>},
    {"Osc.1.Finetone", "cents", T::bipolar, Y::bipolar, 0, 0, storeTo<&M::osc, 0, &M::tOsc::finetone>},
    {"Osc.2.Finetone", "cents", T::bipolar, Y::bipolar, 0, 0, storeTo<&M::osc, 1, &M::tOsc::finetone>},
    {"Osc.Mix", "", T::bipolar, Y::bipolar, 0, 0, storeTo<&M::oscMix>},
    {"Osc.LFO Amount", "%", T::percent, Y::hundredth, 0, 0, storeTo<&M::oscLFOAmount>},
    {"Filter.Slope", "dB/octave", T::filterSlope, Y::notConverted, slopeForm, 0, storeTo<&M::filterSlope>},
    {"Filter.Cutoff", "Hz", T::cutoff, Y::cutoff, 0, 0, storeTo<&M::filterCutoff>},
    {"Filter.Resonance", "%", T::percent, Y::hundredth, 0, 0, storeTo<&M::filterResonance>},
    {"Filter.Mix", "%", T::percent, Y::hundredth, 0, 0, storeTo<&M::filterMix>},
    {"Filter.Env.A", "sec", T::time10, Y::time10, 0, 0, storeTo<&M::filterEnv, &tEnvADSR::attack>},
    {"Filter.Env.D", "sec", T::decay, Y::decay, 0, 0, storeTo<&M::filterEnv, &tEnvADSR::decay>},
    {"Filter.Env.S", "%", T::percent, Y::hundredth, 0, 0, storeTo<&M::filterEnv, &tEnvADSR::sustain>},
    {"Filter.Env.R", "sec", T::release, Y::release, 0, 0, storeTo<&M::filterEnv, &tEnvADSR::release>},
    {"Filter.Env.Amount", "%", T::bipolar, Y::bipolar, 0, 0, storeTo<&M::filterEnvAmount>},
    {"Filter.Env.Vel.Amount", "%", T::percent, Y::hundredth, 0, 0, storeTo<&M::filterEnvVelAmount>},
    {"Filter.LFO Amount", "%", T::percent, Y::hundredth, 0, 0, storeTo<&M::filterLFOAmount>},
    {"Filter.Kbd.Tracking", "%", T::bipolar, Y::bipolar, 0, 0, storeTo<&M::filterKbdTracking>},
    {"Amp.Env.A", "sec", T::time10, Y::time10, 0, 0, storeTo<&M::ampEnv, &tEnvADSR::attack>},
    {"Amp.Env.D", "sec", T::decay, Y::decay, 0, 0, storeTo<&M::ampEnv, &tEnvADSR::decay>},
    {"Amp.Env.S", "%", T::percent, Y::hundredth, 0, 0, storeTo<&M::ampEnv, &tEnvADSR::sustain>},
    {"Amp.Env.R", "sec", T::release, Y::release, 0, 0, storeTo<&M::ampEnv, &tEnvADSR::release>},
    {"Amp.Env.Vel.Amount", "%", T::percent, Y::hundredth, 0, 0, storeTo<&M::ampEnvVelAmount>},
    {"Arp.On/off", "", T::onOff, Y::notConverted, 0, 0},
    {"Arp.KeySync", "", T::onOff, Y::notConverted, 0, 0, storeTo<&M::arpKeySync>},
    {"Arp.GateTime", "%", T::percent, Y::hundredth, 0, 0, storeTo<&M::arpGateTime>},
    {"Arp.Latch", "", T::onOff, Y::notConverted, 0, 0},
    {"Arp.Pattern", "", T::arpPattern, Y::notConverted, 7, 0},
    {"Arp.Rate", "note", T::arpRate, Y::arpRate, 17, 0, storeTo<&M::arpRate>},
    {"Arp.Octave", "octaves", T::number, Y::arpOctave, 5, 1},
};

// The 17 values of one drum slot.
constexpr tParamDesc drumSlotParamDesc[prm::drumSlotSize] = {
    {"Osc.Wave", "", T::wave, Y::notConverted, 16384, 0},
    {"Osc.Reverse", "", T::onOff, Y::notConverted, 0, 0, storeTo<&D::reverse>},
    {"Osc.Semitone", "semitones", T::semitone, Y::semitone, 96, -48, storeTo<&D::semitone>},
    {"Osc.Finetone", "cents", T::bipolar, Y::bipolar, 0, 0, storeTo<&D::finetone>},
    {"Filter.Cutoff", "Hz", T::cutoff, Y::cutoff, 0, 0, storeTo<&D::cutoff>},
    {"Filter.Resonance", "%", T::percent, Y::hundredth, 0, 0, storeTo<&D::resonance>},
    {"Filter.Vel.Amount", "%", T::percent, Y::hundredth, 0, 0, storeTo<&D::filterVelAmount>},
    {"Amp.Volume", "dB", T::decibel, Y::decibelHalf, 0, 0, storeTo<&D::volume>},
    {"Amp.Pan", "", T::bipolar, Y::bipolar, 0, 0, storeTo<&D::pan>},
    {"Amp.Env.A", "sec", T::time10, Y::time10, 0, 0, storeTo<&D::attack>},
    {"Amp.Env.R", "sec", T::release, Y::release, 0, 0, storeTo<&D::release>},
    {"Amp.Env.Hold", "", T::onOff, Y::notConverted, 0, 0, storeTo<&D::hold>},
    {"Amp.Env.Vel.Amount", "%", T::percent, Y::hundredth, 0, 0, storeTo<&D::ampVelAmount>},
    {"Mute Group", "group", T::muteGroup, Y::notConverted, 2, 0, storeTo<&D::muteGroup>},
    {"To IFX", "", T::toIFX, Y::notConverted, 2, 0, storeTo<&D::toIFX>},
    {"SFX.Chorus", "%", T::percent, Y::hundredth, 0, 0, storeTo<&D::sendChorus>},
    {"SFX.Reverb", "%", T::percent, Y::hundredth, 0, 0, storeTo<&D::sendReverb>},
};

// Locals 1,803..1,805 of a drum channel.
constexpr tParamDesc drumCommonParamDesc[prm::numDrumCommon] = {
    {"Key Range.Low", "", T::note, Y::notConverted, 127, 0},
    {"Key Range.High", "", T::note, Y::notConverted, 127, 0},
    {"MIDI Select", "", T::onOff, Y::notConverted, 0, 0, storeTo<&tDrumChan::midiSelect>},
};

// Where an index sits: its part of the index space and its description.
enum class tPart : uint8_t { none, global, common, seq, step, lane, melody, drumSlot, drumCommon };

// Lane and step are set only for the step and lane parts, and slot only for a drum slot. Chan
// stays 0 for globals, and a none part leaves desc null.
struct tPlace {
    tPart part = tPart::none;
    const tParamDesc* desc = nullptr;
    int chan = 0;
    int local = 0;
    int lane = 0;
    int step = 0;
    int slot = 0;
};

// Locates a stored parameter; editor numbers, events and negative indices are none. The melody
// or drum parameters follow modeOf(channel).
template <class ModeOf> tPlace locate(int index, ModeOf modeOf) {
    tPlace p;
    // This check comes first because getParamInfo calls negative indices global, which would index
    // globalParamDesc below 0. Numbers past lastParam are editor numbers and events, which have no
    // descriptor.
    if (index < 0 || index > prm::lastParam) return p;
    const int group = getParamInfo(index, &p.chan, &p.local);
    const int l = p.local;
    switch (group) {
    case prm::groupGlobal:
        p.part = tPart::global;
        p.desc = &globalParamDesc[l];
        break;
    case prm::groupCommon:
        p.part = tPart::common;
        p.desc = &commonParamDesc[l - prm::commonFirst];
        break;
    case prm::groupSeq:
        p.part = tPart::seq;
        p.desc = &seqParamDesc[l - prm::seqFirst];
        break;
    case prm::groupLane: {
        int field = 0;
        // Inside group 4, getParamInfoSeq gives only a step or a lane kind, so the else branch is
        // always a lane value with field 176 or 177.
        if (getParamInfoSeq(l, &p.lane, &p.step, &field) == prm::kindStep) {
            p.part = tPart::step;
            p.desc = &stepParamDesc[field - prm::fieldStepCode];
        } else {
            p.part = tPart::lane;
            p.desc = &laneParamDesc[field - prm::fieldLaneOn];
        }
        break;
    }
    default: // the melody or drum parameters, as the channel's mode has them now
        // Mode 0 is melody. Melody locals 744..1,805 get no descriptor, so they have no name, text
        // or store.
        if (modeOf(p.chan) == 0) {
            if (l <= prm::melodyLast) {
                p.part = tPart::melody;
                p.desc = &melodyParamDesc[l - prm::modeFirst];
            }
        } else {
            int field = 0;
            // Group 6 covers 698..1,805, so any local that is not a slot is one of the common
            // locals 1,803..1,805. Local 1,000, for example, is slot 17, field 711, the mute group
            // row.
            if (getParamInfoDrumSlot(l, &p.slot, &field) == prm::kindDrumSlot) {
                p.part = tPart::drumSlot;
                p.desc = &drumSlotParamDesc[field - prm::modeFirst];
            } else {
                p.part = tPart::drumCommon;
                p.desc = &drumCommonParamDesc[l - prm::drumCommonFirst];
            }
        }
        break;
    }
    return p;
}

tPlace locate(const tParamEnv& env, int index) {
    // Reads the mode through the environment; paramStore reads it from the live state instead.
    return locate(index, [&env](int chan) { return env.chanMode(chan); });
}

float limitValue(float value) {
    // NaN and infinities become 0 first, since std::clamp would pass a NaN through unchanged.
    if (!std::isfinite(value)) return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

int intForm(const tParamDesc* desc, float v) {
    // With no descriptor or with scale 0 the form is a switch, and v = 0.5 itself gives 0.
    if (!desc || desc->scale == 0) return v > 0.5f ? 1 : 0; // nearest, halves to even
    // Below 0.5 the slope is 1, shown as -12; from 0.5 on it is 2, shown as -24.
    if (desc->scale == slopeForm) return v < 0.5f ? 1 : 2;
    // Transpose has scale 96 and offset -48, so v = 0.25 gives 24 - 48 = -24. The step code, with
    // 100 and -48, spans -48..52.
    return static_cast<int>(roundAway(desc->scale * static_cast<double>(v))) + desc->offset;
}

void put(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void put(char* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text to fit kParamTextSize and always ends it, so long names are
    // truncated.
    std::vsnprintf(text, kParamTextSize, format, args);
    va_end(args);
}

void putFixed(char* text, int decimals, double x) {
    put(text, "%.*f", decimals, x);
}

template <size_t N> const char* entry(const char* const (&names)[N], int i) {
    // An integer form out of range shows the first or last name instead of reading past the table.
    return names[std::clamp(i, 0, static_cast<int>(N) - 1)];
}

// Position of `text` among `names`, letter case ignored; -1 when absent.
template <size_t N> int findName(const char* const (&names)[N], const char* text) {
    // Only whole texts match, so blanks around a name make it absent.
    for (size_t k = 0; k < N; ++k)
        if (strcasecmp(names[k], text) == 0) return static_cast<int>(k);
    return -1;
}

double cube(double v) {
    return v * v * v;
}

void putPan(char* text, float v) {
    // Only the exact centre shows C00. Otherwise amount = round(198 |v - 0.5|): v = 0.75 gives
    // 49.5 + 0.5 = R50, v = 0 gives L99, and a value just off centre shows R00 or L00.
    if (v == 0.5f) {
        put(text, "C00");
        return;
    }
    const int amount = static_cast<int>(2.0 * std::fabs(v - 0.5) * 99.0 + 0.5);
    put(text, "%c%02d", v > 0.5f ? 'R' : 'L', amount);
}

void putStepCode(char* text, int code) {
    // Codes 49..52 are the tie marks, 0 shows 00, and the others show signed, 5 as +5 and -12 as
    // -12. The integer form tops out at 52, so every code gets a text.
    if (code >= firstTieCode && code < firstTieCode + 4)
        put(text, "%s", stepTieName[code - firstTieCode]);
    else if (code == 0)
        put(text, "00");
    else if (code < firstTieCode)
        put(text, "%+02d", code);
}

const char* skipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// A text that starts like a number after blanks: a digit, after an optional sign and point.
bool looksNumeric(const char* text) {
    // Accepts -3, +.5 and .5, but not a lone sign or point.
    text = skipBlanks(text);
    if (*text == '-' || *text == '+') ++text;
    if (*text == '.') ++text;
    return isDigit(*text);
}

bool isSilence(const char* text) {
    // This is a prefix test, so -oo dB also types silence.
    return std::strncmp(skipBlanks(text), "-oo", 3) == 0;
}

} // namespace

void paramValue2param(const tParamEnv& env, int index, float value, float* f, int* i, bool* b) {
    // The float and bool forms need no descriptor. Only the integer form looks the index up, and
    // an unstored index gets the 0/1 switch form.
    const float v = limitValue(value);
    if (f) *f = v;
    if (b) *b = v >= 0.5f;
    if (i) *i = intForm(locate(env, index).desc, v);
}

bool paramValue2string(const tParamEnv& env, int index, float value, char* text) {
    // The text starts empty, so a kind that writes nothing, or an unstored index, returns false.
    text[0] = '\0';
    const tPlace p = locate(env, index);
    if (!p.desc) return false;
    const float v = limitValue(value);
    const int i = intForm(p.desc, v);
    switch (p.desc->text) {
    case T::none:
        break;
    case T::onOff:
        put(text, "%s", v >= 0.5f ? "ON" : "off");
        break;
    case T::decibel: {
        // v = 1/sqrt 2 gives a gain of about 1, near 0 dB, and v = 1 gives +6.02 dB. Only v = 0
        // shows -oo.
        const double gain = 2.0 * v * v;
        if (gain == 0.0)
            put(text, "-oo");
        else
            putFixed(text, 2, 20.0 * std::log10(gain));
        break;
    }
    case T::tune:
        putTune(text, v);
        break;
    case T::number:
        put(text, "%d", i);
        break;
    case T::sendEffect: {
        // Index 14 gives k 5, which is send 1, parameter 1.
        const int k = index - 9; // parameters 9..12 the chorus, 13..16 the reverb
        env.sendText(k / 4, k % 4, v, text);
        break;
    }
    case T::mode:
        // Scale 1 makes i 0 or 1, and any nonzero value reads as Drum.
        put(text, "%s", chanModeName[i == 0 ? 0 : 1]);
        break;
    case T::pan:
        putPan(text, v);
        break;
    case T::voiceLimit:
        // Scale 64 gives 0..64. Values 0 and 1 are the two mono modes; 2 and up are a voice count.
        if (i == 0)
            put(text, "Mono Legato");
        else if (i == 1)
            put(text, "Mono Retrigger");
        else
            put(text, "%d voices", i);
        break;
    case T::semitone:
        if (i == 0)
            put(text, "0");
        else
            put(text, "%+d", i);
        break;
    case T::outputBus:
        put(text, "%s", i == 0 ? "main" : "sub");
        break;
    case T::percent:
        putFixed(text, 1, 100.0 * v);
        break;
    case T::insertType:
        put(text, "%s", entry(ifxName, i));
        break;
    case T::insertParam: {
        // Local 35 gives k 4, which is insert index 1, parameter index 1.
        const int k = p.local - (prm::commonFirst + 14); // locals 31..33 insert 1, 34..36 insert 2
        env.insertText(p.chan, k / 3, k % 3, v, text);
        break;
    }
    case T::seqOrder:
        put(text, "%s", entry(seqOrderSig, i));
        break;
    case T::seqRate:
        put(text, "%s", entry(seqRateSig, i));
        break;
    case T::seqSync:
        put(text, "%s", entry(seqSyncSig, i));
        break;
    case T::swing:
        // Swing shows 200 v, so v = 0.5 shows 100.0.
        putFixed(text, 1, 200.0 * v);
        break;
    case T::seqPart:
        // Scale 3 gives parts 0..3 of 16 steps each, so i = 2 shows 33~48.
        put(text, "%02d~%02d", 16 * i + 1, 16 * i + 16);
        break;
    case T::rootPitch:
        // Scale 128 leaves one value past the notes, and 128 shows off.
        if (i > 127)
            put(text, "off");
        else
            putNote(text, i);
        break;
    case T::note:
        putNote(text, i);
        break;
    case T::stepCode:
        putStepCode(text, i);
        break;
    case T::stepVolume:
        // The volume spans 1.0..100.0.
        putFixed(text, 1, 99.0 * v + 1.0);
        break;
    case T::laneBase:
        if (i > 127)
            put(text, "IN %d", i - 127);
        else
            putNote(text, i);
        break;
    case T::glideTime:
        // This is a cube law: v = 0.5 gives 0.625 s out of 5 s.
        putFixed(text, 3, 5.0 * cube(v));
        break;
    case T::lfoWave:
        put(text, "%s", entry(lfoWaveName, i));
        break;
    case T::lfoRate:
        // When synced, 26 v rounded picks one of the 27 tempo names, so v = 15/26 shows 1/4. When
        // unsynced, the rate runs from 0.01 Hz at v = 0 to 50 Hz at v = 1.
        if (env.chanLFOBPMSync(p.chan))
            put(text, "%s", entry(lfoRateSig, static_cast<int>(roundAway(26.0 * v))));
        else
            putFixed(text, 2, 49.99 * cube(v) + 0.01);
        break;
    case T::wave:
        // Scale 16384 makes i a wave number. 0 is no wave; for the others the environment writes
        // the name into text when it has one.
        if (i == 0)
            put(text, "<empty>");
        else if (!env.wavetableName(i, text))
            put(text, "missing #%d", i); // a wave of a bank that is not loaded
        break;
    case T::bipolar:
        putFixed(text, 1, 200.0 * v - 100.0);
        break;
    case T::filterSlope:
        put(text, "%s", i == 1 ? "-12" : "-24");
        break;
    case T::cutoff:
        // v = 0 gives 20.0 Hz and v = 1 about 20 kHz; typing uses the inverse log2.
        putFixed(text, 1, std::exp2(14.286341 * v) + 19.0);
        break;
    case T::time10:
        putFixed(text, 3, 10.0 * cube(v));
        break;
    case T::decay:
        // Decay spans 0.010..30.000 s and release 0.010..20.000 s, both by cube laws.
        putFixed(text, 3, 29.99 * cube(v) + 0.01);
        break;
    case T::release:
        putFixed(text, 3, 19.99 * cube(v) + 0.01);
        break;
    case T::arpPattern:
        put(text, "%s", entry(arpPattern, i));
        break;
    case T::arpRate:
        put(text, "%s", entry(arpRateSig, i));
        break;
    case T::muteGroup:
        // Scale 2 gives 0 no group, 1 group A and 2 group B.
        put(text, "%s", i == 0 ? "no" : i == 1 ? "A" : "B");
        break;
    case T::toIFX:
        if (i == 0)
            put(text, "off");
        else
            put(text, "To IFX.%d", i);
        break;
    }
    // Returns false when the kind wrote nothing, as the editor page's none does.
    return text[0] != '\0';
}

bool paramString2value(const tParamEnv& env, int index, const char* text, float* value) {
    // A null text reads as empty. value must not be null, since every path writes it.
    if (!text) text = "";
    const tPlace p = locate(env, index);
    const double x = kavoStr(text).toF();
    // The parsed number is the result for plain and notConverted kinds. Results are not limited to
    // 0..1 here, and on a false return value still holds that number.
    double result = x;
    bool converted = true;
    switch (p.desc ? p.desc->typing : Y::notConverted) {
    case Y::notConverted:
        converted = false;
        break;
    case Y::plain:
        break;
    // "-oo", the text of silence, reads as no number at all, which would type 0 dB: it types
    // silence again.
    case Y::decibelHalf:
        // This is the inverse of 2 v^2: typed -6.02 gives sqrt(0.5 / 2) = 0.5, and 0 dB gives
        // 0.7071068.
        result = isSilence(text) ? 0.0 : x == 0.0 ? 0.7071068 : std::sqrt(std::pow(10.0, x / 20.0) / 2.0);
        break;
    // The send levels show the decibels of the stored value (the square is what is applied), so
    // the typed decibels are taken in that same law: what the user sees types back to itself.
    case Y::decibelFull:
        // Typed -6.02 gives 0.5.
        result = isSilence(text) ? 0.0 : std::pow(10.0, x / 20.0);
        break;
    case Y::chorusRate:
        // The number is clamped to 0.1..20 and taken through a cube root: 10 gives cbrt(9.9 /
        // 19.9), about 0.792.
        result = std::cbrt((std::clamp(x, 0.1, 20.0) - 0.1) / 19.9);
        break;
    case Y::hundredth:
        // Typed 50 gives 0.5, and 150 gives 1.5, which is left unclamped here.
        result = x / 100.0;
        break;
    // The pre-delay shows 150 v ms (the square is what is applied), so typed milliseconds are
    // taken in that same law; a negative time is 0.
    case Y::preDelay:
        // Typed 75 ms gives 0.5.
        result = std::max(x, 0.0) / 150.0;
        break;
    case Y::reverbTime:
        // This is linear over 0.1..5: 2.55 gives 0.5. The result is not clamped.
        result = (x - 0.1) / 4.9;
        break;
    case Y::pan: {
        // The editor upper-cases what it passes; a host's text may come in either case.
        const char side = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        // A side amount n gives 0.5 ± n / 198, the inverse of putPan. R50 gives about 0.7525,
        // which shows R50 again, and R99 gives 1. A bare number is signed, so -99 is full left.
        if (side == 'C')
            result = 0.5;
        else if (side == 'R')
            result = 0.5 + kavoStr(text).toF(1) / 198.0;
        else if (side == 'L')
            result = 0.5 - kavoStr(text).toF(1) / 198.0;
        else
            result = 0.5 + x / 198.0;
        break;
    }
    case Y::voiceLimit:
        // Typed 8 gives 0.125, which intForm with scale 64 turns back into 8 voices.
        result = roundAway(x) / 64.0;
        break;
    case Y::semitone:
        // Typed -12 gives 36 / 96 = 0.375, whose integer form is 36 - 48 = -12.
        result = (roundAway(x) + 48.0) / 96.0;
        break;
    case Y::bipolar:
        // -100..100 maps to 0..1, so 50 gives 0.75.
        result = (x / 100.0 + 1.0) / 2.0;
        break;
    case Y::cutoff:
        // The number is clamped to 20..20,000 Hz, so 20 gives log2(1) = 0.
        result = std::log2(std::clamp(x, 20.0, 20000.0) - 19.0) / 14.286341167831864;
        break;
    case Y::glideTime:
        // 0.625 s gives cbrt(0.125) = 0.5.
        result = std::cbrt(std::clamp(x, 0.0, 5.0) / 5.0);
        break;
    case Y::lfoRate:
        if (env.chanLFOBPMSync(p.chan)) {
            // When synced, only a tempo name converts. 1/4 is entry 15, giving 15/26, which 26 v
            // rounds back to 15; a number leaves converted false.
            const int k = findName(lfoRateSig, text);
            converted = k >= 0;
            result = converted ? k / 26.0 : x;
        } else {
            // When unsynced, this is the inverse of the 49.99 v^3 + 0.01 Hz display.
            result = std::cbrt((std::clamp(x, 0.01, 50.0) - 0.01) / 49.99);
        }
        break;
    case Y::time10:
        // 1.25 s gives cbrt(0.125) = 0.5.
        result = std::cbrt(std::clamp(x, 0.0, 10.0) / 10.0);
        break;
    case Y::decay:
        result = std::cbrt((std::clamp(x, 0.01, 30.0) - 0.01) / 29.99);
        break;
    case Y::release:
        result = std::cbrt((std::clamp(x, 0.01, 20.0) - 0.01) / 19.99);
        break;
    case Y::arpRate: {
        // Only a name converts. 1/8 is entry 9, giving 9/17, which scale 17 turns back into 9.
        const int k = findName(arpRateSig, text);
        converted = k >= 0;
        result = converted ? k / 17.0 : x;
        break;
    }
    case Y::arpOctave:
        // Scale 5 and offset 1: typed 3 gives 2 / 5 = 0.4, whose integer form is 2 + 1 = 3.
        result = roundAway(x - 1.0) / 5.0;
        break;
    case Y::insertType: {
        // A type by its name, or by its number; the separators of the type list are no types.
        int k = -1;
        // The first name that matches, in any letter case, wins, and the loop stops once k is set.
        for (int t = 0; t < numIFXTypes && k < 0; ++t)
            if (std::strcmp(ifxName[t], "-") != 0 && strcasecmp(ifxName[t], text) == 0) k = t;
        if (k >= 0)
            result = static_cast<double>(k) / ifxTypeScale;
        else if (looksNumeric(text))
            result = x / ifxTypeScale;
        else
            converted = false;
        break;
    }
    }
    // A typed number large enough to overflow, such as 10,000 dB through pow, lands here: it
    // becomes 0 and does not count as converted.
    if (!std::isfinite(result)) {
        result = 0.0;
        converted = false;
    }
    *value = static_cast<float>(result);
    return converted;
}

void paramName(const tParamEnv& env, int index, bool bare, char* text) {
    text[0] = '\0';
    const tPlace p = locate(env, index);
    // Unstored indices and the nameless editor page get an empty name.
    if (!p.desc || !p.desc->name[0]) return;
    char name[kParamTextSize];
    switch (p.part) {
    case tPart::step:
        // Lane 0, step 4 reads [LN01/ST05]Note.
        put(name, "[LN%02d/ST%02d]%s", p.lane + 1, p.step + 1, p.desc->name);
        break;
    case tPart::lane:
        put(name, "[LN%02d]%s", p.lane + 1, p.desc->name);
        break;
    case tPart::drumSlot:
        // Slot 13 reads [C#1]. The octave is slot / 12, so slot 0 reads [C0].
        put(name, "[%s%d]%s", noteName[p.slot % 12], p.slot / 12, p.desc->name);
        break;
    default:
        put(name, "%s", p.desc->name);
        break;
    }
    const bool modeParam =
        p.part == tPart::melody || p.part == tPart::drumSlot || p.part == tPart::drumCommon;
    // Globals never get a prefix. Otherwise full names start with CH01: for channel 0, and bare
    // names mark only the melody or drum parameters, with Melody: or Drum:.
    if (p.part == tPart::global)
        put(text, "%s", name);
    else if (!bare)
        put(text, "CH%02d:%s", p.chan + 1, name);
    else if (modeParam)
        put(text, "%s:%s", chanModeName[p.part == tPart::melody ? 0 : 1], name);
    else
        put(text, "%s", name);
}

void paramLabel(const tParamEnv& env, int index, char* text) {
    text[0] = '\0';
    const tPlace p = locate(env, index);
    if (!p.desc) return;
    // The LFO rate's label follows the current sync, as its text does.
    const bool synced = p.desc->text == T::lfoRate && env.chanLFOBPMSync(p.chan);
    put(text, "%s", synced ? "note" : p.desc->label);
}

tParamStore paramStore(const tEngineState& live, int index) {
    // Reads the mode from the live state being written, not from the environment, so the store
    // matches the fields the channel holds now. Mode 0 is melody.
    const tPlace p = locate(index, [&live](int chan) { return live.chan[chan].mode; });
    return p.desc ? p.desc->store : nullptr;
}
