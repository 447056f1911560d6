#pragma once

// The step sequencer's lanes and its clipboard.

#include <cstdint>

inline constexpr int numSeqLanes = 5;
inline constexpr int numSeqSteps = 64;
inline constexpr int seqStepsPerPart = 16; // one page of the sequencer
inline constexpr int maxSeqKeys = 5;       // keys a sequencer captures

struct tSeqStep {
    int32_t code; // -48..48 note offset, 49..52 tie and release codes, above 52 empty
    float volume; // 0..1
};

struct tSeqLane {
    bool on;
    int32_t base; // 0..127 a note, 128..132 the first to fifth captured key
    tSeqStep step[numSeqSteps];
    // Running state.
    uint8_t tie;        // end the lane's note at the next step
    int32_t lastNote;   // -1 none
    float laneVelocity; // velocity of the lane's last note before the step volume
    int32_t laneSerial; // noteOn serial of the lane's sounding note, -1 none
};

// Clipboard of the sequencer page's block operations: at most one page of steps of every lane.
struct tSeqClipboard {
    int32_t laneCount;
    int32_t stepCount;
    tSeqStep step[numSeqLanes][seqStepsPerPart];
};
