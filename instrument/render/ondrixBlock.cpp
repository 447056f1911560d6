// The audio block: MIDI events at their sample offsets, the 16 channels in sub-blocks of at most
// 16 samples, the send effects, the master gain, the output pairs, the song position and the
// meters the editor shows.
#include "instrument/Ondrix.h"

#include "dsp/lookupTables.h"
#include "effects/CSFX.h"
#include "instrument/engineCallHook.h"
#include "instrument/files/config.h"
#include "instrument/midi/midiInterpreter.h"
#include "instrument/render/denormalGuard.h"
#include "instrument/render/renderLimits.h"
#include "instrument/render/slew.h"
#include "instrument/state/editorEvents.h"
#include "instrument/syncConfig.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Meters fall by this share of their level per second, and read 0 below the floor.
constexpr float meterDecayRate = 20.0f;
constexpr float meterFloor = 1e-6f;
constexpr float clipLevel = 1.0f;

constexpr uint8_t controlChange = 0xB0;
constexpr uint8_t programChange = 0xC0;

// The larger of `level` and the largest magnitude of the samples, four at a time. A sample that is
// not a number is passed over, as std::max (level, sample) passes it over: the vector maximum
// keeps its second operand unless the first is larger.
float peakLevel(float level, const float* samples, int count) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 peak = _mm_set1_ps(level);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        peak = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), magnitude), peak);
    float lanes[4];
    _mm_storeu_ps(lanes, peak);
    float result = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    for (; i < count; ++i)
        result = std::max(result, std::fabs(samples[i]));
    return result;
}

// True when every smoothed value of a channel stands at its target to the bit, as most do: its
// volume, pan and sends at the live ones, and each MIDI value at its latest message. The pairs
// that lie side by side are compared eight bytes at a time.
bool smoothingStands(const tChanState& current, const tChanState& live, const tChanMIDI& midi) {
    static_assert(offsetof(tChanState, pan) == offsetof(tChanState, volume) + sizeof(float));
    static_assert(offsetof(tChanState, sendReverb) == offsetof(tChanState, sendChorus) + sizeof(float));
    static_assert(offsetof(tChanMIDI, midiPan) == offsetof(tChanMIDI, midiVolume) + 2 * sizeof(float));
    static_assert(offsetof(tChanMIDI, midiExpression) == offsetof(tChanMIDI, midiPan) + 2 * sizeof(float));
    const auto eight = [](const float* from) {
        uint64_t bits;
        std::memcpy(&bits, from, sizeof bits);
        return bits;
    };
    // Whether the two halves of a MIDI value's pair, the smoothed value and the latest, differ.
    const auto halvesApart = [](uint64_t pair) { return (pair ^ (pair >> 32)) & 0xFFFFFFFFu; };
    const uint64_t apart = (eight(&current.volume) ^ eight(&live.volume)) |
                           (eight(&current.sendChorus) ^ eight(&live.sendChorus)) |
                           halvesApart(eight(midi.midiVolume)) | halvesApart(eight(midi.midiPan)) |
                           halvesApart(eight(midi.midiExpression));
    return apart == 0;
}

void decayMeter(float& level, float decay) {
    level -= level * decay;
    if (level < meterFloor) level = 0.0f;
}

} // namespace

struct Ondrix::tBlockBuses {
    float main[2][maxSubBlock];
    float sub[2][maxSubBlock];
    float send[2][2][maxSubBlock]; // chorus, reverb; left, right
};

void Ondrix::doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    (void)inputs;
    tDenormalGuard flush;
    _doProcess(outputs, sampleFrames, true);
}

void Ondrix::doProcess(float** inputs, float** outputs, int32_t sampleFrames) {
    (void)inputs;
    tDenormalGuard flush;
    _doProcess(outputs, sampleFrames, false);
}

void Ondrix::setIdleRest(bool on) {
    kavoSyncScope hold(instanceLock);
    restIdle = on;
    for (tSFX& slot : stateLive.sfx)
        if (slot.effect) slot.effect->allowRest(on);
}

bool Ondrix::chanOutputSilent(const tChanState& chan, const float* left, const float* right,
                              int count) const {
    return restIdle && chan.voiceCount <= 0 && belowSilenceFloor(left, count) &&
           belowSilenceFloor(right, count);
}

