#pragma once

// Voices side by side. A group holds up to four voices of one channel in the lanes of vector
// registers, and the whole per-sample loop runs for the four at once: the oscillators' reads (the
// four 16-bit values around each lane's position come in one load, and the index, the fraction,
// the cubic and the step run for all lanes), the mix, the filter stages, the envelope and the
// velocity. Only a step past a sample's end is handled lane by lane, through the same wrap as the
// one-voice read. Each voice's output is kept apart and added into the channel in voice order.
// The combinations of the four values that the cubic takes come straight from each lane's load,
// by multiply-adds of 16-bit pairs, and are not turned into lanes first: the whole numbers of the
// one-voice cubic, so the same sound to the bit.
//
// Four lanes on both paths: the filter stays in double precision (the coefficients the renderer
// designs are the direct form's, whose poles come within 1e-7 of the unit circle at the lowest
// cutoff at high oscillator rates, where float would put them on it), and eight double lanes need
// more registers than AVX2 has; they spilled and ran slower. The oscillator positions stay double
// too, so that long samples keep their phase. The read, the mix, the envelope and the velocity
// are float.
//
// The building blocks that the melody and the drum lanes share: a register type per use, the
// oscillators' reads, the filter, the turn from lanes into rows. Included by the lane units alone:
// everything here has internal linkage, so that every unit inlines its own copy into code compiled
// for its own processor, and none of it is merged across units of different paths.

#include "instrument/render/voiceLanes.h"

#include "instrument/render/drumDsp.h"
#include "instrument/render/renderLimits.h"
#include "instrument/voices/voiceFade.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

// Between these two, every function is compiled for AVX2 with FMA, so that the AVX2 reads inline
// into it: an AVX2 lane unit opens the stretch after the headers of what it uses from elsewhere
// and closes it before its entry point. GCC widens the stretch by its target pragma, which clang
// ignores; clang by its attribute pragma, without which it refuses to inline AVX2 intrinsics.
#if defined(__clang__)
#define AVX2_STRETCH_BEGIN                                                                                   \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,fma\"))), apply_to = function)")
#define AVX2_STRETCH_END _Pragma("clang attribute pop")
#else
#define AVX2_STRETCH_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,fma\")")
#define AVX2_STRETCH_END _Pragma("GCC pop_options")
#endif

namespace {

constexpr int lanes = 4;

typedef double vd __attribute__((vector_size(32)));
typedef float vf __attribute__((vector_size(16)));
typedef int32_t vi __attribute__((vector_size(16)));
typedef int64_t vl __attribute__((vector_size(32))); // a lane mask for the double lanes
typedef float vf8 __attribute__((vector_size(32)));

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

// The lanes past their sample's end (idx above the frame count) through the wrap; `wrapped` is
// set. Returns the indices of the positions after it.
[[gnu::always_inline]] inline vi wrapLanes(tOscLanes& o, vi idx, bool& wrapped) {
    for (int l = 0; l < lanes; ++l) {
        if (idx[l] <= o.frames[l]) continue;
        int32_t i = idx[l];
        double fraction = o.position[l] - i;
        float increment = o.incrementOf(l);
        oscWrap(*o.sample[l], i, fraction, increment);
        o.position[l] = i + fraction;
        o.increment[l] = increment;
    }
    wrapped = true;
    return __builtin_convertvector(o.position, vi);
}

// The positions moved on by their increments (only the lanes set in `on` with `Masked`).
template <bool Masked> [[gnu::always_inline]] inline void moveLanes(tOscLanes& o, const vl& on) {
    if constexpr (Masked)
        o.position += __builtin_bit_cast(vd, __builtin_bit_cast(vl, o.increment) & on);
    else
        o.position += o.increment;
}

// The index and the fraction of every lane's position, the positions then moved on: oscRead's
// step for all lanes. A lane past its sample's end goes through the wrap first; `wrapped` is set
// then, the only time an increment can change. With `Masked`, only the lanes set in `on` move on;
// the others read where they stand, and their read is thrown away. A wrap in such a lane brings
// its position to where the wrap of its next step that counts would bring it, and a one-shot stops
// there as it would then: the wrap depends on the position alone, which the step does not move.
// Without `Wraps` the caller knows that no lane is past its end, and nothing is looked at.
template <bool Masked = false, bool Wraps = true>
[[gnu::always_inline]] inline vi stepLanes(tOscLanes& o, vf& t, bool& wrapped, const vl& on = vl{}) {
    vi idx = __builtin_convertvector(o.position, vi);
    if constexpr (Wraps)
        if (anyLane(idx > o.frames)) [[unlikely]]
            idx = wrapLanes(o, idx, wrapped);
    t = __builtin_convertvector(o.position - __builtin_convertvector(idx, vd), vf);
    moveLanes<Masked>(o, on);
    return idx;
}

// stepLanes in AVX2, which turns the four indices into doubles in one instruction.
template <bool Masked = false, bool Wraps = true>
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline vi
stepLanesWide(tOscLanes& o, vf& t, bool& wrapped, const vl& on = vl{}) {
    vi idx = __builtin_convertvector(o.position, vi);
    if constexpr (Wraps)
        if (anyLane(idx > o.frames)) [[unlikely]]
            idx = wrapLanes(o, idx, wrapped);
    const vd whole = __builtin_bit_cast(vd, _mm256_cvtepi32_pd(std::bit_cast<__m128i>(idx)));
    t = __builtin_convertvector(o.position - whole, vf);
    moveLanes<Masked>(o, on);
    return idx;
}

// The four 16-bit values around each lane's index, one load per lane: lanes 0 and 1 in q01, lanes 2
// and 3 in q23.
[[gnu::always_inline]] inline void loadFourPairs(const tOscLanes& o, vi idx, __m128i& q01, __m128i& q23) {
    // Frames count from 1, and an index is never below 1: taken as unsigned, it needs no widening.
    const auto at = [&](int l) { return o.data[l] + static_cast<uint32_t>(idx[l]) - 1; };
    // Loads of eight unaligned bytes each.
    const auto two = [&](int l) {
        const __m128d low = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at(l))));
        return _mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(at(l + 1))));
    };
    q01 = two(0);
    q23 = two(2);
}

