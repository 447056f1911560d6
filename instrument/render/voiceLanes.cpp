// Voices side by side. A group holds up to four voices of one channel in the lanes of vector
// registers, and the whole per-sample loop runs for the four at once: the oscillators' reads (the
// four 16-bit values around each lane's position come in one load, and the index, the fraction,
// the cubic and the step run for all lanes), the mix, the filter stages, the envelope and the
// velocity. Only a step past a sample's end is handled lane by lane, through the same wrap as the
// one-voice read. Each voice's output is kept apart and added into the channel in voice order.
//
// Four lanes on both paths: the filter stays in double precision (the coefficients the renderer
// designs are the direct form's, whose poles come within 1e-7 of the unit circle at the lowest
// cutoff at high oscillator rates, where float would put them on it), and eight double lanes need
// more registers than AVX2 has; they spilled and ran slower. The oscillator positions stay double
// too, so that long samples keep their phase. The read, the mix, the envelope and the velocity
// are float.
#include "instrument/render/voiceLanes.h"

#include "framework/core/kavoLog.h"
#include "instrument/render/drumDsp.h"
#include "instrument/voices/voiceFade.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr int maxSubBlock = 16;
constexpr int maxSubVoices = 16;
constexpr int lanes = 4;

typedef double vd __attribute__((vector_size(32)));
typedef float vf __attribute__((vector_size(16)));
typedef int32_t vi __attribute__((vector_size(16)));
typedef int64_t vl __attribute__((vector_size(32))); // a lane mask for the double lanes
typedef int16_t vh __attribute__((vector_size(16)));
typedef int32_t vi8 __attribute__((vector_size(32)));
typedef float vf8 __attribute__((vector_size(32)));

std::atomic<tVoiceLanes> lanesInUse{tVoiceLanes::sse2};

bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// What an empty lane reads: one frame of silence that never moves.
int16_t silentData[4] = {};
const tSample silentLane = {.rate = 0,
                            .loopStart = 0,
                            .numFrames = 1,
                            .data = silentData,
                            .rootKey = 0,
                            .fileOffset = 0,
                            .fileLoopStart = 0,
                            .fileFrames = 0};

[[gnu::always_inline]] inline bool anyLane(vi mask) {
    return _mm_movemask_epi8(std::bit_cast<__m128i>(mask)) != 0;
}

// One oscillator of every lane.
struct tOscLanes {
    vd position;
    vd increment;
    vi frames;
    const tSample* sample[lanes];
    const int16_t* data[lanes];

    void set(int l, const tSample* s, double p, float inc) {
        sample[l] = s;
        data[l] = s->data;
        position[l] = p;
        increment[l] = inc;
        frames[l] = s->numFrames;
    }
    float incrementOf(int l) const { return static_cast<float>(increment[l]); }
};

// The index and the fraction of every lane's position, the positions then moved on: oscRead's
// step for all lanes. A lane past its sample's end goes through the wrap first; `wrapped` is set
// then, the only time an increment can change. With `Masked`, only the lanes set in `on` move on;
// the others read where they stand, and their read is thrown away. A wrap in such a lane brings
// its position to where the wrap of its next step that counts would bring it, and a one-shot stops
// there as it would then: the wrap depends on the position alone, which the step does not move.
template <bool Masked = false>
[[gnu::always_inline]] inline vi stepLanes(tOscLanes& o, vf& t, bool& wrapped, const vl& on = vl{}) {
    vi idx = __builtin_convertvector(o.position, vi);
    if (anyLane(idx > o.frames)) [[unlikely]] {
        for (int l = 0; l < lanes; ++l) {
            if (idx[l] <= o.frames[l]) continue;
            int32_t i = idx[l];
            double fraction = o.position[l] - i;
            float increment = o.incrementOf(l);
            oscWrap(*o.sample[l], i, fraction, increment);
            o.position[l] = i + fraction;
            o.increment[l] = increment;
        }
        idx = __builtin_convertvector(o.position, vi);
        wrapped = true;
    }
    t = __builtin_convertvector(o.position - __builtin_convertvector(idx, vd), vf);
    if constexpr (Masked)
        o.position += __builtin_bit_cast(vd, __builtin_bit_cast(vl, o.increment) & on);
    else
        o.position += o.increment;
    return idx;
}

// The four 16-bit values around each lane's index, one load per lane: values 0 and 1 of the four
// lanes in `lo`, values 2 and 3 in `hi`.
[[gnu::always_inline]] inline void loadFour(const tOscLanes& o, vi idx, vh& lo, vh& hi) {
    // Frames count from 1, and an index is never below 1: taken as unsigned, it needs no widening.
    __m128i q[lanes];
    for (int l = 0; l < lanes; ++l)
        q[l] =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(o.data[l] + static_cast<uint32_t>(idx[l]) - 1));
    const __m128i q01 = _mm_unpacklo_epi16(q[0], q[1]);
    const __m128i q23 = _mm_unpacklo_epi16(q[2], q[3]);
    lo = std::bit_cast<vh>(_mm_unpacklo_epi32(q01, q23));
    hi = std::bit_cast<vh>(_mm_unpackhi_epi32(q01, q23));
}

