#pragma once

// Parameter fields of a channel in melody mode, with the LFO's and the arpeggiator's running
// state.

#include "instrument/voices/envelopes.h"
#include "instrument/wavetableID.h"

#include <cstdint>

inline constexpr int maxArpKeys = 128;
inline constexpr int maxArpOctaves = 6;
// The captured keys once per octave.
inline constexpr int maxArpNotes = maxArpKeys * maxArpOctaves;
// A turning pattern plays its notes up and back down, so it may need twice as many steps.
inline constexpr int maxArpOrder = 2 * maxArpNotes;
static_assert(maxArpNotes == 768 && maxArpOrder == 1536);
// The widest pitch-bend range in semitones: the stored value's integer form runs 0..24.
inline constexpr int32_t maxBendRange = 24;

struct tMelodyChan {
    struct tOsc {
        tWavetableID wave;
        int32_t semitone; // -48..48
        float finetone;
    };
    struct tArpKey {
        int32_t key;
        int32_t velocity;
    };
    struct tArpNote {
        int32_t note;
        int32_t velocity;
    };

    int32_t keyLow;
    int32_t keyHigh;
    int32_t velLow;
    int32_t velHigh;
    int32_t bendRange; // 0..maxBendRange semitones
    float glideTime;
    bool glideAuto;
    int32_t lfoWave; // 0..9
    float lfoRate;
    bool lfoBPMSync;
    bool lfoKeySync;
    float lfoLevel;
    float lfoDelayTime;
    float lfoAttackTime;
    // LFO running state.
    int32_t lfoPhase; // 0..255
    float lfoFraction;
    double lfoDelayPos;
    double lfoRateFade;
    double lfoDepthFade;
    tOsc osc[2];
    uint8_t oscKeyFollow[2]; // taken from the wavetable when a note starts
    float oscMix;
    float oscLFOAmount;
    int32_t filterSlope; // 1 or 2
    float filterCutoff;
    float filterResonance;
    float filterMix;
    tEnvADSR filterEnv;
    float filterEnvVelAmount;
    float filterEnvAmount;
    float filterLFOAmount;
    float filterKbdTracking;
    tEnvADSR ampEnv;
    float ampEnvVelAmount;
    bool arpActive;
    bool arpKeySync;
    float arpGateTime;
    bool arpLatch;
    int32_t arpPatternIndex; // 0..7
    int32_t arpRate;         // 0..17
    int32_t arpOctave;       // 1..6
    // Arpeggiator running state.
    int32_t arpPlayStep; // step of the song position, -1 idle
    int32_t arpStep;     // step last handled, -1: the current step is due
    int32_t arpStartStep;
    double arpPhase;
    tArpKey arpKeys[maxArpKeys]; // captured keys, oldest first
    tArpNote arpNotes[maxArpNotes];
    int32_t arpKeyCount;
    int32_t arpOrder[maxArpOrder]; // indexes into arpNotes in pattern order
    uint8_t arpBuilt;
    int32_t arpLength;
};
