// The per-sample loop of one melody voice: the scalar path, and the one a voice alone takes.
#include "instrument/render/voiceLoops.h"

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