void Ondrix::resetMasterLevels() {
    kavoSyncScope hold(instanceLock);
    std::fill(std::begin(masterLevel), std::end(masterLevel), 1.0f);
    std::fill(std::begin(masterClip), std::end(masterClip), false);
}

// The plug-in layer refuses a block with a negative length or a missing buffer before it gets here.
void Ondrix::_doProcess(float** outputs, int32_t n, bool replacing) {
    kavoSyncScope holdConfig(syncConfig);

    double tempo = timeBPM;
    if (!prmGetBPMSync()) {
        // Own tempo: every consumer of the shell's time fields sees the instrument's own clock,
        // and no host transport, for this block.
        tempo = prmGetBPM();
        timeBPM = tempo;
        timePPQ = ownPPQ;
        timePlaying = false;
    }

    const bool mixDown = (config.mixDown & 1) != 0 || forcedStereoMixdown;
    // Mixed down, the sub pair gets nothing, and the host reads its buffers whatever it answers
    // about their pins: they are cleared rather than left with the last block's samples.
    if (mixDown && replacing)
        for (int32_t k = 2; k < 4; ++k)
            std::memset(outputs[k], 0, sizeof(float) * static_cast<std::size_t>(n));

    const double sampleRate = getSampleRate();
    const double beatsPerSample = tempo / sampleRate / 60.0;

    const float decay = meterDecayRate * static_cast<float>(n) / static_cast<float>(sampleRate);
    for (int k = 0; k < 4; ++k) {
        if (masterLevel[k] > clipLevel) masterClip[k / 2] = true;
        decayMeter(masterLevel[k], decay);
    }
    for (float& level : chanLevel)
        decayMeter(level, decay);

    // Each event runs once the samples before its offset are rendered; one at or past the end of
    // the block after the whole block, one behind the rendering position at once.
    const kavoEventList& events = blockEvents;
    const int32_t m = events.count();
    executedEvents.reset();
    settledKits = 0;
    settledMelody = 0;
    knownPitchSettings = 0;
    standingMelodyTerms = 0;
    int32_t position = 0;
    for (int32_t k = 0; k <= m; ++k) {
        const int32_t from = position;
        const kavoEvent* event = nullptr;
        if (k < m) {
            event = &events[k];
            const int32_t offset = event->offset;
            if (offset >= n)
                position = n;
            else if (offset > position)
                position = offset;
            if (k < maxMarkedEvents) pullProgramForward(events, k, position);
        } else {
            position = n;
        }
        renderSamples(outputs, from, position - from, replacing, mixDown, beatsPerSample);
        if (!event || (k < maxMarkedEvents && executedEvents[static_cast<std::size_t>(k)])) continue;
        if (k + 1 < m && resetFollowsReset(*event, events[k + 1], position, n)) continue;
        executeBlockEvent(*event);
    }

    ownPPQ = timePPQ;
    sendBlockNotifications();
}

// A bank select and program change sent together with a control change (a volume or a bank
// select before them) take effect before the samples up to their offset are rendered, so that
// the sound they choose is in place when the notes at that offset start.
void Ondrix::pullProgramForward(const kavoEventList& events, int32_t index, int32_t position) {
    const kavoEvent& first = events[index];
    if (first.kind != kavoEvent::tKind::midi || first.offset != position) return;
    const uint8_t status = first.bytes[0];
    if ((status & 0xF0) != controlChange) return;
    const uint8_t channel = status & 0x0F;

    const int32_t end = std::min(events.count(), maxMarkedEvents);
    for (int32_t k = index; k < end; ++k) {
        const kavoEvent& event = events[k];
        if (event.offset != position) return;
        if (event.kind != kavoEvent::tKind::midi) continue;
        const uint8_t type = event.bytes[0];
        const int controller = event.bytes[1] & 0x7F;
        const bool bank = type == (controlChange | channel) && (controller == 0 || controller == 32);
        const bool program = type == (programChange | channel);
        if (!bank && !program) continue;
        // An event already pulled forward by an earlier control change at this offset is not
        // run again; it still ends the scan when it is the program change.
        if (!executedEvents[static_cast<std::size_t>(k)]) {
            executedEvents.set(static_cast<std::size_t>(k));
            executeBlockEvent(event);
        }
        if (program) return;
    }
}

