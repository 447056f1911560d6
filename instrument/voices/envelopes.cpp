/*
 * Turns cubed 0..1 time parameters into per-sub-block position rates and moves an envelope
 * follower through its states. envRates fills the three rates that envADSRProcess and the inline
 * envADSRStep read. The call handles the attack and the changes of segment: an instant or finished
 * attack falls straight into the decay in the same sub-block, and a finished decay enters the
 * sustain. Each case sets only a per-sample step that the renderer adds.
 */
#include "instrument/voices/envelopes.h"

#include "dsp/lookupTables.h"

#include <algorithm>
#include <cmath>

namespace {

double cube(float p) {
    return static_cast<double>(p) * p * p;
}

} // namespace

// The +1 keeps p = 0 finite: with count 64 the rate is 16,384, which the limit at envTop turns
// into a one-sub-block attack.
double envAttackRate(float p, int count, double sampleRate) {
    return 256.0 * count / (cube(p) * 10.0 * sampleRate + 1.0);
}

double envDecayRate(float p, int count, double sampleRate) {
    // The 0.01 term keeps the divisor above zero, so p = 0 still gives a 0.01 s decay.
    return 256.0 * count / ((cube(p) * 29.99 + 0.01) * sampleRate);
}

double envReleaseRate(float p, int count, double sampleRate) {
    return 256.0 * count / ((cube(p) * 19.99 + 0.01) * sampleRate);
}

double lfoFadeRate(float p, int count, double sampleRate) {
    // No factor of 256 here, because the LFO's delay and fade positions run 0..1.
    return count / (cube(p) * 10.0 * sampleRate + 1.0);
}

void envRates(const tEnvADSR& params, int count, double sampleRate, double (&rates)[numEnvRates]) {
    rates[envRateAttack] = envAttackRate(params.attack, count, sampleRate);
    rates[envRateDecay] = envDecayRate(params.decay, count, sampleRate);
    rates[envRateRelease] = envReleaseRate(params.release, count, sampleRate);
}

void envADSRProcess(tEnvADSR* params, tEnvFollower* follower, const double* rates, int count) {
    if (count < 1) return;
    tEnvFollower& f = *follower;
    const float n = static_cast<float>(count);
    switch (f.state) {
    case envAttack:
        if (params->attack > 0.0f && f.position < envTop) {
            const double old = f.position;
            f.position = envLimitPosition(old + rates[envRateAttack]);
            // The step is the position change as a fraction of envTop, spread over the count
            // samples.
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
        // The position is reset to envTop, and the step glides the level to the sustain parameter.
        if (f.position <= 0.0) {
            f.state = envSustain;
            f.position = envTop;
            f.step = (params->sustain - f.level) / n;
            return;
        }
        envDecayStep(*params, f, rates, n);
        return;
    case envSustain:
        // Follows the sustain parameter while it moves.
        f.step = (params->sustain - f.level) / n;
        return;
    case envRelease:
        envReleaseStep(f, rates, n);
        return;
    default: // idle, or the hold of a drum voice, which its own renderer steps
        return;
    }
}
