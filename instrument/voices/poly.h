#pragma once

// One sounding voice of a channel and the instance-wide order of voices. The records are fixed
// arrays inside the engine state, so starting and stopping notes never allocates.

#include "instrument/voices/envelopes.h"

#include <cstdint>

// A sample of a sample bank (defined with the sample banks); voices only point at samples.
struct tSample;

inline constexpr int maxChanVoices = 128;
inline constexpr int numChannels = 16;
inline constexpr int voiceOrderSize = numChannels * maxChanVoices;
static_assert(voiceOrderSize == 2048);

struct tPoly {
    // Bits of `flags`.
    static constexpr uint8_t keyHeld = 0x01;     // the key is down
    static constexpr uint8_t gliding = 0x02;     // pitch or velocity gain still moving
    static constexpr uint8_t fadeRequest = 0x04; // fade out within 16 samples
    static constexpr uint8_t fading = 0x08;      // that fade is running

    struct tPosition {
        int32_t index;
        float fraction;
    };

    uint8_t firstRender; // 1: the next render computes the filter control from scratch
    uint8_t flags;
    int32_t serial;    // serial of the noteOn call that started or last moved the voice
    int16_t glideNote; // melody: the note the pitch glides from; drum: the slot 0..64
    int16_t note;      // key plus transposes
    int16_t key;       // the key played, which the held keys and the key lamps know it by
    // In 1/8,192 semitone. In double precision: a long glide moves it by a small part of a unit
    // per sub-block, which single precision near the top notes (units of 1/16 there) would round
    // to a wrong glide time, or to no move at all in short sub-blocks.
    double pitch;
    float targetPitch;
    float pitchGlideSpan; // |targetPitch - pitch| at the start: sets the glide speed
    float velGain;        // 0..1
    float targetVelGain;
    float velGlideSpan;
    float filterControl; // normalised filter control at the end of the last sub-block
    int32_t subVoices;   // oscillator and filter steps per output sample, 1 or more
    tSample* sample[2];  // per oscillator; the silent sample when no key region was found
    // Per oscillator, the key at which its sample sounds at its recorded pitch, from the key region.
    // Kept in the voice: one sample may serve regions of several wavetables with other root keys.
    int16_t rootKey[2];
    tPosition position[2]; // a new voice starts at index 1, fraction 0
    float increment[2];    // 0: the oscillator has stopped
    float baseIncrement[2];
    // The channel's pitch epoch at which `increment` was worked out (melody); 0, as every start
    // sets it, has them worked out anew.
    uint64_t incrementEpoch;
    tEnvFollower ampEnv;
    tEnvFollower filterEnv; // melody only
    uint8_t sostenutoHeld;  // sounding when the sostenuto pedal went down
    // In double precision: near the lowest cutoff at a high oscillator rate the poles come within
    // 1e-7 of the unit circle, which single precision cannot hold apart from it.
    double filterCoef[6]; // stage 1 {a1, a2, b0}, stage 2 {a1, a2, b0}
    // What filterCoef was designed for, so that a steady filter is not designed anew every
    // sub-block. A slope of 0 matches no design.
    struct tFilterKey {
        float control;
        float resonance;
        int32_t slope;
        double oscRate;
    } filterKey;
    // The channel's filter epoch at which the filter ended its last sub-block steady on its stored
    // set (melody); 0, as every start sets it, has the control worked out.
    uint64_t filterEpoch;
    double filterState[4]; // stage 1 {w1, w2}, stage 2 {w1, w2}
};

// One entry of the instance's voice order, oldest first: which channel's voice of which serial.
struct tVoiceOrderEntry {
    int32_t channel;
    int32_t serial;
};
