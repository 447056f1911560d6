#pragma once

// Records of the envelope followers and the LFO. Data only: the stepping and the wave functions
// work on them from the renderers.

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
};

// What the LFO's wave function reads and normalises. The renderer fills a fresh one from the
// channel for every call and copies the phase back.
struct tLFO {
    int32_t wave;   // 0..9
    int32_t phase;  // 0..255 once normalised
    float fraction; // 0..1 once normalised
};
