// Melody voices side by side. A group holds up to one register's width of voices of one channel;
// each sample, every lane reads its oscillators (a four-point read cannot be gathered on SSE2, so
// each lane reads on its own), then the mix, both filter stages, the envelope and the velocity run
// for all lanes at once, and the lanes are added into the channel in voice order.
//
// The filter stays in double precision in its lanes: the coefficients the renderer designs are the
// direct form's, whose poles come within 1e-7 of the unit circle at the lowest cutoff at high
// oscillator rates, where float would put them on it. The oscillator positions stay double too, so
// that long samples keep their phase. The read, the mix, the envelope and the velocity are float.
#include "instrument/render/voiceLanes.h"

#include "framework/core/kavoLog.h"
#include "instrument/render/drumDsp.h"
#include "instrument/voices/voiceFade.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr int maxSubBlock = 16;

std::atomic<tVoiceLanes> lanesInUse{tVoiceLanes::sse2};

bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// The registers of L lanes: doubles for the filter, floats for the rest.
template <int L> struct tLanes;
template <> struct tLanes<4> {
    typedef double vd __attribute__((vector_size(32)));
    typedef float vf __attribute__((vector_size(16)));
};
template <> struct tLanes<8> {
    typedef double vd __attribute__((vector_size(64)));
    typedef float vf __attribute__((vector_size(32)));
};

// Lane l of a filter: the coefficients, their steps when they move, and the memories; an empty
// lane gets zeros.
template <int Stages, typename vd>
[[gnu::always_inline]] inline void loadFilterLane(vd* coef, vd* coefStep, vd* state, int l, bool alive,
                                                  bool moves, const double* runCoef, const double* runStep,
                                                  const double* memories) {
    for (int j = 0; j < 3 * Stages; ++j) {
        coef[j][l] = alive ? runCoef[j] : 0.0;
        coefStep[j][l] = alive && moves ? runStep[j] : 0.0;
    }
    for (int j = 0; j < 2 * Stages; ++j)
        state[j][l] = alive ? memories[j] : 0.0;
}

// The filter's stages over every lane, with the coefficients moved on first: the arithmetic of
// filterStage, in the same order.
template <int Stages, typename vd>
[[gnu::always_inline]] inline void filterLanes(vd& f, vd* coef, const vd* coefStep, vd* state) {
    for (int j = 0; j < 3 * Stages; ++j)
        coef[j] += coefStep[j];
    for (int s = 0; s < Stages; ++s) {
        const vd* c = coef + 3 * s;
        vd* w = state + 2 * s;
        const vd x = (f - c[1] * w[1]) - c[0] * w[0];
        f = c[2] * x + c[2] * (2.0 * w[0] + w[1]);
        w[1] = w[0];
        w[0] = x;
    }
}

