// The frozen reference loops. Keep them as they are: they are what the renderers are measured against.
#include "tests/support/voiceLoopOracle.h"

#include "instrument/render/drumDsp.h"
#include "instrument/voices/voiceFade.h"

#include <algorithm>

namespace voiceOracle {
namespace {

// The oscillator's read as it was, with its cubic: the renderers' own read may change its shape.
float oracleCubic(const int16_t* q, float t) {
    const int32_t q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    const auto c1 = static_cast<float>(q2 - q0);
    const auto c2 = static_cast<float>(2 * q0 - 5 * q1 + 4 * q2 - q3);
    const auto c3 = static_cast<float>(3 * (q1 - q2) + q3 - q0);
    return static_cast<float>(q1) + 0.5f * t * (c1 + t * (c2 + t * c3));
}

float oracleRead(const tSample& sample, double& position, float& increment) {
    const int32_t frames = sample.numFrames;
    int32_t idx = static_cast<int32_t>(position);
    double t = position - idx;
    if (idx > frames) {
        if (sample.loopStart < 1) {
            increment = 0.0f;
            t = 0.0;
            idx = frames;
        } else {
            idx += sample.loopStart - 1;
            if (idx > frames) idx -= frames;
            if (idx > frames) idx = (idx - 1) % frames + 1;
        }
        position = idx + t;
    }
    position += increment;
    return oracleCubic(sample.data + (idx - 1), static_cast<float>(t));
}

// Renders the voice into `out` (count samples); false when a one-shot ended on the way and no
// oscillator of the voice moves any more. The running values live in locals for the loop: the
// compiler keeps them in registers, which it cannot do through the voice record.
template <bool Both, int Stages, bool Ramp>
bool oracleVoice(const tMelodyVoiceRun& run, float* out, int count) {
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
            m = oracleRead(first, position0, increment0);
            if constexpr (Both) m += (oracleRead(second, position1, increment1) - m) * mix;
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
bool oracleVoice(const tMelodyVoiceRun& run, bool ramp, float* out, int count) {
    return ramp ? oracleVoice<Both, Stages, true>(run, out, count)
                : oracleVoice<Both, Stages, false>(run, out, count);
}

} // namespace

bool renderMelodyVoice(const tMelodyVoiceRun& run, bool both, int stages, bool ramp, float* out, int count) {
    if (both)
        return stages == 1 ? oracleVoice<true, 1>(run, ramp, out, count)
                           : oracleVoice<true, 2>(run, ramp, out, count);
    return stages == 1 ? oracleVoice<false, 1>(run, ramp, out, count)
                       : oracleVoice<false, 2>(run, ramp, out, count);
}

namespace {

// Renders one voice into its pair and the send buses; `Sweep` when the filter's coefficients move
// in this sub-block. The voice is killed when its sample has been played through: silent from that
// sample on, and removed after the sub-block. The voice's running values are kept in locals for the
// loop: the buses it writes could otherwise be the voice's own fields for all the compiler knows.
template <bool Reverse, bool Sends, bool Sweep> void drumVoice(tPoly& v, tDrumVoiceRun& run, int count) {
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
    float send[2] = {run.send[0], run.send[1]};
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
                                : oracleRead(sample, position, increment);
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
constexpr tRenderVoice oracleDrum[2][2][2] = {
    {{drumVoice<false, false, false>, drumVoice<false, false, true>},
     {drumVoice<false, true, false>, drumVoice<false, true, true>}},
    {{drumVoice<true, false, false>, drumVoice<true, false, true>},
     {drumVoice<true, true, false>, drumVoice<true, true, true>}},
};

} // namespace

void renderDrumVoice(tPoly& v, tDrumVoiceRun& run, bool reverse, bool sends, bool sweep, int count) {
    oracleDrum[reverse][sends][sweep](v, run, count);
}

} // namespace voiceOracle