// A GM reset sets the whole program, the controllers and the voices whatever it starts from, and
// what a reset leaves another sets the same again: of resets that follow each other with no sample
// and no other event between them only the last is run, so that a burst of them (a song that sends
// the reset many times at its start) costs one.
bool Ondrix::resetFollowsReset(const kavoEvent& event, const kavoEvent& next, int32_t position, int32_t n) {
    const auto isReset = [](const kavoEvent& e) {
        return e.kind == kavoEvent::tKind::sysEx && e.sysExLength > 0 &&
               isGMResetSysEx(e.sysEx, static_cast<std::size_t>(e.sysExLength));
    };
    return std::min(next.offset, n) <= position && isReset(event) && isReset(next);
}

// The block holds the instance lock and syncConfig, which the interpreter needs for the whole
// message: it runs in the form that takes neither again.
void Ondrix::executeBlockEvent(const kavoEvent& event) {
    switch (event.kind) {
    case kavoEvent::tKind::midi:
        // A message may change any drum slot: every kit is compared again.
        settledKits = 0;
        settledMelody = 0;
        knownPitchSettings = 0;
        standingMelodyTerms = 0;
        executeMessageLocked(midiMessageFromBytes(event.bytes), true);
        break;
    case kavoEvent::tKind::sysEx:
        settledKits = 0;
        settledMelody = 0;
        knownPitchSettings = 0;
        standingMelodyTerms = 0;
        executeSysExLocked(event.sysEx, event.sysExLength);
        break;
    case kavoEvent::tKind::other:
        break;
    }
}

void Ondrix::renderSamples(float** outputs, int32_t at, int32_t count, bool replacing, bool mixDown,
                           double beatsPerSample) {
    if (settlePending && count > 0) settleSmoothedValues();
    for (bool first = true; count > 0; first = false) {
        const int length = std::min(count, maxSubBlock);
        renderSubBlock(outputs, at, length, replacing, mixDown);
        timePPQ += length * beatsPerSample;
        if (detectMode) runDetectPasses(length);
        at += length;
        count -= length;
        // Once the first sub-block has found what stands, the channels that the whole sub-blocks
        // after it leave at rest are owed their LFO's steps for all of them at once.
        const int whole = count / maxSubBlock;
        if (!first || whole == 0) continue;
        restingStretch = restingStretchChannels();
        for (int ch = 0; ch < numChannels; ++ch)
            if ((restingStretch >> ch & 1u) != 0 && stateLive.chan[ch].mode == chanModeMelody)
                lfoOweSteps(ch, maxSubBlock, whole);
    }
    restingStretch = 0;
    // The LFO readings of the channels at rest, before an event or the notifications look at them.
    lfoSettle();
}

// Within a stretch with no event only the sequencers and the arpeggiators start notes: with none
// running, a channel at rest stays at rest. Its whole sub-block then does nothing but owe its LFO a
// step when its smoothed values and its settings stand (as found by the sub-block before: a kit
// or a melody channel marked settled) and its LFO only owes steps of a whole sub-block. A test's
// hook, which watches every channel and may write in between, sees every sub-block.
uint32_t Ondrix::restingStretchChannels() const {
    if (engineCallHook()) return 0;
    uint32_t resting = 0;
    for (int ch = 0; ch < numChannels; ++ch) {
        const tChanState& live = stateLive.chan[ch];
        if (!live.on) continue;
        const bool melody = live.mode == chanModeMelody;
        if (live.seqOn || (melody && sharedFlag(live.melody.arpActive))) return 0;
        const uint32_t chanBit = 1u << static_cast<unsigned>(ch);
        const bool settled = melody ? (settledMelody & chanBit) != 0 && lfoOwesStep(ch, maxSubBlock)
                                    : (settledKits & chanBit) != 0;
        if (settled && chanAtRest(live) && smoothingStands(stateCurrent.chan[ch], live, chanMIDI[ch]))
            resting |= chanBit;
    }
    return resting;
}

void Ondrix::settleSmoothedValues() {
    settleSmoothedState(stateLive, stateCurrent);
    for (tChanMIDI& midi : chanMIDI)
        for (float* value : {midi.midiVolume, midi.midiPan, midi.midiExpression})
            value[0] = value[1];
    settlePending = false;
}