// One group of `active` voices (1..L) of one sub-voice each, added into `out` in their order.
template <int L, int Stages>
[[gnu::always_inline]] inline void renderGroup(const tMelodyVoiceJob* jobs, int active, float* out,
                                               int count) {
    using vd = typename tLanes<L>::vd;
    using vf = typename tLanes<L>::vf;
    constexpr int used = 3 * Stages;
    constexpr int states = 2 * Stages;

    const tSample* first[L];
    const tSample* second[L];
    int osc0[L];
    int osc1[L];
    double position0[L];
    double position1[L];
    float increment0[L];
    float increment1[L];
    bool both[L];
    bool alive[L];
    vd coef[used];
    vd coefStep[used];
    vd state[states];
    vf level;
    vf envStep;
    vf velFactor;
    vf velStep;
    for (int l = 0; l < L; ++l) {
        alive[l] = l < active;
        const tMelodyVoiceJob& job = jobs[alive[l] ? l : 0];
        const tMelodyVoiceRun& run = job.run;
        const tPoly& v = *run.voice;
        both[l] = job.both;
        osc0[l] = run.oscillators[0];
        osc1[l] = job.both ? run.oscillators[1] : 1 - osc0[l];
        first[l] = run.samples[0];
        second[l] = run.samples[job.both ? 1 : 0];
        position0[l] = oscPosition(v.position[osc0[l]]);
        position1[l] = oscPosition(v.position[osc1[l]]);
        increment0[l] = v.increment[osc0[l]];
        increment1[l] = v.increment[osc1[l]];
        loadFilterLane<Stages>(coef, coefStep, state, l, alive[l], job.ramp, run.coef, run.coefStep,
                               v.filterState);
        level[l] = alive[l] ? v.ampEnv.level : 0.0f;
        envStep[l] = alive[l] ? v.ampEnv.step : 0.0f;
        velFactor[l] = alive[l] ? run.velFactor : 0.0f;
        velStep[l] = alive[l] ? run.velFactorStep : 0.0f;
    }
    const float* oscMix = jobs[0].run.oscMix;
    const float* filterMix = jobs[0].run.filterMix;

    // Writes a lane's oscillators and filter memories back into its voice.
    auto store = [&](int l) {
        tPoly& v = *jobs[l].run.voice;
        v.position[osc0[l]] = oscPosition(position0[l]);
        v.increment[osc0[l]] = increment0[l];
        if (both[l]) {
            v.position[osc1[l]] = oscPosition(position1[l]);
            v.increment[osc1[l]] = increment1[l];
        }
        for (int j = 0; j < states; ++j)
            v.filterState[j] = state[j][l];
    };

    for (int k = 0; k < count; ++k) {
        vf m{};
        vf b{};
        for (int l = 0; l < L; ++l) {
            if (!alive[l]) continue;
            m[l] = oscRead(*first[l], position0[l], increment0[l]);
            b[l] = both[l] ? oscRead(*second[l], position1[l], increment1[l]) : m[l];
        }
        // A lane with one oscillator has b == m, and the mix leaves m as it is.
        m += (b - m) * oscMix[k];
        vd f = __builtin_convertvector(m, vd);
        filterLanes<Stages>(f, coef, coefStep, state);
        // A lane whose oscillators have all stopped is played out: silent from this sample.
        for (int l = 0; l < L; ++l)
            if (alive[l] && increment0[l] == 0.0f && increment1[l] == 0.0f) {
                alive[l] = false;
                store(l);
                killVoice(*jobs[l].run.voice);
            }
        const vf filtered = __builtin_convertvector(f, vf);
        const vf value = filtered + (m - 2.0f * filtered) * filterMix[k];
        level += envStep;
        level = level < 0.0f ? vf{} : level;
        velFactor += velStep;
        const vf y = level * velFactor * value;
        float sum = out[k];
        for (int l = 0; l < L; ++l)
            if (alive[l]) sum += y[l];
        out[k] = sum;
    }
    for (int l = 0; l < L; ++l)
        if (alive[l]) {
            store(l);
            jobs[l].run.voice->ampEnv.level = level[l];
        }
}

// The voices in list order: runs of voices of one sub-voice go in groups of L, the others alone.
template <int L, int Stages>
[[gnu::always_inline]] inline void renderVoices(const tMelodyVoiceJob* jobs, int numJobs, float* out,
                                                int count) {
    int i = 0;
    while (i < numJobs) {
        if (jobs[i].run.subVoices != 1) {
            const tMelodyVoiceJob& job = jobs[i];
            renderMelodyVoiceLoop(job.run, job.both, Stages, job.ramp, out, count);
            ++i;
            continue;
        }
        int n = 1;
        while (n < L && i + n < numJobs && jobs[i + n].run.subVoices == 1)
            ++n;
        renderGroup<L, Stages>(jobs + i, n, out, count);
        i += n;
    }
}

