#include "instrument/render/drumDsp.h"

#include "dsp/lookupTables.h"
#include "instrument/render/melodyDsp.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>

namespace {

void startRelease(tEnvFollower& env) {
    env.state = envRelease;
    env.position = envTop;
    env.level = 1.0f;
}

} // namespace

bool drumEnvAdvance(tEnvFollower& env, const tDrumEnvInput& in, int count) {
    if (count < 1) return false;
    if (env.state == envHold && !in.keyHeld) startRelease(env);
    if (env.state == envAttack) {
        if (in.attack > 0.0f && env.position < envTop) {
            const double old = env.position;
            env.position = std::clamp(old + in.attackRate, 0.0, envTop);
            env.step = static_cast<float>((env.position / envTop - old / envTop) / count);
            return false;
        }
        // The attack is over: the voice stands at full level, holds there while its key is down or
        // releases from there in this very sub-block. A release that went on with the attack's
        // last rise would overshoot and end above 0, and the voice would be cut off with a click.
        if (in.hold) {
            env.state = envHold;
            env.position = envTop;
            env.level = 1.0f;
            env.step = 0.0f;
            return false;
        }
        startRelease(env);
    }
    switch (env.state) {
    case envRelease:
        drumReleaseMove(env, in.releaseRate);
        return true;
    case envHold:
        env.step = 0.0f;
        return false;
    default:
        return false;
    }
}

void drumEnvProcess(tEnvFollower& env, const tDrumEnvInput& in, int count) {
    // Aimed at the curve's value at the new position from where the level stands, so that the
    // rounding of many small steps cannot add up: the release ends at 0.
    if (drumEnvAdvance(env, in, count))
        env.step = (curveEnvelopeAt(env.position) - env.level) / static_cast<float>(count);
}

void drumReleaseSteps(tEnvFollower* const* envs, int numEnvs, int count) {
    const float n = static_cast<float>(count);
    const __m128d top = _mm_set1_pd(envTop);
    const __m128 half = _mm_set1_ps(0.5f), two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f),
                 four = _mm_set1_ps(4.0f), five = _mm_set1_ps(5.0f);
    int e = 0;
    // Four envelopes at a time, as curveEnvelopeAt works for one: the position limited to the
    // curve, the nearest entry (a conversion rounds as nearbyint does, by the rounding mode), the
    // fraction in float, the four entries around it (one load each, turned into four registers)
    // and the cubic in the same order of operations.
    for (; e + 4 <= numEnvs; e += 4) {
        __m128d x[2];
        __m128i i[2];
        for (int h = 0; h < 2; ++h) {
            const __m128d p = _mm_set_pd(envs[e + 2 * h + 1]->position, envs[e + 2 * h]->position);
            // max gives 0 for a position that is not a number, as limitPosition does.
            x[h] = _mm_min_pd(_mm_max_pd(p, _mm_setzero_pd()), top);
            i[h] = _mm_cvtpd_epi32(x[h]);
        }
        const __m128 t = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(x[0], _mm_cvtepi32_pd(i[0]))),
                                       _mm_cvtpd_ps(_mm_sub_pd(x[1], _mm_cvtepi32_pd(i[1]))));
        const int k[4] = {_mm_cvtsi128_si32(i[0]), _mm_cvtsi128_si32(_mm_shuffle_epi32(i[0], 1)),
                          _mm_cvtsi128_si32(i[1]), _mm_cvtsi128_si32(_mm_shuffle_epi32(i[1], 1))};
        __m128 q0 = _mm_loadu_ps(curveEnvelope + k[0]), q1 = _mm_loadu_ps(curveEnvelope + k[1]),
               q2 = _mm_loadu_ps(curveEnvelope + k[2]), q3 = _mm_loadu_ps(curveEnvelope + k[3]);
        _MM_TRANSPOSE4_PS(q0, q1, q2, q3);
        // catmullRom(q0, q1, q2, q3, t)
        const __m128 c2 = _mm_sub_ps(
            _mm_add_ps(_mm_sub_ps(_mm_mul_ps(two, q0), _mm_mul_ps(five, q1)), _mm_mul_ps(four, q2)), q3);
        const __m128 c3 = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(three, _mm_sub_ps(q1, q2)), q3), q0);
        const __m128 inner = _mm_add_ps(_mm_sub_ps(q2, q0), _mm_mul_ps(t, _mm_add_ps(c2, _mm_mul_ps(t, c3))));
        const __m128 curve = _mm_add_ps(q1, _mm_mul_ps(_mm_mul_ps(half, t), inner));
        alignas(16) float value[4];
        _mm_store_ps(value, curve);
        for (int l = 0; l < 4; ++l)
            envs[e + l]->step = (value[l] - envs[e + l]->level) / n;
    }
    for (; e < numEnvs; ++e)
        envs[e]->step = (curveEnvelopeAt(envs[e]->position) - envs[e]->level) / n;
}

float drumVoiceGain(float volume, float ampVelAmount, float u) {
    return 2.0f * volume * volume * sampleScale * velocityFactor(ampVelAmount, u);
}

float drumVoicePan(float slotPan, float chanPan, float midiPan) {
    // The channel's pan shifts like a MIDI pan of 128 times its value: 0.5 is the centre 64.
    return shiftPan(shiftPan(slotPan, 128.0f * chanPan), midiPan);
}
