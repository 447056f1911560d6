// The drum channel renderer: one sub-block of one drum channel. Every voice plays one drum slot
// with the slot's own wave, envelope, velocity-scaled filter, gain and pan, and goes to the chorus
// and the reverb by the slot's send levels before any insert; it is added to one of three stereo
// pairs (no insert, insert 1, insert 2) by the slot's insert choice. The pairs pass their inserts,
// are summed and take the channel's gain.
#include "instrument/Ondrix.h"

#include "dsp/lookupTables.h"
#include "instrument/engineCallHook.h"
#include "instrument/files/config.h"
#include "instrument/render/chanMix.h"
#include "instrument/render/drumDsp.h"
#include "instrument/render/melodyDsp.h"
#include "instrument/render/renderLimits.h"
#include "instrument/render/voiceLanes.h"
#include "instrument/voices/voiceFade.h"

#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// The pairs of a drum channel: no insert, insert 1, insert 2.
constexpr int numDrumPairs = 3;
// A drum voice's filter is always the 24 dB pair of stages.
constexpr int32_t drumFilterSlope = 2;

// The voice's filter set for a control and a resonance. The record may serve a melody voice next,
// which reuses a stored set whose key matches: the key is cleared, so that it never matches a set
// this renderer designed.
void designDrumFilter(tPoly& v, float control, float resonance, double rate) {
    filterDesign(control, resonance, drumFilterSlope, rate, v.filterCoef);
    v.filterKey.slope = 0;
}

// The smoothed values of a slot at the end of the sub-block: moved toward the live ones, limited to
// 0..1. The voices ramp to them, and they become the slot's smoothed values afterwards, so that the
// next sub-block starts exactly where this one ended.
struct tSlotEnd {
    float cutoff, resonance, filterVelAmount, volume, pan, attack, release, ampVelAmount, sendChorus,
        sendReverb;
};
constexpr std::pair<float tDrumSlot::*, float tSlotEnd::*> smoothedFields[] = {
    {&tDrumSlot::cutoff, &tSlotEnd::cutoff},
    {&tDrumSlot::resonance, &tSlotEnd::resonance},
    {&tDrumSlot::filterVelAmount, &tSlotEnd::filterVelAmount},
    {&tDrumSlot::volume, &tSlotEnd::volume},
    {&tDrumSlot::pan, &tSlotEnd::pan},
    {&tDrumSlot::attack, &tSlotEnd::attack},
    {&tDrumSlot::release, &tSlotEnd::release},
    {&tDrumSlot::ampVelAmount, &tSlotEnd::ampVelAmount},
    {&tDrumSlot::sendChorus, &tSlotEnd::sendChorus},
    {&tDrumSlot::sendReverb, &tSlotEnd::sendReverb},
};

// True when every smoothed value of the slot is the live one to the bit, so that it has nothing to
// move: most slots of a kit, most of the time. The smoothed values lie in 0..1, so a live value
// outside the range or not a number never compares equal.
bool settled(const tDrumSlot& current, const tDrumSlot& live) {
    static_assert(offsetof(tDrumSlot, pan) == offsetof(tDrumSlot, cutoff) + 4 * sizeof(float));
    static_assert(offsetof(tDrumSlot, ampVelAmount) == offsetof(tDrumSlot, attack) + 2 * sizeof(float));
    static_assert(offsetof(tDrumSlot, sendReverb) == offsetof(tDrumSlot, sendChorus) + sizeof(float));
    return std::memcmp(&current.cutoff, &live.cutoff, 5 * sizeof(float)) == 0 &&
           std::memcmp(&current.attack, &live.attack, 3 * sizeof(float)) == 0 &&
           std::memcmp(&current.sendChorus, &live.sendChorus, 2 * sizeof(float)) == 0;
}

// The smoothed values of a slot at the end of a sub-block: moved toward the live ones by `step`,
// limited to 0..1.
tSlotEnd slotEnd(const tDrumSlot& current, const tDrumSlot& live, float step) {
    tSlotEnd end;
    for (const auto& [slotField, endField] : smoothedFields)
        end.*endField = limitUnit(moveToward(current.*slotField, live.*slotField, step));
    return end;
}

void applySlotEnd(tDrumSlot& slot, const tSlotEnd& end) {
    for (const auto& [slotField, endField] : smoothedFields)
        slot.*slotField = end.*endField;
}

