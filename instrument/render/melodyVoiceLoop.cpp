// The per-sample loop of one melody voice: the scalar path, and the one a voice alone takes.
#include "instrument/render/renderLimits.h"
#include "instrument/render/voiceLoops.h"

#include "instrument/voices/voiceFade.h"

#include <emmintrin.h>

#include <algorithm>

namespace {

// The most oscillator steps of one pass: a sub-block at the most steps per sample.
constexpr int maxSteps = maxSubBlock * maxSubVoices;

// Where one oscillator reads at each step of a pass, and what it reads there; room for a last
// group of four.
struct tOscReads {
    alignas(16) double position[maxSteps + 3];
    alignas(16) float value[maxSteps + 3];
};

// oscRead's way back inside for a position whose index passed the last frame: the position then
// stands for the index and the fraction oscWrap gave, exactly. The index of a position below 2^31
// passes the last frame exactly when the position reaches the frame count plus one.
struct tOscWrapped {
    double position;
    float increment;
};
[[gnu::cold]] tOscWrapped oscWrapAt(const tSample& sample, double position, float increment) {
    auto idx = static_cast<int32_t>(position);
    double t = position - idx;
    oscWrap(sample, idx, t, increment);
    return {idx + t, increment};
}

// The running values of one oscillator through a voice's loop, kept in locals: the compiler keeps
// them in registers, which it cannot do through the voice record.
struct tOscRun {
    const tSample& sample;
    double position;
    float increment;
    double step;  // the increment as the position adds it
    double limit; // the position whose index passed the last frame
};

tOscRun oscRun(const tPoly& v, int i, const tSample& sample) {
    return {sample, oscPosition(v.position[i]), v.increment[i], v.increment[i], sample.numFrames + 1.0};
}

// One step of an oscillator: back inside through oscWrapAt when the position passed the last frame
// (then true, and the increment may have stopped), the position the step reads at, the advance.
[[gnu::always_inline]] inline bool oscStep(tOscRun& osc, double& readAt) {
    bool wrapped = false;
    if (osc.position >= osc.limit) [[unlikely]] {
        const tOscWrapped w = oscWrapAt(osc.sample, osc.position, osc.increment);
        osc.position = w.position;
        osc.increment = w.increment;
        osc.step = osc.increment;
        wrapped = true;
    }
    readAt = osc.position;
    osc.position += osc.step;
    return wrapped;
}

// oscRead's read at the first `count` positions of `reads`, four to a register: the whole frame
// and the fraction of each position as oscRead splits it, the four data values of each side by
// side, their combinations formed exactly in integers, then catmullRom16's cubic in its order.
// Positions past `count` up to the next four read the first frame.
void oscReadAt(const tSample& sample, tOscReads& reads, int count) {
    for (int j = count; j < ((count + 3) & ~3); ++j)
        reads.position[j] = 1.0;
    const int16_t* const data = sample.data;
    const __m128 half = _mm_set1_ps(0.5f);
    for (int j = 0; j < count; j += 4) {
        const __m128d p01 = _mm_load_pd(reads.position + j);
        const __m128d p23 = _mm_load_pd(reads.position + j + 2);
        const __m128i i01 = _mm_cvttpd_epi32(p01);
        const __m128i i23 = _mm_cvttpd_epi32(p23);
        const __m128 t = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(p01, _mm_cvtepi32_pd(i01))),
                                       _mm_cvtpd_ps(_mm_sub_pd(p23, _mm_cvtepi32_pd(i23))));
        const auto load = [data](int32_t idx) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + (idx - 1)));
        };
        const __m128i a = _mm_unpacklo_epi16(load(_mm_cvtsi128_si32(i01)),
                                             load(_mm_cvtsi128_si32(_mm_shuffle_epi32(i01, 1))));
        const __m128i b = _mm_unpacklo_epi16(load(_mm_cvtsi128_si32(i23)),
                                             load(_mm_cvtsi128_si32(_mm_shuffle_epi32(i23, 1))));
        // Position p's values q0..q3 into lane p of q0..q3.
        const __m128i low = _mm_unpacklo_epi32(a, b);
        const __m128i high = _mm_unpackhi_epi32(a, b);
        const __m128i q0 = _mm_srai_epi32(_mm_unpacklo_epi16(low, low), 16);
        const __m128i q1 = _mm_srai_epi32(_mm_unpackhi_epi16(low, low), 16);
        const __m128i q2 = _mm_srai_epi32(_mm_unpacklo_epi16(high, high), 16);
        const __m128i q3 = _mm_srai_epi32(_mm_unpackhi_epi16(high, high), 16);
        // c1 = q2 - q0, c2 = 2 q0 - 5 q1 + 4 q2 - q3, c3 = 3 (q1 - q2) + q3 - q0.
        const __m128i c1 = _mm_sub_epi32(q2, q0);
        const __m128i c2 = _mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(q0, q0), _mm_slli_epi32(q2, 2)),
                                         _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(q1, 2), q1), q3));
        const __m128i d = _mm_sub_epi32(q1, q2);
        const __m128i c3 = _mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(_mm_add_epi32(d, d), d), q3), q0);
        const __m128 inner = _mm_add_ps(_mm_cvtepi32_ps(c2), _mm_mul_ps(t, _mm_cvtepi32_ps(c3)));
        const __m128 outer = _mm_add_ps(_mm_cvtepi32_ps(c1), _mm_mul_ps(t, inner));
        _mm_store_ps(reads.value + j,
                     _mm_add_ps(_mm_cvtepi32_ps(q1), _mm_mul_ps(_mm_mul_ps(half, t), outer)));
    }
}

