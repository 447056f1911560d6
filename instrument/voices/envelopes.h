#pragma once

// Records of the envelope followers and the LFO, and the envelope's stepping, its time laws and
// the curve lookup. The envelope moves once per sub-block: it sets a level change per sample that
// the renderer adds sample by sample, so nothing here runs per sample.

#include "dsp/lookupTables.h"

#include <algorithm>
#include <cstdint>

// The four envelope parameters of a channel, each 0..1. The renderers pass the smoothed copy.
struct tEnvADSR {
    float attack;
    float decay;
    float sustain;
    float release;
};

// Running state of one envelope of one voice.
struct tEnvFollower {
    int32_t state;      // 0 before the first note, 1 attack, 2 decay, 3 sustain, 4 hold, 5 release
    double position;    // 0..255 along the envelope curve
    float level;        // current output level, 0 or above
    float step;         // level change per sample within the current sub-block
    float releaseLevel; // the level when the release began
    // The curve at curvePosition, as the last decay step left it: the next step starts there. A
    // new follower holds the curve's 0 at position 0.
    float curve = 0.0f;
    double curvePosition = 0.0;
};

// What the LFO's wave function reads and normalises. The renderer fills a fresh one from the
// channel for every call and copies the phase back.
struct tLFO {
    int32_t wave;   // 0..9
    int32_t phase;  // 0..255 once normalised
    float fraction; // 0..1 once normalised
};

// The LFO's output after its depth at the start and at the end of a sub-block.
struct tLFOOutput {
    float start;
    float end;
};

// States of tEnvFollower.
inline constexpr int32_t envIdle = 0;
inline constexpr int32_t envAttack = 1;
inline constexpr int32_t envDecay = 2;
inline constexpr int32_t envSustain = 3;
inline constexpr int32_t envHold = 4;
inline constexpr int32_t envRelease = 5;

// The top of the envelope's position scale: the curve is 1 there and 0 at position 0.
inline constexpr double envTop = 255.0;

// Positions in the rates handed to envADSRProcess: the position change per sub-block of each
// segment.
inline constexpr int envRateAttack = 0;
inline constexpr int envRateDecay = 1;
inline constexpr int envRateRelease = 2;
inline constexpr int numEnvRates = 3;

// Time laws for a sub-block of `count` samples at `sampleRate`, from a 0..1 time parameter p. The
// cube gives the short times most of the parameter's travel. An attack takes up to 10 s (0 is
// instant), a decay 0.01 to 30 s, a release 0.01 to 20 s, on the 0..255 position scale; the LFO's
// delay and fade-in take up to 10 s each on a 0..1 scale.
double envAttackRate(float p, int count, double sampleRate);
double envDecayRate(float p, int count, double sampleRate);
double envReleaseRate(float p, int count, double sampleRate);
double lfoFadeRate(float p, int count, double sampleRate);
// The three rates of a melody envelope.
void envRates(const tEnvADSR& params, int count, double sampleRate, double (&rates)[numEnvRates]);

// The Catmull-Rom cubic through q0..q3 at t, which runs from q1 (t = 0) to q2 (t = 1).
inline float catmullRom(float q0, float q1, float q2, float q3, float t) {
    return cubicAt(catmullRomTerms(q0, q1, q2, q3), t);
}

// A position limited to the envelope's scale, written so that a position that is not a number
// reads as 0 and never reaches a table index.
inline double envLimitPosition(double position) {
    return position > 0.0 ? std::min(position, envTop) : 0.0;
}

// The envelope curve at a position of 0..255 (limited to it), interpolated between the entries of
// curveEnvelope: 0 at position 0, 1 at position 255. In line: every voice in its decay or release
// reads it once per envelope and sub-block.
inline float curveEnvelopeAt(double position) {
    const double x = envLimitPosition(position);
    // x rounded to a whole number as std::nearbyint rounds it (ties to even), without its call: at
    // 2^52 the doubles are whole numbers, so the addition rounds x in the current mode and the
    // subtraction is exact (x lies in 0..255).
    constexpr double wholeNumbers = 0x1p52;
    const double i = (x + wholeNumbers) - wholeNumbers;
    const auto k = static_cast<int>(i);
    const auto t = static_cast<float>(x - i);
    // The cubic through entries k..k + 3 (entry k + 1 holds position k; the guard entries on both
    // sides keep them in the table), from its terms formed once.
    return cubicAt(curveEnvelopeTerms[k], t);
}

// Advances the follower by one sub-block of `count` samples: moves its state and position and sets
// the level change per sample for the sub-block. The level itself changes here only where a
// segment begins at a fixed level (the top after the attack). rates: numEnvRates values.
void envADSRProcess(tEnvADSR* params, tEnvFollower* follower, const double* rates, int count);

// The steps of a decay on its way (position above 0) and of a release, which envADSRProcess and
// envADSRStep share; n is the sub-block's length.
inline void envDecayStep(const tEnvADSR& params, tEnvFollower& f, const double* rates, float n) {
    const double old = f.position;
    f.position = envLimitPosition(old - rates[envRateDecay]);
    // Where the last step ended, the curve is known.
    const float from = f.curvePosition == old ? f.curve : curveEnvelopeAt(old);
    const float to = curveEnvelopeAt(f.position);
    f.curve = to;
    f.curvePosition = f.position;
    f.step = (1.0f - params.sustain) * (to - from) / n;
}
inline void envReleaseStep(tEnvFollower& f, const double* rates, float n) {
    // Along the curve scaled by the level the release began at. The step aims at the curve's next
    // point from the level actually reached, which is the same slope as long as the level is on the
    // curve; summed sample by sample over seconds, the plain slope would leave the level off zero
    // when the position arrives there.
    f.position = envLimitPosition(f.position - rates[envRateRelease]);
    f.step = (f.releaseLevel * curveEnvelopeAt(f.position) - f.level) / n;
}

// envADSRProcess with the cases a voice spends nearly all its sub-blocks in handled in line: a
// sustain (a held chord), a decay on its way and a release. The attack and the changes of segment
// take the call. For the renderer's sub-blocks, never empty: count is 1 or more and n is count as a
// float, which the renderer has at hand.
inline void envADSRStep(tEnvADSR* params, tEnvFollower* follower, const double* rates, int count, float n) {
    tEnvFollower& f = *follower;
    if (f.state == envSustain) {
        // Follows the sustain parameter while it moves.
        f.step = (params->sustain - f.level) / n;
        return;
    }
    if (f.state == envRelease) {
        envReleaseStep(f, rates, n);
        return;
    }
    if (f.state == envDecay && f.position > 0.0) {
        envDecayStep(*params, f, rates, n);
        return;
    }
    envADSRProcess(params, follower, rates, count);
}
