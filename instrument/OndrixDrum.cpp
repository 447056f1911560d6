// The drum channel renderer: one sub-block of one drum channel. Every voice plays one drum slot
// with the slot's own wave, envelope, velocity-scaled filter, gain and pan, and goes to the chorus
// and the reverb by the slot's send levels before any insert; it is added to one of three stereo
// pairs (no insert, insert 1, insert 2) by the slot's insert choice. The pairs pass their inserts,
// are summed and take the channel's gain.
#include "instrument/Ondrix.h"

#include "instrument/chanMix.h"
#include "instrument/drumDsp.h"
#include "instrument/engineCallHook.h"
#include "instrument/files/config.h"
#include "instrument/lookupTables.h"
#include "instrument/melodyDsp.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr int maxSubBlock = 16;
// The pairs of a drum channel: no insert, insert 1, insert 2.
constexpr int numDrumPairs = 3;
// A drum voice's filter is always the 24 dB pair of stages.
constexpr int32_t drumFilterSlope = 2;

// What the per-sample loop of one voice reads and moves; each ramp holds its value before the
// sub-block's first sample and the step that reaches its end value on the last.
struct tDrumVoiceRun {
    double coef[numFilterCoefs];
    double coefStep[numFilterCoefs];
    float gain, gainStep;
    float pan, panStep;
    float send[2], sendStep[2]; // chorus, reverb
    float* pair[2];             // left, right of the slot's pair
    float* sendBus[2][2];       // chorus, reverb; left, right
};

// Renders one voice into its pair and the send buses. The voice is killed when its sample has been
// played through: silent from that sample on, and removed after the sub-block.
template <bool Reverse, bool Sends> void renderDrumVoice(tPoly& v, tDrumVoiceRun& run, int count) {
    const tSample& sample = *v.sample[0];
    tEnvFollower& amp = v.ampEnv;
    double* state = v.filterState;
    float level = amp.level;
    for (int k = 0; k < count; ++k) {
        for (int j = 0; j < numFilterCoefs; ++j)
            run.coef[j] += run.coefStep[j];
        bool ended = false;
        const float o = Reverse ? oscReadReverse(sample, v.position[0], v.increment[0], ended)
                                : oscRead(sample, v.position[0], v.increment[0], ended);
        if (ended) {
            killVoice(v);
            return;
        }
        const double f = filterStage(filterStage(o, run.coef, state), run.coef + 3, state + 2);
        level = std::max(level + amp.step, 0.0f);
        run.gain += run.gainStep;
        run.pan += run.panStep;
        const float x = level * run.gain * static_cast<float>(f);
        const float right = run.pan * x;
        const float left = x - right;
        run.pair[0][k] += left;
        run.pair[1][k] += right;
        if constexpr (Sends) {
            for (int s = 0; s < 2; ++s) {
                run.send[s] += run.sendStep[s];
                run.sendBus[s][0][k] += left * run.send[s];
                run.sendBus[s][1][k] += right * run.send[s];
            }
        }
    }
    amp.level = level;
}

void renderDrumVoice(tPoly& v, tDrumVoiceRun& run, int count, bool reverse, bool sends) {
    if (reverse)
        sends ? renderDrumVoice<true, true>(v, run, count) : renderDrumVoice<true, false>(v, run, count);
    else
        sends ? renderDrumVoice<false, true>(v, run, count) : renderDrumVoice<false, false>(v, run, count);
}

void setRamp(float& value, float& step, float from, float to, float n) {
    value = from;
    step = (to - from) / n;
}

} // namespace