// True when the current slots are the live ones byte for byte, so that no smoothed value has
// anything to move: one comparison for the whole kit. Only the smoothed values of the current copy
// are ever read; its other fields are whatever the live ones were when they were last copied.
bool slotsSettled(const tDrumChan& current, const tDrumChan& live) {
    return std::memcmp(current.slot, live.slot, sizeof current.slot) == 0;
}

// Once no slot has a smoothed value to move, the live slots are copied whole into the current ones:
// the smoothed values are equal already, and the next sub-blocks find the kit settled at one look.
void copySettledSlots(tDrumChan& current, const tDrumChan& live) {
    std::memcpy(current.slot, live.slot, sizeof current.slot);
}

// Every slot's smoothed values moved toward the live ones. True when the current slots are then
// the live ones byte for byte.
bool slewDrumSlots(tDrumChan& current, const tDrumChan& live, float step) {
    if (slotsSettled(current, live)) return true;
    bool moved = false;
    for (int s = 0; s < numDrumSlots; ++s)
        if (!settled(current.slot[s], live.slot[s])) {
            applySlotEnd(current.slot[s], slotEnd(current.slot[s], live.slot[s], step));
            moved = true;
        }
    if (!moved) copySettledSlots(current, live);
    return !moved;
}

// A float's bits: values that compare equal this way give equal results to the bit.
uint32_t bitsOf(float x) {
    return std::bit_cast<uint32_t>(x);
}

void setRamp(float& value, float& step, float from, float to, float n) {
    value = from;
    step = (to - from) / n;
}

} // namespace

// What every voice of a drum channel reads in one sub-block, worked out once by the channel's set-up.
struct tDrumChanRun {
    tDrumChan* smoothed; // the current slots: the smoothed values the voices ramp from
    const tDrumChan* live;
    int count;
    float n;    // count as a float
    float step; // the slew of this sub-block
    double rate;
    float pan; // the channel's smoothed pan
    tMidiMix midi;
    // The channel gain and send levels at the start of the sub-block and moved toward the live ones.
    float gain[2];
    float chanSend[2][2]; // chorus, reverb
    // The send buses, null where not given, and a spare pair of silence for a voice's share of one
    // that is not given while the other one is.
    float** sendBus[2];
    bool sends;
    float (*spare)[maxSubBlock];
    // Where every voice's share of the send buses goes: the bus or the spare.
    float* voiceSendBus[2][2];
    // The pairs the voices are added into: no insert, insert 1, insert 2.
    float (*pairs)[2][maxSubBlock];
    // The slots whose smoothed values move in this sub-block, and where they move to.
    bool moving[numDrumSlots];
    tSlotEnd next[numDrumSlots];
    bool anyMoving;
    // The MIDI pan stands, as it does in most sub-blocks: a slot that does not move then pans its
    // voices alike at both ends.
    bool midiPanStands;
    // The generation of the channel's share of the values the voices' ramps come from; 0 while it
    // moves or the reuse is off, and then every voice works its ramps out.
    uint64_t generation;
};

namespace {

// The voice's filter for the sub-block into its run; true when it sweeps. The cutoff follows the
// hit's strength, not an envelope. The filter starts from the set it ended the last sub-block with,
// and keeps it while its control and resonance stay: the same control and resonance give the same
// set.
bool setDrumVoiceFilter(tPoly& v, const tDrumChanRun& c, int s, float u, tDrumVoiceRun& run) {
    const tDrumSlot& cs = c.smoothed->slot[s];
    const tDrumSlot& ls = c.live->slot[s];
    if (v.firstRender) {
        v.filterControl = drumFilterControl(cs.cutoff, cs.filterVelAmount, u);
        designDrumFilter(v, v.filterControl, cs.resonance, c.rate);
        v.firstRender = 0;
    }
    std::copy_n(v.filterCoef, numFilterCoefs, run.coef);
    const float control =
        moveToward(v.filterControl, drumFilterControl(ls.cutoff, ls.filterVelAmount, u), c.step);
    const float resonance = c.moving[s] ? c.next[s].resonance : cs.resonance;
    const bool sweep = control != v.filterControl || resonance != cs.resonance;
    // The steps only when the filter sweeps: the loops read them then alone.
    if (sweep) {
        v.filterControl = control;
        designDrumFilter(v, control, resonance, c.rate);
        for (int j = 0; j < numFilterCoefs; ++j)
            run.coefStep[j] = (v.filterCoef[j] - run.coef[j]) / c.count;
    }
    return sweep;
}

} // namespace

