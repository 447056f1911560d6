// The per-sample loop of one drum voice: the scalar path.
#include "instrument/render/voiceLoops.h"

#include "instrument/render/drumDsp.h"
#include "instrument/voices/voiceFade.h"

#include <algorithm>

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