// The cubic as catmullRom16 forms it: the combinations exactly in integers, then float. Vectors of
// eight lanes go by reference: passed by value they would cross an interface without AVX.
template <typename VI, typename VF>
[[gnu::always_inline]] inline void cubicLanes(const VI& q0, const VI& q1, const VI& q2, const VI& q3,
                                              const VF& t, VF& y) {
    const VF c1 = __builtin_convertvector(q2 - q0, VF);
    const VF c2 = __builtin_convertvector((q0 + q0) - ((q1 << 2) + q1) + (q2 << 2) - q3, VF);
    const VI d = q1 - q2;
    const VF c3 = __builtin_convertvector(d + d + d + q3 - q0, VF);
    y = __builtin_convertvector(q1, VF) + 0.5f * t * (c1 + t * (c2 + t * c3));
}

// One oscillator step of every lane, as oscRead takes it (of the lanes in `on` with `Masked`).
template <bool Masked = false>
[[gnu::always_inline]] inline vf readLanes(tOscLanes& o, bool& wrapped, const vl& on = vl{}) {
    vf t;
    const vi idx = stepLanes<Masked>(o, t, wrapped, on);
    vh lo, hi;
    loadFour(o, idx, lo, hi);
    const vi q0 = __builtin_convertvector(__builtin_shufflevector(lo, lo, 0, 1, 2, 3), vi);
    const vi q1 = __builtin_convertvector(__builtin_shufflevector(lo, lo, 4, 5, 6, 7), vi);
    const vi q2 = __builtin_convertvector(__builtin_shufflevector(hi, hi, 0, 1, 2, 3), vi);
    const vi q3 = __builtin_convertvector(__builtin_shufflevector(hi, hi, 4, 5, 6, 7), vi);
    vf y;
    cubicLanes(q0, q1, q2, q3, t, y);
    return y;
}

// One step of two oscillators of every lane, their cubics side by side in one register of eight
// lanes where the processor has it (AVX2); the same work as two reads elsewhere.
template <bool Masked = false>
[[gnu::always_inline]] inline void readLanePair(tOscLanes& a, tOscLanes& b, bool& wrapped, vf& ma, vf& mb,
                                                const vl& on = vl{}) {
    vf ta, tb;
    const vi idxA = stepLanes<Masked>(a, ta, wrapped, on);
    const vi idxB = stepLanes<Masked>(b, tb, wrapped, on);
    vh loA, hiA, loB, hiB;
    loadFour(a, idxA, loA, hiA);
    loadFour(b, idxB, loB, hiB);
    // Lanes 0..3 for the first oscillator, 4..7 for the second.
    const vi8 q0 = __builtin_convertvector(__builtin_shufflevector(loA, loB, 0, 1, 2, 3, 8, 9, 10, 11), vi8);
    const vi8 q1 =
        __builtin_convertvector(__builtin_shufflevector(loA, loB, 4, 5, 6, 7, 12, 13, 14, 15), vi8);
    const vi8 q2 = __builtin_convertvector(__builtin_shufflevector(hiA, hiB, 0, 1, 2, 3, 8, 9, 10, 11), vi8);
    const vi8 q3 =
        __builtin_convertvector(__builtin_shufflevector(hiA, hiB, 4, 5, 6, 7, 12, 13, 14, 15), vi8);
    const vf8 t = __builtin_shufflevector(ta, tb, 0, 1, 2, 3, 4, 5, 6, 7);
    vf8 m;
    cubicLanes(q0, q1, q2, q3, t, m);
    ma = __builtin_shufflevector(m, m, 0, 1, 2, 3);
    mb = __builtin_shufflevector(m, m, 4, 5, 6, 7);
}

// Lane l of y[0 .. count) into rows[l][0 .. count) for the four lanes, in blocks of four samples
// turned in registers. The rows hold maxSubBlock samples: the last block may fill them past
// `count` (with zeros), which nothing reads.
[[gnu::always_inline]] inline void lanesToRows(vf (&y)[maxSubBlock], int count, float* const (&rows)[lanes]) {
    for (int k = count; k % 4 != 0; ++k)
        y[k] = vf{};
    for (int k = 0; k < count; k += 4) {
        __m128 r0 = std::bit_cast<__m128>(y[k]);
        __m128 r1 = std::bit_cast<__m128>(y[k + 1]);
        __m128 r2 = std::bit_cast<__m128>(y[k + 2]);
        __m128 r3 = std::bit_cast<__m128>(y[k + 3]);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(rows[0] + k, r0);
        _mm_storeu_ps(rows[1] + k, r1);
        _mm_storeu_ps(rows[2] + k, r2);
        _mm_storeu_ps(rows[3] + k, r3);
    }
}