// The oscillators' steps of one pass of `samples` samples, both oscillators or the first alone,
// into `reads`; the count of steps taken. A one-shot that ends stops its oscillator; when no
// oscillator moves any more (or none moved from the start of the loop, `first`) the voice ends
// after the steps of that sample: `played` is cut to the samples before it and `killed` set. Only a
// step past the last frame stops an oscillator.
template <bool Both>
[[gnu::always_inline]] inline int stepOscillators(tOscRun (&osc)[2], tOscReads* reads, int samples,
                                                  int subVoices, bool first, int& played, bool& killed) {
    int steps = samples * subVoices;
    played = samples;
    if (first && osc[0].increment == 0.0f && osc[1].increment == 0.0f) {
        killed = true;
        played = 0;
        steps = subVoices;
    }
    for (int j = 0; j < steps; ++j) {
        bool past = oscStep(osc[0], reads[0].position[j]);
        if constexpr (Both) {
            if (oscStep(osc[1], reads[1].position[j])) past = true;
        }
        if (past && osc[0].increment == 0.0f && osc[1].increment == 0.0f) {
            killed = true;
            played = j / subVoices;
            steps = (played + 1) * subVoices;
        }
    }
    return steps;
}

// The two oscillators' reads of `steps` steps mixed into `mixed` by the oscillator mix of the
// sample each step belongs to.
[[gnu::always_inline]] inline void mixOscillators(const tOscReads (&reads)[2], const float* oscMix, int steps,
                                                  int subVoices, float* mixed) {
    const float* const a = reads[0].value;
    const float* const b = reads[1].value;
    if (subVoices == 1) {
        int j = 0;
        for (; j + 4 <= steps; j += 4) {
            const __m128 x = _mm_load_ps(a + j);
            const __m128 y = _mm_load_ps(b + j);
            const __m128 mix = _mm_loadu_ps(oscMix + j);
            _mm_store_ps(mixed + j, _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), mix)));
        }
        for (; j < steps; ++j)
            mixed[j] = a[j] + (b[j] - a[j]) * oscMix[j];
    } else {
        for (int k = 0, j = 0; j < steps; ++k)
            for (int s = 0; s < subVoices; ++s, ++j)
                mixed[j] = a[j] + (b[j] - a[j]) * oscMix[k];
    }
}

// The voice's filter through the loop: its coefficients, their steps and its memories in locals.
template <int Stages, bool Ramp> struct tFilterRun {
    static constexpr int used = 3 * Stages;
    double coef[used];
    double coefStep[used];
    double state[2 * Stages];

    tFilterRun(const tMelodyVoiceRun& run, const tPoly& v) {
        std::copy_n(run.coef, used, coef);
        std::copy_n(run.coefStep, used, coefStep);
        std::copy_n(v.filterState, 2 * Stages, state);
    }
    [[gnu::always_inline]] inline float step(float x) {
        if constexpr (Ramp)
            for (int c = 0; c < used; ++c)
                coef[c] += coefStep[c];
        double f = filterStage(x, coef, state);
        if constexpr (Stages == 2) f = filterStage(f, coef + 3, state + 2);
        return static_cast<float>(f);
    }
    // The filter over the `steps` inputs, step by step: each sample's last step's output into
    // `filtered`, and the input that step took; that is `input` itself at one step per sample,
    // else gathered into `lastInputs`.
    [[gnu::always_inline]] inline const float* run(const float* input, int steps, int subVoices,
                                                   float* filtered, float* lastInputs) {
        if (subVoices == 1) {
            for (int j = 0; j < steps; ++j)
                filtered[j] = step(input[j]);
            return input;
        }
        for (int k = 0, j = 0; j < steps; ++k) {
            float f = 0.0f;
            for (int s = 0; s < subVoices; ++s, ++j)
                f = step(input[j]);
            filtered[k] = f;
            lastInputs[k] = input[j - 1];
        }
        return lastInputs;
    }
};