void Ondrix::setDrumVoiceCache(bool on) {
    kavoSyncScope hold(instanceLock);
    drumCacheOn = on;
}

void Ondrix::setUpDrumChan(int ch, tDrumChanRun& c, bool knownSettled) {
    const tChanState& live = stateLive.chan[ch];
    const tChanState& current = stateCurrent.chan[ch];
    tDrumChan& cd = *c.smoothed;
    const tDrumChan& ld = *c.live;
    const float step = c.step;
    c.pan = current.pan;
    c.midi = midiMix(chanMIDI[ch], config, step);
    const float chanVolume[2] = {current.volume, moveToward(current.volume, live.volume, step)};
    c.chanSend[0][0] = current.sendChorus;
    c.chanSend[0][1] = moveToward(current.sendChorus, live.sendChorus, step);
    c.chanSend[1][0] = current.sendReverb;
    c.chanSend[1][1] = moveToward(current.sendReverb, live.sendReverb, step);
    for (int e = 0; e < 2; ++e)
        c.gain[e] = chanGain(c.midi.expression[e], c.midi.volume[e], chanVolume[e]);
    c.sends = c.sendBus[0] || c.sendBus[1];
    for (int b = 0; b < 2; ++b)
        for (int side = 0; side < 2; ++side)
            c.voiceSendBus[b][side] = c.sendBus[b] ? c.sendBus[b][side] : c.spare[side];

    // Which slots move; a kit found to stand is noted, so that the next sub-blocks know it at once.
    const uint32_t kitBit = 1u << static_cast<unsigned>(ch);
    c.anyMoving = false;
    if (knownSettled || slotsSettled(cd, ld)) {
        std::fill_n(c.moving, numDrumSlots, false);
        settledKits |= kitBit;
    } else {
        for (int s = 0; s < numDrumSlots; ++s) {
            c.moving[s] = !settled(cd.slot[s], ld.slot[s]);
            if (c.moving[s]) c.next[s] = slotEnd(cd.slot[s], ld.slot[s], step);
            c.anyMoving = c.anyMoving || c.moving[s];
        }
        if (!c.anyMoving) {
            copySettledSlots(cd, ld);
            settledKits |= kitBit;
        }
    }
    c.midiPanStands = c.midi.pan[0] == c.midi.pan[1];

    // A channel whose pan, MIDI pan, gain and sends stand to the bit gives a voice of a slot that
    // does not move the same ramps as in the sub-block before, from the same values.
    const bool chanStands = bitsOf(c.midi.pan[0]) == bitsOf(c.midi.pan[1]) &&
                            bitsOf(c.gain[0]) == bitsOf(c.gain[1]) &&
                            bitsOf(c.chanSend[0][0]) == bitsOf(c.chanSend[0][1]) &&
                            bitsOf(c.chanSend[1][0]) == bitsOf(c.chanSend[1][1]);
    c.generation = 0;
    if (chanStands && drumCacheOn) {
        const tDrumChanInputs inputs{.bits = {bitsOf(current.pan), bitsOf(c.midi.pan[0]), bitsOf(c.gain[0]),
                                              bitsOf(c.chanSend[0][0]), bitsOf(c.chanSend[1][0])},
                                     .buses = (c.sendBus[0] ? 1 : 0) | (c.sendBus[1] ? 2 : 0),
                                     .count = c.count,
                                     .sampleRate = c.rate};
        tDrumChanCache& chanCache = drumChanCache[ch];
        if (chanCache.generation == 0 || std::memcmp(&chanCache.inputs, &inputs, sizeof inputs) != 0) {
            chanCache.inputs = inputs;
            ++chanCache.generation;
        }
        c.generation = chanCache.generation;
    }
}