// Adds a row into a bus, `count` samples.
[[gnu::always_inline]] inline void addRow(float* __restrict bus, const float* __restrict row, int count) {
    for (int k = 0; k < count; ++k)
        bus[k] += row[k];
}

// The filter of every lane: coefficients, their steps when they move, and the memories.
template <int Stages> struct tFilterLanes {
    vd coef[3 * Stages];
    vd coefStep[3 * Stages];
    vd state[2 * Stages];

    // Lane l; an empty lane gets zeros.
    void set(int l, const double* runCoef, const double* runStep, bool moves, const double* memories) {
        for (int j = 0; j < 3 * Stages; ++j) {
            coef[j][l] = runCoef[j];
            coefStep[j][l] = moves ? runStep[j] : 0.0;
        }
        for (int j = 0; j < 2 * Stages; ++j)
            state[j][l] = memories[j];
    }
    void clear(int l) {
        for (int j = 0; j < 3 * Stages; ++j)
            coef[j][l] = coefStep[j][l] = 0.0;
        for (int j = 0; j < 2 * Stages; ++j)
            state[j][l] = 0.0;
    }
    void store(int l, double* memories) const {
        for (int j = 0; j < 2 * Stages; ++j)
            memories[j] = state[j][l];
    }

    // The stages over every lane, with the coefficients moved on first when they ramp: the
    // arithmetic of filterStage, in the same order. With `Masked`, only the lanes set in `on` step:
    // the others keep their coefficients and memories, and their output is thrown away.
    template <bool Ramp, bool Masked = false>
    [[gnu::always_inline]] inline void run(vd& f, const vl& on = vl{}) {
        if constexpr (Ramp)
            for (int j = 0; j < 3 * Stages; ++j)
                coef[j] +=
                    Masked ? __builtin_bit_cast(vd, __builtin_bit_cast(vl, coefStep[j]) & on) : coefStep[j];
        for (int s = 0; s < Stages; ++s) {
            const vd* c = coef + 3 * s;
            vd* w = state + 2 * s;
            const vd x = (f - c[1] * w[1]) - c[0] * w[0];
            f = c[2] * x + c[2] * (2.0 * w[0] + w[1]);
            if constexpr (Masked) {
                w[1] = on ? w[0] : w[1];
                w[0] = on ? x : w[0];
            } else {
                w[1] = w[0];
                w[0] = x;
            }
        }
    }
};