// The amplitude envelope's level and the velocity factor, each ramping by its step per sample.
struct tVoiceGain {
    float level;
    float levelStep;
    float velFactor;
    float velFactorStep;
};

// Each sample of the pass through the filter mix, the envelope and the velocity added into `to`,
// four samples at a time once the envelope's and the velocity's ramps are known.
[[gnu::always_inline]] inline void addVoiceOutput(const float* filtered, const float* lastInput,
                                                  const float* filterMix, tVoiceGain& g, int played,
                                                  float* to) {
    alignas(16) float gain[2][maxSubBlock];
    for (int k = 0; k < played; ++k) {
        g.level = std::max(g.level + g.levelStep, 0.0f);
        g.velFactor += g.velFactorStep;
        gain[0][k] = g.level;
        gain[1][k] = g.velFactor;
    }
    int k = 0;
    const __m128 two = _mm_set1_ps(2.0f);
    for (; k + 4 <= played; k += 4) {
        const __m128 f = _mm_load_ps(filtered + k);
        const __m128 x = _mm_loadu_ps(lastInput + k);
        const __m128 value =
            _mm_add_ps(f, _mm_mul_ps(_mm_sub_ps(x, _mm_mul_ps(two, f)), _mm_loadu_ps(filterMix + k)));
        const __m128 product = _mm_mul_ps(_mm_load_ps(gain[0] + k), _mm_load_ps(gain[1] + k));
        _mm_storeu_ps(to + k, _mm_add_ps(_mm_loadu_ps(to + k), _mm_mul_ps(product, value)));
    }
    for (; k < played; ++k) {
        const float f = filtered[k];
        const float value = f + (lastInput[k] - 2.0f * f) * filterMix[k];
        to[k] += gain[0][k] * gain[1][k] * value;
    }
}

// Renders the voice into `out` (count samples); false when a one-shot ended on the way and no
// oscillator of the voice moves any more. A sub-block at a time in passes, each value through the
// scalar form's operations in its order: the oscillators' positions step by step (the only part
// where one step waits for the last), their reads four steps at a time, the mix and the filter
// step by step, then the output. The running values live in locals.
template <bool Both, int Stages, bool Ramp>
bool renderVoice(const tMelodyVoiceRun& run, float* out, int count) {
    tPoly& v = *run.voice;
    const int i0 = run.oscillators[0];
    const int i1 = Both ? run.oscillators[1] : 1 - i0;
    // The second oscillator alone counts for its increment when only the first plays.
    tOscRun osc[2] = {oscRun(v, i0, *run.samples[0]), oscRun(v, i1, *run.samples[Both ? 1 : 0])};
    tFilterRun<Stages, Ramp> filter(run, v);
    tVoiceGain gain{v.ampEnv.level, v.ampEnv.step, run.velFactor, run.velFactorStep};
    // The renderer limits a voice's steps per sample to this range.
    const int subVoices = std::clamp(run.subVoices, 1, maxSubVoices);
    tOscReads reads[Both ? 2 : 1];
    alignas(16) float mixed[Both ? maxSteps : 1];
    alignas(16) float filtered[maxSteps + 3];
    alignas(16) float lastInputs[maxSubBlock];
    bool killed = false;
    for (int from = 0; from < count && !killed; from += maxSubBlock) {
        int played = 0;
        const int steps = stepOscillators<Both>(osc, reads, std::min(count - from, maxSubBlock), subVoices,
                                                from == 0, played, killed);
        oscReadAt(osc[0].sample, reads[0], steps);
        if constexpr (Both) {
            oscReadAt(osc[1].sample, reads[1], steps);
            mixOscillators(reads, run.oscMix + from, steps, subVoices, mixed);
        }
        // What the filter takes: the mix of both, or the one oscillator's reads.
        const float* const lastInput =
            filter.run(Both ? mixed : reads[0].value, steps, subVoices, filtered, lastInputs);
        addVoiceOutput(filtered, lastInput, run.filterMix + from, gain, played, out + from);
    }
    v.position[i0] = oscPosition(osc[0].position);
    v.increment[i0] = osc[0].increment;
    if constexpr (Both) {
        v.position[i1] = oscPosition(osc[1].position);
        v.increment[i1] = osc[1].increment;
    }
    std::copy_n(filter.state, 2 * Stages, v.filterState);
    if (killed) {
        // Played out: silent from here, and removed after this sub-block.
        killVoice(v);
        return false;
    }
    v.ampEnv.level = gain.level;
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