void Ondrix::renderSubBlock(float** outputs, int32_t at, int count, bool replacing, bool mixDown) {
    // Every bus starts from the anti-denormal noise: the whole of each, four samples to a register
    // and without a call, whatever the count.
    static_assert(maxSubBlock % 4 == 0 &&
                  std::extent_v<std::remove_reference_t<decltype(antiDenormalWN)>> >= maxSubBlock);
    tBlockBuses buses;
    for (int i = 0; i < maxSubBlock; i += 4) {
        const __m128 noise = _mm_loadu_ps(antiDenormalWN + i);
        for (float* bus : {buses.main[0], buses.main[1], buses.sub[0], buses.sub[1], buses.send[0][0],
                           buses.send[0][1], buses.send[1][0], buses.send[1][1]})
            _mm_storeu_ps(bus + i, noise);
    }
    float* mainPair[2] = {buses.main[0], buses.main[1]};
    float* subPair[2] = {buses.sub[0], buses.sub[1]};
    float* sendPair[2][2] = {{buses.send[0][0], buses.send[0][1]}, {buses.send[1][0], buses.send[1][1]}};
    const tSFX* sfx = stateLive.sfx;
    const bool sendOn[2] = {sfx[0].on, sfx[1].on};
    float** chorusBus = sendOn[0] ? sendPair[0] : nullptr;
    float** reverbBus = sendOn[1] ? sendPair[1] : nullptr;

    const float step = maxSlewPerSample * static_cast<float>(count);
    const float step127 = step * 127.0f;
    // The tests' hook watches every channel's sequencer tick; without it only a channel whose
    // sequencer is on (few) takes the call.
    const bool seqWatched = engineCallHook() != nullptr;
    for (int ch = 0; ch < numChannels; ++ch) {
        tChanState& live = stateLive.chan[ch];
        // A channel that is off keeps even its smoothed values where they are.
        if (!live.on) continue;
        // A channel that the stretch leaves at rest has had its whole sub-blocks' steps.
        if (count == maxSubBlock && (restingStretch >> ch & 1u) != 0) continue;
        if (seqWatched || live.seqOn) doSeq(ch, count);
        // A channel on the sub pair feeds neither send.
        const bool onSub = live.outputBus != 0;
        float** bus = onSub ? subPair : mainPair;
        float** chorus = onSub ? nullptr : chorusBus;
        float** reverb = onSub ? nullptr : reverbBus;
        if (live.mode == chanModeMelody)
            doProcessMelody(ch, bus, count, chorus, reverb);
        else
            doProcessDrum(ch, bus, count, chorus, reverb);

        // From the last voice down, so that a removal moves no voice still to be looked at.
        for (int v = std::clamp(live.voiceCount, 0, maxChanVoices) - 1; v >= 0; --v) {
            const tEnvFollower& amp = live.poly[v].ampEnv;
            if (amp.state == envRelease && amp.position <= 0.0) polyDeleteLocked(ch, v);
        }

        // Smoothed values that stand, as most do, stay as they are.
        tChanState& current = stateCurrent.chan[ch];
        tChanMIDI& midi = chanMIDI[ch];
        if (smoothingStands(current, live, midi)) continue;
        current.volume = moveToward(current.volume, live.volume, step);
        current.pan = moveToward(current.pan, live.pan, step);
        current.sendChorus = moveToward(current.sendChorus, live.sendChorus, step);
        current.sendReverb = moveToward(current.sendReverb, live.sendReverb, step);
        for (float* value : {midi.midiVolume, midi.midiPan, midi.midiExpression})
            value[0] = moveToward(value[0], value[1], step127);
    }

    for (int k = 0; k < 2; ++k)
        if (sendOn[k] && sfx[k].effect) {
            sfx[k].effect->setParamValue(sfx[k].param);
            sfx[k].effect->process(sendPair[k][0], sendPair[k][1], count);
        }

    const float volume = stateCurrent.masterVolume;
    const float nextVolume = moveToward(volume, stateLive.masterVolume, step);
    const float gainFrom = 2.0f * volume * volume;
    const float gainTo = 2.0f * nextVolume * nextVolume;
    // Linear across the sub-block, reaching the new gain on its last sample. The samples past the
    // sub-block up to the next four keep the last gain; what they give is never written out.
    alignas(16) float gain[maxSubBlock];
    if (gainFrom == gainTo)
        std::fill_n(gain, maxSubBlock, gainFrom);
    else
        for (int i = 0; i < maxSubBlock; ++i)
            gain[i] = i < count
                          ? std::lerp(gainFrom, gainTo, static_cast<float>(i + 1) / static_cast<float>(count))
                          : gainTo;

    // The main pair with the sends' returns added, then the sub pair, each times the gain: four
    // samples to a register over the buses, which hold the noise past the sub-block.
    const int padded = (count + 3) & ~3;
    alignas(16) float out[4][maxSubBlock];
    for (int i = 0; i < padded; i += 4) {
        const __m128 g = _mm_load_ps(gain + i);
        for (int side = 0; side < 2; ++side) {
            __m128 main = _mm_loadu_ps(buses.main[side] + i);
            for (int k = 0; k < 2; ++k)
                if (sendOn[k]) main = _mm_add_ps(main, _mm_loadu_ps(buses.send[k][side] + i));
            _mm_store_ps(out[side] + i, _mm_mul_ps(main, g));
            _mm_store_ps(out[2 + side] + i, _mm_mul_ps(_mm_loadu_ps(buses.sub[side] + i), g));
        }
    }
    for (int k = 0; k < 4; ++k)
        masterLevel[k] = peakLevel(masterLevel[k], out[k], count);
    if (mixDown)
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < padded; i += 4)
                _mm_store_ps(out[side] + i,
                             _mm_add_ps(_mm_load_ps(out[side] + i), _mm_load_ps(out[2 + side] + i)));
    const int written = mixDown ? 2 : 4; // mixed down, outputs 3 and 4 get nothing
    for (int k = 0; k < written; ++k) {
        float* const to = outputs[k] + at;
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            const __m128 x = _mm_load_ps(out[k] + i);
            _mm_storeu_ps(to + i, replacing ? x : _mm_add_ps(_mm_loadu_ps(to + i), x));
        }
        for (; i < count; ++i)
            to[i] = replacing ? out[k][i] : to[i] + out[k][i];
    }
    stateCurrent.masterVolume = nextVolume;
}