// A group of `active` melody voices (1..4), both oscillators or one. The group runs `subVoices`
// oscillator steps per output sample, the most of its voices; a voice of fewer steps takes the
// last of them, so that every voice's last step, whose read and filter output make the sample,
// falls on the group's last. On the steps before its own, a voice stands still: its position, its
// filter's memories and coefficients stay, so that its coefficients ramp once per step of its own
// as in the one-voice loop. Lane l's output goes to rows[l] (count samples).
template <int Stages, bool Both, bool Ramp, bool Multi>
[[gnu::always_inline]] inline void renderMelodyGroup(const tMelodyVoiceJob* const* jobs, int active,
                                                     int subVoices, float* const* rows, int count) {
    tOscLanes a;
    tOscLanes b;
    tFilterLanes<Stages> filter;
    vd other{}; // with one oscillator, the other one's increment: the voice ends when both are 0
    vf level{}, envStep{}, velFactor{}, velStep{};
    for (int l = 0; l < lanes; ++l) {
        if (l >= active) {
            a.set(l, &silentLane, 1.0, 0.0f);
            b.set(l, &silentLane, 1.0, 0.0f);
            filter.clear(l);
            continue;
        }
        const tMelodyVoiceRun& run = jobs[l]->run;
        const tPoly& v = *run.voice;
        const int i0 = run.oscillators[0];
        a.set(l, run.samples[0], oscPosition(v.position[i0]), v.increment[i0]);
        if constexpr (Both) {
            const int i1 = run.oscillators[1];
            b.set(l, run.samples[1], oscPosition(v.position[i1]), v.increment[i1]);
        } else {
            other[l] = v.increment[1 - i0];
        }
        filter.set(l, run.coef, run.coefStep, jobs[l]->ramp, v.filterState);
        level[l] = v.ampEnv.level;
        envStep[l] = v.ampEnv.step;
        velFactor[l] = run.velFactor;
        velStep[l] = run.velFactorStep;
    }
    const float* oscMix = jobs[0]->run.oscMix;
    const float* filterMix = jobs[0]->run.filterMix;

    // Writes a lane's oscillators back into its voice.
    const auto storeOscillators = [&](int l) {
        const tMelodyVoiceRun& run = jobs[l]->run;
        tPoly& v = *run.voice;
        const int i0 = run.oscillators[0];
        v.position[i0] = oscPosition(a.position[l]);
        v.increment[i0] = a.incrementOf(l);
        if constexpr (Both) {
            const int i1 = run.oscillators[1];
            v.position[i1] = oscPosition(b.position[l]);
            v.increment[i1] = b.incrementOf(l);
        }
    };

    // Two passes: the reads of the whole sub-block first, then the filter and the output. Each pass
    // keeps its samples independent of each other but for the positions and the filter's memories,
    // so the processor overlaps many of them; in one pass the long chain from the read through the
    // filter to the output of every sample held it back.
    const int steps = Multi ? subVoices : 1;
    // The first `lead` steps of every sample leave out the lanes of fewer steps: on step s a lane of
    // n steps takes part when s >= steps - n. Empty lanes take part in all.
    int lead = 0;
    vl on[maxSubVoices];
    if constexpr (Multi) {
        int fewest = steps;
        for (int l = 0; l < active; ++l)
            fewest = std::min(fewest, std::clamp(jobs[l]->run.subVoices, 1, steps));
        lead = steps - fewest;
        for (int s = 0; s < lead; ++s)
            for (int l = 0; l < lanes; ++l)
                on[s][l] = l >= active || s >= steps - std::clamp(jobs[l]->run.subVoices, 1, steps) ? -1 : 0;
    }
    vf m[maxSubBlock * maxSubVoices];
    // A voice whose oscillators have all stopped has played out: silent from the sample on which they
    // did, and removed after this sub-block. One may start so.
    vi end{count, count, count, count};
    bool mayEnd = true;
    for (int k = 0, i = 0; k < count; ++k) {
        const float mix = oscMix[k];
        int s = 0;
        if constexpr (Multi)
            for (; s < lead; ++s, ++i) {
                if constexpr (Both) {
                    vf second;
                    readLanePair<true>(a, b, mayEnd, m[i], second, on[s]);
                    m[i] += (second - m[i]) * mix;
                } else {
                    m[i] = readLanes<true>(a, mayEnd, on[s]);
                }
            }
        for (; s < steps; ++s, ++i) {
            if constexpr (Both) {
                vf second;
                readLanePair(a, b, mayEnd, m[i], second);
                m[i] += (second - m[i]) * mix;
            } else {
                m[i] = readLanes(a, mayEnd);
            }
        }
        if (mayEnd) [[unlikely]] {
            mayEnd = false;
            const auto stopped = (a.increment == 0.0) & ((Both ? b.increment : other) == 0.0);
            for (int l = 0; l < active; ++l)
                if (end[l] == count && stopped[l]) end[l] = k;
        }
    }
    // The filter's memories of a voice that ended are kept as they stood after its last sample.
    int firstEnd = count;
    for (int l = 0; l < active; ++l)
        firstEnd = std::min(firstEnd, end[l]);
    vf y[maxSubBlock];
    for (int k = 0, i = 0; k < count; ++k) {
        vd f{};
        int s = 0;
        if constexpr (Multi)
            for (; s < lead; ++s, ++i) {
                f = __builtin_convertvector(m[i], vd);
                filter.template run<Ramp, true>(f, on[s]);
            }
        for (; s < steps; ++s, ++i) {
            f = __builtin_convertvector(m[i], vd);
            filter.template run<Ramp>(f);
        }
        if (k >= firstEnd) [[unlikely]] {
            for (int l = 0; l < active; ++l)
                if (end[l] == k) filter.store(l, jobs[l]->run.voice->filterState);
        }
        const vf filtered = __builtin_convertvector(f, vf);
        const vf value = filtered + (m[i - 1] - 2.0f * filtered) * filterMix[k];
        level += envStep;
        level = level < 0.0f ? vf{} : level;
        velFactor += velStep;
        const vf out = level * velFactor * value;
        const vi sounding = vi{k, k, k, k} < end;
        y[k] = sounding ? out : vf{};
    }
    float spare[maxSubBlock];
    float* const laneRows[lanes] = {rows[0], active > 1 ? rows[1] : spare, active > 2 ? rows[2] : spare,
                                    active > 3 ? rows[3] : spare};
    lanesToRows(y, count, laneRows);
    for (int l = 0; l < active; ++l) {
        tPoly& v = *jobs[l]->run.voice;
        storeOscillators(l);
        if (end[l] < count) {
            killVoice(v);
        } else {
            filter.store(l, v.filterState);
            v.ampEnv.level = level[l];
        }
    }
}

template <int Stages, bool Both, bool Multi>
[[gnu::always_inline]] inline void renderMelodyGroup(const tMelodyVoiceJob* const* jobs, int active,
                                                     int subVoices, float* const* rows, int count) {
    bool ramp = false;
    for (int l = 0; l < active; ++l)
        ramp = ramp || jobs[l]->ramp;
    if (ramp)
        renderMelodyGroup<Stages, Both, true, Multi>(jobs, active, subVoices, rows, count);
    else
        renderMelodyGroup<Stages, Both, false, Multi>(jobs, active, subVoices, rows, count);
}

