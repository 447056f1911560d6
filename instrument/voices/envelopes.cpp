#include "instrument/voices/envelopes.h"

#include "dsp/lookupTables.h"

#include <algorithm>
#include <cmath>

namespace {

double cube(float p) {
    return static_cast<double>(p) * p * p;
}

// Written so that a position that is not a number reads as 0 and never reaches a table index.
double limitPosition(double position) {
    return position > 0.0 ? std::min(position, envTop) : 0.0;
}

} // namespace

double envAttackRate(float p, int count, double sampleRate) {
    return 256.0 * count / (cube(p) * 10.0 * sampleRate + 1.0);
}

double envDecayRate(float p, int count, double sampleRate) {
    return 256.0 * count / ((cube(p) * 29.99 + 0.01) * sampleRate);
}

double envReleaseRate(float p, int count, double sampleRate) {
    return 256.0 * count / ((cube(p) * 19.99 + 0.01) * sampleRate);
}

double lfoFadeRate(float p, int count, double sampleRate) {
    return count / (cube(p) * 10.0 * sampleRate + 1.0);
}

void envRates(const tEnvADSR& params, int count, double sampleRate, double (&rates)[numEnvRates]) {
    rates[envRateAttack] = envAttackRate(params.attack, count, sampleRate);
    rates[envRateDecay] = envDecayRate(params.decay, count, sampleRate);
    rates[envRateRelease] = envReleaseRate(params.release, count, sampleRate);
}

float curveEnvelopeAt(double position) {
    const double x = limitPosition(position);
    // x rounded to a whole number as std::nearbyint rounds it (ties to even), without its call: at
    // 2^52 the doubles are whole numbers, so the addition rounds x in the current mode and the
    // subtraction is exact (x lies in 0..255).
    constexpr double wholeNumbers = 0x1p52;
    const double i = (x + wholeNumbers) - wholeNumbers;
    const auto k = static_cast<int>(i);
    const auto t = static_cast<float>(x - i);
    // Entry k + 1 holds position k; the guard entries on both sides keep k..k+3 in the table.
    return catmullRom(curveEnvelope[k], curveEnvelope[k + 1], curveEnvelope[k + 2], curveEnvelope[k + 3], t);
}

void envADSRProcess(tEnvADSR* params, tEnvFollower* follower, const double* rates, int count) {
    if (count < 1) return;
    tEnvFollower& f = *follower;
    const float n = static_cast<float>(count);
    switch (f.state) {
    case envAttack:
        if (params->attack > 0.0f && f.position < envTop) {
            const double old = f.position;
            f.position = limitPosition(old + rates[envRateAttack]);
            f.step = static_cast<float>((f.position / envTop - old / envTop) / count);
            return;
        }
        // An instant attack, or the top reached: the decay starts from full level in this very
        // sub-block.
        f.state = envDecay;
        f.position = envTop;
        f.level = 1.0f;
        [[fallthrough]];
    case envDecay:
        if (f.position <= 0.0) {
            f.state = envSustain;
            f.position = envTop;
            f.step = (params->sustain - f.level) / n;
            return;
        } else {
            const double old = f.position;
            f.position = limitPosition(old - rates[envRateDecay]);
            // Where the last step ended, the curve is known.
            const float from = f.curvePosition == old ? f.curve : curveEnvelopeAt(old);
            const float to = curveEnvelopeAt(f.position);
            f.curve = to;
            f.curvePosition = f.position;
            f.step = (1.0f - params->sustain) * (to - from) / n;
        }
        return;
    case envSustain:
        // Follows the sustain parameter while it moves.
        f.step = (params->sustain - f.level) / n;
        return;
    case envRelease:
        // Along the curve scaled by the level the release began at. The step aims at the curve's
        // next point from the level actually reached, which is the same slope as long as the level
        // is on the curve; summed sample by sample over seconds, the plain slope would leave the
        // level off zero when the position arrives there.
        f.position = limitPosition(f.position - rates[envRateRelease]);
        f.step = (f.releaseLevel * curveEnvelopeAt(f.position) - f.level) / n;
        return;
    default: // idle, or the hold of a drum voice, which its own renderer steps
        return;
    }
}
