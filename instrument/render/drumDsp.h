#pragma once

// The arithmetic of a drum voice, apart from the instrument so that each piece can be checked on
// its own: its envelope (attack, then hold while the key is down or release at once), the
// backward read of a sample, its pan, gains and velocity-scaled filter control. The oscillator's
// forward read, the interpolation and the filter are the melody voice's own (melodyDsp.h).

#include "instrument/files/sampleList.h"
#include "instrument/voices/envelopes.h"
#include "instrument/voices/poly.h"

#include <algorithm>
#include <cstdint>

// What steps a drum voice's envelope through one sub-block: the slot's smoothed attack time
// (0 or below: instant), the position changes per sub-block of the attack and the release (their
// time laws), the slot's hold switch and whether the voice's key is still down.
struct tDrumEnvInput {
    float attack = 0.0f;
    double attackRate = 0.0;
    double releaseRate = 0.0;
    bool hold = false;
    bool keyHeld = false;
};

// Advances the envelope of a drum voice by one sub-block of `count` samples and sets its level
// change per sample. The attack always completes; then the voice holds at full level while its key
// is down (hold on) or releases at once. The release runs from exactly 1.0 to exactly 0 along the
// envelope curve, whatever the sub-block in which it starts.
void drumEnvProcess(tEnvFollower& env, const tDrumEnvInput& in, int count);

// drumEnvProcess but for a release's level change: true when the envelope releases and its step
// is still to be aimed at the curve's value at its new position. drumReleaseSteps aims the steps of
// many such envelopes at once, exactly as drumEnvProcess would one by one.
bool drumEnvAdvance(tEnvFollower& env, const tDrumEnvInput& in, int count);

// The release's move over one sub-block: drumEnvAdvance's work on an envelope that releases
// already, inline for the renderer, which finds most voices of a kit so.
inline void drumReleaseMove(tEnvFollower& env, double releaseRate) {
    env.position = std::clamp(env.position - releaseRate, 0.0, envTop);
}
void drumReleaseSteps(tEnvFollower* const* envs, int numEnvs, int count);

// One step of an oscillator reading a sample that has data backwards: the first step gives the
// sample's end; the position counts frames from 1 with its fraction and moves on by the increment,
// as it does forward. Once the position has passed the frame count the sample has been played
// through, even a looped one: the result is true in `ended` and the value is 0. Nothing outside
// data[0 .. numFrames + 2] is read.
inline float oscReadReverse(const tSample& sample, double& position, float increment, bool& ended) {
    const int32_t frames = sample.numFrames;
    const auto idx = static_cast<int32_t>(position);
    if (idx > frames) {
        ended = true;
        return 0.0f;
    }
    const auto t = static_cast<float>(position - idx);
    position += increment;
    const int32_t r = frames + 3 - idx;
    const int16_t* data = sample.data;
    // At the first step the point after the end lies one past the data: the last guard stands in.
    const int16_t q0 = r + 1 <= frames + 2 ? data[r + 1] : data[frames + 2];
    return catmullRom(q0, data[r], data[r - 1], data[r - 2], t);
}

// A parameter value limited to 0..1; a value that is not a number counts as 0. The drum fields
// share their storage with the melody fields, which hold other kinds of numbers until a change of
// mode has been applied to them.
inline float limitUnit(float x) {
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// The cube of a velocity gain: how hard the drum was hit.
inline float velocityCube(float velGain) {
    return velGain * velGain * velGain;
}

// A velocity amount's factor: 1 at amount 0, the hit's strength u at amount 1.
inline float velocityFactor(float amount, float u) {
    return amount * (u - 1.0f) + 1.0f;
}

// A voice's gain from the slot's volume and amplitude velocity amount, for a hit of strength u
// (velocityCube), including the scale of 16-bit samples to -1..1.
float drumVoiceGain(float volume, float ampVelAmount, float u);

// A voice's pan: the slot's pan, shifted toward either side by the channel's pan (0.5 leaves it),
// then by the channel's MIDI pan 0..127 (64 leaves it); 0 left, 1 right.
float drumVoicePan(float slotPan, float chanPan, float midiPan);

// The filter control of a hit of strength u: the slot's cutoff scaled by its velocity amount,
// limited to 0..1.
inline float drumFilterControl(float cutoff, float filterVelAmount, float u) {
    return limitUnit(velocityFactor(filterVelAmount, u) * cutoff);
}