template <int Stages>
[[gnu::always_inline]] inline void renderMelodyGroup(const tMelodyVoiceJob* const* jobs, int active,
                                                     float* const* rows, int count) {
    // A voice alone runs faster in the one-voice loop than in a register of mostly empty lanes.
    if (active == 1) {
        const tMelodyVoiceJob& job = *jobs[0];
        std::fill_n(rows[0], count, 0.0f);
        renderMelodyVoiceLoop(job.run, job.both, Stages, job.ramp, rows[0], count);
        return;
    }
    const bool both = jobs[0]->both;
    int subVoices = 1;
    for (int l = 0; l < active; ++l)
        subVoices = std::max(subVoices, std::clamp(jobs[l]->run.subVoices, 1, maxSubVoices));
    if (both) {
        if (subVoices == 1)
            renderMelodyGroup<Stages, true, false>(jobs, active, 1, rows, count);
        else
            renderMelodyGroup<Stages, true, true>(jobs, active, subVoices, rows, count);
    } else {
        if (subVoices == 1)
            renderMelodyGroup<Stages, false, false>(jobs, active, 1, rows, count);
        else
            renderMelodyGroup<Stages, false, true>(jobs, active, subVoices, rows, count);
    }
}

// What running voices costs per output sample, in instructions (callgrind, bench_engine's melody
// cases): a group of lanes, once and per oscillator step it runs, and over that per step that
// leaves lanes out; the one-voice loop, once and per step.
struct tMelodyCosts {
    int group;
    int groupStep;
    int leadStep;
    int alone;
    int aloneStep;
};

// Renders a group of 1..4 voices (one alone in the one-voice loop) into their rows.
using tMelodyGroup = void (*)(const tMelodyVoiceJob* const* jobs, int active, float* const* rows, int count);

// The voices gathered by kind (one oscillator or both) and rendered into rows of their own, then
// added into `out` in list order. Voices of one step per output sample go in groups of four in list
// order, the one to three left over together or each alone, whichever costs less. Voices of several
// steps are taken from the most steps to the fewest and cut into groups of one to four so that the
// whole costs least: a group runs the steps of its first voice for all, which pays while the counts
// lie close, and spares the voices that a group of their own count would leave alone.
template <tMelodyGroup Group>
[[gnu::always_inline]] inline void renderMelodyLanes(const tMelodyVoiceJob* jobs, int numJobs, float* out,
                                                     int count, const tMelodyCosts& costs) {
    float rows[maxChanVoices][maxSubBlock];
    int steps[maxChanVoices];
    int one[2][maxChanVoices];
    int several[2][maxChanVoices];
    int numOne[2] = {};
    int numSeveral[2] = {};
    for (int j = 0; j < numJobs; ++j) {
        steps[j] = std::clamp(jobs[j].run.subVoices, 1, maxSubVoices);
        const int kind = jobs[j].both ? 1 : 0;
        if (steps[j] == 1)
            one[kind][numOne[kind]++] = j;
        else
            several[kind][numSeveral[kind]++] = j;
    }

    // Inlined, as everything a path compiles for its own processor.
    const auto render = [&](const int* chosen, int n) __attribute__((always_inline)) {
        const tMelodyVoiceJob* group[lanes] = {};
        float* groupRows[lanes] = {};
        for (int l = 0; l < n; ++l) {
            group[l] = jobs + chosen[l];
            groupRows[l] = rows[chosen[l]];
        }
        Group(group, n, groupRows, count);
    };
    for (int kind = 0; kind < 2; ++kind) {
        // Voices of one step in groups of four; the last few alone where that costs less.
        const int whole = numOne[kind] / lanes * lanes;
        for (int i = 0; i < whole; i += lanes)
            render(one[kind] + i, lanes);
        const int rest = numOne[kind] - whole;
        if (rest * (costs.alone + costs.aloneStep) <= costs.group + costs.groupStep) {
            for (int i = whole; i < numOne[kind]; ++i)
                render(one[kind] + i, 1);
        } else if (rest > 0) {
            render(one[kind] + whole, rest);
        }
        const int n = numSeveral[kind];
        if (n == 0) continue;
        // From the most steps to the fewest, each count in list order.
        int* const byStep = several[kind];
        for (int i = 1; i < n; ++i) {
            const int j = byStep[i];
            int k = i;
            for (; k > 0 && steps[byStep[k - 1]] < steps[j]; --k)
                byStep[k] = byStep[k - 1];
            byStep[k] = j;
        }
        // The cheapest cut into runs of one to four as they stand: best[i] for the first i voices,
        // its last run cut[i] long.
        int best[maxChanVoices + 1];
        int cut[maxChanVoices + 1];
        best[0] = 0;
        for (int i = 1; i <= n; ++i) {
            best[i] = INT32_MAX;
            for (int size = 1; size <= std::min(lanes, i); ++size) {
                const int most = steps[byStep[i - size]];
                const int fewest = steps[byStep[i - 1]];
                const int cost =
                    size == 1 ? costs.alone + most * costs.aloneStep
                              : costs.group + most * costs.groupStep + (most - fewest) * costs.leadStep;
                if (best[i - size] + cost < best[i]) {
                    best[i] = best[i - size] + cost;
                    cut[i] = size;
                }
            }
        }
        for (int i = n; i > 0; i -= cut[i])
            render(byStep + i - cut[i], cut[i]);
    }
    for (int j = 0; j < numJobs; ++j)
        for (int k = 0; k < count; ++k)
            out[k] += rows[j][k];
}