void Ondrix::drumVoiceRamps(const tDrumChanRun& c, int s, float u, bool release, tDrumVoiceCache& out) {
    const tDrumSlot& cs = c.smoothed->slot[s];
    // The slot's smoothed values at the end of the sub-block: where they move to, or where they
    // stand.
    const tSlotEnd* moved = c.moving[s] ? &c.next[s] : nullptr;
    const auto endOf = [&](float tSlotEnd::*endField, float tDrumSlot::*slotField) {
        return moved ? moved->*endField : cs.*slotField;
    };
    // A slot that does not move gives the same gain and pan at both ends.
    const float gainFrom = drumVoiceGain(cs.volume, cs.ampVelAmount, u);
    const float panFrom = drumVoicePan(cs.pan, c.pan, c.midi.pan[0]);
    setRamp(out.gain, out.gainStep, gainFrom,
            moved ? drumVoiceGain(moved->volume, moved->ampVelAmount, u) : gainFrom, c.n);
    setRamp(out.pan, out.panStep, panFrom,
            moved || !c.midiPanStands
                ? drumVoicePan(endOf(&tSlotEnd::pan, &tDrumSlot::pan), c.pan, c.midi.pan[1])
                : panFrom,
            c.n);
    if (c.sends) {
        const float slotSend[2][2] = {{cs.sendChorus, endOf(&tSlotEnd::sendChorus, &tDrumSlot::sendChorus)},
                                      {cs.sendReverb, endOf(&tSlotEnd::sendReverb, &tDrumSlot::sendReverb)}};
        for (int b = 0; b < 2; ++b) {
            float from = 0.0f, to = 0.0f;
            if (c.sendBus[b]) {
                from = c.gain[0] * slotSend[b][0] * slotSend[b][0] * c.chanSend[b][0] * c.chanSend[b][0];
                to = c.gain[1] * slotSend[b][1] * slotSend[b][1] * c.chanSend[b][1] * c.chanSend[b][1];
            }
            setRamp(out.send[b], out.sendStep[b], from, to, c.n);
        }
    }
    if (release) out.releaseRate = envReleaseRate(cs.release, c.count, c.rate);
}

// Inline in the channel's loop over its voices, its only caller: a call per voice and sub-block
// saved and restored a dozen registers, and reloaded the channel's values it reads.
[[gnu::always_inline]] inline bool Ondrix::prepareDrumVoice(int ch, int vi, const tDrumChanRun& c,
                                                            tDrumVoiceJob& job, bool& releases) {
    tPoly& v = stateLive.chan[ch].poly[vi];
    const int s = std::clamp<int>(v.glideNote, 0, numDrumSlots - 1);
    const tDrumSlot& cs = c.smoothed->slot[s];
    const tDrumSlot& ls = c.live->slot[s];
    releases = false;

    // A slot without a playable wave: removed at once.
    if (!sampleHasData(v.sample[0])) {
        v.ampEnv.state = envRelease;
        v.ampEnv.position = 0.0;
        return false;
    }
    const float u = velocityCube(v.targetVelGain);
    const bool keyHeld = (v.flags & tPoly::keyHeld) != 0;
    const int32_t state = v.ampEnv.state;
    // The release speed only for the segments this sub-block can step: an attack, or a release
    // (which an attack or a let-go hold may start); a held hold needs none.
    const bool fades = (v.flags & (tPoly::fadeRequest | tPoly::fading)) != 0;
    const bool needRelease = !fades && (state != envHold || !keyHeld);
    // The ramps of the gain, pan and send levels, and the release speed: the entry of the voice
    // record while neither the channel nor the slot moves and the values match it, else worked out.
    tDrumVoiceCache fresh;
    const tDrumVoiceCache* ramps = &fresh;
    if (c.generation != 0 && !c.moving[s]) {
        const uint32_t inputs[7] = {bitsOf(cs.volume),      bitsOf(cs.ampVelAmount), bitsOf(cs.pan),
                                    bitsOf(cs.sendChorus),  bitsOf(cs.sendReverb),   bitsOf(cs.release),
                                    bitsOf(v.targetVelGain)};
        tDrumVoiceCache& entry = drumVoiceCache[ch][vi];
        if (entry.generation != c.generation || std::memcmp(entry.inputs, inputs, sizeof inputs) != 0) {
            drumVoiceRamps(c, s, u, true, entry);
            std::memcpy(entry.inputs, inputs, sizeof inputs);
            entry.generation = c.generation;
        }
        ramps = &entry;
    } else {
        drumVoiceRamps(c, s, u, needRelease, fresh);
    }

    if (fades) {
        fadeVoiceProcess(v, c.count);
    } else if (state == envRelease) {
        drumReleaseMove(v.ampEnv, ramps->releaseRate);
        releases = true;
    } else {
        // The time law of the attack only while it runs.
        const tDrumEnvInput env{.attack = cs.attack,
                                .attackRate =
                                    state == envAttack ? envAttackRate(cs.attack, c.count, c.rate) : 0.0,
                                .releaseRate = needRelease ? ramps->releaseRate : 0.0,
                                .hold = sharedFlag(ls.hold),
                                .keyHeld = keyHeld};
        releases = drumEnvAdvance(v.ampEnv, env, c.count);
    }

    // Only what the loops read is set: the filter's steps when it sweeps, the send levels and buses
    // when there are sends.
    tDrumVoiceRun& run = job.run;
    run.gain = ramps->gain;
    run.gainStep = ramps->gainStep;
    run.pan = ramps->pan;
    run.panStep = ramps->panStep;
    const bool sweep = setDrumVoiceFilter(v, c, s, u, run);
    auto& pair = c.pairs[std::clamp<int>(ls.toIFX, 0, numDrumPairs - 1)];
    run.pair[0] = pair[0];
    run.pair[1] = pair[1];
    if (c.sends)
        for (int b = 0; b < 2; ++b) {
            run.send[b] = ramps->send[b];
            run.sendStep[b] = ramps->sendStep[b];
            run.sendBus[b][0] = c.voiceSendBus[b][0];
            run.sendBus[b][1] = c.voiceSendBus[b][1];
        }
    job.voice = &v;
    job.reverse = sharedFlag(ls.reverse);
    job.sweep = sweep;
    return true;
}