// w0 q0 + w1 q1 + w2 q2 + w3 q3 of each lane's four values, exactly in integers and then float: a
// multiply-add of 16-bit pairs for each two lanes, and the pairs' halves added.
template <int16_t W0, int16_t W1, int16_t W2, int16_t W3>
[[gnu::always_inline]] inline vf combineLanes(const __m128i& q01, const __m128i& q23) {
    const __m128i w = _mm_setr_epi16(W0, W1, W2, W3, W0, W1, W2, W3);
    const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(q01, w));
    const __m128 b = _mm_castsi128_ps(_mm_madd_epi16(q23, w));
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    return std::bit_cast<vf>(_mm_cvtepi32_ps(_mm_add_epi32(even, odd)));
}

// One oscillator step of every lane, as oscRead takes it (of the lanes in `on` with `Masked`): the
// combinations that the cubic takes formed exactly in integers, then float, as catmullRom16 forms
// them, straight from each lane's four values: fewer instructions than turning the values into
// lanes first with SSE2 alone.
template <bool Masked = false, bool Wraps = true>
[[gnu::always_inline]] inline vf readLanesPaired(tOscLanes& o, bool& wrapped, const vl& on = vl{}) {
    vf t;
    const vi idx = stepLanes<Masked, Wraps>(o, t, wrapped, on);
    __m128i q01, q23;
    loadFourPairs(o, idx, q01, q23);
    // Of q0 q1 q2 q3: q1; c1 = q2 - q0; c2 = 2 q0 - 5 q1 + 4 q2 - q3; c3 = 3 (q1 - q2) + q3 - q0.
    const vf q1 = combineLanes<0, 1, 0, 0>(q01, q23);
    const vf c1 = combineLanes<-1, 0, 1, 0>(q01, q23);
    const vf c2 = combineLanes<2, -5, 4, -1>(q01, q23);
    const vf c3 = combineLanes<-1, 3, -3, 1>(q01, q23);
    return q1 + 0.5f * t * (c1 + t * (c2 + t * c3));
}

// The four 16-bit values around each lane's index of one oscillator, one load per lane, in one
// register of AVX2: lane l's four values in 64-bit lane l. Registers of AVX2 go by reference: passed
// or returned by value they would cross an interface without AVX.
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline void loadFourWide(const tOscLanes& o,
                                                                                    vi idx, __m256i& q) {
    // Frames count from 1, and an index is never below 1: taken as unsigned, it needs no widening.
    // Loads of eight unaligned bytes each.
    const auto at = [&](int l) { return o.data[l] + static_cast<uint32_t>(idx[l]) - 1; };
    const auto pair = [&](int l) __attribute__((always_inline)) {
        return _mm_loadh_pd(_mm_castsi128_pd(_mm_loadu_si64(at(l))),
                            reinterpret_cast<const double*>(at(l + 1)));
    };
    q = _mm256_castpd_si256(_mm256_insertf128_pd(_mm256_castpd128_pd256(pair(0)), pair(2), 1));
}

// The weights of one combination of each lane's four values q0 q1 q2 q3, for every lane.
template <int16_t W0, int16_t W1, int16_t W2, int16_t W3>
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline void weightsWide(__m256i& w) {
    w = _mm256_setr_epi16(W0, W1, W2, W3, W0, W1, W2, W3, W0, W1, W2, W3, W0, W1, W2, W3);
}

// The combination `wa` of each lane's four values in qa and `wb` of those in qb, exactly in integers
// and then float: one multiply-add of 16-bit pairs for each and one horizontal add, which leaves
// the lanes in the order a0 a1 b0 b1 a2 a3 b2 b3.
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline void
combineWide(const __m256i& qa, const __m256i& wa, const __m256i& qb, const __m256i& wb, vf8& c) {
    c = __builtin_bit_cast(
        vf8, _mm256_cvtepi32_ps(_mm256_hadd_epi32(_mm256_madd_epi16(qa, wa), _mm256_madd_epi16(qb, wb))));
}