// Adds the first `active` lanes of an output into their buses, lane after lane at each group of
// four samples, so that every sample of a bus takes its lanes in their order, as adding one row
// after another would: the lanes are turned into rows of four samples in registers and added
// there. A bus that every lane shares is loaded and stored once per four samples. `count` is a
// multiple of 4.
[[gnu::always_inline]] inline void addDrumLanes(const vf (&y)[maxSubBlock], int count, int active,
                                                float* const (&bus)[lanes]) {
    bool shared = true;
    for (int l = 1; l < active; ++l)
        shared = shared && bus[l] == bus[0];
    for (int k = 0; k < count; k += 4) {
        __m128 r[lanes] = {std::bit_cast<__m128>(y[k]), std::bit_cast<__m128>(y[k + 1]),
                           std::bit_cast<__m128>(y[k + 2]), std::bit_cast<__m128>(y[k + 3])};
        _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
        if (shared) {
            __m128 sum = _mm_loadu_ps(bus[0] + k);
            for (int l = 0; l < active; ++l)
                sum = _mm_add_ps(sum, r[l]);
            _mm_storeu_ps(bus[0] + k, sum);
        } else {
            for (int l = 0; l < active; ++l)
                _mm_storeu_ps(bus[l] + k, _mm_add_ps(_mm_loadu_ps(bus[l] + k), r[l]));
        }
    }
}

// addDrumLanes eight samples at a time, for eight lanes (AVX2): samples k..k+3 and k+4..k+7 turned
// side by side in the two halves of a register. `count` is a multiple of 8.
[[gnu::always_inline]] inline void addDrumLanes8(const vf (&y)[maxSubBlock], int count, int active,
                                                 float* const (&bus)[lanes]) {
    bool shared = true;
    for (int l = 1; l < active; ++l)
        shared = shared && bus[l] == bus[0];
    for (int k = 0; k < count; k += 8) {
        vf8 a[lanes];
        for (int j = 0; j < lanes; ++j)
            a[j] = __builtin_shufflevector(y[k + j], y[k + 4 + j], 0, 1, 2, 3, 4, 5, 6, 7);
        const vf8 t0 = __builtin_shufflevector(a[0], a[1], 0, 8, 1, 9, 4, 12, 5, 13);
        const vf8 t1 = __builtin_shufflevector(a[0], a[1], 2, 10, 3, 11, 6, 14, 7, 15);
        const vf8 t2 = __builtin_shufflevector(a[2], a[3], 0, 8, 1, 9, 4, 12, 5, 13);
        const vf8 t3 = __builtin_shufflevector(a[2], a[3], 2, 10, 3, 11, 6, 14, 7, 15);
        const vf8 r[lanes] = {__builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13),
                              __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15),
                              __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13),
                              __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15)};
        // Vectors of eight lanes stay in this function: passed by value they would cross an
        // interface without AVX.
        if (shared) {
            vf8 sum;
            std::memcpy(&sum, bus[0] + k, sizeof sum);
            for (int l = 0; l < active; ++l)
                sum += r[l];
            std::memcpy(bus[0] + k, &sum, sizeof sum);
        } else {
            for (int l = 0; l < active; ++l) {
                vf8 sum;
                std::memcpy(&sum, bus[l] + k, sizeof sum);
                sum += r[l];
                std::memcpy(bus[l] + k, &sum, sizeof sum);
            }
        }
    }
}