// One group of `active` drum voices (1..L), each added into its own pair and the send buses in
// their order. A lane whose sample has been played through stops before that sample's filter step,
// as the scalar loop does.
template <int L, bool Sends>
[[gnu::always_inline]] inline void renderDrumGroup(tDrumVoiceJob* jobs, int active, int count) {
    using vd = typename tLanes<L>::vd;
    using vf = typename tLanes<L>::vf;
    const tSample* sample[L];
    double position[L];
    float increment[L];
    bool reverse[L];
    bool alive[L];
    vd coef[numFilterCoefs];
    vd coefStep[numFilterCoefs];
    vd state[numFilterStates];
    vf level, levelStep, gain, gainStep, pan, panStep;
    vf send[2], sendStep[2];
    for (int l = 0; l < L; ++l) {
        alive[l] = l < active;
        const tDrumVoiceJob& job = jobs[alive[l] ? l : 0];
        const tDrumVoiceRun& run = job.run;
        const tPoly& v = *job.voice;
        sample[l] = v.sample[0];
        position[l] = oscPosition(v.position[0]);
        increment[l] = v.increment[0];
        reverse[l] = job.reverse;
        loadFilterLane<2>(coef, coefStep, state, l, alive[l], job.sweep, run.coef, run.coefStep,
                          v.filterState);
        level[l] = alive[l] ? v.ampEnv.level : 0.0f;
        levelStep[l] = alive[l] ? v.ampEnv.step : 0.0f;
        gain[l] = alive[l] ? run.gain : 0.0f;
        gainStep[l] = alive[l] ? run.gainStep : 0.0f;
        pan[l] = alive[l] ? run.pan : 0.0f;
        panStep[l] = alive[l] ? run.panStep : 0.0f;
        for (int b = 0; b < 2; ++b) {
            send[b][l] = alive[l] ? run.send[b] : 0.0f;
            sendStep[b][l] = alive[l] ? run.sendStep[b] : 0.0f;
        }
    }
    auto store = [&](int l) {
        tPoly& v = *jobs[l].voice;
        v.position[0] = oscPosition(position[l]);
        v.increment[0] = increment[l];
        for (int j = 0; j < numFilterStates; ++j)
            v.filterState[j] = state[j][l];
        v.ampEnv.level = level[l];
    };
    for (int k = 0; k < count; ++k) {
        vf o{};
        for (int l = 0; l < L; ++l) {
            if (!alive[l]) continue;
            bool ended = false;
            o[l] = reverse[l] ? oscReadReverse(*sample[l], position[l], increment[l], ended)
                              : oscRead(*sample[l], position[l], increment[l]);
            if (reverse[l] ? ended : increment[l] == 0.0f) {
                alive[l] = false;
                store(l);
                killVoice(*jobs[l].voice);
            }
        }
        vd f = __builtin_convertvector(o, vd);
        filterLanes<2>(f, coef, coefStep, state);
        level += levelStep;
        level = level < 0.0f ? vf{} : level;
        gain += gainStep;
        pan += panStep;
        const vf x = level * gain * __builtin_convertvector(f, vf);
        const vf r = pan * x;
        const vf left = x - r;
        if constexpr (Sends)
            for (int b = 0; b < 2; ++b)
                send[b] += sendStep[b];
        for (int l = 0; l < L; ++l) {
            if (!alive[l]) continue;
            const tDrumVoiceRun& run = jobs[l].run;
            run.pair[0][k] += left[l];
            run.pair[1][k] += r[l];
            if constexpr (Sends)
                for (int b = 0; b < 2; ++b) {
                    run.sendBus[b][0][k] += left[l] * send[b][l];
                    run.sendBus[b][1][k] += r[l] * send[b][l];
                }
        }
    }
    for (int l = 0; l < L; ++l)
        if (alive[l]) store(l);
}

