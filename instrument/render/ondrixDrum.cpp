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
#include "instrument/render/voiceLanes.h"
#include "instrument/voices/voiceFade.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

constexpr int maxSubBlock = 16;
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

void Ondrix::setDrumVoiceCache(bool on) {
    kavoSyncScope hold(instanceLock);
    drumCacheOn = on;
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
    tChanState& current = stateCurrent.chan[ch];
    tDrumChan& ld = live.drum;
    tDrumChan& cd = current.drum;
    const float n = static_cast<float>(count);
    const float step = maxSlewPerSample * n;
    const double rate = getSampleRate();

    // Whether the kit is known to stand, and noting that it does.
    const uint32_t kitBit = 1u << static_cast<unsigned>(ch);
    const bool knownSettled = !hook && (settledKits & kitBit) != 0;
    const auto noteSettled = [&] { settledKits |= kitBit; };

    // At rest only the slots' smoothed values move.
    if (chanAtRest(live)) {
        if (!knownSettled && slewDrumSlots(cd, ld, step)) noteSettled();
        return;
    }

    // The three pairs start from the anti-denormal noise.
    float pairs[numDrumPairs][2][maxSubBlock];
    for (auto& pair : pairs)
        for (float* side : pair)
            std::copy_n(antiDenormalWN, count, side);

    const tMidiMix midi = midiMix(chanMIDI[ch], config, step);
    // The channel's volume and sends at the start of the sub-block and moved toward the live ones.
    const float chanVolume[2] = {current.volume, moveToward(current.volume, live.volume, step)};
    const float chanSend[2][2] = {
        {current.sendChorus, moveToward(current.sendChorus, live.sendChorus, step)},
        {current.sendReverb, moveToward(current.sendReverb, live.sendReverb, step)},
    };
    const float gain[2] = {chanGain(midi.expression[0], midi.volume[0], chanVolume[0]),
                           chanGain(midi.expression[1], midi.volume[1], chanVolume[1])};
    // A send bus that is not given gets nothing; a voice still adds its share (times 0) somewhere
    // harmless when only the other one is given, into silence rather than whatever the stack held.
    float spare[2][maxSubBlock] = {};
    float** sendBus[2] = {chorus, reverb};
    const bool sends = chorus || reverb;

    bool moving[numDrumSlots];
    tSlotEnd next[numDrumSlots];
    const bool allSettled = knownSettled || slotsSettled(cd, ld);
    bool anyMoving = false;
    if (allSettled) {
        std::fill_n(moving, numDrumSlots, false);
        noteSettled();
    } else {
        for (int s = 0; s < numDrumSlots; ++s) {
            moving[s] = !settled(cd.slot[s], ld.slot[s]);
            if (moving[s]) next[s] = slotEnd(cd.slot[s], ld.slot[s], step);
            anyMoving = anyMoving || moving[s];
        }
        if (!anyMoving) {
            copySettledSlots(cd, ld);
            noteSettled();
        }
    }
    // Every slot's smoothed values move toward the live ones, whether it sounds or not.
    const auto moveSlots = [&] {
        if (anyMoving)
            for (int s = 0; s < numDrumSlots; ++s)
                if (moving[s]) applySlotEnd(cd.slot[s], next[s]);
    };
    // The MIDI pan stands in most sub-blocks; then a slot that does not move pans its voices alike
    // at both ends.
    const bool midiPanStands = midi.pan[0] == midi.pan[1];

    // A channel whose pan, MIDI pan, gain and sends stand to the bit gives a voice of a slot that
    // does not move the same ramps as in the sub-block before, from the same values.
    const bool chanStands =
        bitsOf(midi.pan[0]) == bitsOf(midi.pan[1]) && bitsOf(gain[0]) == bitsOf(gain[1]) &&
        bitsOf(chanSend[0][0]) == bitsOf(chanSend[0][1]) && bitsOf(chanSend[1][0]) == bitsOf(chanSend[1][1]);
    uint64_t generation = 0;
    if (chanStands && drumCacheOn) {
        const tDrumChanInputs inputs{.bits = {bitsOf(current.pan), bitsOf(midi.pan[0]), bitsOf(gain[0]),
                                              bitsOf(chanSend[0][0]), bitsOf(chanSend[1][0])},
                                     .buses = (chorus ? 1 : 0) | (reverb ? 2 : 0),
                                     .count = count,
                                     .sampleRate = rate};
        tDrumChanCache& chanCache = drumChanCache[ch];
        if (chanCache.generation == 0 || std::memcmp(&chanCache.inputs, &inputs, sizeof inputs) != 0) {
            chanCache.inputs = inputs;
            ++chanCache.generation;
        }
        generation = chanCache.generation;
    }

    // Every voice's sub-block first, then their samples side by side, in record order.
    const int voices = std::clamp(live.voiceCount, 0, maxChanVoices);
    tDrumVoiceJob jobs[maxChanVoices];
    int numJobs = 0;
    // The releasing envelopes, whose steps are aimed at the curve together once all have moved.
    tEnvFollower* releasing[maxChanVoices];
    int numReleasing = 0;
    for (int vi = 0; vi < voices; ++vi) {
        tPoly& v = live.poly[vi];
        const int s = std::clamp<int>(v.glideNote, 0, numDrumSlots - 1);
        const tDrumSlot& cs = cd.slot[s];
        const tDrumSlot& ls = ld.slot[s];
        // The slot's smoothed values at the end of the sub-block: where they move to, or where they
        // stand.
        const tSlotEnd* moved = moving[s] ? &next[s] : nullptr;
        const auto endOf = [&](float tSlotEnd::*endField, float tDrumSlot::*slotField) {
            return moved ? moved->*endField : cs.*slotField;
        };

        // A slot without a playable wave: removed at once.
        if (!sampleHasData(v.sample[0])) {
            v.ampEnv.state = envRelease;
            v.ampEnv.position = 0.0;
            continue;
        }
        const float u = velocityCube(v.targetVelGain);
        // The ramps of the gain, pan and send levels, and the release speed.
        const auto workOut = [&](tDrumVoiceCache& out, bool release) {
            // A slot that does not move gives the same gain and pan at both ends.
            const float gainFrom = drumVoiceGain(cs.volume, cs.ampVelAmount, u);
            const float panFrom = drumVoicePan(cs.pan, current.pan, midi.pan[0]);
            setRamp(out.gain, out.gainStep, gainFrom,
                    moved ? drumVoiceGain(moved->volume, moved->ampVelAmount, u) : gainFrom, n);
            setRamp(out.pan, out.panStep, panFrom,
                    moved || !midiPanStands
                        ? drumVoicePan(endOf(&tSlotEnd::pan, &tDrumSlot::pan), current.pan, midi.pan[1])
                        : panFrom,
                    n);
            if (sends) {
                const float slotSend[2][2] = {
                    {cs.sendChorus, endOf(&tSlotEnd::sendChorus, &tDrumSlot::sendChorus)},
                    {cs.sendReverb, endOf(&tSlotEnd::sendReverb, &tDrumSlot::sendReverb)}};
                for (int b = 0; b < 2; ++b) {
                    float from = 0.0f, to = 0.0f;
                    if (sendBus[b]) {
                        from = gain[0] * slotSend[b][0] * slotSend[b][0] * chanSend[b][0] * chanSend[b][0];
                        to = gain[1] * slotSend[b][1] * slotSend[b][1] * chanSend[b][1] * chanSend[b][1];
                    }
                    setRamp(out.send[b], out.sendStep[b], from, to, n);
                }
            }
            if (release) out.releaseRate = envReleaseRate(cs.release, count, rate);
        };
        const bool keyHeld = (v.flags & tPoly::keyHeld) != 0;
        const int32_t state = v.ampEnv.state;
        // The release speed only for the segments this sub-block can step: an attack, or a release
        // (which an attack or a let-go hold may start); a held hold needs none.
        const bool fades = (v.flags & (tPoly::fadeRequest | tPoly::fading)) != 0;
        const bool needRelease = !fades && (state != envHold || !keyHeld);
        tDrumVoiceCache fresh;
        const tDrumVoiceCache* ramps = &fresh;
        if (generation != 0 && !moved) {
            const uint32_t inputs[7] = {bitsOf(cs.volume),      bitsOf(cs.ampVelAmount), bitsOf(cs.pan),
                                        bitsOf(cs.sendChorus),  bitsOf(cs.sendReverb),   bitsOf(cs.release),
                                        bitsOf(v.targetVelGain)};
            tDrumVoiceCache& entry = drumVoiceCache[ch][vi];
            if (entry.generation != generation || std::memcmp(entry.inputs, inputs, sizeof inputs) != 0) {
                workOut(entry, true);
                std::memcpy(entry.inputs, inputs, sizeof inputs);
                entry.generation = generation;
            }
            ramps = &entry;
        } else {
            workOut(fresh, needRelease);
        }

        if (fades) {
            fadeVoiceProcess(v, count);
        } else {
            // The time law of the attack only while it runs.
            const tDrumEnvInput env{.attack = cs.attack,
                                    .attackRate =
                                        state == envAttack ? envAttackRate(cs.attack, count, rate) : 0.0,
                                    .releaseRate = needRelease ? ramps->releaseRate : 0.0,
                                    .hold = sharedFlag(ls.hold),
                                    .keyHeld = keyHeld};
            if (drumEnvAdvance(v.ampEnv, env, count)) releasing[numReleasing++] = &v.ampEnv;
        }

        tDrumVoiceJob& job = jobs[numJobs];
        tDrumVoiceRun& run = job.run;
        run.gain = ramps->gain;
        run.gainStep = ramps->gainStep;
        run.pan = ramps->pan;
        run.panStep = ramps->panStep;

        // The cutoff follows the hit's strength, not an envelope. The filter starts from the set it
        // ended the last sub-block with, and keeps it while its control and resonance stay: the
        // same control and resonance give the same set.
        if (v.firstRender) {
            v.filterControl = drumFilterControl(cs.cutoff, cs.filterVelAmount, u);
            designDrumFilter(v, v.filterControl, cs.resonance, rate);
            v.firstRender = 0;
        }
        std::copy_n(v.filterCoef, numFilterCoefs, run.coef);
        const float control =
            moveToward(v.filterControl, drumFilterControl(ls.cutoff, ls.filterVelAmount, u), step);
        const float resonance = endOf(&tSlotEnd::resonance, &tDrumSlot::resonance);
        const bool sweep = control != v.filterControl || resonance != cs.resonance;
        // Only what the loops read is set: the steps when the filter sweeps, the send levels and
        // buses when there are sends.
        if (sweep) {
            v.filterControl = control;
            designDrumFilter(v, control, resonance, rate);
            for (int j = 0; j < numFilterCoefs; ++j)
                run.coefStep[j] = (v.filterCoef[j] - run.coef[j]) / count;
        }

        auto& pair = pairs[std::clamp<int>(ls.toIFX, 0, numDrumPairs - 1)];
        run.pair[0] = pair[0];
        run.pair[1] = pair[1];
        if (sends)
            for (int b = 0; b < 2; ++b) {
                run.send[b] = ramps->send[b];
                run.sendStep[b] = ramps->sendStep[b];
                run.sendBus[b][0] = sendBus[b] ? sendBus[b][0] : spare[0];
                run.sendBus[b][1] = sendBus[b] ? sendBus[b][1] : spare[1];
            }
        job.voice = &v;
        job.reverse = sharedFlag(ls.reverse);
        job.sweep = sweep;
        ++numJobs;
    }
    drumReleaseSteps(releasing, numReleasing, count);
    renderDrumVoices(jobs, numJobs, sends, count);

    // Insert k processes pair k while inserts run at all.
    if (stateLive.masterIFXOn)
        for (int k = 0; k < 2; ++k)
            runInsert(live.ifx[k], pairs[k + 1][0], pairs[k + 1][1], count, static_cast<float>(rate), timeBPM,
                      timePPQ);
    // Without a voice, the pairs hold only what the inserts give back; below the floor they add
    // nothing worth the mix.
    bool silent = true;
    for (auto& pair : pairs)
        silent = silent && chanOutputSilent(live, pair[0], pair[1], count);
    if (silent) {
        moveSlots();
        return;
    }

    // The pairs summed, with the channel gain; the channel pan has already placed each voice. The
    // meter takes the plain sum, before the gain.
    float meter = chanLevel[ch];
    float g = gain[0];
    const float gainStep = (gain[1] - gain[0]) / n;
    for (int k = 0; k < count; ++k) {
        g += gainStep;
        const float left = pairs[0][0][k] + pairs[1][0][k] + pairs[2][0][k];
        const float right = pairs[0][1][k] + pairs[1][1][k] + pairs[2][1][k];
        bus[0][k] += left * g;
        bus[1][k] += right * g;
        meter = std::max(meter, left + right);
    }
    chanLevel[ch] = meter;

    moveSlots();
}