// A group of `active` drum voices (1..4), each added into its own pair and the send buses in their
// order. Read forward in lanes unless a lane reads backwards. A lane whose sample has been played
// through stops before that sample's filter step, as the one-voice loop does.
template <bool Sends, bool Forward, bool Wide>
[[gnu::always_inline]] inline void renderDrumGroup(tDrumVoiceJob* jobs, int active, int count) {
    tOscLanes osc;
    tFilterLanes<2> filter;
    bool sweep = false;
    vf level{}, levelStep{}, gain{}, gainStep{}, pan{}, panStep{};
    vf send[2]{}, sendStep[2]{};
    for (int l = 0; l < lanes; ++l) {
        if (l >= active) {
            osc.set(l, &silentLane, 1.0, 0.0f);
            filter.clear(l);
            continue;
        }
        const tDrumVoiceJob& job = jobs[l];
        const tDrumVoiceRun& run = job.run;
        const tPoly& v = *job.voice;
        osc.set(l, v.sample[0], oscPosition(v.position[0]), v.increment[0]);
        filter.set(l, run.coef, run.coefStep, job.sweep, v.filterState);
        sweep = sweep || job.sweep;
        level[l] = v.ampEnv.level;
        levelStep[l] = v.ampEnv.step;
        gain[l] = run.gain;
        gainStep[l] = run.gainStep;
        pan[l] = run.pan;
        panStep[l] = run.panStep;
        if constexpr (Sends)
            for (int b = 0; b < 2; ++b) {
                send[b][l] = run.send[b];
                sendStep[b][l] = run.sendStep[b];
            }
    }
    // Three passes, as for melody voices: the reads, then the filter and the gains, then each lane
    // into its pair and the send buses. A voice whose sample has been played through is silent from
    // that sample on, its filter's memories kept as they stood before it; one may start so.
    vi end{count, count, count, count};
    vf o[maxSubBlock];
    bool mayEnd = true;
    for (int k = 0; k < count; ++k) {
        if constexpr (Forward) {
            // With eight lanes (AVX2), two samples' cubics share a register. Two steps in which no
            // lane reaches its sample's end are taken so; otherwise they are taken again one by
            // one, so that a lane that stops is known by the sample it stopped on.
            if constexpr (Wide)
                if (!mayEnd && k + 2 <= count) {
                    const vd position = osc.position;
                    const vd increment = osc.increment;
                    bool wrapped = false;
                    readLanePair(osc, osc, wrapped, o[k], o[k + 1]);
                    if (!wrapped) [[likely]] {
                        ++k;
                        continue;
                    }
                    osc.position = position;
                    osc.increment = increment;
                }
            o[k] = readLanes(osc, mayEnd);
            if (mayEnd) [[unlikely]] {
                mayEnd = false;
                for (int l = 0; l < active; ++l)
                    if (end[l] == count && osc.increment[l] == 0.0) end[l] = k;
            }
        } else {
            o[k] = vf{};
            for (int l = 0; l < active; ++l) {
                if (end[l] < count) continue;
                bool ended = false;
                double position = osc.position[l];
                float increment = osc.incrementOf(l);
                o[k][l] = jobs[l].reverse ? oscReadReverse(*osc.sample[l], position, increment, ended)
                                          : oscRead(*osc.sample[l], position, increment);
                osc.position[l] = position;
                osc.increment[l] = increment;
                if (jobs[l].reverse ? ended : increment == 0.0f) end[l] = k;
            }
        }
    }
    int firstEnd = count;
    for (int l = 0; l < active; ++l)
        firstEnd = std::min(firstEnd, end[l]);
    vf left[maxSubBlock], right[maxSubBlock];
    vf sendOut[2][2][maxSubBlock]; // chorus, reverb; left, right
    for (int k = 0; k < count; ++k) {
        if (k >= firstEnd) [[unlikely]] {
            for (int l = 0; l < active; ++l)
                if (end[l] == k) filter.store(l, jobs[l].voice->filterState);
        }
        vd f = __builtin_convertvector(o[k], vd);
        if (sweep)
            filter.template run<true>(f);
        else
            filter.template run<false>(f);
        level += levelStep;
        level = level < 0.0f ? vf{} : level;
        gain += gainStep;
        pan += panStep;
        const vf x = level * gain * __builtin_convertvector(f, vf);
        right[k] = pan * x;
        left[k] = x - right[k];
        if constexpr (Sends)
            for (int b = 0; b < 2; ++b) {
                send[b] += sendStep[b];
                sendOut[b][0][k] = left[k] * send[b];
                sendOut[b][1][k] = right[k] * send[b];
            }
    }
    // Every output into its buses, each bus taking the lanes in their order. Each output is added
    // in registers when every lane sounds through a sub-block of whole groups of four samples (the
    // common case); otherwise it is turned into a row per lane, and each lane's rows are added into
    // its buses in order.
    bool whole = count % 4 == 0;
    for (int l = 0; l < active; ++l)
        whole = whole && end[l] == count;
    if (whole) {
        const auto add = [&](const vf(&y)[maxSubBlock], auto busOf) {
            float* const bus[lanes] = {busOf(jobs[0].run), active > 1 ? busOf(jobs[1].run) : nullptr,
                                       active > 2 ? busOf(jobs[2].run) : nullptr,
                                       active > 3 ? busOf(jobs[3].run) : nullptr};
            if (Wide && count % 8 == 0)
                addDrumLanes8(y, count, active, bus);
            else
                addDrumLanes(y, count, active, bus);
        };
        add(left, [](const tDrumVoiceRun& run) { return run.pair[0]; });
        add(right, [](const tDrumVoiceRun& run) { return run.pair[1]; });
        if constexpr (Sends)
            for (int b = 0; b < 2; ++b)
                for (int side = 0; side < 2; ++side)
                    add(sendOut[b][side],
                        [b, side](const tDrumVoiceRun& run) { return run.sendBus[b][side]; });
    } else {
        float rows[6][lanes][maxSubBlock]; // left, right, then chorus and reverb, left and right
        const auto turn = [&](vf(&y)[maxSubBlock], int r) {
            lanesToRows(y, count, {rows[r][0], rows[r][1], rows[r][2], rows[r][3]});
        };
        turn(left, 0);
        turn(right, 1);
        if constexpr (Sends)
            for (int b = 0; b < 2; ++b)
                for (int side = 0; side < 2; ++side)
                    turn(sendOut[b][side], 2 + 2 * b + side);
        for (int l = 0; l < active; ++l) {
            const tDrumVoiceRun& run = jobs[l].run;
            const int sounding = end[l];
            addRow(run.pair[0], rows[0][l], sounding);
            addRow(run.pair[1], rows[1][l], sounding);
            if constexpr (Sends)
                for (int b = 0; b < 2; ++b)
                    for (int side = 0; side < 2; ++side)
                        addRow(run.sendBus[b][side], rows[2 + 2 * b + side][l], sounding);
        }
    }
    for (int l = 0; l < active; ++l) {
        const int sounding = end[l];
        tPoly& v = *jobs[l].voice;
        v.position[0] = oscPosition(osc.position[l]);
        v.increment[0] = osc.incrementOf(l);
        if (sounding < count) {
            killVoice(v);
        } else {
            filter.store(l, v.filterState);
            v.ampEnv.level = level[l];
        }
    }
}