void Ondrix::mixDrumPairs(int ch, const tDrumChanRun& c, float** bus) {
    tChanState& live = stateLive.chan[ch];
    float(*pairs)[2][maxSubBlock] = c.pairs;
    const int count = c.count;
    // Insert k processes pair k while inserts run at all.
    if (stateLive.masterIFXOn)
        for (int k = 0; k < 2; ++k)
            runInsert(live.ifx[k], pairs[k + 1][0], pairs[k + 1][1], count, static_cast<float>(c.rate),
                      timeBPM, timePPQ);
    // Without a voice, the pairs hold only what the inserts give back; below the floor they add
    // nothing worth the mix.
    bool silent = true;
    for (int p = 0; p < numDrumPairs; ++p)
        silent = silent && chanOutputSilent(live, pairs[p][0], pairs[p][1], count);
    if (silent) return;

    // The pairs summed, with the channel gain; the channel pan has already placed each voice. The
    // meter takes the plain sum, before the gain. The gain's ramp is stepped first, sample after
    // sample as it always was, so that the sums can run four samples at a time.
    float g = c.gain[0];
    const float gainStep = (c.gain[1] - c.gain[0]) / c.n;
    alignas(16) float gains[maxSubBlock];
    for (int k = 0; k < count; ++k) {
        g += gainStep;
        gains[k] = g;
    }
    // max(x, m) takes m when x is not a number, as std::max(m, x) does.
    __m128 meters = _mm_set1_ps(chanLevel[ch]);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128 left =
            _mm_add_ps(_mm_add_ps(_mm_loadu_ps(pairs[0][0] + k), _mm_loadu_ps(pairs[1][0] + k)),
                       _mm_loadu_ps(pairs[2][0] + k));
        const __m128 right =
            _mm_add_ps(_mm_add_ps(_mm_loadu_ps(pairs[0][1] + k), _mm_loadu_ps(pairs[1][1] + k)),
                       _mm_loadu_ps(pairs[2][1] + k));
        const __m128 gain = _mm_load_ps(gains + k);
        _mm_storeu_ps(bus[0] + k, _mm_add_ps(_mm_loadu_ps(bus[0] + k), _mm_mul_ps(left, gain)));
        _mm_storeu_ps(bus[1] + k, _mm_add_ps(_mm_loadu_ps(bus[1] + k), _mm_mul_ps(right, gain)));
        meters = _mm_max_ps(_mm_add_ps(left, right), meters);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, meters);
    float meter = lanes[0];
    for (int l = 1; l < 4; ++l)
        meter = std::max(meter, lanes[l]);
    for (; k < count; ++k) {
        const float left = pairs[0][0][k] + pairs[1][0][k] + pairs[2][0][k];
        const float right = pairs[0][1][k] + pairs[1][1][k] + pairs[2][1][k];
        bus[0][k] += left * gains[k];
        bus[1][k] += right * gains[k];
        meter = std::max(meter, left + right);
    }
    chanLevel[ch] = meter;
}