template <int L>
[[gnu::always_inline]] inline void renderDrums(tDrumVoiceJob* jobs, int numJobs, bool sends, int count) {
    for (int i = 0; i < numJobs; i += L) {
        const int n = std::min(L, numJobs - i);
        if (sends)
            renderDrumGroup<L, true>(jobs + i, n, count);
        else
            renderDrumGroup<L, false>(jobs + i, n, count);
    }
}

void renderSse2(const tMelodyVoiceJob* jobs, int numJobs, int stages, float* out, int count) {
    if (stages == 1)
        renderVoices<4, 1>(jobs, numJobs, out, count);
    else
        renderVoices<4, 2>(jobs, numJobs, out, count);
}

__attribute__((target("avx2,fma"))) void renderAvx2(const tMelodyVoiceJob* jobs, int numJobs, int stages,
                                                    float* out, int count) {
    if (stages == 1)
        renderVoices<8, 1>(jobs, numJobs, out, count);
    else
        renderVoices<8, 2>(jobs, numJobs, out, count);
}

void renderDrumsSse2(tDrumVoiceJob* jobs, int numJobs, bool sends, int count) {
    renderDrums<4>(jobs, numJobs, sends, count);
}

__attribute__((target("avx2,fma"))) void renderDrumsAvx2(tDrumVoiceJob* jobs, int numJobs, bool sends,
                                                         int count) {
    renderDrums<8>(jobs, numJobs, sends, count);
}

} // namespace

tVoiceLanes voiceLanes() {
    return lanesInUse.load(std::memory_order_relaxed);
}

bool voiceLanesSupported(tVoiceLanes lanes) {
    return lanes != tVoiceLanes::avx2 || cpuHasAvx2();
}

bool forceVoiceLanes(tVoiceLanes lanes) {
    if (!voiceLanesSupported(lanes)) return false;
    lanesInUse.store(lanes, std::memory_order_relaxed);
    return true;
}

const char* voiceLanesName(tVoiceLanes lanes) {
    switch (lanes) {
    case tVoiceLanes::scalar:
        return "scalar";
    case tVoiceLanes::sse2:
        return "SSE2";
    case tVoiceLanes::avx2:
        return "AVX2";
    }
    return "scalar";
}

void chooseVoiceLanes() {
    static const tVoiceLanes chosen = [] {
        const tVoiceLanes lanes = cpuHasAvx2() ? tVoiceLanes::avx2 : tVoiceLanes::sse2;
        __log(1, false, "Voices rendered in %s lanes", voiceLanesName(lanes));
        return lanes;
    }();
    lanesInUse.store(chosen, std::memory_order_relaxed);
}

void renderMelodyVoices(const tMelodyVoiceJob* jobs, int numJobs, int stages, float* out, int count) {
    if (numJobs <= 0 || count < 1 || count > maxSubBlock) return;
    switch (voiceLanes()) {
    case tVoiceLanes::avx2:
        renderAvx2(jobs, numJobs, stages, out, count);
        return;
    case tVoiceLanes::sse2:
        renderSse2(jobs, numJobs, stages, out, count);
        return;
    case tVoiceLanes::scalar:
        break;
    }
    for (int i = 0; i < numJobs; ++i)
        renderMelodyVoiceLoop(jobs[i].run, jobs[i].both, stages, jobs[i].ramp, out, count);
}

void renderDrumVoices(tDrumVoiceJob* jobs, int numJobs, bool sends, int count) {
    if (numJobs <= 0 || count < 1 || count > maxSubBlock) return;
    switch (voiceLanes()) {
    case tVoiceLanes::avx2:
        renderDrumsAvx2(jobs, numJobs, sends, count);
        return;
    case tVoiceLanes::sse2:
        renderDrumsSse2(jobs, numJobs, sends, count);
        return;
    case tVoiceLanes::scalar:
        break;
    }
    for (int i = 0; i < numJobs; ++i)
        renderDrumVoiceLoop(*jobs[i].voice, jobs[i].run, jobs[i].reverse, sends, jobs[i].sweep, count);
}