// The combinations that the cubic takes, as catmullRom16 forms them: of q0 q1 q2 q3, q1; c1 = q2 - q0;
// c2 = 2 q0 - 5 q1 + 4 q2 - q3; c3 = 3 (q1 - q2) + q3 - q0.
struct tCubicWeights {
    __m256i q1, c1, c2, c3;
};
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline void cubicWeights(tCubicWeights& w) {
    weightsWide<0, 1, 0, 0>(w.q1);
    weightsWide<-1, 0, 1, 0>(w.c1);
    weightsWide<2, -5, 4, -1>(w.c2);
    weightsWide<-1, 3, -3, 1>(w.c3);
}

// One oscillator step of every lane as readLanesPaired takes it, in AVX2: the combinations formed
// straight from each lane's four values, two of them to a register, then parted into lanes.
template <bool Masked = false, bool Wraps = true>
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline vf
readLanesWide(tOscLanes& o, bool& wrapped, const vl& on = vl{}) {
    vf t;
    const vi idx = stepLanesWide<Masked, Wraps>(o, t, wrapped, on);
    __m256i q;
    loadFourWide(o, idx, q);
    tCubicWeights w;
    cubicWeights(w);
    vf8 q1c1, c2c3;
    combineWide(q, w.q1, q, w.c1, q1c1);
    combineWide(q, w.c2, q, w.c3, c2c3);
    const vf q1 = __builtin_shufflevector(q1c1, q1c1, 0, 1, 4, 5);
    const vf c1 = __builtin_shufflevector(q1c1, q1c1, 2, 3, 6, 7);
    const vf c2 = __builtin_shufflevector(c2c3, c2c3, 0, 1, 4, 5);
    const vf c3 = __builtin_shufflevector(c2c3, c2c3, 2, 3, 6, 7);
    return q1 + 0.5f * t * (c1 + t * (c2 + t * c3));
}

// One step of two oscillators of every lane (or two steps of one, when `a` and `b` are the same),
// in AVX2: the combinations of both formed straight from each lane's four values, and the
// fractions put in the order that they come in.
template <bool Masked = false, bool Wraps = true>
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline void
readLanePairWide(tOscLanes& a, tOscLanes& b, bool& wrapped, vf& ma, vf& mb, const vl& on = vl{}) {
    vf ta, tb;
    const vi idxA = stepLanesWide<Masked, Wraps>(a, ta, wrapped, on);
    const vi idxB = stepLanesWide<Masked, Wraps>(b, tb, wrapped, on);
    __m256i qa, qb;
    loadFourWide(a, idxA, qa);
    loadFourWide(b, idxB, qb);
    tCubicWeights w;
    cubicWeights(w);
    vf8 q1, c1, c2, c3;
    combineWide(qa, w.q1, qb, w.q1, q1);
    combineWide(qa, w.c1, qb, w.c1, c1);
    combineWide(qa, w.c2, qb, w.c2, c2);
    combineWide(qa, w.c3, qb, w.c3, c3);
    const vf8 t = __builtin_shufflevector(ta, tb, 0, 1, 4, 5, 2, 3, 6, 7);
    const vf8 m = q1 + 0.5f * t * (c1 + t * (c2 + t * c3));
    ma = __builtin_shufflevector(m, m, 0, 1, 4, 5);
    mb = __builtin_shufflevector(m, m, 2, 3, 6, 7);
}

// Four floats as doubles: in AVX2 one instruction (the generic conversion takes four there).
template <bool Wide> [[gnu::always_inline]] inline void widenLanes(const vf& x, vd& y) {
    y = __builtin_convertvector(x, vd);
}
template <>
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline void widenLanes<true>(const vf& x, vd& y) {
    y = __builtin_bit_cast(vd, _mm256_cvtps_pd(std::bit_cast<__m128>(x)));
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

// Lanes 0 .. active - 1 of y[0 .. count) added into sum[0 .. count), lane after lane at each sample:
// the sums of adding their rows one after another. Blocks of four samples are turned in registers.
[[gnu::always_inline]] inline void lanesIntoSum(const vf (&y)[maxSubBlock], int count, int active,
                                                float* sum) {
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        __m128 r0 = std::bit_cast<__m128>(y[k]);
        __m128 r1 = std::bit_cast<__m128>(y[k + 1]);
        __m128 r2 = std::bit_cast<__m128>(y[k + 2]);
        __m128 r3 = std::bit_cast<__m128>(y[k + 3]);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        __m128 s = _mm_add_ps(_mm_loadu_ps(sum + k), r0);
        if (active > 1) s = _mm_add_ps(s, r1);
        if (active > 2) s = _mm_add_ps(s, r2);
        if (active > 3) s = _mm_add_ps(s, r3);
        _mm_storeu_ps(sum + k, s);
    }
    for (; k < count; ++k)
        for (int l = 0; l < active; ++l)
            sum[k] += y[k][l];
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

} // namespace
