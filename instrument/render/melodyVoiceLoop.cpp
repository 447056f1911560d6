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

// One step of an oscillator: back inside through oscWrapAt when the position passed the last frame
// (then true, and the increment may have stopped), the position the step reads at, the advance.
[[gnu::always_inline]] inline bool oscStep(const tSample& sample, double limit, double& position,
                                           float& increment, double& step, double& readAt) {
    bool wrapped = false;
    if (position >= limit) [[unlikely]] {
        const tOscWrapped w = oscWrapAt(sample, position, increment);
        position = w.position;
        increment = w.increment;
        step = increment;
        wrapped = true;
    }
    readAt = position;
    position += step;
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

// Renders the voice into `out` (count samples); false when a one-shot ended on the way and no
// oscillator of the voice moves any more. A sub-block at a time in passes, each value through the
// scalar form's operations in its order: the oscillators' positions step by step (the only part
// where one step waits for the last), their reads four steps at a time, the mix and the filter
// step by step, then the output. The running values live in locals: the compiler keeps them in
// registers, which it cannot do through the voice record.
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
    // The increments as the positions add them.
    double step0 = increment0;
    double step1 = increment1;
    const double limit0 = first.numFrames + 1.0;
    const double limit1 = second.numFrames + 1.0;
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
    // The renderer limits a voice's steps per sample to this range.
    const int subVoices = std::clamp(run.subVoices, 1, maxSubVoices);
    tOscReads reads[Both ? 2 : 1];
    alignas(16) float mixed[Both ? maxSteps : 1];
    alignas(16) float filtered[maxSteps + 3];
    // A one-shot that ends stops its oscillator; when no oscillator moves any more, the voice ends
    // after the steps of that sample. Only a step past the last frame stops an oscillator.
    bool killed = false;
    for (int from = 0; from < count && !killed; from += maxSubBlock) {
        const int samples = std::min(count - from, maxSubBlock);
        int steps = samples * subVoices;
        int played = samples;
        if (from == 0 && increment0 == 0.0f && increment1 == 0.0f) {
            killed = true;
            played = 0;
            steps = subVoices;
        }
        for (int j = 0; j < steps; ++j) {
            bool past = oscStep(first, limit0, position0, increment0, step0, reads[0].position[j]);
            if constexpr (Both) {
                if (oscStep(second, limit1, position1, increment1, step1, reads[1].position[j])) past = true;
            }
            if (past && increment0 == 0.0f && increment1 == 0.0f) {
                killed = true;
                played = j / subVoices;
                steps = (played + 1) * subVoices;
            }
        }
        oscReadAt(first, reads[0], steps);
        const float* const oscMix = run.oscMix + from;
        if constexpr (Both) {
            oscReadAt(second, reads[1], steps);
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
        // What the filter takes: the mix of both, or the one oscillator's reads.
        const float* const input = Both ? mixed : reads[0].value;

        // The filter, step by step; each sample's last step's input and output.
        const float* lastInput = input;
        const float* lastFiltered = filtered;
        alignas(16) float lastInputs[maxSubBlock];
        const auto step = [&](float x) {
            if constexpr (Ramp)
                for (int c = 0; c < used; ++c)
                    coef[c] += coefStep[c];
            double f = filterStage(x, coef, state);
            if constexpr (Stages == 2) f = filterStage(f, coef + 3, state + 2);
            return static_cast<float>(f);
        };
        if (subVoices == 1) {
            for (int j = 0; j < steps; ++j)
                filtered[j] = step(input[j]);
        } else {
            for (int k = 0, j = 0; j < steps; ++k) {
                float f = 0.0f;
                for (int s = 0; s < subVoices; ++s, ++j)
                    f = step(input[j]);
                filtered[k] = f;
                lastInputs[k] = input[j - 1];
            }
            lastInput = lastInputs;
        }

        // Through the filter mix, the envelope and the velocity into the output, four samples at a
        // time once the envelope's and the velocity's ramps are known.
        const float* const filterMix = run.filterMix + from;
        float* const to = out + from;
        alignas(16) float gain[2][maxSubBlock];
        for (int k = 0; k < played; ++k) {
            level = std::max(level + envStep, 0.0f);
            velFactor += run.velFactorStep;
            gain[0][k] = level;
            gain[1][k] = velFactor;
        }
        int k = 0;
        const __m128 two = _mm_set1_ps(2.0f);
        for (; k + 4 <= played; k += 4) {
            const __m128 f = _mm_load_ps(lastFiltered + k);
            const __m128 x = _mm_loadu_ps(lastInput + k);
            const __m128 value =
                _mm_add_ps(f, _mm_mul_ps(_mm_sub_ps(x, _mm_mul_ps(two, f)), _mm_loadu_ps(filterMix + k)));
            const __m128 g = _mm_mul_ps(_mm_load_ps(gain[0] + k), _mm_load_ps(gain[1] + k));
            _mm_storeu_ps(to + k, _mm_add_ps(_mm_loadu_ps(to + k), _mm_mul_ps(g, value)));
        }
        for (; k < played; ++k) {
            const float f = lastFiltered[k];
            const float value = f + (lastInput[k] - 2.0f * f) * filterMix[k];
            to[k] += gain[0][k] * gain[1][k] * value;
        }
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