template <bool Wide>
[[gnu::always_inline]] inline void renderDrumLanes(tDrumVoiceJob* jobs, int numJobs, bool sends, int count) {
    for (int i = 0; i < numJobs; i += lanes) {
        const int n = std::min(lanes, numJobs - i);
        bool forward = true;
        for (int l = 0; l < n; ++l)
            forward = forward && !jobs[i + l].reverse;
        if (sends)
            forward ? renderDrumGroup<true, true, Wide>(jobs + i, n, count)
                    : renderDrumGroup<true, false, Wide>(jobs + i, n, count);
        else
            forward ? renderDrumGroup<false, true, Wide>(jobs + i, n, count)
                    : renderDrumGroup<false, false, Wide>(jobs + i, n, count);
    }
}

// Fitted to the counts of bench_engine's melody cases on each path: SSE2 runs each register of
// four doubles in two halves, so that a group's step costs it nearly three one-voice steps, and a
// step that leaves lanes out adds the choice of every memory.
constexpr tMelodyCosts sse2Costs = {
    .group = 127, .groupStep = 284, .leadStep = 63, .alone = 83, .aloneStep = 107};
constexpr tMelodyCosts avx2Costs = {
    .group = 40, .groupStep = 165, .leadStep = 5, .alone = 83, .aloneStep = 107};

// One group on each path and filter slope. Out of line with AVX2: one copy of the group's loops,
// called once per group, runs fewer instructions and no slower. Inlined with SSE2: out of line
// (or inlined at one place) it ran fewer instructions too, but its time per voice-sample rose by
// a quarter in every paired run on an AVX2 machine, inlined at every place it did not.
template <int Stages>
[[gnu::always_inline]] inline void melodyGroupSse2(const tMelodyVoiceJob* const* jobs, int active,
                                                   float* const* rows, int count) {
    renderMelodyGroup<Stages>(jobs, active, rows, count);
}

template <int Stages>
[[gnu::noinline]] __attribute__((target("avx2,fma"))) void
melodyGroupAvx2(const tMelodyVoiceJob* const* jobs, int active, float* const* rows, int count) {
    renderMelodyGroup<Stages>(jobs, active, rows, count);
}

void renderSse2(const tMelodyVoiceJob* jobs, int numJobs, int stages, float* out, int count) {
    if (stages == 1)
        renderMelodyLanes<melodyGroupSse2<1>>(jobs, numJobs, out, count, sse2Costs);
    else
        renderMelodyLanes<melodyGroupSse2<2>>(jobs, numJobs, out, count, sse2Costs);
}

__attribute__((target("avx2,fma"))) void renderAvx2(const tMelodyVoiceJob* jobs, int numJobs, int stages,
                                                    float* out, int count) {
    if (stages == 1)
        renderMelodyLanes<melodyGroupAvx2<1>>(jobs, numJobs, out, count, avx2Costs);
    else
        renderMelodyLanes<melodyGroupAvx2<2>>(jobs, numJobs, out, count, avx2Costs);
}

void renderDrumsSse2(tDrumVoiceJob* jobs, int numJobs, bool sends, int count) {
    renderDrumLanes<false>(jobs, numJobs, sends, count);
}

__attribute__((target("avx2,fma"))) void renderDrumsAvx2(tDrumVoiceJob* jobs, int numJobs, bool sends,
                                                         int count) {
    renderDrumLanes<true>(jobs, numJobs, sends, count);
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
