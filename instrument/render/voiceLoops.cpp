// The per-sample loops of a melody and a drum voice.
#include "instrument/render/voiceLoops.h"

#include "instrument/render/drumDsp.h"
#include "instrument/voices/voiceFade.h"

#include <algorithm>

namespace {

// Renders the voice into `out` (count samples); false when a one-shot ended on the way and no
// oscillator of the voice moves any more. The running values live in locals for the loop: the
// compiler keeps them in registers, which it cannot do through the voice record.
template <bool Both, int Stages, bool Ramp>
bool renderVoice(const tMelodyVoiceRun& run, float* out, int count) {
    tPoly& v = *run.voice;
    const int i0 = run.oscillators[0];
    const int i1 = Both ? run.oscillators[1] : 1 - i0;
    const tSample& first = *run.samples[0];
    const tSample& second = *run.samples[Both ? 1 : 0];
    double position0 = oscPosition(v.position[i0]);
    double position1 = oscPosition(v.position[i1]);
    float increment0 = v.increment[i0];
    float increment1 = v.increment[i1];
    constexpr int used = 3 * Stages;
    double coef[used];
    double coefStep[used];
    std::copy_n(run.coef, used, coef);
    std::copy_n(run.coefStep, used, coefStep);
    double state[2 * Stages];
    std::copy_n(v.filterState, 2 * Stages, state);
    const float envStep = v.ampEnv.step;
    float level = v.ampEnv.level;
    float velFactor = run.velFactor;
    const int subVoices = run.subVoices;
    // A one-shot that ends stops its oscillator; when no oscillator moves any more, the voice ends.
    bool killed = false;
    for (int k = 0; k < count; ++k) {
        const float mix = run.oscMix[k];
        float m = 0.0f;
        double f = 0.0;
        for (int s = 0; s < subVoices; ++s) {
            if constexpr (Ramp)
                for (int j = 0; j < used; ++j)
                    coef[j] += coefStep[j];
            m = oscRead(first, position0, increment0);
            if constexpr (Both) m += (oscRead(second, position1, increment1) - m) * mix;
            f = filterStage(m, coef, state);
            if constexpr (Stages == 2) f = filterStage(f, coef + 3, state + 2);
        }
        if (increment0 == 0.0f && increment1 == 0.0f) {
            killed = true;
            break;
        }
        const auto filtered = static_cast<float>(f);
        const float value = filtered + (m - 2.0f * filtered) * run.filterMix[k];
        level = std::max(level + envStep, 0.0f);
        velFactor += run.velFactorStep;
        out[k] += level * velFactor * value;
    }
    v.position[i0] = oscPosition(position0);
    v.increment[i0] = increment0;
    if constexpr (Both) {
        v.position[i1] = oscPosition(position1);
        v.increment[i1] = increment1;
    }
    std::copy_n(state, 2 * Stages, v.filterState);
    if (killed) {
        // Played out: silent from here, and removed after this sub-block.
        killVoice(v);
        return false;
    }
    v.ampEnv.level = level;
    return true;
}

// The paths of a voice: both oscillators mixed, or one alone; one filter stage or two; a filter that
// moves through the sub-block, or a steady one.
template <bool Both, int Stages>
bool renderVoice(const tMelodyVoiceRun& run, bool ramp, float* out, int count) {
    return ramp ? renderVoice<Both, Stages, true>(run, out, count)
                : renderVoice<Both, Stages, false>(run, out, count);
}

} // namespace

bool renderMelodyVoiceLoop(const tMelodyVoiceRun& run, bool both, int stages, bool ramp, float* out,
                           int count) {
    if (both)
        return stages == 1 ? renderVoice<true, 1>(run, ramp, out, count)
                           : renderVoice<true, 2>(run, ramp, out, count);
    return stages == 1 ? renderVoice<false, 1>(run, ramp, out, count)
                       : renderVoice<false, 2>(run, ramp, out, count);
}

namespace {

// Renders one voice into its pair and the send buses; `Sweep` when the filter's coefficients move
// in this sub-block. The voice is killed when its sample has been played through: silent from that
// sample on, and removed after the sub-block. The voice's running values are kept in locals for the
// loop: the buses it writes could otherwise be the voice's own fields for all the compiler knows.
template <bool Reverse, bool Sends, bool Sweep>
void renderDrumVoice(tPoly& v, tDrumVoiceRun& run, int count) {
    const tSample& sample = *v.sample[0];
    double position = oscPosition(v.position[0]);
    float increment = v.increment[0];
    double coef[numFilterCoefs];
    double state[numFilterStates];
    std::copy_n(run.coef, numFilterCoefs, coef);
    std::copy_n(v.filterState, numFilterStates, state);
    float level = v.ampEnv.level;
    const float levelStep = v.ampEnv.step;
    float gain = run.gain;
    float pan = run.pan;
    float send[2] = {};
    if constexpr (Sends) {
        send[0] = run.send[0];
        send[1] = run.send[1];
    }
    float* const left = run.pair[0];
    float* const right = run.pair[1];
    bool ended = false;
    for (int k = 0; k < count; ++k) {
        if constexpr (Sweep) {
            for (int j = 0; j < numFilterCoefs; ++j)
                coef[j] += run.coefStep[j];
        }
        // A one-shot read forward stops on its last frame; there is no second oscillator to go on.
        const float o = Reverse ? oscReadReverse(sample, position, increment, ended)
                                : oscRead(sample, position, increment);
        if (Reverse ? ended : increment == 0.0f) {
            ended = true;
            break;
        }
        const double f = filterStage(filterStage(o, coef, state), coef + 3, state + 2);
        level = std::max(level + levelStep, 0.0f);
        gain += run.gainStep;
        pan += run.panStep;
        const float x = level * gain * static_cast<float>(f);
        const float r = pan * x;
        const float l = x - r;
        left[k] += l;
        right[k] += r;
        if constexpr (Sends) {
            for (int b = 0; b < 2; ++b) {
                send[b] += run.sendStep[b];
                run.sendBus[b][0][k] += l * send[b];
                run.sendBus[b][1][k] += r * send[b];
            }
        }
    }
    v.position[0] = oscPosition(position);
    v.increment[0] = increment;
    std::copy_n(state, numFilterStates, v.filterState);
    v.ampEnv.level = level;
    if (ended) killVoice(v);
}

using tRenderVoice = void (*)(tPoly&, tDrumVoiceRun&, int);
// By direction, sends given and filter sweeping.
constexpr tRenderVoice drumVoiceLoops[2][2][2] = {
    {{renderDrumVoice<false, false, false>, renderDrumVoice<false, false, true>},
     {renderDrumVoice<false, true, false>, renderDrumVoice<false, true, true>}},
    {{renderDrumVoice<true, false, false>, renderDrumVoice<true, false, true>},
     {renderDrumVoice<true, true, false>, renderDrumVoice<true, true, true>}},
};

} // namespace

void renderDrumVoiceLoop(tPoly& v, tDrumVoiceRun& run, bool reverse, bool sends, bool sweep, int count) {
    drumVoiceLoops[reverse][sends][sweep](v, run, count);
}