void Ondrix::doProcessDrum(int ch, float** bus, int count, float** chorus, float** reverb) {
    // Tests watch the block loop hand the channel over. A test's hook may write the state in the
    // middle of a block, so with one the kit is compared every sub-block.
    tEngineCallHook* const hook = engineCallHook();
    if (hook) hook->drum(*this, ch, bus, count, chorus, reverb);
    // The block loop hands over 1..16 samples; the ramps divide by the count.
    assert(count >= 1 && count <= maxSubBlock);
    if (count < 1 || count > maxSubBlock || ch < 0 || ch >= numChannels) return;
    tChanState& live = stateLive.chan[ch];
    // Whether the kit is known to stand.
    const bool knownSettled = !hook && (settledKits & (1u << static_cast<unsigned>(ch))) != 0;

    // At rest only the slots' smoothed values move, on a short way without the frame of the
    // sounding channel's sub-block.
    if (chanAtRest(live)) {
        if (!knownSettled && slewDrumSlots(stateCurrent.chan[ch].drum, live.drum,
                                           maxSlewPerSample * static_cast<float>(count)))
            settledKits |= 1u << static_cast<unsigned>(ch);
        return;
    }
    renderDrumChan(ch, bus, count, chorus, reverb, knownSettled);
}

// A sounding channel's sub-block (voices or an insert in use), out of line so that a kit at rest
// pays none of its frame.
[[gnu::noinline]] void Ondrix::renderDrumChan(int ch, float** bus, int count, float** chorus, float** reverb,
                                              bool knownSettled) {
    tChanState& live = stateLive.chan[ch];
    tDrumChan& cd = stateCurrent.chan[ch].drum;
    const float n = static_cast<float>(count);
    const float step = maxSlewPerSample * n;

    // The three pairs start from the anti-denormal noise: whole rows, a copy of fixed length,
    // of which the first `count` samples are read.
    float pairs[numDrumPairs][2][maxSubBlock];
    for (auto& pair : pairs)
        for (float* side : pair)
            std::copy_n(antiDenormalWN, maxSubBlock, side);
    // The sink of a voice's share of a send bus that is not given while the other one is.
    float spare[2][maxSubBlock];
    if ((chorus == nullptr) != (reverb == nullptr)) std::fill_n(&spare[0][0], 2 * maxSubBlock, 0.0f);
    // The set-up fills in the rest.
    tDrumChanRun c;
    c.smoothed = &cd;
    c.live = &live.drum;
    c.count = count;
    c.n = n;
    c.step = step;
    c.rate = getSampleRate();
    c.sendBus[0] = chorus;
    c.sendBus[1] = reverb;
    c.spare = spare;
    c.pairs = pairs;
    setUpDrumChan(ch, c, knownSettled);

    // Every voice's sub-block first, then their samples side by side, in record order. The
    // releasing envelopes' steps are aimed at the curve together once all have moved.
    const int voices = std::clamp(live.voiceCount, 0, maxChanVoices);
    tDrumVoiceJob jobs[maxChanVoices];
    int numJobs = 0;
    tEnvFollower* releasing[maxChanVoices];
    int numReleasing = 0;
    for (int vi = 0; vi < voices; ++vi) {
        bool releases = false;
        const bool sounds = prepareDrumVoice(ch, vi, c, jobs[numJobs], releases);
        if (releases) releasing[numReleasing++] = &live.poly[vi].ampEnv;
        if (sounds) ++numJobs;
    }
    drumReleaseSteps(releasing, numReleasing, count);
    renderDrumVoices(jobs, numJobs, c.sends, count);
    mixDrumPairs(ch, c, bus);

    // Every slot's smoothed values move toward the live ones, whether it sounds or not.
    if (c.anyMoving)
        for (int s = 0; s < numDrumSlots; ++s)
            if (c.moving[s]) applySlotEnd(cd.slot[s], c.next[s]);
}