void Ondrix::doProcessDrum(int ch, float** bus, int count, float** chorus, float** reverb) {
    // Tests watch the block loop hand the channel over.
    if (tEngineCallHook* hook = engineCallHook()) hook->drum(*this, ch, bus, count, chorus, reverb);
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
    // A send bus that is not given gets nothing; a voice still writes its share somewhere harmless
    // when only the other one is given.
    float spare[2][maxSubBlock];
    float** sendBus[2] = {chorus, reverb};
    const bool sends = chorus || reverb;

    const int voices = std::clamp(live.voiceCount, 0, maxChanVoices);
    for (int vi = 0; vi < voices; ++vi) {
        tPoly& v = live.poly[vi];
        const int s = std::clamp<int>(v.glideNote, 0, numDrumSlots - 1);
        const tDrumSlot& cs = cd.slot[s];
        const tDrumSlot& ls = ld.slot[s];

        // A slot without a playable wave: removed at once.
        if (!sampleHasData(v.sample[0])) {
            v.ampEnv.state = envRelease;
            v.ampEnv.position = 0.0;
            continue;
        }
        if (v.flags & (tPoly::fadeRequest | tPoly::fading)) {
            fadeVoiceProcess(v, count);
        } else {
            const tDrumEnvInput env{.attack = cs.attack,
                                    .attackRate = envAttackRate(cs.attack, count, rate),
                                    .releaseRate = envReleaseRate(cs.release, count, rate),
                                    .hold = sharedFlag(ls.hold),
                                    .keyHeld = (v.flags & tPoly::keyHeld) != 0};
            drumEnvProcess(v.ampEnv, env, count);
        }

        const float u = velocityCube(v.targetVelGain);
        tDrumVoiceRun run{};
        setRamp(run.gain, run.gainStep, drumVoiceGain(cs.volume, cs.ampVelAmount, u),
                drumVoiceGain(moveToward(cs.volume, ls.volume, step),
                              moveToward(cs.ampVelAmount, ls.ampVelAmount, step), u),
                n);
        setRamp(run.pan, run.panStep, drumVoicePan(cs.pan, current.pan, midi.pan[0]),
                drumVoicePan(moveToward(cs.pan, ls.pan, step), current.pan, midi.pan[1]), n);

        // The cutoff follows the hit's strength, not an envelope.
        if (v.firstRender) {
            v.filterControl = drumFilterControl(cs.cutoff, cs.filterVelAmount, u);
            v.firstRender = 0;
        }
        const float controlStart = v.filterControl;
        v.filterControl = moveToward(controlStart, drumFilterControl(ls.cutoff, ls.filterVelAmount, u), step);
        filterDesign(controlStart, cs.resonance, drumFilterSlope, rate, run.coef);
        filterDesign(v.filterControl, moveToward(cs.resonance, ls.resonance, step), drumFilterSlope, rate,
                     v.filterCoef);
        for (int j = 0; j < numFilterCoefs; ++j)
            run.coefStep[j] = (v.filterCoef[j] - run.coef[j]) / count;

        auto& pair = pairs[std::clamp<int>(ls.toIFX, 0, numDrumPairs - 1)];
        run.pair[0] = pair[0];
        run.pair[1] = pair[1];
        if (sends) {
            const float slotSend[2][2] = {{cs.sendChorus, moveToward(cs.sendChorus, ls.sendChorus, step)},
                                          {cs.sendReverb, moveToward(cs.sendReverb, ls.sendReverb, step)}};
            for (int b = 0; b < 2; ++b) {
                float from = 0.0f, to = 0.0f;
                if (sendBus[b]) {
                    from = gain[0] * slotSend[b][0] * slotSend[b][0] * chanSend[b][0] * chanSend[b][0];
                    to = gain[1] * slotSend[b][1] * slotSend[b][1] * chanSend[b][1] * chanSend[b][1];
                }
                setRamp(run.send[b], run.sendStep[b], from, to, n);
                run.sendBus[b][0] = sendBus[b] ? sendBus[b][0] : spare[0];
                run.sendBus[b][1] = sendBus[b] ? sendBus[b][1] : spare[1];
            }
        }
        renderDrumVoice(v, run, count, sharedFlag(ls.reverse), sends);
    }

    // Insert k processes pair k while inserts run at all.
    if (stateLive.masterIFXOn)
        for (int k = 0; k < 2; ++k)
            runInsert(live.ifx[k], pairs[k + 1][0], pairs[k + 1][1], count, static_cast<float>(rate), timeBPM,
                      timePPQ);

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

    // Every slot's smoothed values move toward the live ones, whether it sounds or not.
    for (int s = 0; s < numDrumSlots; ++s) {
        tDrumSlot& cs = cd.slot[s];
        const tDrumSlot& ls = ld.slot[s];
        for (const auto field : {&tDrumSlot::cutoff, &tDrumSlot::resonance, &tDrumSlot::filterVelAmount,
                                 &tDrumSlot::volume, &tDrumSlot::pan, &tDrumSlot::attack, &tDrumSlot::release,
                                 &tDrumSlot::ampVelAmount, &tDrumSlot::sendChorus, &tDrumSlot::sendReverb})
            cs.*field = limitUnit(moveToward(cs.*field, ls.*field, step));
    }
}