// Detection mode feeds each send effect five more sub-blocks of silence after the real one. It
// costs about six times the send effects' work, and their internal clocks (the reverb's tail, the
// chorus's LFO) run six times as fast while it is on.
void Ondrix::runDetectPasses(int count) {
    float left[maxSubBlock];
    float right[maxSubBlock];
    for (tSFX& slot : stateLive.sfx) {
        if (!slot.effect) continue;
        for (int pass = 0; pass < 5; ++pass) {
            std::fill_n(left, count, 0.0f);
            std::fill_n(right, count, 0.0f);
            slot.effect->setParamValue(slot.param);
            slot.effect->process(left, right, count);
        }
    }
}

void Ondrix::sendBlockNotifications() {
    for (int pair = 0; pair < 2; ++pair) {
        for (int k = 2 * pair; k < 2 * pair + 2; ++k)
            sendParamChange(evMasterLevel + k, std::sqrt(masterLevel[k]));
        sendParamChange(evMasterClip + pair, masterClip[pair] ? 1.0f : 0.0f);
    }
    for (int ch = 0; ch < numChannels; ++ch) {
        sendParamChange(evChanLevel + ch, std::sqrt(chanLevel[ch]));
        const tChanState& chan = stateLive.chan[ch];
        if (chan.mode != chanModeMelody) continue;
        for (int k = 0; k < 2; ++k)
            sendParamChange(evChanLFO + 2 * ch + k, std::clamp((chan.lfoOut[k] + 1.0f) / 2.0f, 0.0f, 1.0f));
    }

    float lamp = 0.0f;
    if (timePlaying || timeProgressing) {
        // A host may report a numerator of 0 or below; such a bar counts as four beats.
        const int32_t beatsPerBar = timeSigNum > 0 ? timeSigNum : 4;
        const double halfBeat = std::floor(2.0 * timePPQ);
        if (std::fmod(halfBeat, 2.0 * beatsPerBar) == 0.0)
            lamp = 1.0f; // the first half-beat of a bar
        else if (std::fmod(halfBeat, 2.0) == 0.0)
            lamp = 0.67f; // a beat
    }
    sendParamChange(evBeatLamp, lamp);
}
